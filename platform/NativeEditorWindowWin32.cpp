// The editor's window on Windows: a child window of class "IEffectWndClass" inside the
// host's window, a redraw timer, the surface copied in by BitBlt, and a small EDIT or
// COMBOBOX entry whose window procedure is replaced so the editor hears focus, Enter and
// list picks.
#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>
#include <wininet.h>

#include <cstring>
#include <new>

#include "NativeEditorWindow.h"

namespace {

// The class name registered and unregistered for the module by AcquireWindowClass and
// ReleaseWindowClass.
constexpr char kClassName[] = "IEffectWndClass";
constexpr char kWindowTitle[] = "IEffect";
// WM_TIMER carries this id; OnMessage ticks the client only for it.
constexpr UINT_PTR kTimerId = 2;
// Control id of the entry child, passed to CreateWindowExA in place of a menu handle.
constexpr int kEntryId = 99;
constexpr int kCustomColourCount = 16;
// Buffer size for module paths, chosen files and list item texts; longer paths give empty results
// and longer items are skipped.
constexpr int kModulePathSize = 256;

// The class is shared by every editor window of the module, whatever thread opened it:
// registered by the first open window, unregistered with the last. The count changes only
// while a window opens or closes, so a lock here never meets painting or input.
SRWLOCK gClassLock = SRWLOCK_INIT;
// Number of open editor windows using the class; guarded by gClassLock.
int gClassUsers = 0;

LRESULT CALLBACK EditorWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK EntryWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Registers only on the first use; CS_DBLCLKS is what makes Windows send WM_LBUTTONDBLCLK, which
// OnMessage turns into OnDoubleClick. A failed registration takes no use, so a later open tries
// again.
bool AcquireWindowClass(HINSTANCE module) {
  AcquireSRWLockExclusive(&gClassLock);
  bool ok = true;
  if (gClassUsers == 0) {
    WNDCLASSA wc = {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = EditorWindowProc;
    wc.hInstance = module;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.lpszClassName = kClassName;
    ok = RegisterClassA(&wc) != 0;
  }
  if (ok) ++gClassUsers;
  ReleaseSRWLockExclusive(&gClassLock);
  return ok;
}

// The last user unregisters; the guard keeps a surplus release from driving the count below zero.
void ReleaseWindowClass(HINSTANCE module) {
  AcquireSRWLockExclusive(&gClassLock);
  if (gClassUsers > 0 && --gClassUsers == 0) UnregisterClassA(kClassName, module);
  ReleaseSRWLockExclusive(&gClassLock);
}

RECT ToRect(const IRect& r) {
  return RECT{r.left, r.top, r.right, r.bottom};
}

// Mouse messages carry buttons, Shift and Control in wParam but not Alt, so Alt is read from the
// current key state.
NativeMouseKeys KeysOf(WPARAM wParam) {
  NativeMouseKeys keys;
  keys.left = (wParam & MK_LBUTTON) ? 1 : 0;
  keys.right = (wParam & MK_RBUTTON) ? 1 : 0;
  keys.shift = (wParam & MK_SHIFT) ? 1 : 0;
  keys.control = (wParam & MK_CONTROL) ? 1 : 0;
  keys.alt = (GetKeyState(VK_MENU) < 0) ? 1 : 0;
  return keys;
}

// Positions can be negative while the mouse is captured outside the window, hence the
// sign-extending casts of the 16-bit halves.
int SignedLow(LPARAM v) {
  return static_cast<short>(LOWORD(v));
}
int SignedHigh(LPARAM v) {
  return static_cast<short>(HIWORD(v));
}

// Copies at most size - 1 bytes and always terminates; a null text copies as empty.
void CopyText(char* out, int size, const char* text) {
  if (!out || size <= 0) return;
  std::strncpy(out, text ? text : "", size_t(size) - 1);
  out[size - 1] = 0;
}

// The directory of a module's file with its trailing backslash; empty when unknown.
void ModuleDirectory(HMODULE module, char* out, int size) {
  // Cleared first so every early return leaves an empty string.
  CopyText(out, size, "");
  char path[kModulePathSize] = {};
  const DWORD n = GetModuleFileNameA(module, path, sizeof path);
  // 0 is failure and n equal to the buffer size means the path was cut short; both give empty.
  if (n == 0 || n >= sizeof path) return;
  const char* slash = std::strrchr(path, '\\');
  if (!slash || slash[1] == 0) return;
  // Keeps the backslash: C:\Host\host.exe gives length 8 and C:\Host\.
  const int length = int(slash - path) + 1;
  // A directory that would not fit with its terminator leaves out empty.
  if (length >= size) return;
  std::memcpy(out, path, size_t(length));
  out[length] = 0;
}

// At WM_INITDIALOG lParam is the CHOOSECOLORA given to ChooseColorA, whose lCustData holds the
// prompt; it becomes the dialog's title. Returning 0 lets the dialog do its default handling.
UINT_PTR CALLBACK ColourDialogHook(HWND dialog, UINT msg, WPARAM, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    const auto* choose = reinterpret_cast<const CHOOSECOLORA*>(lParam);
    if (choose && choose->lCustData) SetWindowTextA(dialog, reinterpret_cast<const char*>(choose->lCustData));
  }
  return 0;
}

// Per editor: the child window, at most one entry with its font, the label font selected into the
// surface's context, and the custom colours, all released by the destructor.
class Win32EditorWindow : public NativeEditorWindow {
public:
  Win32EditorWindow(NativeEditorClient* client, ModuleHandle module)
      : mClient(client), mModule(static_cast<HINSTANCE>(module)) {}

  // Close destroys any entry and the window and releases the class before the label font and
  // colour table go.
  ~Win32EditorWindow() override {
    Close();
    ReleaseLabelFont();
    delete[] mCustomColours;
  }

  bool Open(void* parent, const IRect& rect, const RasterBitmap* surface, int periodMs) override {
    // Refuses a second open; the class is acquired before creation and released on every failure,
    // so each open window holds exactly one use of it.
    if (mWindow || !AcquireWindowClass(mModule)) return false;
    mSurface = surface;
    // Each window carries its own period into its creation message, so editors opening on
    // different threads never share it.
    mPeriodMs = periodMs > 0 ? UINT(periodMs) : 1;
    // this travels as the creation parameter; WM_CREATE in EditorWindowProc stores it, sets
    // mWindow and starts the timer before CreateWindowExA returns.
    HWND window = CreateWindowExA(0, kClassName, kWindowTitle, WS_CHILD | WS_VISIBLE, rect.left, rect.top,
                                  rect.right - rect.left, rect.bottom - rect.top, static_cast<HWND>(parent),
                                  nullptr, mModule, this);
    if (!window) {
      mWindow = nullptr;
      ReleaseWindowClass(mModule);
      return false;
    }
    mWindow = window;
    return true;
  }

  void Close() override {
    if (!mWindow) return;
    // The entry is a child of the window, so it is unhooked and its font freed before the window
    // is destroyed.
    CloseEntry();
    HWND window = mWindow;
    DestroyWindow(window);  // the timer goes with it
    mWindow = nullptr;
    ReleaseWindowClass(mModule);
  }

  void* Handle() const override { return mWindow; }

  // Both rectangles are in screen coordinates, so the difference of their origins places this
  // window inside newParent; width and height are kept.
  bool PlacementIn(void* newParent, IRect& out) const override {
    RECT own, parent;
    if (!mWindow || !GetWindowRect(mWindow, &own) || !GetWindowRect(static_cast<HWND>(newParent), &parent)) {
      return false;
    }
    out.left = own.left - parent.left;
    out.top = own.top - parent.top;
    out.right = out.left + (own.right - own.left);
    out.bottom = out.top + (own.bottom - own.top);
    return true;
  }

  void Idle() override {}  // the window's own timer does the periodic work

  // FALSE: the background is not erased, since Present copies every pixel of the area.
  void Invalidate(const IRect& area) override {
    if (!mWindow) return;
    RECT r = ToRect(area);
    InvalidateRect(mWindow, &r, FALSE);
  }

  // UpdateWindow sends WM_PAINT straight to the window procedure when an update region is pending,
  // so OnPaint runs before this returns.
  void UpdateNow() override {
    if (mWindow) UpdateWindow(mWindow);
  }

  // Called inside OnPaint during WM_PAINT: BeginPaint validates the update region, and each area
  // is copied at the same coordinates in surface and client.
  bool Present(const IRect& area) override {
    if (!mWindow || !mSurface || !mSurface->DeviceContext()) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(mWindow, &ps);
    if (!dc) return false;
    const BOOL copied = BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top,
                               static_cast<HDC>(mSurface->DeviceContext()), area.left, area.top, SRCCOPY);
    EndPaint(mWindow, &ps);
    return copied != 0;
  }

  bool OpenEntry(const NativeEntrySpec& entrySpec) override {
    // At most one entry at a time, and only on an open window.
    if (!mWindow || mEntry) return false;
    const bool list = entrySpec.itemCount > 0;
    const DWORD style = list ? (WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST)
                             : (WS_CHILD | WS_VISIBLE | ES_CENTER | ES_MULTILINE);
    HWND entry =
        CreateWindowExA(0, list ? "COMBOBOX" : "EDIT", list ? "" : entrySpec.text, style, entrySpec.rect.left,
                        entrySpec.rect.top, entrySpec.rect.right - entrySpec.rect.left,
                        entrySpec.rect.bottom - entrySpec.rect.top, mWindow,
                        reinterpret_cast<HMENU>(INT_PTR(kEntryId)), mModule, nullptr);
    if (!entry) return false;
    if (list) {
      for (int i = 0; i < entrySpec.itemCount; ++i) {
        SendMessageA(entry, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(entrySpec.items[i] ? entrySpec.items[i] : ""));
      }
      // A selection of -1 leaves the list with no item selected.
      SendMessageA(entry, CB_SETCURSEL, WPARAM(entrySpec.selection), 0);
    }
    mEntry = entry;
    mEntryIsList = list;
    // The back pointer is stored before the procedure is swapped, so the first message through
    // EntryWindowProc already finds this object.
    SetWindowLongPtrA(entry, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // SetWindowLongPtrA returns the control's own procedure, kept for CallWindowProcA and for
    // restoring on close.
    mEntryDefaultProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(entry, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EntryWindowProc)));
    // The entry's font lives exactly as long as the entry: released when it closes.
    mEntryFont = CreateFontA(entrySpec.fontHeight, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, entrySpec.fontFace);
    if (mEntryFont) SendMessageA(entry, WM_SETFONT, reinterpret_cast<WPARAM>(mEntryFont), FALSE);
    return true;
  }

  void CloseEntry() override {
    if (!mEntry) return;
    HWND entry = mEntry;
    // mEntry is cleared and the original procedure and a null back pointer restored before
    // DestroyWindow, so messages sent during destruction, such as the focus loss, reach the
    // control alone and not the editor client.
    if (mEntryDefaultProc)
      SetWindowLongPtrA(entry, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(mEntryDefaultProc));
    SetWindowLongPtrA(entry, GWLP_USERDATA, 0);
    mEntry = nullptr;
    mEntryDefaultProc = nullptr;
    DestroyWindow(entry);
    // The font is deleted only after the window using it is gone.
    if (mEntryFont) DeleteObject(mEntryFont);
    mEntryFont = nullptr;
  }

  bool EntryOpen() const override { return mEntry != nullptr; }

  void EntryText(char* out, int size) const override {
    // Cleared first so no entry yields an empty string; WM_GETTEXT writes at most size - 1
    // characters and a terminator.
    CopyText(out, size, "");
    if (mEntry && out && size > 0)
      SendMessageA(mEntry, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(out));
  }

  void SetEntryText(const char* text) override {
    if (!mEntry || !text) return;
    if (!mEntryIsList) {
      SendMessageA(mEntry, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
      return;
    }
    // A drop-down list ignores WM_SETTEXT: its text is the selected item, so select the
    // last item equal to the text (none when no item is).
    const int count = int(SendMessageA(mEntry, CB_GETCOUNT, 0, 0));
    int selection = -1;
    char item[kModulePathSize];
    for (int i = 0; i < count; ++i) {
      // Items that would not fit the 256-byte buffer with their terminator are skipped, as are
      // items that cannot be read (CB_ERR).
      if (SendMessageA(mEntry, CB_GETLBTEXTLEN, WPARAM(i), 0) >= LRESULT(sizeof item)) continue;
      if (SendMessageA(mEntry, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(item)) < 0) continue;
      // No break: a later equal item replaces an earlier one.
      if (std::strcmp(item, text) == 0) selection = i;
    }
    SendMessageA(mEntry, CB_SETCURSEL, WPARAM(selection), 0);
  }

  bool DrawText(RasterBitmap* surface, const NativeTextStyle& style, const char* text,
                const IRect& rect) override {
    // A null text draws nothing and counts as success.
    if (!text) return true;
    HDC dc = surface ? static_cast<HDC>(surface->DeviceContext()) : nullptr;
    if (!dc) return false;
    // 0xAARRGGBB to COLORREF: red from bits 16..23, green 8..15, blue 0..7; alpha is dropped.
    const COLORREF colour = RGB((style.colour >> 16) & 0xFF, (style.colour >> 8) & 0xFF, style.colour & 0xFF);
    // Escapement and orientation are in tenths of a degree, hence 10 * orientation; weight 0 is
    // the default weight and style 2 sets italic.
    if (!mLabelFont) {
      // The first label chooses the font for good; it stays selected in the surface's
      // context and is released with this object.
      mLabelFont =
          CreateFontA(style.size, 0, 10 * style.orientation, 10 * style.orientation,
                      style.style == 1 ? FW_BOLD : 0, style.style == 2, 0, 0, 0, 0, 0, 0, 0, style.font);
      if (!mLabelFont) return false;
      mLabelDc = dc;
      // The previous font is kept so ReleaseLabelFont can put it back before deleting this one.
      mLabelPreviousFont = SelectObject(dc, mLabelFont);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, colour);
      mLabelColour = style.colour;
    } else if (style.colour != mLabelColour) {
      SetTextColor(dc, colour);
      mLabelColour = style.colour;
    }
    RECT r = ToRect(rect);
    // Alignment 1 centres, 2 right-aligns, anything else left-aligns; DT_NOCLIP lets text run past
    // rect.
    const UINT align = style.align == 1 ? DT_CENTER : style.align == 2 ? DT_RIGHT : DT_LEFT;
    // DrawTextA returns the text height, 0 on failure.
    return ::DrawTextA(dc, text, -1, &r, DT_NOCLIP | align) != 0;
  }

  // A null module names the host's executable, so this is the host's directory; PluginDirectory
  // asks for this module's.
  void HostDirectory(char* out, int size) const override { ModuleDirectory(nullptr, out, size); }
  void PluginDirectory(char* out, int size) const override { ModuleDirectory(mModule, out, size); }

  void AskForFile(char* out, int size, int action, const char* directory, const char*) override {
    CopyText(out, size, "");
    if (!mWindow || !out || size <= 0) return;
    char initial[kModulePathSize] = {};
    // A null or empty directory starts the dialog in the host's directory.
    if (directory && directory[0]) {
      CopyText(initial, sizeof initial, directory);
    } else {
      HostDirectory(initial, sizeof initial);
    }
    char file[kModulePathSize] = {};
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = mWindow;
    ofn.lpstrFile = file;
    // One less than the buffer, so the zero-filled last byte always terminates the name.
    ofn.nMaxFile = sizeof file - 1;
    ofn.lpstrInitialDir = initial;
    BOOL chosen;
    if (action == 1) {
      // Saving asks before overwriting and needs an existing folder; opening also needs the file
      // to exist.
      ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
      chosen = GetSaveFileNameA(&ofn);
    } else {
      ofn.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
      chosen = GetOpenFileNameA(&ofn);
    }
    // A cancelled dialog leaves out empty.
    if (chosen) CopyText(out, size, file);
  }

  bool AskForColour(uint32_t& colour, const char* prompt) override {
    if (!mWindow) return false;
    // The custom colours a user picks are kept for this editor's later prompts.
    if (!mCustomColours) mCustomColours = new (std::nothrow) COLORREF[kCustomColourCount]();
    if (!mCustomColours) return false;
    CHOOSECOLORA choose = {};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = mWindow;
    // Starts from the given colour with alpha dropped; CC_RGBINIT makes the dialog use it.
    choose.rgbResult = RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
    choose.lpCustColors = mCustomColours;
    choose.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ENABLEHOOK | CC_SOLIDCOLOR | CC_ANYCOLOR;
    choose.lCustData = reinterpret_cast<LPARAM>(prompt);
    choose.lpfnHook = ColourDialogHook;
    // Cancel or failure leaves colour as it was.
    if (!ChooseColorA(&choose)) return false;
    // Only the red, green and blue bytes change: alpha 0x80 with a pick of pure red gives
    // 0x80FF0000.
    colour = (colour & 0xFF000000u) | (uint32_t(GetRValue(choose.rgbResult)) << 16) |
             (uint32_t(GetGValue(choose.rgbResult)) << 8) | GetBValue(choose.rgbResult);
    return true;
  }

  bool OpenWebAddress(const char* address, const char* title, const char* confirmation,
                      const char* error) override {
    if (!address) return false;
    // With a confirmation, any answer but Yes stops before the address is opened.
    if (confirmation && MessageBoxA(mWindow, confirmation, title, MB_YESNO) != IDYES) return false;
    DWORD state = 0;
    // ShellExecuteA reports success with a value above 32; with no connection nothing is launched
    // and the error box shows instead.
    if (InternetGetConnectedState(&state, 0) &&
        reinterpret_cast<INT_PTR>(ShellExecuteA(mWindow, "open", address, nullptr, nullptr, SW_SHOWNORMAL)) >
            32) {
      return true;
    }
    if (error) MessageBoxA(mWindow, error, title, MB_OK);
    return false;
  }

  void ResizeWindows(int dw, int dh, int oldWidth, int oldHeight) override {
    if (!mWindow) return;
    // This window plus up to two ancestors, each added only while the window below it is a non-MDI
    // child.
    HWND windows[3] = {mWindow, nullptr, nullptr};
    if (IsPlainChild(mWindow)) {
      windows[1] = GetParent(mWindow);
      if (windows[1] && IsPlainChild(windows[1])) windows[2] = GetParent(windows[1]);
    }
    for (HWND w : windows) {
      RECT r;
      if (!w || !GetWindowRect(w, &r)) continue;
      // Each keeps its position and grows by dw, dh: a 400 by 300 window with dw 20, dh 0 becomes
      // 420 by 300.
      SetWindowPos(w, nullptr, 0, 0, r.right - r.left + dw, r.bottom - r.top + dh,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT old = {0, 0, oldWidth, oldHeight};
    InvalidateRect(mWindow, &old, FALSE);
  }

  // Messages of the editor window.
  LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
      // The editor decides; DefWindowProcA would destroy the window itself.
      case WM_CLOSE: mClient->OnClose(); return 0;
      case WM_PAINT: {
        RECT r;
        // No update region, nothing to paint.
        if (!GetUpdateRect(hwnd, &r, FALSE)) return 0;
        // An area the editor does not present is left as painted, not asked for again.
        if (!mClient->OnPaint(IRect{r.left, r.top, r.right, r.bottom})) ValidateRect(hwnd, &r);
        return 0;
      }
      case WM_KEYDOWN: {
        POINT p = {};
        GetCursorPos(&p);
        // WM_KEYDOWN carries no position, so the pointer's screen position is converted to client
        // coordinates.
        ScreenToClient(hwnd, &p);
        mClient->OnKey(p.x, p.y, int(wParam));
        return 0;
      }
      case WM_TIMER:
        // Only the timer started at WM_CREATE ticks the editor.
        if (wParam == kTimerId) mClient->OnTick();
        return 0;
      case WM_MOUSEMOVE:
        // Drags need a button down and this window holding the capture; plain moves call nothing.
        if ((wParam & (MK_LBUTTON | MK_RBUTTON)) && GetCapture() == hwnd) {
          mClient->OnDrag(SignedLow(lParam), SignedHigh(lParam), KeysOf(wParam));
        }
        return 0;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN: {
        // The press takes the mouse before it is routed; a press the editor declines
        // (a right click cancelling an entry, or any press while the entry has the focus)
        // gives it back at once.
        SetCapture(hwnd);
        const NativeMouseButton button = msg == WM_LBUTTONDOWN ? kNativeButtonLeft : kNativeButtonRight;
        if (!mClient->OnMouseDown(SignedLow(lParam), SignedHigh(lParam), button, KeysOf(wParam)) &&
            GetCapture() == hwnd) {
          ReleaseCapture();
        }
        return 0;
      }
      case WM_LBUTTONUP:
      case WM_RBUTTONUP: {
        // The release reaches the pressed control before the capture ends.
        const NativeMouseButton button = msg == WM_LBUTTONUP ? kNativeButtonLeft : kNativeButtonRight;
        mClient->OnMouseUp(SignedLow(lParam), SignedHigh(lParam), button, KeysOf(wParam));
        // Checked so a capture held by another window is never released.
        if (GetCapture() == hwnd) ReleaseCapture();
        return 0;
      }
      case WM_LBUTTONDBLCLK:
        // The second press arrives here instead of WM_LBUTTONDOWN, so no capture was taken; it is
        // taken only when the client accepts.
        if (mClient->OnDoubleClick(SignedLow(lParam), SignedHigh(lParam), KeysOf(wParam))) SetCapture(hwnd);
        return 0;
      case WM_MOUSEWHEEL: {
        // The wheel's position is on the screen.
        RECT r = {};
        // Subtracting the window's screen origin turns the screen position into window
        // coordinates.
        GetWindowRect(hwnd, &r);
        // wParam's low word holds the key flags and its high word the signed delta, 120 per notch.
        mClient->OnWheel(SignedLow(lParam) - r.left, SignedHigh(lParam) - r.top, KeysOf(LOWORD(wParam)),
                         static_cast<short>(HIWORD(wParam)));
        return 0;
      }
      case WM_COMMAND:
        // A drop-down list tells its parent when the user picks an item.
        if (mEntry && reinterpret_cast<HWND>(lParam) == mEntry && mEntryIsList &&
            HIWORD(wParam) == CBN_SELCHANGE) {
          mClient->OnEntryCommit();
          return 0;
        }
        // Other commands get default handling.
        break;
      default: break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
  }

  // Messages of the entry, ahead of its own window procedure.
  LRESULT OnEntryMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Read before any callback so the control's own procedure is still at hand if a callback
    // closes the entry.
    WNDPROC own = mEntryDefaultProc;
    switch (msg) {
      // Focus changes are reported and then still passed to the control.
      case WM_SETFOCUS: mClient->OnEntryFocus(true); break;
      case WM_KILLFOCUS: mClient->OnEntryFocus(false); break;
      case WM_KEYDOWN:
        // Enter commits and is swallowed, so the control never sees it.
        if (wParam == VK_RETURN) {
          mClient->OnEntryCommit();
          return 0;
        }
        break;
      case WM_CHAR:
        if (wParam == '\r') return 0;  // Enter commits; it never becomes a line break
        break;
      case WM_COMMAND:
        if (HIWORD(wParam) == 1) {  // the list's selection changed
          mClient->OnEntryCommit();
          return 0;
        }
        break;
      default: break;
    }
    // Everything else goes to the control's own procedure, or to DefWindowProcA when none was
    // saved.
    return own ? CallWindowProcA(own, hwnd, msg, wParam, lParam) : DefWindowProcA(hwnd, msg, wParam, lParam);
  }

  HWND Window() const { return mWindow; }
  HWND Entry() const { return mEntry; }
  WNDPROC EntryDefaultProc() const { return mEntryDefaultProc; }
  UINT PeriodMs() const { return mPeriodMs; }
  // Called from WM_CREATE, before CreateWindowExA returns, so messages during creation already
  // pass EditorWindowProc's check.
  void Created(HWND window) { mWindow = window; }

private:
  // True for a child window that is not an MDI child; ResizeWindows climbs the parents only
  // through such windows.
  static bool IsPlainChild(HWND w) {
    return (GetWindowLongA(w, GWL_STYLE) & WS_CHILD) && !(GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_MDICHILD);
  }

  void ReleaseLabelFont() {
    if (!mLabelFont) return;
    // A font selected into a device context must not be deleted, so the previous font goes back
    // first while this one is still selected.
    if (mLabelDc && GetCurrentObject(mLabelDc, OBJ_FONT) == mLabelFont)
      SelectObject(mLabelDc, mLabelPreviousFont);
    DeleteObject(mLabelFont);
    mLabelFont = nullptr;
    mLabelDc = nullptr;
  }

  NativeEditorClient* mClient;
  HINSTANCE mModule;
  HWND mWindow = nullptr;
  const RasterBitmap* mSurface = nullptr;
  // 41 ms matches TimerPeriodMs at 24 frames per second; Open overwrites it before each window is
  // created.
  UINT mPeriodMs = 41;

  HWND mEntry = nullptr;
  bool mEntryIsList = false;
  WNDPROC mEntryDefaultProc = nullptr;
  // Created by OpenEntry and deleted by CloseEntry.
  HFONT mEntryFont = nullptr;

  // Chosen by the first DrawText and kept until destruction; mLabelDc is the context it is
  // selected into.
  HFONT mLabelFont = nullptr;
  HDC mLabelDc = nullptr;
  HGDIOBJ mLabelPreviousFont = nullptr;
  // The text colour last set, so DrawText sets it again only when it changes.
  uint32_t mLabelColour = 0xFF000000u;

  // Allocated zeroed by the first AskForColour, 16 entries, and freed by the destructor.
  COLORREF* mCustomColours = nullptr;
};

// The same back pointer in GWLP_USERDATA serves both the editor window and the entry.
Win32EditorWindow* ObjectOf(HWND hwnd) {
  return reinterpret_cast<Win32EditorWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

LRESULT CALLBACK EditorWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Messages before WM_CREATE find no back pointer and go to DefWindowProcA; here lpCreateParams
  // is the this passed by Open.
  if (msg == WM_CREATE) {
    auto* self = static_cast<Win32EditorWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->Created(hwnd);
    // Started per window with the period Open stored, so editors on different threads each keep
    // their own.
    SetTimer(hwnd, kTimerId, self->PeriodMs(), nullptr);
    return 0;
  }
  Win32EditorWindow* self = ObjectOf(hwnd);
  // After Close clears mWindow, late messages for the old handle get default handling.
  if (!self || self->Window() != hwnd) return DefWindowProcA(hwnd, msg, wParam, lParam);
  return self->OnMessage(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK EntryWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Win32EditorWindow* self = ObjectOf(hwnd);
  if (!self) return DefWindowProcA(hwnd, msg, wParam, lParam);
  // A window that is not the current entry goes to the saved control procedure, or to
  // DefWindowProcA.
  if (self->Entry() != hwnd) {
    WNDPROC own = self->EntryDefaultProc();
    return own ? CallWindowProcA(own, hwnd, msg, wParam, lParam) : DefWindowProcA(hwnd, msg, wParam, lParam);
  }
  return self->OnEntryMessage(hwnd, msg, wParam, lParam);
}

}  // namespace

bool NativeEditorWindow::Available() {
  // A window system is always present here; Open can still fail.
  return true;
}

NativeEditorWindow* NativeEditorWindow::Create(NativeEditorClient* client, ModuleHandle module) {
  // Null only when memory runs out.
  return new (std::nothrow) Win32EditorWindow(client, module);
}
