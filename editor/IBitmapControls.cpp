/*
 * IBitmapControl paints the strip frame chosen for its value by FrameForValue. ISwitchControl
 * advances the value one frame per left click and wraps after the last.
 */
#include "IBitmapControls.h"

#include "IGraphicsBase.h"

namespace {
IBlend BlendOf(int method) {
  IBlend b;
  b.method = method;
  b.weight = 1.0f;
  return b;
}
}  // namespace

IBitmapControl::IBitmapControl(IEffectBase* plugin, int x, int y, int paramIdx, const IBitmapStrip& strip,
                               int blendMethod)
    : IControl(plugin, StripFrameRect(x, y, strip), paramIdx, BlendOf(blendMethod)), mStrip(strip) {}

void IBitmapControl::Paint(IGraphicsBase* graphics) {
  const int n = mStrip.frameCount;
  // Frames are 1-based, so a strip of zero or one frame always draws frame 1.
  const int frame = n < 2 ? 1 : FrameForValue(Value(), n);
  graphics->DrawFrame(&mStrip, &mRect, frame, &mBlend);
}

void ISwitchControl::HandleMouseDown(int, int, const IMouseKeys& keys) {
  double v = Value();
  // A right click opens text entry instead of stepping, so the value is only written back.
  if (keys.right) {
    OpenTextEntry();
  } else {
    const int n = mStrip.frameCount;
    // One frame per click: with 3 frames the value goes 0, 0.5, 1, then 1.5, which passes 1.001
    // and wraps to 0.
    v += n > 1 ? 1.0 / (n - 1) : 1.0;
  }
  // Past the last frame, with room for rounding: back to the first.
  if (v > 1.001) v = 0.0;
  SetValue(v);
  MarkChanged(true);
}
