/*
 * Checks HeapBuffer's sizing policy: page-based capacities, when a block is reallocated or given
 * back, and that contents survive growth. It also checks refusals that leave the buffer untouched,
 * null data at size zero, a minimum capacity, and zero-filled growth through GrowZeroed. SetText
 * and PointerList's range checks and teardown order are tested too. Each test starts from a fresh
 * buffer or list, so the capacities it expects follow only from its own calls.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "HeapBuffer.h"
#include "PointerList.h"

namespace {

// A requested size and the capacity expected when it is the first request on an empty buffer.
struct GrowthCase {
  int32_t size;
  int32_t capacity;
};

// A first request of exactly 4000 gets 8096, yet the next test grows an 8-byte block to 4000 and
// keeps 4000, so a first request and later growth are sized differently.
TEST(HeapBuffer, PageAwareGrowth) {
  // Capacities stop 96 bytes below a page boundary.
  for (const GrowthCase& c :
       std::vector<GrowthCase>{{1, 4000}, {8, 4000}, {3999, 4000}, {4000, 8096}, {8192, 12192}}) {
    // A new buffer for each case keeps every request a first one.
    HeapBuffer buffer;
    EXPECT_NE(buffer.SetByteSize(c.size, false), nullptr) << "size " << c.size << " should be stored";
    EXPECT_EQ(buffer.Capacity(), c.capacity) << "capacity for a first request of " << c.size << " bytes";
    EXPECT_EQ(buffer.Size(), c.size) << "size after a request of " << c.size << " bytes";
  }
}

TEST(HeapBuffer, GrowsAndShrinksOnlyWhenFarBelowCapacity) {
  HeapBuffer buffer;
  buffer.SetByteSize(8, false);
  buffer.SetByteSize(4000, false);
  EXPECT_EQ(buffer.Capacity(), 4000) << "4000 bytes still fit a capacity of 4000";
  buffer.SetByteSize(4001, false);
  EXPECT_EQ(buffer.Capacity(), 8096) << "4001 bytes reallocate";
  // Shrinking needs the new size below capacity - 4 pages: 8096 never shrinks.
  buffer.SetByteSize(12, true);
  EXPECT_EQ(buffer.Capacity(), 8096) << "a small block is kept even when shrinking is allowed";
  // 100000 bytes forces a block far larger than four pages, so the shrink below has room to
  // happen.
  buffer.SetByteSize(100000, false);
  const int32_t large = buffer.Capacity();
  buffer.SetByteSize(12, false);
  EXPECT_EQ(buffer.Capacity(), large) << "without allowShrink the block is never given back";
  buffer.SetByteSize(100000, false);
  // 12 now lies more than four pages below the large capacity, so the block drops back to 4000,
  // the first-request capacity of a small size.
  buffer.SetByteSize(12, true);
  EXPECT_EQ(buffer.Capacity(), 4000) << "a large block shrinks to the small capacity";
  EXPECT_EQ(buffer.Size(), 12) << "size after shrinking";
}

TEST(HeapBuffer, KeepsContentsAcrossGrowth) {
  HeapBuffer buffer;
  // SetByteSize returns the data pointer, writable for the new size.
  std::memcpy(buffer.SetByteSize(5, false), "hello", 5);
  buffer.SetByteSize(50000, false);
  EXPECT_EQ(std::memcmp(buffer.Data(), "hello", 5), 0) << "the first bytes survive a reallocation";
}

TEST(HeapBuffer, ZeroSizeReadsAsNull) {
  HeapBuffer buffer;
  buffer.SetByteSize(100, false);
  EXPECT_EQ(buffer.SetByteSize(0, false), nullptr) << "size 0 returns null";
  EXPECT_EQ(buffer.Data(), nullptr) << "an empty buffer has no data";
  // 4000 is what the earlier 100-byte request allocated; size 0 only hides it.
  EXPECT_EQ(buffer.Capacity(), 4000) << "the block stays allocated";
}

// The minimum is set before any allocation, so it raises even the first capacity from 4000 to
// 20000.
TEST(HeapBuffer, MinimumCapacity) {
  HeapBuffer buffer;
  buffer.SetMinimumCapacity(20000);
  buffer.SetByteSize(8, false);
  EXPECT_EQ(buffer.Capacity(), 20000) << "capacity never drops below the minimum";
  buffer.SetByteSize(30000, false);
  buffer.SetByteSize(8, true);
  // Only the lower bound is checked; where the shrink stops above it is left open.
  EXPECT_GE(buffer.Capacity(), 20000) << "shrinking stops at the minimum";
}

TEST(HeapBuffer, ImpossibleSizesFailAndChangeNothing) {
  // Negative sizes, and sizes close enough to INT_MAX that a capacity rounded up to a page could
  // not fit in int32_t.
  for (int32_t size : {-1, INT_MIN, INT_MAX, INT_MAX - 100}) {
    HeapBuffer buffer;
    std::memcpy(buffer.SetByteSize(3, false), "abc", 3);
    // allowShrink is true, so the refusal comes from the size itself and not from the shrink
    // policy.
    EXPECT_EQ(buffer.SetByteSize(size, true), nullptr) << "size " << size << " must be refused";
    EXPECT_EQ(buffer.Size(), 3) << "size unchanged after refusing " << size;
    EXPECT_EQ(buffer.Capacity(), 4000) << "capacity unchanged after refusing " << size;
    EXPECT_EQ(std::memcmp(buffer.Data(), "abc", 3), 0) << "contents unchanged after refusing " << size;
  }
}

TEST(HeapBuffer, GrowZeroedZeroesOnlyTheAddedBytes) {
  HeapBuffer buffer;
  std::memset(buffer.SetByteSize(16, false), 0xAB, 16);
  // The shrink leaves bytes 4 to 15 holding 0xAB inside the block, so GrowZeroed must clear them
  // itself.
  buffer.SetByteSize(4, false);
  EXPECT_EQ(buffer.GrowZeroed(16), 4) << "returns the previous size";
  // This pointer is still used after GrowZeroed(2), so that shrink must keep the block where it
  // is.
  const uint8_t* bytes = buffer.Data();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bytes[i], 0xAB) << "byte " << i << " was there before";
  for (int i = 4; i < 16; ++i) EXPECT_EQ(bytes[i], 0) << "byte " << i << " was added";
  EXPECT_EQ(buffer.GrowZeroed(2), 16) << "shrinking returns the previous size";
  EXPECT_EQ(buffer.Size(), 2) << "shrinking only sets the size";
  EXPECT_EQ(bytes[1], 0xAB) << "shrinking touches no byte";
}

TEST(HeapBuffer, SetText) {
  HeapBuffer buffer;
  // maxLength 0 does not cut the text: the next call stores all of "abc".
  buffer.SetText("", 0);
  EXPECT_EQ(buffer.Capacity(), 0) << "an empty text on an empty buffer allocates nothing";
  buffer.SetText("abc", 0);
  EXPECT_EQ(buffer.Size(), 4) << "text and terminator";
  EXPECT_STREQ(reinterpret_cast<const char*>(buffer.Data()), "abc") << "stored text";
  // A limit of 2 keeps two characters, and the terminator still follows them.
  buffer.SetText("abcdef", 2);
  EXPECT_STREQ(reinterpret_cast<const char*>(buffer.Data()), "ab") << "text cut to maxLength";
}

// Records its id in the shared log when destroyed, so deletion order can be seen; the log must
// outlive every Tracked.
struct Tracked {
  explicit Tracked(int id, std::vector<int>& log) : id(id), log(log) {}
  ~Tracked() { log.push_back(id); }
  int id;
  std::vector<int>& log;
};

TEST(PointerList, OutOfRangeIsNullAndTeardownRunsBackwards) {
  std::vector<int> deleted;
  PointerList<Tracked> list;
  EXPECT_EQ(list.Get(0), nullptr) << "an empty list has no element 0";
  for (int i = 0; i < 3; ++i) ASSERT_NE(list.Add(new Tracked(i, deleted)), nullptr) << "Add " << i;
  EXPECT_EQ(list.Count(), 3) << "three added";
  EXPECT_EQ(list.Get(1)->id, 1) << "elements keep their order";
  EXPECT_EQ(list.Get(-1), nullptr) << "element -1";
  EXPECT_EQ(list.Get(3), nullptr) << "element count";
  // With true the list deletes its elements; the log shows the order of deletion.
  list.ClearAndDelete(true);
  EXPECT_EQ(deleted, (std::vector<int>{2, 1, 0})) << "elements are deleted from the last to the first";
  EXPECT_EQ(list.Count(), 0) << "the list is empty afterwards";
}

}  // namespace
