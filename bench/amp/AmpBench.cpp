// Cost of the amp through Q19Effect::ProcessBlock, 512-frame blocks of a guitar-like signal,
// plus construction (two warm-ups), a sample-rate change, and silence against signal.
// Ends with a summary table.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GuitarSignal.h"
#include "Q19Effect.h"

// Returns the voicing from ZORV::LumVoicing by reference, so no copy is made per call.
const ZORV::Voicing& BinaryVoicing() {
  return ZORV::LumVoicing();
}

namespace {

constexpr int kFrames = 512;
// 64 blocks of 512 give a 32768-sample signal, so cache effects of one repeated block do not
// flatter the timing.
constexpr int kSignalBlocks = 64;  // the signal cycles through 64 different blocks
// At 96 kHz the same 220 frames is about 2.3 ms.
constexpr int kRightDelay = 220;   // frames, 5 ms at 44.1 kHz

// Owns one effect, the whole test signal and four fixed-size buffers. ins and outs point into
// those vectors, which are never resized after construction.
struct Rig {
  std::unique_ptr<Q19Effect> effect;
  std::vector<double> signal;
  std::vector<double> in0, in1, out0, out1;
  double* ins[2];
  double* outs[2];

  // The rate is stored and the effect restarted before any parameter is set. A silent rig gets
  // zeros of the same length, so both cases do identical bookkeeping.
  Rig(double rate, bool hi, bool stereo, bool silent)
      : effect(new Q19Effect(nullptr)), in0(kFrames), in1(kFrames), out0(kFrames), out1(kFrames) {
    effect->StoreSampleRate(rate);
    effect->OnRestart();
    Set(Q19Effect::kGainHi, hi ? 1.0 : 0.0);
    Set(Q19Effect::kStereo, stereo ? 1.0 : 0.0);
    signal = silent ? std::vector<double>(kFrames * kSignalBlocks, 0.0)
                    : GuitarSignal(rate, kFrames * kSignalBlocks);
    ins[0] = in0.data();
    ins[1] = in1.data();
    outs[0] = out0.data();
    outs[1] = out1.data();
  }
  // Writes the value where the host would, then notifies the effect so that it reacts as to a real
  // change.
  void Set(int index, double v) {
    effect->ParamAt(index)->mValue = v;
    effect->OnParameterChanged(index);
  }
  // Block n plays signal block n mod 64 on the left.
  void Block(int n) {
    // the right channel: the same playing 5 ms later and a little quieter, like a
    // second microphone
    const int total = kFrames * kSignalBlocks;
    const int base = (n % kSignalBlocks) * kFrames;
    for (int i = 0; i < kFrames; ++i) {
      in0[i] = signal[base + i];
      // Adding total before the modulo keeps the index non-negative. In block 0, i = 0 reads index
      // 32768 - 220 = 32548, near the end of the signal.
      in1[i] = 0.8 * signal[(base + i + total - kRightDelay) % total];
    }
    // Both channels are always handed over; the stereo parameter decides what the effect does with
    // them.
    effect->ProcessBlock(ins, outs, kFrames);
  }
};

// Arguments in ArgNames order: rate, hi, stereo, silent. DoNotOptimize and ClobberMemory keep each
// block's output writes from being dropped.
void Process(benchmark::State& state) {
  Rig rig(double(state.range(0)), state.range(1) != 0, state.range(2) != 0, state.range(3) != 0);
  int n = 0;
  for (auto _ : state) {
    rig.Block(n++);
    benchmark::DoNotOptimize(rig.out0.data());
    benchmark::ClobberMemory();
  }
  // Counts frames, so the reported items per second are samples per second.
  state.SetItemsProcessed(state.iterations() * kFrames);
}
// The last configuration, silent at 44.1 kHz Hi mono, exists for the silence against signal ratio
// in main.
BENCHMARK(Process)
    ->ArgNames({"rate", "hi", "stereo", "silent"})
    ->Args({44100, 1, 0, 0})
    ->Args({44100, 1, 1, 0})
    ->Args({44100, 0, 0, 0})
    ->Args({44100, 0, 1, 0})
    ->Args({96000, 1, 0, 0})
    ->Args({96000, 1, 1, 0})
    ->Args({96000, 0, 0, 0})
    ->Args({96000, 0, 1, 0})
    ->Args({44100, 1, 0, 1})
    ->MinTime(0.3);

void Construct(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<Q19Effect> effect(new Q19Effect(nullptr));
    benchmark::DoNotOptimize(effect.get());
  }
}
BENCHMARK(Construct)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Alternating 48000 and 44100 makes every iteration a real change of rate.
void SampleRateChange(benchmark::State& state) {
  std::unique_ptr<Q19Effect> effect(new Q19Effect(nullptr));
  bool high = false;
  for (auto _ : state) {
    high = !high;
    effect->StoreSampleRate(high ? 48000.0 : 44100.0);
    effect->OnRestart();
  }
}
BENCHMARK(SampleRateChange)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Keeps the console output and remembers each run's real time.
class TableReporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> ns;  // benchmark name -> real time per iteration, ns
  // Keeps only plain iterations without errors, not aggregates. Converts to nanoseconds from ms
  // (times 1e6) or µs (times 1e3); any other unit is taken as already nanoseconds.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.error_message.empty())
        ns[r.benchmark_name()] = r.GetAdjustedRealTime() * (r.time_unit == benchmark::kMillisecond   ? 1e6
                                                            : r.time_unit == benchmark::kMicrosecond ? 1e3
                                                                                                     : 1.0);
  }
};

// Builds the name Google Benchmark gives a Process run, for example
// "Process/rate:44100/hi:1/stereo:0/silent:0/". Matched as a prefix, it ignores whatever the
// library appends after it.
std::string ProcessName(int rate, int hi, int stereo, int silent) {
  char name[128];
  std::snprintf(name, sizeof name, "Process/rate:%d/hi:%d/stereo:%d/silent:%d/", rate, hi, stereo, silent);
  return name;
}

// Returns the first match in map order, or 0 when no run matched; callers treat 0 as missing.
double Find(const TableReporter& r, const std::string& prefix) {
  for (const auto& kv : r.ns)
    if (kv.first.compare(0, prefix.size(), prefix) == 0) return kv.second;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\n%-28s %14s %16s\n", "amp, 512-frame blocks", "ns per sample", "times realtime");
  for (int rate : {44100, 96000})
    for (int hi : {1, 0})
      for (int stereo : {0, 1}) {
        const double block = Find(reporter, ProcessName(rate, hi, stereo, 0));
        // Divides by kFrames because each Process iteration is one 512-frame block.
        const double perSample = block / kFrames;
        char label[64];
        std::snprintf(label, sizeof label, "%s %.1f kHz %s", stereo ? "stereo" : "mono  ", rate / 1000.0,
                      hi ? "Hi" : "Lo");
        // 1e9 / rate is the real-time budget per sample: 22676 ns at 44.1 kHz, so 100 ns per
        // sample prints 227. Rows for filtered-out runs are skipped.
        if (block > 0) std::printf("%-28s %14.1f %16.0f\n", label, perSample, 1e9 / rate / perSample);
      }
  const double mono = Find(reporter, ProcessName(44100, 1, 0, 0));
  const double stereo = Find(reporter, ProcessName(44100, 1, 1, 0));
  const double silence = Find(reporter, ProcessName(44100, 1, 0, 1));
  // A stereo or silent run that was filtered out prints as a ratio of 0.
  if (mono > 0) {
    std::printf("%-28s %14.2f\n", "stereo / mono (44.1 Hi)", stereo / mono);
    std::printf("%-28s %14.2f\n", "silence / signal (44.1 Hi)", silence / mono);
  }
  // Find yields nanoseconds; dividing by 1e6 gives milliseconds.
  std::printf("%-28s %11.2f ms\n", "construction (2 warm-ups)", Find(reporter, "Construct") / 1e6);
  std::printf("%-28s %11.2f ms\n", "sample-rate change", Find(reporter, "SampleRateChange") / 1e6);
  return 0;
}
