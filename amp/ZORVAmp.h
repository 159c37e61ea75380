#pragma once
// One channel of the preamp: four triode stages with their coupling filters, a switchable
// high-gain path, the tone stack, the treble network and an optional output transformer
// curve, run at two or four times the host rate and decimated after a 10th-order lowpass.

#include <cmath>
#include <cstddef>
#include <new>

#include "AmpChain.h"
#include "ChainKernels.h"

namespace ZORV {

// The four transfer tables one amp reads (stage 2, 3, 4 and 1 in that order).
struct TriodeTables {
  const double* A;
  const double* B;
  const double* C;
  const double* D;
};

class ZORVAmp : public ChainParts<double> {
public:
  explicit ZORVAmp(const TriodeTables& tables);
  virtual ~ZORVAmp() = default;

  // The amp holds vectors of SSE2 lanes, which need 16-byte alignment; 32-bit Windows' malloc
  // gives 8, though the compiler takes new's blocks to be aligned for them.
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* p) noexcept;
  static void operator delete(void* p, const std::nothrow_t&) noexcept;

  // First initialisation at the host rate; SetControls follows.
  void Setup(double sampleRate);
  // Knob positions 0..1 of "Bass", "Drive", "Lo Mid", "Hi Mid", "Treble".
  void SetControls(double bass, double drive, double loMid, double hiMid, double treble);
  // New host rate: re-derives every rate-dependent value, then warms up.
  void SetSampleRate(double sampleRate);
  void Rederive(double sampleRate);
  void WarmUp(double value);
  // WarmUp of two amps, side by side.
  static void WarmUpPair(ZORVAmp& left, ZORVAmp& right, double value);
  static constexpr double kRateChangeWarmUpLevel = 1e-9;

  // One host-rate sample.
  double ProcessSample(double x);
  // frames host-rate samples: the same numbers as ProcessSample on each in turn.
  void ProcessBlock(const double* x, double* y, int frames);
  // Two independent amps on frames samples each, side by side in the lanes of V2: the
  // same numbers as ProcessBlock on each. Amps whose switches or rates differ run one
  // after the other.
  static void ProcessBlockPair(ZORVAmp& left, const double* xL, double* yL, ZORVAmp& right, const double* xR,
                               double* yR, int frames);
  // The same through the given build of the block loop, rather than the one in use.
  void ProcessBlockWith(const ChainKernels& kernels, const double* x, double* y, int frames);
  static void ProcessBlockPairWith(const ChainKernels& kernels, ZORVAmp& left, const double* xL, double* yL,
                                   ZORVAmp& right, const double* xR, double* yR, int frames);

  // What a host sample becomes before the input gain: NaN and infinities play as silence,
  // and magnitudes are held at kInputLimit.
  static double SafeInput(double x) {
    if (std::fabs(x) <= kInputLimit) return x;
    if (std::isnan(x) || std::isinf(x)) return 0.0;
    return x > 0 ? kInputLimit : -kInputLimit;
  }
  // 60 dB above full scale, where stage 1 has long been driven into grid conduction, so
  // no signal sounds different. Garbage levels (1e30, FLT_MAX) would otherwise charge the
  // first cathode so far that the amp stays mute for seconds, and at DBL_MAX the input
  // gain alone overflows.
  static constexpr double kInputLimit = 1000.0;

  // Where the transformer curve y (0.68 - 0.02 y^2) turns over, at sqrt(34/3): beyond it
  // the cubic would fall, invert and then grow without bound, so y is held there.
  static constexpr double kTrafoTurn = kTransformerTurn;
  static double TrafoCurve(double y) { return TransformerCurve(y); }

  // Whether every filter and triode state is a finite number, and clearing them all: a
  // non-finite state would never leave.
  bool StatesFinite() const;
  void ClearStates();

  static constexpr int kWarmUpSamples = 22100;
  // Host samples per call that the block path handles well: each call fills and drains a
  // pipeline of ten units.
  static constexpr int kChunk = 128;

  double f_s = 0;
  double factor = 4.0;
  double out = 0;            // decimated output of the latest sample, before the output gain
  double prev = 0, cur = 0;  // previous and current input after the input gain
  double phase = 0, step = 0.25;
  double f_A = 0, f_C = 0, f_H1 = 4348.957989323812, f_H2 = 4274.793706562743, f_B = 0;
  double C_m = 1.2995603144948932e-10;
  unsigned char busy = 0;
  double level = 0.8792270531400966;  // 182/207, loss between stage 4 and the tone stack

  // control values
  double input = 0.5;
  double gainHi = 1.0;
  double drive = 0.55;  // tapered by SetControls
  double bass = 0.5, loMid = 0.5, hiMid = 0.5;
  double trebleCtl = 0.5;  // tapered by SetControls
  double output = 0.5;
  double contour = 0.0;
  double trafo = 0.0;
  unsigned char contourApplied = 0;
  // Set while audio runs: tone knob moves then carry the signal the tone stack holds.
  bool running = false;

  // Renewed, unique in the process, whenever a section's coefficients may change.
  unsigned long long coefficientVersion = 0;
  // A stereo pair led by this amp: its sections side by side as the last pair call left
  // them, and the coefficient versions they were gathered at; later calls gather only the
  // states.
  ChainParts<V2> pairParts;
  const ZORVAmp* pairSelf = nullptr;
  const ZORVAmp* pairPartner = nullptr;
  unsigned long long pairVersions[2] = {0, 0};

private:
  void CouplingCutoffs();
  static unsigned long long NewCoefficientVersion();
};

}  // namespace ZORV
