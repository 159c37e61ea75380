#pragma once
// Copies 32-bit 0xAARRGGBB pixels into X windows of any visual. Where the server keeps
// pixels exactly like that (depth 24, 32 bits a pixel, 8-bit red, green, blue fields: what
// Xorg and Xvfb offer) the rows go out as they are; other visuals get a converted copy.
#include <cstdint>
#include <vector>

#include "XlibApi.h"

// Pixel rows of a caller's buffer: pixel (x, y) at pixels[x + y * rowSpan].
struct PixelRows {
  const uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int rowSpan = 0;
};

class X11PixelWriter {
public:
  X11PixelWriter(const XlibApi& x, Display* display, Visual* visual, int depth);

  // Copies the w by h area at (srcX, srcY) of the source to (destX, destY) of the drawable;
  // the area is first clipped to the source. False when nothing could be sent.
  bool Put(Drawable drawable, GC gc, const PixelRows& source, int srcX, int srcY, int w, int h, int destX,
           int destY);

private:
  struct Channel {
    int shift = 0;  // position of the field's lowest bit
    int bits = 0;   // width of the field
  };
  static Channel ChannelOf(unsigned long mask);
  unsigned long Convert(uint32_t argb) const;

  const XlibApi& mX;
  Display* mDisplay;
  Visual* mVisual;
  int mDepth;
  bool mDirect = false;
  Channel mRed, mGreen, mBlue;
  std::vector<char> mConverted;  // reused for visuals that need conversion
};
