// The panel bitmaps as the editor finds them: PNG resources 100, 101 and 103 of a module.
// Checked in this program (the resources it links, as the Linux plug-in embeds them) and,
// on Windows, in each plug-in DLL loaded as a library and searched through its module handle.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DynamicLibrary.h"
#include "ImageLoading.h"

namespace {

using BitmapPtr = std::unique_ptr<RasterBitmap>;

struct ModuleCase {
  const char* name;
  const char* binary;  // null: this program
};

const ModuleCase kModules[] = {
    {"ThisProgram", nullptr},
#ifdef _WIN32
    {"LumDll", "ZORV_Q19_1.6_Lum"},
    {"DarDll", "ZORV_Q19_1.6_Dar"},
#endif
};

int Alpha(const RasterBitmap& b, int x, int y) {
  return int(PixelAt(&b, x, y) >> 24);
}

// Whether every frame of a strip is fully transparent in its four corners.
bool CornersClear(const RasterBitmap& strip, int frameHeight) {
  for (int top = 0; top < strip.Height(); top += frameHeight) {
    int r = strip.Width() - 1, b = top + frameHeight - 1;
    if (Alpha(strip, 0, top) || Alpha(strip, r, top) || Alpha(strip, 0, b) || Alpha(strip, r, b))
      return false;
  }
  return true;
}

class PanelResources : public ::testing::TestWithParam<ModuleCase> {
protected:
  void SetUp() override {
    if (!GetParam().binary) return;
    std::string path = std::string(ZORV_TEST_PLUGIN_DIR) + "/" + GetParam().binary + ".dll";
    std::string error;
    ASSERT_TRUE(library.Open(path, error)) << error;
    module = library.Handle();
  }

  BitmapPtr Load(int id) { return BitmapPtr(LoadPngResource(module, id, nullptr)); }

  DynamicLibrary library;
  ModuleHandle module = nullptr;
};

TEST_P(PanelResources, SizesAndFrames) {
  struct Image {
    int id, w, h;
  } images[] = {{103, 800, 78}, {101, 60, 3660}, {100, 20, 128}};
  for (const Image& i : images) {
    ResourceBytes bytes;
    ASSERT_TRUE(FindModuleResource(module, i.id, "PNG", bytes)) << "PNG resource " << i.id;
    BitmapPtr b = Load(i.id);
    ASSERT_TRUE(b) << "resource " << i.id << " decodes";
    EXPECT_EQ(b->Width(), i.w) << "width of resource " << i.id;
    EXPECT_EQ(b->Height(), i.h) << "height of resource " << i.id;
  }
  ResourceBytes none;
  EXPECT_FALSE(FindModuleResource(module, 102, "PNG", none)) << "no resource 102";
}

TEST_P(PanelResources, Transparency) {
  BitmapPtr panel = Load(103), knob = Load(101), button = Load(100);
  ASSERT_TRUE(panel && knob && button);
  int lowest = 255;
  for (int y = 0; y < panel->Height(); ++y)
    for (int x = 0; x < panel->Width(); ++x) lowest = std::min(lowest, Alpha(*panel, x, y));
  EXPECT_GE(lowest, 225) << "the panel is opaque";
  EXPECT_TRUE(CornersClear(*knob, 60)) << "every knob frame is transparent around the knob";
  EXPECT_EQ(Alpha(*knob, 30, 30 + 60 * 30), 255) << "and opaque at its centre";
  EXPECT_TRUE(CornersClear(*button, 64)) << "both switch frames are transparent around the parts";
}

TEST_P(PanelResources, SwitchLedLightsRedInTheSecondFrame) {
  BitmapPtr button = Load(100);
  ASSERT_TRUE(button);
  // The brightest red of each frame's upper third, where the LED sits.
  auto redness = [&](int top) {
    int best = -255;
    for (int y = top; y < top + 22; ++y) {
      for (int x = 0; x < 20; ++x) {
        uint32_t p = PixelAt(button.get(), x, y);
        if ((p >> 24) < 200) continue;
        int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        best = std::max(best, r - std::max(g, b));
      }
    }
    return best;
  };
  EXPECT_GT(redness(64), 120) << "frame 2: a lit red LED";
  EXPECT_LT(redness(0), redness(64) / 2) << "frame 1: the LED is dark";
}

INSTANTIATE_TEST_SUITE_P(Modules, PanelResources, ::testing::ValuesIn(kModules),
                         [](const ::testing::TestParamInfo<ModuleCase>& i) { return i.param.name; });

}  // namespace
