/*
 * Runs one four-lane table lookup through RunWideLookup with V4, but only in a build for AVX2 with
 * a GNU-compatible compiler and on a processor that reports AVX2. Any other build or processor
 * returns false and touches no argument. A null tables pointer turns the call into a pure probe of
 * whether the lookup could run.
 */
#include "WideLookup.h"

#ifdef __AVX2__
#include "LanesAVX.h"
#include "WideLookupRun.h"
#endif

bool WideLookup(const double* const* tables, const double* above, const double* below, const double* vgk,
                double* out) {
#if defined(__AVX2__) && defined(__GNUC__)
  // __builtin_cpu_init fills the processor data that __builtin_cpu_supports reads, so it comes
  // first.
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx2")) return false;
  // Only tables is checked for null; with tables set, the other four arrays must each hold one
  // full lane set.
  if (tables) RunWideLookup<ZORV::V4>(tables, above, below, vgk, out);
  return true;
#else
  (void)tables, (void)above, (void)below, (void)vgk, (void)out;
  return false;
#endif
}
