// The block loop built for AVX-512 (without FMA, which would round differently): one amp as
// in the AVX build, the four stages of two amps, and the filters behind them, in one
// eight-lane register.

#ifdef __AVX512F__
#include "LanesAVX512.h"
#endif
#include "ChainKernel.h"

namespace ZORV {

#ifdef __AVX512F__
namespace {

void Mono(ZORVAmp& amp, const double* x, double* y, int frames) {
  ZORVAmp* self = &amp;
  RunChainFor<double, V4>(amp, &self, &x, &y, frames);
}
void Pair(ChainParts<V2>& parts, ZORVAmp* const* amps, const double* const* x, double* const* y, int frames) {
  RunChainFor<V2, V8>(parts, amps, x, y, frames);
}

}  // namespace

const ChainKernels* Avx512KernelsBuilt() {
  static const ChainKernels kernels = {"AVX-512", Mono, Pair};
  return &kernels;
}
#else
const ChainKernels* Avx512KernelsBuilt() {
  return nullptr;
}
#endif

}  // namespace ZORV
