/*
 * Builds the editor: a background image, one 61-frame knob strip shared by the seven knobs and one
 * 2-frame button strip shared by the four switches. Each control is placed at its own x on a fixed
 * row and bound to its parameter index.
 */
#include "Q19Panel.h"

#include <new>

#include "IBitmapControls.h"
#include "IEditorWindow.h"
#include "IKnobControls.h"
#include "Q19Effect.h"

namespace {
constexpr int kPanelWidth = 800;
constexpr int kPanelHeight = 78;
// Knobs sit on one row 10 pixels from the top and switches on one row 6 pixels from the top.
constexpr int kKnobTop = 10;
constexpr int kSwitchTop = 6;

// x is the control's horizontal position in panel pixels; param is a Q19Effect::Param index.
struct Placement {
  int x;
  int param;
};
constexpr Placement kKnobs[] = {{90, Q19Effect::kInput},  {155, Q19Effect::kDrive}, {218, Q19Effect::kBass},
                                {279, Q19Effect::kLoMid}, {340, Q19Effect::kHiMid}, {402, Q19Effect::kTreble},
                                {550, Q19Effect::kOutput}};
// "Stereo" sits left of "Trafo" on the panel though it comes after it in the list.
constexpr Placement kSwitches[] = {{465, Q19Effect::kContour},
                                   {498, Q19Effect::kGainHi},
                                   {642, Q19Effect::kTrafo},
                                   {613, Q19Effect::kStereo}};
}  // namespace

IEditorWindow* BuildQ19Panel(IEffectBase* plugin) {
  IEditorWindow* panel = new (std::nothrow) IEditorWindow(plugin, kPanelWidth, kPanelHeight, 0);
  if (!panel) return nullptr;
  panel->SetBackground(103, "img/Q19.png");
  // One image strip holds the knob's 61 frames.
  const IBitmapStrip knob = panel->LoadStrip(101, "img/q19knob60x3660.png", 61);
  for (const Placement& k : kKnobs)
    panel->AddControl(new (std::nothrow) IKnobMultiControl(plugin, k.x, kKnobTop, k.param, knob));
  const IBitmapStrip button = panel->LoadStrip(100, "img/q19_buttonled.png", 2);
  for (const Placement& s : kSwitches)
    panel->AddControl(new (std::nothrow)
                          ISwitchControl(plugin, s.x, kSwitchTop, s.param, button, BlendDefault));
  return panel;
}
