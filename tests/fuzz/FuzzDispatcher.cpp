// Sequences of host calls on one instance, put back to its defaults before each sequence
// (building an instance warms two amps up, too slow to do for every input): any dispatcher request with any
// index, value, option and text within the records' contracts, parameter changes to any value, event lists,
// and process calls of any frame count (up to 4096) with any sample values, in all three process modes. Every
// process call must give finite output.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzBytes.h"
#include "FuzzPlugin.h"

namespace {
constexpr int kMaxCalls = 48;
constexpr int kMaxFrames = 4096;

void Dispatch(AEffect* e, FuzzBytes& in) {
  const VstInt32 opcode = in.Take<uint8_t>() % 80;
  // The instance lives on; events have their own call; opening the editor needs a real
  // parent window.
  if (opcode == effClose || opcode == effProcessEvents || opcode == effEditOpen) return;
  const VstInt32 index = in.Take<int32_t>();
  VstIntPtr value = in.Take<int32_t>();
  const float opt = in.Take<float>();
  const uint8_t flags = in.Take<uint8_t>();
  // What ptr (and for two requests value) points at: host memory filled from the input,
  // text ending in a NUL.
  alignas(16) static char text[1024], record[1024];
  std::memset(text, 0, sizeof text);
  std::memset(record, 0, sizeof record);
  size_t n = 0;
  const uint8_t* bytes = in.TakeBytes(in.Take<uint8_t>(), n);
  std::memcpy(text, bytes, n);
  std::memcpy(record, bytes, n);
  if (opcode == effSetSpeakerArrangement || opcode == effGetSpeakerArrangement)
    value = (flags & 2) ? 0 : reinterpret_cast<VstIntPtr>(record);
  if (opcode == effSetChunk) value = VstIntPtr(n);
  void* ptr = (flags & 1) ? nullptr : text;
  FuzzDispatch(e, opcode, index, value, ptr, opt);
}

void SendEvents(AEffect* e, FuzzBytes& in) {
  const int count = in.Take<uint8_t>() % 9;
  std::vector<VstMidiEvent> midi(count ? count : 1);
  std::vector<char> list(sizeof(VstEvents) + sizeof(VstEvent*) * count);
  VstEvents* events = reinterpret_cast<VstEvents*>(list.data());
  events->numEvents = count;
  // the event pointers start at the record's array and run on past it, as hosts lay them out
  VstEvent** slots = events->events;
  for (int i = 0; i < count; ++i) {
    size_t got = 0;
    const uint8_t* bytes = in.TakeBytes(sizeof(VstMidiEvent), got);
    std::memset(&midi[i], 0, sizeof midi[i]);
    std::memcpy(&midi[i], bytes, got);
    midi[i].byteSize = VstInt32(sizeof(VstMidiEvent));
    slots[i] = (midi[i].flags & 0x100) ? nullptr : reinterpret_cast<VstEvent*>(&midi[i]);
  }
  FuzzDispatch(e, effProcessEvents, 0, 0, events);
}

template <typename Sample>
void Process(AEffect* e, FuzzBytes& in, int mode) {
  const int frames = in.Take<int16_t>() % (kMaxFrames + 1);
  const int length = frames > 0 ? frames : 1;
  std::vector<Sample> a(length), b(length), outL(length, 0), outR(length, 0);
  // a short pattern of any values, repeated
  Sample pattern[8];
  for (Sample& s : pattern) s = in.Take<Sample>();
  for (int i = 0; i < length; ++i) {
    a[i] = pattern[i % 8];
    b[i] = pattern[(i * 3 + 1) % 8];
  }
  Sample* inputs[2] = {a.data(), b.data()};
  Sample* outputs[2] = {outL.data(), outR.data()};
  if constexpr (sizeof(Sample) == sizeof(double)) {
    e->processDoubleReplacing(e, inputs, outputs, frames);
  } else if (mode == 0) {
    e->processReplacing(e, inputs, outputs, frames);
  } else {
    e->process(e, inputs, outputs, frames);
  }
  if (frames > 0) {
    RequireFinite(outL.data(), frames);
    RequireFinite(outR.data(), frames);
  }
}

// Back to a freshly opened instance's settings: state, rate, block size, channels, on.
void Reset(AEffect* e, std::vector<unsigned char>& defaults) {
  FuzzDispatch(e, effMainsChanged, 0, 0);
  FuzzDispatch(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
  FuzzDispatch(e, effSetBlockSize, 0, 1024);
  VstSpeakerArrangement two{};
  two.numChannels = 2;
  FuzzDispatch(e, effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&two), &two);
  FuzzDispatch(e, effSetChunk, 0, VstIntPtr(defaults.size()), defaults.data());
  FuzzDispatch(e, effMainsChanged, 0, 1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static AEffect* e = nullptr;
  static std::vector<unsigned char> defaults;
  if (!e) {
    e = CreateFuzzedPlugin();
    if (!e) std::abort();
    FuzzDispatch(e, effOpen);
    defaults = SavedChunk(e, true);
    if (defaults.empty()) std::abort();
  }
  Reset(e, defaults);
  FuzzBytes in(data, size);
  for (int call = 0; call < kMaxCalls && !in.Empty(); ++call) {
    switch (in.Take<uint8_t>() % 8) {
      case 0:
      case 1: Dispatch(e, in); break;
      case 2: e->setParameter(e, in.Take<int32_t>() % 16, in.Take<float>()); break;
      case 3: e->getParameter(e, in.Take<int32_t>() % 16); break;
      case 4: SendEvents(e, in); break;
      case 5: Process<float>(e, in, 0); break;
      case 6: Process<float>(e, in, 1); break;
      case 7: Process<double>(e, in, 0); break;
    }
  }
  return 0;
}
