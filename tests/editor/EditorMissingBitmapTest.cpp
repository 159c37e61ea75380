// A plug-in whose panel bitmaps are missing (this program embeds none): it reports the
// failed check, still processes audio, draws nothing and tells the host it has no editor.
#include <gtest/gtest.h>

#include <cmath>

#include "FakeNativeWindow.h"
#include "IControl.h"
#include "IEditorWindow.h"
#include "IRectOps.h"
#include "Q19Effect.h"
#include "TestHost.h"

TEST(EditorMissingBitmap, PluginWorksWithoutAnEditor) {
  TestHost host;
  testing::internal::CaptureStderr();
  Q19Effect* effect = new Q19Effect(TestHost::Callback, ZORV::LumVoicing());
  const std::string report = testing::internal::GetCapturedStderr();
  host.Adopt(effect->Effect());
  EXPECT_NE(report.find("Assertion failed: imgResourceFound, file IGraphicsRaster.cpp"), std::string::npos)
      << report;

  auto* graphics = static_cast<IEditorWindow*>(effect->Editor());
  ASSERT_NE(graphics, nullptr);
  EXPECT_TRUE(graphics->BitmapMissing());
  graphics->UseNativeWindow(new FakeNativeWindow(graphics));  // even with a window system
  EXPECT_EQ(effect->Effect()->flags & effFlagsHasEditor, 0);
  ERect* rect = nullptr;
  EXPECT_EQ(host.Dispatch(effEditGetRect, 0, 0, &rect), 0);
  int parent = 0;
  EXPECT_EQ(host.Dispatch(effEditOpen, 0, 0, &parent), 0);
  EXPECT_EQ(graphics->WindowHandle(), nullptr);

  graphics->PaintRect(MakeRect(0, 0, 800, 78));
  const uint32_t* bits = graphics->SurfaceBits();
  ASSERT_NE(bits, nullptr);
  int drawn = 0;
  for (int i = 0; i < 800 * 78; ++i) drawn += bits[i] != 0;
  EXPECT_EQ(drawn, 0) << "nothing is drawn with a missing bitmap";

  // Controls still follow the host, and the audio runs.
  host.SetParameter(Q19Effect::kBass, 0.8f);
  EXPECT_NEAR(graphics->GetControl(3)->Value(), 0.8, 1e-6);
  host.Dispatch(effOpen);
  host.Dispatch(effMainsChanged, 0, 1);
  TestHost::FloatBuffers in(2, std::vector<float>(512)), out(2, std::vector<float>(512));
  for (int i = 0; i < 512; ++i) in[0][size_t(i)] = in[1][size_t(i)] = float(0.3 * std::sin(i * 0.05));
  host.ProcessReplacing(in, out, 512);
  double energy = 0;
  for (float v : out[0]) energy += double(v) * v;
  EXPECT_GT(energy, 1e-6);
}
