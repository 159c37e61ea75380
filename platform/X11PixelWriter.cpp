/*
 * Sends 0xAARRGGBB pixel rows to an X drawable. The constructor reads each colour field's shift
 * and width from the visual's masks and probes a 1 by 1 image to set mDirect; Put clips the area
 * to the source, then either wraps the caller's whole buffer in an XImage or converts each pixel
 * into the reused mConverted buffer.
 */
#include "X11PixelWriter.h"

#include <algorithm>

X11PixelWriter::X11PixelWriter(const XlibApi& x, Display* display, Visual* visual, int depth)
    : mX(x), mDisplay(display), mVisual(visual), mDepth(depth) {
  mRed = ChannelOf(visual->red_mask);
  mGreen = ChannelOf(visual->green_mask);
  mBlue = ChannelOf(visual->blue_mask);
  // Depth 32 (a visual with alpha) goes through conversion too, so that the panel's own
  // alpha does not make it see-through under a compositor.
  XImage* probe = x.XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, nullptr, 1, 1, 32, 0);
  if (probe) {
    mDirect = depth == 24 && probe->bits_per_pixel == 32 && visual->red_mask == 0xFF0000 &&
              visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
    XDestroyImage(probe);
  }
}

// Counts the zero bits below the field, then its run of set bits: mask 0xF800 gives shift 11, bits
// 5; mask 0 gives an empty channel.
X11PixelWriter::Channel X11PixelWriter::ChannelOf(unsigned long mask) {
  Channel c;
  if (!mask) return c;
  while (!(mask & 1)) {
    mask >>= 1;
    ++c.shift;
  }
  while (mask & 1) {
    mask >>= 1;
    ++c.bits;
  }
  return c;
}

unsigned long X11PixelWriter::Convert(uint32_t argb) const {
  auto field = [](uint32_t value8, const Channel& c) -> unsigned long {
    // Shifts the 8-bit value to the field's width: a 5-bit field keeps the top five bits (0xFF
    // becomes 0x1F), a 10-bit field gains two low zero bits.
    const unsigned long v = c.bits >= 8 ? (unsigned long)value8 << (c.bits - 8) : value8 >> (8 - c.bits);
    return v << c.shift;
  };
  unsigned long pixel =
      field((argb >> 16) & 0xFF, mRed) | field((argb >> 8) & 0xFF, mGreen) | field(argb & 0xFF, mBlue);
  if (mDepth == 32) {
    // The bits no colour field uses hold alpha: opaque.
    const unsigned long colourBits = mVisual->red_mask | mVisual->green_mask | mVisual->blue_mask;
    pixel |= 0xFFFFFFFFul & ~colourBits;
  }
  return pixel;
}

bool X11PixelWriter::Put(Drawable drawable, GC gc, const PixelRows& source, int srcX, int srcY, int w, int h,
                         int destX, int destY) {
  if (!source.pixels || !drawable) return false;
  const int left = std::max(srcX, 0), top = std::max(srcY, 0);
  const int right = std::min(srcX + w, source.width), bottom = std::min(srcY + h, source.height);
  if (right <= left || bottom <= top) return false;
  // The destination moves by what the clip cut off the left and top, so each kept pixel lands
  // where it would have unclipped.
  destX += left - srcX;
  destY += top - srcY;
  w = right - left;
  h = bottom - top;

  if (mDirect) {
    char* data = reinterpret_cast<char*>(const_cast<uint32_t*>(source.pixels));
    // The image covers the whole source, rows rowSpan pixels apart; XPutImage then picks the
    // clipped area from it.
    XImage* image =
        mX.XCreateImage(mDisplay, mVisual, unsigned(mDepth), ZPixmap, 0, data, unsigned(source.rowSpan),
                        unsigned(source.height), 32, source.rowSpan * 4);
    if (!image) return false;
    image->byte_order = LSBFirst;  // the words as this machine stores them; Xlib swaps if needed
    mX.XPutImage(mDisplay, drawable, gc, image, left, top, destX, destY, unsigned(w), unsigned(h));
    image->data = nullptr;  // the pixels are the caller's
    XDestroyImage(image);
    return true;
  }

  XImage* image = mX.XCreateImage(mDisplay, mVisual, unsigned(mDepth), ZPixmap, 0, nullptr, unsigned(w),
                                  unsigned(h), 32, 0);
  if (!image) return false;
  // Sized by Xlib's row stride, which for other depths need not be w times 4.
  mConverted.resize(size_t(image->bytes_per_line) * size_t(h));
  image->data = mConverted.data();
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = source.pixels + size_t(top + y) * size_t(source.rowSpan) + left;
    for (int x = 0; x < w; ++x) XPutPixel(image, x, y, Convert(row[x]));
  }
  mX.XPutImage(mDisplay, drawable, gc, image, 0, 0, destX, destY, unsigned(w), unsigned(h));
  image->data = nullptr;
  XDestroyImage(image);
  return true;
}
