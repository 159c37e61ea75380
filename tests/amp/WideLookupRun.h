#pragma once
// One table lookup through a wide lane type V = {v}, from and into arrays of its lanes.

#include <cstring>

template <class V>
void RunWideLookup(const double* const* tables, const double* above, const double* below, const double* vgk,
                   double* out) {
  V a, b, v;
  std::memcpy(&a.v, above, sizeof a.v);
  std::memcpy(&b.v, below, sizeof b.v);
  std::memcpy(&v.v, vgk, sizeof v.v);
  const V r = ZORV::TableLookup(tables, a, b, v);
  std::memcpy(out, &r.v, sizeof r.v);
}
