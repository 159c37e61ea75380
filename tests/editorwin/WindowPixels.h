#pragma once
// What a window shows, read back the way a screen grabber does: BitBlt from the window's
// device context into a 32-bit top-down bitmap.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, rows top-down
  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// The window's client area (width by height from its top-left corner).
Picture CapturePicture(HWND window, int width, int height);

// A rectangle of pixels, left and top inclusive, right and bottom exclusive.
struct PixelArea {
  int left, top, right, bottom;
};

// Empty when the pictures agree on every pixel of area (colour bytes only: the alpha byte
// a window keeps is not what a screen shows); otherwise a description of the first
// difference and the number of differing pixels.
std::string PictureDifference(const Picture& shown, const Picture& expected, const PixelArea& area);
// The same over the whole of expected, skipping the pixels inside `skip`.
std::string PictureDifferenceOutside(const Picture& shown, const Picture& expected, const PixelArea& skip);
