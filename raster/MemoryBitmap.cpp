/*
 * Implements a heap-backed RasterBitmap whose pixel buffer comes from malloc and may be larger
 * than the current size, so that shrinking and regrowing can avoid reallocation. It also provides
 * PixelAt, a bounds-checked read that works on any RasterBitmap.
 */
#include "MemoryBitmap.h"

#include <cstdlib>

// The size fields are set only when allocation succeeds, so callers such as PrepareTarget detect
// failure through Width, Height or Bits.
MemoryBitmap::MemoryBitmap(int w, int h) {
  int64_t bytes = BitmapByteSize(w, h);
  if (bytes > 0) {
    mBits = static_cast<uint32_t*>(std::malloc(size_t(bytes)));
    if (mBits) {
      mWidth = w;
      mHeight = h;
      mCapacity = int(bytes);
    }
  }
}

MemoryBitmap::~MemoryBitmap() {
  std::free(mBits);
}

bool MemoryBitmap::Resize(int w, int h) {
  // Returns false only when the size is unchanged. Otherwise it returns true, even if the memory
  // could not be obtained; in that case all three fields end at zero. Old pixel bytes are kept,
  // not rearranged.
  if (w == mWidth && h == mHeight) return false;
  mWidth = w;
  mHeight = h;
  int64_t needed = BitmapByteSize(w, h);
  if (needed > 0) {
    if (!mBits) {
      mCapacity = int(needed);
      mBits = static_cast<uint32_t*>(std::malloc(size_t(needed)));
    } else if (mCapacity < needed) {
      // Growing adds 25 percent headroom, so 1000 bytes needed reserves 1250, unless the headroom
      // would pass kMaxBitmapBytes. Shrinking keeps the larger block.
      int64_t grown = needed + needed / 4;
      if (grown > kMaxBitmapBytes) grown = needed;
      void* bigger = std::realloc(mBits, size_t(grown));
      if (bigger) {
        mBits = static_cast<uint32_t*>(bigger);
        mCapacity = int(grown);
      } else {
        // When realloc fails, the old block is released and a block of exactly the needed size is
        // tried instead.
        std::free(mBits);
        mCapacity = int(needed);
        mBits = static_cast<uint32_t*>(std::malloc(size_t(needed)));
      }
    }
  } else {
    std::free(mBits);
    mBits = nullptr;
  }
  if (!mBits) {
    mWidth = mHeight = 0;
    mCapacity = 0;
  }
  return true;
}

uint32_t PixelAt(const RasterBitmap* bitmap, int x, int y) {
  if (!bitmap) return 0;
  uint32_t* bits = bitmap->Bits();
  int w = bitmap->Width(), h = bitmap->Height();
  // Returns 0 for a null bitmap, missing memory or out-of-range coordinates, which is the same
  // value as a transparent black pixel.
  if (!bits || x < 0 || y < 0 || x >= w || y >= h) return 0;
  if (bitmap->IsFlipped()) y = h - 1 - y;
  return bits[x + size_t(y) * size_t(bitmap->RowSpan())];
}
