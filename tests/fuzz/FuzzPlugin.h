#pragma once
// The plug-in linked into a fuzz target, created through the binding's entry as a host
// would create it, with a host that answers every request with 0.
#include <vector>

#include "VstAbi.h"

AEffect* CreateFuzzedPlugin();
inline VstIntPtr FuzzDispatch(AEffect* e, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                              void* ptr = nullptr, float opt = 0.0f) {
  return e->dispatcher(e, opcode, index, value, ptr, opt);
}
// A copy of the bank (or program) chunk the instance hands out; empty if it gives none.
std::vector<unsigned char> SavedChunk(AEffect* e, bool bank);
// Stops the run (a finding) when a process call wrote anything non-finite.
void RequireFinite(const float* samples, int frames);
void RequireFinite(const double* samples, int frames);
