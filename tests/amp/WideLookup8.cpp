/*
 * Runs one eight-lane lookup through RunWideLookup with V8, but only in a build for AVX-512F with
 * a GNU-compatible compiler and on a processor that reports it. Any other build or processor
 * returns false. A null tables pointer makes it a probe of whether the lookup could run.
 */
#include "WideLookup.h"

#ifdef __AVX512F__
#include "LanesAVX512.h"
#include "WideLookupRun.h"
#endif

bool WideLookup8(const double* const* tables, const double* above, const double* below, const double* vgk,
                 double* out) {
#if defined(__AVX512F__) && defined(__GNUC__)
  __builtin_cpu_init();
  // The runtime check is still needed: a binary compiled for AVX-512F can be started on a
  // processor without it.
  if (!__builtin_cpu_supports("avx512f")) return false;
  if (tables) RunWideLookup<ZORV::V8>(tables, above, below, vgk, out);
  return true;
#else
  (void)tables, (void)above, (void)below, (void)vgk, (void)out;
  return false;
#endif
}
