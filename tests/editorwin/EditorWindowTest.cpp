// The plug-in's editor in a real window: the built DLL loaded through its entry point by a
// host that owns a top-level window on the (virtual) desktop, opens the editor in it and
// drives it with real input, then reads the window's pixels back and checks parameter
// values and the calls the plug-in made to the host.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HostFrame.h"
#include "PanelPicture.h"
#include "ProcessObjects.h"
#include "TestHost.h"
#include "UserInput.h"
#include "WindowPixels.h"

namespace {

// The editor's window class; windows are found by it with FindWindowExA, and its registration is
// checked with GetClassInfoA.
constexpr char kWindowClass[] = "IEffectWndClass";
constexpr UINT_PTR kTimerId = 2;
// The editor's tick timer id, and the control id under which GetDlgItem finds an open value entry.
constexpr int kEntryId = 99;
constexpr int kTickTimeoutMs = 3000;  // a loaded machine may hold a 41 ms tick back for long
constexpr int kFrameX = 40;
constexpr int kFrameY = 30;
constexpr int kSlotHeight = 200;  // room below an editor for a drop-down list

// Each voicing is its own DLL in the plug-in directory given at build time.
std::string PluginPath(const char* voicing) {
  return std::string(ZORV_TEST_PLUGIN_DIR) + "/ZORV_Q19_1.6_" + voicing + ".dll";
}

// Made on first use and never destroyed, so every test shares one top-level window whose slots 0
// and 1 hold the editors.
HostFrame& Frame() {
  static HostFrame* frame = new HostFrame(kFrameX, kFrameY, kPanelWidth, kSlotHeight, 2);
  return *frame;
}

// Finds the loaded DLL from the address of its exported entry point; the unchanged-refcount flag
// makes the lookup neither pin nor release the module.
HMODULE ModuleOf(const TestHost& host) {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     static_cast<LPCSTR>(host.Symbol("VSTPluginMain")), &module);
  return module;
}

// The tests use this to see when the last editor window has unregistered the class.
bool ClassRegistered(HMODULE module) {
  WNDCLASSA wc;
  return GetClassInfoA(module, kWindowClass, &wc) != 0;
}

// The host calls that make up edit gestures, one line each; runs of automation of one
// parameter are shown as their last value.
std::vector<std::string> Gestures(const TestHost& host) {
  // Automation runs collapse: automate 2 at 0.55, 0.3 and then 0 give the single line "automate 2
  // 0.000". A begin or end starts a new run, while other opcodes are skipped without ending one.
  std::vector<std::string> lines;
  int lastAutomated = -1;
  for (const HostCall& c : host.calls) {
    char line[64];
    if (c.opcode == audioMasterAutomate) {
      std::snprintf(line, sizeof line, "automate %d %.3f", c.index, double(c.opt));
      if (lastAutomated == c.index) {
        lines.back() = line;
      } else {
        lines.push_back(line);
      }
      lastAutomated = c.index;
      continue;
    }
    if (c.opcode == audioMasterBeginEdit) {
      std::snprintf(line, sizeof line, "begin %d", c.index);
    } else if (c.opcode == audioMasterEndEdit) {
      std::snprintf(line, sizeof line, "end %d", c.index);
    } else {
      continue;
    }
    lines.push_back(line);
    lastAutomated = -1;
  }
  return lines;
}

using Lines = std::vector<std::string>;

// One plug-in instance whose editor is open in a slot of the frame.
class OpenEditor {
public:
  // Loads the voicing's DLL, creates the effect through its entry point, opens it and opens the
  // editor in the slot; error names the first step that failed.
  bool Start(const char* voicing, int slot, std::string& error) {
    mSlot = slot;
    if (!host.Load(PluginPath(voicing), error)) return false;
    if (!host.Create()) {
      error = "the entry point returned no effect";
      return false;
    }
    host.Dispatch(effOpen);
    return Open(error);
  }

  // Also used to reopen after Close, or over an editor that is still open; the editor window is
  // the slot's first child of the editor's class, and one tick is let pass before returning.
  bool Open(std::string& error) {
    if (!host.Dispatch(effEditOpen, 0, 0, Frame().Slot(mSlot))) {
      error = "effEditOpen failed";
      return false;
    }
    mWindow = FindWindowExA(Frame().Slot(mSlot), nullptr, kWindowClass, nullptr);
    if (!mWindow) {
      error = "no editor window in the host's window";
      return false;
    }
    Settle(1);
    return true;
  }

  void Close() {
    host.Dispatch(effEditClose);
    mWindow = nullptr;
  }

  HWND Window() const { return mWindow; }
  // At turns panel coordinates into screen coordinates for real input; Shown captures the
  // panel-sized pixels of the editor window.
  POINT At(int x, int y) const { return ScreenPoint(mWindow, x, y); }
  Picture Shown() const { return CapturePicture(mWindow, kPanelWidth, kPanelHeight); }
  double Value(int param) { return host.GetParameter(param); }
  // Lets `ticks` timer ticks of the editor pass.
  bool Settle(int ticks = 2) { return PumpTicks(mWindow, kTimerId, ticks, kTickTimeoutMs); }
  // Null while no value entry is open, so EntryText is then empty; at most 63 characters are read.
  HWND Entry() const { return GetDlgItem(mWindow, kEntryId); }
  std::string EntryText() const {
    char text[64] = {};
    if (HWND e = Entry()) GetWindowTextA(e, text, sizeof text);
    return text;
  }

  // Each input step moves the real pointer or button and then pumps messages, so the editor has
  // handled it before the test checks anything.
  void Press(int x, int y, bool right = false) {
    const POINT p = At(x, y);
    MoveMouse(p.x, p.y);
    MouseButton(right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN);
    Pump(20);
  }
  void MoveTo(int x, int y) {
    const POINT p = At(x, y);
    MoveMouse(p.x, p.y);
    Pump(20);
  }
  void Release(bool right = false) {
    MouseButton(right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP);
    Pump(20);
  }
  void ClickAt(int x, int y, bool right = false) {
    const POINT p = At(x, y);
    Click(p.x, p.y, right);
    Pump(20);
  }

  TestHost host;

private:
  int mSlot = 0;
  HWND mWindow = nullptr;
};

class EditorWindow : public ::testing::Test {
protected:
  // The images load once for the suite; on failure the error is printed here, and each test's
  // SetUp fails on imagesLoaded.
  static void SetUpTestSuite() {
    std::string error;
    imagesLoaded = LoadPanelImages(ZORV_TEST_IMAGE_DIR, error);
    if (!imagesLoaded) std::fprintf(stderr, "%s\n", error.c_str());
  }

  // The frame is activated first so the real input lands in it; the starting values are recorded
  // before the calls are cleared, and tests update values for each change they expect ExpectPanel
  // to show.
  void SetUp() override {
    ASSERT_TRUE(imagesLoaded) << "the panel images can be read";
    Frame().Activate();
    std::string error;
    ASSERT_TRUE(editor.Start("Lum", 0, error)) << error;
    for (int i = 0; i < kParameterCount; ++i) values[i] = editor.Value(i);
    editor.host.ClearCalls();
  }

  void TearDown() override {
    editor.Close();
    editor.host.Close();
    Pump(10);
  }

  // The panel shows `values` within two ticks.
  void ExpectPanel(const char* what) {
    // Host and user changes are on screen within two ticks; an empty difference means every pixel
    // matches.
    editor.Settle(2);
    EXPECT_EQ(
        PictureDifference(editor.Shown(), ExpectedPanel(values), PixelArea{0, 0, kPanelWidth, kPanelHeight}),
        "")
        << what;
  }

  static bool imagesLoaded;
  OpenEditor editor;
  double values[kParameterCount] = {};
};
bool EditorWindow::imagesLoaded = false;

TEST_F(EditorWindow, OpensInTheHostWindowWithTheDefaultPanel) {
  const AEffect& e = *editor.host.Effect();
  EXPECT_EQ(e.flags, 0x1019) << "an editor, replacing, double replacing and mono";
  ERect* rect = nullptr;
  ASSERT_EQ(editor.host.Dispatch(effEditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->right - rect->left, kPanelWidth);
  EXPECT_EQ(rect->bottom - rect->top, kPanelHeight);

  HWND w = editor.Window();
  EXPECT_EQ(GetParent(w), Frame().Slot(0)) << "a child of the host's window";
  EXPECT_EQ(GetWindowLongA(w, GWL_STYLE) & (WS_CHILD | WS_VISIBLE), LONG(WS_CHILD | WS_VISIBLE));
  RECT client;
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, kPanelWidth);
  EXPECT_EQ(client.bottom, kPanelHeight);
  WNDCLASSA wc;
  ASSERT_TRUE(GetClassInfoA(ModuleOf(editor.host), kWindowClass, &wc));
  EXPECT_TRUE(wc.style & CS_DBLCLKS) << "double clicks arrive as such";

  const Picture shown = editor.Shown();
  const PixelArea all{0, 0, kPanelWidth, kPanelHeight};
  const Picture golden = LoadPicture(ZORV_TEST_GOLDEN_PANEL);
  ASSERT_EQ(golden.width, kPanelWidth) << "the editor's golden panel " << ZORV_TEST_GOLDEN_PANEL;
  EXPECT_EQ(PictureDifference(shown, golden, all), "") << "the first paint is the golden default panel";
  EXPECT_EQ(PictureDifference(shown, ExpectedPanel(values), all), "")
      << "and the panel composed from its images, as the other checks expect it";
  EXPECT_TRUE(editor.host.calls.empty()) << "opening tells the host nothing";
}

TEST_F(EditorWindow, DragTurnsAKnobInsideOneEditGesture) {
  const PanelControl& bass = ControlOf(2);
  const int x = CentreX(bass), y = CentreY(bass);
  editor.Press(x, y);
  // Four 6-pixel moves make 24 pixels; at gearing 4 on a 60-pixel knob that is 24 / 240 = 0.1, so
  // Bass goes from 0.5 to 0.6.
  for (int step = 1; step <= 4; ++step) editor.MoveTo(x, y - 6 * step);
  EXPECT_NEAR(editor.Value(2), 0.6, 1e-6) << "24 pixels up on a 60-pixel knob at gearing 4";
  values[2] = 0.6;
  ExpectPanel("mid-drag at 0.6");

  // Far below the editor: the capture keeps the moves and the release coming.
  editor.MoveTo(x, y + 300);
  editor.Release();
  EXPECT_EQ(editor.Value(2), 0.0f) << "clamped at the bottom";
  // Every automation between begin and end collapses to its last value, 0.
  EXPECT_EQ(Gestures(editor.host), (Lines{"begin 2", "automate 2 0.000", "end 2"}));
  EXPECT_EQ(GetCapture(), nullptr) << "the release ends the capture";
  values[2] = 0.0;
  ExpectPanel("after the drag");
}

TEST_F(EditorWindow, WheelStepsTheKnobUnderThePointer) {
  const PanelControl& treble = ControlOf(5);
  editor.MoveTo(CentreX(treble), CentreY(treble));
  // Each WHEEL_DELTA is one notch of 0.01, so three give 0.53; with shift, a single delta of three
  // notches gives 3 * 0.001 more.
  for (int notch = 0; notch < 3; ++notch) Wheel(WHEEL_DELTA);
  Pump(30);
  EXPECT_NEAR(editor.Value(5), 0.53, 1e-6) << "three notches of 0.01";
  KeyDown(VK_SHIFT);
  Wheel(3 * WHEEL_DELTA);
  Pump(30);
  KeyUp(VK_SHIFT);
  Pump(20);
  EXPECT_NEAR(editor.Value(5), 0.533, 1e-6) << "with shift, one delta of three notches at 0.001";
  Wheel(WHEEL_DELTA / 2);
  Pump(30);
  EXPECT_NEAR(editor.Value(5), 0.533, 1e-6) << "half a notch is no notch";

  editor.MoveTo(120, 5);  // the background above the knobs
  Wheel(-5 * WHEEL_DELTA);
  Pump(30);
  // The wheel over the background adds nothing, so the collapsed run ends at 0.533, with no begin
  // or end around it.
  EXPECT_EQ(Gestures(editor.host), (Lines{"automate 5 0.533"})) << "no edit gesture around the wheel";
  values[5] = 0.533;
  ExpectPanel("after wheeling");
}

TEST_F(EditorWindow, DoubleClickRestoresTheDefault) {
  const PanelControl& hiMid = ControlOf(4);
  editor.host.SetParameter(4, 0.9f);
  editor.ClickAt(CentreX(hiMid), CentreY(hiMid));
  editor.ClickAt(CentreX(hiMid), CentreY(hiMid));  // the second press arrives as a double click
  EXPECT_NEAR(editor.Value(4), 0.5, 1e-6);
  // The first click begins and ends an edit, the double click automates the default 0.5, and its
  // release ends once more.
  EXPECT_EQ(Gestures(editor.host), (Lines{"begin 4", "end 4", "automate 4 0.500", "end 4"}));

  const PanelControl& gain = ControlOf(7);  // a switch: the first click toggles, the double click restores
  editor.host.ClearCalls();
  editor.ClickAt(CentreX(gain), CentreY(gain));
  editor.ClickAt(CentreX(gain), CentreY(gain));
  EXPECT_EQ(editor.Value(7), 1.0f);
  // Gain Lo/Hi starts at 1: the first click automates 0 ahead of its begin and end, then the
  // double click restores 1 and its release ends.
  EXPECT_EQ(Gestures(editor.host),
            (Lines{"automate 7 0.000", "begin 7", "end 7", "automate 7 1.000", "end 7"}));
  ExpectPanel("defaults again");
}

TEST_F(EditorWindow, SwitchClicksToggle) {
  const PanelControl& contour = ControlOf(6);
  const int x = CentreX(contour), y = CentreY(contour);
  editor.ClickAt(x, y);
  EXPECT_EQ(editor.Value(6), 1.0f);
  values[6] = 1.0;
  ExpectPanel("Contour lit");
  // A few pixels aside, so the second click is not a double click.
  editor.ClickAt(x + 6, y + 6);
  EXPECT_EQ(editor.Value(6), 0.0f);
  EXPECT_EQ(Gestures(editor.host),
            (Lines{"automate 6 1.000", "begin 6", "end 6", "automate 6 0.000", "begin 6", "end 6"}));
  values[6] = 0.0;
  ExpectPanel("Contour dark again");

  // y 72 is below the switch, whose rect ends at 70, so Contour keeps its value.
  editor.ClickAt(CentreX(contour), 72);  // below the switch: the background
  EXPECT_EQ(editor.Value(6), 0.0f);
}

TEST_F(EditorWindow, TypedValueCommitsAtTheNextTick) {
  const PanelControl& bass = ControlOf(2);
  // The entry is 36 by 16 and centred, so its top-left corner is 18 and 8 pixels from the knob's
  // centre.
  const int boxLeft = CentreX(bass) - 18, boxTop = CentreY(bass) - 8;
  struct Case {
    const char* typed;
    double value;
  } cases[] = {{"0.75", 0.75}, {"loud", 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    editor.host.ClearCalls();
    editor.ClickAt(CentreX(bass), CentreY(bass), true);
    HWND entry = editor.Entry();
    ASSERT_NE(entry, nullptr) << "a right click opens the entry";
    char cls[32] = {};
    GetClassNameA(entry, cls, sizeof cls);
    EXPECT_STRCASEEQ(cls, "Edit");
    RECT r;
    GetWindowRect(entry, &r);
    const POINT origin = editor.At(0, 0);
    EXPECT_EQ(r.left - origin.x, boxLeft) << "centred on the knob";
    EXPECT_EQ(r.top - origin.y, boxTop);
    EXPECT_EQ(r.right - r.left, 36);
    EXPECT_EQ(r.bottom - r.top, 16);
    EXPECT_NE(editor.EntryText(), "") << "it shows the current value";

    // A click into the box gives it the focus; while it has the focus, a drag on Drive must leave
    // Drive at 0.5.
    editor.ClickAt(boxLeft + 18, boxTop + 8);  // into the box: it takes the focus
    EXPECT_EQ(GetFocus(), entry);
    // While the box has the focus the panel ignores the mouse.
    const PanelControl& drive = ControlOf(1);
    editor.Press(CentreX(drive), CentreY(drive));
    editor.MoveTo(CentreX(drive), CentreY(drive) - 30);
    editor.Release();
    EXPECT_NEAR(editor.Value(1), 0.5, 1e-6) << "a drag while typing changes nothing";

    // End and then shift+Home select the whole shown value, so the typed text replaces it.
    editor.ClickAt(boxLeft + 18, boxTop + 8);
    PressKey(VK_END);
    KeyDown(VK_SHIFT);
    PressKey(VK_HOME);
    KeyUp(VK_SHIFT);
    TypeText(c.typed);
    PressKey(VK_RETURN);
    Pump(20);
    ASSERT_TRUE(editor.Settle(2));
    EXPECT_EQ(editor.Entry(), nullptr) << "Enter closes the entry at the next tick";
    EXPECT_NEAR(editor.Value(2), c.value, 1e-6);
    EXPECT_EQ(Gestures(editor.host),
              (Lines{"begin 2", "end 2", "automate 2 " + std::to_string(c.value).substr(0, 5)}));
    values[2] = c.value;
    ExpectPanel("the typed value, the entry gone");
  }
}

TEST_F(EditorWindow, ListPickCommitsAtTheNextTick) {
  const PanelControl& trafo = ControlOf(9);
  editor.ClickAt(CentreX(trafo), CentreY(trafo), true);
  HWND list = editor.Entry();
  ASSERT_NE(list, nullptr);
  char cls[32] = {};
  GetClassNameA(list, cls, sizeof cls);
  EXPECT_STRCASEEQ(cls, "ComboBox");
  RECT r;
  GetWindowRect(list, &r);
  const POINT origin = editor.At(0, 0);
  // 48 wide and centred means its left edge is 24 pixels left of the switch's centre.
  EXPECT_EQ(r.left - origin.x, CentreX(trafo) - 24) << "48 wide, centred on the switch";
  EXPECT_EQ(r.right - r.left, 48);
  EXPECT_EQ(r.top - origin.y, CentreY(trafo)) << "its top at the switch's centre";
  EXPECT_EQ(SendMessageA(list, CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(editor.EntryText(), "off");

  // Open the list as a user does, then pick "on".
  Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  // The list is clicked open as a user would, and messages are pumped until it reports itself
  // dropped down.
  ASSERT_TRUE(PumpUntil([&] { return SendMessageA(list, CB_GETDROPPEDSTATE, 0, 0) != 0; }, 2000));
  RECT dropped;
  SendMessageA(list, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  const int itemHeight = int(SendMessageA(list, CB_GETITEMHEIGHT, 0, 0));
  const int editHeight = int(SendMessageA(list, CB_GETITEMHEIGHT, WPARAM(-1), 0));
  (void)editHeight;
  COMBOBOXINFO info = {};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(list, &info));
  RECT listRect;
  GetWindowRect(info.hwndList, &listRect);
  // Aims at the middle of the second row, one item height below the first, which holds "on".
  Click((listRect.left + listRect.right) / 2, listRect.top + 2 + itemHeight + itemHeight / 2);
  Pump(20);
  ASSERT_TRUE(editor.Settle(2));
  EXPECT_EQ(editor.Entry(), nullptr) << "the pick closes the list at the next tick";
  EXPECT_EQ(editor.Value(9), 1.0f);
  EXPECT_EQ(Gestures(editor.host), (Lines{"automate 9 0.000", "begin 9", "end 9", "automate 9 1.000"}))
      << "the right click sends the unchanged value once more";
  values[9] = 1.0;
  ExpectPanel("Trafo lit");
}

TEST_F(EditorWindow, RightClickElsewhereCancelsTheEntry) {
  const PanelControl& hiMid = ControlOf(4);
  editor.ClickAt(CentreX(hiMid), CentreY(hiMid), true);
  ASSERT_NE(editor.Entry(), nullptr);
  editor.host.ClearCalls();
  // The right click at (120, 5) hits the background: it closes the entry at the next tick, changes
  // nothing and sends no gesture at all.
  editor.ClickAt(120, 5, true);
  ASSERT_TRUE(editor.Settle(2));
  EXPECT_EQ(editor.Entry(), nullptr);
  EXPECT_NEAR(editor.Value(4), 0.5, 1e-6);
  EXPECT_EQ(Gestures(editor.host), Lines{});
  ExpectPanel("unchanged, the entry gone");
}

TEST_F(EditorWindow, HostAutomationShowsWithinTwoTicks) {
  const PanelControl& drive = ControlOf(1);
  editor.ClickAt(CentreX(drive), CentreY(drive), true);
  const std::string before = editor.EntryText();
  editor.host.SetParameter(1, 0.8f);
  editor.host.SetParameter(10, 1.0f);
  // The host hands over a float, so the expected panel uses 0.8f widened to double.
  values[1] = double(0.8f);
  values[10] = 1.0;
  ASSERT_TRUE(editor.Settle(2));
  const int boxLeft = CentreX(drive) - 18, boxTop = CentreY(drive) - 8;
  // The entry box stays open over Drive without the focus, so its 36 by 16 area is left out of the
  // comparison.
  EXPECT_EQ(PictureDifferenceOutside(editor.Shown(), ExpectedPanel(values),
                                     PixelArea{boxLeft, boxTop, boxLeft + 36, boxTop + 16}),
            "")
      << "both changes are on the panel, around the entry, after two ticks";
  ASSERT_NE(editor.Entry(), nullptr);
  EXPECT_NE(editor.EntryText(), before) << "an open entry without the focus follows the parameter";

  // A drop-down list follows by its selection.
  editor.ClickAt(120, 5, true);
  ASSERT_TRUE(editor.Settle(2));
  const PanelControl& contour = ControlOf(6);
  editor.ClickAt(CentreX(contour), CentreY(contour), true);
  ASSERT_EQ(editor.EntryText(), "off");
  editor.host.SetParameter(6, 1.0f);
  ASSERT_TRUE(editor.Settle(2));
  EXPECT_EQ(editor.EntryText(), "on");
}

TEST_F(EditorWindow, ClosingWithAnEntryOpenDiscardsIt) {
  const PanelControl& loMid = ControlOf(3);
  editor.ClickAt(CentreX(loMid), CentreY(loMid), true);
  ASSERT_NE(editor.Entry(), nullptr);
  // 2 pixels above the centre is still inside the 16-pixel-high box, so this click gives the entry
  // the focus.
  editor.ClickAt(CentreX(loMid), CentreY(loMid) - 2);  // focus it
  TypeText("0.9");
  // The typed 0.9 is never committed before the editor closes, so Lo Mid stays at 0.5 and the
  // reopened entry does not show it.
  editor.Close();
  Pump(50);
  EXPECT_EQ(FindWindowExA(Frame().Slot(0), nullptr, kWindowClass, nullptr), nullptr);
  EXPECT_NEAR(editor.Value(3), 0.5, 1e-6) << "the typed text was not applied";

  std::string error;
  ASSERT_TRUE(editor.Open(error)) << error;
  editor.ClickAt(CentreX(loMid), CentreY(loMid), true);
  ASSERT_NE(editor.Entry(), nullptr) << "a fresh entry opens";
  EXPECT_EQ(editor.EntryText().find("0.9"), std::string::npos);
}

TEST_F(EditorWindow, TwoInstancesShareTheClassUntilTheLastCloses) {
  OpenEditor second;
  std::string error;
  // The second instance loads the same DLL into slot 1, so both editors share one window class.
  ASSERT_TRUE(second.Start("Lum", 1, error)) << error;
  const PixelArea all{0, 0, kPanelWidth, kPanelHeight};
  EXPECT_EQ(PictureDifference(second.Shown(), ExpectedPanel(values), all), "");

  const PanelControl& output = ControlOf(8);
  second.Press(CentreX(output), CentreY(output));
  second.MoveTo(CentreX(output), CentreY(output) - 12);
  second.Release();
  // 12 pixels up is 12 / 240 = 0.05 above 0.5, so Output goes to 0.55.
  EXPECT_NEAR(second.Value(8), 0.55, 1e-6);
  EXPECT_NEAR(editor.Value(8), 0.5, 1e-6) << "the other instance is untouched";
  double moved[kParameterCount];
  for (int i = 0; i < kParameterCount; ++i) moved[i] = values[i];
  moved[8] = 0.55;
  // Each editor is settled on its own window's ticks before its picture is compared.
  second.Settle(2);
  editor.Settle(1);
  EXPECT_EQ(PictureDifference(second.Shown(), ExpectedPanel(moved), all), "");
  EXPECT_EQ(PictureDifference(editor.Shown(), ExpectedPanel(values), all), "");

  const HMODULE module = ModuleOf(editor.host);
  // The class survives while either window exists; after both are closed it is gone, and reopening
  // registers it again.
  editor.Close();
  EXPECT_TRUE(ClassRegistered(module)) << "the second editor still uses the class";
  second.Close();
  EXPECT_FALSE(ClassRegistered(module)) << "gone with the last editor window";
  second.host.Close();
  std::string reopen;
  ASSERT_TRUE(editor.Open(reopen)) << reopen;
  EXPECT_TRUE(ClassRegistered(module));
}

TEST_F(EditorWindow, OpenCloseCyclesAndTimes) {
  const PixelArea all{0, 0, kPanelWidth, kPanelHeight};
  const int windowsBefore = WindowCount();
  LARGE_INTEGER frequency, a, b;
  QueryPerformanceFrequency(&frequency);
  double openSeconds = 0.0;
  constexpr int kCycles = 200;
  // Each cycle times effEditOpen together with the first paint that UpdateWindow forces, and the
  // total is divided by kCycles below.
  for (int i = 0; i < kCycles; ++i) {
    editor.Close();
    QueryPerformanceCounter(&a);
    std::string error;
    ASSERT_TRUE(editor.host.Dispatch(effEditOpen, 0, 0, Frame().Slot(0))) << "cycle " << i;
    HWND w = FindWindowExA(Frame().Slot(0), nullptr, kWindowClass, nullptr);
    ASSERT_NE(w, nullptr);
    UpdateWindow(w);  // its first paint
    QueryPerformanceCounter(&b);
    openSeconds += double(b.QuadPart - a.QuadPart) / double(frequency.QuadPart);
    Pump(0);
  }
  std::string error;
  editor.Close();
  ASSERT_TRUE(editor.Open(error)) << error;
  // After 200 cycles only one editor window exists, as before the test.
  EXPECT_EQ(WindowCount(), windowsBefore) << "one editor window, as before";
  EXPECT_EQ(PictureDifference(editor.Shown(), ExpectedPanel(values), all), "");

  // A full repaint: the whole panel composed and copied to the window.
  constexpr int kPaints = 200;
  QueryPerformanceCounter(&a);
  // Invalidating the whole client area makes each UpdateWindow compose and copy the full panel.
  for (int i = 0; i < kPaints; ++i) {
    InvalidateRect(editor.Window(), nullptr, FALSE);
    UpdateWindow(editor.Window());
  }
  QueryPerformanceCounter(&b);
  const double paintSeconds = double(b.QuadPart - a.QuadPart) / double(frequency.QuadPart) / kPaints;
  std::printf("[ times    ] editor opening with its first paint %.3f ms, full repaint %.3f ms\n",
              1e3 * openSeconds / kCycles, 1e3 * paintSeconds);
  // The times go into gtest's report as properties, next to the printed line.
  RecordProperty("open_ms", std::to_string(1e3 * openSeconds / kCycles));
  RecordProperty("repaint_ms", std::to_string(1e3 * paintSeconds));
}

// Entries and windows give back their handles: a process has a hard limit of them.
TEST_F(EditorWindow, NoHandlesLeakOverAThousandEntriesAndWindows) {
  HWND w = editor.Window();
  // Window messages as a real right click makes them: the button's key-state bit on the
  // press, none on the release, client coordinates.
  auto rightClick = [&](int x, int y) {
    SendMessageA(w, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, y));
    SendMessageA(w, WM_RBUTTONUP, 0, MAKELPARAM(x, y));
  };
  // The timer message is sent straight to the editor with its timer id, so each round closes the
  // entry without waiting for the real timer.
  auto tick = [&] { SendMessageA(w, WM_TIMER, kTimerId, 0); };
  const PanelControl& knob = ControlOf(2);
  const PanelControl& button = ControlOf(10);
  // Every tenth a drop-down list: wine makes each list slower than the one before.
  auto openAndCancel = [&](int i) {
    // Every tenth round right-clicks control 10 (Stereo), which opens a list; the other rounds
    // right-click Bass, which opens a text box; the background click cancels and the tick closes.
    const PanelControl& c = (i % 10 == 0) ? button : knob;
    rightClick(CentreX(c), CentreY(c));
    rightClick(120, 5);
    tick();
  };
  for (int i = 0; i < 20; ++i) openAndCancel(i);  // caches of the first openings
  Pump(50);
  // The counts are taken only after the warm-up, so what the first openings keep is not counted as
  // a leak.
  const int gdiBefore = GdiObjectCount();
  const int windowsBefore = WindowCount();
  ASSERT_GT(gdiBefore, 0) << "the GDI object count is readable";
  for (int i = 0; i < 1000; ++i) {
    openAndCancel(i);
    ASSERT_EQ(editor.Entry(), nullptr) << "entry " << i << " closed";
  }
  Pump(50);
  EXPECT_EQ(GdiObjectCount(), gdiBefore) << "GDI objects after 1000 entries";
  EXPECT_EQ(WindowCount(), windowsBefore) << "windows after 1000 entries";

  // 1000 more close and open cycles; on odd cycles the editor is closed with an entry still open,
  // which must free it too.
  for (int i = 0; i < 1000; ++i) {
    editor.Close();
    std::string error;
    ASSERT_TRUE(editor.host.Dispatch(effEditOpen, 0, 0, Frame().Slot(0))) << "cycle " << i;
    w = FindWindowExA(Frame().Slot(0), nullptr, kWindowClass, nullptr);
    ASSERT_NE(w, nullptr);
    if (i % 2) rightClick(CentreX(knob), CentreY(knob));  // closed with its entry open
  }
  editor.Close();
  std::string error;
  ASSERT_TRUE(editor.Open(error)) << error;
  Pump(50);
  EXPECT_EQ(GdiObjectCount(), gdiBefore) << "GDI objects after 1000 editor windows";
  EXPECT_EQ(WindowCount(), windowsBefore) << "windows after 1000 editor windows";
}

TEST_F(EditorWindow, ReopeningReplacesTheWindowInItsPlace) {
  // The host moved the editor inside its window; opening again keeps place and size.
  SetWindowPos(editor.Window(), nullptr, 10, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  HWND old = editor.Window();
  std::string error;
  // Opening over an open editor destroys the old window and puts the new one at the old offset of
  // (10, 5) with the panel's size.
  ASSERT_TRUE(editor.Open(error)) << error;
  EXPECT_FALSE(IsWindow(old)) << "the first window is gone";
  EXPECT_EQ(FindWindowExA(Frame().Slot(0), editor.Window(), kWindowClass, nullptr), nullptr)
      << "one editor window";
  RECT r, parent;
  GetWindowRect(editor.Window(), &r);
  GetWindowRect(Frame().Slot(0), &parent);
  EXPECT_EQ(r.left - parent.left, 10);
  EXPECT_EQ(r.top - parent.top, 5);
  EXPECT_EQ(r.right - r.left, kPanelWidth);
  EXPECT_EQ(r.bottom - r.top, kPanelHeight);
  // The window is moved back to the slot's origin before the picture check.
  SetWindowPos(editor.Window(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ExpectPanel("the new window paints the panel");

  // Keys reach the editor only with the focus; letters over a knob change nothing here.
  const PanelControl& bass = ControlOf(2);
  editor.MoveTo(CentreX(bass), CentreY(bass));
  SetFocus(editor.Window());
  // Letters, digits, space and Up are typed with the editor focused and the pointer on Bass; none
  // of them may produce a gesture, and Activate then returns the focus to the frame.
  TypeText("az09 ");
  PressKey(VK_UP);
  Pump(30);
  Frame().Activate();
  EXPECT_EQ(Gestures(editor.host), Lines{});

  // The system asking the window to close closes the editor.
  const HMODULE module = ModuleOf(editor.host);
  // WM_CLOSE removes the editor window and, as it was the last one, unregisters the class; Open
  // still works afterwards.
  SendMessageA(editor.Window(), WM_CLOSE, 0, 0);
  EXPECT_EQ(FindWindowExA(Frame().Slot(0), nullptr, kWindowClass, nullptr), nullptr);
  EXPECT_FALSE(ClassRegistered(module));
  ASSERT_TRUE(editor.Open(error)) << "and it opens again: " << error;
}

// Editors of two instances opened and closed at once on two threads, each with its own
// host window, share the one class registration.
TEST(EditorWindowThreads, TwoThreadsOpenAndCloseAtOnce) {
  // Both hosts load the same DLL, so both threads use one class registration.
  TestHost hosts[2];
  for (TestHost& h : hosts) {
    std::string error;
    ASSERT_TRUE(h.Load(PluginPath("Lum"), error)) << error;
    ASSERT_NE(h.Create(), nullptr);
  }
  int failures[2] = {0, 0};
  // Each thread makes its own hidden popup parent and runs 200 open and close cycles; failures are
  // counted per thread, so the threads never write the same int.
  auto run = [&](int t) {
    HWND parent = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, kPanelWidth, kPanelHeight, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    for (int i = 0; i < 200; ++i) {
      if (!hosts[t].Dispatch(effEditOpen, 0, 0, parent)) ++failures[t];
      Pump(0);
      hosts[t].Dispatch(effEditClose);
    }
    ShowWindow(parent, SW_HIDE);
  };
  // The std::thread runs instance 1 while this thread runs instance 0 at the same time.
  std::thread second(run, 1);
  run(0);
  second.join();
  EXPECT_EQ(failures[0] + failures[1], 0) << "every opening succeeded";
  EXPECT_FALSE(ClassRegistered(ModuleOf(hosts[0]))) << "unregistered after the last window on either thread";
}

TEST(EditorWindowVoicings, BothDllsReportTheEditor) {
  // Both voicing DLLs report the same flags and panel size; effEditOpen with no parent window
  // returns 0 and leaves no class registered.
  for (const char* voicing : {"Lum", "Dar"}) {
    SCOPED_TRACE(voicing);
    TestHost host;
    std::string error;
    ASSERT_TRUE(host.Load(PluginPath(voicing), error)) << error;
    ASSERT_NE(host.Create(), nullptr);
    EXPECT_EQ(host.Effect()->flags, 0x1019);
    ERect* rect = nullptr;
    ASSERT_EQ(host.Dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->right, kPanelWidth);
    EXPECT_EQ(rect->bottom, kPanelHeight);
    EXPECT_EQ(host.Dispatch(effEditOpen, 0, 0, nullptr), 0) << "no parent window, no editor";
    EXPECT_FALSE(ClassRegistered(ModuleOf(host))) << "a failed opening leaves no class behind";
  }
}

}  // namespace
