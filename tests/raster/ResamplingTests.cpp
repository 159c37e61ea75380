/*
 * Exercises ScaledBlit and RotatedBlit on MemoryBitmap. An unscaled ScaledBlit must match Blit
 * exactly, and a negative width must mirror. Upscaling is checked with mode 0 and 0x100, and
 * strong reductions must still pick up an isolated bright pixel. Rotation by 0 and by a half turn
 * is compared with the source. Pattern gives every pixel a distinct value, so any wrong sample
 * shows up as a mismatch.
 */
#include <gtest/gtest.h>

#include "Compositing.h"
#include "MemoryBitmap.h"
#include "Resampling.h"

namespace {

// A source whose every pixel is distinct: column in blue, row in green.
void Pattern(MemoryBitmap& b) {
  // Columns step by 7 in the low byte so that neighbouring columns differ clearly. x * 7 stays
  // below 256 up to width 37 (36 * 7 = 252), and every pattern here is at most 12 wide.
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) b.Bits()[y * b.Width() + x] = 0xFF000000u | uint32_t(y << 8 | x * 7);
}

void Fill(MemoryBitmap& b, uint32_t v) {
  for (int i = 0; i < b.Width() * b.Height(); ++i) b.Bits()[i] = v;
}

bool Same(const MemoryBitmap& a, const MemoryBitmap& b) {
  for (int i = 0; i < a.Width() * a.Height(); ++i)
    if (a.Bits()[i] != b.Bits()[i]) return false;
  return true;
}

}  // namespace

TEST(ScaledBlit, EqualSizesActAsBlit) {
  MemoryBitmap src(12, 9);
  Pattern(src);
  // Each of the four mode values must give identical output through both calls.
  for (int mode : {0, 0x100, 0x10000, 0x10101}) {
    MemoryBitmap a(10, 10), b(10, 10);
    Fill(a, 0xFF202020);
    Fill(b, 0xFF202020);
    // The destination rectangle is 8 by 6 at (1, 2) and the source rectangle is also 8 by 6 at (3,
    // 2), so nothing is scaled.
    ScaledBlit(&a, &src, 1, 2, 8, 6, 3.0f, 2.0f, 8.0f, 6.0f, 1.0f, mode);
    // This is the same source rectangle as an IRect: right = 3 + 8 = 11 and bottom = 2 + 6 = 8,
    // which keeps it inside the 12 by 9 source.
    IRect r;
    r.left = 3;
    r.top = 2;
    r.right = 11;
    r.bottom = 8;
    Blit(&b, &src, 1, 2, &r, 1.0f, mode);
    EXPECT_TRUE(Same(a, b)) << "unscaled ScaledBlit differs from Blit in mode " << std::hex << mode;
  }
}

TEST(ScaledBlit, NegativeWidthMirrors) {
  MemoryBitmap src(8, 3), dst(12, 3);
  Pattern(src);
  for (int filter : {0, 0x100}) {
    Fill(dst, 0);
    // Width -8 at dx 10 covers destination columns 2 to 9 with the source reversed, so destination
    // column 2 + x takes source column 7 - x.
    ScaledBlit(&dst, &src, 10, 0, -8, 3, 0.0f, 0.0f, 8.0f, 3.0f, 1.0f, filter);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 8; ++x)
        EXPECT_EQ(dst.Bits()[y * 12 + 2 + x], src.Bits()[y * 8 + 7 - x])
            << "mirrored column " << x << " row " << y << " filter " << filter;
    // Columns 1 and 10 lie just outside that span and must keep the zero fill.
    EXPECT_EQ(dst.Bits()[1], 0u) << "nothing left of the rectangle that ends at dx";
    EXPECT_EQ(dst.Bits()[10], 0u) << "nothing right of dx";
  }
}

TEST(ScaledBlit, UpscaleAndFilters) {
  MemoryBitmap src(2, 1), dst(4, 1);
  src.Bits()[0] = 0xFF000000;
  src.Bits()[1] = 0xFFFFFFFF;
  // Doubling 2 pixels to 4 with nearest sampling gives black, black, white, white.
  ScaledBlit(&dst, &src, 0, 0, 4, 1, 0.0f, 0.0f, 2.0f, 1.0f, 1.0f, 0);
  EXPECT_EQ(dst.Bits()[1], 0xFF000000u) << "nearest doubles the first pixel";
  EXPECT_EQ(dst.Bits()[2], 0xFFFFFFFFu) << "nearest doubles the second pixel";
  // In mode 0x100, column 1 falls halfway between the two source pixels, so each colour channel is
  // expected at 0x7F.
  ScaledBlit(&dst, &src, 0, 0, 4, 1, 0.0f, 0.0f, 2.0f, 1.0f, 1.0f, 0x100);
  EXPECT_EQ(dst.Bits()[1], 0xFF7F7F7Fu) << "bilinear halfway between black and white";
  EXPECT_EQ(dst.Bits()[3], 0xFFFFFFFFu) << "the last column takes its pixel unchanged";
}

TEST(ScaledBlit, AreaFilterForStrongReductions) {
  // A single white pixel in black: nearest sampling at step 2 may miss it, the area filter
  // spreads it over its neighbourhood.
  MemoryBitmap src(20, 20), dst(10, 10);
  Fill(src, 0xFF000000);
  src.Bits()[9 * 20 + 9] = 0xFFFFFFFF;
  Fill(dst, 0);
  // Reducing 20 to 10 is a step of 2 in each direction, so destination (4, 4) covers source rows
  // and columns 8 and 9, where the white pixel sits.
  ScaledBlit(&dst, &src, 0, 0, 10, 10, 0.0f, 0.0f, 20.0f, 20.0f, 1.0f, 0x100);
  uint32_t centre = dst.Bits()[4 * 10 + 4];
  EXPECT_GT(centre & 0xFF, 0u) << "3 by 3 kernel at step 2 picks up the bright pixel";
  EXPECT_LT(centre & 0xFF, 255u) << "and averages it with its dark neighbours";
  // Destination (0, 0) covers source pixels at the top-left corner, far from (9, 9), so it must
  // stay opaque black.
  EXPECT_EQ(dst.Bits()[0], 0xFF000000u) << "far away stays black";

  MemoryBitmap wide(40, 40), small(10, 10);
  Fill(wide, 0xFF000000);
  wide.Bits()[18 * 40 + 18] = 0xFFFFFFFF;  // two pixels off a kernel centre at step 4
  ScaledBlit(&small, &wide, 0, 0, 10, 10, 0.0f, 0.0f, 40.0f, 40.0f, 1.0f, 0x100);
  EXPECT_GT(small.Bits()[4 * 10 + 4] & 0xFF, 0u) << "5 by 5 kernel above step 3 reaches two pixels out";
}

TEST(RotatedBlit, ZeroAngleCopiesAndHalfTurnReverses) {
  MemoryBitmap src(6, 4), dst(6, 4);
  Pattern(src);
  Fill(dst, 0);
  // A zero angle with equal 6 by 4 rectangles must reproduce the source pixel for pixel.
  RotatedBlit(&dst, &src, 0, 0, 6, 4, 0.0f, 0.0f, 6.0f, 4.0f, 0.0f, false, 1.0f, 0, 0.0f, 0.0f);
  EXPECT_TRUE(Same(src, dst)) << "rotation by 0 is a plain copy";
  Fill(dst, 0);
  RotatedBlit(&dst, &src, 0, 0, 6, 4, 0.0f, 0.0f, 6.0f, 4.0f, 3.14159265f, true, 1.0f, 0, 0.0f, 0.0f);
  // Pixel corners map onto corners: destination (x, y) samples the source at (6 - x, 4 - y).
  int hits = 0;
  // Row 0 and column 0 are skipped because there the mapping reaches source column 6 or row 4,
  // past the source edge. That leaves 5 by 3 = 15 pixels.
  for (int y = 1; y < 4; ++y)
    for (int x = 1; x < 6; ++x) hits += dst.Bits()[y * 6 + x] == src.Bits()[(4 - y) * 6 + (6 - x)];
  EXPECT_EQ(hits, 15) << "a half turn about the centre reflects the source through it";
  // Destination (0, 0) maps to source (6, 4), outside the source, so it keeps its zero fill.
  EXPECT_EQ(dst.Bits()[0], 0u) << "samples beyond the source leave the destination";
  // These two calls carry no expectations. One places the rectangle partly off the bitmap with a
  // non-zero angle, mode and trailing parameter; the other passes no source at all.
  RotatedBlit(&dst, &src, -3, -3, 6, 4, 0.0f, 0.0f, 6.0f, 4.0f, 0.7f, false, 1.0f, 0x10101, 0.5f, 0.0f);
  RotatedBlit(&dst, nullptr, 0, 0, 6, 4, 0, 0, 6, 4, 0, false, 1.0f, 0, 0, 0);  // no crash
}
