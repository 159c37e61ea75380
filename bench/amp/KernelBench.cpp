// The amp's block loop built for each instruction set this processor has, side by side in
// one process: interleaved rounds of mono and stereo in 512-frame and 1-frame blocks at
// 44.1 kHz, "Gain Lo/Hi" Hi. Every build gives the same bits; this shows what each one gains.
// Prints medians over the rounds and each one's time against the baseline's.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "GuitarSignal.h"
#include "VoicingTables.h"
#include "ZORVAmp.h"

namespace {

using namespace ZORV;
using Clock = std::chrono::steady_clock;

// An odd count gives a single middle value as median.
constexpr int kRounds = 15;
// 20480 samples per case and contender per round, divisible by both block sizes.
constexpr int kSamplesPerRound = 512 * 40;

// Each contender has its own left and right amps, so filter state never passes between kernel
// sets.
struct Contender {
  const ChainKernels* kernels;
  std::unique_ptr<ZORVAmp> left, right;
};

// Setup, controls, warm-up and running are set in this order before any block is timed.
std::unique_ptr<ZORVAmp> MakeAmp() {
  const TriodeTables tables = {Lum::kTableA, Lum::kTableB, Lum::kTableC, Lum::kTableD};
  std::unique_ptr<ZORVAmp> amp(new ZORVAmp(tables));
  amp->Setup(44100);
  amp->SetControls(0.5, 0.55, 0.5, 0.5, 0.5);
  amp->WarmUp(1e-6);
  amp->running = true;
  return amp;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  std::vector<Contender> contenders;
  // The baseline goes first, so column 0 is the reference for every bracketed ratio.
  contenders.push_back({&BaselineKernels(), MakeAmp(), MakeAmp()});
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  // __builtin_cpu_init must run before __builtin_cpu_supports is queried.
  __builtin_cpu_init();
  // The same pointer serves as test and as kernel set; a null result leaves this contender out.
  if (__builtin_cpu_supports("avx2") && AvxKernelsBuilt())
    contenders.push_back({AvxKernelsBuilt(), MakeAmp(), MakeAmp()});
  if (__builtin_cpu_supports("avx512f") && Avx512KernelsBuilt())
    contenders.push_back({Avx512KernelsBuilt(), MakeAmp(), MakeAmp()});
#endif
  const std::vector<double> left = GuitarSignal(44100, 512 * 64);
  std::vector<double> right(left.size());
  // The right input is the left delayed by 220 samples and scaled by 0.8, wrapping at the start.
  for (size_t i = 0; i < left.size(); ++i) right[i] = 0.8 * left[(i + left.size() - 220) % left.size()];
  std::vector<double> outL(512), outR(512);

  struct Case {
    const char* name;
    bool stereo;
    int block;
  };
  const Case cases[] = {{"mono, 512-frame blocks", false, 512},
                        {"stereo, 512-frame blocks", true, 512},
                        {"mono, 1-frame blocks", false, 1},
                        {"stereo, 1-frame blocks", true, 1}};
  const int nCases = int(sizeof cases / sizeof cases[0]);
  std::vector<std::vector<std::vector<double>>> ns(nCases,
                                                   std::vector<std::vector<double>>(contenders.size()));
  size_t pos = 0;
  for (int round = 0; round < kRounds; ++round)
    for (int c = 0; c < nCases; ++c)
      for (size_t k = 0; k < contenders.size(); ++k) {
        Contender& t = contenders[k];
        const Clock::time_point start = Clock::now();
        for (int done = 0; done < kSamplesPerRound; done += cases[c].block) {
          // Keeps a full 512 samples after at: 32768 - 512 = 32256 possible starts.
          const size_t at = (pos + done) % (left.size() - 512);
          if (cases[c].stereo)
            ZORVAmp::ProcessBlockPairWith(*t.kernels, *t.left, &left[at], outL.data(), *t.right, &right[at],
                                          outR.data(), cases[c].block);
          else
            t.left->ProcessBlockWith(*t.kernels, &left[at], outL.data(), cases[c].block);
        }
        ns[c][k].push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
                           kSamplesPerRound);
        // Advances the read position by 512 after every timed run, so successive contenders and
        // cases start on different parts of the signal.
        pos += 512;
      }

  std::printf("\n%-26s", "ns per host sample");
  for (const Contender& t : contenders) std::printf(" %16s", t.kernels->name);
  std::printf("   (median of %d interleaved rounds, 44.1 kHz, Hi; in brackets: against baseline)\n", kRounds);
  for (int c = 0; c < nCases; ++c) {
    std::printf("%-26s", cases[c].name);
    // Each contender's median is divided by the baseline's; below 1 is faster.
    const double base = Median(ns[c][0]);
    for (size_t k = 0; k < contenders.size(); ++k) {
      const double m = Median(ns[c][k]);
      std::printf(" %8.1f (%5.2f)", m, m / base);
    }
    std::printf("\n");
  }
  return 0;
}
