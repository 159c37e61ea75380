#pragma once
// A small built-in pixel font of printable ASCII for text the program draws itself (labels,
// plot captions, edit boxes), so that no system font is needed. Every character sits in a
// cell of kCellWidth by kCellHeight pixels, scaled by a whole factor: one blank column on the
// right and blank rows above and below keep neighbouring cells apart. Bytes outside 32..126
// draw as a hollow box.
#include <cstdint>

#include "IRect.h"
#include "RasterBitmap.h"

class BitmapFont {
public:
  static constexpr int kCellWidth = 6;
  static constexpr int kCellHeight = 11;
  // Rows of a cell: capitals and digits fill rows kCapTop to kBaseline - 1; descenders
  // fill rows kBaseline and kBaseline + 1.
  static constexpr int kCapTop = 1;
  static constexpr int kCapHeight = 7;
  static constexpr int kBaseline = kCapTop + kCapHeight;

  // Width in pixels of the text's ink box: its cells without the trailing blank column;
  // 0 for an empty or null text. A scale below 1 counts as 1.
  static int TextWidth(const char* text, int scale = 1);
  static int TextHeight(int scale = 1);

  // Draws the text with the top-left of its first cell at (x, y), each set pixel a scale by
  // scale square of the colour laid over the bitmap by the colour's alpha (straight alpha).
  // Only pixels inside the bitmap and inside clip (when given) change.
  static void DrawText(RasterBitmap* bitmap, int x, int y, const char* text, uint32_t colour, int scale = 1,
                       const IRect* clip = nullptr);

  // Whether the glyph of c sets the pixel at column col, row row of its cell (1x).
  static bool GlyphPixel(char c, int col, int row);
};
