// Pixels of the graphics object: frames composited over a background, worked out by hand
// from the blending rules, and the drawing primitives' edges.
#include <gtest/gtest.h>

#include <vector>

#include "IBitmapControls.h"
#include "IEditorWindow.h"
#include "IKnobControls.h"
#include "IRectOps.h"
#include "MemoryBitmap.h"

namespace {

// A bitmap strip of w by h pixels with the given words, kept by the process's cache.
IBitmapStrip MakeStrip(IGraphicsRaster& g, int w, int h, int frames, const std::vector<uint32_t>& words) {
  MemoryBitmap* b = new MemoryBitmap(w, h);
  for (int i = 0; i < w * h; ++i) b->Bits()[i] = words[size_t(i)];
  IBitmapStrip s;
  s.bitmap = b;
  s.width = w;
  s.height = h;
  s.frameCount = frames;
  g.KeepBitmap(&s);
  return s;
}

TEST(EditorPixels, FramesCompositeOverTheBackground) {
  IEditorWindow g(nullptr, 4, 2, 0);
  // Background: opaque 0xFF204060 everywhere.
  const IBitmapStrip bg = MakeStrip(g, 4, 2, 1, std::vector<uint32_t>(8, 0xFF204060));
  // A two-frame 2 by 2 knob; frame 2 (rows 2 and 3) has a transparent, an opaque and a
  // half-transparent pixel.
  const IBitmapStrip knob = MakeStrip(g, 2, 4, 2,
                                      {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,  // frame 1
                                       0x00FFFFFF, 0xFF0A141E, 0x80C86432, 0x01000000});
  // A one-pixel two-frame switch: frame 1 a quarter-opaque white.
  const IBitmapStrip button = MakeStrip(g, 1, 2, 2, {0x40FFFFFF, 0xFF000000});
  g.AddControl(new IBitmapControl(nullptr, 0, 0, -1, bg, BlendCopy));
  IKnobMultiControl* k = new IKnobMultiControl(nullptr, 0, 0, -1, knob);
  g.AddControl(k);
  g.AddControl(new ISwitchControl(nullptr, 3, 1, -1, button, BlendDefault));
  k->SetValue(1.0);  // frame 2
  g.CreateSurfaces();
  g.PaintRect(MakeRect(0, 0, 4, 2));

  auto px = [&](int x, int y) { return PackArgb(g.ReadPixel(x, y)); };
  EXPECT_EQ(px(0, 0), 0xFF204060u) << "alpha 0 leaves the background";
  EXPECT_EQ(px(1, 0), 0xFF0A141Eu) << "alpha 255 replaces it";
  // a = 128 over (32, 64, 96, 255): colour (c * 129 + d * 127) / 256, alpha
  // (255 * 127 + 129 * 129) / 256.
  // r (200 * 129 + 32 * 127) / 256 = 29864 / 256 = 116; g (100 * 129 + 64 * 127) / 256 = 82;
  // b (50 * 129 + 96 * 127) / 256 = 72; a 49026 / 256 = 191.
  EXPECT_EQ(px(0, 1), 0xBF745248u);
  // a = 1 of black: r (0 * 2 + 32 * 254) / 256 = 31, g 63, b 95, a (255 * 254 + 4) / 256 = 253.
  EXPECT_EQ(px(1, 1), 0xFD1F3F5Fu);
  EXPECT_EQ(px(2, 0), 0xFF204060u) << "outside every frame";
  // Switch frame 1, a = 64 of white: r (255 * 65 + 32 * 191) / 256 = 88, g (16575 + 12224) / 256
  // = 112, b (16575 + 18336) / 256 = 136, a (255 * 191 + 65 * 65) / 256 = 206.
  EXPECT_EQ(px(3, 1), 0xCE587088u);

  // Painting only a part touches nothing outside it.
  k->SetValue(0.0);  // frame 1: opaque white
  g.PaintRect(MakeRect(1, 0, 2, 1));
  EXPECT_EQ(px(1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(px(0, 0), 0xFF204060u);
  EXPECT_EQ(px(0, 1), 0xBF745248u);
}

// Records the source offsets DrawFrame picks.
class RecordingGraphics : public IEditorWindow {
public:
  RecordingGraphics() : IEditorWindow(nullptr, 10, 10, 0) {}
  bool DrawBitmapPart(const IBitmapStrip*, const IRect*, int srcX, int srcY, const IBlend*) override {
    sources.push_back(srcY);
    EXPECT_EQ(srcX, 0);
    return true;
  }
  std::vector<int> sources;
};

TEST(EditorPixels, FrameSourceOffsets) {
  RecordingGraphics g;
  IBitmapStrip knob;
  knob.width = 60;
  knob.height = 3660;
  knob.frameCount = 61;
  const IRect r = MakeRect(0, 0, 60, 60);
  for (int frame : {1, 2, 31, 61, 0}) g.DrawFrame(&knob, &r, frame, nullptr);
  EXPECT_EQ(g.sources, (std::vector<int>{0, 60, 1800, 3600, 0}));
  g.sources.clear();
  knob.frameCount = 1;
  for (int frame : {1, 2, 61}) g.DrawFrame(&knob, &r, frame, nullptr);
  EXPECT_EQ(g.sources, (std::vector<int>{0, 0, 0}));
}

TEST(EditorPixels, PrimitivesStayInsideTheSurface) {
  IEditorWindow g(nullptr, 8, 4, 0);
  g.CreateSurfaces();
  IArgb red;
  red.r = 255;
  const std::vector<uint32_t> before(g.SurfaceBits(), g.SurfaceBits() + 32);
  for (auto xy : {std::pair<int, int>{-1, 0}, {8, 0}, {0, 4}, {0, -1}, {-100000, 100000}, {7, -1}})
    EXPECT_TRUE(g.WritePixel(&red, xy.first, xy.second));
  EXPECT_EQ(std::vector<uint32_t>(g.SurfaceBits(), g.SurfaceBits() + 32), before) << "outside writes nothing";
  g.WritePixel(&red, 7, 3);
  EXPECT_EQ(g.SurfaceBits()[7 + 3 * 8], 0xFFFF0000u);

  // Lines clamp into the surface; a reversed span draws nothing.
  g.DrawHLine(&red, 10, -5, 100);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(g.SurfaceBits()[x + 3 * 8], 0xFFFF0000u);
  IArgb blue;
  blue.b = 255;
  g.DrawVLine(&blue, 2, 3, 0);
  EXPECT_EQ(g.SurfaceBits()[2], before[2]);
  g.DrawVLine(&blue, -4, 0, 99);
  for (int y = 0; y < 4; ++y) EXPECT_EQ(g.SurfaceBits()[y * 8], 0xFF0000FFu);
}

TEST(EditorPixels, BlendTable) {
  struct Case {
    int method, mode;
  } cases[] = {
      {BlendDefault, 0x10000}, {BlendCopy, 0}, {BlendAdd, 0x10001}, {BlendDodge, 0x10002}, {7, 0x10000}};
  for (const Case& c : cases) {
    IBlend b;
    b.method = c.method;
    EXPECT_EQ(RasterModeOf(&b), c.mode) << c.method;
  }
  EXPECT_EQ(RasterModeOf(nullptr), 0x10000);
  EXPECT_EQ(RasterWeightOf(nullptr), 1.0f);
}

}  // namespace
