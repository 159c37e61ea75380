// What hosts rely on beyond the single calls: the chunk handed out stays as it was until
// the next request of its kind, and event lists of any length are walked.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "PluginBinaries.h"

namespace {
class HostContract : public ::testing::TestWithParam<const char*> {};
}  // namespace

// A host may encode a saved state from our block while another thread restores one.
TEST_P(HostContract, ChunkHandedOutStaysUntilTheNextRequestOfItsKind) {
  auto host = OpenPlugin(GetParam());
  ASSERT_TRUE(host);
  for (int p = 0; p < 11; ++p) host->SetParameter(p, 0.25f);
  const std::vector<uint8_t> other = host->GetChunk(true);
  for (int p = 0; p < 11; ++p) host->SetParameter(p, 0.75f);
  for (VstInt32 kind : {0, 1}) {
    void* data = nullptr;
    const VstIntPtr size = host->Dispatch(effGetChunk, kind, 0, &data);
    ASSERT_GT(size, 0);
    const std::vector<uint8_t> copy(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    ASSERT_EQ(host->SetChunk(true, other), 1);
    ASSERT_EQ(host->SetChunk(false, other), 1);
    EXPECT_EQ(std::memcmp(data, copy.data(), copy.size()), 0)
        << (kind ? "program" : "bank") << " chunk was written";
    ASSERT_EQ(host->SetChunk(true, copy), 1);  // back to the 0.75 state
  }
}

// Hosts send as many events as they have, past the two slots the record declares.
TEST_P(HostContract, EventListsOfAnyLength) {
  auto host = OpenPlugin(GetParam());
  ASSERT_TRUE(host);
  constexpr int kCount = 5;
  VstEvent events[kCount] = {};
  std::vector<char> storage(sizeof(VstEvents) + kCount * sizeof(VstEvent*));
  VstEvents* list = reinterpret_cast<VstEvents*>(storage.data());
  list->numEvents = kCount;
  VstEvent** slots = list->events;
  for (int i = 0; i < kCount; ++i) {
    events[i].type = 6;  // not MIDI: handed back to the host
    events[i].byteSize = VstInt32(sizeof(VstEvent));
    events[i].deltaFrames = i;
    slots[i] = &events[i];
  }
  host->ClearCalls();
  EXPECT_EQ(host->Dispatch(effProcessEvents, 0, 0, list), 1);
  EXPECT_EQ(host->CountCalls(audioMasterProcessEvents), kCount) << "every event is handed on";
}

INSTANTIATE_TEST_SUITE_P(Voicings, HostContract, ::testing::Values("Lum", "Dar"));
