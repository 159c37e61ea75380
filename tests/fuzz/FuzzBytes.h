#pragma once
// Reads typed values off the fuzzer's bytes; past the end everything reads as zero.
#include <cstddef>
#include <cstdint>
#include <cstring>

class FuzzBytes {
public:
  FuzzBytes(const uint8_t* data, size_t size) : mData(data), mSize(size) {}

  bool Empty() const { return mPos >= mSize; }
  size_t Left() const { return mSize - mPos; }
  template <typename T>
  T Take() {
    T value{};
    const size_t n = sizeof(T) < Left() ? sizeof(T) : Left();
    std::memcpy(&value, mData + mPos, n);
    mPos += n;
    return value;
  }
  // Up to `count` bytes, as they stand.
  const uint8_t* TakeBytes(size_t count, size_t& got) {
    got = count < Left() ? count : Left();
    const uint8_t* p = mData + mPos;
    mPos += got;
    return p;
  }

private:
  const uint8_t* mData;
  size_t mSize;
  size_t mPos = 0;
};
