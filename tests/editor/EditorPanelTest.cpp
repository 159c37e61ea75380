// The amp's panel driven through the plug-in's own graphics object: the plug-in is built
// in-process and answered by the test host, and a stand-in window delivers the events.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "BitmapCache.h"
#include "FakeNativeWindow.h"
#include "IBitmapControls.h"
#include "IControl.h"
#include "IEditorWindow.h"
#include "IRectOps.h"
#include "Q19Effect.h"
#include "TestHost.h"

namespace {

// Builds the key state the graphics object's mouse and wheel handlers take, with only shift
// settable; the wheel tests use shift to get fine steps.
NativeMouseKeys Keys(bool shift = false) {
  NativeMouseKeys k;
  k.shift = shift;
  return k;
}

// Each test starts from one Q19Effect with the Lum voicing, adopted and opened by an in-process
// TestHost, whose editor is opened on a FakeNativeWindow and painted, with no presented areas and
// no host calls recorded yet.
class Panel : public ::testing::Test {
protected:
  void SetUp() override {
    effect = new Q19Effect(TestHost::Callback, ZORV::LumVoicing());
    host.Adopt(effect->Effect());
    host.Dispatch(effOpen);
    graphics = static_cast<IEditorWindow*>(effect->Editor());
    ASSERT_NE(graphics, nullptr);
    window = new FakeNativeWindow(graphics);
    // The fake window is installed before OpenEditorWindow, because opening records its rect and
    // timer period into it, which LayoutAsListed reads back.
    graphics->UseNativeWindow(window);
    int parent = 0;
    ASSERT_NE(graphics->OpenEditorWindow(&parent), nullptr);
    graphics->OnTick();  // the first full paint, and the second pass of the attached values
    graphics->OnTick();
    // Clearing both logs here means every presented area and host call a test counts comes from
    // that test, not from the opening paints.
    window->presented.clear();
    host.ClearCalls();
  }

  // Normal is the parameter's 0..1 value and Plain its value in its own range; Drive at normal 0.5
  // has plain 0.1 + 0.5 * (1 - 0.1) = 0.55.
  double Normal(int param) { return effect->ParamAt(param)->Normal(); }
  double Plain(int param) { return effect->ParamAt(param)->mValue; }
  IControl* Control(int index) { return graphics->GetControl(index); }

  // The edit gestures and automation the plug-in sent, in order: (opcode, index).
  std::vector<std::pair<int, int>> Gestures() const {
    // Every other host call is dropped, so tests compare only the edit protocol: begin, automate
    // and end, each with its parameter index.
    std::vector<std::pair<int, int>> out;
    for (const HostCall& c : host.calls)
      if (c.opcode == audioMasterBeginEdit || c.opcode == audioMasterEndEdit ||
          c.opcode == audioMasterAutomate)
        out.emplace_back(c.opcode, c.index);
    return out;
  }

  // A press and a release at one point, with the button's flag set in the key state; a right click
  // opens a value entry in the tests below, and a left one toggles a switch.
  void Click(int x, int y, NativeMouseButton button = kNativeButtonLeft) {
    NativeMouseKeys keys;
    (button == kNativeButtonRight ? keys.right : keys.left) = 1;
    graphics->OnMouseDown(x, y, button, keys);
    graphics->OnMouseUp(x, y, button, keys);
  }

  TestHost host;
  Q19Effect* effect = nullptr;  // closed by the host
  IEditorWindow* graphics = nullptr;
  FakeNativeWindow* window = nullptr;  // owned by the graphics object
};

// An empty rect is the identity of Union, and the cases show that two rects that only touch meet
// only when the shared edge is the first rect's right or bottom edge.
TEST(EditorRect, UnionAndIntersection) {
  const IRect empty;
  const IRect a = MakeRect(0, 0, 10, 10);
  EXPECT_EQ(Union(empty, a), a);
  EXPECT_EQ(Union(a, empty), a);
  EXPECT_EQ(Union(a, MakeRect(20, 5, 30, 15)), MakeRect(0, 0, 30, 15));
  EXPECT_TRUE(IsEmpty(Union(empty, empty)));
  EXPECT_FALSE(IsEmpty(MakeRect(5, 5, 5, 5))) << "equal edges but non-zero fields";

  struct Case {
    IRect a, b;
    bool meets;
  } cases[] = {
      {MakeRect(0, 0, 10, 10), MakeRect(10, 0, 20, 10), true},   // inclusive at a's right edge
      {MakeRect(10, 0, 20, 10), MakeRect(0, 0, 10, 10), false},  // exclusive at b's
      {MakeRect(0, 0, 10, 10), MakeRect(0, 10, 10, 20), true},
      {MakeRect(0, 10, 10, 20), MakeRect(0, 0, 10, 10), false},
      {empty, a, false},
      {a, empty, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Intersects(c.a, c.b), c.meets);
  // The overlap takes x 5..10 from b's left and a's right, and y 2..8 from b alone, because it
  // lies inside a.
  EXPECT_EQ(Intersection(MakeRect(0, 0, 10, 10), MakeRect(5, 2, 20, 8)), MakeRect(5, 2, 10, 8));
  // These two share only the edge x = 10, so their intersection is empty.
  EXPECT_TRUE(IsEmpty(Intersection(MakeRect(10, 0, 20, 10), MakeRect(0, 0, 10, 10))));
}

// The cases fit rounding value * (frames - 1) to the nearest step and adding one: 0.008 * 60 =
// 0.48 gives frame 1 and 0.009 * 60 = 0.54 gives frame 2; values outside 0..1 clamp to the end
// frames, NaN gives frame 1, and a one-frame strip gives frame 1 at 0.7.
TEST(EditorFrames, ValueSnapsToNearestFrame) {
  struct Case {
    double value;
    int frames, frame;
  } cases[] = {{0.0, 61, 1},
               {0.5, 61, 31},
               {1.0, 61, 61},
               {0.008, 61, 1},
               {0.009, 61, 2},
               {0.49, 2, 1},
               {0.5, 2, 2},
               {-3.0, 61, 1},
               {7.0, 61, 61},
               {1e300, 61, 61},
               {std::numeric_limits<double>::quiet_NaN(), 61, 1},
               {0.7, 1, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(FrameForValue(c.value, c.frames), c.frame) << c.value << " of " << c.frames;
}

TEST_F(Panel, LayoutAsListed) {
  ASSERT_EQ(graphics->ControlCount(), 12);
  // Knobs 1 to 7 carry parameters 0 to 5 and 8, and switches 8 to 11 carry 6, 7, 9 and 10; control
  // 11, for parameter 10, sits at x 613, left of control 10 at 642.
  const int params[] = {-1, 0, 1, 2, 3, 4, 5, 8, 6, 7, 9, 10};
  const IRect rects[] = {MakeRect(0, 0, 800, 78),    MakeRect(90, 10, 150, 70),  MakeRect(155, 10, 215, 70),
                         MakeRect(218, 10, 278, 70), MakeRect(279, 10, 339, 70), MakeRect(340, 10, 400, 70),
                         MakeRect(402, 10, 462, 70), MakeRect(550, 10, 610, 70), MakeRect(465, 6, 485, 70),
                         MakeRect(498, 6, 518, 70),  MakeRect(642, 6, 662, 70),  MakeRect(613, 6, 633, 70)};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(Control(i)->ParamIdx(), params[i]) << "control " << i;
    EXPECT_EQ(Control(i)->Rect(), rects[i]) << "control " << i;
  }
  EXPECT_EQ(graphics->EditorWidth(), 800);
  EXPECT_EQ(graphics->EditorHeight(), 78);
  EXPECT_EQ(window->periodMs, 41) << "24 frames a second";
  EXPECT_EQ(window->openedAt, MakeRect(0, 0, 800, 78));

  struct Hit {
    int x, y, index;
  } hits[] = {{120, 40, 1}, {120, 5, 0},   {150, 40, 0}, {149, 69, 1}, {475, 38, 8},
              {475, 72, 0}, {620, 40, 11}, {-1, 40, -1}, {800, 40, -1}};
  // The right and bottom edges are exclusive: x 150 on the knob spanning 90..150 falls to the
  // background, while (149, 69) still hits it; y 72 is below the switch spanning 6..70; points
  // outside the 800-pixel width hit nothing.
  for (const Hit& h : hits) EXPECT_EQ(graphics->ControlAt(h.x, h.y), h.index) << h.x << "," << h.y;
}

TEST_F(Panel, OpensShowingTheDeclaredDefaults) {
  // Knobs at 0.5 (Drive 0.55 of 0.1..1 too) show frame 31; only "Gain Lo/Hi" is lit.
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(FrameForValue(Control(i)->Value(), 61), 31) << "knob " << i;
  // Frame 2 is the lit frame of a two-frame switch; only entry 1 of this table, control 9 (Gain
  // Lo/Hi), starts lit.
  const int lit[] = {1, 2, 1, 1};
  for (int i = 8; i <= 11; ++i)
    EXPECT_EQ(FrameForValue(Control(i)->Value(), 2), lit[i - 8]) << "switch " << i;
  EXPECT_DOUBLE_EQ(Control(2)->DefaultValue(), 0.5);
  EXPECT_DOUBLE_EQ(Control(0)->DefaultValue(), -1.0) << "the background never hears a value";
}

TEST_F(Panel, DragIsOneGestureThatKeepsItsKnob) {
  // Bass is control 3 spanning x 218..278; 24 pixels up on this 60-pixel knob moves it 0.1, from
  // 0.5 to 0.6.
  EXPECT_TRUE(graphics->OnMouseDown(248, 40, kNativeButtonLeft, Keys())) << "a press captures";
  graphics->OnDrag(248, 16, Keys());  // 24 pixels up
  EXPECT_NEAR(Normal(2), 0.6, 1e-12);
  graphics->OnDrag(248, 16, Keys());  // same place: no call
  graphics->OnDrag(400, 16, Keys());  // beyond the knob: still the knob, no vertical move
  graphics->OnMouseUp(400, 100, kNativeButtonLeft, Keys());
  EXPECT_NEAR(Normal(2), 0.6, 1e-12);
  // Press and release bracket the whole drag in one begin and end for parameter 2, and the last
  // automation carries 0.6.
  const std::vector<std::pair<int, int>> expected = {
      {audioMasterBeginEdit, 2}, {audioMasterAutomate, 2}, {audioMasterAutomate, 2}, {audioMasterEndEdit, 2}};
  EXPECT_EQ(Gestures(), expected);
  EXPECT_FLOAT_EQ(host.LastCall(audioMasterAutomate)->opt, 0.6f);
  EXPECT_EQ(graphics->CapturedIndex(), -1);

  graphics->OnMouseDown(248, 40, kNativeButtonLeft, Keys());
  // 300 pixels down is 300 / 24 * 0.1 = 1.25 below 0.6, so the value clamps at 0.
  graphics->OnDrag(248, 340, Keys());  // 300 down from 0.6
  graphics->OnMouseUp(248, 340, kNativeButtonLeft, Keys());
  EXPECT_EQ(Normal(2), 0.0) << "clamped";
}

// (120, 5) is above the knob row and (700, 40) lies right of every switch, so the press, drag,
// wheel, double click and key all land on the background.
TEST_F(Panel, BackgroundTakesNoGesture) {
  graphics->OnMouseDown(120, 5, kNativeButtonLeft, Keys());
  graphics->OnDrag(120, 50, Keys());
  graphics->OnMouseUp(120, 50, kNativeButtonLeft, Keys());
  graphics->OnWheel(700, 40, Keys(), 120);
  graphics->OnDoubleClick(700, 40, Keys());
  graphics->OnKey(700, 40, 'A');
  EXPECT_TRUE(Gestures().empty());
  EXPECT_DOUBLE_EQ(Normal(Q19Effect::kBass), 0.5);
}

// A notch is 120 units: 360 is three notches of 0.01 for +0.03, or of 0.001 with shift for 0.503;
// 60 falls short of a notch and changes nothing; -120 steps down to 0.49. Wheel changes automate
// without any begin or end.
TEST_F(Panel, WheelStepsOnlyTheKnobUnderIt) {
  std::vector<double> before;
  for (int i = 0; i < Q19Effect::kNumParams; ++i) before.push_back(Normal(i));
  graphics->OnWheel(120, 40, Keys(), 360);
  EXPECT_NEAR(Normal(0), before[0] + 0.03, 1e-12);
  graphics->OnWheel(185, 40, Keys(true), 360);
  EXPECT_NEAR(Normal(1), 0.503, 1e-12) << "fine steps with shift";
  graphics->OnWheel(248, 40, Keys(), 60);
  EXPECT_DOUBLE_EQ(Normal(2), 0.5) << "half a notch is no notch";
  graphics->OnWheel(248, 40, Keys(), -120);
  EXPECT_NEAR(Normal(2), 0.49, 1e-12);
  EXPECT_EQ(host.CountCalls(audioMasterBeginEdit), 0);
  for (int i = 3; i < Q19Effect::kNumParams; ++i)
    EXPECT_EQ(Normal(i), before[size_t(i)]) << "parameter " << i;
}

TEST_F(Panel, DoubleClickRestoresTheDefault) {
  graphics->OnMouseDown(185, 40, kNativeButtonLeft, Keys());
  graphics->OnDrag(185, 0, Keys());
  graphics->OnMouseUp(185, 0, kNativeButtonLeft, Keys());
  ASSERT_GT(Normal(1), 0.6);
  // A false return here means no capture is taken, as with a press that is ignored.
  EXPECT_FALSE(graphics->OnDoubleClick(185, 40, Keys()));
  graphics->OnMouseUp(185, 40, kNativeButtonLeft, Keys());
  EXPECT_DOUBLE_EQ(Normal(1), 0.5);
  // Restoring sets the declared default, normal 0.5, which is plain 0.55 for Drive.
  EXPECT_DOUBLE_EQ(Plain(1), 0.55);

  // On a switch the first press of the double click toggles, the second part restores.
  graphics->OnMouseDown(475, 38, kNativeButtonLeft, Keys());
  graphics->OnMouseUp(475, 38, kNativeButtonLeft, Keys());
  EXPECT_EQ(Plain(Q19Effect::kContour), 1.0);
  graphics->OnDoubleClick(475, 38, Keys());
  graphics->OnMouseUp(475, 38, kNativeButtonLeft, Keys());
  EXPECT_EQ(Plain(Q19Effect::kContour), 0.0);
  EXPECT_EQ(host.calls.back().opcode, audioMasterEndEdit) << "the release after a double click still ends";
}

// (475, 38) is control 8, Contour, and (508, 38) is control 9, Gain Lo/Hi, which starts at 1, so
// one click sets it to 0.
TEST_F(Panel, SwitchesStepThroughTheirFrames) {
  Click(475, 38);
  EXPECT_EQ(Plain(Q19Effect::kContour), 1.0);
  Click(475, 38);
  EXPECT_EQ(Plain(Q19Effect::kContour), 0.0);
  Click(508, 38);
  EXPECT_EQ(Plain(Q19Effect::kGainHi), 0.0) << "Gain Lo/Hi starts on";
  Click(623, 38);
  EXPECT_EQ(Plain(Q19Effect::kStereo), 1.0) << "the switch left of Trafo is Stereo";
  EXPECT_EQ(Plain(Q19Effect::kTrafo), 0.0);

  // A three-frame switch with no plug-in behind it steps 0, 0.5, 1 and back to 0: each press
  // advances one frame and wraps after the last.
  IBitmapStrip three;
  three.width = 20;
  three.height = 60;
  three.frameCount = 3;
  ISwitchControl tri(nullptr, 0, 0, -1, three, BlendDefault);
  double seen[4];
  for (double& v : seen) {
    // The value is read before each press, so seen[0] is the starting value and seen[1..3] are the
    // values after one, two and three presses.
    v = tri.Value();
    tri.HandleMouseDown(5, 5, IMouseKeys());
  }
  EXPECT_DOUBLE_EQ(seen[1], 0.5);
  EXPECT_DOUBLE_EQ(seen[2], 1.0);
  EXPECT_DOUBLE_EQ(seen[3], 0.0);
}

TEST_F(Panel, HostValuesArePaintedOnTwoPasses) {
  // A host value reaches control 1 at once and flags it; each of the next two ticks presents
  // exactly that knob's rect, and a third tick presents nothing.
  host.SetParameter(0, 0.25f);
  EXPECT_DOUBLE_EQ(Control(1)->Value(), 0.25);
  EXPECT_TRUE(Control(1)->NeedsPaint());
  EXPECT_TRUE(Control(1)->RepaintPending());
  for (int pass = 0; pass < 2; ++pass) {
    window->presented.clear();
    graphics->OnTick();
    ASSERT_EQ(window->presented.size(), 1u) << "pass " << pass;
    EXPECT_EQ(window->presented[0], MakeRect(90, 10, 150, 70));
  }
  window->presented.clear();
  graphics->OnTick();
  EXPECT_TRUE(window->presented.empty()) << "an idle tick draws nothing";

  host.SetParameter(0, 0.25f);
  EXPECT_FALSE(Control(1)->NeedsPaint()) << "the same value again flags nothing";
  EXPECT_TRUE(Gestures().empty()) << "host values are never sent back";

  // A user change is painted once.
  graphics->OnWheel(185, 40, Keys(), 120);
  graphics->OnTick();
  graphics->OnTick();
  // One presented area over two ticks, where a host change gave one on each tick.
  EXPECT_EQ(window->presented.size(), 1u);
}

TEST_F(Panel, PresetLoadsReachTheControls) {
  // A state written with other values and read back refreshes every control.
  host.SetParameter(Q19Effect::kBass, 0.9f);
  host.SetParameter(Q19Effect::kTrafo, 1.0f);
  // The chunk is taken while Bass is at 0.9 and Trafo at 1; both are then moved, and setting the
  // chunk back must reach control 3 (Bass) and control 10 (Trafo).
  const std::vector<uint8_t> chunk = host.GetChunk(false);
  host.SetParameter(Q19Effect::kBass, 0.1f);
  host.SetParameter(Q19Effect::kTrafo, 0.0f);
  host.SetChunk(false, chunk);
  // The saved 0.9 has passed through a float, hence the 1e-6 tolerance.
  EXPECT_NEAR(Control(3)->Value(), 0.9, 1e-6);
  EXPECT_EQ(Control(10)->Value(), 1.0);
}

TEST_F(Panel, NonFiniteValuesShowTheLowerEnd) {
  // A NaN from the host shows as 0; infinity set on control 2 and marked as changed pushes 1 into
  // parameter 1, and a negative NaN pushes 0.
  host.SetParameter(0, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(Control(1)->Value(), 0.0);
  Control(2)->SetValue(std::numeric_limits<double>::infinity());
  Control(2)->MarkChanged(true);
  EXPECT_EQ(Control(2)->Value(), 1.0);
  EXPECT_EQ(Normal(1), 1.0);
  Control(2)->SetValue(-std::numeric_limits<double>::quiet_NaN());
  Control(2)->MarkChanged(true);
  EXPECT_EQ(Normal(1), 0.0);
}

TEST_F(Panel, TypedValueEqualToTheCurrentSendsNothing) {
  // Control 3 is Bass at its default 0.5, so typing 0.5 sends nothing and flags no repaint, while
  // 0.7 sends exactly one automation.
  Control(3)->ApplyTypedValue(0.5);
  EXPECT_TRUE(Gestures().empty());
  EXPECT_FALSE(Control(3)->RepaintPending());
  Control(3)->ApplyTypedValue(0.7);
  EXPECT_EQ(host.CountCalls(audioMasterAutomate), 1);
  EXPECT_TRUE(Control(3)->RepaintPending());
}

TEST_F(Panel, EditBoxCommitsTypedNumbers) {
  struct Case {
    const char* typed;
    double plain;
  } cases[] = {{"0.75", 0.75},  {"abc", 0.0001},   {"0.3volts", 0.3}, {"nan", 0.0001},
               {"inf", 0.0001}, {"1e999", 0.0001}, {"-4", 0.0001},    {"12", 1.0}};
  // Each case right-clicks Input, types and commits; the value changes only at the next tick. Text
  // that does not parse, non-finite values and values below the range give 0.0001, 12 gives 1.0,
  // and text after a number is ignored, as in "0.3volts".
  for (const Case& c : cases) {
    const double before = Plain(0);
    Click(120, 40, kNativeButtonRight);
    ASSERT_TRUE(window->entryOpen) << c.typed;
    EXPECT_EQ(window->entry.rect, MakeRect(102, 32, 138, 48)) << "36 by 16 centred on the knob";
    // A knob's entry is a plain text box with no list items.
    EXPECT_EQ(window->entry.itemCount, 0);
    window->entryText = c.typed;
    graphics->OnEntryCommit();
    EXPECT_EQ(Plain(0), before) << "nothing before the tick";
    graphics->OnTick();
    EXPECT_FALSE(window->entryOpen) << c.typed;
    EXPECT_FALSE(graphics->EntryOpen());
    EXPECT_NEAR(Plain(0), c.plain, 1e-9) << c.typed;
    // Input goes back to 0.5 and two ticks settle the panel before the next case, so each case
    // starts from the same value.
    host.SetParameter(0, 0.5f);
    graphics->OnTick();
    graphics->OnTick();
  }
}

TEST_F(Panel, SwitchListCommitsThePickedText) {
  // A right click on Contour opens a list of "off" and "on" with the current frame selected;
  // committing picks the item whose text matches.
  Click(475, 38, kNativeButtonRight);
  ASSERT_TRUE(window->entryOpen);
  EXPECT_EQ(window->entry.rect, MakeRect(451, 38, 499, 146)) << "48 wide, top at the centre, 36 * 3 high";
  EXPECT_EQ(window->entryItems, (std::vector<std::string>{"off", "on"}));
  EXPECT_EQ(window->entry.selection, 0);
  EXPECT_EQ(Plain(Q19Effect::kContour), 0.0) << "a right click does not toggle";
  window->entryText = "on";
  graphics->OnEntryCommit();
  graphics->OnTick();
  EXPECT_EQ(Plain(Q19Effect::kContour), 1.0);

  Click(475, 38, kNativeButtonRight);
  window->entryText = "maybe";
  graphics->OnEntryCommit();
  graphics->OnTick();
  EXPECT_EQ(Plain(Q19Effect::kContour), 0.0) << "a text of no item gives 0";
}

TEST_F(Panel, RightClickCancelsAnOpenEntry) {
  Click(120, 40, kNativeButtonRight);
  host.ClearCalls();
  // (500, 40) lies on the Gain Lo/Hi switch, yet with an entry open the right press takes no
  // capture and only marks the entry for cancelling, which the next tick carries out without
  // applying anything.
  EXPECT_FALSE(graphics->OnMouseDown(500, 40, kNativeButtonRight, Keys())) << "no capture";
  graphics->OnMouseUp(500, 40, kNativeButtonRight, Keys());
  EXPECT_EQ(graphics->EntryState(), TextEntryState::Cancel);
  graphics->OnTick();
  EXPECT_FALSE(window->entryOpen);
  EXPECT_NEAR(Plain(0), 0.5, 1e-12);
  EXPECT_EQ(host.CountCalls(audioMasterAutomate), 0);
  EXPECT_EQ(host.CountCalls(audioMasterBeginEdit), 0) << "the cancelling click reaches no control";
}

TEST_F(Panel, FocusedEntryHoldsThePanelStill) {
  Click(120, 40, kNativeButtonRight);
  // While the entry has the focus, presses, drags and wheel turns are ignored, ticks present
  // nothing, and OnPaint returns false.
  graphics->OnEntryFocus(true);
  host.ClearCalls();
  window->presented.clear();
  EXPECT_FALSE(graphics->OnMouseDown(185, 40, kNativeButtonLeft, Keys()));
  graphics->OnDrag(185, 0, Keys());
  graphics->OnMouseUp(185, 0, kNativeButtonLeft, Keys());
  graphics->OnWheel(185, 40, Keys(), 120);
  EXPECT_TRUE(Gestures().empty());
  // Drive changes under the focused entry; no presented area may follow.
  host.SetParameter(1, 0.9f);
  graphics->OnTick();
  EXPECT_TRUE(window->presented.empty()) << "no drawing while the entry has the focus";
  EXPECT_FALSE(graphics->OnPaint(MakeRect(0, 0, 800, 78)));

  // Without the focus the panel redraws and the entry follows its parameter.
  graphics->OnEntryFocus(false);
  // Without the focus, a host change of the entry's own parameter repaints the panel, moves the
  // entry to Refresh, and the next tick copies the new text into it and returns to Idle.
  host.SetParameter(0, 1.0f);
  graphics->OnTick();
  EXPECT_FALSE(window->presented.empty());
  EXPECT_EQ(graphics->EntryState(), TextEntryState::Refresh);
  graphics->OnTick();
  char text[32];
  // The expected text comes from the parameter's own formatting, so the test holds no display
  // format of its own.
  effect->ParamAt(0)->FormatCurrent(text);
  EXPECT_EQ(window->entryText, text);
  EXPECT_EQ(graphics->EntryState(), TextEntryState::Idle);
}

TEST_F(Panel, ClosingDiscardsTheEntryAndReopeningKeepsThePlace) {
  Click(120, 40, kNativeButtonRight);
  window->entryText = "0.9";
  graphics->OnEntryCommit();
  // The committed entry is still waiting for a tick when the editor closes; closing drops the
  // window handle and the entry, so reopening and ticking leaves Input at 0.5.
  graphics->OnClose();
  EXPECT_EQ(graphics->WindowHandle(), nullptr);
  EXPECT_FALSE(graphics->EntryOpen());
  int parent = 0;
  ASSERT_NE(graphics->OpenEditorWindow(&parent), nullptr);
  graphics->OnTick();
  EXPECT_NEAR(Plain(0), 0.5, 1e-12) << "the discarded entry is never applied";
  Click(120, 40, kNativeButtonRight);
  EXPECT_TRUE(graphics->EntryOpen()) << "a fresh entry opens";

  window->placement = MakeRect(10, 20, 810, 98);
  int otherParent = 0;
  ASSERT_NE(graphics->OpenEditorWindow(&otherParent), nullptr);
  // Three opens: the fixture's, the reopening after OnClose, and this second open without a close,
  // which takes its rect from the placement the fake reports and closes the open entry.
  EXPECT_EQ(window->opens, 3);
  EXPECT_EQ(window->openedAt, window->placement) << "a second open keeps size and place";
  EXPECT_FALSE(graphics->EntryOpen());
}

TEST_F(Panel, OpeningMarksEverythingForPainting) {
  graphics->CloseEditorWindow();
  int parent = 0;
  graphics->OpenEditorWindow(&parent);
  window->presented.clear();
  graphics->OnTick();
  // After reopening, the first tick presents the whole 800 by 78 panel as a single area.
  ASSERT_EQ(window->presented.size(), 1u);
  EXPECT_EQ(window->presented[0], MakeRect(0, 0, 800, 78));
}

TEST(EditorKeys, RoutingCodes) {
  struct Case {
    int key, code;
  } cases[] = {{32, 0},  {38, 1},   {40, 2},  {37, 3},  {39, 4},  {48, 5},  {57, 14}, {65, 15}, {90, 40},
               {97, 15}, {122, 40}, {13, -1}, {27, -1}, {47, -1}, {58, -1}, {91, -1}, {96, -1}, {123, -1}};
  // Space is 0, the up, down, left and right arrows are 1 to 4, the digits 0 to 9 are 5 to 14, and
  // letters of either case run from 15 to 40, so 'A' and 'a' both give 15; every other key gives
  // -1.
  for (const Case& c : cases) EXPECT_EQ(RouteCodeForKey(c.key), c.code) << c.key;
  // 1000 / 24 truncates to 41 and 1000 / 30 to 33; a rate of 0 gives 41 as well.
  EXPECT_EQ(TimerPeriodMs(24), 41);
  EXPECT_EQ(TimerPeriodMs(0), 41);
  EXPECT_EQ(TimerPeriodMs(30), 33);
}

TEST_F(Panel, BinaryReportsTheEditorOnlyWithAWindow) {
  // This platform's own window decides what the host is told; a stand-in window opens.
  const bool available = NativeEditorWindow::Available();
  // The editor flag follows NativeEditorWindow::Available, while the dispatches below go through
  // the fake window and succeed either way; effEditIdle answers 0.
  EXPECT_EQ((effect->Effect()->flags & effFlagsHasEditor) != 0, available);
  ERect* rect = nullptr;
  EXPECT_EQ(host.Dispatch(effEditGetRect, 0, 0, &rect), 1) << "the stand-in window can open";
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->right, 800);
  EXPECT_EQ(rect->bottom, 78);
  EXPECT_EQ(host.Dispatch(effEditClose), 1);
  int parent = 0;
  EXPECT_EQ(host.Dispatch(effEditOpen, 0, 0, &parent), 1);
  EXPECT_EQ(host.Dispatch(effEditIdle), 0);
}

TEST(EditorBitmaps, DecodedOncePerProcess) {
  TestHost firstHost, secondHost;
  Q19Effect* first = new Q19Effect(TestHost::Callback, ZORV::LumVoicing());
  firstHost.Adopt(first->Effect());
  const int cached = BitmapCache::Instance().Count();
  Q19Effect* second = new Q19Effect(TestHost::Callback, ZORV::DarVoicing());
  secondHost.Adopt(second->Effect());
  // The bitmaps are kept per process: a second instance, even with the Dar voicing, decodes
  // nothing more, and the two panels' switches share one bitmap.
  EXPECT_EQ(BitmapCache::Instance().Count(), cached) << "the second instance decodes nothing";
  auto* a = static_cast<IEditorWindow*>(first->Editor());
  auto* b = static_cast<IEditorWindow*>(second->Editor());
  auto* switchA = static_cast<IBitmapControl*>(a->GetControl(8));
  auto* switchB = static_cast<IBitmapControl*>(b->GetControl(8));
  EXPECT_EQ(switchA->Strip().bitmap, switchB->Strip().bitmap);

  const IBitmapStrip again = b->LoadStrip(101, "img/other.png", 3);
  const IBitmapStrip knob = b->LoadStrip(101, "img/q19knob60x3660.png", 61);
  // An id already cached returns the cached bitmap whatever path is given, keeping its height of
  // 3660 but taking the frame count passed to the call.
  EXPECT_EQ(again.bitmap, knob.bitmap);
  EXPECT_EQ(again.frameCount, 3);
  EXPECT_EQ(again.height, 3660);
  EXPECT_FALSE(a->BitmapMissing());
}

}  // namespace
