#pragma once
// The block loop of the amp, included by one translation unit per instruction set (the
// baseline and AVX builds of ChainKernels): everything here has internal linkage, so the two
// builds never share a copy of a function.
//
// Each amp's sub-samples flow through ten units: the four triode stages, each followed by
// the filters behind it, then the tone stack with the treble network and the lowpass. Host
// step i feeds host sample i into unit 1 while unit u works on host sample i - u + 1, at the
// same oversampling phase; every section still sees its samples in their order, so the
// numbers are those of one sample at a time. Each unit's input was made one host step
// earlier: the processor has a whole host sample to overlap the units' dependency chains,
// only the stages' own recurrence is ever waited on, and the four stages run side by side
// in the lanes of one wide lane type W.

#include <type_traits>

#include "ChainKernels.h"
#include "ZORVAmp.h"

namespace ZORV {
namespace {

// Four values of lane type L (one per stage) as one W, and back.
template <class L, class W>
struct Quad;

template <>
struct Quad<double, Pack<V2, 2>> {
  static ZORV_INLINE Pack<V2, 2> Join(double a, double b, double c, double d) {
    return {{{_mm_set_pd(b, a)}, {_mm_set_pd(d, c)}}};
  }
  template <int S>
  static ZORV_INLINE double Part(Pack<V2, 2> w) {
    const __m128d r = w.r[S / 2].v;
    return _mm_cvtsd_f64(S % 2 ? _mm_unpackhi_pd(r, r) : r);
  }
};
template <>
struct Quad<V2, Pack<V2, 4>> {
  static ZORV_INLINE Pack<V2, 4> Join(V2 a, V2 b, V2 c, V2 d) { return {{a, b, c, d}}; }
  template <int S>
  static ZORV_INLINE V2 Part(Pack<V2, 4> w) {
    return w.r[S];
  }
};
#ifdef __AVX__
template <>
struct Quad<double, V4> {
  static ZORV_INLINE V4 Join(double a, double b, double c, double d) { return {_mm256_set_pd(d, c, b, a)}; }
  template <int S>
  static ZORV_INLINE double Part(V4 w) {
    const __m128d h = S < 2 ? _mm256_castpd256_pd128(w.v) : _mm256_extractf128_pd(w.v, 1);
    return _mm_cvtsd_f64(S % 2 ? _mm_unpackhi_pd(h, h) : h);
  }
};
template <>
struct Quad<V2, Pack<V4, 2>> {
  static ZORV_INLINE Pack<V4, 2> Join(V2 a, V2 b, V2 c, V2 d) {
    return {{{_mm256_set_m128d(b.v, a.v)}, {_mm256_set_m128d(d.v, c.v)}}};
  }
  template <int S>
  static ZORV_INLINE V2 Part(Pack<V4, 2> w) {
    const __m256d r = w.r[S / 2].v;
    return {S % 2 ? _mm256_extractf128_pd(r, 1) : _mm256_castpd256_pd128(r)};
  }
};
#endif

// The four stages of one pass side by side: each lane holds its stage's constants, stage
// 2's lane its drive network in place of the fixed one.
template <class L, class W>
void LoadStages(TriodeLanes<W>& w, ChainParts<L>& p) {
  using Q = Quad<L, W>;
  using T = TriodeLanes<L>;
  T* s[4] = {&p.stage1, &p.stage2, &p.stage3, &p.stage4};
  auto join = [&](L T::*fixed, L T::*driven) {
    return Q::Join(s[0]->*fixed, s[1]->*driven, s[2]->*fixed, s[3]->*fixed);
  };
  auto same = [&](L T::*field) { return join(field, field); };
  w.fsCk = same(&T::fsCk);
  w.R_eq = same(&T::R_eq);
  w.I_b = same(&T::I_b);
  w.R_out = same(&T::R_out);
  w.divider = same(&T::divider);
  w.G_s = join(&T::G_s, &T::G_s2);
  w.G_g = join(&T::G_g, &T::G_g2);
  w.invKRR = join(&T::invKRR, &T::invKRR2);
  w.aboveRange = same(&T::aboveRange);
  w.belowRange = same(&T::belowRange);
  w.bias = Q::Join(s[0]->bias, Splat<L>(-0.0), s[2]->bias, s[3]->bias);
  auto grid = [&](L GridTerms<L>::*term) {
    return Q::Join(s[0]->grid.*term, s[1]->grid2.*term, s[2]->grid.*term, s[3]->grid.*term);
  };
  w.grid.c0 = grid(&GridTerms<L>::c0);
  w.grid.kV1 = grid(&GridTerms<L>::kV1);
  w.grid.c1 = grid(&GridTerms<L>::c1);
  w.grid.kV2 = grid(&GridTerms<L>::kV2);
  w.grid.kU = grid(&GridTerms<L>::kU);
  w.grid.kV3 = grid(&GridTerms<L>::kV3);
  w.grid.c2 = grid(&GridTerms<L>::c2);
  w.V_k = same(&T::V_k);
  w.V_gk = same(&T::V_gk);
  w.I_p = same(&T::I_p);
  w.I_g = same(&T::I_g);
  constexpr int N = Lanes<L>::kCount;
  for (int k = 0; k < 4; ++k)
    for (int lane = 0; lane < N; ++lane) w.tables[k * N + lane] = s[k]->tables[lane];
}

// The stages' states back; stage 3's only where the path runs it.
template <class L, class W, bool kHi>
void StoreStages(TriodeLanes<W>& w, ChainParts<L>& p) {
  using Q = Quad<L, W>;
  auto store = [&](auto stage, TriodeLanes<L>& s) {
    constexpr int S = decltype(stage)::value;
    s.V_k = Q::template Part<S>(w.V_k);
    s.V_gk = Q::template Part<S>(w.V_gk);
    s.I_p = Q::template Part<S>(w.I_p);
    s.I_g = Q::template Part<S>(w.I_g);
  };
  store(std::integral_constant<int, 0>(), p.stage1);
  store(std::integral_constant<int, 1>(), p.stage2);
  if (kHi) store(std::integral_constant<int, 2>(), p.stage3);
  store(std::integral_constant<int, 3>(), p.stage4);
}

template <class L, class W, bool kHi, bool kTrafo, int kPasses>
void RunChain(ChainParts<L>& parts, ZORVAmp* const* amps, const double* const* x, double* const* y,
              int frames) {
  constexpr int N = Lanes<L>::kCount;
  using Q = Quad<L, W>;
  double driveScale[N], level[N], gainOut[N], out[N], inputGain[N];
  for (int k = 0; k < N; ++k) {
    amps[k]->busy = 1;
    driveScale[k] = 1 - amps[k]->drive * 0.09;
    level[k] = amps[k]->level;
    gainOut[k] = amps[k]->output * 2.2;
    out[k] = amps[k]->out;
    inputGain[k] = amps[k]->input * 2.2;
  }
  Chain<L, kHi, kTrafo> chain{parts, Lanes<L>::Make(driveScale), Lanes<L>::Make(level)};
  const L gain = Lanes<L>::Make(gainOut);
  L outV = Lanes<L>::Make(out);
  const double step = amps[0]->step;
  // c[u][h & 1][q]: what unit u made of phase q of host sample h, for unit u + 1; c[0] is
  // the input
  constexpr int kUnits = 10;
  L c[kUnits][2][kPasses];
  ChainParts<L>& p = parts;
  TriodeLanes<W> stages;
  double ph = 0;

  // The input and output cross the loop through locals only: a store through x, y or the
  // amps could be to any section's state, and would make the compiler reload them all.
  double prevIn[N], curIn[N];
  for (int k = 0; k < N; ++k) prevIn[k] = amps[k]->prev, curIn[k] = amps[k]->cur;
  L cur = Lanes<L>::Make(curIn), prev = Lanes<L>::Make(prevIn);
  const L inGain = Lanes<L>::Make(inputGain);
  auto Input = [&](int i) ZORV_INLINE_LAMBDA {
    double in[N];
    for (int k = 0; k < N; ++k) in[k] = ZORVAmp::SafeInput(x[k][i]);
    prev = cur;
    cur = inGain * Lanes<L>::Make(in) + 1e-19 + 1e-19;
    ph = 0;
    for (int q = 0; q < kPasses; ++q) {
      c[0][i & 1][q] = (cur - prev) * ph + prev;
      ph = ph + step;
    }
  };
  constexpr int kOutRing = 64;
  double outRing[N][kOutRing];
  int flushed = 0;  // outputs before this host sample are in y
  auto Flush = [&](int end) ZORV_INLINE_LAMBDA {
    for (int lane = 0; lane < N; ++lane)
      for (int h = flushed; h < end; ++h) y[lane][h] = outRing[lane][h % kOutRing];
    flushed = end;
  };
  auto Output = [&](int h, L z) ZORV_INLINE_LAMBDA {
    outV = z;
    double v[N];
    Lanes<L>::Split(gain * z + 1e-19, v);
    for (int lane = 0; lane < N; ++lane) outRing[lane][h % kOutRing] = v[lane];
    if (h % kOutRing == kOutRing - 1) Flush(h + 1);
  };
  // One unit of the pass on one sub-sample, units 1 to 10 in the order the signal meets them.
  auto Unit = [&](int unit, L v) ZORV_INLINE_LAMBDA {
    switch (unit) {
      case 1: return p.stage1.template Step<false>(v);
      case 2: return chain.AfterStage1(v);
      case 3: return p.stage2.template Step<true>(v);
      case 4: return chain.AfterStage2(v);
      case 5: return kHi ? p.stage3.template Step<false>(v) : v;
      case 6: return kHi ? chain.AfterStage3(v) : v;
      case 7: return p.stage4.template Step<false>(v);
      case 8: return chain.AfterStage4(v);
      case 9: return chain.Segment5(v);
      default: return chain.Segment6(v);
    }
  };
  // Host steps where some unit has no sample: each active unit on its own.
  auto GuardedStep = [&](int i) ZORV_INLINE_LAMBDA {
    for (int q = 0; q < kPasses; ++q)
      for (int unit = 1; unit <= kUnits; ++unit) {
        const int h = i - (unit - 1);
        if (h < 0 || h >= frames) continue;
        const L v = Unit(unit, c[unit - 1][h & 1][q]);
        if (unit < kUnits)
          c[unit][h & 1][q] = v;
        else if (q == 0)
          Output(h, v);
      }
  };

  int i = 0;
  for (; i < kUnits - 1 && i < frames + kUnits - 1; ++i) {
    if (i < frames) Input(i);
    GuardedStep(i);
  }
  if (i < frames) {
    LoadStages(stages, parts);
    for (; i < frames; ++i) {
      Input(i);
      // Units 1, 3, 5 and 7 (the stages) work on hosts i, i - 2, i - 4 and i - 6, whose
      // slots are A; the others on odd distances, slot B.
      const int A = i & 1, B = (i - 1) & 1;
      for (int q = 0; q < kPasses; ++q) {
        const W u = Q::Join(c[0][A][q], c[2][A][q], c[4][A][q], c[6][A][q]);
        const W t = stages.template Step<false>(u);
        // what the stages made one host step ago, on through the filters behind them
        c[2][B][q] = chain.AfterStage1(c[1][B][q]);
        c[4][B][q] = chain.AfterStage2(c[3][B][q]);
        c[6][B][q] = kHi ? chain.AfterStage3(c[5][B][q]) : c[5][B][q];
        c[8][B][q] = chain.AfterStage4(c[7][B][q]);
        c[9][A][q] = chain.Segment5(c[8][A][q]);
        const L z = chain.Segment6(c[9][B][q]);
        if (q == 0) Output(i - (kUnits - 1), z);
        c[1][A][q] = Q::template Part<0>(t);
        c[3][A][q] = Q::template Part<1>(t);
        c[5][A][q] = kHi ? Q::template Part<2>(t) : c[4][A][q];
        c[7][A][q] = Q::template Part<3>(t);
      }
    }
    StoreStages<L, W, kHi>(stages, parts);
  }
  for (; i < frames + kUnits - 1; ++i) {
    if (i < frames) Input(i);
    GuardedStep(i);
  }

  Flush(frames);
  double last[N];
  Lanes<L>::Split(outV, last);
  Lanes<L>::Split(prev, prevIn);
  Lanes<L>::Split(cur, curIn);
  for (int k = 0; k < N; ++k) {
    amps[k]->prev = prevIn[k];
    amps[k]->cur = curIn[k];
    amps[k]->phase = ph;
    amps[k]->out = last[k];
    amps[k]->busy = 0;
  }
}

// The path each block takes, chosen once per block.
template <class L, class W, bool kHi, bool kTrafo>
void RunChainRate(ChainParts<L>& parts, ZORVAmp* const* amps, const double* const* x, double* const* y,
                  int frames) {
  if (amps[0]->factor > 2.0)
    RunChain<L, W, kHi, kTrafo, 4>(parts, amps, x, y, frames);
  else
    RunChain<L, W, kHi, kTrafo, 2>(parts, amps, x, y, frames);
}
template <class L, class W>
void RunChainFor(ChainParts<L>& parts, ZORVAmp* const* amps, const double* const* x, double* const* y,
                 int frames) {
  const bool hi = amps[0]->gainHi != 0, trafo = amps[0]->trafo != 0;
  if (hi && trafo)
    RunChainRate<L, W, true, true>(parts, amps, x, y, frames);
  else if (hi)
    RunChainRate<L, W, true, false>(parts, amps, x, y, frames);
  else if (trafo)
    RunChainRate<L, W, false, true>(parts, amps, x, y, frames);
  else
    RunChainRate<L, W, false, false>(parts, amps, x, y, frames);
}

}  // namespace
}  // namespace ZORV
