// The amp model's parts and one channel, tested directly.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <algorithm>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include "VoicingTables.h"
#include "WideLookup.h"
#include "ZORVAmp.h"

using namespace ZORV;

namespace {

// The four Lum transfer tables as one bundle. Every ZORVAmp built in these tests gets it, except
// the right lane of the pair test, which takes the Dar set.
const TriodeTables kLum = {Lum::kTableA, Lum::kTableB, Lum::kTableC, Lum::kTableD};

// An amp as the plug-in builds it: set up, knobs at their defaults (through float), warmed up.
std::unique_ptr<ZORVAmp> DefaultAmp(double rate = 44100) {
  auto amp = std::make_unique<ZORVAmp>(kLum);
  amp->Setup(rate);
  // Each knob passes through float, so the double holds exactly what a float parameter holds. For
  // example, 0.55f is not 0.55, and amps built here carry that rounding.
  amp->SetControls(double(0.5f), double(0.55f), double(0.5f), double(0.5f), double(0.5f));
  amp->input = double(0.5f);
  amp->output = double(0.5f);
  amp->WarmUp(1e-6);
  return amp;
}

// The filter keeps its cutoff as a fraction of the sample rate, so multiplying by fs gives hertz.
// For example, f = 0.025 at 176400 Hz reads 4410 Hz.
double CutoffOf(const ZORV_OnePole& p, double fs) {
  return p.f * fs;
}

}  // namespace

TEST(Triode, TableLookupClampsAndInterpolates) {
  ZORV_Triode t;
  // Only tables[0] is filled, and the expectations below show PlateCurrent reads from it.
  t.tables[0] = Lum::kTableD;
  const double* d = Lum::kTableD;
  // The position in the table is (4 - v) * 100, one entry per 10 mV. So +4 V is entry 0, 0 V is
  // entry 400 and -9.995 V is position 1399.5.
  EXPECT_EQ(t.PlateCurrent(4.0), d[0]) << "+4 V reads entry 0";
  EXPECT_EQ(t.PlateCurrent(1e300), d[0]) << "above range reads entry 0";
  // Position 1400 is clamped to entry 1399 exactly. Entry 1400 only enters as the far end of the
  // last interpolation interval.
  EXPECT_EQ(t.PlateCurrent(-10.0), d[1399]) << "-10 V reads entry 1399, not 1400";
  EXPECT_EQ(t.PlateCurrent(-1e300), d[1399]) << "below range reads entry 1399";
  EXPECT_NEAR(t.PlateCurrent(-9.995), 0.5 * (d[1399] + d[1400]), 1e-20) << "halfway 1399..1400";
  EXPECT_EQ(t.PlateCurrent(0.0), d[400]) << "0 V is entry 400";
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(t.PlateCurrent(nan), d[0]) << "NaN must not index outside the table";
  // The next double above -10 V gives a position a hair under 1400. The result must weigh entries
  // 1399 and 1400 and not reach past them.
  const double justAbove = t.PlateCurrent(std::nextafter(-10.0, 0.0));
  EXPECT_TRUE(justAbove >= std::min(d[1399], d[1400]) && justAbove <= std::max(d[1399], d[1400]))
      << "just above -10 V interpolates inside the last interval, not beyond the table";
}

// The wide lookups have no branch: their clamping and end entries must give the scalar form's
// bits for every lane, at the edges of the table and beyond it.
TEST(Triode, WideLookupsMatchTheScalarForm) {
  // HUGE_VAL is +infinity for double.
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = HUGE_VAL;
  // The cases take each table edge and the values one ulp either side of it. They add both
  // infinities, both signed zeros, NaN, a tiny positive value and some plain interior points.
  const double cases[] = {4.0,
                          std::nextafter(4.0, 5.0),
                          std::nextafter(4.0, 0.0),
                          1e300,
                          inf,
                          0.0,
                          -0.0,
                          -10.0,
                          std::nextafter(-10.0, 0.0),
                          std::nextafter(-10.0, -11.0),
                          -9.995,
                          -1e300,
                          -inf,
                          nan,
                          3.99999999,
                          1.2345,
                          -7.77777,
                          1e-300};
  // Four different tables, so a lane that reads another lane's table pointer shows up as a
  // mismatch.
  const double* tables[4] = {Lum::kTableD, Dar::kTableA, Lum::kTableB, Dar::kTableC};
  double above[4], below[4];
  // The wide forms get each table's end entries separately, as the values for lanes out of range.
  // These are the same entries the scalar form clamps to.
  for (int k = 0; k < 4; ++k) above[k] = tables[k][0], below[k] = tables[k][1399];
  for (double a : cases)
    for (double b : cases) {
      // The lanes get {a, b, b, a}, so each value sits in both a low and a high lane.
      const double v[4] = {a, b, b, a};
      double want[4], got[4];
      for (int k = 0; k < 4; ++k) want[k] = TableLookup(tables + k, v[k]);
      Lanes<V2>::Split(
          TableLookup(tables, Lanes<V2>::Make(above), Lanes<V2>::Make(below), Lanes<V2>::Make(v)), got);
      // memcmp compares bits. NaN results and the sign of zero must match too, which EXPECT_EQ
      // cannot check, since NaN never equals NaN.
      ASSERT_EQ(std::memcmp(want, got, 2 * sizeof(double)), 0) << "two lanes at " << a << ", " << b;
      // WideLookup returns false when the four-lane kernel cannot run on this machine. The
      // four-lane check is then skipped.
      if (WideLookup(tables, above, below, v, got)) {
        ASSERT_EQ(std::memcmp(want, got, sizeof want), 0) << "four lanes at " << a << ", " << b;
      }
      const double* tables8[8] = {tables[0], tables[1], tables[2], tables[3],
                                  tables[3], tables[2], tables[1], tables[0]};
      double above8[8], below8[8], v8[8], want8[8], got8[8];
      for (int k = 0; k < 8; ++k) {
        // Lanes 0, 3 and 6 get b and the rest get a. The table order is mirrored, so each table
        // meets both values.
        above8[k] = tables8[k][0], below8[k] = tables8[k][1399], v8[k] = k % 3 ? a : b;
        want8[k] = TableLookup(tables8 + k, v8[k]);
      }
      if (WideLookup8(tables8, above8, below8, v8, got8)) {
        ASSERT_EQ(std::memcmp(want8, got8, sizeof want8), 0) << "eight lanes at " << a << ", " << b;
      }
    }
}

TEST(Amp, KernelFollowsTheProcessor) {
  // ZORV_AMP_KERNEL caps the kernel choice. Unset allows every kernel, "baseline" forces the
  // scalar one, and any other value stops at AVX.
  const char* wanted = std::getenv("ZORV_AMP_KERNEL");
  const std::string cap = wanted ? wanted : "";
  const char* expected = "baseline";
  // With null arguments the wide calls are used only for their return value, which this test reads
  // as the processor's capability.
  if (cap != "baseline" && WideLookup(nullptr, nullptr, nullptr, nullptr, nullptr)) expected = "AVX";
  // AVX-512 wins over AVX only when no cap is set. It takes priority over the line above.
  if (cap.empty() && WideLookup8(nullptr, nullptr, nullptr, nullptr, nullptr)) expected = "AVX-512";
  EXPECT_STREQ(ActiveKernels().name, expected);
}

TEST(Triode, SettlesAtBiasAndConductsAboveCathode) {
  auto amp = std::make_unique<ZORVAmp>(kLum);
  amp->Setup(44100);
  ZORV_Triode& s = amp->stage1;
  // 400000 samples of zero input let the cathode voltage settle before the bias point is checked.
  for (int i = 0; i < 400000; ++i) s.Process(0.0);
  // With the grid at 0 V, V_gk at rest is -V_k, so the plate current must be the table read at
  // -V_k.
  EXPECT_NEAR(s.I_p, s.PlateCurrent(-s.V_k), 1e-12) << "bias current is the table at -V_k";
  EXPECT_NEAR(s.Process(0.0), (s.I_b - s.I_p) * s.R_out, 1e-9) << "output sits at the bias point";
  EXPECT_EQ(s.I_g, 0.0) << "no grid current at rest";

  // V_k is read before the next Process call, which moves it.
  const double vk = s.V_k;
  s.Process(vk + 0.5);  // grid half a volt above the cathode
  EXPECT_GT(s.I_g, 0.0) << "grid conducts above the cathode";
  EXPECT_GT(s.V_gk, 0.0) << "the grid voltage lies above V_k";
  EXPECT_LT(s.V_gk, 0.5) << "grid current pulls the grid down";
}

TEST(Filters, OnePoleShelfAndLowpass) {
  ZORV_OnePole p;
  p.SetCutoff(100, 176400);
  double y = 0;
  for (int i = 0; i < 200000; ++i) y = p.Lowpass(0.7);
  EXPECT_NEAR(y, 0.7, 1e-12) << "lowpass converges to a constant input";
  for (int i = 0; i < 200000; ++i) y = p.Highpass(0.7);
  // The output is not exactly zero: rounding leaves a residue below 1e-13.
  EXPECT_NEAR(y, 0.0, 1e-13) << "highpass of a constant decays to its rounding residue";

  ZORV_Lowpass10 lp;
  for (int i = 0; i < 20000; ++i) y = lp.Process(1.0);
  // The DC gain is about 1.0557 rather than 1. The sound test's output gain G uses the same
  // factor.
  EXPECT_NEAR(y, 1.0557, 0.001) << "the decimation lowpass is not normalised";

  ZORV_Shelf sh;
  sh.Design(176400);
  for (int i = 0; i < 200000; ++i) y = sh.Process(1.0);
  // -6 dB is a DC level of about 0.501 for an input of 1.0.
  EXPECT_NEAR(20 * std::log10(y), -6.0, 0.01) << "shelf is -6 dB at DC";
}

TEST(ToneStack, ContourClearsStateKnobsDoNot) {
  auto amp = DefaultAmp();
  ZORV_ToneStack& ts = amp->toneStack;
  // A hundred samples of a small sine give the state a nonzero value, so the test can see whether
  // it is kept.
  for (int i = 0; i < 100; ++i) amp->ProcessSample(0.01 * std::sin(i * 0.3));
  ASSERT_NE(ts.s1, 0.0);

  const double s1 = ts.s1;
  amp->SetControls(0.9, 0.55, 0.2, 0.7, 0.5);
  EXPECT_EQ(ts.s1, s1) << "moving Bass/Lo Mid/Hi Mid keeps the state";
  // The bass taper is x / (4 - 3x). Knob 0.9 gives 0.9 / 1.3 ≈ 0.692, and 0.5 gives 0.5 / 2.5 =
  // 0.2.
  EXPECT_EQ(ts.l, 0.9 / (4 - 0.9 * 3)) << "bass taper";

  // The contour takes effect through the next SetControls call, which also records it in
  // contourApplied.
  amp->contour = 1.0;
  amp->SetControls(0.9, 0.55, 0.2, 0.7, 0.5);
  EXPECT_EQ(ts.s1, 0.0) << "contour switch clears the state";
  EXPECT_EQ(ts.R2, 1010000.0) << "contour set";
  EXPECT_EQ(ts.C1, 4.4e-10);
  EXPECT_EQ(ts.C3, 2e-08);
  EXPECT_EQ(amp->contourApplied, 1);
}

// A tone move on a stack that holds a signal keeps the capacitor voltages: what follows is
// the signal under the new positions plus a transient no louder than either setting plays
// it, where a plain re-discretisation releases the states as a burst.
TEST(ToneStack, RetuneCarriesTheSignalAcrossAMove) {
  struct Case {
    // from and to are the three knob positions handed to Discretize or Retune, and f is the tone
    // frequency.
    double from[3], to[3], f;
    bool contour;
  };
  const Case cases[] = {
      {{0, 1, 0}, {0.5, 0.5, 0.5}, 100, false},   {{0, 1, 0}, {0.5, 0.5, 0.5}, 3000, false},
      {{1, 0, 1}, {0, 1, 0}, 100, false},         {{0.3, 0.2, 0.9}, {0.8, 0.7, 0.1}, 1000, true},
      {{0, 0.48, 0}, {1, 0.95, 0.2}, 300, false}, {{0.5, 0.5, 0.5}, {1, 1, 1}, 40, true},
  };
  // 0: kept at `from`, 1: set to `to` all along, 2: moved by Retune, 3: moved by Discretize
  const auto peak = [](const Case& c, int how) {
    ZORV_ToneStack t;
    // c is set to twice the 176400 Hz rate the test signal is built for.
    t.c = 2 * 176400.0;
    t.SetComponents(c.contour);
    const double* start = how == 1 ? c.to : c.from;
    t.Discretize(start[0], start[1], start[2]);
    const auto x = [&](int i) {
      return 0.3 * std::sin(6.2831853 * c.f * i / 176400) +
             0.1 * std::sin(6.2831853 * c.f * 2.7 * i / 176400);
    };
    // 88200 samples are half a second at 176400 Hz, so the stack carries a steady signal when the
    // move happens.
    for (int i = 0; i < 88200; ++i) t.Process(x(i));
    if (how == 2) t.Retune(c.to[0], c.to[1], c.to[2]);
    if (how == 3) t.Discretize(c.to[0], c.to[1], c.to[2]);
    double p = 0;
    // The peak is taken over the 20000 samples after the move, where any burst from the move would
    // show.
    for (int i = 88200; i < 108200; ++i) p = std::fmax(p, std::fabs(t.Process(x(i))));
    return p;
  };
  for (const Case& c : cases) {
    const double settled = std::fmax(peak(c, 0), peak(c, 1));
    // A retuned stack may overshoot the louder of the two steady settings by at most half again.
    EXPECT_LE(peak(c, 2), 1.5 * settled) << c.f << " Hz, from bass " << c.from[0] << " to " << c.to[0];
  }
  // A plain Discretize on the first case must exceed five times the steady peak. This shows the
  // test can tell a burst from a clean move.
  EXPECT_GT(peak(cases[0], 3), 5 * peak(cases[0], 1)) << "the burst this guards against";

  // a move to where the stack is leaves the states as they are, bar rounding
  ZORV_ToneStack t;
  t.c = 2 * 176400.0;
  t.SetComponents(false);
  t.Discretize(0.2, 0.7, 0.4);
  for (int i = 0; i < 20000; ++i) t.Process(0.3 * std::sin(i * 0.01) + 0.05);
  const double s[3] = {t.s1, t.s2, t.s3};
  // Retuning to the positions the stack already holds must keep each state within a relative 1e-9.
  t.Retune(0.2, 0.7, 0.4);
  EXPECT_NEAR(t.s1, s[0], 1e-9 * std::fabs(s[0]));
  EXPECT_NEAR(t.s2, s[1], 1e-9 * std::fabs(s[1]));
  EXPECT_NEAR(t.s3, s[2], 1e-9 * std::fabs(s[2]));
}

TEST(Amp, RatesAndCutoffs) {
  struct {
    double rate, factor, fs;
  } cases[] = {{44100, 4, 176400}, {88200, 2, 176400}, {96000, 2, 192000}};
  for (auto c : cases) {
    auto amp = std::make_unique<ZORVAmp>(kLum);
    amp->Setup(c.rate);
    EXPECT_EQ(amp->factor, c.factor) << "oversampling at " << c.rate;
    EXPECT_EQ(amp->f_s, c.fs) << "oversampled rate at " << c.rate;
  }

  auto amp = DefaultAmp();
  EXPECT_NEAR(CutoffOf(amp->highLowpass1, amp->f_s), 4398.957989323812, 1e-8) << "after construction";
  EXPECT_NEAR(CutoffOf(amp->highLowpass2, amp->f_s), 4324.793706562743, 1e-8) << "after construction";
  EXPECT_NEAR(amp->f_A + 1, 142.7, 0.1) << "second coupling highpass";
  EXPECT_NEAR(amp->f_B + 1, 36.5, 0.1) << "first coupling highpass";
  amp->SetSampleRate(48000);
  // The move from 44100 to 48000 lowers both cutoffs by exactly 50 Hz: 4398.958 becomes 4348.958,
  // and 4324.794 becomes 4274.794.
  EXPECT_NEAR(CutoffOf(amp->highLowpass1, amp->f_s), 4348.957989323812, 1e-8) << "after a rate change";
  EXPECT_NEAR(CutoffOf(amp->highLowpass2, amp->f_s), 4274.793706562743, 1e-8) << "after a rate change";

  amp->SetControls(0.5, 1.0, 0.5, 0.5, 0.0);
  // Drive tapers so that 1 maps to 1 exactly, and the divider at full drive comes out near 0.76.
  EXPECT_EQ(amp->drive, 1.0) << "drive 1 tapers to 1";
  EXPECT_EQ(amp->treble.R_v, 300.0) << "treble 0 gives 300 ohms";
  EXPECT_NEAR(amp->stage2.divider, 0.76, 0.01) << "stage 2 divider at full drive";
  amp->SetControls(0.5, 0.1, 0.5, 0.5, 1.0);
  EXPECT_NEAR(amp->stage2.divider, 0.0232, 0.0005) << "stage 2 divider at minimum drive";
  // Treble sets R_v to 300 ohms at 0 and 1 MOhm at 1.
  EXPECT_EQ(amp->treble.R_v, 1000000.0) << "treble 1 gives 1 MOhm";
}

TEST(Amp, BusyKeepsGridNetworkAndToneStack) {
  auto amp = DefaultAmp();
  // The stage 2 divider and tone stack coefficient nB0 are recorded before the busy call, so the
  // test can see whether that call changed them.
  const double divider = amp->stage2.divider, b0 = amp->toneStack.nB0;
  amp->busy = 1;
  amp->SetControls(0.1, 0.9, 0.1, 0.1, 0.5);
  EXPECT_EQ(amp->stage2.divider, divider) << "grid network untouched while busy";
  EXPECT_EQ(amp->toneStack.nB0, b0) << "tone stack untouched while busy";
  amp->busy = 0;
  // Once busy is cleared, the same SetControls call applies the grid network and tone stack values
  // it skipped.
  amp->SetControls(0.1, 0.9, 0.1, 0.1, 0.5);
  EXPECT_NE(amp->stage2.divider, divider) << "next call applies them";
}

TEST(Amp, SilenceOutputZeroAndTrafo) {
  auto amp = DefaultAmp();
  double y = 0;
  for (int i = 0; i < 200000; ++i) y = amp->ProcessSample(0.0);
  // The output in silence stays strictly between 0 and 1e-17.
  EXPECT_GT(y, 0.0) << "silence never rests at exact zero";
  EXPECT_LT(y, 1e-17) << "silence gives an output of the order of 1e-18";

  amp->output = 0;
  // At Output 0 the result is exactly 1e-19 whatever the input, so that much is added after the
  // output gain.
  EXPECT_EQ(amp->ProcessSample(0.3), 1e-19) << "Output 0";

  auto a = DefaultAmp(), b = DefaultAmp();
  // The two amps differ only in trafo, so any output difference comes from the transformer path.
  b->trafo = 1;
  double ya = 0, yb = 0;
  for (int i = 0; i < 4410; ++i) {
    ya = a->ProcessSample(0.01 * std::sin(i * 0.1));
    yb = b->ProcessSample(0.01 * std::sin(i * 0.1));
  }
  EXPECT_NE(ya, yb) << "Trafo changes the sound";
}

// Non-finite and absurd inputs never make the model non-finite, and NaN plays as silence.
TEST(Amp, HostileInputsStayFinite) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inputs[] = {nan,      inf,     -inf,     1e30,     -1e30,     DBL_MAX,
                           -DBL_MAX, FLT_MAX, -FLT_MAX, 4.9e-324, -4.9e-324, 1e-310};
  // One gain value switches both gainHi and trafo, so each of their paths meets every hostile
  // input.
  for (double gain : {0.0, 1.0}) {
    auto amp = DefaultAmp();
    amp->gainHi = gain;
    amp->trafo = gain;
    for (int round = 0; round < 3; ++round)
      for (double x : inputs)
        for (int i = 0; i < 64; ++i) {
          // The sign alternates every sample, which gives the largest possible swing at each
          // magnitude.
          const double y = amp->ProcessSample(i % 2 ? x : -x);
          ASSERT_TRUE(std::isfinite(y)) << "output for input " << x;
        }
    for (const ZORV_Triode* s : {&amp->stage1, &amp->stage2, &amp->stage3, &amp->stage4})
      ASSERT_TRUE(std::isfinite(s->V_k) && std::isfinite(s->I_p) && std::isfinite(s->I_g)) << "triode state";
    ASSERT_TRUE(std::isfinite(amp->toneStack.s1) && std::isfinite(amp->lowpass.Y(0))) << "filter state";
  }

  // Both amps start identical. One takes 100 NaNs and the other 100 zeros, and the following 100
  // samples must match bit for bit.
  auto clean = DefaultAmp(), burst = DefaultAmp();
  for (int i = 0; i < 100; ++i) burst->ProcessSample(nan);
  for (int i = 0; i < 100; ++i) clean->ProcessSample(0.0);
  double diff = 0;
  for (int i = 0; i < 100; ++i) {
    const double x = 0.05 * std::sin(i * 0.2);
    diff = std::fmax(diff, std::fabs(clean->ProcessSample(x) - burst->ProcessSample(x)));
  }
  EXPECT_EQ(diff, 0.0) << "a NaN burst plays exactly like silence";
}

// The block path interleaves the sections' work; it must not change a single bit.
TEST(Amp, BlockPathMatchesSamplePath) {
  struct Setting {
    double rate;
    double gainHi, trafo, contour;
    double drive, treble;
    int frames;
  };
  // Block sizes run from 1 to 512 and include odd ones. Since 4000 is not a multiple of most of
  // them, the last block is short.
  const Setting settings[] = {
      {44100, 1, 0, 0, 0.55, 0.5, 512}, {44100, 0, 1, 1, 0.9, 0.1, 37}, {96000, 1, 1, 0, 1.0, 1.0, 100},
      {88200, 0, 0, 1, 0.1, 0.0, 1},    {32000, 1, 0, 1, 0.7, 0.3, 3},  {48000, 1, 1, 1, 0.3, 0.8, 65},
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Setting& st : settings) {
    auto ref = std::make_unique<ZORVAmp>(kLum);
    ref->Setup(st.rate);
    ref->contour = st.contour;
    ref->SetControls(0.2, st.drive, 0.7, 0.4, st.treble);
    ref->gainHi = st.gainHi;
    ref->trafo = st.trafo;
    ref->input = 0.9;
    ref->output = 0.7;
    ref->WarmUp(1e-6);
    // The copy starts from exactly the reference amp's state, so any later difference comes from
    // the block path.
    auto fast = std::make_unique<ZORVAmp>(*ref);

    std::vector<double> x(4000), yRef(4000), yFast(4000);
    for (size_t i = 0; i < x.size(); ++i)
      x[i] = 0.8 * std::sin(i * 0.031) * std::sin(i * 0.0013) + (i % 997 == 0 ? 5.0 : 0.0);
    x[1234] = nan;
    x[2345] = 1e30;
    for (size_t i = 0; i < x.size(); ++i) yRef[i] = ref->ProcessSample(x[i]);
    for (size_t i = 0; i < x.size(); i += st.frames)
      fast->ProcessBlock(&x[i], &yFast[i], std::min<int>(st.frames, int(x.size() - i)));
    ASSERT_EQ(std::memcmp(yRef.data(), yFast.data(), yRef.size() * sizeof(double)), 0)
        << "block output differs at rate " << st.rate << ", " << st.frames << " frames";
    EXPECT_EQ(ref->stage4.V_k, fast->stage4.V_k) << "state differs";
    EXPECT_EQ(ref->stage1.I_p, fast->stage1.I_p) << "state differs";
    EXPECT_EQ(ref->lowpass.Y(0), fast->lowpass.Y(0)) << "state differs";
    EXPECT_EQ(ref->phase, fast->phase) << "state differs";
    // ProcessBlock must return with busy at 0. Otherwise later SetControls calls would keep
    // skipping the grid network and tone stack.
    EXPECT_EQ(fast->busy, 0) << "busy left set";
  }
}

// The two-lane stereo path against each amp on its own, with amps in different states.
TEST(Amp, PairPathMatchesSinglePath) {
  struct Setting {
    double rate, gainHi, trafo, contour;
    int frames;
  };
  const Setting settings[] = {
      {44100, 1, 0, 0, 512}, {44100, 0, 1, 1, 33}, {96000, 1, 1, 0, 7}, {88200, 0, 0, 1, 1}};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Setting& st : settings) {
    ZORVAmp* amps[2];
    auto l = std::make_unique<ZORVAmp>(kLum);
    // The Dar tables go to the right lane, so a lane reading the other lane's tables would show
    // up.
    const TriodeTables dar = {Dar::kTableA, Dar::kTableB, Dar::kTableC, Dar::kTableD};
    auto r = std::make_unique<ZORVAmp>(dar);  // other tables in the other lane
    amps[0] = l.get();
    amps[1] = r.get();
    for (ZORVAmp* a : amps) {
      a->Setup(st.rate);
      a->contour = st.contour;
      a->SetControls(0.3, a == amps[0] ? 0.9 : 0.4, 0.5, 0.6, 0.2);
      a->gainHi = st.gainHi;
      a->trafo = st.trafo;
      a->input = a == amps[0] ? 0.8 : 0.3;
      // Different input levels and WarmUp arguments put the two lanes in different states.
      a->WarmUp(a == amps[0] ? 1e-6 : 0.3);
    }
    // Five extra samples on r move its lowpass ring position away from l's.
    for (int i = 0; i < 5; ++i) r->ProcessSample(0.1);  // different lowpass ring positions
    // The reference copies are taken after every difference is set up, so each starts from its
    // lane's exact state.
    auto lRef = std::make_unique<ZORVAmp>(*l), rRef = std::make_unique<ZORVAmp>(*r);

    std::vector<double> xl(3000), xr(3000);
    for (size_t i = 0; i < xl.size(); ++i) {
      xl[i] = 0.9 * std::sin(i * 0.023) * std::sin(i * 0.0017);
      xr[i] = 0.5 * std::sin(i * 0.11 + 1) + (i % 501 == 0 ? -4.0 : 0.0);
    }
    xl[777] = nan;
    xr[1500] = 1e30;
    std::vector<double> yl(xl.size()), yr(xl.size()), yl2(xl.size()), yr2(xl.size());
    // The pair keeps its coefficients between calls: a knob move on the right amp halfway
    // must reach it, and so must another right amp (a copy in another state) for the last
    // quarter.
    std::unique_ptr<ZORVAmp> r2;
    ZORVAmp* right = r.get();
    bool moved = false, swapped = false;
    for (size_t i = 0; i < xl.size(); i += st.frames) {
      if (!moved && i >= xl.size() / 2) {
        // The knob move goes to both r and its reference, so the reference follows the same
        // settings.
        for (ZORVAmp* a : {r.get(), rRef.get()}) a->SetControls(0.9, 0.2, 0.1, 0.8, 0.7);
        moved = true;
      }
      if (!swapped && i >= xl.size() * 3 / 4) {
        // r2 copies r's current state under new knobs, and rRef is rebuilt from r2. The pair then
        // gets a right amp object it has not seen before.
        r2 = std::make_unique<ZORVAmp>(*r);
        r2->SetControls(0.1, 0.9, 0.9, 0.1, 0.3);
        rRef = std::make_unique<ZORVAmp>(*r2);
        right = r2.get();
        swapped = true;
      }
      const int n = std::min<int>(st.frames, int(xl.size() - i));
      // Both lanes run through the pair call, while each reference runs the same block on its own.
      ZORVAmp::ProcessBlockPair(*l, &xl[i], &yl[i], *right, &xr[i], &yr[i], n);
      lRef->ProcessBlock(&xl[i], &yl2[i], n);
      rRef->ProcessBlock(&xr[i], &yr2[i], n);
    }
    ASSERT_EQ(std::memcmp(yl.data(), yl2.data(), yl.size() * sizeof(double)), 0) << "left lane differs";
    ASSERT_EQ(std::memcmp(yr.data(), yr2.data(), yr.size() * sizeof(double)), 0) << "right lane differs";
    // and the state carries on the same way
    EXPECT_EQ(l->ProcessSample(0.2), lRef->ProcessSample(0.2)) << "left state differs";
    EXPECT_EQ(right->ProcessSample(0.2), rRef->ProcessSample(0.2)) << "right state differs";
  }
}
