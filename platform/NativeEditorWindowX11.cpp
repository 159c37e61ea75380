// The editor window on X11, following the Linux VST 2 convention: the host's parent is an X
// Window id, the plug-in talks to the server over a connection of its own, and the host's
// idle calls (effEditIdle, on its user-interface thread) run the window's events and timer.
// libX11 is loaded at run time (XlibApi), so the plug-in has no link-time X dependency.
#include <X11/keysym.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "BitmapFont.h"
#include "NativeEditorWindow.h"
#include "X11PixelWriter.h"
#include "X11TextEntry.h"
#include "XlibApi.h"

namespace {

using Clock = std::chrono::steady_clock;

// A second left press within this time and distance of the first is a double click.
constexpr Time kDoubleClickMs = 400;
constexpr int kDoubleClickPixels = 4;
constexpr int kWheelDelta = 120;  // one notch, as Windows counts it

constexpr long kEditorEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask | ButtonMotionMask |
                               KeyPressMask | StructureNotifyMask;

bool IsEmpty(const IRect& r) {
  return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
}

IRect Union(const IRect& a, const IRect& b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  IRect u;
  u.left = std::min(a.left, b.left);
  u.top = std::min(a.top, b.top);
  u.right = std::max(a.right, b.right);
  u.bottom = std::max(a.bottom, b.bottom);
  return u;
}

NativeMouseKeys KeysOf(unsigned state, unsigned pressedButton) {
  NativeMouseKeys keys;
  // The state is from before the event: a press adds its own button.
  keys.left = (state & Button1Mask) || pressedButton == Button1;
  keys.right = (state & Button3Mask) || pressedButton == Button3;
  keys.shift = (state & ShiftMask) != 0;
  keys.control = (state & ControlMask) != 0;
  keys.alt = (state & Mod1Mask) != 0;
  return keys;
}

// Keys in the Windows virtual-key numbering the editor routes by; -1 for the others.
int VirtualKeyOf(KeySym symbol) {
  switch (symbol) {
    case XK_space: return 32;
    case XK_Left:
    case XK_KP_Left: return 37;
    case XK_Up:
    case XK_KP_Up: return 38;
    case XK_Right:
    case XK_KP_Right: return 39;
    case XK_Down:
    case XK_KP_Down: return 40;
    default: break;
  }
  if (symbol >= XK_0 && symbol <= XK_9) return int(48 + (symbol - XK_0));
  if (symbol >= XK_a && symbol <= XK_z) return int(65 + (symbol - XK_a));
  if (symbol >= XK_A && symbol <= XK_Z) return int(65 + (symbol - XK_A));
  return -1;
}

void CopyDirectory(const char* path, char* out, int size) {
  if (!out || size <= 0) return;
  out[0] = 0;
  if (!path) return;
  const char* slash = std::strrchr(path, '/');
  if (!slash) return;
  const size_t length = size_t(slash - path) + 1;  // with the separator
  if (length >= size_t(size)) return;
  std::memcpy(out, path, length);
  out[length] = 0;
}

class X11EditorWindow : public NativeEditorWindow {
public:
  X11EditorWindow(const XlibApi* x, NativeEditorClient* client) : mX(x), mClient(client) {}
  ~X11EditorWindow() override { Close(); }

  bool Open(void* parent, const IRect& rect, const RasterBitmap* surface, int periodMs) override;
  void Close() override;
  void* Handle() const override { return reinterpret_cast<void*>(uintptr_t(mWindow)); }
  bool PlacementIn(void* newParent, IRect& out) const override;
  void Idle() override;

  void Invalidate(const IRect& area) override { mInvalid = Union(mInvalid, area); }
  void UpdateNow() override;
  bool Present(const IRect& area) override;

  bool OpenEntry(const NativeEntrySpec& entrySpec) override;
  void CloseEntry() override { mEntry.reset(); }
  bool EntryOpen() const override { return mEntry != nullptr; }
  void EntryText(char* out, int size) const override;
  void SetEntryText(const char* text) override {
    if (mEntry) mEntry->SetText(text ? text : "");
  }

  bool DrawText(RasterBitmap* surface, const NativeTextStyle& style, const char* text,
                const IRect& rect) override;
  void HostDirectory(char* out, int size) const override;
  void PluginDirectory(char* out, int size) const override;
  // No dialogs and no browser on X11: the answers of a cancelled prompt.
  void AskForFile(char* out, int size, int, const char*, const char*) override {
    if (out && size > 0) out[0] = 0;
  }
  bool AskForColour(uint32_t&, const char*) override { return false; }
  bool OpenWebAddress(const char*, const char*, const char*, const char*) override { return false; }
  void ResizeWindows(int dw, int dh, int oldWidth, int oldHeight) override;

private:
  void HandleEvent(const XEvent& event);
  void HandlePress(const XButtonEvent& press);
  void HandleRelease(const XButtonEvent& release);
  void ForgetWindow();
  bool WindowSize(int& width, int& height) const;

  const XlibApi* mX;
  NativeEditorClient* mClient;
  Display* mDisplay = nullptr;
  Window mWindow = 0;
  GC mGc = nullptr;
  std::unique_ptr<X11PixelWriter> mWriter;
  std::unique_ptr<X11TextEntry> mEntry;
  const RasterBitmap* mSurface = nullptr;
  int mPeriodMs = 41;
  Clock::time_point mLastTick;
  IRect mInvalid;
  IRect mExposed;
  // The capture: the server's own grab from a press on this window to the release of the
  // last button (the implicit grab) sends every move and the release here, wherever the
  // pointer goes, and ends in step with the buttons. An explicit grab would last until our
  // next idle call and take clicks meant for the host's other windows meanwhile.
  bool mCaptured = false;
  // The last left press that may begin a double click.
  bool mFirstClick = false;
  Time mFirstClickTime = 0;
  int mFirstClickX = 0;
  int mFirstClickY = 0;
};

bool X11EditorWindow::Open(void* parent, const IRect& rect, const RasterBitmap* surface, int periodMs) {
  Close();
  if (!mX) return false;
  const Window parentWindow = Window(reinterpret_cast<uintptr_t>(parent));
  if (!parentWindow || !surface) return false;
  mDisplay = mX->XOpenDisplay(nullptr);
  if (!mDisplay) return false;
  IgnoreProtocolErrors(*mX, mDisplay);

  // A parent that does not exist fails here (its error is dropped) and leaves nothing open.
  XWindowAttributes parentAttributes;
  if (!mX->XGetWindowAttributes(mDisplay, parentWindow, &parentAttributes)) {
    Close();
    return false;
  }
  XSetWindowAttributes attributes{};
  attributes.event_mask = kEditorEvents;
  attributes.background_pixmap = None;  // no clearing before the editor paints
  mWindow = mX->XCreateWindow(mDisplay, parentWindow, rect.left, rect.top, unsigned(rect.right - rect.left),
                              unsigned(rect.bottom - rect.top), 0, CopyFromParent, InputOutput,
                              CopyFromParent, CWEventMask | CWBackPixmap, &attributes);
  char name[] = "IEffect";
  char className[] = "IEffectWndClass";
  XClassHint hint{name, className};
  mX->XStoreName(mDisplay, mWindow, name);
  mX->XSetClassHint(mDisplay, mWindow, &hint);
  mX->XMapWindow(mDisplay, mWindow);
  XWindowAttributes created;
  if (!mWindow || !mX->XGetWindowAttributes(mDisplay, mWindow, &created)) {
    Close();
    return false;
  }
  mGc = mX->XCreateGC(mDisplay, mWindow, 0, nullptr);
  mWriter.reset(new (std::nothrow) X11PixelWriter(*mX, mDisplay, created.visual, created.depth));
  if (!mGc || !mWriter) {
    Close();
    return false;
  }
  mSurface = surface;
  mPeriodMs = periodMs > 0 ? periodMs : 1;
  mLastTick = Clock::now();
  mInvalid = IRect();
  mExposed = IRect();
  mCaptured = false;
  mFirstClick = false;
  return true;
}

void X11EditorWindow::Close() {
  if (!mDisplay) return;
  mEntry.reset();
  if (mGc) mX->XFreeGC(mDisplay, mGc);
  // When the host has destroyed its window first, ours is gone too: the BadWindow this
  // gives is dropped on this connection.
  if (mWindow) mX->XDestroyWindow(mDisplay, mWindow);
  mX->XCloseDisplay(mDisplay);
  mDisplay = nullptr;
  mGc = nullptr;
  mWindow = 0;
  mWriter.reset();
  mSurface = nullptr;
  mCaptured = false;
}

void X11EditorWindow::ForgetWindow() {
  // Destroyed with the host's window: nothing to draw into until the editor closes.
  mEntry.reset();
  mWindow = 0;
  mCaptured = false;
}

bool X11EditorWindow::PlacementIn(void* newParent, IRect& out) const {
  int width = 0, height = 0;
  if (!mWindow || !WindowSize(width, height)) return false;
  Window child = 0;
  int x = 0, y = 0;
  if (!mX->XTranslateCoordinates(mDisplay, mWindow, Window(reinterpret_cast<uintptr_t>(newParent)), 0, 0, &x,
                                 &y, &child)) {
    return false;
  }
  out.left = x;
  out.top = y;
  out.right = x + width;
  out.bottom = y + height;
  return true;
}

bool X11EditorWindow::WindowSize(int& width, int& height) const {
  XWindowAttributes attributes;
  if (!mX->XGetWindowAttributes(mDisplay, mWindow, &attributes)) return false;
  width = attributes.width;
  height = attributes.height;
  return true;
}

void X11EditorWindow::Idle() {
  if (!mDisplay) return;
  // Events first, then the tick, as a message loop would order them.
  while (mDisplay && mX->XPending(mDisplay) > 0) {
    XEvent event;
    mX->XNextEvent(mDisplay, &event);
    HandleEvent(event);
  }
  if (!mDisplay) return;  // an event closed the window
  const Clock::time_point now = Clock::now();
  if (now - mLastTick >= std::chrono::milliseconds(mPeriodMs)) {
    mLastTick = now;
    mClient->OnTick();
  }
  if (mDisplay) mX->XFlush(mDisplay);
}

void X11EditorWindow::HandleEvent(const XEvent& event) {
  if (mEntry && mEntry->HandleEvent(event)) return;
  if (!mWindow || event.xany.window != mWindow) return;
  switch (event.type) {
    case Expose: {
      IRect area;
      area.left = event.xexpose.x;
      area.top = event.xexpose.y;
      area.right = event.xexpose.x + event.xexpose.width;
      area.bottom = event.xexpose.y + event.xexpose.height;
      mExposed = Union(mExposed, area);
      if (event.xexpose.count == 0) {
        Invalidate(mExposed);
        mExposed = IRect();
        UpdateNow();
      }
      break;
    }
    case ButtonPress: HandlePress(event.xbutton); break;
    case ButtonRelease: HandleRelease(event.xbutton); break;
    case MotionNotify:
      if (mCaptured && (event.xmotion.state & (Button1Mask | Button3Mask))) {
        mClient->OnDrag(event.xmotion.x, event.xmotion.y, KeysOf(event.xmotion.state, 0));
      }
      break;
    case KeyPress: {
      XKeyEvent key = event.xkey;
      KeySym symbol = NoSymbol;
      char typed[8];
      mX->XLookupString(&key, typed, sizeof typed, &symbol, nullptr);
      const int virtualKey = VirtualKeyOf(symbol);
      if (virtualKey >= 0) mClient->OnKey(event.xkey.x, event.xkey.y, virtualKey);
      break;
    }
    case DestroyNotify:
      if (event.xdestroywindow.window == mWindow) ForgetWindow();
      break;
    default: break;
  }
}

void X11EditorWindow::HandlePress(const XButtonEvent& press) {
  const NativeMouseKeys keys = KeysOf(press.state, press.button);
  switch (press.button) {
    case Button4:
    case Button5:
      mClient->OnWheel(press.x, press.y, keys, press.button == Button4 ? kWheelDelta : -kWheelDelta);
      return;
    case Button1: {
      const bool second = mFirstClick && press.time - mFirstClickTime <= kDoubleClickMs &&
                          std::abs(press.x - mFirstClickX) <= kDoubleClickPixels &&
                          std::abs(press.y - mFirstClickY) <= kDoubleClickPixels;
      // A double click ends the pair: the next press starts a new one.
      mFirstClick = !second;
      mFirstClickTime = press.time;
      mFirstClickX = press.x;
      mFirstClickY = press.y;
      const bool capture = second ? mClient->OnDoubleClick(press.x, press.y, keys)
                                  : mClient->OnMouseDown(press.x, press.y, kNativeButtonLeft, keys);
      mCaptured = capture;
      return;
    }
    case Button3:
      mFirstClick = false;
      mCaptured = mClient->OnMouseDown(press.x, press.y, kNativeButtonRight, keys);
      return;
    default: return;
  }
}

void X11EditorWindow::HandleRelease(const XButtonEvent& release) {
  if (release.button != Button1 && release.button != Button3) return;
  // The release is routed while the capture still holds, then the capture ends.
  mClient->OnMouseUp(release.x, release.y, release.button == Button1 ? kNativeButtonLeft : kNativeButtonRight,
                     KeysOf(release.state & ~(release.button == Button1 ? Button1Mask : Button3Mask), 0));
  mCaptured = false;
}

void X11EditorWindow::UpdateNow() {
  if (IsEmpty(mInvalid)) return;
  const IRect area = mInvalid;
  mInvalid = IRect();
  if (!mWindow) return;
  mClient->OnPaint(area);  // when it draws nothing the area simply counts as painted
}

bool X11EditorWindow::Present(const IRect& area) {
  if (!mWindow || !mSurface || !mWriter) return false;
  const PixelRows rows{mSurface->Bits(), mSurface->Width(), mSurface->Height(), mSurface->RowSpan()};
  const bool sent = mWriter->Put(mWindow, mGc, rows, area.left, area.top, area.right - area.left,
                                 area.bottom - area.top, area.left, area.top);
  mX->XFlush(mDisplay);
  return sent;
}

bool X11EditorWindow::OpenEntry(const NativeEntrySpec& entrySpec) {
  if (!mWindow || mEntry) return false;
  std::unique_ptr<X11TextEntry> entry(new (std::nothrow) X11TextEntry(*mX, mDisplay, mWindow, mClient));
  if (!entry || !entry->Open(entrySpec)) return false;
  mEntry = std::move(entry);
  mX->XFlush(mDisplay);
  return true;
}

void X11EditorWindow::EntryText(char* out, int size) const {
  if (!out || size <= 0) return;
  out[0] = 0;
  if (!mEntry) return;
  const std::string& text = mEntry->Text();
  const size_t length = std::min(text.size(), size_t(size - 1));
  std::memcpy(out, text.data(), length);
  out[length] = 0;
}

bool X11EditorWindow::DrawText(RasterBitmap* surface, const NativeTextStyle& style, const char* text,
                               const IRect& rect) {
  if (!surface || !text) return false;
  // The pixel font at the whole scale nearest below the asked height; face, weight and
  // slant have no counterpart in it, and the text runs horizontally.
  const int scale = std::max(1, style.size / BitmapFont::kCellHeight);
  const int width = BitmapFont::TextWidth(text, scale);
  int x = rect.left;
  if (style.align == 1) x = (rect.left + rect.right - width) / 2;
  if (style.align == 2) x = rect.right - width;
  const int y = (rect.top + rect.bottom - BitmapFont::TextHeight(scale)) / 2;
  BitmapFont::DrawText(surface, x, y, text, style.colour, scale, &rect);
  return true;
}

void X11EditorWindow::HostDirectory(char* out, int size) const {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  path[length > 0 ? length : 0] = 0;
  CopyDirectory(path, out, size);
}

void X11EditorWindow::PluginDirectory(char* out, int size) const {
  Dl_info info{};
  const bool found = dladdr(reinterpret_cast<void*>(&CopyDirectory), &info) != 0;
  CopyDirectory(found ? info.dli_fname : nullptr, out, size);
}

void X11EditorWindow::ResizeWindows(int dw, int dh, int oldWidth, int oldHeight) {
  int width = 0, height = 0;
  if (!mWindow || !WindowSize(width, height)) return;
  // The host resizes its own windows when asked (audioMasterSizeWindow); only ours grows here.
  mX->XResizeWindow(mDisplay, mWindow, unsigned(std::max(width + dw, 1)), unsigned(std::max(height + dh, 1)));
  IRect old;
  old.right = oldWidth;
  old.bottom = oldHeight;
  Invalidate(old);
}

}  // namespace

bool NativeEditorWindow::Available() {
  return LoadXlib() != nullptr;
}

NativeEditorWindow* NativeEditorWindow::Create(NativeEditorClient* client, ModuleHandle) {
  return new (std::nothrow) X11EditorWindow(LoadXlib(), client);
}
