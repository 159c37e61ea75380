#include "WideLookup.h"

#ifdef __AVX512F__
#include "LanesAVX512.h"

namespace {

bool Run(const double* const* tables, const double* above, const double* below, const double* vgk,
         double* out) {
  using ZORV::V8;
  const V8 r = ZORV::TableLookup(tables, V8{_mm512_loadu_pd(above)}, V8{_mm512_loadu_pd(below)},
                                 V8{_mm512_loadu_pd(vgk)});
  _mm512_storeu_pd(out, r.v);
  return true;
}

}  // namespace
#endif

bool WideLookup8(const double* const* tables, const double* above, const double* below, const double* vgk,
                 double* out) {
#if defined(__AVX512F__) && defined(__GNUC__)
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx512f")) return false;
  if (!tables) return true;
  return Run(tables, above, below, vgk, out);
#else
  (void)tables, (void)above, (void)below, (void)vgk, (void)out;
  return false;
#endif
}
