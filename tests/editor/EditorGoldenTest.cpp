// The whole panel as the editor draws it, against committed images. After a change of the
// artwork or the drawing, regenerate them with `./run golden` and look at the new files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "IEditorWindow.h"
#include "IParameter.h"
#include "IRectOps.h"
#include "ImageLoading.h"
#include "PanelSettings.h"
#include "PngWriter.h"
#include "Q19Effect.h"
#include "TestHost.h"

namespace {

const std::string kGoldenDir = ZORV_GOLDEN_DIR;

// The panel of a fresh instance with the given plain values, drawn by one full pass.
void CheckPanel(const PanelSetting& setting, const std::string& name) {
  TestHost host;
  Q19Effect* effect = new Q19Effect(TestHost::Callback, ZORV::LumVoicing());
  host.Adopt(effect->Effect());
  for (const auto& s : setting) {
    int index = -1;
    for (int i = 0; i < effect->ParamCount(); ++i)
      if (s.first == effect->ParamAt(i)->Name()) index = i;
    ASSERT_GE(index, 0) << s.first;
    host.SetParameter(index, float(effect->ParamAt(index)->NormalOf(s.second)));
  }
  auto* graphics = static_cast<IEditorWindow*>(effect->Editor());
  graphics->PaintRect(MakeRect(0, 0, 800, 78));
  const RasterBitmap& drawn = *graphics->Surface();

  const std::string golden = kGoldenDir + "/" + name;
  if (std::getenv("ZORV_REGENERATE_GOLDEN")) {
    ASSERT_TRUE(SavePng(drawn, TestHost::NativePath(golden).c_str())) << golden;
    std::printf("wrote %s\n", golden.c_str());
    return;
  }
  std::unique_ptr<RasterBitmap> expected(LoadPngFile(TestHost::NativePath(golden).c_str(), true, nullptr));
  ASSERT_TRUE(expected) << golden << " is missing: ./run golden writes it";
  ASSERT_EQ(expected->Width(), drawn.Width());
  ASSERT_EQ(expected->Height(), drawn.Height());
  int differing = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < drawn.Height(); ++y)
    for (int x = 0; x < drawn.Width(); ++x)
      if (PixelAt(&drawn, x, y) != PixelAt(expected.get(), x, y) && differing++ == 0) {
        firstX = x;
        firstY = y;
      }
  if (differing) {
    // The drawn panel beside the test, to look at.
    const std::string actual = "actual-" + name;
    SavePng(drawn, actual.c_str());
    ADD_FAILURE() << name << ": " << differing << " pixels differ, the first at (" << firstX << ", " << firstY
                  << "): drawn " << std::hex << PixelAt(&drawn, firstX, firstY) << ", expected "
                  << PixelAt(expected.get(), firstX, firstY) << std::dec << "; the drawn panel is " << actual;
  }
}

TEST(EditorGolden, DefaultPanel) {
  CheckPanel({}, "panel-default.png");
}
TEST(EditorGolden, SecondSetting) {
  CheckPanel(SecondPanelSetting(), "panel-setting.png");
}

}  // namespace
