#pragma once
// Lane types for the amp's signal chain: `double` runs one amp, `V2` runs two amps side by
// side in SSE2. Every lane operation is the scalar IEEE operation on each lane, so both give
// the same bits; where the scalar code branches per sample, the lanes compute both outcomes
// and each picks the one the scalar code would have taken.

#include <emmintrin.h>

#include <cmath>

#include "ZORV_Inline.h"

namespace ZORV {

struct V2 {
  __m128d v;
};
ZORV_INLINE V2 operator+(V2 a, V2 b) {
  return {_mm_add_pd(a.v, b.v)};
}
ZORV_INLINE V2 operator-(V2 a, V2 b) {
  return {_mm_sub_pd(a.v, b.v)};
}
ZORV_INLINE V2 operator*(V2 a, V2 b) {
  return {_mm_mul_pd(a.v, b.v)};
}
ZORV_INLINE V2 operator+(V2 a, double b) {
  return a + V2{_mm_set1_pd(b)};
}
ZORV_INLINE V2 operator-(V2 a, double b) {
  return a - V2{_mm_set1_pd(b)};
}
ZORV_INLINE V2 operator*(V2 a, double b) {
  return a * V2{_mm_set1_pd(b)};
}
ZORV_INLINE V2 operator-(double a, V2 b) {
  return V2{_mm_set1_pd(a)} - b;
}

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

template <>
struct Lanes<V2> {
  static constexpr int kCount = 2;
  using Mask = __m128d;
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
ZORV_INLINE __m128d Positive(V2 x) {
  return _mm_cmpgt_pd(x.v, _mm_setzero_pd());
}
ZORV_INLINE bool Any(bool m) {
  return m;
}
ZORV_INLINE bool Any(__m128d m) {
  return _mm_movemask_pd(m) != 0;
}
// mask ? a : b
ZORV_INLINE double Select(bool m, double a, double b) {
  return m ? a : b;
}
ZORV_INLINE V2 Select(__m128d m, V2 a, V2 b) {
  return {_mm_or_pd(_mm_and_pd(m, a.v), _mm_andnot_pd(m, b.v))};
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

template <class L>
ZORV_INLINE L Splat(double x);
template <>
ZORV_INLINE double Splat<double>(double x) {
  return x;
}
template <>
ZORV_INLINE V2 Splat<V2>(double x) {
  return {_mm_set1_pd(x)};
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

// The same for two lanes when any lies outside the table.
ZORV_NOINLINE inline V2 TableLookupEdge(const double* const* tables, V2 vgk) {
  double v[2], r[2];
  Lanes<V2>::Split(vgk, v);
  for (int k = 0; k < 2; ++k) r[k] = TableLookup(tables + k, v[k]);
  return Lanes<V2>::Make(r);
}

// Where both lanes lie inside the table: 0 < pos < 1400 holds exactly when -10 < V_gk < 4
// and no index needs clamping, and pos is then positive already. The test runs beside the
// index arithmetic, so the usual case waits on no mask.
ZORV_INLINE V2 TableLookup(const double* const* tables, V2 vgk) {
  const V2 pos = (4.0 - vgk) * 100.0;
  const __m128d inside =
      _mm_and_pd(_mm_cmpgt_pd(pos.v, _mm_setzero_pd()), _mm_cmplt_pd(pos.v, _mm_set1_pd(1400.0)));
  if (_mm_movemask_pd(inside) != 3) return TableLookupEdge(tables, vgk);
  const __m128i idx = _mm_cvttpd_epi32(pos.v);
  const unsigned iL = unsigned(_mm_cvtsi128_si32(idx));
  const unsigned iR = unsigned(_mm_cvtsi128_si32(_mm_shuffle_epi32(idx, 1)));
  // entries i and i + 1 of each lane in one load each
  const __m128d l = _mm_loadu_pd(tables[0] + iL);
  const __m128d r = _mm_loadu_pd(tables[1] + iR);
  const V2 t0 = {_mm_unpacklo_pd(l, r)};
  const V2 t1 = {_mm_unpackhi_pd(l, r)};
  const V2 i = {_mm_cvtepi32_pd(idx)};
  return (pos - i) * (t1 - t0) + t0;
}

}  // namespace ZORV
