// The block loop for the baseline instruction set: SSE2, the four stages in two registers.

#include "ChainKernel.h"

namespace ZORV {
namespace {

void Mono(ZORVAmp& amp, const double* x, double* y, int frames) {
  ZORVAmp* self = &amp;
  RunChainFor<double, Pack<V2, 2>>(amp, &self, &x, &y, frames);
}
void Pair(ChainParts<V2>& parts, ZORVAmp* const* amps, const double* const* x, double* const* y, int frames) {
  RunChainFor<V2, Pack<V2, 4>>(parts, amps, x, y, frames);
}

}  // namespace

const ChainKernels& BaselineKernels() {
  static const ChainKernels kernels = {"baseline", Mono, Pair};
  return kernels;
}

}  // namespace ZORV
