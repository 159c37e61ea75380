#pragma once
// An interactive element of the panel: a rectangle that shows one parameter's normalised
// value and changes it in response to the mouse. The graphics object owns its controls,
// routes events to them and asks them to paint.
//
// Threads: everything runs on the user-interface thread except ApplyHostValue, which host
// threads call (under the plug-in's lock) while the window may be painting. The fields it
// writes (value, default, the two paint flags) are relaxed atomics: no lock on either side,
// and a value that lands during a pass is still painted by the next one.
#include <atomic>

#include "IGraphicsTypes.h"
#include "IRect.h"

class IEffectBase;
class IGraphicsBase;

class IControl {
public:
  IControl(IEffectBase* plugin, const IRect& rect, int paramIdx, const IBlend& blend);
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  virtual ~IControl() {}
  virtual void HandleMouseDown(int x, int y, const IMouseKeys& keys);
  virtual void HandleMouseUp(int, int, const IMouseKeys&) {}
  virtual void HandleDrag(int, int, int, int, const IMouseKeys&) {}
  virtual void HandleDoubleClick(int x, int y, const IMouseKeys& keys);
  virtual void HandleWheel(int x, int y, const IMouseKeys& keys, int notches);
  virtual void HandleKey(int, int, int) {}
  virtual void HandleHover(int, int, const IMouseKeys&) {}
  virtual void HandleLeave() {}
  virtual void Paint(IGraphicsBase* graphics) = 0;
  // [any thread] A value from the plug-in side; never notifies the plug-in back.
  virtual void ApplyHostValue(double v);
  virtual void SetHidden(bool hidden);
  virtual void SetDisabled(bool disabled);
  virtual bool Contains(int x, int y) const;
  // Clamps the value (a value that is not a number counts as the lower clamp), flags the
  // control for painting and, with notify, sends the value to the plug-in.
  virtual void MarkChanged(bool notify);
  virtual void ClearChanged();
  virtual bool NeedsPaint() const { return mNeedsPaint.load(std::memory_order_relaxed); }
  virtual void SpareHook() {}

  // The value committed from the text entry.
  void ApplyTypedValue(double v);
  void OpenTextEntry();

  double Value() const { return mValue.load(std::memory_order_relaxed); }
  void SetValue(double v) { mValue.store(v, std::memory_order_relaxed); }
  double DefaultValue() const { return mDefaultValue.load(std::memory_order_relaxed); }
  bool RepaintPending() const { return mRepaintPending.load(std::memory_order_relaxed); }
  const IRect& Rect() const { return mRect; }
  const IRect& HitRect() const { return mHitRect; }
  void SetHitRect(const IRect& r) { mHitRect = r; }
  int ParamIdx() const { return mParamIdx; }
  bool Hidden() const { return mHidden; }
  bool Disabled() const { return mDisabled; }
  const IBlend& Blend() const { return mBlend; }
  void SetClamp(double low, double high) {
    mClampLow = low;
    mClampHigh = high;
  }
  void SetNoTextEntry(bool on) { mNoTextEntry = on; }
  bool DoubleClickIsClick() const { return mDoubleClickIsClick; }
  void SetDoubleClickIsClick(bool on) { mDoubleClickIsClick = on; }
  IEffectBase* Plugin() const { return mPlugin; }

  // Set by the graphics object that takes the control.
  void SetGraphics(IGraphicsBase* graphics) { mGraphics = graphics; }
  IGraphicsBase* Graphics() const { return mGraphics; }

protected:
  void SetRepaintPending() { mRepaintPending.store(true, std::memory_order_relaxed); }

  IEffectBase* mPlugin;
  IGraphicsBase* mGraphics = nullptr;
  IRect mRect;
  IRect mHitRect;
  int mParamIdx;
  std::atomic<double> mValue{0.0};
  std::atomic<double> mDefaultValue{-1.0};  // negative: not yet known
  double mClampLow = 0.0;
  double mClampHigh = 1.0;
  std::atomic<bool> mNeedsPaint{true};
  bool mHidden = false;
  bool mDisabled = false;
  std::atomic<bool> mRepaintPending{false};
  bool mNoTextEntry = false;
  bool mDoubleClickIsClick = false;
  IBlend mBlend;
};

// The frame (1..frames) that shows a value: the nearest of frames equally spaced
// positions, halves going up; a value that is not a number shows frame 1.
int FrameForValue(double value, int frames);

// The rectangle of one frame of s with its top-left corner at (x, y).
IRect StripFrameRect(int x, int y, const IBitmapStrip& s);
