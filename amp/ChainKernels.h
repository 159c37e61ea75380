#pragma once
// The amp's block loop, built for the baseline instruction set, for AVX2 and for AVX-512;
// the processor picks one when the first amp is made.

#include "AmpChain.h"

namespace ZORV {

class ZORVAmp;

struct ChainKernels {
  const char* name;
  // One amp, its sections as they are.
  void (*mono)(ZORVAmp& amp, const double* x, double* y, int frames);
  // Two amps whose switches and rates agree, their sections gathered into `parts`.
  void (*pair)(ChainParts<V2>& parts, ZORVAmp* const* amps, const double* const* x, double* const* y,
               int frames);
};

const ChainKernels& BaselineKernels();
// Null where the build has no AVX kernels; only to be called where the processor has AVX2.
const ChainKernels* AvxKernelsBuilt();
// The same for AVX-512 (foundation instructions).
const ChainKernels* Avx512KernelsBuilt();

// The kernels in use: the widest the processor has, unless the environment variable
// ZORV_AMP_KERNEL says "baseline" or "avx2" (the widest to use, for comparing them).
const ChainKernels& ActiveKernels();

}  // namespace ZORV
