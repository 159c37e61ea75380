/*
 * Creates the plug-in through VSTCreateInstance with a Q19Effect factory and a host callback that
 * answers every request with 0. It also gives the fuzz targets chunk copies and finiteness checks.
 */
#include "FuzzPlugin.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "Q19Effect.h"

const ZORV::Voicing& BinaryVoicing() {
  return ZORV::LumVoicing();
}

namespace {
IEffectVST* CreateQ19(audioMasterCallback host) {
  // With nothrow, an allocation failure returns null instead of throwing.
  return new (std::nothrow) Q19Effect(host);
}
VstIntPtr VST_CALL SilentHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) {
  return 0;
}

template <typename T>
void Require(const T* samples, int frames) {
  for (int i = 0; i < frames; ++i) {
    // isfinite rejects both NaN and infinity; the first bad frame is reported and aborts the run.
    if (!std::isfinite(samples[i])) {
      std::fprintf(stderr, "non-finite output at frame %d\n", i);
      std::abort();
    }
  }
}
}  // namespace

AEffect* CreateFuzzedPlugin() {
  return VSTCreateInstance(CreateQ19, SilentHost);
}

std::vector<unsigned char> SavedChunk(AEffect* e, bool bank) {
  void* data = nullptr;
  // Index 0 requests the bank chunk and 1 a program chunk. The returned block is copied into a
  // vector.
  const VstIntPtr size = FuzzDispatch(e, effGetChunk, bank ? 0 : 1, 0, &data);
  // A zero or negative size, or a null block, gives an empty vector.
  if (size <= 0 || !data) return {};
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  return std::vector<unsigned char>(bytes, bytes + size);
}
void RequireFinite(const float* samples, int frames) {
  Require(samples, frames);
}
void RequireFinite(const double* samples, int frames) {
  Require(samples, frames);
}
