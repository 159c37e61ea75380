#pragma once
// Every bitmap decoded in the process, shared by all plug-in instances and their controls,
// keyed by resource identifier (-1 for bitmaps kept by KeepBitmap). Owns its bitmaps until
// the module unloads. Each operation takes the cache's lock.
#include "PointerList.h"
#include "RecursiveLock.h"

class RasterBitmap;

class BitmapCache {
public:
  static BitmapCache& Instance();

  ~BitmapCache();
  BitmapCache(const BitmapCache&) = delete;
  BitmapCache& operator=(const BitmapCache&) = delete;

  // The first bitmap stored under id, or null.
  RasterBitmap* Find(int id);
  // Takes ownership; false (bitmap not taken) when the list cannot grow.
  bool Add(int id, RasterBitmap* bitmap);
  // Deletes the entry and the bitmap; nothing when absent.
  void Remove(const RasterBitmap* bitmap);
  // Find, or else decode and add, as one step under the lock, so two instances
  // constructed at once decode a bitmap once. Null when decode gives null.
  template <typename Decode>
  RasterBitmap* FindOrAdd(int id, Decode decode) {
    ScopedLock hold(mLock);
    if (RasterBitmap* found = FindLocked(id)) return found;
    RasterBitmap* made = decode();
    if (made && !AddLocked(id, made)) return nullptr;
    return made;
  }
  int Count();

private:
  struct Entry {
    int id;
    RasterBitmap* bitmap;
  };
  BitmapCache() = default;
  RasterBitmap* FindLocked(int id) const;
  bool AddLocked(int id, RasterBitmap* bitmap);

  RecursiveLock mLock;
  PointerList<Entry> mEntries;
};
