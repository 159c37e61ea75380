/*
 * Declares the records, callback signatures, opcodes and flag bits that a host and a plug-in
 * exchange across the VST 2.4 binary boundary. The only executable code is the constexpr VstFourCC
 * helper. AEffect is the central record: it holds the plug-in's function pointers, counts and
 * flags. The host sends VstDispatcherOpcode values through its dispatcher, and the plug-in calls
 * back through an audioMasterCallback with VstHostOpcode values. Every numeric value, size and
 * field offset here is part of the binary interface, so reordering, resizing or renumbering
 * anything breaks compatibility with binaries built elsewhere.
 */
#pragma once
// The project's own definitions of the VST 2.4 binary interface: records, opcodes and
// constants. Layouts use the platform's natural alignment; the static_asserts below pin
// them for x86_64 and i686.
#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
// Only 32-bit Windows needs an explicit convention, because each x86_64 target has a single
// calling convention and the macro expands to nothing there. Every function-pointer type below
// uses it, so both sides agree on argument passing and cleanup.
#define VST_CALL __cdecl
#else
#define VST_CALL
#endif

// The forward declaration is needed because the callback types below take AEffect* before the
// struct is defined.
struct AEffect;

using VstInt32 = int32_t;
using VstIntPtr = intptr_t;

using audioMasterCallback = VstIntPtr(VST_CALL*)(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                 VstIntPtr value, void* ptr, float opt);
using AEffectDispatcherProc = VstIntPtr(VST_CALL*)(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                   VstIntPtr value, void* ptr, float opt);
using AEffectProcessProc = void(VST_CALL*)(AEffect* effect, float** inputs, float** outputs, VstInt32 frames);
using AEffectProcessDoubleProc = void(VST_CALL*)(AEffect* effect, double** inputs, double** outputs,
                                                 VstInt32 frames);
using AEffectSetParameterProc = void(VST_CALL*)(AEffect* effect, VstInt32 index, float value);
using AEffectGetParameterProc = float(VST_CALL*)(AEffect* effect, VstInt32 index);

// The signature of both exported entry points.
using VstEntryProc = AEffect*(VST_CALL*)(audioMasterCallback host);

constexpr VstInt32 kEffectMagic = 0x56737450;  // 'VstP'

// Four characters packed first-character-most-significant ('Vq7L').
constexpr VstInt32 VstFourCC(char a, char b, char c, char d) {
  // Each char goes through uint8_t first so a negative char cannot sign-extend into the upper
  // bytes. For example, VstFourCC('a','b','c','d') yields 0x61626364, and a first char of 0x80 or
  // above gives a negative result.
  return VstInt32(uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 |
                  uint32_t(uint8_t(d)));
}

// Natural alignment fixes the layout. On x86_64, magic takes bytes 0 to 4 and four padding bytes
// follow. The four pointers then fill 8 to 40.
struct AEffect {
  VstInt32 magic;
  AEffectDispatcherProc dispatcher;
  AEffectProcessProc process;  // accumulating
  AEffectSetParameterProc setParameter;
  AEffectGetParameterProc getParameter;
  // The five int32 counts and flags are contiguous. On x86_64 this puts flags at 56, and four
  // padding bytes move resvd1 to 64.
  VstInt32 numPrograms;
  VstInt32 numParams;
  VstInt32 numInputs;
  VstInt32 numOutputs;
  VstInt32 flags;
  // These two fields are pointer-sized, so they shift every later offset between targets: 64 and
  // 72 on x86_64, 40 and 44 on i686.
  VstIntPtr resvd1;
  VstIntPtr resvd2;
  VstInt32 initialDelay;
  VstInt32 realQualities;
  VstInt32 offQualities;
  // On x86_64, ioRatio fills bytes 92 to 96, which leaves object 8-aligned at 96 with no padding.
  float ioRatio;
  void* object;  // the plug-in instance
  void* user;    // the host's
  VstInt32 uniqueID;
  VstInt32 version;
  AEffectProcessProc processReplacing;
  AEffectProcessDoubleProc processDoubleReplacing;
  // Pads the record to a fixed total: 136 + 56 = 192 bytes on x86_64 and 88 + 56 = 144 on i686.
  char future[56];
};

// Each value is a single bit, so flags combine with OR. For example, effFlagsCanReplacing |
// effFlagsProgramChunks is 0x30.
enum VstEffectFlags : VstInt32 {
  effFlagsHasEditor = 0x1,
  effFlagsCanMono = 0x8,
  effFlagsCanReplacing = 0x10,
  effFlagsProgramChunks = 0x20,
  effFlagsIsSynth = 0x100,
  effFlagsNoSoundInStop = 0x200,
  effFlagsCanDoubleReplacing = 0x1000,
};

// Fields are in top, left, bottom, right order, so a width is right minus left. Four int16 values
// make 8 bytes.
struct ERect {
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};

// Eight doubles (64 bytes) followed by six int32 values (24 bytes) make 88. That total is a
// multiple of 8, so no padding is added on either target.
struct VstTimeInfo {
  double samplePos;
  double sampleRate;
  double nanoSeconds;
  double ppqPos;
  double tempo;
  double barStartPos;
  double cycleStartPos;
  double cycleEndPos;
  VstInt32 timeSigNumerator;
  VstInt32 timeSigDenominator;
  VstInt32 smpteOffset;
  VstInt32 smpteFrameRate;
  VstInt32 samplesToNextClock;
  VstInt32 flags;
};

// Single bits that share the flags field of VstTimeInfo. Some describe transport state and others
// mark which fields were filled in.
enum VstTimeInfoFlags : VstInt32 {
  kVstTransportChanged = 0x1,
  kVstTransportPlaying = 0x2,
  kVstTransportCycleActive = 0x4,
  kVstTransportRecording = 0x8,
  kVstAutomationWriting = 0x40,
  kVstAutomationReading = 0x80,
  kVstNanosValid = 0x100,
  kVstPpqPosValid = 0x200,
  kVstTempoValid = 0x400,
  kVstBarsValid = 0x800,
  kVstCyclePosValid = 0x1000,
  kVstTimeSigValid = 0x2000,
  kVstSmpteValid = 0x4000,
  kVstClockValid = 0x8000,
};

// Four int32 values plus 16 data bytes make 32 bytes. This matches VstMidiEvent exactly, so either
// record can sit behind a VstEvent pointer and type tells them apart.
struct VstEvent {
  VstInt32 type;
  VstInt32 byteSize;
  VstInt32 deltaFrames;
  VstInt32 flags;
  char data[16];
};

constexpr VstInt32 kVstMidiType = 1;

// Six int32 values occupy bytes 0 to 24. midiData then takes 24 to 28, and the four single chars
// complete the 32 bytes.
struct VstMidiEvent {
  VstInt32 type;      // kVstMidiType
  VstInt32 byteSize;  // sizeof(VstMidiEvent)
  VstInt32 deltaFrames;
  VstInt32 flags;
  VstInt32 noteLength;
  VstInt32 noteOffset;
  char midiData[4];
  char detune;
  char noteOffVelocity;
  char reserved1;
  char reserved2;
};

// Variable length: numEvents entries in events.
struct VstEvents {
  // On x86_64, four padding bytes follow numEvents so the pointer-sized reserved field sits at 8.
  VstInt32 numEvents;
  VstIntPtr reserved;
  // sizeof(VstEvents) covers only two pointers. A block for n events needs offsetof(VstEvents,
  // events) + n * sizeof(VstEvent*) bytes, for example 16 + 5 * 8 = 56 on x86_64.
  VstEvent* events[2];
};

// These bits are ORed into VstPinProperties::flags.
enum VstPinFlags : VstInt32 {
  kVstPinIsActive = 0x1,
  kVstPinIsStereo = 0x2,
  kVstPinUseSpeaker = 0x4,
};

// 64 + 4 + 4 + 8 + 48 = 128 bytes. label and shortLabel are fixed-size buffers.
struct VstPinProperties {
  char label[64];
  VstInt32 flags;
  VstInt32 arrangementType;
  char shortLabel[8];
  char future[48];
};

// Four floats (16 bytes), name (64), type (4) and future (28) make 112 bytes.
struct VstSpeakerProperties {
  float azimuth;
  float elevation;
  float radius;
  float reserved;
  char name[64];
  VstInt32 type;
  char future[28];
};

// The speakers array is fixed at eight entries, so the size is 8 + 8 * 112 = 904 bytes.
struct VstSpeakerArrangement {
  VstInt32 type;
  VstInt32 numChannels;
  VstSpeakerProperties speakers[8];
};

// Four int32 values plus the 64-byte name make 80 bytes.
struct MidiKeyName {
  VstInt32 thisProgramIndex;
  VstInt32 thisKeyNumber;
  char keyName[64];
  VstInt32 reserved;
  VstInt32 flags;
};

constexpr VstInt32 kPlugCategEffect = 1;

// Dispatcher opcodes (host to plug-in).
enum VstDispatcherOpcode : VstInt32 {
  // The values run contiguously from 0 to 77, and each number is fixed by the interface.
  effOpen = 0,
  effClose = 1,
  effSetProgram = 2,
  effGetProgram = 3,
  effSetProgramName = 4,
  effGetProgramName = 5,
  effGetParamLabel = 6,
  effGetParamDisplay = 7,
  effGetParamName = 8,
  effGetVu = 9,
  effSetSampleRate = 10,
  effSetBlockSize = 11,
  effMainsChanged = 12,
  effEditGetRect = 13,
  effEditOpen = 14,
  effEditClose = 15,
  effEditDraw = 16,
  effEditMouse = 17,
  effEditKey = 18,
  effEditIdle = 19,
  effEditTop = 20,
  effEditSleep = 21,
  effIdentify = 22,
  effGetChunk = 23,
  effSetChunk = 24,
  effProcessEvents = 25,
  effCanBeAutomated = 26,
  effString2Parameter = 27,
  effGetNumProgramCategories = 28,
  effGetProgramNameIndexed = 29,
  effCopyProgram = 30,
  effConnectInput = 31,
  effConnectOutput = 32,
  effGetInputProperties = 33,
  effGetOutputProperties = 34,
  effGetPlugCategory = 35,
  effGetCurrentPosition = 36,
  effGetDestinationBuffer = 37,
  effOfflineNotify = 38,
  effOfflinePrepare = 39,
  effOfflineRun = 40,
  effProcessVarIo = 41,
  effSetSpeakerArrangement = 42,
  effSetBlockSizeAndSampleRate = 43,
  effSetBypass = 44,
  effGetEffectName = 45,
  effGetErrorText = 46,
  effGetVendorString = 47,
  effGetProductString = 48,
  effGetVendorVersion = 49,
  effVendorSpecific = 50,
  effCanDo = 51,
  effGetTailSize = 52,
  effIdle = 53,
  effGetIcon = 54,
  effSetViewPosition = 55,
  effGetParameterProperties = 56,
  effKeysRequired = 57,
  effGetVstVersion = 58,
  effEditKeyDown = 59,
  effEditKeyUp = 60,
  effSetEditKnobMode = 61,
  effGetMidiProgramName = 62,
  effGetCurrentMidiProgram = 63,
  effGetMidiProgramCategory = 64,
  effHasMidiProgramsChanged = 65,
  effGetMidiKeyName = 66,
  effBeginSetProgram = 67,
  effEndSetProgram = 68,
  effGetSpeakerArrangement = 69,
  effShellGetNextPlugin = 70,
  effStartProcess = 71,
  effStopProcess = 72,
  effSetTotalSampleToProcess = 73,
  effSetPanLaw = 74,
  effBeginLoadBank = 75,
  effBeginLoadProgram = 76,
  effSetProcessPrecision = 77,
};

// Host callback opcodes (plug-in to host).
enum VstHostOpcode : VstInt32 {
  // Only these host opcodes are named, and their values are not contiguous. Any other number in a
  // callback has no name here.
  audioMasterAutomate = 0,
  audioMasterVersion = 1,
  audioMasterWantMidi = 6,
  audioMasterGetTime = 7,
  audioMasterProcessEvents = 8,
  audioMasterIOChanged = 13,
  audioMasterSizeWindow = 15,
  audioMasterGetSampleRate = 16,
  audioMasterGetBlockSize = 17,
  audioMasterGetVendorString = 32,
  audioMasterGetProductString = 33,
  audioMasterGetVendorVersion = 34,
  audioMasterCanDo = 37,
  audioMasterBeginEdit = 43,
  audioMasterEndEdit = 44,
};

// Published text limits; the plug-in's own fields may be longer (see the binding).
constexpr int kVstMaxParamStrLen = 8;
constexpr int kVstMaxProgNameLen = 24;
constexpr int kVstMaxEffectNameLen = 32;
constexpr int kVstMaxVendorStrLen = 64;
constexpr int kVstMaxProductStrLen = 64;

// Layout checks for every target built: Linux x86_64, Windows x86_64, Windows i686.
#if defined(__x86_64__) || defined(_M_X64)
static_assert(sizeof(AEffect) == 192, "AEffect is 192 bytes on x86_64");
// Pointers are 8 bytes on x86_64, which gives the offsets traced in the AEffect comments above.
static_assert(offsetof(AEffect, dispatcher) == 8, "AEffect::dispatcher");
static_assert(offsetof(AEffect, numPrograms) == 40, "AEffect::numPrograms");
static_assert(offsetof(AEffect, flags) == 56, "AEffect::flags");
static_assert(offsetof(AEffect, resvd1) == 64, "AEffect::resvd1");
static_assert(offsetof(AEffect, initialDelay) == 80, "AEffect::initialDelay");
static_assert(offsetof(AEffect, ioRatio) == 92, "AEffect::ioRatio");
static_assert(offsetof(AEffect, object) == 96, "AEffect::object");
static_assert(offsetof(AEffect, user) == 104, "AEffect::user");
static_assert(offsetof(AEffect, uniqueID) == 112, "AEffect::uniqueID");
static_assert(offsetof(AEffect, version) == 116, "AEffect::version");
static_assert(offsetof(AEffect, processReplacing) == 120, "AEffect::processReplacing");
static_assert(offsetof(AEffect, processDoubleReplacing) == 128, "AEffect::processDoubleReplacing");
static_assert(offsetof(AEffect, future) == 136, "AEffect::future");
static_assert(sizeof(VstEvents) == 32, "VstEvents is 32 bytes on x86_64");
static_assert(offsetof(VstEvents, events) == 16, "VstEvents::events");
#elif defined(__i386__) || defined(_M_IX86)
// With 4-byte pointers and 4-byte alignment there is no padding on i686. Every field follows
// directly, so for example the four pointers end at 20, where numPrograms begins.
static_assert(sizeof(AEffect) == 144, "AEffect is 144 bytes on i686");
static_assert(offsetof(AEffect, dispatcher) == 4, "AEffect::dispatcher");
static_assert(offsetof(AEffect, numPrograms) == 20, "AEffect::numPrograms");
static_assert(offsetof(AEffect, flags) == 36, "AEffect::flags");
static_assert(offsetof(AEffect, resvd1) == 40, "AEffect::resvd1");
static_assert(offsetof(AEffect, initialDelay) == 48, "AEffect::initialDelay");
static_assert(offsetof(AEffect, ioRatio) == 60, "AEffect::ioRatio");
static_assert(offsetof(AEffect, object) == 64, "AEffect::object");
static_assert(offsetof(AEffect, user) == 68, "AEffect::user");
static_assert(offsetof(AEffect, uniqueID) == 72, "AEffect::uniqueID");
static_assert(offsetof(AEffect, version) == 76, "AEffect::version");
static_assert(offsetof(AEffect, processReplacing) == 80, "AEffect::processReplacing");
static_assert(offsetof(AEffect, processDoubleReplacing) == 84, "AEffect::processDoubleReplacing");
static_assert(offsetof(AEffect, future) == 88, "AEffect::future");
static_assert(sizeof(VstEvents) == 16, "VstEvents is 16 bytes on i686");
static_assert(offsetof(VstEvents, events) == 8, "VstEvents::events");
#else
#error "VST layouts are checked for x86_64 and i686 only"
#endif

// None of these records contains a pointer-sized field, so their sizes and offsets are the same on
// every target and are checked once.
static_assert(sizeof(ERect) == 8, "ERect");
static_assert(sizeof(VstTimeInfo) == 88, "VstTimeInfo");
static_assert(offsetof(VstTimeInfo, tempo) == 32, "VstTimeInfo::tempo");
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64, "VstTimeInfo::timeSigNumerator");
static_assert(offsetof(VstTimeInfo, flags) == 84, "VstTimeInfo::flags");
static_assert(sizeof(VstEvent) == 32, "VstEvent");
static_assert(sizeof(VstMidiEvent) == 32, "VstMidiEvent");
static_assert(offsetof(VstMidiEvent, deltaFrames) == 8, "VstMidiEvent::deltaFrames");
static_assert(offsetof(VstMidiEvent, midiData) == 24, "VstMidiEvent::midiData");
static_assert(sizeof(VstPinProperties) == 128, "VstPinProperties");
static_assert(offsetof(VstPinProperties, flags) == 64, "VstPinProperties::flags");
static_assert(sizeof(VstSpeakerProperties) == 112, "VstSpeakerProperties");
static_assert(sizeof(VstSpeakerArrangement) == 904, "VstSpeakerArrangement");
static_assert(offsetof(VstSpeakerArrangement, numChannels) == 4, "VstSpeakerArrangement::numChannels");
static_assert(sizeof(MidiKeyName) == 80, "MidiKeyName");
static_assert(offsetof(MidiKeyName, keyName) == 8, "MidiKeyName::keyName");
