/*
 * Draws the PNG pictures q19 writes. A render picture has two waveform lanes (the input and the
 * left output) and a spectrum panel with both signals; a table plot shows four current curves
 * against grid voltage. RenderPicture is fed block by block through Add, which folds every frame
 * into two min/max envelopes and two spectrum accumulators; Save then lays out the panels and
 * draws from that data. Panel maps values to pixels, keeping them inside its frame, and places
 * ticks, axis names and a legend. All drawing goes into one MemoryBitmap, which SavePicture writes
 * out, stopping with an output failure if it cannot.
 */
#include "Pictures.h"

#include "Failure.h"

#include "raster/BitmapFont.h"
#include "raster/Compositing.h"
#include "raster/MemoryBitmap.h"
#include "raster/Outlines.h"
#include "raster/PngWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <utility>

namespace {

constexpr int kWidth = 1000;
constexpr int kLeft = 86;  // room for the level ticks
// With a 1000-pixel width this gives 894 plot columns, starting at x = 86.
constexpr int kPlotWidth = kWidth - kLeft - 20;
// At 44100 Hz, one entry covers about 1.45 ms.
constexpr int kStretch = 64;  // frames per envelope entry
// Spectrum bins are spaced by sampleRate / 4096, about 10.8 Hz at 44100 Hz.
constexpr size_t kFftSize = 4096;
constexpr uint32_t kBackground = 0xFF16181C;
constexpr uint32_t kPanel = 0xFF22252B;
constexpr uint32_t kGrid = 0xFF3A3E46;
constexpr uint32_t kText = 0xFFD0D4DA;
constexpr uint32_t kInputColour = 0xFF8FB8E8;
constexpr uint32_t kOutputColour = 0xFFF0A040;

void Fill(MemoryBitmap& b, int x, int y, int w, int h, uint32_t colour) {
  FillRect(&b, x, y, w, h, colour, 1.0f, RasterModeCopy);
}

void Line(MemoryBitmap& b, int x1, int y1, int x2, int y2, uint32_t colour, float weight = 1.0f) {
  DrawLine(&b, x1, y1, x2, y2, colour, weight, RasterModeCopy, true);
}

void Text(MemoryBitmap& b, int x, int y, const std::string& text, uint32_t colour = kText, int scale = 1) {
  BitmapFont::DrawText(&b, x, y, text.c_str(), colour, scale);
}

int TextWidth(const std::string& text) {
  return BitmapFont::TextWidth(text.c_str());
}

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// One framed plot area with its two scales; values outside them are kept to the frame.
class Panel {
public:
  Panel(MemoryBitmap& b, int top, int height, double x0, double x1, bool logX, double y0, double y1)
      : mB(b), mTop(top), mHeight(height), mX0(x0), mX1(x1), mLogX(logX), mY0(y0), mY1(y1) {
    Fill(b, kLeft, top, kPlotWidth, height, kPanel);
  }

  int X(double v) const {
    // On a log scale from 20 to 20000, v = 632 gives t = ln(31.6) / ln(1000) = 0.5, which is x =
    // 86 + lround(446.5) = 533. Values outside the scale are clamped to t = 0 or 1, which keeps
    // them on the frame's edge.
    double t = mLogX ? std::log(v / mX0) / std::log(mX1 / mX0) : (v - mX0) / (mX1 - mX0);
    return kLeft + int(std::lround(std::min(1.0, std::max(0.0, t)) * (kPlotWidth - 1)));
  }
  int Y(double v) const {
    double t = (v - mY0) / (mY1 - mY0);
    // Flipped so that larger values are drawn higher: y0 lands on the bottom row, mTop + mHeight -
    // 1, and y1 on mTop.
    return mTop + mHeight - 1 - int(std::lround(std::min(1.0, std::max(0.0, t)) * (mHeight - 1)));
  }
  int Bottom() const { return mTop + mHeight; }

  void XTick(double v, const std::string& label) {
    int x = X(v);
    Line(mB, x, mTop, x, Bottom() - 1, kGrid);
    Line(mB, x, Bottom(), x, Bottom() + 3, kText);
    // The label is centred on its tick but shifted so that it starts no further left than 20
    // pixels before the plot and ends at least 2 pixels inside the picture.
    int left = std::min(std::max(kLeft - 20, x - TextWidth(label) / 2), kWidth - 2 - TextWidth(label));
    Text(mB, left, Bottom() + 5, label);
  }
  void YTick(double v, const std::string& label) {
    int y = Y(v);
    Line(mB, kLeft, y, kLeft + kPlotWidth - 1, y, kGrid);
    Line(mB, kLeft - 4, y, kLeft - 1, y, kText);
    Text(mB, kLeft - 7 - TextWidth(label), y - BitmapFont::kBaseline / 2 - 1, label);
  }
  // The level axis is named above the frame's left end, the other one below its right end.
  void Names(const std::string& xName, const std::string& yName) {
    Text(mB, kLeft - 60, mTop - BitmapFont::kCellHeight - 9, yName);  // clear of the top tick label
    Text(mB, kLeft + kPlotWidth - TextWidth(xName), Bottom() + 5 + BitmapFont::kCellHeight + 2, xName);
  }
  // Colour swatches with their names, in the frame's top right corner.
  void Legend(const std::vector<std::pair<std::string, uint32_t>>& entries) {
    int width = 0;
    for (const auto& e : entries) width = std::max(width, TextWidth(e.first));
    // One 14-pixel row per entry, wide enough for the longest name plus its swatch.
    int boxWidth = width + 30, boxHeight = int(entries.size()) * 14 + 6;
    int x = kLeft + kPlotWidth - boxWidth - 6, y = mTop + 6;
    Fill(mB, x, y, boxWidth, boxHeight, kBackground);
    for (size_t i = 0; i < entries.size(); ++i) {
      int row = y + 4 + int(i) * 14;
      Fill(mB, x + 5, row + 4, 14, 3, entries[i].second);
      Text(mB, x + 24, row, entries[i].first);
    }
  }

private:
  MemoryBitmap& mB;
  int mTop, mHeight;
  double mX0, mX1;
  bool mLogX;
  double mY0, mY1;
};

// Tick spacing of about `count` steps over a span: 1, 2 or 5 times a power of ten.
double NiceStep(double span, int count) {
  double raw = span / count;
  // Scales the steps 1, 2 and 5 by the power of ten at or below the raw step. A span of 10.2 s in
  // 8 steps gives a raw 1.275 and a step of 2; a span of 0.3 gives 0.0375 and a step of 0.05.
  double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0}) {
    if (m * power >= raw) return m * power;
  }
  return 10.0 * power;
}

void TimeTicks(Panel& panel, double seconds) {
  double step = NiceStep(std::max(seconds, 1e-3), 8);
  // The 1.0001 margin keeps a last tick that lands exactly on the end from being lost to the error
  // summing steps builds up. Labels are rounded to whole steps for the same reason, so
  // 0.30000000000000004 prints as 0.3.
  for (double t = 0.0; t <= seconds * 1.0001; t += step) panel.XTick(t, Number(std::round(t / step) * step));
}

// Level of a waveform lane: linear amplitude, ticks named in dBFS.
void LevelTicks(Panel& panel) {
  // The lanes are linear in amplitude: half scale is about -6 dBFS, and the middle line is
  // silence.
  const std::pair<double, const char*> ticks[] = {
      {1.0, "0"}, {0.5, "-6"}, {0.0, "-inf"}, {-0.5, "-6"}, {-1.0, "0"}};
  for (const auto& tick : ticks) panel.YTick(tick.first, tick.second);
}

void DrawEnvelope(MemoryBitmap& b, const Panel& panel, const RenderPicture::Envelope& e, double seconds,
                  double stretchSeconds, uint32_t colour) {
  const size_t count = e.low.size();
  if (count == 0) return;
  int lastX = -1;
  float lo = 0.0f, hi = 0.0f;
  // Entries that fall in the same pixel column are merged into one bar from their lowest low to
  // their highest high. Each bar starts from 0, so it always reaches the centre line. The extra
  // pass at i == count uses x = -2 so that the last column is still drawn. Times past the end are
  // clamped to the last column.
  for (size_t i = 0; i <= count; ++i) {
    int x = i < count ? panel.X(std::min(seconds, double(i) * stretchSeconds)) : -2;
    if (x != lastX && lastX >= 0) {
      int y1 = panel.Y(hi), y2 = panel.Y(lo);
      Fill(b, lastX, y1, 1, std::max(1, y2 - y1 + 1), colour);
      lo = hi = 0.0f;
    }
    if (i == count) break;
    lo = std::min(lo, e.low[i]);
    hi = std::max(hi, e.high[i]);
    lastX = x;
  }
}

void DrawSpectrum(MemoryBitmap& b, const Panel& panel, const std::vector<double>& magnitude, int sampleRate,
                  double top, uint32_t colour) {
  int lastX = -1, lastY = 0;
  for (int column = 0; column < kPlotWidth; ++column) {
    // The columns are spaced logarithmically from 20 Hz to top. At 44100 Hz, 1000 Hz is bin 92.88,
    // which is interpolated between bins 92 and 93.
    double f = 20.0 * std::pow(top / 20.0, double(column) / double(kPlotWidth - 1));
    double bin = f * double(kFftSize) / sampleRate;
    // Stops once a frequency needs the last bin, because interpolation reads one bin beyond.
    if (bin >= double(magnitude.size() - 1)) break;
    size_t k = size_t(bin);
    double frac = bin - double(k);
    double m = magnitude[k] * (1.0 - frac) + magnitude[k + 1] * frac;
    // Magnitudes are floored at 1e-7 (-140 dB) before the logarithm. The panel then clamps
    // anything below -120 to its bottom edge.
    int x = panel.X(f), y = panel.Y(20.0 * std::log10(std::max(m, 1e-7)));
    if (lastX >= 0) Line(b, lastX, lastY, x, y, colour, 0.9f);
    lastX = x;
    lastY = y;
  }
}

void SavePicture(const MemoryBitmap& b, const std::string& path) {
  if (!SavePng(b, path.c_str())) Fail(kExitOutput, path + ": cannot be written");
}

}  // namespace

void RenderPicture::Envelope::Add(float sample) {
  // The first sample of each stretch resets both extremes. After 64 samples, the pair is stored
  // and the count starts again.
  if (inStretch == 0) stretchLow = stretchHigh = sample;
  stretchLow = std::min(stretchLow, sample);
  stretchHigh = std::max(stretchHigh, sample);
  if (++inStretch == kStretch) {
    low.push_back(stretchLow);
    high.push_back(stretchHigh);
    inStretch = 0;
  }
}

RenderPicture::RenderPicture(int sampleRate)
    : mSampleRate(sampleRate), mInputSpectrum(kFftSize), mOutputSpectrum(kFftSize) {}

void RenderPicture::Add(const float* in, int inChannels, const float* out, int frames) {
  for (int k = 0; k < frames; ++k) {
    // Takes the first channel of the interleaved input (stride inChannels) and the left channel of
    // the stereo output (stride 2).
    float x = in[size_t(k) * size_t(inChannels)], y = out[2 * size_t(k)];
    mInput.Add(x);
    mOutput.Add(y);
    mInputSpectrum.Add(x);
    mOutputSpectrum.Add(y);
  }
  mFrames += frames;
}

void RenderPicture::Save(const std::string& path, const std::string& title) const {
  constexpr int kLane = 150, kSpectrum = 260, kGap = 62;
  const int top = 52;
  // 52 + 2 × (150 + 62) + 260 + 44 = 780 pixels tall.
  const int height = top + 2 * (kLane + kGap) + kSpectrum + 44;
  MemoryBitmap b(kWidth, height);
  Fill(b, 0, 0, kWidth, height, kBackground);
  Text(b, kLeft, 10, title, kText, 2);

  // Kept above zero so that an empty render still gets a time scale it can divide by.
  const double seconds = std::max(double(mFrames) / mSampleRate, 1e-3);
  const double stretchSeconds = double(kStretch) / mSampleRate;
  const struct {
    const Envelope* envelope;
    const char* name;
    uint32_t colour;
  } lanes[] = {{&mInput, "input", kInputColour}, {&mOutput, "output (left)", kOutputColour}};
  int y = top;
  for (const auto& lane : lanes) {
    Panel panel(b, y, kLane, 0.0, seconds, false, -1.0, 1.0);
    TimeTicks(panel, seconds);
    LevelTicks(panel);
    panel.Names("time (s)", "level (dBFS)");
    // A stretch still being filled belongs to the picture too.
    Envelope whole = *lane.envelope;
    if (whole.inStretch > 0) {
      whole.low.push_back(whole.stretchLow);
      whole.high.push_back(whole.stretchHigh);
    }
    DrawEnvelope(b, panel, whole, seconds, stretchSeconds, lane.colour);
    panel.Legend({{lane.name, lane.colour}});
    y += kLane + kGap;
  }

  // At 32000 Hz the top frequency is 16000 Hz, and the 20k tick is skipped.
  const double topFrequency = std::min(20000.0, mSampleRate / 2.0);
  Panel spectrum(b, y, kSpectrum, 20.0, topFrequency, true, -120.0, 0.0);
  const std::pair<double, const char*> frequencies[] = {
      {20, "20"},   {50, "50"},   {100, "100"}, {200, "200"},   {500, "500"},
      {1000, "1k"}, {2000, "2k"}, {5000, "5k"}, {10000, "10k"}, {20000, "20k"}};
  for (const auto& f : frequencies) {
    if (f.first <= topFrequency) spectrum.XTick(f.first, f.second);
  }
  for (int db = 0; db >= -120; db -= 20) spectrum.YTick(db, Number(db));
  spectrum.Names("frequency (Hz)", "level (dBFS)");
  DrawSpectrum(b, spectrum, mInputSpectrum.Magnitudes(), mSampleRate, topFrequency, kInputColour);
  DrawSpectrum(b, spectrum, mOutputSpectrum.Magnitudes(), mSampleRate, topFrequency, kOutputColour);
  spectrum.Legend({{"input", kInputColour}, {"output (left)", kOutputColour}});
  SavePicture(b, path);
}

void SaveTablePlot(const std::string& path, const std::string& title, const double* const tables[4],
                   int size) {
  constexpr int kHeight = 560, kTop = 52, kPlotHeight = 440;
  // Colours and names are matched by index to tables[0] to tables[3].
  const uint32_t colours[4] = {0xFFF0A040, 0xFF8FB8E8, 0xFF90D890, 0xFFE080C0};
  const char* const names[4] = {"A: stage 2 (drive)", "B: stage 3 (Hi gain path)", "C: stage 4",
                                "D: stage 1"};
  MemoryBitmap b(kWidth, kHeight);
  Fill(b, 0, 0, kWidth, kHeight, kBackground);
  Text(b, kLeft, 10, title, kText, 2);
  double topAmperes = 0.0;
  for (int t = 0; t < 4; ++t) {
    for (int i = 0; i < size; ++i) topAmperes = std::max(topAmperes, tables[t][i]);
  }
  // Tables are in amperes and the plot is in milliamperes. If no value is above zero, the scale
  // falls back to 0 to 1 mA.
  const double topMilliamperes = topAmperes > 0.0 ? topAmperes * 1000.0 : 1.0;
  // Index 0 is +4 V, the last index -10 V: the grid goes negative to the right.
  const double firstVolts = 4.0, lastVolts = firstVolts - (size - 1) / 100.0;
  // The current axis has 5% headroom above the highest value, so the peak does not sit on the
  // frame.
  Panel panel(b, kTop, kPlotHeight, firstVolts, lastVolts, false, 0.0, topMilliamperes * 1.05);
  // A tick every 2 V, from +4 down to the lowest whole volt the table reaches.
  for (int volts = 4; volts >= int(std::ceil(lastVolts)); volts -= 2) panel.XTick(volts, Number(volts));
  double step = NiceStep(topMilliamperes, 6);
  for (double mA = 0.0; mA <= topMilliamperes * 1.05; mA += step) panel.YTick(mA, Number(mA));
  panel.Names("grid-to-cathode voltage (V)", "plate current (mA)");
  for (int t = 0; t < 4; ++t) {
    int lastX = 0, lastY = 0;
    for (int i = 0; i < size; ++i) {
      int x = panel.X(firstVolts - i / 100.0), y = panel.Y(tables[t][i] * 1000.0);
      if (i > 0) Line(b, lastX, lastY, x, y, colours[t]);
      lastX = x;
      lastY = y;
    }
  }
  std::vector<std::pair<std::string, uint32_t>> legend;
  for (int t = 0; t < 4; ++t) legend.emplace_back(names[t], colours[t]);
  panel.Legend(legend);
  SavePicture(b, path);
}
