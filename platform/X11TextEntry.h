#pragma once
// The editor's text entry on X11, drawn by the plug-in itself: an edit box (WM_CLASS "EDIT",
// a child of the editor window) or a drop-down list shown open (WM_CLASS "COMBOBOX", an
// override-redirect popup, since a child would be clipped to the 78-pixel panel). The list
// is a 36-pixel row with the current choice, then one 36-pixel row per item.
#include <memory>
#include <string>
#include <vector>

#include "MemoryBitmap.h"
#include "NativeEditorWindow.h"
#include "X11PixelWriter.h"
#include "XlibApi.h"

class X11TextEntry {
public:
  static constexpr int kRowHeight = 36;  // list rows
  static constexpr int kMaxLength = 31;  // what the editor reads back: 32 bytes with the end

  X11TextEntry(const XlibApi& x, Display* display, Window editor, NativeEditorClient* client);
  ~X11TextEntry();
  X11TextEntry(const X11TextEntry&) = delete;
  X11TextEntry& operator=(const X11TextEntry&) = delete;

  // Opens the entry over the editor window at entrySpec.rect (editor pixels), without the
  // keyboard focus; false on failure.
  bool Open(const NativeEntrySpec& entrySpec);
  Window Handle() const { return mWindow; }
  bool IsList() const { return mIsList; }

  // The edit box's text, or the list's selected item.
  const std::string& Text() const;
  // Edit box: new text, caret at its end. List: selects the item equal to text, if any.
  void SetText(const char* text);

  // An event for this entry's window; returns whether it was one.
  bool HandleEvent(const XEvent& event);

private:
  void HandleKey(const XKeyEvent& key);
  void HandlePress(const XButtonEvent& press);
  void TakeFocus(Time when);
  void Draw();
  void DrawEditBox();
  void DrawList();
  void FillRect(int left, int top, int right, int bottom, uint32_t colour);
  // Left edge of the edit box's text: centred, or shifted so that the caret stays inside.
  int TextLeft() const;

  const XlibApi& mX;
  Display* mDisplay;
  Window mEditor;
  NativeEditorClient* mClient;
  Window mWindow = 0;
  GC mGc = nullptr;
  std::unique_ptr<X11PixelWriter> mWriter;
  Window mFocusBefore = 0;  // given back when the entry closes with the focus
  int mRevertBefore = 0;
  bool mFocused = false;
  bool mIsList = false;
  int mWidth = 0;
  int mHeight = 0;
  MemoryBitmap mCanvas;  // mWidth by mHeight, drawn here and copied to the window

  std::string mText;  // edit box
  int mCaret = 0;
  std::vector<std::string> mItems;  // list
  int mSelection = -1;
  std::string mNoSelection;
};
