#pragma once
// The block loop of the amp, included by one translation unit per instruction set (the
// baseline, AVX2 and AVX-512 builds of ChainKernels): everything here has internal linkage,
// so the builds never share a copy of a function.
//
// Each amp's sub-samples flow through ten units: the four triode stages, each followed by
// the filters behind it, then the tone stack with the treble network, and the lowpass. In
// step j unit 1 takes sub-sample j while unit u works on sub-sample j - (u - 1) kSkew;
// every section still sees its samples in their order, so the numbers are those of one
// sample at a time. Each unit's input was made kSkew steps earlier, which lets the
// processor overlap the units' dependency chains, and lets the four stages run side by side
// in the lanes of one wide lane type W.

#include <type_traits>

#include "ChainKernels.h"
#include "ZORVAmp.h"

namespace ZORV {
namespace {

// Four values of lane type L (one per stage) as one W, and back.
template <class L, class W>
struct Quad;

// Also: ShiftIn(in, w), the four groups of w moved one group up with `in` in
// the first, and GroupMask(g0, g1, g2, g3), the lanes of the groups marked
// true.
inline __m128i MaskBits(bool a, bool b) {
  return _mm_set_epi32(-int(b), -int(b), -int(a), -int(a));
}

template <>
struct Quad<double, Pack<V2, 2>> {
  static constexpr bool kWidePosts = true;
  static ZORV_INLINE Pack<V2, 2> Join(double a, double b, double c, double d) {
    return {{{_mm_set_pd(b, a)}, {_mm_set_pd(d, c)}}};
  }
  static ZORV_INLINE Pack<V2, 2> ShiftIn(double in, Pack<V2, 2> w) {
    return {{{_mm_shuffle_pd(_mm_set_sd(in), w.r[0].v, 0)}, {_mm_shuffle_pd(w.r[0].v, w.r[1].v, 1)}}};
  }
  static PackMask<V2Mask, 2> GroupMask(bool g0, bool g1, bool g2, bool g3) {
    return {{{_mm_castsi128_pd(MaskBits(g0, g1))}, {_mm_castsi128_pd(MaskBits(g2, g3))}}};
  }
  template <int S>
  static ZORV_INLINE double Part(Pack<V2, 2> w) {
    const __m128d r = w.r[S / 2].v;
    return _mm_cvtsd_f64(S % 2 ? _mm_unpackhi_pd(r, r) : r);
  }
};
template <>
struct Quad<V2, Pack<V2, 4>> {
  static constexpr bool kWidePosts = false;
  static ZORV_INLINE Pack<V2, 4> Join(V2 a, V2 b, V2 c, V2 d) { return {{a, b, c, d}}; }
  static ZORV_INLINE Pack<V2, 4> ShiftIn(V2 in, Pack<V2, 4> w) { return {{in, w.r[0], w.r[1], w.r[2]}}; }
  static PackMask<V2Mask, 4> GroupMask(bool g0, bool g1, bool g2, bool g3) {
    const bool g[4] = {g0, g1, g2, g3};
    PackMask<V2Mask, 4> m;
    for (int k = 0; k < 4; ++k) m.m[k] = {_mm_castsi128_pd(MaskBits(g[k], g[k]))};
    return m;
  }
  template <int S>
  static ZORV_INLINE V2 Part(Pack<V2, 4> w) {
    return w.r[S];
  }
};
#ifdef __AVX__
template <>
struct Quad<double, V4> {
  static constexpr bool kWidePosts = true;
  static ZORV_INLINE V4 Join(double a, double b, double c, double d) { return {_mm256_set_pd(d, c, b, a)}; }
  static ZORV_INLINE V4 ShiftIn(double in, V4 w) {
    return {_mm256_blend_pd(_mm256_permute4x64_pd(w.v, 0x90), _mm256_castpd128_pd256(_mm_set_sd(in)), 1)};
  }
  static V4Mask GroupMask(bool g0, bool g1, bool g2, bool g3) {
    return {_mm256_castsi256_pd(_mm256_set_m128i(MaskBits(g2, g3), MaskBits(g0, g1)))};
  }
  template <int S>
  static ZORV_INLINE double Part(V4 w) {
    const __m128d h = S < 2 ? _mm256_castpd256_pd128(w.v) : _mm256_extractf128_pd(w.v, 1);
    return _mm_cvtsd_f64(S % 2 ? _mm_unpackhi_pd(h, h) : h);
  }
};
template <>
struct Quad<V2, Pack<V4, 2>> {
  static constexpr bool kWidePosts = false;
  static ZORV_INLINE Pack<V4, 2> Join(V2 a, V2 b, V2 c, V2 d) {
    return {{{_mm256_set_m128d(b.v, a.v)}, {_mm256_set_m128d(d.v, c.v)}}};
  }
  static ZORV_INLINE Pack<V4, 2> ShiftIn(V2 in, Pack<V4, 2> w) {
    return {{{_mm256_permute2f128_pd(_mm256_castpd128_pd256(in.v), w.r[0].v, 0x20)},
             {_mm256_permute2f128_pd(w.r[0].v, w.r[1].v, 0x21)}}};
  }
  static PackMask<V4Mask, 2> GroupMask(bool g0, bool g1, bool g2, bool g3) {
    return {{{_mm256_castsi256_pd(_mm256_set_m128i(MaskBits(g1, g1), MaskBits(g0, g0)))},
             {_mm256_castsi256_pd(_mm256_set_m128i(MaskBits(g3, g3), MaskBits(g2, g2)))}}};
  }
  template <int S>
  static ZORV_INLINE V2 Part(Pack<V4, 2> w) {
    const __m256d r = w.r[S / 2].v;
    return {S % 2 ? _mm256_extractf128_pd(r, 1) : _mm256_castpd256_pd128(r)};
  }
};
#endif

#ifdef __AVX512F__
template <>
struct Quad<V2, V8> {
  static constexpr bool kWidePosts = true;
  static ZORV_INLINE V8 Join(V2 a, V2 b, V2 c, V2 d) {
    return {_mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_set_m128d(b.v, a.v)), _mm256_set_m128d(d.v, c.v),
                               1)};
  }
  template <int S>
  static ZORV_INLINE V2 Part(V8 w) {
    const __m256d h = S < 2 ? _mm512_castpd512_pd256(w.v) : _mm512_extractf64x4_pd(w.v, 1);
    return {S % 2 ? _mm256_extractf128_pd(h, 1) : _mm256_castpd256_pd128(h)};
  }
  static ZORV_INLINE V8 ShiftIn(V2 in, V8 w) {
    const __m512d up = _mm512_permutexvar_pd(_mm512_set_epi64(5, 4, 3, 2, 1, 0, 1, 0), w.v);
    return {_mm512_mask_blend_pd(0x03, up, _mm512_castpd128_pd512(in.v))};
  }
  static V8Mask GroupMask(bool g0, bool g1, bool g2, bool g3) {
    return {__mmask8((g0 ? 0x03 : 0) | (g1 ? 0x0C : 0) | (g2 ? 0x30 : 0) | (g3 ? 0xC0 : 0))};
  }
};
#endif

// The four stages of one pass side by side: each lane holds its stage's
// constants, stage 2's lane its drive network in place of the fixed one.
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

// The filters behind the four stages, side by side: group g of the lanes runs
// what follows stage g + 1, in up to four steps. Where a group has no filter in
// a step, its lanes compute on zero coefficients and take their input on; stage
// 3's group passes everything on the Lo path, which has no stage 3.
template <class L, class W, bool kHi>
struct PostLanes {
  using Q = Quad<L, W>;
  using Mask = typename Lanes<W>::Mask;
  OnePole<W> first;   // coupling A1, B1, E, F
  OnePole<W> second;  // coupling A2, B2; Hi: the second high-path lowpass
  OnePole<W> third;   // the drive lowpass; Hi: the first high-path lowpass, Lo:
                      // the low cut
  Shelf<W> shelf;     // Hi: the shelf in group 1
  W driveScale;       // group 0 scales its input to the drive lowpass
  Mask g0, g1, g2, g3, g01;

  template <class Section>
  static ZORV_INLINE L Field(Section* s, L Section::*field) {
    return s ? s->*field : Splat<L>(0.0);
  }
  // Four one-pole sections (or none, for a group without one) as the lanes of w.
  template <class Section>
  static void JoinPoles(OnePole<W>& w, Section* a, Section* b, Section* c, Section* d) {
    w.b = Q::Join(Field(a, &OnePole<L>::b), Field(b, &OnePole<L>::b), Field(c, &OnePole<L>::b),
                  Field(d, &OnePole<L>::b));
    w.na = Q::Join(Field(a, &OnePole<L>::na), Field(b, &OnePole<L>::na), Field(c, &OnePole<L>::na),
                   Field(d, &OnePole<L>::na));
    w.s = Q::Join(Field(a, &OnePole<L>::s), Field(b, &OnePole<L>::s), Field(c, &OnePole<L>::s),
                  Field(d, &OnePole<L>::s));
  }
  template <int S>
  static void StoreState(const OnePole<W>& w, OnePole<L>* s) {
    if (s) s->s = Q::template Part<S>(w.s);
  }

  void Load(ChainParts<L>& p, L driveScaleL) {
    OnePole<L>* none = nullptr;
    JoinPoles(first, &p.couplingA1, &p.couplingB1, kHi ? &p.couplingE : none, &p.couplingF);
    JoinPoles(second, &p.couplingA2, &p.couplingB2, kHi ? &p.highLowpass2 : none, none);
    JoinPoles(third, &p.driveLowpass, kHi ? &p.highLowpass1 : &p.lowCut, none, none);
    const L zero = Splat<L>(0.0);
    auto shelfLane = [&](L Shelf<L>::*f) { return Q::Join(zero, kHi ? p.shelf.*f : zero, zero, zero); };
    shelf.b0 = shelfLane(&Shelf<L>::b0);
    shelf.b1 = shelfLane(&Shelf<L>::b1);
    shelf.b2 = shelfLane(&Shelf<L>::b2);
    shelf.a1 = shelfLane(&Shelf<L>::a1);
    shelf.a2 = shelfLane(&Shelf<L>::a2);
    shelf.x1 = shelfLane(&Shelf<L>::x1);
    shelf.x2 = shelfLane(&Shelf<L>::x2);
    shelf.y1 = shelfLane(&Shelf<L>::y1);
    shelf.y2 = shelfLane(&Shelf<L>::y2);
    const L one = Splat<L>(1.0);
    driveScale = Q::Join(driveScaleL, one, one, one);
    g0 = Q::GroupMask(true, false, false, false);
    g1 = Q::GroupMask(false, true, false, false);
    g2 = Q::GroupMask(false, false, true, false);
    g3 = Q::GroupMask(false, false, false, true);
    g01 = Q::GroupMask(true, true, false, false);
  }
  void Store(ChainParts<L>& p) const {
    StoreState<0>(first, &p.couplingA1);
    StoreState<1>(first, &p.couplingB1);
    if (kHi) StoreState<2>(first, &p.couplingE);
    StoreState<3>(first, &p.couplingF);
    StoreState<0>(second, &p.couplingA2);
    StoreState<1>(second, &p.couplingB2);
    if (kHi) StoreState<2>(second, &p.highLowpass2);
    StoreState<0>(third, &p.driveLowpass);
    StoreState<1>(third, kHi ? &p.highLowpass1 : &p.lowCut);
    if (kHi) {
      p.shelf.x1 = Q::template Part<1>(shelf.x1);
      p.shelf.x2 = Q::template Part<1>(shelf.x2);
      p.shelf.y1 = Q::template Part<1>(shelf.y1);
      p.shelf.y2 = Q::template Part<1>(shelf.y2);
    }
  }

  // The stages' outputs t in, what follows each stage out (on Lo, group 2 holds
  // the input that stage 3 would have had, and passes it on).
  ZORV_INLINE W Process(W t) {
    W y = first.Highpass(t);
    if (!kHi) y = Select(g2, t, y);
    const W s2 = second.b * y - second.na * second.s;
    second.s = s2;
    const W hp2 = y - s2 + 1e-24;
    W y2;
    if (kHi)
      y2 = Select(g2, s2 + 1e-24, Select(g3, y, hp2));
    else
      y2 = Select(g01, hp2, y);
    if (kHi) {
      const W sh = shelf.Process(y2 + 1e-24);
      const W in3 = Select(g1, sh + 1e-24, y2 * driveScale);
      const W s3 = third.b * in3 - third.na * third.s;
      third.s = s3;
      return Select(g01, s3 + 1e-24, y2);
    }
    const W in3 = y2 * driveScale;
    const W s3 = third.b * in3 - third.na * third.s;
    third.s = s3;
    return Select(g0, s3 + 1e-24, Select(g1, in3 - s3 + 1e-24, y2));
  }
};

template <int U>
using Unit = std::integral_constant<int, U>;

// frames host samples of each amp through the chain. Unit u works on sub-sample j - (u - 1) kSkew
// in step j; the units' outputs wait in rings of kRing sub-samples.
template <class L, class W, bool kHi, bool kTrafo, int kPasses, int kSkew>
void RunChain(ChainParts<L>& parts, ZORVAmp* const* amps, const double* const* x, double* const* y,
              int frames) {
  constexpr int N = Lanes<L>::kCount;
  using Q = Quad<L, W>;
  constexpr int kUnits = 10;
  constexpr int kRing = 8;
  static_assert(kRing > kSkew && kRing >= 2 * kPasses, "a ring slot must outlive its reader");
  auto at = [](int k) { return k & (kRing - 1); };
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
  // c[u][k % kRing]: what unit u made of sub-sample k, for unit u + 1; c[0] is the input
  L c[kUnits][kRing];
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
      c[0][at(i * kPasses + q)] = (cur - prev) * ph + prev;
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
  // Unit 10's result for sub-sample k; the sub-samples aligned with the input are the output.
  auto Output = [&](int k, L z) ZORV_INLINE_LAMBDA {
    if (k % kPasses != 0) return;
    const int h = k / kPasses;
    outV = z;
    double v[N];
    Lanes<L>::Split(gain * z + 1e-19, v);
    for (int lane = 0; lane < N; ++lane) outRing[lane][h % kOutRing] = v[lane];
    if (h % kOutRing == kOutRing - 1) Flush(h + 1);
  };

  const int m = frames * kPasses;  // sub-samples
  // Steps where some unit has no sub-sample: each unit on its own, where it has one.
  auto GuardedStep = [&](int j) ZORV_INLINE_LAMBDA {
    if (j % kPasses == 0 && j < m) Input(j / kPasses);
    auto run = [&](auto unit, auto&& f) ZORV_INLINE_LAMBDA {
      constexpr int u = decltype(unit)::value;
      const int k = j - (u - 1) * kSkew;
      if (k < 0 || k >= m) return;
      const L v = f(c[u - 1][at(k)]);
      if constexpr (u < kUnits)
        c[u][at(k)] = v;
      else
        Output(k, v);
    };
    run(Unit<1>(), [&](L v) ZORV_INLINE_LAMBDA { return parts.stage1.template Step<false>(v); });
    run(Unit<2>(), [&](L v) ZORV_INLINE_LAMBDA { return chain.AfterStage1(v); });
    run(Unit<3>(), [&](L v) ZORV_INLINE_LAMBDA { return parts.stage2.template Step<true>(v); });
    run(Unit<4>(), [&](L v) ZORV_INLINE_LAMBDA { return chain.AfterStage2(v); });
    run(Unit<5>(), [&](L v) ZORV_INLINE_LAMBDA { return kHi ? parts.stage3.template Step<false>(v) : v; });
    run(Unit<6>(), [&](L v) ZORV_INLINE_LAMBDA { return kHi ? chain.AfterStage3(v) : v; });
    run(Unit<7>(), [&](L v) ZORV_INLINE_LAMBDA { return parts.stage4.template Step<false>(v); });
    run(Unit<8>(), [&](L v) ZORV_INLINE_LAMBDA { return chain.AfterStage4(v); });
    run(Unit<9>(), [&](L v) ZORV_INLINE_LAMBDA { return chain.ToneAndTreble(v); });
    run(Unit<10>(), [&](L v) ZORV_INLINE_LAMBDA { return chain.Lowpass(v); });
  };

  constexpr int kFill = (kUnits - 1) * kSkew;  // steps before every unit has work
  int j = 0;
  for (; j < kFill && j < m + kFill; ++j) GuardedStep(j);
  if (j < m) {
    TriodeLanes<W> stages;
    LoadStages(stages, parts);
    // The stages of step j work on sub-samples j, j - 2 kSkew, j - 4 kSkew and j - 6 kSkew.
    if constexpr (Q::kWidePosts) {
      // The filters behind the stages side by side as well, where the four groups fill one
      // register (two amps in registers of four lanes already fill them with their own
      // sections, and the lane masks would only add work). t: what the
      // stages made in a step; z: what the filters behind them made of that kSkew steps later.
      PostLanes<L, W, kHi> posts;
      posts.Load(parts, chain.driveScale);
      W t[kRing], z[kRing];
      for (int s = j - kSkew; s < j; ++s) {
        t[at(s)] =
            Q::Join(c[1][at(s)], c[3][at(s - 2 * kSkew)], c[5][at(s - 4 * kSkew)], c[7][at(s - 6 * kSkew)]);
        z[at(s)] = Q::Join(c[2][at(s - kSkew)], c[4][at(s - 3 * kSkew)], c[6][at(s - 5 * kSkew)],
                           c[8][at(s - 7 * kSkew)]);
      }
      for (; j < m; ++j) {
        if (j % kPasses == 0) Input(j / kPasses);
        const W& before = z[at(j - kSkew)];
        const W u = Q::ShiftIn(c[0][at(j)], before);
        c[9][at(j - 8 * kSkew)] = chain.ToneAndTreble(Q::template Part<3>(before));
        Output(j - 9 * kSkew, chain.Lowpass(c[9][at(j - 9 * kSkew)]));
        z[at(j)] = posts.Process(t[at(j - kSkew)]);
        const W next = stages.template Step<false>(u);
        t[at(j)] = kHi ? next : Select(posts.g2, u, next);  // Lo: stage 3's input passes
      }
      // back into the units' rings, for the steps that drain the pipeline
      for (int s = j - kSkew; s < j; ++s) {
        c[1][at(s)] = Q::template Part<0>(t[at(s)]);
        c[3][at(s - 2 * kSkew)] = Q::template Part<1>(t[at(s)]);
        c[5][at(s - 4 * kSkew)] = Q::template Part<2>(t[at(s)]);
        c[7][at(s - 6 * kSkew)] = Q::template Part<3>(t[at(s)]);
        c[2][at(s - kSkew)] = Q::template Part<0>(z[at(s)]);
        c[4][at(s - 3 * kSkew)] = Q::template Part<1>(z[at(s)]);
        c[6][at(s - 5 * kSkew)] = Q::template Part<2>(z[at(s)]);
        c[8][at(s - 7 * kSkew)] = Q::template Part<3>(z[at(s)]);
      }
      posts.Store(parts);
    } else {
      for (; j < m; ++j) {
        if (j % kPasses == 0) Input(j / kPasses);
        const W u =
            Q::Join(c[0][at(j)], c[2][at(j - 2 * kSkew)], c[4][at(j - 4 * kSkew)], c[6][at(j - 6 * kSkew)]);
        const W t = stages.template Step<false>(u);
        // what the stages made kSkew steps ago, on through the filters behind them
        c[2][at(j - kSkew)] = chain.AfterStage1(c[1][at(j - kSkew)]);
        c[4][at(j - 3 * kSkew)] = chain.AfterStage2(c[3][at(j - 3 * kSkew)]);
        c[6][at(j - 5 * kSkew)] = kHi ? chain.AfterStage3(c[5][at(j - 5 * kSkew)]) : c[5][at(j - 5 * kSkew)];
        c[8][at(j - 7 * kSkew)] = chain.AfterStage4(c[7][at(j - 7 * kSkew)]);
        c[9][at(j - 8 * kSkew)] = chain.ToneAndTreble(c[8][at(j - 8 * kSkew)]);
        Output(j - 9 * kSkew, chain.Lowpass(c[9][at(j - 9 * kSkew)]));
        c[1][at(j)] = Q::template Part<0>(t);
        c[3][at(j - 2 * kSkew)] = Q::template Part<1>(t);
        c[5][at(j - 4 * kSkew)] = kHi ? Q::template Part<2>(t) : c[4][at(j - 4 * kSkew)];
        c[7][at(j - 6 * kSkew)] = Q::template Part<3>(t);
      }
    }
    StoreStages<L, W, kHi>(stages, parts);
  }
  for (; j < m + kFill; ++j) GuardedStep(j);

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
  // Units two sub-samples apart leave the processor room to overlap their chains; in short
  // blocks, filling and draining that longer pipeline would cost more than it gives.
  const bool shortBlock = frames < 8;
  if (amps[0]->factor > 2.0) {
    if (shortBlock)
      RunChain<L, W, kHi, kTrafo, 4, 1>(parts, amps, x, y, frames);
    else
      RunChain<L, W, kHi, kTrafo, 4, 2>(parts, amps, x, y, frames);
  } else {
    if (shortBlock)
      RunChain<L, W, kHi, kTrafo, 2, 1>(parts, amps, x, y, frames);
    else
      RunChain<L, W, kHi, kTrafo, 2, 2>(parts, amps, x, y, frames);
  }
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
