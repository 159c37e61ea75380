#pragma once

// What the plug-in core and the host binding need of an editor. The editor's graphics
// object implements it; a plug-in without an editor attaches none (a null pointer), so
// the core builds and runs without any editor code.
class IEditor {
public:
  virtual ~IEditor() {}

  // [any thread, instance lock held] A parameter's value for the controls bound to it.
  virtual void ShowParameterValue(int paramIdx, double value, bool normalized) = 0;
  // [construction] Creates the drawing surface once the controls hold their values.
  virtual void CreateSurfaces() = 0;
  virtual int EditorWidth() const = 0;
  virtual int EditorHeight() const = 0;
  // Whether a window can be shown here: a window system is present and every bitmap of
  // the panel was found. When false the host is told there is no editor.
  virtual bool CanOpenWindow() const = 0;
  // [user-interface thread] Opens the window inside the host's window; null on failure.
  virtual void* OpenEditorWindow(void* parentWindow) = 0;
  virtual void CloseEditorWindow() = 0;
  // [user-interface thread] The host's idle call: periodic work of window systems without
  // their own timer thread.
  virtual void IdleEditorWindow() = 0;
};
