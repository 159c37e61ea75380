#pragma once
// Controls that show one frame of a bitmap strip chosen by the value.
#include "IControl.h"

// A strip frame for the value; the panel's background is one with no parameter.
class IBitmapControl : public IControl {
public:
  IBitmapControl(IEffectBase* plugin, int x, int y, int paramIdx, const IBitmapStrip& strip, int blendMethod);
  void Paint(IGraphicsBase* graphics) override;
  const IBitmapStrip& Strip() const { return mStrip; }

protected:
  IBitmapStrip mStrip;
};

// Each left click steps the value to the next frame, wrapping to the first.
class ISwitchControl : public IBitmapControl {
public:
  using IBitmapControl::IBitmapControl;
  void HandleMouseDown(int x, int y, const IMouseKeys& keys) override;
};
