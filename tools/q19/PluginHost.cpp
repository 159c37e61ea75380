/*
 * Loads a VST 2 binary, checks the effect record its entry point returns, then forwards every
 * request through that record's dispatcher and callbacks. Load must come first: it sets mEffect,
 * which every other method dereferences, and stores this host in the effect's user field. That
 * link lets HostCallback answer rate and block-size queries from the values SetSampleRate and
 * SetBlockSize recorded. Text queries use fixed zeroed buffers that are terminated after the call.
 * The destructor switches a still-active effect off and closes it before the library member is
 * unloaded.
 */
#include "PluginHost.h"

#include "Failure.h"

#include <cstring>

namespace {

// The host's own identity, answered to the plug-in's product and version questions.
constexpr const char* kHostProduct = "q19";
constexpr const char* kHostVendor = "ZORV Plugins";
constexpr VstInt32 kHostVersion = 10600;

// Text requests get a generous buffer: the published limits are shorter than real texts.
constexpr size_t kTextBuffer = 256;

}  // namespace

// The plug-in calls in with its own effect record, whose user field leads back to this PluginHost
// once Load has stored it; without a record the fixed defaults of 44100 Hz and 1024 frames answer.
VstIntPtr VST_CALL PluginHost::HostCallback(AEffect* effect, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr,
                                            float) {
  PluginHost* host = effect ? static_cast<PluginHost*>(effect->user) : nullptr;
  switch (opcode) {
    case audioMasterVersion: return 2400;
    case audioMasterGetSampleRate: return host ? VstIntPtr(host->mSampleRate) : 44100;
    case audioMasterGetBlockSize: return host ? host->mBlockSize : 1024;
    case audioMasterGetProductString:
      // The text is copied into the plug-in's buffer; a null pointer skips the copy, but the call
      // still reports success.
      if (ptr) std::strcpy(static_cast<char*>(ptr), kHostProduct);
      return 1;
    case audioMasterGetVendorString:
      if (ptr) std::strcpy(static_cast<char*>(ptr), kHostVendor);
      return 1;
    case audioMasterGetVendorVersion: return kHostVersion;
    // Every other request, including transport, MIDI and editor ones, answers 0.
    default: return 0;  // no transport, no MIDI, no editor: an offline renderer
  }
}

// Members are destroyed after this body runs, so the effect is switched off and closed while its
// library is still loaded.
PluginHost::~PluginHost() {
  if (mEffect) {
    if (mActive) SetActive(false);
    mEffect->dispatcher(mEffect, effClose, 0, 0, nullptr, 0.0f);
    mEffect = nullptr;
  }
}

void PluginHost::Load(const std::string& path) {
  mPath = path;
  std::string error;
  if (!mLibrary.Open(path, error)) Fail(kExitPlugin, path + ": cannot load plug-in (" + error + ")");
  // VSTPluginMain is tried first, and main is the fallback export name.
  auto entry = reinterpret_cast<VstEntryProc>(mLibrary.Symbol("VSTPluginMain"));
  if (!entry) entry = reinterpret_cast<VstEntryProc>(mLibrary.Symbol("main"));
  if (!entry) Fail(kExitPlugin, path + ": not a VST 2 plug-in (no VSTPluginMain or main export)");
  // The entry point receives the callback; mEffect is kept only if the magic and dispatcher checks
  // below pass.
  mEffect = entry(&PluginHost::HostCallback);
  if (!mEffect || mEffect->magic != kEffectMagic || !mEffect->dispatcher) {
    // Cleared before failing so the destructor sends no effClose to a record that failed the
    // check.
    mEffect = nullptr;
    Fail(kExitPlugin, path + ": the entry point returned no valid effect");
  }
  if (!mEffect->processReplacing || !mEffect->getParameter || !mEffect->setParameter ||
      mEffect->numInputs < 0 || mEffect->numOutputs < 0 || mEffect->numParams < 0) {
    Fail(kExitPlugin, path + ": the effect lacks the callbacks an offline render needs");
  }
  // Buffers are handed over as one or two inputs and two outputs.
  if (mEffect->numInputs > 2 || mEffect->numOutputs != 2) {
    Fail(kExitPlugin,
         path + ": q19 renders through plug-ins with up to 2 inputs and 2 outputs (this one has " +
             std::to_string(mEffect->numInputs) + " and " + std::to_string(mEffect->numOutputs) + ")");
  }
  // Stored last, so HostCallback reaches this host only through an effect that passed every check.
  mEffect->user = this;
}

void PluginHost::Open() {
  Dispatch(effOpen);
}

VstIntPtr PluginHost::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  return mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt);
}

void PluginHost::SetSampleRate(double rate) {
  // Recorded before the call, so a plug-in that asks the host for the rate during the call gets
  // the new value.
  mSampleRate = rate;
  Dispatch(effSetSampleRate, 0, 0, nullptr, float(rate));
}

void PluginHost::SetBlockSize(int frames) {
  mBlockSize = frames;
  Dispatch(effSetBlockSize, 0, frames);
}

void PluginHost::SetActive(bool on) {
  Dispatch(effMainsChanged, 0, on ? 1 : 0);
  // mActive lets the destructor switch the effect off only when it was switched on.
  mActive = on;
}

// The zeroed buffer turns a plug-in that writes nothing into an empty string. The last byte is
// forced to a terminator before the text is copied out.
std::string PluginHost::TextOf(VstInt32 opcode, VstInt32 index) {
  char text[kTextBuffer] = {};
  Dispatch(opcode, index, 0, text);
  text[kTextBuffer - 1] = '\0';
  return text;
}

// Index 0 asks for bank state and 1 for program state. The plug-in returns the size and points
// data at its own memory, which is copied here; a non-positive size or a null pointer gives an
// empty vector.
std::vector<uint8_t> PluginHost::GetChunk(bool bank) {
  void* data = nullptr;
  VstIntPtr size = Dispatch(effGetChunk, bank ? 0 : 1, 0, &data);
  if (size <= 0 || !data) return {};
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  return std::vector<uint8_t>(bytes, bytes + size);
}

bool PluginHost::SetChunk(const std::vector<uint8_t>& chunk, bool bank) {
  // Succeeds only when the plug-in answers exactly 1.
  return Dispatch(effSetChunk, bank ? 0 : 1, VstIntPtr(chunk.size()), const_cast<uint8_t*>(chunk.data())) ==
         1;
}

std::string PluginHost::ParameterName(int index) {
  return TextOf(effGetParamName, index);
}
std::string PluginHost::ParameterLabel(int index) {
  return TextOf(effGetParamLabel, index);
}
std::string PluginHost::ParameterDisplay(int index) {
  return TextOf(effGetParamDisplay, index);
}

// Sends effGetParamDisplay as the index of a vendor-specific call, with the parameter index as
// value and the normalised value as opt. A plug-in that ignores the call leaves the zeroed buffer,
// hence an empty string.
std::string PluginHost::DisplayOfNormalised(int index, float normalised) {
  char text[kTextBuffer] = {};
  Dispatch(effVendorSpecific, effGetParamDisplay, index, text, normalised);
  text[kTextBuffer - 1] = '\0';
  return text;
}

float PluginHost::GetParameter(int index) {
  return mEffect->getParameter(mEffect, index);
}

void PluginHost::SetParameter(int index, float normalised) {
  mEffect->setParameter(mEffect, index, normalised);
}

void PluginHost::ProcessFloat(float** inputs, float** outputs, int frames) {
  mEffect->processReplacing(mEffect, inputs, outputs, frames);
}

void PluginHost::ProcessDouble(double** inputs, double** outputs, int frames) {
  // Both the callback pointer and the capability flag must be present before double buffers are
  // handed over.
  if (!mEffect->processDoubleReplacing || !(mEffect->flags & effFlagsCanDoubleReplacing)) {
    Fail(kExitPlugin, mPath + ": the plug-in cannot process double precision (--double)");
  }
  mEffect->processDoubleReplacing(mEffect, inputs, outputs, frames);
}
