#pragma once
// Passive three-knob tone stack (treble, bass and middle potentiometers) with its contour
// component set, discretised by the bilinear transform; transposed direct form II.

#include "Lanes.h"

namespace ZORV {

// The running filter, for any lane type: coefficients divided by A0, and the state.
template <class L>
struct ToneFilter {
  L nA1{}, nA2{}, nA3{}, nB0{}, nB1{}, nB2{}, nB3{};
  L s1{}, s2{}, s3{};
  L F{};  // output of the latest sample

  template <class Fn>
  void Coefficients(Fn&& f) {
    f(nA1), f(nA2), f(nA3), f(nB0), f(nB1), f(nB2), f(nB3);
  }
  template <class Fn>
  void State(Fn&& f) {
    f(s1), f(s2), f(s3), f(F);
  }
  ZORV_INLINE L Process(L x) {
    F = x * nB0 + s1 + 1e-24;
    s1 = nB1 * x + s2 - nA1 * F;
    s2 = nB2 * x + s3 - nA2 * F;
    s3 = nB3 * x - nA3 * F;
    return F;
  }
};

struct ZORV_ToneStack : ToneFilter<double> {
  // components, ohms and farads
  double R1 = 250000, R2 = 1000000, R3 = 20000, R4 = 100000;
  double C1 = 2.2e-10, C2 = 2.2000000000000002e-08, C3 = 1e-08;
  double c = 88200;            // bilinear constant 2 f_s
  double l = 0, m = 0, t = 0;  // bass (tapered), middle and treble positions as discretised

  // Products of components that multiply t, m, m^2, l, l m and 1 in the analog coefficients.
  double b1t = 0, b1m = 0, b1l = 0, b1k = 0;
  double b2t = 0, b2mm = 0, b2m = 0, b2l = 0, b2lm = 0, b2k = 0;
  double b3lm = 0, b3mm = 0, b3m = 0, b3t = 0, b3tm = 0, b3tl = 0;
  double a1k = 0, a1m = 0, a1l = 0;
  double a2m = 0, a2lm = 0, a2mm = 0, a2l = 0, a2k = 0;
  double a3lm = 0, a3mm = 0, a3m = 0, a3l = 0, a3k = 0;

  double b1 = 0, b2 = 0, b3 = 0, a1 = 0, a2 = 0, a3 = 0;  // analog, current positions
  double A0 = 0, A1 = 0, A2 = 0, A3 = 0, B0 = 0, B1 = 0, B2 = 0, B3 = 0;
  double bass = 0.5, loMid = 0.5, hiMid = 0.5;  // stored raw positions

  void SetComponents(bool contourSet);
  // Component products from the current set; clears the state, then discretises.
  void ComputeAnalog();
  void Discretize(double bassPos, double loMidPos, double hiMidPos);
  // Discretize for a stack that holds a signal: the states follow the new positions so
  // that the move releases nothing they stored.
  void Retune(double bassPos, double loMidPos, double hiMidPos);
};

}  // namespace ZORV
