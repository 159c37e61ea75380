// Binding of host buffers to the ports, and running one block (audio thread).
#include <cstring>

#include "IEffectBase.h"

namespace {
// Callers test the result for null before writing, since a scratch with no storage yields no
// sample pointer.
double* Scratch(HeapBuffer& scratch) {
  return reinterpret_cast<double*>(scratch.Data());
}

// frames never exceeds what the scratch holds (the binding slices longer blocks).
int Held(const HeapBuffer& scratch, int frames) {
  // Counts the whole doubles the scratch holds and caps frames at that. For example, a 4096-byte
  // scratch holds 512 doubles, so a request for 1024 frames yields 512.
  const int held = int(scratch.Size() / int32_t(sizeof(double)));
  return frames < held ? frames : held;
}
// An unconnected input reads silence, not whatever its scratch held last.
void SilenceUnconnected(HeapBuffer& scratch, int frames) {
  if (double* samples = Scratch(scratch))
    std::memset(samples, 0, size_t(Held(scratch, frames)) * sizeof(double));
}
}  // namespace

// Float host input: each connected port converts its host buffer into its double scratch, so the
// plug-in always reads doubles. The port's slot points at that scratch.
void IEffectBase::BindInputs(int start, int count, float** hostBuffers, int frames, int firstFrame) {
  int next = 0;
  // The range is clipped to the existing ports and a negative start is raised to 0. Host buffers
  // are numbered from 0 regardless of start. For example, start 2 and count 3 with port 3
  // unconnected: port 2 takes hostBuffers[0] and port 4 takes hostBuffers[1].
  const int end = start + count < InputPortCount() ? start + count : InputPortCount();
  for (int i = start < 0 ? 0 : start; i < end; ++i) {
    InputPort* port = InputPortAt(i);
    double* scratch = Scratch(port->scratch);
    *port->slot = scratch;
    if (!port->connected) {
      SilenceUnconnected(port->scratch, frames);
      continue;
    }
    // Every connected port takes its host buffer, so later ports stay on theirs even when
    // this one has no scratch to convert into.
    const float* source = hostBuffers ? hostBuffers[next++] : nullptr;
    if (!scratch) continue;
    const int n = Held(port->scratch, frames);
    if (source) {
      // The offset lets the binding feed a slice of a longer host block, with the conversion
      // starting at that slice.
      source += firstFrame;
      for (int k = 0; k < n; ++k) scratch[k] = source[k];
    } else {
      std::memset(scratch, 0, size_t(n) * sizeof(double));
    }
  }
}

// Double host input needs no conversion. A connected port with a host buffer reads the host memory
// directly from firstFrame on, and its scratch is left untouched.
void IEffectBase::BindInputs(int start, int count, double** hostBuffers, int frames, int firstFrame) {
  int next = 0;
  const int end = start + count < InputPortCount() ? start + count : InputPortCount();
  for (int i = start < 0 ? 0 : start; i < end; ++i) {
    InputPort* port = InputPortAt(i);
    double* scratch = Scratch(port->scratch);
    *port->slot = scratch;
    if (!port->connected) {
      SilenceUnconnected(port->scratch, frames);
      continue;
    }
    double* source = hostBuffers ? hostBuffers[next++] : nullptr;
    if (source) {
      *port->slot = source + firstFrame;
    } else if (scratch) {
      std::memset(scratch, 0, size_t(Held(port->scratch, frames)) * sizeof(double));
    }
  }
}

// Float host output: the plug-in writes doubles into the scratch. The host target is only
// remembered here, and RunBlockFloat or RunBlockAdding narrows the samples into it after
// processing.
void IEffectBase::BindOutputs(int start, int count, float** hostBuffers, int firstFrame) {
  int next = 0;
  const int end = start + count < OutputPortCount() ? start + count : OutputPortCount();
  for (int i = start < 0 ? 0 : start; i < end; ++i) {
    OutputPort* port = OutputPortAt(i);
    *port->slot = Scratch(port->scratch);
    // Cleared on each bind, so a port that is now unconnected, or that received a null buffer,
    // gets nothing written to the host.
    port->hostFloatBuffer = nullptr;
    if (!port->connected) continue;
    float* target = hostBuffers ? hostBuffers[next++] : nullptr;
    if (target) port->hostFloatBuffer = target + firstFrame;
  }
}

// Double host output: a connected port with a buffer has the plug-in write straight into host
// memory. Its hostFloatBuffer stays null, so the float copy loops skip it.
void IEffectBase::BindOutputs(int start, int count, double** hostBuffers, int firstFrame) {
  int next = 0;
  const int end = start + count < OutputPortCount() ? start + count : OutputPortCount();
  for (int i = start < 0 ? 0 : start; i < end; ++i) {
    OutputPort* port = OutputPortAt(i);
    *port->slot = Scratch(port->scratch);
    port->hostFloatBuffer = nullptr;
    if (!port->connected) continue;
    double* target = hostBuffers ? hostBuffers[next++] : nullptr;
    if (target) *port->slot = target + firstFrame;
  }
}

// Hands the two pointer arrays, as they stand after the bind calls, to ProcessBlock without
// change.
void IEffectBase::RunBlock(int frames) {
  double** inputs = reinterpret_cast<double**>(mInputPointers.Data());
  double** outputs = reinterpret_cast<double**>(mOutputPointers.Data());
  ProcessBlock(inputs, outputs, frames);
}

// Processes, then copies each connected float-bound output's scratch into its host buffer,
// overwriting it, for at most as many frames as the scratch holds.
void IEffectBase::RunBlockFloat(int frames) {
  RunBlock(frames);
  for (int i = 0; i < OutputPortCount(); ++i) {
    OutputPort* port = OutputPortAt(i);
    const double* result = Scratch(port->scratch);
    if (!port->connected || !port->hostFloatBuffer || !result) continue;
    const int n = Held(port->scratch, frames);
    for (int k = 0; k < n; ++k) port->hostFloatBuffer[k] = float(result[k]);
  }
}

// Same as RunBlockFloat, except the results are added onto the host buffer's existing samples.
void IEffectBase::RunBlockAdding(int frames) {
  RunBlock(frames);
  for (int i = 0; i < OutputPortCount(); ++i) {
    OutputPort* port = OutputPortAt(i);
    const double* result = Scratch(port->scratch);
    if (!port->connected || !port->hostFloatBuffer || !result) continue;
    const int n = Held(port->scratch, frames);
    for (int k = 0; k < n; ++k) port->hostFloatBuffer[k] += float(result[k]);
  }
}
