// The plug-in binaries under the calls a host validator makes: odd and oversized block
// sizes, every sample rate from 8 to 768 kHz, empty blocks, processing around every state
// change, state round trips through another instance, jumps while playing, many instance
// cycles, and process calls that must not allocate.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "AllocationCount.h"
#include "PluginBinaries.h"
#include "ProcessMemory.h"

namespace {

std::vector<double> Guitar(int frames, double rate) {
  std::vector<double> x(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    const double t = std::fmod(i / rate, 0.5);
    x[size_t(i)] = 0.4 * std::exp(-3 * t) *
                   (std::sin(6.283185307179586 * 110 * t) + 0.5 * std::sin(6.283185307179586 * 330 * t));
  }
  return x;
}

// x through both inputs in host calls of `call` frames; returns left and right interleaved.
std::vector<double> Render(TestHost& host, const std::vector<double>& x, int call) {
  std::vector<double> result(x.size() * 2);
  for (size_t start = 0; start < x.size(); start += size_t(call)) {
    const size_t n = std::min(size_t(call), x.size() - start);
    TestHost::DoubleBuffers in(2, std::vector<double>(x.begin() + long(start), x.begin() + long(start + n)));
    TestHost::DoubleBuffers out(2, std::vector<double>(n));
    host.ProcessDouble(in, out, VstInt32(n));
    for (size_t i = 0; i < n; ++i) {
      result[2 * (start + i)] = out[0][i];
      result[2 * (start + i) + 1] = out[1][i];
    }
  }
  return result;
}

double Peak(const std::vector<double>& y) {
  double peak = 0;
  for (double v : y) peak = std::isfinite(v) ? std::fmax(peak, std::fabs(v)) : INFINITY;
  return peak;
}

class Torture : public ::testing::TestWithParam<const char*> {};

}  // namespace

// Block sizes odd and even, one frame to 16384, and calls longer than the announced block
// size: every one gives the same bits, in stereo.
TEST_P(Torture, EveryBlockSizeGivesTheSameBits) {
  const std::vector<double> x = Guitar(20000, 44100);
  std::vector<double> reference;
  for (int block : {512, 1, 2, 3, 7, 64, 511, 513, 4096, 16384, -1}) {
    auto host = OpenPlugin(GetParam());
    ASSERT_TRUE(host);
    host->SetParameter(10, 1.0f);  // Stereo
    // -1: the host announces 64 frames, then calls with 1000
    host->Dispatch(effSetBlockSize, 0, block > 0 ? block : 64);
    const std::vector<double> y = Render(*host, x, block > 0 ? block : 1000);
    if (reference.empty()) {
      reference = y;
      ASSERT_LT(Peak(y), 4.0);
      continue;
    }
    EXPECT_EQ(std::memcmp(y.data(), reference.data(), y.size() * sizeof(double)), 0)
        << "block size " << block;
  }
}

// Every rate from 8 to 768 kHz, fractional ones too, plays a sound of the usual level; an
// empty block writes nothing.
TEST_P(Torture, RatesAndEmptyBlocks) {
  auto host = OpenPlugin(GetParam());
  ASSERT_TRUE(host);
  for (float rate : {8000.0f, 11025.0f, 22050.0f, 32000.0f, 44100.5f, 47999.9f, 48000.0f, 88200.0f, 96000.0f,
                     176400.0f, 192000.0f, 352800.0f, 384000.0f, 768000.0f}) {
    host->Dispatch(effMainsChanged, 0, 0);
    host->Dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    host->Dispatch(effMainsChanged, 0, 1);
    const std::vector<double> y = Render(*host, Guitar(int(rate / 4), rate), 512);
    const double peak = Peak(y);
    EXPECT_TRUE(peak > 0.01 && peak < 4.0) << rate << " Hz: peak " << peak;
    TestHost::DoubleBuffers in(2, std::vector<double>(16, 0.5)), out(2, std::vector<double>(16, -7.0));
    host->ProcessDouble(in, out, 0);
    EXPECT_EQ(out[0][0], -7.0) << rate << " Hz: an empty block wrote";
  }
}

// A block before and after every kind of state change: all finite and of a sane level.
TEST_P(Torture, ProcessingAroundStateChanges) {
  auto host = OpenPlugin(GetParam());
  ASSERT_TRUE(host);
  const std::vector<double> x = Guitar(700, 44100);
  const std::vector<uint8_t> bank = host->GetChunk(true), program = host->GetChunk(false);
  VstSpeakerArrangement one{}, two{};
  one.numChannels = 1;
  two.numChannels = 2;
  const std::vector<std::function<void()>> changes = {
      [&] { host->Dispatch(effMainsChanged, 0, 0); },
      [&] { host->Dispatch(effMainsChanged, 0, 1); },
      [&] { host->Dispatch(effSetSampleRate, 0, 0, nullptr, 96000.0f); },
      [&] { host->Dispatch(effSetBlockSize, 0, 256); },
      [&] { host->Dispatch(effSetProgram, 0, 0); },
      [&] { host->SetChunk(true, bank); },
      [&] { host->SetChunk(false, program); },
      [&] { host->Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&one), &two); },
      [&] { host->Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&two), &two); },
      [&] { host->Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f); },
  };
  for (size_t k = 0; k < changes.size(); ++k) {
    for (int p = 0; p < 11; ++p) {
      EXPECT_LT(Peak(Render(*host, x, 333)), 4.0) << "before change " << k << ", parameter " << p;
      changes[k]();
      host->SetParameter(p, float((k + p) % 3) / 2);
    }
  }
  EXPECT_LT(Peak(Render(*host, x, 333)), 4.0);
}

// A saved state restores into a fresh instance at another rate and saves back byte for byte.
TEST_P(Torture, StateRoundTripsThroughAnotherInstance) {
  auto first = OpenPlugin(GetParam()), second = OpenPlugin(GetParam());
  ASSERT_TRUE(first && second);
  for (int p = 0; p < 11; ++p) first->SetParameter(p, float(p * 37 % 11) / 10);
  second->Dispatch(effSetSampleRate, 0, 0, nullptr, 96000.0f);
  for (bool bank : {true, false}) {
    const std::vector<uint8_t> saved = first->GetChunk(bank);
    ASSERT_FALSE(saved.empty());
    ASSERT_EQ(second->SetChunk(bank, saved), 1);
    EXPECT_EQ(second->GetChunk(bank), saved) << (bank ? "bank" : "program");
  }
}

// Parameters and whole states jumping every block while playing: the output stays bounded.
TEST_P(Torture, JumpsWhilePlaying) {
  auto host = OpenPlugin(GetParam()), source = OpenPlugin(GetParam());
  ASSERT_TRUE(host && source);
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const std::vector<double> x = Guitar(256, 44100);
  double peak = 0;
  for (int block = 0; block < 700; ++block) {
    if (block % 5 == 4) {
      for (int p = 0; p < 11; ++p) source->SetParameter(p, unit(random) < 0.5f ? 0.0f : 1.0f);
      host->SetChunk(block % 2 == 0, source->GetChunk(block % 2 == 0));
    } else {
      host->SetParameter(int(random() % 11), unit(random) < 0.3f ? float(random() % 2) : unit(random));
    }
    peak = std::fmax(peak, Peak(Render(*host, x, 256)));
  }
  std::printf("[ jumps    ] %s: peak %.3f\n", GetParam(), peak);
  EXPECT_LT(peak, 2.3 * 2.2 * 1.25) << "bounded by the output stage";
}

// A hundred instances created, opened, played and closed: the process does not grow.
TEST_P(Torture, InstanceCyclesDoNotGrow) {
  TestHost host;
  std::string error;
  ASSERT_TRUE(host.Load(PluginBinaryPath(GetParam()), error)) << error;
  const std::vector<double> x = Guitar(1024, 44100);
  auto cycle = [&] {
    if (!host.Create()) return;
    host.Dispatch(effOpen);
    host.Dispatch(effMainsChanged, 0, 1);
    Render(host, x, 512);
    host.Close();
  };
  for (int n = 0; n < 10; ++n) cycle();
  const int64_t before = ProcessMemoryBytes();
  for (int n = 0; n < 100; ++n) cycle();
  const int64_t after = ProcessMemoryBytes();
  std::printf("[ memory   ] %s: %lld bytes before, %lld after 100 cycles\n", GetParam(), (long long)before,
              (long long)after);
#if !defined(__SANITIZE_ADDRESS__)  // its quarantine holds freed memory; its leak check stands in
  if (before > 0) {
    EXPECT_LT(after - before, 1 << 20) << "grows by " << (after - before) << " bytes";
  }
#endif
}

// No process call allocates: any block size, oversized calls, all three modes, mono and stereo.
TEST_P(Torture, ProcessCallsDoNotAllocate) {
  if (AllocationCount() < 0) GTEST_SKIP() << "a Windows DLL allocates through its own runtime";
  auto host = OpenPlugin(GetParam());
  ASSERT_TRUE(host);
  AEffect* e = host->Effect();
  const long atStart = AllocationCount();
  host->Dispatch(effSetBlockSize, 0, 256);  // the scratch buffers shrink and move
  host->Dispatch(effSetBlockSize, 0, 8192);
  host->Dispatch(effSetBlockSize, 0, 256);
  ASSERT_GT(AllocationCount(), atStart) << "the count does not see the plug-in's own allocations";
  std::vector<float> a(5000, 0.25f), b(5000, -0.25f), l(5000), r(5000);
  std::vector<double> aD(5000, 0.25), bD(5000, -0.25), lD(5000), rD(5000);
  float* in[2] = {a.data(), b.data()};
  float* out[2] = {l.data(), r.data()};
  double* inD[2] = {aD.data(), bD.data()};
  double* outD[2] = {lD.data(), rD.data()};
  for (float stereo : {0.0f, 1.0f}) {
    host->SetParameter(10, stereo);
    for (int frames : {0, 1, 7, 256, 257, 5000}) {
      const long before = AllocationCount();
      e->processReplacing(e, in, out, frames);
      e->process(e, in, out, frames);
      e->processDoubleReplacing(e, inD, outD, frames);
      EXPECT_EQ(AllocationCount() - before, 0) << frames << " frames, stereo " << stereo;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Voicings, Torture, ::testing::Values("Lum", "Dar"));
