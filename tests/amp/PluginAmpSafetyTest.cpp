// What no host call may do to the amp: poison it, make it burst or let it drone on.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "GuitarSignal.h"
#include "PluginAmpHost.h"

namespace {

class PluginAmpSafety : public ::testing::TestWithParam<const char*> {};

void SetAll(TestHost& host, const std::vector<std::pair<int, float>>& values) {
  for (const auto& v : values) host.SetParameter(v.first, v.second);
}

// The tone knobs parked at an extreme under a driven sine, then the gain taken down and
// the knobs moved to the middle. The peak of the 4096 frames after the move is returned;
// `move` makes the move (automation, a restored chunk, ...).
template <typename Move>
double KnobJumpPeak(TestHost& host, bool highGain, Move move, bool parkAtExtreme = true) {
  if (highGain) SetAll(host, {{kInput, 1.0f}, {kDrive, 1.0f}});
  if (parkAtExtreme) SetAll(host, {{kBass, 0.0f}, {kLoMid, 1.0f}, {kHiMid, 0.0f}});
  std::vector<double> l, r;
  Render(host, Sine(0.5, 44100), l, r);
  if (highGain) {
    SetAll(host, {{kInput, 0.0f}, {kDrive, 0.0f}});
    Render(host, Sine(0.5, 1280), l, r);
  }
  move(host);
  Render(host, Sine(0.5, 4096), l, r);
  return Peak(l);
}

}  // namespace

// Below 8000 Hz the treble network's integration is unstable: such rates are refused like
// 0 and NaN, and the amp plays on at its last rate.
TEST_P(PluginAmpSafety, RatesBelow8000HzAreRefused) {
  const std::vector<double> x = GuitarSignal(44100, 8192, 0.5);
  auto steady = Open(GetParam());
  ASSERT_TRUE(steady);
  steady->SetParameter(kTreble, 0.0f);
  std::vector<double> expected, l, r;
  Render(*steady, x, expected, r);
  for (float rate : {1.0f, 1000.0f, 1750.0f, 7999.0f}) {
    auto host = Open(GetParam());
    ASSERT_TRUE(host);
    host->SetParameter(kTreble, 0.0f);
    host->Dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    Render(*host, x, l, r);
    EXPECT_TRUE(SameBits(l, expected)) << rate << " Hz must leave the amp at 44100 Hz";
  }
  auto low = Open(GetParam());
  ASSERT_TRUE(low);
  low->SetParameter(kTreble, 0.0f);
  low->Dispatch(effSetSampleRate, 0, 0, nullptr, 8000.0f);
  Render(*low, GuitarSignal(8000, 8000, 0.5), l, r);
  EXPECT_FALSE(SameBits(l, std::vector<double>(l.size(), l[0]))) << "8000 Hz plays";
  EXPECT_LT(Peak(l), 3.0) << "8000 Hz is stable";
}

// A knob move or preset change while playing gives no more than the new setting's own
// response: no release of what the tone stack stored under the old setting.
TEST_P(PluginAmpSafety, ToneKnobMovesWhilePlayingDoNotBurst) {
  const auto middle = [](TestHost& h) { SetAll(h, {{kBass, 0.5f}, {kLoMid, 0.5f}, {kHiMid, 0.5f}}); };
  double settled = 0;
  for (bool highGain : {true, false}) {
    auto moved = Open(GetParam()), parked = Open(GetParam()), there = Open(GetParam());
    ASSERT_TRUE(moved && parked && there);
    const double jump = KnobJumpPeak(*moved, highGain, middle);
    const double before = KnobJumpPeak(*parked, highGain, [](TestHost&) {});
    // the new setting's own response: the knobs in the middle all along
    const double own = KnobJumpPeak(
        *there, highGain, [](TestHost&) {}, false);
    std::printf("[ burst    ] %s %s gain: peak %.4f after the move; %.4f kept, %.4f set all along\n",
                GetParam(), highGain ? "high" : "default", jump, before, own);
    settled = std::fmax(before, own);
    EXPECT_LE(jump, 1.25 * settled) << (highGain ? "high" : "default") << " gain";
  }

  // the same move at default gain by a restored state (the defaults' chunk)
  auto source = Open(GetParam()), restored = Open(GetParam());
  ASSERT_TRUE(source && restored);
  const std::vector<uint8_t> defaults = source->GetChunk(true);
  const double jump = KnobJumpPeak(*restored, false, [&](TestHost& h) { h.SetChunk(true, defaults); });
  EXPECT_LE(jump, 1.25 * settled) << "a restored chunk";
}

// The transformer curve is held at its turning point: whatever reaches it, the output stays
// within the curve's own peak (2.29), times the output gain and what the lowpass adds to
// the edges of a held wave.
TEST_P(PluginAmpSafety, TransformerCurveStaysBounded) {
  for (float stereo : {0.0f, 1.0f}) {
    auto host = Open(GetParam());
    ASSERT_TRUE(host);
    SetAll(*host, {{kTrafo, 1.0f}, {kOutput, 1.0f}, {kTreble, 1.0f}, {kStereo, stereo}});
    const auto middle = [](TestHost& h) { SetAll(h, {{kBass, 0.5f}, {kLoMid, 0.5f}, {kHiMid, 0.5f}}); };
    const double peak = KnobJumpPeak(*host, true, middle);
    std::vector<double> l, r;
    Render(*host, Sine(1.0, 44100, 80), l, r);
    EXPECT_LT(std::fmax(peak, Peak(l)), 2.3 * 2.2 * 1.2) << (stereo ? "stereo" : "mono");
  }
}

// An input the host disconnects reads silence from then on, not its last block (float
// blocks pass through the inputs' scratch buffers).
TEST_P(PluginAmpSafety, DisconnectedInputReadsSilence) {
  auto cut = Open(GetParam()), zeros = Open(GetParam());
  ASSERT_TRUE(cut && zeros);
  using Floats = TestHost::FloatBuffers;
  Floats first(2, std::vector<float>(512, 0.0f));
  for (int i = 0; i < 512; ++i) first[1][i] = float(0.9 * std::sin(6.283185307179586 * 86 * i / 44100));
  for (TestHost* h : {cut.get(), zeros.get()}) {
    h->SetParameter(kStereo, 1.0f);
    Floats out(2, std::vector<float>(512));
    h->ProcessReplacing(first, out, 512);
  }
  VstSpeakerArrangement mono{}, stereo{};
  mono.numChannels = 1;
  stereo.numChannels = 2;
  ASSERT_EQ(cut->Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&mono), &stereo), 1);
  for (int block = 0; block < 8; ++block) {
    Floats one(1, std::vector<float>(512, 0.0f)), two(2, std::vector<float>(512, 0.0f));
    Floats a(2, std::vector<float>(512)), b(2, std::vector<float>(512));
    cut->ProcessReplacing(one, a, 512);
    zeros->ProcessReplacing(two, b, 512);
    ASSERT_EQ(std::memcmp(a[1].data(), b[1].data(), 512 * sizeof(float)), 0)
        << "block " << block << ": the right amp hears an old block";
  }
}

INSTANTIATE_TEST_SUITE_P(Voicings, PluginAmpSafety, ::testing::Values("Lum", "Dar"));
