/*
 * Base control with a draw rect, a hit rect, a parameter index and a blend. Mouse handlers change
 * the value and call MarkChanged, which clamps the value, flags a paint and, when asked, sends the
 * value to the plug-in. Host updates come through ApplyHostValue and are not sent back.
 * mRepaintPending carries a repaint request across one ClearChanged.
 */
#include "IControl.h"

#include <cmath>

#include "IEffectBase.h"
#include "IGraphicsBase.h"
#include "IRectOps.h"

IControl::IControl(IEffectBase* plugin, const IRect& rect, int paramIdx, const IBlend& blend)
    : mPlugin(plugin), mRect(rect), mHitRect(rect), mParamIdx(paramIdx), mBlend(blend) {}

void IControl::HandleMouseDown(int, int, const IMouseKeys& keys) {
  if (keys.right) OpenTextEntry();
}

void IControl::HandleDoubleClick(int, int, const IMouseKeys&) {
  const double d = DefaultValue();
  // A negative default means none is set, and a double-click then does nothing.
  if (d < 0.0) return;
  SetValue(d);
  MarkChanged(true);
}

void IControl::HandleWheel(int, int, const IMouseKeys& keys, int notches) {
  // Each notch adds 0.01, or 0.001 with shift or control: three notches add 0.03, and MarkChanged
  // then clamps the result.
  const double step = (keys.shift || keys.control) ? 0.001 : 0.01;
  SetValue(Value() + notches * step);
  MarkChanged(true);
}

void IControl::ApplyHostValue(double v) {
  // With no default yet, the first host value becomes the default, so a double-click can restore
  // it later.
  if (DefaultValue() < 0.0) {
    mDefaultValue.store(v, std::memory_order_relaxed);
  } else if (v == Value()) {
    return;
  }
  SetValue(v);
  // Passing false keeps a host-set value from being sent back to the plug-in as a GUI edit.
  MarkChanged(false);
  SetRepaintPending();
}

void IControl::SetHidden(bool hidden) {
  mHidden = hidden;
  SetRepaintPending();
  MarkChanged(false);
}

void IControl::SetDisabled(bool disabled) {
  mDisabled = disabled;
  mBlend.weight = disabled ? 0.25f : 1.0f;
  MarkChanged(false);
}

bool IControl::Contains(int x, int y) const {
  // The hit rect is half-open: left 0 and right 10 contain x 9 but not x 10.
  if (IsEmpty(mHitRect)) return false;
  return x >= mHitRect.left && x < mHitRect.right && y >= mHitRect.top && y < mHitRect.bottom;
}

void IControl::MarkChanged(bool notify) {
  double v = Value();
  // NaN fails both comparisons of a plain clamp; it counts as the lower end.
  if (std::isnan(v) || v < mClampLow) {
    v = mClampLow;
  } else if (v > mClampHigh) {
    v = mClampHigh;
  }
  SetValue(v);
  mNeedsPaint.store(true, std::memory_order_relaxed);
  if (notify && mPlugin && mParamIdx >= 0) mPlugin->SetParameterFromGUI(mParamIdx, v);
}

void IControl::ClearChanged() {
  // A pending repaint survives one clear as a new paint request, and is then dropped.
  mNeedsPaint.store(mRepaintPending.load(std::memory_order_relaxed), std::memory_order_relaxed);
  mRepaintPending.store(false, std::memory_order_relaxed);
}

void IControl::ApplyTypedValue(double v) {
  if (v == Value()) return;
  SetValue(v);
  MarkChanged(true);
  SetRepaintPending();
}

void IControl::OpenTextEntry() {
  if (mParamIdx < 0 || mNoTextEntry) return;
  if (mGraphics) mGraphics->BeginTextEntry(this, mPlugin ? mPlugin->ParamAt(mParamIdx) : nullptr);
  SetRepaintPending();
}

// Maps a 0 to 1 value to the nearest 1-based frame. With 5 frames, 0.6 gives 2.9, truncated to 2,
// plus 1 is frame 3. A value of 1 gives 4.5, which is frame 5, and 0 gives frame 1.
int FrameForValue(double value, int frames) {
  if (std::isnan(value)) return 1;
  const double position = 0.5 + value * (frames - 1);
  // Out-of-range values are clamped before the conversion, which could not hold them.
  if (!(position < double(frames))) return frames;
  if (position < 1.0) return 1;
  const int frame = int(position) + 1;
  return frame > frames ? frames : frame;
}

IRect StripFrameRect(int x, int y, const IBitmapStrip& s) {
  const int frames = s.frameCount > 0 ? s.frameCount : 1;
  // Frame height is the strip height divided by the frame count, and a count of 0 is treated as 1.
  return MakeRect(x, y, x + s.width, y + s.height / frames);
}
