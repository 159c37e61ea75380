#pragma once
// The editor's model: the control list, change tracking, the drawing pass, mouse and key
// routing with capture, and parameter values in both directions. No pixels, no platform:
// IGraphicsRaster draws, IEditorWindow shows the result in a window.
#include <cstdint>

#include "IEditor.h"
#include "IGraphicsTypes.h"
#include "IRect.h"
#include "PointerList.h"

class IControl;
class IEffectBase;
class IParameter;
class RasterBitmap;

class IGraphicsBase : public IEditor {
public:
  static constexpr int kPathSize = 256;  // bytes of a directory or file text

  // A frame rate of 0 or less means 24 per second.
  IGraphicsBase(IEffectBase* plugin, int width, int height, int frameRate);
  ~IGraphicsBase() override;
  IGraphicsBase(const IGraphicsBase&) = delete;
  IGraphicsBase& operator=(const IGraphicsBase&) = delete;

  // Drawing interface offered to controls. Colours, strips, rectangles and blends by
  // pointer; a null blend is BlendDefault at weight 1.
  void CreateSurfaces() override = 0;
  virtual bool PresentRect(const IRect* r) = 0;
  virtual bool DrawBitmapPart(const IBitmapStrip* s, const IRect* dest, int srcX, int srcY,
                              const IBlend* blend) = 0;
  virtual bool DrawBitmapRotated(const IBitmapStrip* s, int cx, int cy, double angle, int yOffset,
                                 const IBlend* blend) = 0;
  virtual bool DrawBitmapRotatedMasked(const IBitmapStrip* base, const IBitmapStrip* mask,
                                       const IBitmapStrip* top, int x, int y, double angle,
                                       const IBlend* blend) = 0;
  virtual bool PlotPoint(const IArgb* c, float x, float y, const IBlend* blend, bool antialias) = 0;
  virtual bool WritePixel(const IArgb* c, int x, int y) = 0;
  virtual bool PlotLine(const IArgb* c, float x1, float y1, float x2, float y2, const IBlend* blend,
                        bool antialias) = 0;
  virtual bool PlotArc(const IArgb* c, float cx, float cy, float r, float minAngle, float maxAngle,
                       const IBlend* blend, bool antialias) = 0;
  virtual bool PlotCircle(const IArgb* c, float cx, float cy, float r, const IBlend* blend,
                          bool antialias) = 0;
  virtual bool FillRectangle(const IArgb* c, const IRect* r, const IBlend* blend) = 0;
  virtual bool DrawLabel(const ITextStyle* style, const char* text, const IRect* r) = 0;
  virtual IArgb ReadPixel(int x, int y) = 0;
  virtual uint32_t* SurfaceBits() = 0;
  // Deletes every control (the caller builds a new layout) and tells the plug-in the size.
  virtual void ResizeEditor(int w, int h);
  virtual bool HasWindow() { return WindowHandle() != nullptr; }
  virtual void BeginTextEntry(IControl* control, IParameter* param) = 0;
  // out holds kPathSize bytes.
  virtual void HostDirectory(char* out) = 0;
  virtual void PluginDirectory(char* out) = 0;
  virtual void AskForFile(char* out, int action, const char* directory, const char* extensions) = 0;
  virtual bool AskForColour(IArgb* colour, const char* prompt) = 0;
  virtual bool OpenWebAddress(const char* address, const char* title, const char* confirmation,
                              const char* error) = 0;
  virtual bool SpareQuery(int, int) { return false; }
  void* OpenEditorWindow(void* parentWindow) override = 0;
  void CloseEditorWindow() override = 0;
  virtual void* WindowHandle() = 0;
  virtual IBitmapStrip LoadStrip(int resourceId, const char* name, int frames) = 0;
  virtual IBitmapStrip ScaleStrip(const IBitmapStrip* s, int w, int h) = 0;
  virtual IBitmapStrip CropStrip(const IBitmapStrip* s, const IRect* r) = 0;
  // The panel's picture: a parameterless bitmap control at index 0, drawn first, hit last.
  virtual void SetBackground(int resourceId, const char* name);
  virtual bool DrawVLine(const IArgb* c, int x, int yLo, int yHi);
  virtual bool DrawHLine(const IArgb* c, int y, int xLo, int xHi);
  virtual void KeepBitmap(const IBitmapStrip* s) = 0;
  virtual void DropBitmap(const IBitmapStrip* s) = 0;
  virtual RasterBitmap* DecodeResourceImage(int resourceId, const char* name) = 0;

  // The core's view of the editor.
  void ShowParameterValue(int paramIdx, double value, bool normalized) override;
  int EditorWidth() const override { return mWidth; }
  int EditorHeight() const override { return mHeight; }

  // Controls. AddControl takes ownership; returns the new index, -1 when the list is full.
  int AddControl(IControl* control);
  IControl* GetControl(int index) const { return mControls.Get(index); }
  int ControlCount() const { return mControls.Count(); }
  IEffectBase* Plugin() const { return mPlugin; }
  int FrameRate() const { return mFrameRate; }
  const IRect& PaintArea() const { return mPaintRect; }

  // Drawing pass and change tracking.
  void MarkAllChanged();
  // Unions the rectangles of the controls that need painting into r (pass it empty).
  bool CollectChanged(IRect& r) const;
  // Paints the controls meeting r, in list order, clears every control's flags, presents r.
  bool PaintRect(const IRect& r);
  // frame is 1-based.
  bool DrawFrame(const IBitmapStrip* s, const IRect* dest, int frame, const IBlend* blend);

  // Routing, in editor pixels.
  int ControlAt(int x, int y) const;
  void RouteMouseDown(int x, int y, const IMouseKeys& keys);
  void RouteMouseUp(int x, int y, const IMouseKeys& keys);
  void RouteDrag(int x, int y, const IMouseKeys& keys);
  // True when the window should capture the mouse (the control takes it as a press).
  bool RouteDoubleClick(int x, int y, const IMouseKeys& keys);
  void RouteWheel(int x, int y, const IMouseKeys& keys, int notches);
  void RouteKey(int x, int y, int key);
  int CapturedIndex() const { return mCapturedIndex; }

protected:
  // Draws nothing at all: a bitmap of the panel is missing.
  virtual bool DrawingDisabled() const { return false; }

  PointerList<IControl> mControls;
  IEffectBase* mPlugin;
  IRect mPaintRect;
  int mWidth;
  int mHeight;
  int mFrameRate;
  int mCapturedIndex = -1;
  int mLastX = 0;
  int mLastY = 0;
};
