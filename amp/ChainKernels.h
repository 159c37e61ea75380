#pragma once
// The amp's block loop, built once for the baseline instruction set and once for AVX; the
// processor picks one when the first amp is made.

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

// The kernels in use: AVX where the processor has it, unless the environment variable
// ZORV_AMP_KERNEL says "baseline" (for comparing the two).
const ChainKernels& ActiveKernels();

}  // namespace ZORV
