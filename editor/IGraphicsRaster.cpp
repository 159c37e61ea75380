/*
 * Draws into a pixel surface: the base class's drawing calls become operations on mSurface, a
 * bitmap of the editor's size, with mScratch as a working bitmap for masked rotation.
 * CreateSurfaces must run before drawing, and both bitmaps are allocated without exceptions, so
 * either may be null. Bitmap draws are clipped to mPaintRect, which PaintRect sets, so only the
 * area being painted changes. Loaded, scaled and cropped bitmaps are held in the shared
 * BitmapCache.
 */
#include "IGraphicsRaster.h"

#include <algorithm>
#include <new>

#include "Assert.h"
#include "BitmapCache.h"
#include "Compositing.h"
#include "DibBitmap.h"
#include "IRectOps.h"
#include "MemoryBitmap.h"
#include "Outlines.h"
#include "Resampling.h"

namespace {
constexpr double kRadiansPerDegree = 0.017453292519943295;
}

IGraphicsRaster::~IGraphicsRaster() {
  delete mSurface;
  delete mScratch;
}

void IGraphicsRaster::CreateSurfaces() {
  // Old surfaces are freed first, so a second call replaces them.
  delete mSurface;
  delete mScratch;
  mSurface = new (std::nothrow) DibBitmap(mWidth, mHeight);
  mScratch = new (std::nothrow) MemoryBitmap();
}

RasterBitmap* IGraphicsRaster::Surface() const {
  return mSurface;
}

uint32_t* IGraphicsRaster::SurfaceBits() {
  return mSurface ? mSurface->Bits() : nullptr;
}

bool IGraphicsRaster::DrawBitmapPart(const IBitmapStrip* s, const IRect* dest, int srcX, int srcY,
                                     const IBlend* blend) {
  // Clipping to the paint area shifts the source by the same amount. For example, dest left 10
  // with paint left 25 draws from source column srcX + 15 at surface column 25.
  const IRect c = Intersection(*dest, mPaintRect);
  if (IsEmpty(c)) return true;
  BlitRect(mSurface, s->bitmap, c.left, c.top, srcX + c.left - dest->left, srcY + c.top - dest->top, Width(c),
           Height(c), RasterWeightOf(blend), RasterModeOf(blend));
  return true;
}

bool IGraphicsRaster::DrawBitmapRotated(const IBitmapStrip* s, int cx, int cy, double angle, int yOffset,
                                        const IBlend* blend) {
  // The bitmap is centred on (cx, cy) and rotated with bilinear filtering.
  RotatedBlit(mSurface, s->bitmap, cx - s->width / 2, cy - s->height / 2, s->width, s->height, 0.0f, 0.0f,
              float(s->width), float(s->height), float(angle), false, RasterWeightOf(blend),
              RasterModeOf(blend) | RasterFilterBilinear, 0.0f, float(yOffset));
  return true;
}

bool IGraphicsRaster::DrawBitmapRotatedMasked(const IBitmapStrip* base, const IBitmapStrip* mask,
                                              const IBitmapStrip* top, int x, int y, double angle,
                                              const IBlend* blend) {
  // Without a scratch bitmap, the call draws nothing and still reports success.
  if (!mScratch) return true;
  // The angle arrives in degrees.
  const float radians = float(angle * kRadiansPerDegree);
  const float xOffset = (base->width % 2) ? -0.5f : 0.0f;
  // The base is copied into the scratch bitmap. The mask layer is then added and the top layer
  // copied over it, both rotated by the same angle using source alpha. Finally the result is
  // clipped to the paint area and blended onto the surface at (x, y).
  CopyBitmap(mScratch, base->bitmap);
  MaskRect(mScratch, 0, 0, mScratch->Width(), mScratch->Height(), 0xFFFFFF, 0);
  const IBitmapStrip* layers[2] = {mask, top};
  const int modes[2] = {RasterModeAdd | RasterFilterBilinear | RasterUseSourceAlpha,
                        RasterModeCopy | RasterFilterBilinear | RasterUseSourceAlpha};
  for (int i = 0; i < 2; ++i) {
    const IBitmapStrip* l = layers[i];
    RotatedBlit(mScratch, l->bitmap, 0, 0, base->width, base->height, 0.0f, 0.0f, float(l->width),
                float(l->height), radians, true, 1.0f, modes[i], xOffset, 0.0f);
  }
  const IRect dest = MakeRect(x, y, x + mScratch->Width(), y + mScratch->Height());
  const IRect c = Intersection(dest, mPaintRect);
  if (IsEmpty(c)) return true;
  BlitRect(mSurface, mScratch, c.left, c.top, c.left - x, c.top - y, Width(c), Height(c),
           RasterWeightOf(blend), RasterModeOf(blend));
  return true;
}

bool IGraphicsRaster::PlotPoint(const IArgb* c, float x, float y, const IBlend* blend, bool) {
  // Rounds to the nearest pixel, so 3.6 becomes 4. The antialias flag is not used.
  BlendPixel(mSurface, int(x + 0.5f), int(y + 0.5f), PackArgb(*c), RasterWeightOf(blend),
             RasterModeOf(blend));
  return true;
}

bool IGraphicsRaster::WritePixel(const IArgb* c, int x, int y) {
  // Outside the surface there is nothing to write: such a call is ignored.
  if (!mSurface || !mSurface->Bits() || x < 0 || y < 0 || x >= mSurface->Width() || y >= mSurface->Height())
    return true;
  // Rows are RowSpan words apart.
  mSurface->Bits()[x + y * mSurface->RowSpan()] = PackArgb(*c);
  return true;
}

bool IGraphicsRaster::PlotLine(const IArgb* c, float x1, float y1, float x2, float y2, const IBlend* blend,
                               bool antialias) {
  DrawLine(mSurface, int(x1), int(y1), int(x2), int(y2), PackArgb(*c), RasterWeightOf(blend),
           RasterModeOf(blend), antialias);
  return true;
}

bool IGraphicsRaster::PlotArc(const IArgb* c, float cx, float cy, float r, float minAngle, float maxAngle,
                              const IBlend* blend, bool antialias) {
  DrawArc(mSurface, cx, cy, r, minAngle, maxAngle, PackArgb(*c), RasterWeightOf(blend), RasterModeOf(blend),
          antialias);
  return true;
}

bool IGraphicsRaster::PlotCircle(const IArgb* c, float cx, float cy, float r, const IBlend* blend,
                                 bool antialias) {
  DrawCircle(mSurface, cx, cy, r, PackArgb(*c), RasterWeightOf(blend), RasterModeOf(blend), antialias);
  return true;
}

bool IGraphicsRaster::FillRectangle(const IArgb* c, const IRect* r, const IBlend* blend) {
  FillRect(mSurface, r->left, r->top, Width(*r), Height(*r), PackArgb(*c), RasterWeightOf(blend),
           RasterModeOf(blend));
  return true;
}

IArgb IGraphicsRaster::ReadPixel(int x, int y) {
  return UnpackArgb(PixelAt(mSurface, x, y));
}

namespace {
// A run of words of the surface, each index clamped into the surface first.
struct Clamped {
  int lo, hi, fixed;
};
// Clamps the fixed coordinate and both ends of the run into the surface. A coordinate off the
// surface lands on the nearest edge, so x = -5 draws in column 0. A run that ends reversed after
// clamping, such as 50 to 10, or an empty surface draws nothing.
bool ClampRun(int fixed, int lo, int hi, int fixedSize, int runSize, Clamped& out) {
  if (fixedSize <= 0 || runSize <= 0) return false;
  out.fixed = std::clamp(fixed, 0, fixedSize - 1);
  out.lo = std::clamp(lo, 0, runSize - 1);
  out.hi = std::clamp(hi, 0, runSize - 1);
  return out.hi >= out.lo;
}
}  // namespace

bool IGraphicsRaster::DrawVLine(const IArgb* c, int x, int yLo, int yHi) {
  Clamped run;
  uint32_t* bits = SurfaceBits();
  // Overrides the base version: words are written straight into the surface without blending, with
  // rows taken as mWidth words apart.
  if (!bits || !ClampRun(x, yLo, yHi, mWidth, mHeight, run)) return true;
  const uint32_t word = PackArgb(*c);
  for (int y = run.lo; y <= run.hi; ++y) bits[run.fixed + y * mWidth] = word;
  return true;
}

bool IGraphicsRaster::DrawHLine(const IArgb* c, int y, int xLo, int xHi) {
  Clamped run;
  uint32_t* bits = SurfaceBits();
  if (!bits || !ClampRun(y, xLo, xHi, mHeight, mWidth, run)) return true;
  const uint32_t word = PackArgb(*c);
  for (int x = run.lo; x <= run.hi; ++x) bits[run.fixed * mWidth + x] = word;
  return true;
}

IBitmapStrip IGraphicsRaster::LoadStrip(int resourceId, const char* name, int frames) {
  // The cache is keyed by resource id, so each resource is decoded once and later loads share the
  // same bitmap.
  RasterBitmap* bitmap =
      BitmapCache::Instance().FindOrAdd(resourceId, [&] { return DecodeResourceImage(resourceId, name); });
  const bool imgResourceFound = bitmap != nullptr;
  // A missing bitmap marks the editor, and CanOpenWindow then refuses to open a window.
  if (!ZORV_CHECK(imgResourceFound)) mBitmapMissing = true;
  IBitmapStrip s;
  s.bitmap = bitmap;
  s.width = bitmap ? bitmap->Width() : 0;
  s.height = bitmap ? bitmap->Height() : 0;
  // The whole bitmap forms the strip, with its frames counted down its height as DrawFrame
  // expects.
  s.frameCount = frames;
  return s;
}

IBitmapStrip IGraphicsRaster::ScaleStrip(const IBitmapStrip* s, int w, int h) {
  IBitmapStrip out;
  // If allocation fails, an empty strip with no bitmap comes back.
  MemoryBitmap* b = new (std::nothrow) MemoryBitmap(w, h);
  if (!b) return out;
  ScaledBlit(b, s->bitmap, 0, 0, w, h, 0.0f, 0.0f, float(s->width), float(s->height), 1.0f,
             RasterFilterBilinear);
  out.bitmap = b;
  out.width = w;
  out.height = h;
  out.frameCount = s->frameCount;
  // The new bitmap is registered with the cache under id -1, tied to no resource.
  KeepBitmap(&out);
  return out;
}

IBitmapStrip IGraphicsRaster::CropStrip(const IBitmapStrip* s, const IRect* r) {
  IBitmapStrip out;
  MemoryBitmap* b = new (std::nothrow) MemoryBitmap(Width(*r), Height(*r));
  if (!b) return out;
  BlitRect(b, s->bitmap, 0, 0, r->left, r->top, Width(*r), Height(*r), 1.0f, RasterModeCopy);
  out.bitmap = b;
  out.width = Width(*r);
  out.height = Height(*r);
  out.frameCount = s->frameCount;
  KeepBitmap(&out);
  return out;
}

void IGraphicsRaster::KeepBitmap(const IBitmapStrip* s) {
  // Without room in the cache the bitmap stays with the caller rather than dangle.
  if (s->bitmap) BitmapCache::Instance().Add(-1, s->bitmap);
}

void IGraphicsRaster::DropBitmap(const IBitmapStrip* s) {
  BitmapCache::Instance().Remove(s->bitmap);
}
