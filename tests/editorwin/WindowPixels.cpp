/*
 * Reads a window's pixels into a Picture by BitBlt into a DIB section, and compares two Pictures
 * pixel by pixel. CapturePicture creates and releases every GDI object it uses within the call.
 * Both difference functions go through Compare, which reports the first differing pixel and the
 * total count.
 */
#include "WindowPixels.h"

#include <cstdio>

Picture CapturePicture(HWND window, int width, int height) {
  Picture picture;
  HDC windowDc = GetDC(window);
  if (!windowDc) return picture;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down, so row 0 is the top row, as Picture expects.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC memory = CreateCompatibleDC(windowDc);
  HBITMAP section = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // If any allocation fails, the picture stays empty, and the cleanup below still runs.
  if (memory && section && bits) {
    HGDIOBJ previous = SelectObject(memory, section);
    if (BitBlt(memory, 0, 0, width, height, windowDc, 0, 0, SRCCOPY)) {
      // GdiFlush makes GDI finish drawing into the section before its bits are read directly.
      GdiFlush();
      const uint32_t* words = static_cast<const uint32_t*>(bits);
      picture.width = width;
      picture.height = height;
      picture.pixels.assign(words, words + size_t(width) * size_t(height));
    }
    // The previous bitmap is restored so the section is no longer selected into the DC before it
    // is deleted.
    SelectObject(memory, previous);
  }
  if (section) DeleteObject(section);
  if (memory) DeleteDC(memory);
  ReleaseDC(window, windowDc);
  return picture;
}

namespace {
std::string Compare(const Picture& shown, const Picture& expected, const PixelArea& area,
                    const PixelArea* skip) {
  // Pixels are read only when shown is at least as large as expected. The area must lie within
  // expected, since At does no bounds checks.
  if (shown.width < expected.width || shown.height < expected.height) {
    return "the window shows " + std::to_string(shown.width) + " by " + std::to_string(shown.height) +
           " pixels, fewer than the expected " + std::to_string(expected.width) + " by " +
           std::to_string(expected.height);
  }
  long differing = 0;
  char first[160] = {};
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (skip && x >= skip->left && x < skip->right && y >= skip->top && y < skip->bottom) continue;
      const uint32_t a = shown.At(x, y) & 0xFFFFFF;
      const uint32_t b = expected.At(x, y) & 0xFFFFFF;
      if (a == b) continue;
      // The post-increment means only the first difference, counted from 0, is formatted into
      // first.
      if (differing++ == 0) {
        std::snprintf(first, sizeof first, "pixel (%d, %d) is %06X, expected %06X", x, y, unsigned(a),
                      unsigned(b));
      }
    }
  }
  if (differing == 0) return std::string();
  return std::string(first) + " (" + std::to_string(differing) + " pixels differ)";
}
}  // namespace

std::string PictureDifference(const Picture& shown, const Picture& expected, const PixelArea& area) {
  return Compare(shown, expected, area, nullptr);
}

std::string PictureDifferenceOutside(const Picture& shown, const Picture& expected, const PixelArea& skip) {
  // The area is the whole of expected, with the skip rectangle excluded.
  return Compare(shown, expected, PixelArea{0, 0, expected.width, expected.height}, &skip);
}
