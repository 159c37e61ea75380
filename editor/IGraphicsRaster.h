#pragma once
// The graphics object's pixels: an off-screen surface the size of the editor and every
// drawing primitive on it through the raster library; bitmaps from the module's resources
// through the process-wide BitmapCache.
#include "IGraphicsBase.h"

class DibBitmap;
class MemoryBitmap;

class IGraphicsRaster : public IGraphicsBase {
public:
  using IGraphicsBase::IGraphicsBase;
  ~IGraphicsRaster() override;

  void CreateSurfaces() override;
  bool DrawBitmapPart(const IBitmapStrip* s, const IRect* dest, int srcX, int srcY,
                      const IBlend* blend) override;
  bool DrawBitmapRotated(const IBitmapStrip* s, int cx, int cy, double angle, int yOffset,
                         const IBlend* blend) override;
  bool DrawBitmapRotatedMasked(const IBitmapStrip* base, const IBitmapStrip* mask, const IBitmapStrip* top,
                               int x, int y, double angle, const IBlend* blend) override;
  bool PlotPoint(const IArgb* c, float x, float y, const IBlend* blend, bool antialias) override;
  // A position outside the surface writes nothing.
  bool WritePixel(const IArgb* c, int x, int y) override;
  bool PlotLine(const IArgb* c, float x1, float y1, float x2, float y2, const IBlend* blend,
                bool antialias) override;
  bool PlotArc(const IArgb* c, float cx, float cy, float r, float minAngle, float maxAngle,
               const IBlend* blend, bool antialias) override;
  bool PlotCircle(const IArgb* c, float cx, float cy, float r, const IBlend* blend, bool antialias) override;
  bool FillRectangle(const IArgb* c, const IRect* r, const IBlend* blend) override;
  IArgb ReadPixel(int x, int y) override;
  uint32_t* SurfaceBits() override;
  // Bitmaps come from the cache, decoded once per process. A resource that cannot be
  // decoded fails the check imgResourceFound: the editor then draws nothing and offers
  // no window, while the plug-in goes on working.
  IBitmapStrip LoadStrip(int resourceId, const char* name, int frames) override;
  IBitmapStrip ScaleStrip(const IBitmapStrip* s, int w, int h) override;
  IBitmapStrip CropStrip(const IBitmapStrip* s, const IRect* r) override;
  bool DrawVLine(const IArgb* c, int x, int yLo, int yHi) override;
  bool DrawHLine(const IArgb* c, int y, int xLo, int xHi) override;
  void KeepBitmap(const IBitmapStrip* s) override;
  void DropBitmap(const IBitmapStrip* s) override;

  RasterBitmap* Surface() const;
  bool BitmapMissing() const { return mBitmapMissing; }

protected:
  bool DrawingDisabled() const override { return mBitmapMissing; }

  DibBitmap* mSurface = nullptr;
  MemoryBitmap* mScratch = nullptr;
  bool mBitmapMissing = false;
};
