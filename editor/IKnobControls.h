#pragma once
// Knobs: turned by dragging. The value logic lives in IKnobControl, the drawing in the
// subclasses.
#include "IControl.h"

class IKnobControl : public IControl {
public:
  enum Direction { kVertical = 0, kHorizontal = 1 };

  IKnobControl(IEffectBase* plugin, const IRect& rect, int paramIdx, const IBlend& blend,
               Direction direction = kVertical, double gearing = 4.0);
  // Moving up (or right) raises the value; the whole range takes gearing times the knob's
  // height (or width) in pixels.
  void HandleDrag(int x, int y, int dX, int dY, const IMouseKeys& keys) override;

  Direction KnobDirection() const { return mDirection; }
  double Gearing() const { return mGearing; }

protected:
  Direction mDirection;
  double mGearing;
};

// A knob drawn as the strip frame for its value.
class IKnobMultiControl : public IKnobControl {
public:
  IKnobMultiControl(IEffectBase* plugin, int x, int y, int paramIdx, const IBitmapStrip& strip,
                    Direction direction = kVertical, double gearing = 4.0);
  void Paint(IGraphicsBase* graphics) override;
  const IBitmapStrip& Strip() const { return mStrip; }

private:
  IBitmapStrip mStrip;
};
