#pragma once
// Plain records of the editor, copied by value.
#include <cstdint>

#include "NativeMouseKeys.h"

class RasterBitmap;

// Buttons and modifiers at a mouse event, as the window reports them.
using IMouseKeys = NativeMouseKeys;

enum IBlendMethod : int32_t { BlendDefault = 0, BlendCopy = 1, BlendAdd = 2, BlendDodge = 3 };

struct IBlend {
  int32_t method = BlendDefault;
  float weight = 1.0f;
};

// The raster mode word of a blend; null counts as BlendDefault.
int RasterModeOf(const IBlend* blend);
float RasterWeightOf(const IBlend* blend);

// Colour channels 0..255.
struct IArgb {
  int32_t a = 255;
  int32_t r = 0;
  int32_t g = 0;
  int32_t b = 0;
};

inline uint32_t PackArgb(const IArgb& c) {
  return (uint32_t(c.a) << 24) | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | uint32_t(c.b);
}
inline IArgb UnpackArgb(uint32_t w) {
  IArgb c;
  c.a = int32_t(w >> 24);
  c.r = int32_t((w >> 16) & 0xFF);
  c.g = int32_t((w >> 8) & 0xFF);
  c.b = int32_t(w & 0xFF);
  return c;
}

// Frames stacked vertically in one bitmap owned by the bitmap cache.
struct IBitmapStrip {
  RasterBitmap* bitmap = nullptr;
  int width = 0;
  int height = 0;  // of the whole bitmap
  int frameCount = 1;
};

// Text drawn by DrawLabel.
struct ITextStyle {
  char font[32] = "Arial";
  int size = 14;
  IArgb colour;
  int style = 0;        // 0 normal, 1 bold, 2 italic
  int align = 1;        // 0 left, 1 centre, 2 right
  int orientation = 0;  // degrees
};
