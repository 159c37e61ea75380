/*
 * Tests the built-in bitmap font: glyph shapes at scale 1 and 2, ink in every printable character,
 * text widths and height, clipping against the bitmap edges and a clip rectangle, and blending of
 * the text colour by its alpha. GuardedBitmap backs each surface with a buffer three columns wider
 * and two rows taller than its visible size, all set to a guard word. After drawing, GuardsIntact
 * proves nothing was written outside. Picture turns a region into '#' and '.' rows ended by '|',
 * so a whole glyph compares as one string.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "BitmapFont.h"
#include "Compositing.h"
#include "MemoryBitmap.h"

namespace {

// A w by h view into a larger buffer with guard pixels right of every row and rows below,
// so that a write outside the bitmap shows up in the guard.
class GuardedBitmap : public RasterBitmap {
public:
  static constexpr uint32_t kGuard = 0x5A5A5A5A;
  // Allocates (w + 3) * (h + 2) guard words, then overwrites only the visible part with the fill.
  // For 8 by 12 that is 11 * 14 = 154 words, 96 of them visible.
  GuardedBitmap(int w, int h, uint32_t fill)
      : mWidth(w), mHeight(h), mPixels(size_t((w + 3) * (h + 2)), kGuard) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) mPixels[size_t(x + y * RowSpan())] = fill;
  }
  uint32_t* Bits() const override { return const_cast<uint32_t*>(mPixels.data()); }
  int Width() const override { return mWidth; }
  int Height() const override { return mHeight; }
  // The span is three more than the width, so pixel (x, y) sits at x + y * (w + 3), and columns w
  // to w + 2 of each row are guard.
  int RowSpan() const override { return mWidth + 3; }
  // Refuses every resize, so the guard layout cannot move during a test.
  bool Resize(int, int) override { return false; }

  bool GuardsIntact() const {
    for (size_t i = 0; i < mPixels.size(); ++i) {
      // Splits the flat index into column and row over the span. Any word in a guard column or an
      // extra row must still hold kGuard.
      int x = int(i) % RowSpan(), y = int(i) / RowSpan();
      if ((x >= mWidth || y >= mHeight) && mPixels[i] != kGuard) return false;
    }
    return true;
  }
  // The bitmap as rows of '#' (pixel differs from the fill) and '.'.
  std::string Picture(uint32_t fill, int x0, int y0, int w, int h) const {
    std::string s;
    for (int y = y0; y < y0 + h; ++y) {
      // Compares against the fill rather than the ink colour, so a blended pixel still counts as
      // '#'.
      for (int x = x0; x < x0 + w; ++x) s += PixelAt(this, x, y) != fill ? '#' : '.';
      s += '|';
    }
    return s;
  }

private:
  int mWidth, mHeight;
  std::vector<uint32_t> mPixels;
};

constexpr uint32_t kWhite = 0xFFFFFFFF, kClear = 0;

TEST(BitmapFont, GlyphPixelsAtOneAndTwoTimes) {
  GuardedBitmap one(8, 12, kClear);
  BitmapFont::DrawText(&one, 0, 0, "A", kWhite);
  EXPECT_EQ(one.Picture(kClear, 0, 0, 6, 11),
            "......|.###..|#...#.|#...#.|#####.|#...#.|#...#.|#...#.|......|......|......|")
      << "the capital A in its cell: a blank row above, the ink in five columns";
  // Row 1 of the picture is ".###..", so (1, 1) is the first ink pixel.
  EXPECT_EQ(PixelAt(&one, 1, 1), kWhite) << "drawn in the colour";

  GuardedBitmap two(12, 22, kClear);
  BitmapFont::DrawText(&two, 0, 0, "g", kWhite, 2);
  // At scale 2 the cell is 12 by 22. Rows 6 and 7 are the g's top row doubled, and its columns 1
  // to 4 become 2 to 9.
  EXPECT_EQ(two.Picture(kClear, 0, 6, 10, 2), "..########|..########|")
      << "scale 2: each pixel of the g's top row becomes a 2 by 2 square";
  EXPECT_EQ(two.Picture(kClear, 0, 18, 10, 2), "..######..|..######..|")
      << "the descender's last row lies two rows below the baseline";
  EXPECT_TRUE(BitmapFont::GlyphPixel('g', 4, BitmapFont::kBaseline));
  EXPECT_TRUE(BitmapFont::GlyphPixel('g', 2, BitmapFont::kBaseline + 1));
  EXPECT_FALSE(BitmapFont::GlyphPixel('|', 2, BitmapFont::kBaseline + 2)) << "past the descenders";

  GuardedBitmap box(6, 11, kClear);
  // Byte 0x80 lies outside 7-bit ASCII. Its box has a full top row and open sides.
  BitmapFont::DrawText(&box, 0, 0, "\x80", kWhite);
  EXPECT_EQ(box.Picture(kClear, 0, 1, 5, 3), "#####|#...#|#...#|") << "a byte beyond ASCII: a box";
}

TEST(BitmapFont, EveryPrintableCharacterButTheSpaceHasInk) {
  // Runs from 33 to 126, every printable ASCII character except the space.
  for (char c = 33; c < 127; ++c) {
    bool ink = false;
    for (int row = 0; row < BitmapFont::kCellHeight; ++row)
      for (int col = 0; col < BitmapFont::kCellWidth; ++col) ink = ink || BitmapFont::GlyphPixel(c, col, row);
    EXPECT_TRUE(ink) << "character '" << c << "'";
    // Column 5, the sixth of the cell, is the gap between characters and must stay blank.
    EXPECT_FALSE(BitmapFont::GlyphPixel(c, 5, BitmapFont::kCapTop + 3)) << "spacing column of '" << c << "'";
  }
}

TEST(BitmapFont, Widths) {
  struct Case {
    const char* text;
    int scale, width;
  } cases[] = {{"", 1, 0},        {nullptr, 1, 0},    {"A", 1, 5}, {"Lo Mid", 1, 35},
               {"Lo Mid", 2, 70}, {"Treble", 3, 105}, {"x", 0, 5}};
  // Width is (6 * characters - 1) * scale: "Lo Mid" gives 6 * 6 - 1 = 35, and 70 at scale 2. Scale
  // 0 acts as 1. Null and empty text give 0.
  for (const Case& c : cases)
    EXPECT_EQ(BitmapFont::TextWidth(c.text, c.scale), c.width)
        << (c.text ? c.text : "null") << " x" << c.scale;
  // Height is 11 rows per unit of scale.
  EXPECT_EQ(BitmapFont::TextHeight(2), 22);
}

TEST(BitmapFont, ClippedAtTheBitmapEdgesAndTheClipRectangle) {
  const uint32_t fill = 0xFF000000;
  GuardedBitmap b(10, 8, fill);
  // Across every edge: left and top, right and bottom, far away, and huge coordinates.
  BitmapFont::DrawText(&b, -3, -4, "MW", kWhite, 2);
  BitmapFont::DrawText(&b, 7, 2, "HH", kWhite, 3);
  // Position plus any glyph offset times 1000 lies beyond INT_MAX. Nothing may be drawn there.
  BitmapFont::DrawText(&b, INT_MAX - 4, INT_MAX - 4, "###", kWhite, 1000);
  BitmapFont::DrawText(&b, INT_MIN, 0, "###", kWhite, 1000);
  EXPECT_TRUE(b.GuardsIntact()) << "nothing written outside the bitmap";
  EXPECT_NE(PixelAt(&b, 0, 0), fill) << "the part inside is drawn (the M)";
  EXPECT_NE(PixelAt(&b, 9, 7), fill) << "and at the far corner (H's left stem)";

  GuardedBitmap c(20, 12, fill);
  // The fields are left, top, right, bottom, read as a half-open range.
  IRect clip{2, 3, 8, 6};
  BitmapFont::DrawText(&c, 0, 0, "HHHH", kWhite, 1, &clip);
  int outside = 0, inside = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x) {
      bool in = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
      (in ? inside : outside) += PixelAt(&c, x, y) != fill;
    }
  EXPECT_EQ(outside, 0) << "nothing outside the clip rectangle";
  EXPECT_GT(inside, 0) << "the text inside it";
}

TEST(BitmapFont, ColourLaidOverByItsAlpha) {
  MemoryBitmap opaque(6, 11), clear(6, 11);
  FillRect(&opaque, 0, 0, 6, 11, 0xFF0000FF, 1.0f, 0);
  FillRect(&clear, 0, 0, 6, 11, 0x00000000, 1.0f, 0);
  BitmapFont::DrawText(&opaque, 0, 0, "A", 0x80FF0000);
  BitmapFont::DrawText(&clear, 0, 0, "A", 0x80FF0000);
  // Red at alpha 0x80 over opaque blue gives red 0x80 and blue 0x7F, and the result stays opaque.
  EXPECT_EQ(PixelAt(&opaque, 1, 1), 0xFF80007Fu) << "half red over blue: opaque purple";
  EXPECT_EQ(PixelAt(&opaque, 0, 1), 0xFF0000FFu) << "pixels without ink untouched";
  // Over a transparent pixel the result is the colour itself, alpha included.
  EXPECT_EQ(PixelAt(&clear, 1, 1), 0x80FF0000u) << "over nothing: the colour itself";
  BitmapFont::DrawText(&clear, 0, 0, "A", 0x00FFFFFF);
  EXPECT_EQ(PixelAt(&clear, 1, 1), 0x80FF0000u) << "a fully transparent colour draws nothing";
}

}  // namespace
