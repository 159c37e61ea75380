/*
 * TestHost loads a plug-in library, creates or adopts one AEffect, and records every callback the
 * plug-in makes in calls. Callback finds the host through the effect's user field, or through
 * gCreatingHost while the entry point runs. Answer then logs the call and replies from the
 * configured strings, version, time info and events answer. The dispatch, parameter, chunk and
 * process wrappers forward to the current effect. Close sends effClose, and Create and Adopt close
 * any previous effect first.
 */
#include "TestHost.h"

#include <algorithm>
#include <cstring>

namespace {
// Calls made while the entry point runs arrive before the record's user field is set.
TestHost* gCreatingHost = nullptr;

template <typename T>
std::vector<T*> Pointers(std::vector<std::vector<T>>& buffers) {
  std::vector<T*> pointers;
  for (auto& buffer : buffers) pointers.push_back(buffer.data());
  return pointers;
}
}  // namespace

TestHost::~TestHost() {
  Close();
}

std::string TestHost::NativePath(const std::string& path) {
#ifdef _WIN32
  // Example: under a Windows build, "/tmp/a.dll" becomes "Z:\tmp\a.dll". Other paths pass through
  // unchanged.
  if (!path.empty() && path[0] == '/') {
    std::string windows = "Z:" + path;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return windows;
  }
#endif
  return path;
}

bool TestHost::Load(const std::string& path, std::string& error, bool useMain) {
  if (!mLibrary.Open(NativePath(path), error)) return false;
  // useMain selects the "main" export instead of "VSTPluginMain".
  mEntry = reinterpret_cast<VstEntryProc>(mLibrary.Symbol(useMain ? "main" : "VSTPluginMain"));
  if (!mEntry) {
    error = path + " does not export its entry point";
    return false;
  }
  return true;
}

AEffect* TestHost::CreateAnother() {
  if (!mEntry) return nullptr;
  // gCreatingHost is set only for the entry call. It is cleared straight after, so later calls
  // from an effect with no user field are answered with 0.
  gCreatingHost = this;
  AEffect* effect = mEntry(Callback);
  gCreatingHost = nullptr;
  // The effect is not stored in mEffect, so the caller must close an effect made this way.
  if (effect) effect->user = this;
  return effect;
}

AEffect* TestHost::Create() {
  Close();
  mEffect = CreateAnother();
  return mEffect;
}

void TestHost::Adopt(AEffect* effect) {
  Close();
  mEffect = effect;
  // Adopting an effect made elsewhere routes its later callbacks to this host.
  if (mEffect) mEffect->user = this;
}

void TestHost::Close() {
  if (mEffect) mEffect->dispatcher(mEffect, effClose, 0, 0, nullptr, 0.0f);
  mEffect = nullptr;
}

int TestHost::CountCalls(VstInt32 opcode) const {
  return int(
      std::count_if(calls.begin(), calls.end(), [&](const HostCall& c) { return c.opcode == opcode; }));
}

// Searches from the end, so it finds the most recent matching call. The pointer is invalidated
// once calls grows.
const HostCall* TestHost::LastCall(VstInt32 opcode) const {
  for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
    if (it->opcode == opcode) return &*it;
  }
  return nullptr;
}

VstIntPtr VST_CALL TestHost::Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                      void* ptr, float opt) {
  // The user field takes precedence. gCreatingHost is only the fallback for calls made before the
  // entry point returns.
  TestHost* host = (effect && effect->user) ? static_cast<TestHost*>(effect->user) : gCreatingHost;
  return host ? host->Answer(opcode, index, value, ptr, opt) : 0;
}

VstIntPtr TestHost::Answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  HostCall call;
  call.opcode = opcode;
  call.index = index;
  call.value = value;
  call.opt = opt;
  call.hadPtr = ptr != nullptr;
  VstIntPtr answer = 0;
  auto writeText = [&](const std::string& text) {
    if (!ptr) return;
    // The published limit for vendor and product strings is 64 bytes.
    const size_t length = std::min<size_t>(text.size(), 63);
    std::memcpy(ptr, text.data(), length);
    static_cast<char*>(ptr)[length] = 0;
    // The recorded text is the truncated copy: a 70-character string is logged and written as 63
    // characters plus a NUL.
    call.text = std::string(text, 0, length);
    answer = 1;
  };
  switch (opcode) {
    case audioMasterVersion: answer = 2400; break;
    case audioMasterGetProductString: writeText(productString); break;
    case audioMasterGetVendorString: writeText(vendorString); break;
    case audioMasterGetVendorVersion: answer = vendorVersion; break;
    // Hands out a pointer to this host's own timeInfo member.
    case audioMasterGetTime: answer = provideTimeInfo ? reinterpret_cast<VstIntPtr>(&timeInfo) : 0; break;
    case audioMasterProcessEvents:
      if (const VstEvents* events = static_cast<const VstEvents*>(ptr)) {
        for (VstInt32 i = 0; i < events->numEvents; ++i) {
          // Each event is copied as a plain VstEvent, and null slots are skipped.
          if (events->events[i]) call.events.push_back(*events->events[i]);
        }
      }
      answer = processEventsAnswer;
      break;
    default: break;
  }
  calls.push_back(call);
  return answer;
}

VstIntPtr TestHost::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  // With no effect, every dispatch answers 0.
  return mEffect ? mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt) : 0;
}

std::string TestHost::TextOf(VstInt32 opcode, VstInt32 index, VstIntPtr value, float opt, VstIntPtr* result) {
  char buffer[256];
  // The buffer is filled with '#' and its last byte set to NUL. If the plug-in writes nothing, the
  // result is 255 '#' characters; otherwise it is the text up to the first NUL.
  std::memset(buffer, '#', sizeof buffer);
  buffer[sizeof buffer - 1] = 0;
  const VstIntPtr answer = Dispatch(opcode, index, value, buffer, opt);
  if (result) *result = answer;
  return std::string(buffer);
}

float TestHost::GetParameter(VstInt32 index) {
  return mEffect ? mEffect->getParameter(mEffect, index) : 0.0f;
}

void TestHost::SetParameter(VstInt32 index, float value) {
  if (mEffect) mEffect->setParameter(mEffect, index, value);
}

std::vector<uint8_t> TestHost::GetChunk(bool bank, VstIntPtr* result) {
  void* data = nullptr;
  const VstIntPtr size = Dispatch(effGetChunk, bank ? 0 : 1, 0, &data);
  if (result) *result = size;
  if (size <= 0 || !data) return {};
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  return std::vector<uint8_t>(bytes, bytes + size);
}

VstIntPtr TestHost::SetChunk(bool bank, const std::vector<uint8_t>& bytes) {
  // The dispatcher takes a non-const pointer, so the caller's bytes are passed directly, without a
  // copy.
  return Dispatch(effSetChunk, bank ? 0 : 1, VstIntPtr(bytes.size()), const_cast<uint8_t*>(bytes.data()));
}

void TestHost::ProcessAdding(FloatBuffers& inputs, FloatBuffers& outputs, VstInt32 frames) {
  auto in = Pointers(inputs);
  auto out = Pointers(outputs);
  // An effect must exist; unlike Dispatch, this does not check mEffect. The pointer arrays refer
  // to the buffers, which must not be resized during the call.
  mEffect->process(mEffect, in.data(), out.data(), frames);
}

void TestHost::ProcessReplacing(FloatBuffers& inputs, FloatBuffers& outputs, VstInt32 frames) {
  auto in = Pointers(inputs);
  auto out = Pointers(outputs);
  mEffect->processReplacing(mEffect, in.data(), out.data(), frames);
}

void TestHost::ProcessDouble(DoubleBuffers& inputs, DoubleBuffers& outputs, VstInt32 frames) {
  auto in = Pointers(inputs);
  auto out = Pointers(outputs);
  mEffect->processDoubleReplacing(mEffect, in.data(), out.data(), frames);
}
