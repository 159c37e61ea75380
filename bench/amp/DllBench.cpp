// The amp through a built plug-in binary, the way a host meets it, so that the Linux library
// and both Windows DLLs (under wine64 and 32-bit wine) are measured by the same program:
// interleaved rounds of mono and stereo in 512-frame and 1-frame blocks at 44.1 kHz, Hi,
// plus creating an instance and changing the rate. Usage: bench_amp_dll [plug-in path]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "GuitarSignal.h"
#include "TestHost.h"

namespace {

// An odd count makes the median a single middle measurement.
constexpr int kRounds = 9;
// 40960 samples divides evenly by both block sizes, so Run never overshoots.
constexpr int kSamplesPerRound = 512 * 80;

using Clock = std::chrono::steady_clock;

// Nanoseconds elapsed since start.
double Since(Clock::time_point start) {
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

// Works on a copy, so the caller's values keep their order. The list must not be empty.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Each player loads and drives its own plug-in instance through the host. pos persists across
// rounds, so every round continues through the signal.
struct Player {
  TestHost host;
  int block;
  size_t pos = 0;
  TestHost::DoubleBuffers in, out;
  // Opens, sets rate and block size, sets parameters, and only then switches the plug-in on with
  // effMainsChanged. The block size reported is 512 even for a 1-frame player. Parameter 10 gets 1
  // for stereo cases.
  bool Open(const std::string& path, bool stereo, int frames) {
    std::string error;
    if (!host.Load(path, error) || !host.Create()) {
      std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), error.c_str());
      return false;
    }
    host.Dispatch(effOpen);
    host.Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    host.Dispatch(effSetBlockSize, 0, 512);
    host.SetParameter(7, 1.0f);  // Gain Lo/Hi: Hi
    host.SetParameter(10, stereo ? 1.0f : 0.0f);
    host.Dispatch(effMainsChanged, 0, 1);
    block = frames;
    in.assign(2, std::vector<double>(frames));
    out.assign(2, std::vector<double>(frames));
    return true;
  }
  void Run(const std::vector<double>& x, int samples) {
    for (int done = 0; done < samples; done += block) {
      for (int i = 0; i < block; ++i) {
        in[0][i] = x[pos];
        // The right channel reads 220 samples further along the signal, scaled by 0.8, wrapping at
        // its end.
        in[1][i] = 0.8 * x[(pos + 220) % x.size()];
        pos = (pos + 1) % x.size();
      }
      host.ProcessDouble(in, out, block);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  const std::string path =
      TestHost::NativePath(argc > 1 ? argv[1] : ZORV_PLUGIN_DIR "/ZORV_Q19_1.6_Lum" ZORV_PLUGIN_SUFFIX);
  // 512 * 64 = 32768 samples, looped by every player.
  const std::vector<double> x = GuitarSignal(44100, 512 * 64);
  struct Case {
    const char* name;
    bool stereo;
    int block;
    Player player;
    std::vector<double> ns;
  };
  std::vector<Case> cases(4);
  cases[0].name = "mono", cases[0].stereo = false, cases[0].block = 512;
  cases[1].name = "stereo", cases[1].stereo = true, cases[1].block = 512;
  cases[2].name = "mono, 1-frame blocks", cases[2].stereo = false, cases[2].block = 1;
  cases[3].name = "stereo, 1-frame blocks", cases[3].stereo = true, cases[3].block = 1;
  // All four instances are opened before any timing starts; any failure ends the program with 1.
  for (Case& c : cases)
    if (!c.player.Open(path, c.stereo, c.block)) return 1;
  std::vector<double> create, rate;
  // Each round times every case once, so drift in the machine's speed reaches all cases alike.
  for (int round = 0; round < kRounds; ++round) {
    for (Case& c : cases) {
      const auto start = Clock::now();
      c.player.Run(x, kSamplesPerRound);
      c.ns.push_back(Since(start) / kSamplesPerRound);
    }
    auto start = Clock::now();
    Player fresh;
    std::string error;
    fresh.host.Load(path, error);
    // Restarting the clock leaves the time spent loading the binary out of the creation figure.
    start = Clock::now();
    fresh.host.Create();
    create.push_back(Since(start) / 1e6);
    start = Clock::now();
    // Timed on the fresh instance, separately from creation.
    fresh.host.Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    rate.push_back(Since(start) / 1e6);
    fresh.host.Close();
  }
  std::printf("%s\n%-28s %14s   (median of %d interleaved rounds, 44.1 kHz, Hi)\n", path.c_str(), "",
              "ns per sample", kRounds);
  for (const Case& c : cases) std::printf("%-28s %14.1f\n", c.name, Median(c.ns));
  // Above 1 means the per-call cost of tiny blocks outweighs the work per sample.
  std::printf("%-28s %14.2f\n", "1-frame / 512, mono", Median(cases[2].ns) / Median(cases[0].ns));
  std::printf("%-28s %14.2f\n", "1-frame / 512, stereo", Median(cases[3].ns) / Median(cases[1].ns));
  std::printf("%-28s %11.2f ms\n", "creating an instance", Median(create));
  std::printf("%-28s %11.2f ms\n", "rate change", Median(rate));
  return 0;
}
