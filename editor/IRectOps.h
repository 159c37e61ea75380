#pragma once
// Rectangle operations of the editor. A rectangle is empty only when all four fields are 0.
#include "IRect.h"

inline IRect MakeRect(int left, int top, int right, int bottom) {
  IRect r;
  r.left = left;
  r.top = top;
  r.right = right;
  r.bottom = bottom;
  return r;
}

inline bool IsEmpty(const IRect& r) {
  return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
}
inline int Width(const IRect& r) {
  return r.right - r.left;
}
inline int Height(const IRect& r) {
  return r.bottom - r.top;
}
inline bool operator==(const IRect& a, const IRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

IRect Union(const IRect& a, const IRect& b);
// Inclusive at a's right and bottom edges, exclusive at b's: not symmetric.
bool Intersects(const IRect& a, const IRect& b);
IRect Intersection(const IRect& a, const IRect& b);
