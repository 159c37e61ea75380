#pragma once
// The eight-lane AVX-512 type of the amp's signal chain: the four stages of two amps in one
// register. As with V2 and V4, every lane operation is the scalar IEEE operation on each lane.

#include <immintrin.h>

#include "LanesAVX.h"

#ifndef __AVX512F__
#error "LanesAVX512.h belongs to translation units built for AVX-512"
#endif

namespace ZORV {

struct V8 {
  __m512d v;
};
ZORV_LANE_ARITHMETIC(V8, _mm512)

struct V8Mask {
  __mmask8 m;
};
template <>
struct Lanes<V8> {
  static constexpr int kCount = 8;
  using Mask = V8Mask;
};
template <>
struct SplatOf<V8> {
  static ZORV_INLINE V8 Make(double x) { return {_mm512_set1_pd(x)}; }
};

ZORV_INLINE V8Mask Positive(V8 x) {
  return {_mm512_cmp_pd_mask(x.v, _mm512_setzero_pd(), _CMP_GT_OQ)};
}
ZORV_INLINE bool Any(V8Mask m) {
  return m.m != 0;
}
ZORV_INLINE V8 Select(V8Mask m, V8 a, V8 b) {
  return {_mm512_mask_blend_pd(m.m, b.v, a.v)};
}
ZORV_INLINE V8 PositivePart(V8 x) {
  return {_mm512_max_pd(x.v, _mm512_setzero_pd())};  // +0 for NaN, like the scalar form
}
ZORV_INLINE V8 Sqrt(V8 x) {
  return {_mm512_sqrt_pd(x.v)};
}

// Eight lanes, as in the V2 form.
ZORV_INLINE V8 TableLookup(const double* const* tables, V8 above, V8 below, V8 vgk) {
  const V8 pos = (4.0 - vgk) * 100.0;
  const __m512d posC = _mm512_min_pd(_mm512_max_pd(pos.v, _mm512_setzero_pd()), _mm512_set1_pd(1400.0));
  const __m256i idx = _mm256_min_epi32(_mm512_cvttpd_epi32(posC), _mm256_set1_epi32(1399));
  const __m128i lo = _mm256_castsi256_si128(idx), hi = _mm256_extracti128_si256(idx, 1);
  const unsigned i[8] = {unsigned(_mm_cvtsi128_si32(lo)),    unsigned(_mm_extract_epi32(lo, 1)),
                         unsigned(_mm_extract_epi32(lo, 2)), unsigned(_mm_extract_epi32(lo, 3)),
                         unsigned(_mm_cvtsi128_si32(hi)),    unsigned(_mm_extract_epi32(hi, 1)),
                         unsigned(_mm_extract_epi32(hi, 2)), unsigned(_mm_extract_epi32(hi, 3))};
  // even lanes' pairs of entries in a, odd lanes' in b, one pair per 128-bit block
  const __m512d a =
      _mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_loadu2_m128d(tables[2] + i[2], tables[0] + i[0])),
                         _mm256_loadu2_m128d(tables[6] + i[6], tables[4] + i[4]), 1);
  const __m512d b =
      _mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_loadu2_m128d(tables[3] + i[3], tables[1] + i[1])),
                         _mm256_loadu2_m128d(tables[7] + i[7], tables[5] + i[5]), 1);
  const V8 t0 = {_mm512_unpacklo_pd(a, b)};
  const V8 t1 = {_mm512_unpackhi_pd(a, b)};
  const V8 iv = {_mm512_cvtepi32_pd(idx)};
  V8 y = (V8{posC} - iv) * (t1 - t0) + t0;
  y = Select(V8Mask{_mm512_cmp_pd_mask(vgk.v, _mm512_set1_pd(-10.0), _CMP_NGT_UQ)}, below, y);
  return Select(V8Mask{_mm512_cmp_pd_mask(vgk.v, _mm512_set1_pd(4.0), _CMP_NLT_UQ)}, above, y);
}

}  // namespace ZORV
