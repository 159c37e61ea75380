// No window system: the editor draws into its surface but no window ever opens, so the
// host is told there is no editor.
#include "NativeEditorWindow.h"

#include <new>

namespace {

// Answers every request as failed or empty, so no window, entry, dialog or label ever appears.
class NoEditorWindow : public NativeEditorWindow {
public:
  // Open always fails, so Handle stays null and nothing else has a window to act on.
  bool Open(void*, const IRect&, const RasterBitmap*, int) override { return false; }
  void Close() override {}
  void* Handle() const override { return nullptr; }
  bool PlacementIn(void*, IRect&) const override { return false; }
  void Idle() override {}
  void Invalidate(const IRect&) override {}
  void UpdateNow() override {}
  bool Present(const IRect&) override { return false; }
  bool OpenEntry(const NativeEntrySpec&) override { return false; }
  void CloseEntry() override {}
  bool EntryOpen() const override { return false; }
  void EntryText(char* out, int size) const override { Empty(out, size); }
  void SetEntryText(const char*) override {}
  bool DrawText(RasterBitmap*, const NativeTextStyle&, const char*, const IRect&) override { return false; }
  void HostDirectory(char* out, int size) const override { Empty(out, size); }
  void PluginDirectory(char* out, int size) const override { Empty(out, size); }
  void AskForFile(char* out, int size, int, const char*, const char*) override { Empty(out, size); }
  bool AskForColour(uint32_t&, const char*) override { return false; }
  bool OpenWebAddress(const char*, const char*, const char*, const char*) override { return false; }
  void ResizeWindows(int, int, int, int) override {}

private:
  // Writes an empty string when there is room; a null out or a size of zero or less is left
  // untouched.
  static void Empty(char* out, int size) {
    if (out && size > 0) out[0] = 0;
  }
};

}  // namespace

// Without a window system the host is never offered an editor.
bool NativeEditorWindow::Available() {
  return false;
}

// A window object is still made so the editor code runs unchanged; null only when memory runs out.
NativeEditorWindow* NativeEditorWindow::Create(NativeEditorClient*, ModuleHandle) {
  return new (std::nothrow) NoEditorWindow;
}
