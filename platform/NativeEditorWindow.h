#pragma once
// The editor's window on the screen, one implementation per window system:
//   NativeEditorWindowWin32.cpp  (Windows),
//   NativeEditorWindowX11.cpp    (Linux, libX11 loaded at run time),
//   NativeEditorWindowNone.cpp   (no window system: Available() is false, nothing opens).
// The build compiles exactly one of them. This header includes no OS header.
//
// How it is meant to be implemented:
// - Everything runs on the host's user-interface thread (the thread that calls Open), except
//   Available() and Create(), which may run on any thread at plug-in construction.
// - The editor owns one NativeEditorWindow for its whole life (Create at construction,
//   delete at destruction) and opens and closes windows on it any number of times:
//   Open -> (callbacks) -> Close -> Open ... Close on a closed window does nothing; the
//   destructor closes an open window. Open while open is never called (the editor closes
//   first, after asking PlacementIn for the old window's placement).
// - The window keeps its own periodic timer of periodMs (given to Open) and calls
//   OnTick at each period. Window systems without a timer thread do it from Idle(): first
//   the pending events of the window, then OnTick when periodMs have passed since the last
//   tick. Idle is called by the host's idle request; where a real timer exists it does
//   nothing.
// - Painting: Invalidate marks an area, UpdateNow delivers the pending area at once
//   (synchronously, before it returns) as OnPaint(area). Window systems may also call OnPaint
//   on their own (exposure). Inside OnPaint the editor draws into its surface and calls
//   Present(area) once; when OnPaint returns false it did not present, and the window marks
//   the area valid without drawing (it must not ask again for it).
// - Mouse: positions are in editor pixels (window client coordinates), keys as below
//   (buttons and modifiers down at the event; the editor adds the pressed button itself).
//   A press calls OnMouseDown; when it returns true the window captures the mouse (moves
//   and the release reach this window even outside it) until the release. Moves with a
//   button down while the window holds the capture call OnDrag; moves without a button call
//   nothing. A release calls OnMouseUp, then ends the capture. A second left press within
//   the system's double-click time (500 ms where the system has none) at about the same
//   place calls OnDoubleClick in place of OnMouseDown, and captures when it returns true.
//   The wheel calls OnWheel with the delta in 120ths of a notch (one notch up = +120),
//   positioned in client coordinates.
// - Keys: a key press calls OnKey with the pointer's position and the key in the Windows
//   virtual-key numbering (space 32, left 37, up 38, right 39, down 40, digits 48..57,
//   letters 65..90; other keys as the system numbers them). The editor drops what it does
//   not route. Keys typed into an open entry go to the entry, not to OnKey.
// - Text entry: OpenEntry puts an edit box or a drop-down list at the given rectangle
//   (editor pixels) as a child of the editor window, not focused. When it gains or loses
//   the keyboard focus the window calls OnEntryFocus(true/false); Enter in the edit box or
//   picking an item of the list calls OnEntryCommit (Enter is not passed on). The editor
//   reads and writes the text with EntryText/SetEntryText (a list's text is its selected
//   item) and closes the entry with CloseEntry, at its next tick. Close discards an entry.
// - OnClose: the window system asked to close the window (Windows: WM_CLOSE); the editor
//   answers by calling Close.
// - Callbacks may call back into the window (Present inside OnPaint, Invalidate/UpdateNow
//   and entry operations inside OnTick, Close inside OnClose).
#include <cstdint>

#include "IRect.h"
#include "NativeMouseKeys.h"
#include "RasterBitmap.h"
#include "ResourceLookup.h"

enum NativeMouseButton : int { kNativeButtonLeft = 0, kNativeButtonRight = 1 };

// What the window tells the editor. Implemented by the editor.
class NativeEditorClient {
public:
  virtual void OnTick() = 0;
  // Draw area into the surface and Present it; false when nothing was presented.
  virtual bool OnPaint(const IRect& area) = 0;
  // Returns whether the window captures the mouse until the release.
  virtual bool OnMouseDown(int x, int y, NativeMouseButton button, const NativeMouseKeys& keys) = 0;
  virtual void OnMouseUp(int x, int y, NativeMouseButton button, const NativeMouseKeys& keys) = 0;
  virtual void OnDrag(int x, int y, const NativeMouseKeys& keys) = 0;
  // Left button only. Returns whether the window captures the mouse until the release.
  virtual bool OnDoubleClick(int x, int y, const NativeMouseKeys& keys) = 0;
  virtual void OnWheel(int x, int y, const NativeMouseKeys& keys, int delta) = 0;
  virtual void OnKey(int x, int y, int virtualKey) = 0;
  virtual void OnEntryFocus(bool gained) = 0;
  virtual void OnEntryCommit() = 0;
  virtual void OnClose() = 0;

protected:
  ~NativeEditorClient() {}
};

// An edit box (itemCount 0) or a drop-down list of items.
struct NativeEntrySpec {
  IRect rect;                          // editor pixels; a list's height includes the open list
  const char* text = "";               // edit box: initial text, centred
  const char* const* items = nullptr;  // list: the items in order
  int itemCount = 0;
  int selection = -1;   // list: selected item, -1 for none
  int fontHeight = 14;  // pixels
  const char* fontFace = "Arial";
};

// Text drawn by DrawText.
struct NativeTextStyle {
  const char* font = "Arial";
  int size = 14;                 // font height in pixels
  uint32_t colour = 0xFF000000;  // 0xAARRGGBB
  int style = 0;                 // 0 normal, 1 bold, 2 italic
  int align = 1;                 // 0 left, 1 centre, 2 right
  int orientation = 0;           // degrees
};

class NativeEditorWindow {
public:
  // Whether this platform can show an editor window at all (for X11: libX11 could be
  // loaded; no display is opened here, so a missing display fails Open instead). False for
  // the none implementation. Called once per plug-in instance: keep the answer.
  static bool Available();
  // The window object for one editor; null only when out of memory. module is the plug-in
  // module (resources, its directory).
  static NativeEditorWindow* Create(NativeEditorClient* client, ModuleHandle module);

  virtual ~NativeEditorWindow() {}

  // Opens a visible child window of parent at rect (parent's client pixels); its
  // surface-sized contents come from surface (the editor's DibBitmap, alive as long as the
  // window). Starts the periodic timer. False on failure (nothing stays open).
  virtual bool Open(void* parent, const IRect& rect, const RasterBitmap* surface, int periodMs) = 0;
  virtual void Close() = 0;
  // The native window (HWND, X11 Window as a pointer-sized integer), null when closed.
  virtual void* Handle() const = 0;
  // The open window's rectangle relative to another parent window (for reopening it in the
  // same place and size); false when closed.
  virtual bool PlacementIn(void* newParent, IRect& out) const = 0;
  virtual void Idle() = 0;

  // Painting: see the top of this file.
  virtual void Invalidate(const IRect& area) = 0;
  virtual void UpdateNow() = 0;
  virtual bool Present(const IRect& area) = 0;

  // Text entry: see the top of this file.
  virtual bool OpenEntry(const NativeEntrySpec& entrySpec) = 0;
  virtual void CloseEntry() = 0;
  virtual bool EntryOpen() const = 0;
  // At most size - 1 bytes and a terminator; empty when no entry is open.
  virtual void EntryText(char* out, int size) const = 0;
  virtual void SetEntryText(const char* text) = 0;

  // Services offered to controls. The none implementation answers nothing/false/empty.
  // Draws text into surface (open window or not); the first call chooses the font, later
  // calls keep it and change only the colour.
  virtual bool DrawText(RasterBitmap* surface, const NativeTextStyle& style, const char* text,
                        const IRect& rect) = 0;
  // Directory, with its trailing separator, of the host's executable or of the plug-in
  // module; empty when unknown. out holds size bytes.
  virtual void HostDirectory(char* out, int size) const = 0;
  virtual void PluginDirectory(char* out, int size) const = 0;
  // action 1: save, otherwise open. out empty when cancelled or with no window.
  virtual void AskForFile(char* out, int size, int action, const char* directory, const char* extensions) = 0;
  // colour 0xAARRGGBB in and out (alpha kept); false when cancelled or with no window.
  virtual bool AskForColour(uint32_t& colour, const char* prompt) = 0;
  virtual bool OpenWebAddress(const char* address, const char* title, const char* confirmation,
                              const char* error) = 0;
  // Grows the window and the windows that hold it by (dw, dh) and invalidates the old
  // client area (oldWidth by oldHeight). Nothing when closed.
  virtual void ResizeWindows(int dw, int dh, int oldWidth, int oldHeight) = 0;
};
