// q19's pictures, read back from the PNG files it writes.
#include "Q19Process.h"

#include "BitmapFont.h"
#include "ImageLoading.h"
#include "RasterBitmap.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

// Sample rate of the generated input audio.
constexpr int kRate = 44100;

// Whether `text` is written somewhere in the picture in the built-in font at `scale`: every
// pixel its glyphs set has one colour, and no other pixel of its cells has that colour.
bool ShowsText(const RasterBitmap& picture, const std::string& text, int scale = 1) {
  // Collects the offsets of every pixel in the text's cells, laid side by side, split into glyph
  // pixels and background pixels. At scale 2 each font pixel becomes a 2 by 2 block, since
  // GlyphPixel is asked about (col / 2, row / 2).
  std::vector<std::pair<int, int>> ink, blank;
  for (size_t k = 0; k < text.size(); ++k) {
    for (int row = 0; row < BitmapFont::kCellHeight * scale; ++row) {
      for (int col = 0; col < BitmapFont::kCellWidth * scale; ++col) {
        int x = int(k) * BitmapFont::kCellWidth * scale + col;
        (BitmapFont::GlyphPixel(text[k], col / scale, row / scale) ? ink : blank).emplace_back(x, row);
      }
    }
  }
  // Text whose glyphs set no pixel, such as a string of spaces, never counts as shown.
  if (ink.empty()) return false;
  const int w = int(text.size()) * BitmapFont::kCellWidth * scale, h = BitmapFont::kCellHeight * scale;
  // Tries every placement where the whole text block fits inside the picture.
  for (int y = 0; y + h <= picture.Height(); ++y) {
    for (int x = 0; x + w <= picture.Width(); ++x) {
      // The colour comes from the first ink pixel, so the text is found whatever colours the
      // picture uses.
      const uint32_t colour = PixelAt(&picture, x + ink[0].first, y + ink[0].second);
      bool match = true;
      for (size_t i = 1; match && i < ink.size(); ++i) {
        match = PixelAt(&picture, x + ink[i].first, y + ink[i].second) == colour;
      }
      // Background pixels need only differ from the ink colour; they need not share one colour.
      for (size_t i = 0; match && i < blank.size(); ++i) {
        match = PixelAt(&picture, x + blank[i].first, y + blank[i].second) != colour;
      }
      if (match) return true;
    }
  }
  return false;
}

std::unique_ptr<RasterBitmap> LoadPicture(const std::string& path) {
  return std::unique_ptr<RasterBitmap>(LoadPngFile(path.c_str(), true, nullptr));
}

TEST(Q19Pictures, RenderPlotIsLabelled) {
  ScratchDir dir;
  // A 3 second mono plucked tone at peak 0.5, so the time axis is expected to read 0 to 3.
  WriteWav(dir.Path("riff.wav"), kRate, 1, PluckedTone(kRate, 3.0, 0.5, 1));
  ProcessResult r = RunQ19("render " + dir.Path("riff.wav") + " -n --plot " + dir.Path("riff.png"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::unique_ptr<RasterBitmap> picture = LoadPicture(dir.Path("riff.png"));
  ASSERT_NE(picture, nullptr) << "the plot is a PNG";
  // The title is drawn at twice the font size.
  EXPECT_TRUE(ShowsText(*picture, "riff.wav through ZORV Q19 v1.6 Lum", 2)) << "title";
  for (const char* text : {"time (s)", "level (dBFS)", "frequency (Hz)", "input", "output (left)", "0", "1",
                           "2", "3", "-6", "-inf", "100", "1k", "10k", "-60", "-120"}) {
    EXPECT_TRUE(ShowsText(*picture, text)) << text;
  }
}

TEST(Q19Pictures, TablePlotNamesItsFourCurves) {
  ScratchDir dir;
  // The tables are plotted for the dar voicing, and the title expected below names it.
  ASSERT_EQ(RunQ19("tables --voicing dar --plot " + dir.Path("t.png")).exitCode, 0);
  std::unique_ptr<RasterBitmap> picture = LoadPicture(dir.Path("t.png"));
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(ShowsText(*picture, "ZORV Q19 Dar: triode transfer tables", 2));
  for (const char* text : {"A: stage 2 (drive)", "B: stage 3 (Hi gain path)", "C: stage 4", "D: stage 1",
                           "grid-to-cathode voltage (V)", "plate current (mA)", "-10", "0", "4"}) {
    EXPECT_TRUE(ShowsText(*picture, text)) << text;
  }
}

}  // namespace
