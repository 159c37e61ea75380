/*
 * Union and intersection of rectangles; the all-zero rectangle counts as empty, and Intersects
 * gates Intersection.
 */
#include "IRectOps.h"

#include <algorithm>

IRect Union(const IRect& a, const IRect& b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return MakeRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                  std::max(a.bottom, b.bottom));
}

bool Intersects(const IRect& a, const IRect& b) {
  if (IsEmpty(a) || IsEmpty(b)) return false;
  return a.right >= b.left && a.left < b.right && a.bottom >= b.top && a.top < b.bottom;
}

IRect Intersection(const IRect& a, const IRect& b) {
  // Touching edges count as intersecting: a (0,0,10,10) and b (10,0,20,10) give (10,0,10,10), zero
  // wide.
  if (!Intersects(a, b)) return IRect();
  return MakeRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom));
}
