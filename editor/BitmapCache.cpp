/*
 * Keeps id and bitmap pairs in a PointerList behind a recursive lock, and searches them linearly.
 * The public calls lock and then use the Locked helpers, so FindOrAdd can combine a lookup and an
 * insert under one lock. The cache owns each stored bitmap and frees it on Remove or at
 * destruction.
 */
#include "BitmapCache.h"

#include "RasterBitmap.h"

BitmapCache& BitmapCache::Instance() {
  // Built on first use (thread-safe), destroyed when the module unloads.
  static BitmapCache cache;
  return cache;
}

BitmapCache::~BitmapCache() {
  // ClearAndDelete frees only the Entry records, so the bitmaps are deleted first.
  for (int i = 0; i < mEntries.Count(); ++i) delete mEntries.Get(i)->bitmap;
  mEntries.ClearAndDelete(true);
}

RasterBitmap* BitmapCache::FindLocked(int id) const {
  for (int i = 0; i < mEntries.Count(); ++i) {
    const Entry* e = mEntries.Get(i);
    if (e->id == id) return e->bitmap;
  }
  return nullptr;
}

bool BitmapCache::AddLocked(int id, RasterBitmap* bitmap) {
  Entry* e = new Entry{id, bitmap};
  // On failure only the Entry is freed. The bitmap stays with the caller, as Add promises.
  if (mEntries.Add(e)) return true;
  delete e;
  return false;
}

RasterBitmap* BitmapCache::Find(int id) {
  ScopedLock hold(mLock);
  return FindLocked(id);
}

bool BitmapCache::Add(int id, RasterBitmap* bitmap) {
  ScopedLock hold(mLock);
  return AddLocked(id, bitmap);
}

void BitmapCache::Remove(const RasterBitmap* bitmap) {
  if (!bitmap) return;
  Entry* doomed = nullptr;
  {
    ScopedLock hold(mLock);
    // Matching is by pointer, and only the first match is taken out. Deletion happens after the
    // lock is released.
    for (int i = 0; i < mEntries.Count() && !doomed; ++i)
      if (mEntries.Get(i)->bitmap == bitmap) doomed = mEntries.RemoveAt(i);
  }
  if (!doomed) return;
  delete doomed->bitmap;
  delete doomed;
}

int BitmapCache::Count() {
  ScopedLock hold(mLock);
  return mEntries.Count();
}
