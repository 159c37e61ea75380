// Draws the three panel bitmaps of the amp editor and writes them as PNG files:
//   gen-resources OUTPUT_DIR
// The files are committed in resources/; run this again only to change the artwork. The
// drawing is deterministic (its own noise generator), so the same build writes the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "BitmapFont.h"
#include "Compositing.h"
#include "MemoryBitmap.h"
#include "PngWriter.h"

namespace {

const double kPi = 3.14159265358979323846;

// Where the editor places the controls (top-left corners; knobs 60 by 60, switches 20 by 64).
const int kKnobX[] = {90, 155, 218, 279, 340, 402, 550};
const char* const kKnobNames[] = {"Input", "Drive", "Bass", "Lo Mid", "Hi Mid", "Treble", "Output"};
const int kKnobY = 10, kKnobSize = 60;
const int kSwitchY = 6, kSwitchWidth = 20, kSwitchHeight = 64;

// Inside a knob frame: the knob's radius and the pointer's sweep, 270 degrees from lower left.
const double kKnobRadius = 20.5;
const double kSweepStart = -135.0, kSweep = 270.0;
// Inside a switch frame: LED and button centres and radii.
const double kLedY = 9.5, kLedRadius = 4.0, kButtonY = 33.5, kButtonRadius = 8.0;

// Text rows of the panel (tops of font cells): knob labels and the lower switch labels share
// the bottom row; the upper switch row sits between the buttons and it.
const int kLabelRow = 64, kUpperSwitchRow = 52;

struct Colour {
  double r, g, b, a;
};

uint32_t Word(const Colour& c) {
  auto ch = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 255.0))); };
  return ch(c.a) << 24 | ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}

Colour Mix(const Colour& a, const Colour& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Colour Shade(const Colour& c, double factor) {
  return {c.r * factor, c.g * factor, c.b * factor, c.a};
}

// Deterministic noise in [-1, 1] for a pixel and a seed.
double Noise(int x, int y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xFFFF) / 32767.5 - 1.0;
}

// Lays a shape over the bitmap: inside(x, y) tells whether a point lies in it, colourAt(x, y)
// gives its colour there; edges get the covered share of 4 by 4 samples per pixel.
template <class Inside, class ColourAt>
void Paint(RasterBitmap& bmp, int x0, int y0, int x1, int y1, Inside inside, ColourAt colourAt) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, bmp.Width());
  y1 = std::min(y1, bmp.Height());
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      int covered = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) covered += inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
      if (!covered) continue;
      Colour c = colourAt(x + 0.5, y + 0.5);
      c.a *= covered / 16.0;
      LayOverPixel(&bmp, x, y, Word(c));
    }
  }
}

template <class ColourAt>
void Disc(RasterBitmap& bmp, double cx, double cy, double r, ColourAt colourAt) {
  Paint(
      bmp, int(cx - r - 1), int(cy - r - 1), int(cx + r + 2), int(cy + r + 2),
      [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }, colourAt);
}

void Disc(RasterBitmap& bmp, double cx, double cy, double r, const Colour& c) {
  Disc(bmp, cx, cy, r, [=](double, double) { return c; });
}

// A round-ended stroke from (x0, y0) to (x1, y1).
void Stroke(RasterBitmap& bmp, double x0, double y0, double x1, double y1, double width, const Colour& c) {
  double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy, h = width / 2;
  auto inside = [=](double x, double y) {
    double t = len2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0, 1.0) : 0.0;
    double ex = x - (x0 + t * dx), ey = y - (y0 + t * dy);
    return ex * ex + ey * ey <= h * h;
  };
  Paint(bmp, int(std::min(x0, x1) - h - 1), int(std::min(y0, y1) - h - 1), int(std::max(x0, x1) + h + 2),
        int(std::max(y0, y1) + h + 2), inside, [=](double, double) { return c; });
}

void Rect(RasterBitmap& bmp, int x, int y, int w, int h, const Colour& c) {
  Paint(
      bmp, x, y, x + w, y + h, [](double, double) { return true; }, [=](double, double) { return c; });
}

// Text with a one-pixel shadow below right (or an engraved highlight), for print that reads
// as part of the surface.
void Print(RasterBitmap& bmp, int x, int y, const char* text, const Colour& ink, const Colour& shadow,
           int scale = 1) {
  BitmapFont::DrawText(&bmp, x + 1, y + 1, text, Word(shadow), scale);
  BitmapFont::DrawText(&bmp, x, y, text, Word(ink), scale);
}

int CentredX(int cx, const char* text, int scale = 1) {
  return cx - BitmapFont::TextWidth(text, scale) / 2;
}

// ---- The panel ----

const Colour kTolex{26, 25, 24, 255};
const Colour kPlate{196, 160, 92, 255};  // brushed brass
const Colour kInk{24, 20, 16, 255};
const Colour kPlateShine{255, 236, 190, 150};
const Colour kGold{222, 190, 120, 255};
const Colour kGoldShadow{0, 0, 0, 200};
const int kPlateLeft = 86, kPlateRight = 670;

void Tolex(RasterBitmap& bmp) {
  for (int y = 0; y < bmp.Height(); ++y) {
    for (int x = 0; x < bmp.Width(); ++x) {
      // Fine grain with a coarser weave, darker toward the edges.
      double grain = Noise(x, y, 1) * 5 + Noise(x / 2, y / 2, 2) * 4;
      double edge = std::min(std::min(y, bmp.Height() - 1 - y), 6) / 6.0;
      Colour c = Shade(kTolex, 0.75 + 0.25 * edge);
      c.r += grain;
      c.g += grain;
      c.b += grain;
      LayOverPixel(&bmp, x, y, Word(c));
    }
  }
}

void BrassPlate(RasterBitmap& bmp) {
  int top = 3, bottom = bmp.Height() - 3;
  for (int y = top; y < bottom; ++y) {
    // Horizontal brushing: a streak per row, varying slowly along it.
    double row = Noise(0, y, 3) * 7;
    double light = 1.06 - 0.16 * (y - top) / double(bottom - top);
    for (int x = kPlateLeft; x < kPlateRight; ++x) {
      double streak = row * (0.6 + 0.4 * std::sin(x * 0.013 + y * 0.7)) + Noise(x, y, 4) * 3;
      Colour c = Shade(kPlate, light);
      c.r += streak;
      c.g += streak * 0.85;
      c.b += streak * 0.6;
      LayOverPixel(&bmp, x, y, Word(c));
    }
  }
  // Bevelled edge: light on the top and left, dark on the bottom and right.
  Rect(bmp, kPlateLeft, top, kPlateRight - kPlateLeft, 1, {255, 240, 200, 170});
  Rect(bmp, kPlateLeft, top, 1, bottom - top, {255, 240, 200, 120});
  Rect(bmp, kPlateLeft, bottom - 1, kPlateRight - kPlateLeft, 1, {60, 40, 10, 200});
  Rect(bmp, kPlateRight - 1, top, 1, bottom - top, {60, 40, 10, 160});
  Rect(bmp, kPlateLeft - 1, top - 1, kPlateRight - kPlateLeft + 2, 1, {0, 0, 0, 160});
  Rect(bmp, kPlateLeft - 1, bottom, kPlateRight - kPlateLeft + 2, 1, {0, 0, 0, 160});
}

void Screw(RasterBitmap& bmp, double cx, double cy) {
  Disc(bmp, cx + 0.5, cy + 0.7, 3.4, Colour{0, 0, 0, 150});
  Disc(bmp, cx, cy, 3.0, [=](double x, double y) {
    double t = std::clamp(((x - cx) + (y - cy)) / 6.0 + 0.5, 0.0, 1.0);
    return Mix(Colour{215, 215, 210, 255}, Colour{95, 95, 92, 255}, t);
  });
  Stroke(bmp, cx - 2.0, cy + 1.2, cx + 2.0, cy - 1.2, 0.9, {40, 40, 40, 230});
}

// Scale marks around a knob: eleven ticks over the pointer's sweep, the ends and the middle
// longer.
void Scale(RasterBitmap& bmp, double cx, double cy) {
  for (int i = 0; i <= 10; ++i) {
    double a = (kSweepStart + kSweep * i / 10.0) * kPi / 180.0;
    double sx = std::sin(a), sy = -std::cos(a);
    bool major = i == 0 || i == 5 || i == 10;
    double r0 = major ? 23.0 : 24.0, r1 = major ? 27.5 : 26.5;
    Stroke(bmp, cx + sx * r0, cy + sy * r0, cx + sx * r1, cy + sy * r1, major ? 1.5 : 1.1, kInk);
  }
}

void Panel(MemoryBitmap& bmp) {
  Tolex(bmp);
  BrassPlate(bmp);

  // Title on the left end, maker's logo on the right: no control reaches there.
  Print(bmp, CentredX(44, "Q19", 3), 12, "Q19", kGold, kGoldShadow, 3);
  Print(bmp, CentredX(44, "Tube"), 43, "Tube", kGold, kGoldShadow);
  Print(bmp, CentredX(44, "Preamp"), 54, "Preamp", kGold, kGoldShadow);
  // The maker's badge: a gold-rimmed black plate with the name.
  const int logoX = 736, badgeLeft = 690, badgeTop = 13, badgeWidth = 92, badgeHeight = 52;
  auto badge = [=](double inset) {
    return [=](double x, double y) {
      double r = 8 - inset, l = badgeLeft + inset, t = badgeTop + inset;
      double w = badgeWidth - 2 * inset, h = badgeHeight - 2 * inset;
      double dx = std::max({l + r - x, x - (l + w - r), 0.0}),
             dy = std::max({t + r - y, y - (t + h - r), 0.0});
      return x >= l && x <= l + w && y >= t && y <= t + h && dx * dx + dy * dy <= r * r;
    };
  };
  Paint(
      bmp, badgeLeft - 1, badgeTop - 1, badgeLeft + badgeWidth + 3, badgeTop + badgeHeight + 3,
      [=](double x, double y) { return badge(0)(x - 1, y - 1.5); },
      [](double, double) {
        return Colour{0, 0, 0, 130};
      });
  Paint(bmp, badgeLeft, badgeTop, badgeLeft + badgeWidth + 1, badgeTop + badgeHeight + 1, badge(0),
        [](double, double) { return kGold; });
  Paint(bmp, badgeLeft, badgeTop, badgeLeft + badgeWidth + 1, badgeTop + badgeHeight + 1, badge(2),
        [=](double, double y) {
          return Mix(Colour{50, 46, 42, 255}, Colour{12, 11, 10, 255}, (y - badgeTop) / badgeHeight);
        });
  Print(bmp, CentredX(logoX, "ZORV", 3), badgeTop + 5, "ZORV", kGold, kGoldShadow, 3);
  Print(bmp, CentredX(logoX, "Plugins"), badgeTop + 35, "Plugins", kGold, kGoldShadow);
  for (double x : {8.0, 78.0, 680.0, 792.0}) {
    Screw(bmp, x, 9);
    Screw(bmp, x, 68);
  }

  // Knobs: scale marks on the plate and the name under each.
  for (int i = 0; i < 7; ++i) {
    int cx = kKnobX[i] + kKnobSize / 2, cy = kKnobY + kKnobSize / 2;
    Scale(bmp, cx, cy);
    Print(bmp, CentredX(cx, kKnobNames[i]), kLabelRow, kKnobNames[i], kInk, kPlateShine);
  }

  // Switches: what the lit LED means under each LED, the name under the button. Neighbours
  // take alternate rows, so that their names do not run into each other; a leader line ties
  // a name in the lower row to its switch.
  struct Switch {
    int x;
    const char* name;
    const char* lit;
    bool lower;
  } switches[] = {{465, "Contour", "On", false},
                  {498, "Gain Lo/Hi", "Hi", true},
                  {613, "Stereo", "On", false},
                  {642, "Trafo", "On", true}};
  for (const Switch& s : switches) {
    int cx = s.x + kSwitchWidth / 2;
    Print(bmp, CentredX(cx, s.lit), kSwitchY + 16, s.lit, kInk, kPlateShine);
    if (s.lower) {
      Stroke(bmp, cx, kSwitchY + 47, cx, kLabelRow + 1, 1.0, kInk);
      Print(bmp, CentredX(cx, s.name), kLabelRow, s.name, kInk, kPlateShine);
    } else {
      Print(bmp, CentredX(cx, s.name), kUpperSwitchRow, s.name, kInk, kPlateShine);
    }
  }
}

// ---- Knob strip: 61 frames of 60 by 60, the pointer from lower left to lower right ----

void Knob(RasterBitmap& bmp, int top, double degrees) {
  double cx = 30, cy = top + 30, r = kKnobRadius;
  double a = degrees * kPi / 180.0, sx = std::sin(a), sy = -std::cos(a);
  // Shadow on the plate, then the black skirt with its knurled rim turning with the knob.
  Disc(bmp, cx + 1.2, cy + 1.8, r + 0.6, Colour{0, 0, 0, 110});
  Disc(bmp, cx, cy, r, [=](double x, double y) {
    double dx = x - cx, dy = y - cy, d = std::hypot(dx, dy);
    double turn = std::atan2(dy, dx) - a;
    double knurl = d > r - 3.2 ? 9 * std::cos(turn * 40) : 0;
    double light = 34 - 22 * (dx + dy) / (2 * r);  // lit from the upper left
    double v = light + knurl;
    return Colour{v, v, v + 2, 255};
  });
  // The cap: a brushed metal dome, its highlight fixed with the light.
  double cr = r - 5.5;
  Disc(bmp, cx, cy, cr + 0.8, Colour{8, 8, 8, 255});
  Disc(bmp, cx, cy, cr, [=](double x, double y) {
    double dx = (x - cx) / cr, dy = (y - cy) / cr;
    double t = std::clamp((dx + dy) * 0.5 + 0.5, 0.0, 1.0);
    Colour c = Mix(Colour{236, 222, 188, 255}, Colour{122, 104, 66, 255}, t);
    double spot = std::max(0.0, 1 - std::hypot(dx + 0.35, dy + 0.4) * 1.6);
    return Mix(c, Colour{255, 250, 235, 255}, spot * 0.7);
  });
  // Pointer: a white line across the skirt and a dark groove on the cap.
  Stroke(bmp, cx + sx * (cr - 1), cy + sy * (cr - 1), cx + sx * (r - 1.2), cy + sy * (r - 1.2), 2.4,
         {250, 248, 240, 255});
  Stroke(bmp, cx + sx * 2.5, cy + sy * 2.5, cx + sx * (cr - 1.5), cy + sy * (cr - 1.5), 1.6,
         {40, 34, 24, 230});
}

void KnobStrip(MemoryBitmap& bmp) {
  std::memset(bmp.Bits(), 0, size_t(bmp.Width()) * bmp.Height() * 4);
  for (int f = 0; f < 61; ++f) Knob(bmp, f * kKnobSize, kSweepStart + kSweep * f / 60.0);
}

// ---- Button strip: 2 frames of 20 by 64, LED above a round push button ----

void Switch(RasterBitmap& bmp, int top, bool on) {
  double cx = 10, ly = top + kLedY, by = top + kButtonY;
  // LED: a dark bezel, the lens dark red or lit with a soft glow.
  if (on)
    Disc(bmp, cx, ly, kLedRadius + 3.5, [=](double x, double y) {
      double d = std::hypot(x - cx, y - ly) / (kLedRadius + 3.5);
      return Colour{255, 40, 20, 120 * (1 - d) * (1 - d)};
    });
  Disc(bmp, cx, ly, kLedRadius + 1.2, Colour{20, 18, 16, 255});
  Disc(bmp, cx, ly, kLedRadius, [=](double x, double y) {
    double d = std::hypot(x - cx + 1, y - ly + 1) / kLedRadius;
    return on ? Mix(Colour{255, 225, 200, 255}, Colour{235, 20, 10, 255}, std::min(1.0, d * 1.4))
              : Mix(Colour{120, 40, 34, 255}, Colour{60, 12, 10, 255}, std::min(1.0, d));
  });
  // Button: a chrome bezel ring and a black cap that sinks and darkens when pressed.
  Disc(bmp, cx + 0.8, by + 1.2, kButtonRadius + 0.6, Colour{0, 0, 0, 120});
  Disc(bmp, cx, by, kButtonRadius, [=](double x, double y) {
    double t = std::clamp(((x - cx) + (y - by)) / (2 * kButtonRadius) + 0.5, 0.0, 1.0);
    return Mix(Colour{240, 238, 230, 255}, Colour{90, 88, 84, 255}, t);
  });
  double capR = kButtonRadius - 2.2, sink = on ? 0.6 : 0.0;
  Disc(bmp, cx, by + sink, capR, [=](double x, double y) {
    double t = std::clamp(((x - cx) + (y - by)) / (2 * capR) + 0.5, 0.0, 1.0);
    Colour up = Mix(Colour{92, 90, 88, 255}, Colour{22, 22, 22, 255}, t);
    return on ? Shade(Mix(up, Colour{30, 30, 30, 255}, 0.5), 0.8) : up;
  });
}

void ButtonStrip(MemoryBitmap& bmp) {
  std::memset(bmp.Bits(), 0, size_t(bmp.Width()) * bmp.Height() * 4);
  Switch(bmp, 0, false);
  Switch(bmp, kSwitchHeight, true);
}

bool Save(const MemoryBitmap& bmp, const std::string& dir, const char* name) {
  std::string path = dir + "/" + name;
  if (SavePng(bmp, path.c_str())) return true;
  std::fprintf(stderr, "gen-resources: cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen-resources OUTPUT_DIR\n");
    return 2;
  }
  std::string dir = argv[1];
  MemoryBitmap panel(800, 78), knob(60, 3660), button(20, 128);
  std::memset(panel.Bits(), 0, size_t(800) * 78 * 4);
  Panel(panel);
  KnobStrip(knob);
  ButtonStrip(button);
  bool ok = Save(panel, dir, "Q19.png") && Save(knob, dir, "q19knob60x3660.png") &&
            Save(button, dir, "q19_buttonled.png");
  return ok ? 0 : 1;
}
