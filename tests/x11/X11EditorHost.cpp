/*
 * Runs a plug-in's editor inside a real X window and drives it from tests. The constructor maps a
 * top-level frame, LoadPlugin loads the plug-in through TestHost and sends effOpen, and OpenEditor
 * parents the editor in the frame, so these must come in that order before any input or snapshot.
 * Window lookups walk the server's window tree, pixels are read back with XGetImage, and input
 * goes through XTest at root coordinates translated from the editor window's origin. Settle and
 * IdleAll stand in for a host's timer by sending effEditIdle between sleeps.
 */
#include "X11EditorHost.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr int kFrameWidth = 900;
constexpr int kFrameHeight = 160;
// Longer than two editor ticks (41 ms each) counted from the first idle call that reads the
// input, so whatever the input started (a commit, then the paint that shows it) has happened.
constexpr int kSettleMs = 8 * X11EditorHost::kIdleMs;

void SleepMs(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Yields an empty vector when the query fails or the window has no children; the list Xlib
// allocates is freed after copying.
std::vector<Window> ChildrenOf(Display* display, Window w) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  std::vector<Window> result;
  if (XQueryTree(display, w, &root, &parent, &children, &count) && children) {
    result.assign(children, children + count);
    XFree(children);
  }
  return result;
}

// Only res_class is compared, not res_name; both strings are freed whether or not they match.
bool HasClass(Display* display, Window w, const char* wmClass) {
  XClassHint hint{};
  if (!XGetClassHint(display, w, &hint)) return false;
  const bool match = hint.res_class && std::strcmp(hint.res_class, wmClass) == 0;
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return match;
}

// Depth-first and pre-order: a matching child wins before any of its descendants or later siblings
// are searched.
Window FindUnder(Display* display, Window w, const char* wmClass) {
  for (Window child : ChildrenOf(display, w)) {
    if (HasClass(display, child, wmClass)) return child;
    if (Window found = FindUnder(display, child, wmClass)) return found;
  }
  return 0;
}

// XK_0..XK_9 and XK_a..XK_z are consecutive, so '7' gives XK_0 + 7, which is XK_7; upper case and
// other characters give NoSymbol.
KeySym KeySymOf(char c) {
  if (c >= '0' && c <= '9') return XK_0 + (c - '0');
  if (c >= 'a' && c <= 'z') return XK_a + (c - 'a');
  switch (c) {
    case '.': return XK_period;
    case '-': return XK_minus;
    case '+': return XK_plus;
    case ' ': return XK_space;
    default: return NoSymbol;
  }
}

}  // namespace

int CountDifferences(const WindowPixels& a, const WindowPixels& b, PixelRect r, bool inside) {
  // Images of different sizes count as entirely different, e.g. 900x160 against an empty 0x0
  // snapshot gives 144000, so a check expecting few differences fails.
  if (a.width != b.width || a.height != b.height) return a.width * a.height + b.width * b.height;
  int count = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      if (in == inside && a.At(x, y) != b.At(x, y)) ++count;
    }
  }
  return count;
}

namespace {
// Set once by OpenTestDisplay; ReportError compares connection pointers against it to tell the
// test's errors from the plug-in's.
Display* gTestDisplay = nullptr;

// Errors on the test's own connection (a window the plug-in destroyed meanwhile) are left to
// the checks that follow. Any other connection is the plug-in's, whose errors must never
// reach this process-wide handler: that is the fault a host without a handler dies of.
int ReportError(Display* display, XErrorEvent* error) {
  char text[128];
  XGetErrorText(display, error->error_code, text, sizeof text);
  if (display == gTestDisplay) {
    std::fprintf(stderr, "X error on the test's connection: %s (request %d)\n", text, error->request_code);
    return 0;
  }
  std::fprintf(stderr, "X error from the plug-in's connection reached the process: %s (request %d)\n", text,
               error->request_code);
  std::abort();
}
}  // namespace

Display* OpenTestDisplay() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return nullptr;
  // A server that resets when its last client leaves refuses connections for a moment.
  for (int attempt = 0; attempt < 20 && !gTestDisplay; ++attempt) {
    gTestDisplay = XOpenDisplay(nullptr);
    if (!gTestDisplay) SleepMs(100);
  }
  // The handler is installed only when a connection opened, and it then covers every connection in
  // the process.
  if (gTestDisplay) XSetErrorHandler(ReportError);
  return gTestDisplay;
}

X11EditorHost::X11EditorHost(Display* display, int x, int y, int depth) : mDisplay(display) {
  const int screen = DefaultScreen(display);
  XSetWindowAttributes attributes{};
  attributes.event_mask = StructureNotifyMask;
  attributes.border_pixel = 0;
  XVisualInfo visual{};
  // Falls back to the screen's default visual when depth 24 is asked for or no 32-bit TrueColor
  // visual exists.
  if (depth != 32 || !XMatchVisualInfo(display, screen, 32, TrueColor, &visual)) {
    visual.visual = DefaultVisual(display, screen);
    visual.depth = DefaultDepth(display, screen);
  }
  // A window whose visual differs from its parent's needs its own colormap and an explicit border
  // pixel, or XCreateWindow fails with BadMatch.
  attributes.colormap = XCreateColormap(display, RootWindow(display, screen), visual.visual, AllocNone);
  mFrame =
      XCreateWindow(display, RootWindow(display, screen), x, y, kFrameWidth, kFrameHeight, 0, visual.depth,
                    InputOutput, visual.visual, CWBorderPixel | CWColormap | CWEventMask, &attributes);
  XStoreName(display, mFrame, "ZORV editor test host");
  XMapWindow(display, mFrame);
  // Mapped and viewable before any editor goes into it.
  for (XEvent event;;) {
    XWindowEvent(display, mFrame, StructureNotifyMask, &event);
    if (event.type == MapNotify) break;
  }
}

X11EditorHost::~X11EditorHost() {
  // The plug-in goes first, while the frame that parents its editor still exists; XSync with True
  // then discards queued events.
  mHost.Close();  // effClose closes an open editor first
  if (mFrame) XDestroyWindow(mDisplay, mFrame);
  XSync(mDisplay, True);
}

bool X11EditorHost::LoadPlugin(const std::string& path, std::string& error) {
  if (!mHost.Load(path, error)) return false;
  if (!mHost.Create()) {
    error = "the entry point returned no effect";
    return false;
  }
  mHost.Dispatch(effOpen);
  return true;
}

VstIntPtr X11EditorHost::OpenEditor() {
  return OpenEditorIn(mFrame);
}

VstIntPtr X11EditorHost::OpenEditorIn(Window parent) {
  // The X window id travels as the pointer argument, widened through uintptr_t.
  const VstIntPtr result = mHost.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(parent)));
  XSync(mDisplay, False);
  return result;
}

VstIntPtr X11EditorHost::CloseEditor() {
  const VstIntPtr result = mHost.Dispatch(effEditClose);
  XSync(mDisplay, False);
  return result;
}

void X11EditorHost::Idle() {
  mHost.Dispatch(effEditIdle);
}

Window X11EditorHost::EditorWindow() const {
  std::vector<Window> children = ChildrenOf(mDisplay, mFrame);
  // XQueryTree lists children bottom to top, so this is the lowest child of the frame.
  return children.empty() ? 0 : children.front();
}

Window X11EditorHost::FindByClass(const char* wmClass) const {
  return FindUnder(mDisplay, DefaultRootWindow(mDisplay), wmClass);
}

bool X11EditorHost::PlaceInEditor(Window w, PixelRect& out) const {
  XWindowAttributes attributes;
  Window editor = EditorWindow();
  Window child = 0;
  int x = 0, y = 0;
  // Fails when w or the editor window is 0 or w no longer exists.
  if (!w || !editor || !XGetWindowAttributes(mDisplay, w, &attributes)) return false;
  if (!XTranslateCoordinates(mDisplay, w, editor, 0, 0, &x, &y, &child)) return false;
  out = {x, y, x + attributes.width, y + attributes.height};
  return true;
}

WindowPixels X11EditorHost::Snapshot(Window w) const {
  WindowPixels pixels;
  XWindowAttributes attributes;
  if (!w || !XGetWindowAttributes(mDisplay, w, &attributes)) return pixels;
  // A window missing or unreadable yields a 0 by 0 snapshot.
  XImage* image = XGetImage(mDisplay, w, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!image) return pixels;
  pixels.width = attributes.width;
  pixels.height = attributes.height;
  pixels.rgb.resize(size_t(pixels.width) * pixels.height);
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      // Only the low 24 bits are kept, so a depth-32 pixel 0x80FF0000 becomes 0x00FF0000.
      pixels.rgb[size_t(y) * pixels.width + x] = uint32_t(XGetPixel(image, x, y)) & 0xFFFFFFu;
    }
  }
  XDestroyImage(image);
  return pixels;
}

void X11EditorHost::MoveTo(int x, int y) {
  Window child = 0;
  int rootX = 0, rootY = 0;
  XTranslateCoordinates(mDisplay, EditorWindow(), DefaultRootWindow(mDisplay), x, y, &rootX, &rootY, &child);
  // Screen -1 makes XTest use the screen the pointer is on.
  XTestFakeMotionEvent(mDisplay, -1, rootX, rootY, CurrentTime);
}

void X11EditorHost::Press(int button) {
  XTestFakeButtonEvent(mDisplay, button, True, CurrentTime);
}
void X11EditorHost::Release(int button) {
  XTestFakeButtonEvent(mDisplay, button, False, CurrentTime);
}

void X11EditorHost::Click(int x, int y, int button) {
  MoveTo(x, y);
  Press(button);
  Release(button);
}

void X11EditorHost::Drag(int x, int y, int toX, int toY) {
  MoveTo(x, y);
  Press(1);
  // Syncing and idling after the press and after each move lets the editor read them one at a
  // time.
  XSync(mDisplay, False);
  Idle();
  // Several moves, each read by the editor on its own, as a hand would make them.
  constexpr int kSteps = 4;
  for (int i = 1; i <= kSteps; ++i) {
    // Integer steps: from x 0 to 100 the moves land on 25, 50, 75 and 100.
    MoveTo(x + (toX - x) * i / kSteps, y + (toY - y) * i / kSteps);
    XSync(mDisplay, False);
    Idle();
  }
  Release(1);
}

void X11EditorHost::Wheel(int x, int y, int button, bool shift) {
  MoveTo(x, y);
  const KeyCode shiftKey = XKeysymToKeycode(mDisplay, XK_Shift_L);
  // Shift stays down around both the press and the release.
  if (shift) XTestFakeKeyEvent(mDisplay, shiftKey, True, CurrentTime);
  Press(button);
  Release(button);
  if (shift) XTestFakeKeyEvent(mDisplay, shiftKey, False, CurrentTime);
}

void X11EditorHost::Key(KeySym key) {
  const KeyCode code = XKeysymToKeycode(mDisplay, key);
  XTestFakeKeyEvent(mDisplay, code, True, CurrentTime);
  XTestFakeKeyEvent(mDisplay, code, False, CurrentTime);
}

void X11EditorHost::TypeText(const char* text) {
  for (const char* c = text; *c; ++c) Key(KeySymOf(*c));
}

void X11EditorHost::Settle() {
  XSync(mDisplay, False);
  IdleAll({this}, kSettleMs);
}

void IdleAll(const std::vector<X11EditorHost*>& hosts, int ms) {
  // With kSettleMs of 120 this runs eight periods of 15 ms, then one last idle, nine in all.
  for (int elapsed = 0; elapsed < ms; elapsed += X11EditorHost::kIdleMs) {
    for (X11EditorHost* host : hosts) host->Idle();
    SleepMs(X11EditorHost::kIdleMs);
  }
  for (X11EditorHost* host : hosts) host->Idle();
}
