#pragma once
// The small linear sections of the amp, all at the oversampled rate, for any lane type (one
// amp in `double`, several side by side in wider lanes); coefficients are designed in
// double only. 2 pi is 6.2831853 throughout the amp model.

#include <cmath>

#include "Lanes.h"

namespace ZORV {

// One-pole section, used as lowpass or as coupling highpass.
template <class L>
struct OnePole {
  L f{};   // cutoff over sampling rate
  L a{};   // exp(-2 pi f)
  L b{};   // 1 - a
  L na{};  // -a
  L s{};   // state: the lowpass output

  template <class Fn>
  void Coefficients(Fn&& f) {
    f(b), f(na);
  }
  template <class Fn>
  void State(Fn&& f) {
    f(s);
  }
  void SetCutoff(double fc, double fs) {
    f = fc / fs;
    a = std::exp(f * -6.2831853);
    b = 1 - a;
    na = -a;
  }
  ZORV_INLINE L Lowpass(L x) {
    s = b * x - na * s;
    return s;
  }
  ZORV_INLINE L Highpass(L x) {
    s = b * x - na * s;
    return x - s + 1e-24;
  }
};
using ZORV_OnePole = OnePole<double>;

// Low shelf of the high-gain path: -6 dB below 485 Hz, Q 0.8, direct form I.
template <class L>
struct Shelf {
  L b0{}, b1{}, b2{}, a1{}, a2{};
  L y1{}, y2{}, x1{}, x2{};

  template <class Fn>
  void Coefficients(Fn&& f) {
    f(b0), f(b1), f(b2), f(a1), f(a2);
  }
  template <class Fn>
  void State(Fn&& f) {
    f(y1), f(y2), f(x1), f(x2);
  }
  void Design(double fs) {
    const double A = std::pow(10.0, -0.15000000000000002);  // -6 dB, A = 10^(gain/40)
    const double w = 3047.344873982099 / fs;                // 2 pi 485 Hz / f_s
    const double sn = std::sin(w);
    const double cs = std::cos(w);
    const double beta = std::sqrt(A) * 1.25 * sn;  // 2 sqrt(A) alpha, Q = 0.8
    const double inv = 1 / (beta + (A - 1) * cs + (A + 1));
    b0 = inv * ((beta + ((A + 1) - (A - 1) * cs)) * A);
    b1 = inv * (((A - 1) - (A + 1) * cs) * A * 2);
    b2 = inv * (((A + 1) - (A - 1) * cs - beta) * A);
    a1 = inv * (((A + 1) * cs + (A - 1)) * (-2));
    a2 = inv * ((A - 1) * cs + (A + 1) - beta);
  }
  ZORV_INLINE L Process(L x) {
    const L y = b1 * x1 + b2 * x2 + b0 * x - a1 * y1 - a2 * y2;
    y2 = y1;
    y1 = y;
    x2 = x1;
    x1 = x;
    return y;
  }
};
using ZORV_Shelf = Shelf<double>;

// The coefficients of the lowpass in front of decimation.
struct Lowpass10Coefficients {
  static const double kB[11];
  static const double kA[11];
};

// Lowpass in front of decimation: 10th-order Chebyshev I (0.01 dB ripple, edge at
// 0.104167 f_s), passband gain about 1.0557. The history is a ring of (input, output) pairs
// written backwards, each stored twice so that k samples old is always ring[pos + k].
template <class L>
struct Lowpass10 : Lowpass10Coefficients {
  struct Slot {
    L x, y;
  };
  Slot ring[22] = {};
  int pos = 0;  // ring slot of the newest sample

  double X(int k) const { return ring[pos + k].x; }  // k samples old, X(0) the newest input
  double Y(int k) const { return ring[pos + k].y; }  // Y(0) the newest output

  ZORV_INLINE L Process(L in) {
    const int p = pos == 0 ? 10 : pos - 1;
    pos = p;
    Slot* h = ring + p;  // h[0].y is written below; h[1..10] are the history
    h[0].x = in;
    h[11].x = in;
    L acc = in * kB[0];
    for (int k = 1; k <= 10; ++k) acc = h[k].x * kB[k] - h[k].y * kA[k] + acc;
    h[0].y = acc;
    h[11].y = acc;
    return acc;
  }
};
using ZORV_Lowpass10 = Lowpass10<double>;

// Passive treble network after the tone stack: R_a from the tone stack into a node that
// R_b loads to ground and R_v in series with 1 nF shunts.
template <class L>
struct Treble {
  L H{};  // output voltage of the latest sample
  L N{};  // 1 / ((R_v + R_a) R_b + R_v R_a)
  L invC{};
  L invRv{};
  L dt{};
  L G{};  // capacitor voltage
  L R_a{};
  L R_v{};
  L R_b{};

  template <class Fn>
  void Coefficients(Fn&& f) {
    f(N), f(invC), f(invRv), f(dt), f(R_a), f(R_v), f(R_b);
  }
  template <class Fn>
  void State(Fn&& f) {
    f(H), f(G);
  }
  void Set(double trebleTapered, double fs) {
    R_v = trebleTapered * 999700 + 300;
    R_a = 100000;
    R_b = 248991;
    N = 1 / ((R_v + 100000) * 248991 + R_v * 100000);
    invC = 999999999.9999999;
    invRv = 1 / R_v;
    dt = 1 / fs;
  }
  ZORV_INLINE L Process(L F) {
    H = ((F + 1e-24) * R_v + G * R_a) * R_b * N;
    G = (H - G) * invRv * dt * invC + G;  // forward Euler
    return H;
  }
};
using TrebleNetwork = Treble<double>;

}  // namespace ZORV
