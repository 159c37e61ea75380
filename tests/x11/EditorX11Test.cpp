// The Linux editor in a real X window: the built plug-in loaded by a host of our own, real
// input through XTest, the pixels read back from the server.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "ImageLoading.h"
#include "MemoryBitmap.h"
#include "PngWriter.h"
#include "X11EditorHost.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 78;
constexpr int kBass = 2;
constexpr int kDrive = 1;
constexpr int kContour = 6;
constexpr PixelRect kBassKnob{218, 10, 278, 70};
constexpr PixelRect kContourSwitch{465, 6, 485, 70};

std::string PluginPath() {
  return std::string(ZORV_TEST_PLUGIN_DIR) + "/ZORV_Q19_1.6_Lum.so";
}

int OpenDescriptors() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir)) ++count;
    closedir(dir);
  }
  return count;
}

int RootChildren(Display* display) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  if (children) XFree(children);
  return int(count);
}

// The host calls made for one parameter, in order, as opcodes.
std::vector<VstInt32> EditCalls(const TestHost& host, int index) {
  std::vector<VstInt32> opcodes;
  for (const HostCall& call : host.calls) {
    const bool edit = call.opcode == audioMasterBeginEdit || call.opcode == audioMasterEndEdit ||
                      call.opcode == audioMasterAutomate;
    if (edit && call.index == index) opcodes.push_back(call.opcode);
  }
  return opcodes;
}

// One complete gesture: one begin, automates (a switch sends its value before the begin that
// follows its press), one end, last.
::testing::AssertionResult IsOneGesture(const std::vector<VstInt32>& opcodes) {
  const auto count = [&](VstInt32 opcode) { return std::count(opcodes.begin(), opcodes.end(), opcode); };
  if (count(audioMasterBeginEdit) != 1 || count(audioMasterEndEdit) != 1 || count(audioMasterAutomate) < 1 ||
      opcodes.back() != audioMasterEndEdit)
    return ::testing::AssertionFailure()
           << opcodes.size() << " calls, not one begin, automates and one end last";
  return ::testing::AssertionSuccess();
}

// Compares the window with the editor's golden default panel (colour only: a depth-24 window
// keeps no alpha); on a mismatch writes the actual image and a difference map beside the test.
::testing::AssertionResult MatchesGolden(const WindowPixels& actual) {
  std::unique_ptr<RasterBitmap> golden(LoadPngFile(ZORV_TEST_GOLDEN_PANEL, false, nullptr));
  if (!golden) return ::testing::AssertionFailure() << "cannot read " << ZORV_TEST_GOLDEN_PANEL;
  if (golden->Width() != actual.width || golden->Height() != actual.height)
    return ::testing::AssertionFailure() << "window " << actual.width << "x" << actual.height << ", golden "
                                         << golden->Width() << "x" << golden->Height();
  MemoryBitmap shown(actual.width, actual.height), diff(actual.width, actual.height);
  int differences = 0;
  for (int y = 0; y < actual.height; ++y) {
    for (int x = 0; x < actual.width; ++x) {
      const uint32_t want = PixelAt(golden.get(), x, y) & 0xFFFFFF;
      const uint32_t got = actual.At(x, y);
      shown.Bits()[y * actual.width + x] = 0xFF000000 | got;
      diff.Bits()[y * actual.width + x] = want == got ? 0xFF000000 : 0xFFFF00FF;
      if (want != got) ++differences;
    }
  }
  if (differences == 0) return ::testing::AssertionSuccess();
  SavePng(shown, "x11-default-panel.actual.png");
  SavePng(diff, "x11-default-panel.diff.png");
  return ::testing::AssertionFailure()
         << differences << " pixels differ from " << ZORV_TEST_GOLDEN_PANEL
         << "; see x11-default-panel.actual.png and .diff.png in the test folder";
}

class X11Editor : public ::testing::Test {
protected:
  static void SetUpTestSuite() { sDisplay = OpenTestDisplay(); }
  static void TearDownTestSuite() {
    if (sDisplay) XCloseDisplay(sDisplay);
    sDisplay = nullptr;
  }

  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display: DISPLAY is not set (./run test starts one)";
    ASSERT_NE(sDisplay, nullptr) << "cannot open the display " << display;
    editor = NewHost(0, 0);
    ASSERT_TRUE(editor);
  }

  std::unique_ptr<X11EditorHost> NewHost(int x, int y, int depth = 24) {
    std::unique_ptr<X11EditorHost> host(new X11EditorHost(sDisplay, x, y, depth));
    std::string error;
    if (!host->LoadPlugin(PluginPath(), error)) {
      ADD_FAILURE() << error;
      return nullptr;
    }
    return host;
  }

  // Opens the editor and lets it paint its first frame.
  static ::testing::AssertionResult OpenAndSettle(X11EditorHost& host) {
    if (host.OpenEditor() == 0) return ::testing::AssertionFailure() << "effEditOpen fails in a real window";
    if (!host.EditorWindow()) return ::testing::AssertionFailure() << "no child in the host's window";
    host.Settle();
    return ::testing::AssertionSuccess();
  }

  double Value(int index) { return editor->Host().GetParameter(index); }

  static Display* sDisplay;
  std::unique_ptr<X11EditorHost> editor;
};

Display* X11Editor::sDisplay = nullptr;

TEST_F(X11Editor, ReportsTheEditorWhereLibX11Loads) {
  EXPECT_EQ(editor->Host().Effect()->flags, 0x1019) << "editor, mono, replacing, double replacing";
  ERect* rect = nullptr;
  ASSERT_EQ(editor->Host().Dispatch(effEditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->right - rect->left, kWidth);
  EXPECT_EQ(rect->bottom - rect->top, kHeight);
}

TEST_F(X11Editor, OpensAChildWindowShowingTheDefaultPanel) {
  ASSERT_TRUE(OpenAndSettle(*editor));
  const Window window = editor->EditorWindow();
  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(sDisplay, window, &attributes));
  EXPECT_EQ(attributes.x, 0);
  EXPECT_EQ(attributes.y, 0);
  EXPECT_EQ(attributes.width, kWidth);
  EXPECT_EQ(attributes.height, kHeight);
  EXPECT_EQ(attributes.map_state, IsViewable) << "mapped at once";
  EXPECT_EQ(editor->FindByClass("IEffectWndClass"), window) << "found by its class, like the Windows window";
  EXPECT_TRUE(MatchesGolden(editor->EditorPixels())) << "the first paint is the default panel";
}

TEST_F(X11Editor, ExposedAreasArePaintedAgain) {
  ASSERT_TRUE(OpenAndSettle(*editor));
  const WindowPixels panel = editor->EditorPixels();
  // Another client scribbles over the editor, then the server reports the area exposed,
  // as after a window that covered it went away.
  const Window window = editor->EditorWindow();
  GC gc = XCreateGC(sDisplay, window, 0, nullptr);
  XSetForeground(sDisplay, gc, 0x00FF00);
  XFillRectangle(sDisplay, window, gc, 100, 20, 300, 40);
  XFreeGC(sDisplay, gc);
  XClearArea(sDisplay, window, 100, 20, 300, 40, True);
  editor->Settle();
  EXPECT_EQ(CountDifferences(panel, editor->EditorPixels(), {0, 0, kWidth, kHeight}, true), 0);
}

TEST_F(X11Editor, KnobDragWheelAndDoubleClick) {
  ASSERT_TRUE(OpenAndSettle(*editor));
  const WindowPixels panel = editor->EditorPixels();

  // 24 pixels up on a 60-pixel knob geared 4: a tenth of the range, as one gesture.
  editor->Drag(248, 40, 248, 16);
  editor->Settle();
  EXPECT_NEAR(Value(kBass), 0.6, 1e-6);
  EXPECT_TRUE(IsOneGesture(EditCalls(editor->Host(), kBass)));
  const WindowPixels turned = editor->EditorPixels();
  EXPECT_GT(CountDifferences(panel, turned, kBassKnob, true), 0) << "the knob is redrawn";
  EXPECT_EQ(CountDifferences(panel, turned, kBassKnob, false), 0) << "nothing else changes";

  // Two quick clicks more than 4 pixels apart are two clicks, which leave a knob as it is.
  editor->Click(250, 66);
  editor->Click(250, 60);
  editor->Settle();
  EXPECT_NEAR(Value(kBass), 0.6, 1e-6) << "no double click 6 pixels apart";

  // Double click (away from the drag's press, so that the press does not pair with it).
  editor->Host().ClearCalls();
  editor->Click(250, 60);
  editor->Click(250, 60);
  editor->Settle();
  EXPECT_NEAR(Value(kBass), 0.5, 1e-6) << "a double click restores the default";
  EXPECT_EQ(CountDifferences(panel, editor->EditorPixels(), {0, 0, kWidth, kHeight}, true), 0)
      << "the panel looks as it did";

  // Wheel: a notch is 0.01, 0.001 with Shift; no begin or end for wheel turns.
  editor->Host().ClearCalls();
  editor->Wheel(248, 40, 4, false);
  editor->Settle();
  EXPECT_NEAR(Value(kBass), 0.51, 1e-6);
  editor->Wheel(248, 40, 4, true);
  editor->Settle();
  EXPECT_NEAR(Value(kBass), 0.511, 1e-6);
  editor->Wheel(248, 40, 5, false);
  editor->Settle();
  EXPECT_NEAR(Value(kBass), 0.501, 1e-6);
  EXPECT_EQ(EditCalls(editor->Host(), kBass), std::vector<VstInt32>(3, audioMasterAutomate))
      << "three automates, no gesture brackets";
}

TEST_F(X11Editor, ADragKeepsTheMouseOutsideTheWindow) {
  ASSERT_TRUE(OpenAndSettle(*editor));
  // Far below the 78-pixel editor and its host window: the knob keeps the pointer.
  editor->Drag(248, 40, 248, 40 + 300);
  editor->Settle();
  EXPECT_EQ(Value(kBass), 0.0) << "300 pixels down clamps to the minimum";
  EXPECT_TRUE(IsOneGesture(EditCalls(editor->Host(), kBass))) << "the release outside ends the gesture";

  // The capture ended with that release: a press elsewhere goes to its own control.
  editor->Drag(185, 40, 185, 16);
  editor->Settle();
  EXPECT_EQ(Value(kBass), 0.0);
  EXPECT_NEAR(Value(kDrive), 0.6, 1e-6);
}

TEST_F(X11Editor, SwitchClickToggles) {
  ASSERT_TRUE(OpenAndSettle(*editor));
  const WindowPixels panel = editor->EditorPixels();
  editor->Click(475, 38);
  editor->Settle();
  EXPECT_EQ(Value(kContour), 1.0f);
  EXPECT_TRUE(IsOneGesture(EditCalls(editor->Host(), kContour)));
  const WindowPixels lit = editor->EditorPixels();
  EXPECT_GT(CountDifferences(panel, lit, kContourSwitch, true), 0) << "the switch lights";
  EXPECT_EQ(CountDifferences(panel, lit, kContourSwitch, false), 0);

  IdleAll({editor.get()}, 450);  // not a double click
  editor->Click(475, 38);
  editor->Settle();
  EXPECT_EQ(Value(kContour), 0.0f);
  EXPECT_EQ(CountDifferences(panel, editor->EditorPixels(), {0, 0, kWidth, kHeight}, true), 0);
}

TEST_F(X11Editor, TypedValueCommitsWithEnter) {
  ASSERT_TRUE(OpenAndSettle(*editor));
  editor->Click(248, 40, 3);
  editor->Settle();
  const Window box = editor->FindByClass("EDIT");
  ASSERT_NE(box, 0u) << "a right click on a knob opens the edit box";
  PixelRect place;
  ASSERT_TRUE(editor->PlaceInEditor(box, place));
  EXPECT_EQ(place.left, 230);
  EXPECT_EQ(place.top, 32);
  EXPECT_EQ(place.right - place.left, 36);
  EXPECT_EQ(place.bottom - place.top, 16);

  // Clicked, it takes the keyboard focus; the panel then ignores left clicks and drags.
  editor->Click(248, 40);
  editor->Settle();
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(sDisplay, &focus, &revert);
  EXPECT_EQ(focus, box);
  editor->Drag(185, 40, 185, 16);
  editor->Settle();
  EXPECT_NEAR(Value(kDrive), 0.5, 1e-6) << "no drag while the entry has the focus";

  // Editing keys: clear, type, correct; letters are refused.
  editor->Key(XK_End);
  for (int i = 0; i < 8; ++i) editor->Key(XK_BackSpace);
  editor->TypeText("10.8");
  editor->Key(XK_BackSpace);
  editor->Key(XK_Home);
  editor->Key(XK_Delete);
  editor->Key(XK_End);
  editor->TypeText("x75");
  editor->Settle();
  const WindowPixels typed = editor->Snapshot(box);
  EXPECT_GT(std::count(typed.rgb.begin(), typed.rgb.end(), 0x000000u), 20)
      << "the box shows its text in black";
  editor->Key(XK_Return);
  editor->Settle();
  EXPECT_NEAR(Value(kBass), 0.75, 1e-6) << "the text read at the tick after Enter was 0.75";
  EXPECT_EQ(editor->FindByClass("EDIT"), 0u) << "the box closes";
  const HostCall* automate = editor->Host().LastCall(audioMasterAutomate);
  ASSERT_NE(automate, nullptr);
  EXPECT_EQ(automate->index, kBass);
  EXPECT_NEAR(automate->opt, 0.75, 1e-6);

  // The panel takes clicks again (pressed elsewhere than before: no double click).
  editor->Drag(185, 55, 185, 31);
  editor->Settle();
  EXPECT_NEAR(Value(kDrive), 0.6, 1e-6);
}

TEST_F(X11Editor, AnUnfocusedEntryFollowsAutomation) {
  ASSERT_TRUE(OpenAndSettle(*editor));
  editor->Click(248, 40, 3);
  editor->Settle();
  ASSERT_NE(editor->FindByClass("EDIT"), 0u);
  editor->Host().SetParameter(kBass, 0.3f);
  editor->Settle();
  // Enter without typing commits what the box shows: the automated value, not the one it
  // opened with.
  editor->Click(248, 40);
  editor->Settle();
  editor->Key(XK_Return);
  editor->Settle();
  EXPECT_EQ(editor->FindByClass("EDIT"), 0u);
  EXPECT_NEAR(Value(kBass), 0.3, 1e-6);
}

TEST_F(X11Editor, ListPickOnASwitch) {
  ASSERT_TRUE(OpenAndSettle(*editor));
  const int rootBefore = RootChildren(sDisplay);
  editor->Click(475, 38, 3);
  editor->Settle();
  const Window list = editor->FindByClass("COMBOBOX");
  ASSERT_NE(list, 0u) << "a right click on a switch opens the list";
  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(sDisplay, list, &attributes));
  EXPECT_TRUE(attributes.override_redirect) << "a popup, so the panel's height does not clip it";
  PixelRect place;
  ASSERT_TRUE(editor->PlaceInEditor(list, place));
  EXPECT_EQ(place.left, 475 - 24) << "48 wide, centred on the switch";
  EXPECT_EQ(place.top, 38) << "from the switch's vertical centre";
  EXPECT_EQ(place.right - place.left, 48);
  EXPECT_EQ(place.bottom - place.top, 36 + 36 * 2);

  const WindowPixels shown = editor->Snapshot(list);
  EXPECT_EQ(shown.At(2, 36 + 2), 0x0078D7u) << "the current item, \"off\", is highlighted";
  EXPECT_EQ(shown.At(2, 72 + 2), 0xFFFFFFu) << "\"on\" is not";

  // Rows: current choice, "off", "on".
  editor->Click(475, 38 + 36 * 2 + 18);
  editor->Settle();
  EXPECT_EQ(Value(kContour), 1.0f) << "picking \"on\" commits at the next tick";
  EXPECT_EQ(editor->FindByClass("COMBOBOX"), 0u);
  EXPECT_EQ(RootChildren(sDisplay), rootBefore) << "the popup is gone";
}

TEST_F(X11Editor, RightClickOnThePanelCancelsTheEntry) {
  ASSERT_TRUE(OpenAndSettle(*editor));
  const WindowPixels panel = editor->EditorPixels();
  editor->Click(248, 40, 3);
  editor->Settle();
  ASSERT_NE(editor->FindByClass("EDIT"), 0u);
  editor->Click(248, 40);
  editor->Settle();  // focused before typing, as a hand is slower than the idle calls
  editor->TypeText("9");
  editor->Click(700, 40, 3);
  editor->Settle();
  EXPECT_EQ(editor->FindByClass("EDIT"), 0u) << "cancelled";
  EXPECT_NEAR(Value(kBass), 0.5, 1e-6) << "nothing applied";
  EXPECT_EQ(CountDifferences(panel, editor->EditorPixels(), {0, 0, kWidth, kHeight}, true), 0)
      << "the box leaves no trace";

  // Closing the editor discards an open entry; reopened, a right click opens a fresh one.
  editor->Click(248, 40, 3);
  editor->Settle();
  ASSERT_NE(editor->FindByClass("EDIT"), 0u);
  editor->CloseEditor();
  EXPECT_EQ(editor->FindByClass("EDIT"), 0u);
  ASSERT_TRUE(OpenAndSettle(*editor));
  editor->Click(248, 40, 3);
  editor->Settle();
  EXPECT_NE(editor->FindByClass("EDIT"), 0u);
}

TEST_F(X11Editor, AutomationShowsWithinTwoTicks) {
  ASSERT_TRUE(OpenAndSettle(*editor));
  const WindowPixels panel = editor->EditorPixels();
  editor->Host().SetParameter(kBass, 0.75f);
  editor->Settle();
  const WindowPixels automated = editor->EditorPixels();
  EXPECT_GT(CountDifferences(panel, automated, kBassKnob, true), 0);
  EXPECT_EQ(CountDifferences(panel, automated, kBassKnob, false), 0);

  // The same value set before a window exists gives the same picture at its first paint.
  std::unique_ptr<X11EditorHost> other = NewHost(0, 200);
  ASSERT_TRUE(other);
  other->Host().SetParameter(kBass, 0.75f);
  ASSERT_TRUE(OpenAndSettle(*other));
  EXPECT_EQ(CountDifferences(automated, other->EditorPixels(), {0, 0, kWidth, kHeight}, true), 0);
}

TEST_F(X11Editor, TwoInstancesAtOnce) {
  std::unique_ptr<X11EditorHost> other = NewHost(0, 200);
  ASSERT_TRUE(other);
  ASSERT_NE(editor->OpenEditor(), 0);
  ASSERT_NE(other->OpenEditor(), 0);
  IdleAll({editor.get(), other.get()}, 120);
  const WindowPixels first = editor->EditorPixels();
  EXPECT_EQ(first.width, kWidth);
  EXPECT_EQ(CountDifferences(first, other->EditorPixels(), {0, 0, kWidth, kHeight}, true), 0)
      << "both show the same panel";

  editor->Drag(248, 40, 248, 16);  // Bass up on the first
  other->Click(475, 38);           // Contour on on the second
  XSync(sDisplay, False);
  IdleAll({editor.get(), other.get()}, 120);
  EXPECT_NEAR(editor->Host().GetParameter(kBass), 0.6, 1e-6);
  EXPECT_EQ(editor->Host().GetParameter(kContour), 0.0f);
  EXPECT_NEAR(other->Host().GetParameter(kBass), 0.5, 1e-6);
  EXPECT_EQ(other->Host().GetParameter(kContour), 1.0f);

  EXPECT_EQ(editor->CloseEditor(), 1);
  other->Click(475, 38);  // the second goes on alone
  other->Settle();
  EXPECT_EQ(other->Host().GetParameter(kContour), 0.0f);
}

TEST_F(X11Editor, AHostWindowWithAlphaShowsTheSamePanel) {
  ASSERT_TRUE(OpenAndSettle(*editor));
  std::unique_ptr<X11EditorHost> argb = NewHost(0, 200, 32);
  ASSERT_TRUE(argb);
  ASSERT_TRUE(OpenAndSettle(*argb));
  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(sDisplay, argb->EditorWindow(), &attributes));
  if (attributes.depth != 32) GTEST_SKIP() << "the display offers no depth-32 visual";
  EXPECT_EQ(CountDifferences(editor->EditorPixels(), argb->EditorPixels(), {0, 0, kWidth, kHeight}, true), 0)
      << "the same colours through the converting path";
  XImage* pixel = XGetImage(sDisplay, argb->EditorWindow(), 10, 40, 1, 1, AllPlanes, ZPixmap);
  ASSERT_NE(pixel, nullptr);
  EXPECT_EQ(XGetPixel(pixel, 0, 0) >> 24, 0xFFu) << "opaque: the panel's own alpha stays out of the window";
  XDestroyImage(pixel);
}

TEST_F(X11Editor, TwoHundredOpenCloseCyclesLeaveNothingBehind) {
  // Warm-up: the first cycles load what stays loaded (locale and keyboard tables).
  for (int i = 0; i < 5; ++i) {
    ASSERT_NE(editor->OpenEditor(), 0);
    editor->Idle();
    editor->CloseEditor();
  }
  const int descriptors = OpenDescriptors();
  const int rootWindows = RootChildren(sDisplay);
  const size_t heap = mallinfo2().uordblks;
  for (int i = 0; i < 200; ++i) {
    ASSERT_NE(editor->OpenEditor(), 0) << "cycle " << i;
    editor->Idle();
    ASSERT_EQ(editor->CloseEditor(), 1);
    ASSERT_EQ(editor->EditorWindow(), 0u) << "cycle " << i;
  }
  EXPECT_EQ(OpenDescriptors(), descriptors) << "no display connection left open";
  EXPECT_EQ(RootChildren(sDisplay), rootWindows) << "no window left";
  EXPECT_LT(mallinfo2().uordblks, heap + 64 * 1024) << "no memory kept per cycle";
}

TEST_F(X11Editor, BadParentsAndAParentDestroyedFirst) {
  ASSERT_TRUE(OpenAndSettle(*editor));
  const WindowPixels panel = editor->EditorPixels();
  editor->CloseEditor();
  const int descriptors = OpenDescriptors();
  EXPECT_EQ(editor->OpenEditorIn(0), 0) << "no parent";
  EXPECT_EQ(editor->OpenEditorIn(Window(0x7FFFFF0)), 0) << "a window id that does not exist";
  EXPECT_EQ(OpenDescriptors(), descriptors) << "a refused open leaves no connection";
  EXPECT_EQ(editor->Host().Dispatch(effEditClose), 1) << "closing without an open editor does nothing";

  // The host destroys its window before closing the editor: the BadWindow that follows
  // stays on the editor's connection.
  const Window doomed = XCreateSimpleWindow(sDisplay, DefaultRootWindow(sDisplay), 0, 300, 800, 78, 0, 0, 0);
  XMapWindow(sDisplay, doomed);
  XSync(sDisplay, False);
  ASSERT_NE(editor->OpenEditorIn(doomed), 0);
  editor->Settle();
  XDestroyWindow(sDisplay, doomed);
  XSync(sDisplay, False);
  editor->Settle();
  editor->CloseEditor();
  EXPECT_EQ(OpenDescriptors(), descriptors);

  // Still in working order.
  ASSERT_TRUE(OpenAndSettle(*editor));
  EXPECT_EQ(CountDifferences(panel, editor->EditorPixels(), {0, 0, kWidth, kHeight}, true), 0);
}

TEST_F(X11Editor, ReopeningReplacesTheWindowInPlace) {
  ASSERT_TRUE(OpenAndSettle(*editor));
  const WindowPixels panel = editor->EditorPixels();
  ASSERT_NE(editor->OpenEditor(), 0);
  editor->Settle();
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  XQueryTree(sDisplay, editor->Frame(), &root, &parent, &children, &count);
  if (children) XFree(children);
  EXPECT_EQ(count, 1u) << "one editor window";
  EXPECT_EQ(CountDifferences(panel, editor->EditorPixels(), {0, 0, kWidth, kHeight}, true), 0);
}

TEST_F(X11Editor, KeysOverAControlChangeNothing) {
  ASSERT_TRUE(OpenAndSettle(*editor));
  editor->MoveTo(248, 40);
  editor->TypeText("a5 ");
  editor->Key(XK_Up);
  editor->Settle();
  EXPECT_NEAR(Value(kBass), 0.5, 1e-6);
  EXPECT_TRUE(editor->Host().calls.empty() || EditCalls(editor->Host(), kBass).empty());
}

TEST_F(X11Editor, NoDisplayMeansNoWindow) {
  const std::string saved = std::getenv("DISPLAY");
  setenv("DISPLAY", ":7391", 1);  // no server there (./run picks its displays from :90 up)
  const VstIntPtr opened = editor->OpenEditor();
  setenv("DISPLAY", saved.c_str(), 1);
  EXPECT_EQ(opened, 0) << "effEditOpen answers 0 without a display";
  EXPECT_EQ(editor->EditorWindow(), 0u);
  EXPECT_EQ(editor->Host().Effect()->flags & effFlagsHasEditor, effFlagsHasEditor)
      << "the editor is still offered: a display may come later";
}

}  // namespace
