/*
 * Keeps the ordered control list and drives it. Values from the plug-in go to each control bound
 * to that parameter. CollectChanged finds the controls needing paint, and PaintRect paints them in
 * list order. Mouse and key events are hit-tested back to front, and a press captures the control
 * it lands on, so drags, wheel, keys and the release all go to that control until the release
 * clears the capture. The press and the release bracket the plug-in's begin and end of an edit.
 */
#include "IGraphicsBase.h"

#include "IBitmapControls.h"
#include "IControl.h"
#include "IEffectBase.h"
#include "IParameter.h"
#include "IRectOps.h"

namespace {
constexpr int kDefaultFrameRate = 24;
}

IGraphicsBase::IGraphicsBase(IEffectBase* plugin, int width, int height, int frameRate)
    : mPlugin(plugin),
      mWidth(width),
      mHeight(height),
      mFrameRate(frameRate > 0 ? frameRate : kDefaultFrameRate) {}

IGraphicsBase::~IGraphicsBase() {
  mControls.ClearAndDelete(true);
}

int IGraphicsBase::AddControl(IControl* control) {
  if (!control) return -1;
  // On failure the control is deleted, so the caller gives up the pointer either way.
  if (!mControls.Add(control)) {
    delete control;
    return -1;
  }
  control->SetGraphics(this);
  return mControls.Count() - 1;
}

void IGraphicsBase::SetBackground(int resourceId, const char* name) {
  const IBitmapStrip strip = LoadStrip(resourceId, name, 1);
  IControl* background = new IBitmapControl(mPlugin, 0, 0, -1, strip, BlendCopy);
  // Index 0 puts the background first in paint order and last in the back-to-front hit test. Its
  // parameter index of -1 keeps it out of edit notifications.
  if (!mControls.Insert(0, background)) {
    delete background;
    return;
  }
  background->SetGraphics(this);
}

void IGraphicsBase::ShowParameterValue(int paramIdx, double value, bool normalized) {
  // Plain values are converted to the normalised scale through the parameter. An unknown index
  // changes nothing.
  if (!normalized) {
    const IParameter* param = mPlugin ? mPlugin->ParamAt(paramIdx) : nullptr;
    if (!param) return;
    value = param->NormalOf(value);
  }
  // Every control bound to the parameter takes the value, so two controls on one parameter stay in
  // step.
  for (int i = 0; i < mControls.Count(); ++i) {
    IControl* c = mControls.Get(i);
    if (c->ParamIdx() == paramIdx) c->ApplyHostValue(value);
  }
}

void IGraphicsBase::ResizeEditor(int w, int h) {
  mWidth = w;
  mHeight = h;
  // Capture is reset before the list is emptied, so no stored index outlives its control.
  mCapturedIndex = mLastX = mLastY = -1;
  mControls.ClearAndDelete(true);
  if (mPlugin) mPlugin->EditorSizeChanged(w, h);
}

bool IGraphicsBase::DrawVLine(const IArgb* c, int x, int yLo, int yHi) {
  IBlend copy;
  copy.method = BlendCopy;
  return PlotLine(c, float(x), float(yLo), float(x), float(yHi), &copy, false);
}

bool IGraphicsBase::DrawHLine(const IArgb* c, int y, int xLo, int xHi) {
  IBlend copy;
  copy.method = BlendCopy;
  return PlotLine(c, float(xLo), float(y), float(xHi), float(y), &copy, false);
}

void IGraphicsBase::MarkAllChanged() {
  for (int i = 0; i < mControls.Count(); ++i) mControls.Get(i)->MarkChanged(false);
}

bool IGraphicsBase::CollectChanged(IRect& r) const {
  bool found = false;
  for (int i = 0; i < mControls.Count(); ++i) {
    const IControl* c = mControls.Get(i);
    if (c->NeedsPaint()) {
      r = Union(r, c->Rect());
      found = true;
    }
  }
  return found;
}

bool IGraphicsBase::PaintRect(const IRect& r) {
  mPaintRect = r;
  const bool draw = !DrawingDisabled();
  for (int i = 0; i < mControls.Count(); ++i) {
    IControl* c = mControls.Get(i);
    // Every control's flags are cleared, painted or not, so hidden controls or those outside r are
    // not collected again on the next tick. With drawing disabled, nothing is painted, but the
    // flags still clear.
    if (draw && !c->Hidden() && Intersects(r, c->Rect())) c->Paint(this);
    c->ClearChanged();
  }
  return PresentRect(&r);
}

bool IGraphicsBase::DrawFrame(const IBitmapStrip* s, const IRect* dest, int frame, const IBlend* blend) {
  int srcY = 0;
  // Frames are stacked vertically: frame n starts (n - 1) / frameCount of the height down,
  // rounded. For example, with height 300 and 3 frames, frame 2 starts at row 100. Frame 1, lower
  // frame numbers and single-frame strips use row 0.
  if (s->frameCount >= 2 && frame >= 2) srcY = int(double(s->height) * (frame - 1) / s->frameCount + 0.5);
  return DrawBitmapPart(s, dest, 0, srcY, blend);
}

int IGraphicsBase::ControlAt(int x, int y) const {
  // A captured control takes every event, even outside its rectangle, until the capture is
  // released.
  if (mCapturedIndex >= 0) return mCapturedIndex;
  // The search runs back to front, so the last-added control that is visible, enabled and hit
  // wins.
  for (int i = mControls.Count() - 1; i >= 0; --i) {
    const IControl* c = mControls.Get(i);
    if (!c->Hidden() && !c->Disabled() && c->Contains(x, y)) return i;
  }
  return -1;
}

void IGraphicsBase::RouteMouseDown(int x, int y, const IMouseKeys& keys) {
  mCapturedIndex = mLastX = mLastY = -1;
  const int i = ControlAt(x, y);
  if (i < 0) return;
  mCapturedIndex = i;
  mLastX = x;
  mLastY = y;
  IControl* c = mControls.Get(i);
  c->HandleMouseDown(x, y, keys);
  // The plug-in hears of the edit after the control has handled the press; RouteMouseUp sends the
  // matching end.
  if (c->ParamIdx() >= 0 && mPlugin) mPlugin->HostBeginEdit(c->ParamIdx());
}

void IGraphicsBase::RouteMouseUp(int x, int y, const IMouseKeys& keys) {
  // Looked up before capture is cleared, so the release reaches the control that took the press.
  const int i = ControlAt(x, y);
  mCapturedIndex = mLastX = mLastY = -1;
  if (i < 0) return;
  IControl* c = mControls.Get(i);
  c->HandleMouseUp(x, y, keys);
  if (c->ParamIdx() >= 0 && mPlugin) mPlugin->HostEndEdit(c->ParamIdx());
}

void IGraphicsBase::RouteDrag(int x, int y, const IMouseKeys& keys) {
  IControl* c = mControls.Get(mCapturedIndex);
  if (!c) return;
  const int dX = x - mLastX;
  const int dY = y - mLastY;
  // Repeated positions are dropped, so a control only sees nonzero movement measured from the last
  // handled event.
  if (dX == 0 && dY == 0) return;
  mLastX = x;
  mLastY = y;
  c->HandleDrag(x, y, dX, dY, keys);
}

bool IGraphicsBase::RouteDoubleClick(int x, int y, const IMouseKeys& keys) {
  mCapturedIndex = mLastX = mLastY = -1;
  const int i = ControlAt(x, y);
  if (i < 0) return false;
  IControl* c = mControls.Get(i);
  // Such a control takes the second click as a fresh press with capture, but no begin of edit is
  // sent here.
  if (c->DoubleClickIsClick()) {
    mCapturedIndex = i;
    mLastX = x;
    mLastY = y;
    c->HandleMouseDown(x, y, keys);
    return true;
  }
  c->HandleDoubleClick(x, y, keys);
  return false;
}

void IGraphicsBase::RouteWheel(int x, int y, const IMouseKeys& keys, int notches) {
  if (IControl* c = mControls.Get(ControlAt(x, y))) c->HandleWheel(x, y, keys, notches);
}

void IGraphicsBase::RouteKey(int x, int y, int key) {
  if (IControl* c = mControls.Get(ControlAt(x, y))) c->HandleKey(x, y, key);
}
