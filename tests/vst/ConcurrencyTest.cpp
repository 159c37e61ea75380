// One instance driven from several host threads at once, as hosts do: an audio thread
// processing while others automate parameters, read their displays, save and restore
// state, change rate and block size with the plug-in switched off and on, and create and
// close other instances. Built with ThreadSanitizer as well.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "PluginBinaries.h"

namespace {

// Two states that differ in every parameter value.
std::vector<uint8_t> StateWith(TestHost& host, float value) {
  for (int i = 0; i < 11; ++i) host.SetParameter(i, i == 10 ? 0.0f : value);
  return host.GetChunk(true);
}

}  // namespace

TEST(Concurrency, HostThreadsAroundOneInstance) {
  TestHost host;
  std::string error;
  ASSERT_TRUE(host.Load(PluginBinaryPath("Lum"), error)) << error;
  ASSERT_TRUE(host.Create());
  host.Dispatch(effOpen);
  const std::vector<uint8_t> low = StateWith(host, 0.2f), high = StateWith(host, 0.8f);
  host.Dispatch(effMainsChanged, 0, 1);

  std::atomic<bool> stop{false}, nonFinite{false}, tornSave{false};

  std::thread audio([&] {
    TestHost::FloatBuffers in(2, std::vector<float>(300)), out(2, std::vector<float>(300));
    for (int i = 0; i < 300; ++i) in[0][i] = in[1][i] = 0.3f * float(std::sin(i * 0.07));
    while (!stop) {
      host.ProcessReplacing(in, out, 300);
      for (const auto& channel : out)
        for (float v : channel)
          if (!std::isfinite(v)) nonFinite = true;
    }
  });
  std::thread automation([&] {
    for (int n = 0; n < 400; ++n) {
      host.SetParameter(n % 11, float(n % 7) / 6);
      host.GetParameter(n % 11);
      host.TextOf(effGetParamDisplay, n % 11);
    }
  });
  std::thread saves([&] {
    // A save is encoded from the block handed out, outside the plug-in's lock: a restore
    // running meanwhile must not change it.
    for (int n = 0; n < 200; ++n) {
      void* data = nullptr;
      const VstIntPtr size = host.Dispatch(effGetChunk, 0, 0, &data);
      if (size <= 0 || !data) continue;
      std::vector<uint8_t> copy(static_cast<size_t>(size));
      for (size_t k = 0; k < copy.size(); ++k) {
        copy[k] = static_cast<const uint8_t*>(data)[k];
        if (k % 16 == 0) std::this_thread::yield();
      }
      if (copy !=
          std::vector<uint8_t>(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size))
        tornSave = true;
    }
  });
  std::thread restores([&] {
    for (int n = 0; n < 200; ++n) host.SetChunk(n % 2 == 0, n % 4 < 2 ? low : high);
  });
  std::thread configuration([&] {
    for (int n = 0; n < 6; ++n) {
      host.Dispatch(effMainsChanged, 0, 0);
      host.Dispatch(effSetSampleRate, 0, 0, nullptr, n % 2 ? 48000.0f : 44100.0f);
      host.Dispatch(effSetBlockSize, 0, n % 2 ? 128 : 512);
      host.Dispatch(effMainsChanged, 0, 1);
    }
  });
  std::thread others([&] {
    TestHost other;
    std::string otherError;
    if (other.Load(PluginBinaryPath("Dar"), otherError)) {
      for (int n = 0; n < 4; ++n) {
        if (other.Create()) other.Dispatch(effOpen);
        other.Close();
      }
    }
  });
  for (std::thread* t : {&automation, &saves, &restores, &configuration, &others}) t->join();
  stop = true;
  audio.join();
  EXPECT_FALSE(nonFinite) << "the audio thread saw non-finite output";
  EXPECT_FALSE(tornSave) << "a save changed while the host was reading it";
}
