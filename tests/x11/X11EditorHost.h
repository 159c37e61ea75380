#pragma once
// A Linux VST host in miniature for editor tests: a real top-level X window per plug-in
// instance, the built .so loaded through its entry point, effEditIdle every 15 ms like a
// host's user-interface timer, real input injected with XTest, and the editor's pixels read
// back from the server with XGetImage.
#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TestHost.h"

// RGB pixels read back from a window (the server keeps no alpha in a depth-24 window).
struct WindowPixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;  // 0x00RRGGBB, rows top-down
  uint32_t At(int x, int y) const { return rgb[size_t(y) * width + x]; }
};

// Editor-pixel rectangle, right and bottom exclusive.
struct PixelRect {
  int left, top, right, bottom;
};

// Number of pixels that differ inside r (inside == true) or outside it (inside == false).
int CountDifferences(const WindowPixels& a, const WindowPixels& b, PixelRect r, bool inside);

// The test's own connection to the display named by DISPLAY; null when DISPLAY is not set
// or names a display that cannot be opened.
Display* OpenTestDisplay();

class X11EditorHost {
public:
  static constexpr int kIdleMs = 15;

  // A top-level window big enough for the editor, mapped at (x, y) of the root window; of
  // depth 32 (a visual with alpha, as compositing hosts use) when asked and offered.
  X11EditorHost(Display* display, int x, int y, int depth = 24);
  ~X11EditorHost();
  X11EditorHost(const X11EditorHost&) = delete;
  X11EditorHost& operator=(const X11EditorHost&) = delete;

  bool LoadPlugin(const std::string& path, std::string& error);
  TestHost& Host() { return mHost; }
  Window Frame() const { return mFrame; }
  Display* TestDisplay() const { return mDisplay; }

  VstIntPtr OpenEditor();  // effEditOpen with the frame as parent
  VstIntPtr OpenEditorIn(Window parent);
  VstIntPtr CloseEditor();  // effEditClose
  void Idle();              // one effEditIdle

  // The editor's child window inside the frame (0 when there is none).
  Window EditorWindow() const;
  // A window of the given WM_CLASS anywhere on the display (0 when there is none).
  Window FindByClass(const char* wmClass) const;
  // Geometry of a window relative to the editor window's origin.
  bool PlaceInEditor(Window w, PixelRect& out) const;
  WindowPixels Snapshot(Window w) const;
  WindowPixels EditorPixels() const { return Snapshot(EditorWindow()); }

  // Input at editor coordinates, through XTest.
  void MoveTo(int x, int y);
  void Press(int button);
  void Release(int button);
  void Click(int x, int y, int button = 1);
  void Drag(int x, int y, int toX, int toY);
  void Wheel(int x, int y, int button, bool shift);
  void TypeText(const char* text);
  void Key(KeySym key);

  // Input reaches the editor: XSync on the test's connection, then idle periods until two
  // editor ticks (41 ms) have surely passed.
  void Settle();

private:
  Display* mDisplay;
  Window mFrame = 0;
  TestHost mHost;
};

// Idles several instances side by side for ms milliseconds, one effEditIdle each per period.
void IdleAll(const std::vector<X11EditorHost*>& hosts, int ms);
