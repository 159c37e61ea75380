#pragma once
// The concrete graphics object: the editor's window on the screen through the platform's
// NativeEditorWindow, the redraw tick, the text entry, text drawing and system prompts.
// The rules live here; the native window only maps its window system onto them.
#include "IGraphicsRaster.h"
#include "NativeEditorWindow.h"
#include "TextEntry.h"

class IEditorWindow : public IGraphicsRaster, public NativeEditorClient {
public:
  IEditorWindow(IEffectBase* plugin, int width, int height, int frameRate);
  ~IEditorWindow() override;

  // The module whose resources hold the bitmaps (recorded by the creator).
  void SetInstance(ModuleHandle instance) { mInstance = instance; }
  ModuleHandle Instance() const { return mInstance; }
  // Replaces the platform's window object (tests drive the editor through a stand-in).
  // Takes ownership; call while no window is open.
  void UseNativeWindow(NativeEditorWindow* native);

  bool CanOpenWindow() const override;
  void* OpenEditorWindow(void* parentWindow) override;
  void CloseEditorWindow() override;
  void IdleEditorWindow() override;
  void* WindowHandle() override;
  bool PresentRect(const IRect* r) override;
  bool DrawLabel(const ITextStyle* style, const char* text, const IRect* r) override;
  void ResizeEditor(int w, int h) override;
  void BeginTextEntry(IControl* control, IParameter* param) override;
  void HostDirectory(char* out) override;
  void PluginDirectory(char* out) override;
  void AskForFile(char* out, int action, const char* directory, const char* extensions) override;
  bool AskForColour(IArgb* colour, const char* prompt) override;
  bool OpenWebAddress(const char* address, const char* title, const char* confirmation,
                      const char* error) override;
  RasterBitmap* DecodeResourceImage(int resourceId, const char* name) override;

  TextEntryState EntryState() const { return mEntryState; }
  IControl* EntryControl() const { return mEntryControl; }
  bool EntryOpen() const { return mEntryControl != nullptr; }

  // What the native window calls, also the way tests drive a window.
  void OnTick() override;
  bool OnPaint(const IRect& area) override;
  bool OnMouseDown(int x, int y, NativeMouseButton button, const NativeMouseKeys& keys) override;
  void OnMouseUp(int x, int y, NativeMouseButton button, const NativeMouseKeys& keys) override;
  void OnDrag(int x, int y, const NativeMouseKeys& keys) override;
  bool OnDoubleClick(int x, int y, const NativeMouseKeys& keys) override;
  void OnWheel(int x, int y, const NativeMouseKeys& keys, int delta) override;
  void OnKey(int x, int y, int virtualKey) override;
  void OnEntryFocus(bool gained) override;
  void OnEntryCommit() override;
  void OnClose() override;

private:
  // While the entry has the keyboard focus the editor stands aside.
  bool EntryFocused() const { return EntryOpen() && mEntryState == TextEntryState::Focused; }
  void CloseEntry();
  void ForgetEntry();

  NativeEditorWindow* mNative = nullptr;  // owned
  ModuleHandle mInstance = nullptr;
  IControl* mEntryControl = nullptr;
  IParameter* mEntryParam = nullptr;
  TextEntryState mEntryState = TextEntryState::Idle;
  bool mWindowSystem;  // the platform can show a window
};
