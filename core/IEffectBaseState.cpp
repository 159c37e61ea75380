// State chunks and presets of IEffectBase.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "IEffectBase.h"
#include "TextCopy.h"
#include "Trace.h"

// Appends every parameter's plain value as a double, in index order. It stops at the first failed
// write and returns false, which can leave a partial list in the chunk.
bool IEffectBase::SerializeParams(IStateChunk& chunk) {
  ScopedLock hold(mLock);
  for (int i = 0; i < ParamCount(); ++i) {
    if (!chunk.PutDouble(ParamAt(i)->mValue)) return false;
  }
  return true;
}

// Reads values in the order SerializeParams wrote them. GetDouble returns the next position, and a
// negative position ends the loop. Every parameter is then announced through OnParameterChanged,
// even after a failed read. The return value is the position after the last read, or a negative
// value.
int IEffectBase::UnserializeParams(const IStateChunk& chunk, int position) {
  ScopedLock hold(mLock);
  for (int i = 0; i < ParamCount() && position >= 0; ++i) {
    IParameter* param = ParamAt(i);
    TracePoint("IEffectBase::UnserializeParams", __LINE__, "%d %s", i, param->Name());
    double v = 0.0;
    position = chunk.GetDouble(&v, position);
    // A NaN would pass the clamp and reach the model; it counts as a missing value.
    if (std::isnan(v)) v = 0.0;
    // Stored values are forced into range: with minimum 0 and maximum 1, a stored 1.7 becomes 1.
    if (v < param->mMinimum)
      v = param->mMinimum;
    else if (v > param->mMaximum)
      v = param->mMaximum;
    param->mValue = v;
  }
  for (int i = 0; i < ParamCount(); ++i) OnParameterChanged(i);
  return position;
}

void IEffectBase::WriteChunkHeader(IStateChunk& chunk) {
  // Empties the chunk first, so the header must be written before the parameters; any bytes
  // already in the chunk are discarded.
  chunk.SetByteSize(0, true);
  chunk.PutInt32(kChunkMagic);
  chunk.PutInt32(kChunkVersion);
}

// Without the magic value, *position is left where it was and 0 is returned. Otherwise *position
// is advanced past both integers and the version is returned, or 0 when the version read fails.
int32_t IEffectBase::ReadChunkHeader(const IStateChunk& chunk, int* position) {
  int32_t magic = 0;
  const int next = chunk.GetInt32(&magic, *position);
  // A chunk without the magic is a bare state without header.
  if (next < 0 || magic != kChunkMagic) return 0;
  int32_t version = 0;
  *position = chunk.GetInt32(&version, next);
  return *position < 0 ? 0 : version;
}

void IEffectBase::AddPresetSlot(int number) {
  PresetSlot* slot = new PresetSlot;
  // Unfilled slots are named by their number: slot 3 becomes "- 3 -".
  std::snprintf(slot->name, sizeof slot->name, "- %d -", number);
  if (!mPresets.Add(slot)) delete slot;
}

// Each of the count rounds fills the first unfilled slot with the current values. Rounds beyond
// the number of free slots do nothing.
void IEffectBase::StoreDefaultPresets(const char* name, int count) {
  for (int n = 0; n < count; ++n) {
    for (int i = 0; i < PresetCount(); ++i) {
      PresetSlot* slot = mPresets.Get(i);
      if (slot->filled) continue;
      slot->filled = true;
      CopyText(slot->name, name ? name : "Default", sizeof slot->name);
      SerializeParams(slot->chunk);
      break;
    }
  }
}

void IEffectBase::EnsureOnePreset() {
  if (PresetCount() > 0) return;
  AddPresetSlot(1);
  StoreDefaultPresets(nullptr, 1);
}

// A filled slot counts as loaded only when reading ends past position 0, so a plug-in with no
// parameters, or a failed read, returns false. Either way the current preset stays unchanged.
bool IEffectBase::LoadPreset(int index) {
  PresetSlot* slot = mPresets.Get(index);
  if (!slot) return false;
  bool loaded;
  if (slot->filled) {
    loaded = UnserializeParams(slot->chunk, 0) > 0;
  } else {
    // An unfilled slot takes the current values as a new user preset.
    slot->filled = true;
    NextUserPresetName(slot->name);
    loaded = SerializeParams(slot->chunk);
  }
  if (loaded) {
    mCurrentPreset = index;
    RefreshEditorValues();
  }
  return loaded;
}

void IEffectBase::UpdateCurrentPreset(const char* name) {
  PresetSlot* slot = mPresets.Get(mCurrentPreset);
  if (!slot) return;
  // The chunk is emptied before serializing, so the slot holds exactly the current values. An
  // empty or null name keeps the slot's old name.
  slot->chunk.SetByteSize(0, true);
  SerializeParams(slot->chunk);
  if (name && name[0]) CopyText(slot->name, name, sizeof slot->name);
}

// The number is one more than the count of names containing "user preset": with two such names,
// the result is "user preset 3".
void IEffectBase::NextUserPresetName(char* out) {
  int count = 0;
  for (int i = 0; i < PresetCount(); ++i) {
    if (std::strstr(mPresets.Get(i)->name, "user preset")) ++count;
  }
  std::snprintf(out, PresetSlot::kNameSize, "%s %d", "user preset", count + 1);
}

const char* IEffectBase::PresetName(int index) const {
  const PresetSlot* slot = mPresets.Get(index);
  return slot ? slot->name : "";
}

bool IEffectBase::PresetFilled(int index) const {
  const PresetSlot* slot = mPresets.Get(index);
  return slot && slot->filled;
}

void IEffectBase::SetPresetName(int index, const char* name) {
  PresetSlot* slot = mPresets.Get(index);
  if (slot) CopyText(slot->name, name, sizeof slot->name);
}
