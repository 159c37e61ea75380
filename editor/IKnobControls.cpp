/*
 * Knob behaviour: a drag moves the value by the pixel delta scaled to the rectangle and gearing,
 * and the multi-frame knob paints the strip frame chosen from that value.
 */
#include "IKnobControls.h"

#include "IGraphicsBase.h"

IKnobControl::IKnobControl(IEffectBase* plugin, const IRect& rect, int paramIdx, const IBlend& blend,
                           Direction direction, double gearing)
    : IControl(plugin, rect, paramIdx, blend), mDirection(direction), mGearing(gearing) {}

void IKnobControl::HandleDrag(int, int, int dX, int dY, const IMouseKeys&) {
  double v = Value();
  if (mDirection == kVertical) {
    // top minus bottom is minus the height, so moving up (negative dY) raises the value: height
    // 40, gearing 4, dY -10 adds -10 / -40 / 4 = 0.0625.
    v += double(dY) / double(mRect.top - mRect.bottom) / mGearing;
  } else {
    v += double(dX) / double(mRect.right - mRect.left) / mGearing;
  }
  SetValue(v);
  MarkChanged(true);
}

IKnobMultiControl::IKnobMultiControl(IEffectBase* plugin, int x, int y, int paramIdx,
                                     const IBitmapStrip& strip, Direction direction, double gearing)
    : IKnobControl(plugin, StripFrameRect(x, y, strip), paramIdx, IBlend(), direction, gearing),
      mStrip(strip) {}

void IKnobMultiControl::Paint(IGraphicsBase* graphics) {
  graphics->DrawFrame(&mStrip, &mRect, FrameForValue(Value(), mStrip.frameCount), &mBlend);
}
