/*
 * Adapts the raster editor to a native window: the native object reports ticks, paints, mouse, key
 * and entry events through the On methods, and the editor answers through calls on that object.
 * Mouse and key events reach the base class routing unless the text entry holds the focus. The
 * text entry is a small state machine: native events only set mEntryState, and the next OnTick
 * does the work of refreshing, committing or cancelling it. Ticks with no entry work repaint the
 * union of the controls that changed.
 */
#include "IEditorWindow.h"

#include <cstring>

#include "DibBitmap.h"
#include "IControl.h"
#include "IParameter.h"
#include "IRectOps.h"
#include "ImageLoading.h"
#include "ModuleInstance.h"

namespace {
constexpr int kEntryTextSize = 32;  // what a committed entry can hold, terminator included
constexpr int kMaxListItems = 64;
// Wheel deltas arrive in units of this size, and OnWheel divides by it: 240 gives 2 notches, and a
// partial 60 gives 0.
constexpr int kWheelDeltaPerNotch = 120;

// Compares two strings ignoring ASCII letter case. They are equal only when both end at the same
// point, so "pngx" does not match "png".
bool SameText(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return *a == *b;
}
}  // namespace

// The native object is created at once. CanOpenWindow still needs the platform to report a window
// system and every bitmap to have loaded.
IEditorWindow::IEditorWindow(IEffectBase* plugin, int width, int height, int frameRate)
    : IGraphicsRaster(plugin, width, height, frameRate),
      mNative(NativeEditorWindow::Create(this, ThisModule())),
      mInstance(ThisModule()),
      mWindowSystem(NativeEditorWindow::Available()) {}

IEditorWindow::~IEditorWindow() {
  CloseEditorWindow();
  delete mNative;
}

// Any open window is closed through the old object before it is deleted. A null replacement makes
// CanOpenWindow false.
void IEditorWindow::UseNativeWindow(NativeEditorWindow* native) {
  CloseEditorWindow();
  delete mNative;
  mNative = native;
  mWindowSystem = native != nullptr;
}

bool IEditorWindow::CanOpenWindow() const {
  return mNative && mWindowSystem && !mBitmapMissing;
}

void* IEditorWindow::OpenEditorWindow(void* parentWindow) {
  if (!CanOpenWindow()) return nullptr;
  IRect where = MakeRect(0, 0, mWidth, mHeight);
  if (mNative->Handle()) {
    // A second open replaces the window, keeping its size and place in the new parent.
    IRect placed;
    if (mNative->PlacementIn(parentWindow, placed)) where = placed;
    CloseEditorWindow();
  }
  // The tick period is derived from the frame rate. If the open fails, there is no handle to
  // return.
  if (!mNative->Open(parentWindow, where, mSurface, TimerPeriodMs(mFrameRate))) return nullptr;
  // Flags every control, so the first tick repaints the whole panel into the new window.
  MarkAllChanged();
  return mNative->Handle();
}

void IEditorWindow::CloseEditorWindow() {
  // The window takes an open entry with it, discarded without being applied.
  if (mNative) mNative->Close();
  ForgetEntry();
}

void IEditorWindow::IdleEditorWindow() {
  if (mNative) mNative->Idle();
}

void* IEditorWindow::WindowHandle() {
  return mNative ? mNative->Handle() : nullptr;
}

bool IEditorWindow::PresentRect(const IRect* r) {
  return mNative && mNative->Present(*r);
}

// Closes the native entry field as well, whereas ForgetEntry only clears the state, for when the
// window has already taken the field away.
void IEditorWindow::CloseEntry() {
  if (mNative) mNative->CloseEntry();
  ForgetEntry();
}

// Clearing mEntryControl is what makes EntryOpen false.
void IEditorWindow::ForgetEntry() {
  mEntryControl = nullptr;
  mEntryParam = nullptr;
  mEntryState = TextEntryState::Idle;
}

void IEditorWindow::OnTick() {
  // An open entry in the Idle state falls through to the normal repaint below.
  if (EntryOpen() && mEntryState != TextEntryState::Idle) {
    // The entry's work, and nothing else on this tick; a focused entry has the window's
    // attention and the tick stands aside.
    char text[kEntryTextSize];
    switch (mEntryState) {
      case TextEntryState::Focused: return;
      // Refresh copies the parameter's current text into the field, then waits for the next
      // change.
      case TextEntryState::Refresh:
        mEntryParam->FormatCurrent(text);
        mNative->SetEntryText(text);
        mEntryState = TextEntryState::Idle;
        return;
      case TextEntryState::Cancel: CloseEntry(); return;
      // Commit reads the typed text and forces a terminator into the last byte. It then converts
      // the text through the parameter and hands the value to the control before closing the
      // entry.
      case TextEntryState::Commit: {
        mNative->EntryText(text, kEntryTextSize);
        text[kEntryTextSize - 1] = 0;
        mEntryControl->ApplyTypedValue(CommittedEntryValue(*mEntryParam, text));
        CloseEntry();
        return;
      }
      default: mEntryState = TextEntryState::Idle; return;
    }
  }
  IRect r;
  // If nothing changed, there is no redraw, and the entry state stays as it is.
  if (!CollectChanged(r)) return;
  if (mNative) {
    // Asks the native window to redraw the changed union straight away rather than on a later
    // pass.
    mNative->Invalidate(r);
    mNative->UpdateNow();
  }
  // An open entry without the focus follows the parameter whenever the panel redraws.
  if (EntryOpen()) mEntryState = TextEntryState::Refresh;
}

bool IEditorWindow::OnPaint(const IRect& area) {
  if (EntryFocused()) return false;
  return PaintRect(area);
}

bool IEditorWindow::OnMouseDown(int x, int y, NativeMouseButton button, const NativeMouseKeys& keys) {
  if (button == kNativeButtonRight && EntryOpen()) {
    mEntryState = TextEntryState::Cancel;  // a right click anywhere on the panel cancels
    return false;
  }
  if (EntryFocused()) return false;
  // Some window systems report the buttons held before the press: add the pressed one.
  IMouseKeys k = keys;
  if (button == kNativeButtonRight)
    k.right = 1;
  else
    k.left = 1;
  // The routed press captures the control under the pointer; the true result reports that the
  // press was taken.
  RouteMouseDown(x, y, k);
  return true;
}

void IEditorWindow::OnMouseUp(int x, int y, NativeMouseButton, const NativeMouseKeys& keys) {
  if (EntryFocused()) return;
  RouteMouseUp(x, y, keys);
}

void IEditorWindow::OnDrag(int x, int y, const NativeMouseKeys& keys) {
  if (EntryFocused()) return;
  RouteDrag(x, y, keys);
}

bool IEditorWindow::OnDoubleClick(int x, int y, const NativeMouseKeys& keys) {
  if (EntryFocused()) return false;
  return RouteDoubleClick(x, y, keys);
}

void IEditorWindow::OnWheel(int x, int y, const NativeMouseKeys& keys, int delta) {
  if (EntryFocused()) return;
  RouteWheel(x, y, keys, delta / kWheelDeltaPerNotch);
}

void IEditorWindow::OnKey(int x, int y, int virtualKey) {
  if (EntryFocused()) return;
  // Keys with no routing code, shown by a negative result, are dropped.
  const int code = RouteCodeForKey(virtualKey);
  if (code >= 0) RouteKey(x, y, code);
}

void IEditorWindow::OnEntryFocus(bool gained) {
  // Losing the focus returns the entry to Idle, so ticks repaint again and refresh the field.
  // Focus events with no entry open are ignored.
  if (EntryOpen()) mEntryState = gained ? TextEntryState::Focused : TextEntryState::Idle;
}

void IEditorWindow::OnEntryCommit() {
  if (EntryOpen()) mEntryState = TextEntryState::Commit;
}

void IEditorWindow::OnClose() {
  CloseEditorWindow();
}

void IEditorWindow::BeginTextEntry(IControl* control, IParameter* param) {
  // Only one entry can be open at a time: a request while one is open is ignored, as is one made
  // without a native window.
  if (!control || !param || EntryOpen() || !mNative) return;
  char current[IParameter::kTextSize];
  const char* items[kMaxListItems];
  NativeEntrySpec entrySpec;
  LayoutTextEntry(control->Rect(), *param, current, items, kMaxListItems, entrySpec);
  // The entry is recorded only once the native field has opened, so EntryOpen never reports a
  // field that does not exist.
  if (!mNative->OpenEntry(entrySpec)) return;
  mEntryControl = control;
  mEntryParam = param;
  mEntryState = TextEntryState::Idle;
}

bool IEditorWindow::DrawLabel(const ITextStyle* style, const char* text, const IRect* r) {
  // A null text counts as drawn. A missing window, style or rectangle counts as a failure.
  if (!text) return true;
  if (!mNative || !style || !r) return false;
  NativeTextStyle native;
  native.font = style->font;
  native.size = style->size;
  native.colour = PackArgb(style->colour);
  native.style = style->style;
  native.align = style->align;
  native.orientation = style->orientation;
  return mNative->DrawText(mSurface, native, text, *r);
}

void IEditorWindow::ResizeEditor(int w, int h) {
  // The old size is read before the base class overwrites mWidth and mHeight, so the native window
  // gets both the change and the previous size. The base call also deletes every control.
  const int oldWidth = mWidth;
  const int oldHeight = mHeight;
  IGraphicsRaster::ResizeEditor(w, h);
  if (mSurface) mSurface->Resize(w, h);
  if (mNative) mNative->ResizeWindows(w - oldWidth, h - oldHeight, oldWidth, oldHeight);
}

void IEditorWindow::HostDirectory(char* out) {
  if (!out) return;
  // The output is emptied first, so without a native window the caller gets an empty path.
  out[0] = 0;
  if (mNative) mNative->HostDirectory(out, kPathSize);
}

void IEditorWindow::PluginDirectory(char* out) {
  if (!out) return;
  out[0] = 0;
  if (mNative) mNative->PluginDirectory(out, kPathSize);
}

void IEditorWindow::AskForFile(char* out, int action, const char* directory, const char* extensions) {
  if (!out) return;
  out[0] = 0;
  if (mNative) mNative->AskForFile(out, kPathSize, action, directory, extensions);
}

bool IEditorWindow::AskForColour(IArgb* colour, const char* prompt) {
  if (!colour || !mNative) return false;
  uint32_t word = PackArgb(*colour);
  if (!mNative->AskForColour(word, prompt)) return false;
  // Only red, green and blue are taken from the prompt's answer; the caller's alpha stays as it
  // was.
  const IArgb chosen = UnpackArgb(word);
  colour->r = chosen.r;
  colour->g = chosen.g;
  colour->b = chosen.b;
  return true;
}

bool IEditorWindow::OpenWebAddress(const char* address, const char* title, const char* confirmation,
                                   const char* error) {
  return mNative && address && mNative->OpenWebAddress(address, title, confirmation, error);
}

RasterBitmap* IEditorWindow::DecodeResourceImage(int resourceId, const char* name) {
  // A null or empty name decodes nothing.
  if (!name || !name[0]) return nullptr;
  // Only the extension picks the decoder; the image always comes from the module.
  const char* dot = std::strrchr(name, '.');
  const char* extension = dot ? dot + 1 : name + 1;
  if (SameText(extension, "png")) return LoadPngResource(mInstance, resourceId, nullptr);
  if (SameText(extension, "jpg") || SameText(extension, "jpeg"))
    return LoadJpegResource(mInstance, resourceId, nullptr);
  return nullptr;
}
