#include "WideLookup.h"

#ifdef __AVX2__
#include "LanesAVX.h"

namespace {

bool Run(const double* const* tables, const double* above, const double* below, const double* vgk,
         double* out) {
  using ZORV::V4;
  const V4 r = ZORV::TableLookup(tables, V4{_mm256_loadu_pd(above)}, V4{_mm256_loadu_pd(below)},
                                 V4{_mm256_loadu_pd(vgk)});
  _mm256_storeu_pd(out, r.v);
  return true;
}

}  // namespace
#endif

bool WideLookup(const double* const* tables, const double* above, const double* below, const double* vgk,
                double* out) {
#if defined(__AVX2__) && defined(__GNUC__)
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx2")) return false;
  if (!tables) return true;
  return Run(tables, above, below, vgk, out);
#else
  (void)tables, (void)above, (void)below, (void)vgk, (void)out;
  return false;
#endif
}
