#pragma once
// Lane types for the amp's signal chain: `double` runs one amp, `V2` runs two amps side by
// side in SSE2. Every lane operation is the scalar IEEE operation on each lane, so both give
// the same bits; where the scalar code branches per sample, the lanes compute both outcomes
// and each picks the one the scalar code would have taken.

#include <emmintrin.h>

#include <cmath>

#include "ZORV_Inline.h"

namespace ZORV {

// +, - and * of two registers of lanes, and with a double on every lane, for a register type
// T = {v} and its intrinsics' prefix (_mm, _mm256, _mm512).
#define ZORV_LANE_ARITHMETIC(T, prefix)    \
  ZORV_INLINE T operator+(T a, T b) {      \
    return {prefix##_add_pd(a.v, b.v)};    \
  }                                        \
  ZORV_INLINE T operator-(T a, T b) {      \
    return {prefix##_sub_pd(a.v, b.v)};    \
  }                                        \
  ZORV_INLINE T operator*(T a, T b) {      \
    return {prefix##_mul_pd(a.v, b.v)};    \
  }                                        \
  ZORV_INLINE T operator+(T a, double b) { \
    return a + T{prefix##_set1_pd(b)};     \
  }                                        \
  ZORV_INLINE T operator-(T a, double b) { \
    return a - T{prefix##_set1_pd(b)};     \
  }                                        \
  ZORV_INLINE T operator*(T a, double b) { \
    return a * T{prefix##_set1_pd(b)};     \
  }                                        \
  ZORV_INLINE T operator-(double a, T b) { \
    return T{prefix##_set1_pd(a)} - b;     \
  }

struct V2 {
  __m128d v;
};
ZORV_LANE_ARITHMETIC(V2, _mm)

// What a lane type is made of: its lane count, its comparison result and how to build one.
template <class L>
struct Lanes;

template <>
struct Lanes<double> {
  static constexpr int kCount = 1;
  using Mask = bool;
  static double Make(const double* v) { return v[0]; }
  static void Split(double x, double* v) { v[0] = x; }
};

// a per-lane comparison result, all bits set where true
struct V2Mask {
  __m128d m;
};

template <>
struct Lanes<V2> {
  static constexpr int kCount = 2;
  using Mask = V2Mask;
  static V2 Make(const double* v) { return {_mm_set_pd(v[1], v[0])}; }
  static void Split(V2 x, double* v) {
    v[0] = _mm_cvtsd_f64(x.v);
    v[1] = _mm_cvtsd_f64(_mm_unpackhi_pd(x.v, x.v));
  }
};

// x > 0, per lane; false for NaN.
ZORV_INLINE bool Positive(double x) {
  return x > 0;
}
ZORV_INLINE V2Mask Positive(V2 x) {
  return {_mm_cmpgt_pd(x.v, _mm_setzero_pd())};
}
ZORV_INLINE bool Any(bool m) {
  return m;
}
ZORV_INLINE bool Any(V2Mask m) {
  return _mm_movemask_pd(m.m) != 0;
}
// mask ? a : b
ZORV_INLINE double Select(bool m, double a, double b) {
  return m ? a : b;
}
ZORV_INLINE V2 Select(V2Mask m, V2 a, V2 b) {
  return {_mm_or_pd(_mm_and_pd(m.m, a.v), _mm_andnot_pd(m.m, b.v))};
}
// x where positive, else +0: also +0 for NaN
ZORV_INLINE double PositivePart(double x) {
  return x > 0.0 ? x : 0.0;
}
ZORV_INLINE V2 PositivePart(V2 x) {
  return {_mm_max_pd(x.v, _mm_setzero_pd())};
}
ZORV_INLINE double Sqrt(double x) {
  return std::sqrt(x);
}
ZORV_INLINE V2 Sqrt(V2 x) {
  return {_mm_sqrt_pd(x.v)};
}
// x < limit ? x : limit and x > limit ? x : limit: a NaN becomes the limit, like SSE2 min/max
ZORV_INLINE double AtMost(double x, double limit) {
  return x < limit ? x : limit;
}
ZORV_INLINE double AtLeast(double x, double limit) {
  return x > limit ? x : limit;
}
ZORV_INLINE V2 AtMost(V2 x, double limit) {
  return {_mm_min_pd(x.v, _mm_set1_pd(limit))};
}
ZORV_INLINE V2 AtLeast(V2 x, double limit) {
  return {_mm_max_pd(x.v, _mm_set1_pd(limit))};
}

// Every lane x.
template <class L>
struct SplatOf;
template <>
struct SplatOf<double> {
  static ZORV_INLINE double Make(double x) { return x; }
};
template <>
struct SplatOf<V2> {
  static ZORV_INLINE V2 Make(double x) { return {_mm_set1_pd(x)}; }
};
template <class L>
ZORV_INLINE L Splat(double x) {
  return SplatOf<L>::Make(x);
}

// Entry 0 above the range, 1399 below it, else linear interpolation between the entries
// around pos = |(4 - V_gk) 100|: the plate current of a triode stage, from each lane's table.
ZORV_INLINE double TableLookup(const double* const* tables, double vgk) {
  const double* table = tables[0];
  // Written so that a NaN lands on entry 0 rather than indexing outside the table.
  if (!(vgk < 4.0)) return table[0];
  if (!(vgk > -10.0)) return table[1399];
  const double pos = std::fabs((4.0 - vgk) * 100);
  int i = static_cast<int>(pos);  // pos > 0: truncation is the floor
  if (i > 1399) i = 1399;         // guards rounding at the lower edge
  return (pos - i) * (table[i + 1] - table[i]) + table[i];
}

// The scalar form with each lane's entries 0 and 1399 at hand, as the wider forms take them.
ZORV_INLINE double TableLookup(const double* const* tables, double, double, double vgk) {
  return TableLookup(tables, vgk);
}

// The same for two lanes, without a branch: the index is clamped into the table, and lanes
// outside the range take their table's end entry instead. Inside it, 0 < pos <= 1400, so
// clamping changes nothing there and no absolute value is needed.
ZORV_INLINE V2 TableLookup(const double* const* tables, V2 above, V2 below, V2 vgk) {
  const V2 pos = (4.0 - vgk) * 100.0;
  const __m128d posC = _mm_min_pd(_mm_max_pd(pos.v, _mm_setzero_pd()), _mm_set1_pd(1400.0));  // NaN: 0
  __m128i idx = _mm_cvttpd_epi32(posC);
  const __m128i last = _mm_set1_epi32(1399);
  const __m128i over = _mm_cmpgt_epi32(idx, last);
  idx = _mm_or_si128(_mm_andnot_si128(over, idx), _mm_and_si128(over, last));
  const unsigned iL = unsigned(_mm_cvtsi128_si32(idx));
  const unsigned iR = unsigned(_mm_cvtsi128_si32(_mm_shuffle_epi32(idx, 1)));
  // entries i and i + 1 of each lane in one load each
  const __m128d l = _mm_loadu_pd(tables[0] + iL);
  const __m128d r = _mm_loadu_pd(tables[1] + iR);
  const V2 t0 = {_mm_unpacklo_pd(l, r)};
  const V2 t1 = {_mm_unpackhi_pd(l, r)};
  const V2 i = {_mm_cvtepi32_pd(idx)};
  V2 y = (V2{posC} - i) * (t1 - t0) + t0;
  y = Select(V2Mask{_mm_cmpngt_pd(vgk.v, _mm_set1_pd(-10.0))}, below, y);
  return Select(V2Mask{_mm_cmpnlt_pd(vgk.v, _mm_set1_pd(4.0))}, above, y);
}

// Several registers as one lane type: Pack<V2, 2> carries four lanes in SSE2, Pack<V2, 4>
// eight. Each operation is the register's operation on each register in turn.
template <class R, int K>
struct Pack {
  R r[K];
};
template <class M, int K>
struct PackMask {
  M m[K];
};
template <class R, int K>
struct Lanes<Pack<R, K>> {
  static constexpr int kPer = Lanes<R>::kCount;
  static constexpr int kCount = K * kPer;
  using Mask = PackMask<typename Lanes<R>::Mask, K>;
};
#define ZORV_PACK_OP(op)                                           \
  template <class R, int K>                                        \
  ZORV_INLINE Pack<R, K> operator op(Pack<R, K> a, Pack<R, K> b) { \
    Pack<R, K> c;                                                  \
    for (int k = 0; k < K; ++k) c.r[k] = a.r[k] op b.r[k];         \
    return c;                                                      \
  }                                                                \
  template <class R, int K>                                        \
  ZORV_INLINE Pack<R, K> operator op(Pack<R, K> a, double b) {     \
    Pack<R, K> c;                                                  \
    for (int k = 0; k < K; ++k) c.r[k] = a.r[k] op b;              \
    return c;                                                      \
  }
ZORV_PACK_OP(+)
ZORV_PACK_OP(-)
ZORV_PACK_OP(*)
#undef ZORV_PACK_OP
template <class R, int K>
ZORV_INLINE Pack<R, K> operator-(double a, Pack<R, K> b) {
  Pack<R, K> c;
  for (int k = 0; k < K; ++k) c.r[k] = a - b.r[k];
  return c;
}
template <class R, int K>
ZORV_INLINE auto Positive(Pack<R, K> x) {
  PackMask<typename Lanes<R>::Mask, K> m;
  for (int k = 0; k < K; ++k) m.m[k] = Positive(x.r[k]);
  return m;
}
template <class M, int K>
ZORV_INLINE bool Any(PackMask<M, K> m) {
  bool any = false;
  for (int k = 0; k < K; ++k) any = any | Any(m.m[k]);
  return any;
}
template <class M, class R, int K>
ZORV_INLINE Pack<R, K> Select(PackMask<M, K> m, Pack<R, K> a, Pack<R, K> b) {
  Pack<R, K> c;
  for (int k = 0; k < K; ++k) c.r[k] = Select(m.m[k], a.r[k], b.r[k]);
  return c;
}
template <class R, int K>
ZORV_INLINE Pack<R, K> PositivePart(Pack<R, K> x) {
  for (int k = 0; k < K; ++k) x.r[k] = PositivePart(x.r[k]);
  return x;
}
template <class R, int K>
ZORV_INLINE Pack<R, K> Sqrt(Pack<R, K> x) {
  for (int k = 0; k < K; ++k) x.r[k] = Sqrt(x.r[k]);
  return x;
}
template <class R, int K>
ZORV_INLINE Pack<R, K> TableLookup(const double* const* tables, Pack<R, K> above, Pack<R, K> below,
                                   Pack<R, K> x) {
  for (int k = 0; k < K; ++k)
    x.r[k] = TableLookup(tables + k * Lanes<R>::kCount, above.r[k], below.r[k], x.r[k]);
  return x;
}
template <class R, int K>
struct SplatOf<Pack<R, K>> {
  static ZORV_INLINE Pack<R, K> Make(double x) {
    Pack<R, K> c;
    for (int k = 0; k < K; ++k) c.r[k] = Splat<R>(x);
    return c;
  }
};

}  // namespace ZORV
