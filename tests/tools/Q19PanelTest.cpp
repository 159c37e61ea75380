// `q19 panel`: the editor's panel as a picture, run as a process and compared with the
// editor's golden images (both voicings share one panel).
#include "ImageLoading.h"
#include "PanelSettings.h"
#include "Q19Process.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Directory of the golden images, fixed at build time by the ZORV_GOLDEN_DIR macro.
const std::string kGoldenDir = ZORV_GOLDEN_DIR;

std::unique_ptr<RasterBitmap> Load(const std::string& path) {
  // The unique_ptr owns the bitmap that LoadPngFile returns; callers check it for null before use.
  return std::unique_ptr<RasterBitmap>(LoadPngFile(path.c_str(), true, nullptr));
}

// Pixels of picture that differ from golden enlarged by scale.
int Differences(const RasterBitmap& picture, const RasterBitmap& golden, int scale) {
  // A size that is not exactly the golden size times scale returns -1, which can never match the
  // expected 0.
  if (picture.Width() != golden.Width() * scale || picture.Height() != golden.Height() * scale) return -1;
  int differing = 0;
  // Each picture pixel is compared with the golden pixel it comes from when every golden pixel is
  // repeated scale times in each direction. At scale 2, picture (5, 3) is compared with golden (2,
  // 1).
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      differing += PixelAt(&picture, x, y) != PixelAt(&golden, x / scale, y / scale);
  return differing;
}

std::string SecondSettingOptions() {
  std::string options;
  for (const auto& s : SecondPanelSetting()) {
    const bool isSwitch =
        s.first == "Contour" || s.first == "Gain Lo/Hi" || s.first == "Trafo" || s.first == "Stereo";
    // The four switch settings are passed as on or off. Every other value goes through
    // std::to_string, so 0.5 becomes "0.500000".
    const std::string value = isSwitch ? (s.second != 0.0 ? "on" : "off") : std::to_string(s.second);
    // Single quotes keep names that hold spaces or a slash, such as "Gain Lo/Hi", as one shell
    // word.
    options += " --set '" + s.first + "=" + value + "'";
  }
  return options;
}

TEST(Q19Panel, DrawsTheEditorsPanelForBothVoicings) {
  ScratchDir dir;
  // Both voicings are compared with the same golden image, and the scale 2 case with the 1x golden
  // enlarged.
  struct Case {
    std::string options, golden;
    int scale;
  } cases[] = {{"", "panel-default.png", 1},
               {" --voicing dar", "panel-default.png", 1},
               {SecondSettingOptions(), "panel-setting.png", 1},
               {SecondSettingOptions() + " --voicing dar --scale 2", "panel-setting.png", 2}};
  const std::unique_ptr<RasterBitmap> none;
  for (const Case& c : cases) {
    const std::string out = dir.Path("panel.png");
    // Every case writes to the same panel.png, overwriting the previous picture.
    const ProcessResult r = RunQ19("panel " + out + c.options);
    ASSERT_EQ(r.exitCode, 0) << c.options << ": " << r.err;
    const std::unique_ptr<RasterBitmap> picture = Load(out);
    const std::unique_ptr<RasterBitmap> golden = Load(kGoldenDir + "/" + c.golden);
    ASSERT_TRUE(picture && golden) << c.options;
    EXPECT_EQ(Differences(*picture, *golden, c.scale), 0) << c.options;
  }
}

TEST(Q19Panel, RefusesWhatItCannotDo) {
  ScratchDir dir;
  // The expected exit codes are 2 for a missing path or a scale of 0 or 9, 6 for the --set case, 7
  // for an absent preset file and 4 for an output directory that does not exist.
  struct Case {
    std::string arguments;
    int exitCode;
  } cases[] = {{"panel", 2},
               {"panel " + dir.Path("p.png") + " --scale 0", 2},
               {"panel " + dir.Path("p.png") + " --scale 9", 2},
               {"panel " + dir.Path("p.png") + " --set Volume=3", 6},
               {"panel " + dir.Path("p.png") + " --preset " + dir.Path("missing.fxp"), 7},
               {"panel " + dir.Path("no/such/dir/p.png"), 4}};
  for (const Case& c : cases) {
    const ProcessResult r = RunQ19(c.arguments);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments << ": " << r.err;
    // Each refusal must explain itself on standard error.
    EXPECT_FALSE(r.err.empty()) << c.arguments;
  }
  // Every case must fail, so any file left in the scratch directory would be output written before
  // the failure was detected.
  EXPECT_TRUE(dir.Files().empty()) << "no partial picture is left behind";
}

}  // namespace
