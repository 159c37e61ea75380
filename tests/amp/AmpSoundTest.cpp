// What each control does to the sound, measured through the plug-in binary and checked
// against what the circuit does: tone controls move their own band, the gain controls
// raise gain and compression, the transformer adds a third harmonic, Output scales.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

#include "PluginRig.h"
#include "VoicingTables.h"

namespace {

using namespace rig;
using Phasor = std::complex<double>;
using Settings = std::vector<std::pair<Param, float>>;

constexpr double kRate = 44100;
constexpr int kSettle = 22050;  // frames before measuring: coupling filters settle
constexpr int kMeasure = 4410;  // ten hertz resolution: every test frequency fits whole periods

// Amplitude and phase of frequency f in y over the measured stretch.
Phasor Component(const std::vector<double>& y, double f) {
  Phasor sum = 0;
  for (int n = 0; n < kMeasure; ++n) {
    const double w = 6.283185307179586 * f * n / kRate;
    sum += y[kSettle + n] * Phasor(std::cos(w), -std::sin(w));
  }
  return sum * (2.0 / kMeasure);
}

double Db(double ratio) {
  return 20 * std::log10(ratio);
}

// The sum of equal sines at `freqs`, each of amplitude a.
std::vector<double> Tones(const std::vector<double>& freqs, double a) {
  std::vector<double> x(kSettle + kMeasure, 0.0);
  for (double f : freqs) {
    const std::vector<double> s = Sine(a, f, kRate, int(x.size()));
    for (size_t i = 0; i < x.size(); ++i) x[i] += s[i];
  }
  return x;
}

// The left output of the Lum binary for x under the given (normalised) settings.
std::vector<double> Play(const std::vector<double>& x, const Settings& params) {
  auto host = Open("Lum", kRate, 512);
  if (!host) return {};
  for (const auto& p : params) host->SetParameter(p.first, p.second);
  host->Dispatch(effMainsChanged, 0, 1);
  std::vector<double> y = Render(*host, x).left;
  host->Close();
  return y;
}

}  // namespace

// Small signals through the clean path (Lo, least drive): the amp is linear there, so the
// level of each band follows the passive tone networks.
TEST(AmpSound, ToneControlsMoveTheirBand) {
  const std::vector<double> bands = {100, 400, 1500, 3000, 8000};
  const std::vector<double> x = Tones(bands, 0.002);
  auto Levels = [&](Settings params) {
    params.push_back({kGainHi, 0.0f});
    params.push_back({kDrive, 0.0f});
    const std::vector<double> y = Play(x, params);
    std::vector<double> db;
    for (double f : bands) db.push_back(Db(std::abs(Component(y, f))));
    return db;
  };
  // From each control at 0 to 1: the band that must rise, by how much at least, and the
  // bands that must stay within `others` dB.
  struct Case {
    Param control;
    const char* name;
    double band, rise;
    std::vector<double> still;
    double others;
  };
  const Case cases[] = {
      {kBass, "Bass", 100, 10, {1500, 3000, 8000}, 3},
      {kLoMid, "Lo Mid", 1500, 4, {100}, 1},
      {kHiMid, "Hi Mid", 3000, 10, {100}, 1},
      {kTreble, "Treble", 8000, 8, {100, 400}, 1},
  };
  for (const Case& c : cases) {
    const std::vector<double> lo = Levels({{c.control, 0.0f}}), hi = Levels({{c.control, 1.0f}});
    auto Change = [&](double f) {
      for (size_t b = 0; b < bands.size(); ++b)
        if (bands[b] == f) return hi[b] - lo[b];
      return double(NAN);
    };
    EXPECT_GE(Change(c.band), c.rise) << c.name << " raises " << c.band << " Hz";
    for (double f : c.still)
      EXPECT_LE(std::fabs(Change(f)), c.others) << c.name << " leaves " << f << " Hz alone";
  }
  // The contour set scoops the low mids: 400 Hz falls against both neighbours.
  const std::vector<double> flat = Levels({}), scooped = Levels({{kContour, 1.0f}});
  const double low = scooped[0] - flat[0], mid = scooped[1] - flat[1], high = scooped[2] - flat[2];
  EXPECT_LE(mid, -3) << "Contour cuts 400 Hz";
  EXPECT_LE(mid - low, -1.5) << "Contour cuts 400 Hz more than 100 Hz";
  EXPECT_LE(mid - high, -6) << "Contour cuts 400 Hz against 1.5 kHz";
}

// Both gain controls raise the small-signal gain and, as the stages saturate, leave the
// loud level nearly where it was: more gain is more compression.
TEST(AmpSound, DriveAndInputRaiseGainAndCompression) {
  auto Gain = [](double level, Settings p) {
    return std::abs(Component(Play(Tones({1000}, level), p), 1000)) / level;
  };
  for (Param p : {kDrive, kInput}) {
    const double quietLow = Gain(1e-5, {{kGainHi, 0.0f}, {p, 0.25f}});
    const double quietHigh = Gain(1e-5, {{kGainHi, 0.0f}, {p, 1.0f}});
    const double loudLow = Gain(0.1, {{kGainHi, 0.0f}, {p, 0.25f}});
    const double loudHigh = Gain(0.1, {{kGainHi, 0.0f}, {p, 1.0f}});
    EXPECT_GE(Db(quietHigh / quietLow), 6) << "control " << p << " raises the gain";
    EXPECT_LE(Db(loudHigh / loudLow), 0.5 * Db(quietHigh / quietLow))
        << "control " << p << " compresses loud signals";
    EXPECT_GT(quietHigh / loudHigh, quietLow / loudLow) << "control " << p << " compresses more";
    if (p == kInput) {
      // a plain factor in front of stage 1: 0.250075 against 1 while everything is linear
      EXPECT_NEAR(quietHigh / quietLow, 1 / 0.250075, 0.02 / 0.250075) << "Input is a linear factor";
    }
  }
}

// "Gain Lo/Hi" at Hi adds stage 3 (gain from its transfer curve's slope at its bias point,
// inverting), a -6 dB low shelf at 485 Hz and two lowpasses near 4.3 kHz; Lo takes a
// 177 Hz highpass instead. The ratio of the two, at small signals, from the circuit alone.
TEST(AmpSound, GainHiAddsStageThree) {
  const double* table = ZORV::Lum::kTableB;
  auto Current = [&](double vgk) {  // the transfer curve, 10 mV steps from +4 V
    const double pos = (4 - vgk) * 100;
    const int i = int(pos);
    return table[i] + (pos - i) * (table[i + 1] - table[i]);
  };
  // bias: the cathode sits at I_p R_k with V_gk = -V_k
  const double R_k = 3300, C_k = 1e-5, R_out = 169143.27917282126, divider = 0.697978096040438;
  double lo = 0, hi = 10;
  for (int i = 0; i < 100; ++i) {
    const double v = 0.5 * (lo + hi);
    (v - R_k * Current(-v) > 0 ? hi : lo) = v;
  }
  const double gm = (Current(-lo + 0.005) - Current(-lo - 0.005)) / 0.01;
  const Phasor j(0, 1);
  auto Expected = [&](double f) {
    const double w = 6.283185307179586 * f;
    const Phasor Zk = R_k / (1.0 + j * w * R_k * C_k);
    const Phasor stage = -divider * gm * R_out / (1.0 + gm * Zk);
    const double A = std::pow(10, -6.0 / 40), Q = 0.8;
    const Phasor s = j * f / 485.0;
    const Phasor shelf = A * (s * s + std::sqrt(A) / Q * s + A) / (A * s * s + std::sqrt(A) / Q * s + 1.0);
    auto Lowpass = [&](double fc) { return 1.0 / (1.0 + j * f / fc); };
    auto Highpass = [&](double fc) { return (j * f / fc) / (1.0 + j * f / fc); };
    return stage * shelf * Lowpass(4398.96) * Lowpass(4324.79) * Highpass(9.5) / Highpass(177.1);
  };
  for (double f : {100.0, 300.0, 1000.0, 3000.0}) {
    const std::vector<double> x = Tones({f}, 1e-5);
    const Phasor ratio = Component(Play(x, {{kGainHi, 1.0f}}), f) / Component(Play(x, {{kGainHi, 0.0f}}), f);
    const Phasor expected = Expected(f);
    EXPECT_NEAR(Db(std::abs(ratio)), Db(std::abs(expected)), 0.5) << "Hi against Lo at " << f << " Hz";
    EXPECT_NEAR(std::arg(ratio / expected), 0, 0.15) << "phase of Hi against Lo at " << f << " Hz";
  }
}

// The transformer's curve 1.5 (0.68 y - 0.02 y^3) adds the low odd harmonics of a cubic and
// compresses: against the output without it, 1.02 times the signal less 0.03 y^3, y taken
// before the output gain (2.2 Output) and the lowpass (passband gain 1.0557).
TEST(AmpSound, TrafoAddsACubic) {
  const std::vector<double> x = Tones({1000}, 0.01);
  const std::vector<double> off = Play(x, {{kGainHi, 0.0f}}), on = Play(x, {{kGainHi, 0.0f}, {kTrafo, 1.0f}});
  double num = 0, den = 0, linear = 0, offEnergy = 0;
  for (int i = kSettle; i < kSettle + kMeasure; ++i) {
    const double cube = off[i] * off[i] * off[i];
    num += (on[i] - 1.02 * off[i]) * cube;
    den += cube * cube;
    linear += on[i] * off[i];
    offEnergy += off[i] * off[i];
  }
  const double G = 2.2 * 0.5 * 1.0557;
  EXPECT_NEAR(num / den, -0.03 / (G * G), 0.003) << "the cubic term of the transformer curve";
  EXPECT_NEAR(linear / offEnergy, 1.02, 0.005) << "small-signal gain of the transformer curve";
  std::printf("[ trafo    ] cubic %.5f (expected %.5f), linear %.5f\n", num / den, -0.03 / (G * G),
              linear / offEnergy);
}

TEST(AmpSound, OutputScales) {
  const std::vector<double> x = Tones({220, 1300}, 0.05);
  const std::vector<double> quarter = Play(x, {{kOutput, 0.25f}}), full = Play(x, {{kOutput, 1.0f}});
  int compared = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const double a = quarter[i] - 1e-19 - 1e-24, b = full[i] - 1e-19 - 1e-24;
    if (std::fabs(b) < 1e-6) continue;
    ASSERT_NEAR(b / a, 4.0, 1e-9) << "Output is a plain factor, sample " << i;
    ++compared;
  }
  EXPECT_GT(compared, int(x.size()) / 2);
}

// Rails of +-1000 (and garbage far beyond) overdrive every stage, but the output still
// follows the input's sign as a moderately driven amp's does.
TEST(AmpSound, HostileRailsKeepTheirSign) {
  for (double rail : {1000.0, 1e9})
    for (float trafo : {0.0f, 1.0f})
      for (float hi : {0.0f, 1.0f}) {
        std::vector<double> rails(kSettle + kMeasure), moderate(rails.size());
        for (size_t i = 0; i < rails.size(); ++i) {
          rails[i] = (i / 441) % 2 ? -rail : rail;
          moderate[i] = (i / 441) % 2 ? -0.5 : 0.5;
        }
        const Settings s = {{kTrafo, trafo}, {kGainHi, hi}};
        const std::vector<double> loud = Play(rails, s), ref = Play(moderate, s);
        int same = 0;
        for (int i = kSettle; i < kSettle + kMeasure; ++i) same += (loud[i] > 0) == (ref[i] > 0);
        EXPECT_GT(same, kMeasure * 8 / 10)
            << "rails " << rail << ", Trafo " << trafo << ", Hi " << hi << ": the sign follows";
      }
}
