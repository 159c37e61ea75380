// The block loop built for AVX (without FMA, which would round differently): the four
// stages of one amp in one register, of two amps in two.

#ifdef __AVX__
#include "LanesAVX.h"
#endif
#include "ChainKernel.h"

namespace ZORV {

#ifdef __AVX__
namespace {

void Mono(ZORVAmp& amp, const double* x, double* y, int frames) {
  ZORVAmp* self = &amp;
  RunChainFor<double, V4>(amp, &self, &x, &y, frames);
}
void Pair(ChainParts<V2>& parts, ZORVAmp* const* amps, const double* const* x, double* const* y, int frames) {
  RunChainFor<V2, Pack<V4, 2>>(parts, amps, x, y, frames);
}

}  // namespace

const ChainKernels* AvxKernelsBuilt() {
  static const ChainKernels kernels = {"AVX", Mono, Pair};
  return &kernels;
}
#else
const ChainKernels* AvxKernelsBuilt() {
  return nullptr;
}
#endif

}  // namespace ZORV
