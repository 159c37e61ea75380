// State chunks of either kind, with or without their header, restored into a playing
// instance: whatever is accepted plays finite audio and saves back to the same bytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzBytes.h"
#include "FuzzPlugin.h"

namespace {
void Play(AEffect* e) {
  float left[256], right[256], outL[256], outR[256];
  for (int i = 0; i < 256; ++i) left[i] = right[i] = float((i % 50) - 25) * 0.02f;
  float* in[2] = {left, right};
  float* out[2] = {outL, outR};
  e->processReplacing(e, in, out, 256);
  RequireFinite(outL, 256);
  RequireFinite(outR, 256);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One instance for the whole run (building one warms two amps up), put back to the
  // defaults before every input.
  static AEffect* effect = nullptr;
  static std::vector<unsigned char> defaults;
  if (!effect) {
    effect = CreateFuzzedPlugin();
    if (!effect) std::abort();
    FuzzDispatch(effect, effOpen);
    defaults = SavedChunk(effect, true);
  }
  FuzzDispatch(effect, effSetChunk, 0, VstIntPtr(defaults.size()), defaults.data());

  FuzzBytes in(data, size);
  const bool bank = in.Take<uint8_t>() & 1;
  size_t n = 0;
  const uint8_t* chunk = in.TakeBytes(in.Left(), n);
  std::vector<uint8_t> copy(chunk, chunk + n);  // the host's block, exactly n bytes long
  const VstIntPtr accepted = FuzzDispatch(effect, effSetChunk, bank ? 0 : 1, VstIntPtr(n), copy.data());
  Play(effect);
  if (accepted) {
    // a state that was taken saves, restores and saves again to the same bytes
    const std::vector<unsigned char> saved = SavedChunk(effect, bank);
    std::vector<unsigned char> again(saved);
    FuzzDispatch(effect, effSetChunk, bank ? 0 : 1, VstIntPtr(again.size()), again.data());
    if (SavedChunk(effect, bank) != saved) {
      std::fprintf(stderr, "a restored state saves differently\n");
      std::abort();
    }
  }
  Play(effect);
  return 0;
}
