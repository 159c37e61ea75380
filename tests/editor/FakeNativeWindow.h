/*
 * Stands in for the platform's editor window: it records each open, the timer period, every
 * presented area and the value entry's spec, items and text, and paints synchronously through the
 * client's OnPaint. Invalidate gathers areas into one pending rect, and UpdateNow hands that rect
 * to the client and clears it. Tests read the public fields and answer the editor by setting
 * entryText or placement.
 */
#pragma once
// A window stand-in for driving the editor's window rules without a window system: it
// records what the editor asks of it and paints synchronously like a real window.
#include <algorithm>
#include <string>
#include <vector>

#include "NativeEditorWindow.h"

class FakeNativeWindow : public NativeEditorWindow {
public:
  explicit FakeNativeWindow(NativeEditorClient* client) : mClient(client) {}

  // What the editor did.
  bool open = false;
  int opens = 0;
  IRect openedAt;
  int periodMs = 0;
  std::vector<IRect> presented;
  IRect pending;
  bool hasPending = false;
  bool entryOpen = false;
  NativeEntrySpec entry;
  std::vector<std::string> entryItems;
  std::string entryText;
  IRect placement;  // answered by PlacementIn

  bool Open(void*, const IRect& rect, const RasterBitmap*, int period) override {
    open = true;
    ++opens;
    openedAt = rect;
    periodMs = period;
    return true;
  }
  void Close() override {
    open = false;
    entryOpen = false;
  }
  // The object itself serves as the handle while open, and it is null after Close.
  void* Handle() const override { return open ? const_cast<FakeNativeWindow*>(this) : nullptr; }
  bool PlacementIn(void*, IRect& out) const override {
    out = placement;
    // Reports the test's placement, and success only while the window is open.
    return open;
  }
  void Idle() override {}
  void Invalidate(const IRect& area) override {
    // The first invalidation since the last paint is taken as it is; later ones grow the pending
    // rect to cover both, so (0,0,10,10) and then (20,5,30,15) leave (0,0,30,15).
    if (!hasPending) {
      pending = area;
    } else {
      pending.left = std::min(pending.left, area.left);
      pending.top = std::min(pending.top, area.top);
      pending.right = std::max(pending.right, area.right);
      pending.bottom = std::max(pending.bottom, area.bottom);
    }
    hasPending = true;
  }
  void UpdateNow() override {
    if (!hasPending) return;
    hasPending = false;
    mClient->OnPaint(pending);
  }
  bool Present(const IRect& area) override {
    presented.push_back(area);
    return true;
  }
  bool OpenEntry(const NativeEntrySpec& entrySpec) override {
    entryOpen = true;
    entry = entrySpec;
    entryItems.assign(entrySpec.items, entrySpec.items + entrySpec.itemCount);
    // A list shows its selected item, or empty text when the selection is negative; a text box
    // shows the spec's text.
    entryText = entrySpec.itemCount
                    ? (entrySpec.selection >= 0 ? entryItems[size_t(entrySpec.selection)] : "")
                    : entrySpec.text;
    entry.items = nullptr;  // the editor's array does not outlive the call
    entry.text = nullptr;
    return true;
  }
  void CloseEntry() override { entryOpen = false; }
  bool EntryOpen() const override { return entryOpen; }
  void EntryText(char* out, int size) const override {
    if (size <= 0) return;
    // Copies at most size - 1 characters and always ends the text with a zero; a size of zero or
    // less writes nothing.
    const size_t n = std::min(entryText.size(), size_t(size - 1));
    entryText.copy(out, n);
    out[n] = 0;
  }
  void SetEntryText(const char* text) override { entryText = text; }
  bool DrawText(RasterBitmap*, const NativeTextStyle&, const char*, const IRect&) override { return false; }
  void HostDirectory(char* out, int) const override { out[0] = 0; }
  void PluginDirectory(char* out, int) const override { out[0] = 0; }
  void AskForFile(char* out, int, int, const char*, const char*) override { out[0] = 0; }
  bool AskForColour(uint32_t&, const char*) override { return false; }
  bool OpenWebAddress(const char*, const char*, const char*, const char*) override { return false; }
  void ResizeWindows(int, int, int, int) override {}

private:
  NativeEditorClient* mClient;
};
