#pragma once
// The four-lane AVX table lookup, from a source built for AVX2: false (and nothing done)
// where this processor has no AVX2 or the build no AVX kernels. With null arguments it
// only answers whether it could run.
bool WideLookup(const double* const* tables, const double* above, const double* below, const double* vgk,
                double* out);
// The eight-lane AVX-512 one, the same way.
bool WideLookup8(const double* const* tables, const double* above, const double* below, const double* vgk,
                 double* out);
