#pragma once
// The four-lane AVX type of the amp's signal chain, for the kernel built with AVX; as with
// V2, every lane operation is the scalar IEEE operation on each lane.

#include <immintrin.h>

#include "Lanes.h"

#ifndef __AVX__
#error "LanesAVX.h belongs to translation units built for AVX"
#endif

namespace ZORV {

struct V4 {
  __m256d v;
};
ZORV_LANE_ARITHMETIC(V4, _mm256)

struct V4Mask {
  __m256d m;
};
template <>
struct Lanes<V4> {
  static constexpr int kCount = 4;
  using Mask = V4Mask;
};
template <>
struct SplatOf<V4> {
  static ZORV_INLINE V4 Make(double x) { return {_mm256_set1_pd(x)}; }
};

ZORV_INLINE V4Mask Positive(V4 x) {
  return {_mm256_cmp_pd(x.v, _mm256_setzero_pd(), _CMP_GT_OQ)};
}
ZORV_INLINE bool Any(V4Mask m) {
  return _mm256_movemask_pd(m.m) != 0;
}
ZORV_INLINE V4 Select(V4Mask m, V4 a, V4 b) {
  return {_mm256_blendv_pd(b.v, a.v, m.m)};
}
ZORV_INLINE V4 PositivePart(V4 x) {
  return {_mm256_max_pd(x.v, _mm256_setzero_pd())};  // +0 for NaN, like the scalar form
}
ZORV_INLINE V4 Sqrt(V4 x) {
  return {_mm256_sqrt_pd(x.v)};
}

// Four lanes, as in the V2 form.
ZORV_INLINE V4 TableLookup(const double* const* tables, V4 above, V4 below, V4 vgk) {
  const V4 pos = (4.0 - vgk) * 100.0;
  const __m256d posC = _mm256_min_pd(_mm256_max_pd(pos.v, _mm256_setzero_pd()), _mm256_set1_pd(1400.0));
  const __m128i idx = _mm_min_epi32(_mm256_cvttpd_epi32(posC), _mm_set1_epi32(1399));
  const unsigned i0 = unsigned(_mm_cvtsi128_si32(idx));
  const unsigned i1 = unsigned(_mm_extract_epi32(idx, 1));
  const unsigned i2 = unsigned(_mm_extract_epi32(idx, 2));
  const unsigned i3 = unsigned(_mm_extract_epi32(idx, 3));
  // lanes 0 and 2, and 1 and 3, each pair of entries in one half
  const __m256d a = _mm256_loadu2_m128d(tables[2] + i2, tables[0] + i0);
  const __m256d b = _mm256_loadu2_m128d(tables[3] + i3, tables[1] + i1);
  const V4 t0 = {_mm256_unpacklo_pd(a, b)};
  const V4 t1 = {_mm256_unpackhi_pd(a, b)};
  const V4 i = {_mm256_cvtepi32_pd(idx)};
  V4 y = (V4{posC} - i) * (t1 - t0) + t0;
  y = Select(V4Mask{_mm256_cmp_pd(vgk.v, _mm256_set1_pd(-10.0), _CMP_NGT_UQ)}, below, y);
  return Select(V4Mask{_mm256_cmp_pd(vgk.v, _mm256_set1_pd(4.0), _CMP_NLT_UQ)}, above, y);
}

}  // namespace ZORV
