/*
 * Draws and runs the X11 text entry. Open creates the window (an edit child of the editor, or an
 * override-redirect popup in root coordinates for a list), and every change repaints the whole
 * entry into mCanvas and sends it through an X11PixelWriter. HandleEvent routes events of that
 * window: keys act only while focused, a click takes the focus after saving its previous holder
 * for the destructor to restore, and commits and focus changes are reported to the client.
 */
#include "X11TextEntry.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "BitmapFont.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kFrame = 0xFF7A7A7A;
constexpr uint32_t kHighlight = 0xFF0078D7;  // the selected item of an open list

constexpr const char* kEditClass = "EDIT";
constexpr const char* kListClass = "COMBOBOX";

// Focus changes that concern the entry itself, not the window under the pointer or a grab.
bool IsOwnFocusChange(const XFocusChangeEvent& e) {
  // Focus moves caused by grabs, and those whose detail concerns the pointer's window or no
  // window, do not change the entry's focused state.
  if (e.mode == NotifyGrab || e.mode == NotifyUngrab) return false;
  return e.detail != NotifyPointer && e.detail != NotifyPointerRoot && e.detail != NotifyDetailNone;
}

bool IsNumberCharacter(char c) {
  // Only characters that can appear in a number get into the edit box.
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}

}  // namespace

X11TextEntry::X11TextEntry(const XlibApi& x, Display* display, Window editor, NativeEditorClient* client)
    : mX(x), mDisplay(display), mEditor(editor), mClient(client) {}

X11TextEntry::~X11TextEntry() {
  if (!mWindow) return;
  // The focus goes back where it was, rather than to the root the popup would leave it to.
  if (mFocused) mX.XSetInputFocus(mDisplay, mFocusBefore, mRevertBefore, CurrentTime);
  if (mGc) mX.XFreeGC(mDisplay, mGc);
  mX.XDestroyWindow(mDisplay, mWindow);
}

bool X11TextEntry::Open(const NativeEntrySpec& entrySpec) {
  // A list needs both a positive count and an item array; anything else is an edit box.
  mIsList = entrySpec.itemCount > 0 && entrySpec.items;
  mWidth = entrySpec.rect.right - entrySpec.rect.left;
  mHeight = entrySpec.rect.bottom - entrySpec.rect.top;
  if (mWidth <= 0 || mHeight <= 0) return false;
  mCanvas.Resize(mWidth, mHeight);
  // A canvas that did not reach the asked size counts as failure, since drawing assumes mWidth by
  // mHeight pixels.
  if (mCanvas.Width() != mWidth || mCanvas.Height() != mHeight) return false;

  XWindowAttributes editor;
  if (!mX.XGetWindowAttributes(mDisplay, mEditor, &editor)) return false;
  XSetWindowAttributes attributes{};
  attributes.event_mask = ExposureMask | ButtonPressMask | KeyPressMask | FocusChangeMask;
  unsigned long valueMask = CWEventMask;
  Window parent = mEditor;
  int x = entrySpec.rect.left, y = entrySpec.rect.top;
  Visual* visual = editor.visual;
  int depth = editor.depth;
  if (mIsList) {
    // A popup on the root window, over the place the list takes in the editor.
    Window child = 0;
    parent = editor.root;
    mX.XTranslateCoordinates(mDisplay, mEditor, parent, entrySpec.rect.left, entrySpec.rect.top, &x, &y,
                             &child);
    attributes.override_redirect = True;
    valueMask |= CWOverrideRedirect;
    visual = editor.screen->root_visual;  // a root child takes the root's visual
    depth = editor.screen->root_depth;
  }
  // Visual and depth are CopyFromParent, which is why the writer gets the root's visual for a list
  // and the editor's for an edit box.
  mWindow = mX.XCreateWindow(mDisplay, parent, x, y, unsigned(mWidth), unsigned(mHeight), 0, CopyFromParent,
                             InputOutput, CopyFromParent, valueMask, &attributes);
  if (!mWindow) return false;
  char* className = const_cast<char*>(mIsList ? kListClass : kEditClass);
  XClassHint hint{className, className};
  mX.XSetClassHint(mDisplay, mWindow, &hint);
  mGc = mX.XCreateGC(mDisplay, mWindow, 0, nullptr);
  mWriter.reset(new (std::nothrow) X11PixelWriter(mX, mDisplay, visual, depth));
  // Returning here leaves mWindow set, so the destructor still frees the GC and destroys the
  // window.
  if (!mGc || !mWriter) return false;

  if (mIsList) {
    mItems.assign(entrySpec.items, entrySpec.items + entrySpec.itemCount);
    // A selection out of range means none; Text then returns the empty mNoSelection.
    mSelection =
        entrySpec.selection >= 0 && entrySpec.selection < entrySpec.itemCount ? entrySpec.selection : -1;
  } else {
    SetText(entrySpec.text ? entrySpec.text : "");
  }
  mX.XMapWindow(mDisplay, mWindow);
  if (mIsList) mX.XRaiseWindow(mDisplay, mWindow);
  Draw();
  return true;
}

const std::string& X11TextEntry::Text() const {
  if (!mIsList) return mText;
  return mSelection >= 0 ? mItems[size_t(mSelection)] : mNoSelection;
}

void X11TextEntry::SetText(const char* text) {
  if (mIsList) {
    for (size_t i = 0; i < mItems.size(); ++i) {
      // No break: with duplicate items the last match wins, and with no match the selection is
      // unchanged.
      if (mItems[i] == text) mSelection = int(i);
    }
  } else {
    // The text is cut to kMaxLength (31) bytes and the caret put after it.
    mText.assign(text, std::min<size_t>(std::strlen(text), kMaxLength));
    mCaret = int(mText.size());
  }
  Draw();
}

bool X11TextEntry::HandleEvent(const XEvent& event) {
  if (!mWindow || event.xany.window != mWindow) return false;
  switch (event.type) {
    case Expose:
      // Only the last Expose of a series redraws, as each Draw repaints the whole window.
      if (event.xexpose.count == 0) Draw();
      break;
    case ButtonPress: HandlePress(event.xbutton); break;
    case KeyPress:
      if (mFocused) HandleKey(event.xkey);
      break;
    case FocusIn:
    case FocusOut:
      if (IsOwnFocusChange(event.xfocus)) {
        mFocused = event.type == FocusIn;
        mClient->OnEntryFocus(mFocused);
        Draw();
      }
      break;
    default: break;
  }
  return true;
}

void X11TextEntry::TakeFocus(Time when) {
  // The earlier focus holder is saved only while the entry is not marked focused, so a repeated
  // take after FocusIn keeps the saved holder.
  if (mFocused) return;
  mX.XGetInputFocus(mDisplay, &mFocusBefore, &mRevertBefore);
  mX.XSetInputFocus(mDisplay, mWindow, RevertToParent, when);
}

void X11TextEntry::HandlePress(const XButtonEvent& press) {
  if (press.button != Button1) return;  // the right button belongs to the panel, the wheel to nobody
  // Row 0 is the current choice and rows 1 to the item count are items: with 36-pixel rows a click
  // at y 80 is row 2, item 1.
  const int row = press.y / kRowHeight;
  if (mIsList && row >= 1 && row <= int(mItems.size())) {
    // A pick commits at once, without the focus: its arrival later would undo the commit.
    mSelection = row - 1;
    Draw();
    mClient->OnEntryCommit();
    return;
  }
  TakeFocus(press.time);
  if (!mIsList) {
    // The caret goes to the cell boundary nearest the click.
    const int cell = BitmapFont::kCellWidth;
    // Half a cell rounds to the nearest boundary: text starting at x 10 and a click at x 24 give
    // (24 - 10 + 3) / 6 = 2, clamped to the text's length.
    mCaret = std::clamp((press.x - TextLeft() + cell / 2) / cell, 0, int(mText.size()));
    Draw();
  }
}

void X11TextEntry::HandleKey(const XKeyEvent& key) {
  XKeyEvent copy = key;
  char typed[8] = {0};
  KeySym symbol = NoSymbol;
  // XLookupString takes a non-const event, hence the copy.
  const int count = mX.XLookupString(&copy, typed, sizeof typed, &symbol, nullptr);
  if (symbol == XK_Return || symbol == XK_KP_Enter) {
    mClient->OnEntryCommit();
    return;
  }
  if (mIsList) {
    // Arrow keys change the selection, which commits it as a pick does.
    const int step = (symbol == XK_Up || symbol == XK_KP_Up)       ? -1
                     : (symbol == XK_Down || symbol == XK_KP_Down) ? 1
                                                                   : 0;
    // With a non-empty list and no selection (-1), either arrow selects item 0 and commits it.
    const int next = std::clamp(mSelection + step, 0, int(mItems.size()) - 1);
    if (step != 0 && next != mSelection) {
      mSelection = next;
      Draw();
      mClient->OnEntryCommit();
    }
    return;
  }
  const int length = int(mText.size());
  switch (symbol) {
    case XK_BackSpace:
      if (mCaret > 0) mText.erase(size_t(--mCaret), 1);
      break;
    case XK_Delete:
    case XK_KP_Delete:
      if (mCaret < length) mText.erase(size_t(mCaret), 1);
      break;
    case XK_Left:
    case XK_KP_Left: mCaret = std::max(mCaret - 1, 0); break;
    case XK_Right:
    case XK_KP_Right: mCaret = std::min(mCaret + 1, length); break;
    case XK_Home:
    case XK_KP_Home: mCaret = 0; break;
    case XK_End:
    case XK_KP_End: mCaret = length; break;
    default:
      // Only a single number character is inserted, at the caret, while the text is under
      // kMaxLength; any other key returns without a redraw.
      if (count == 1 && IsNumberCharacter(typed[0]) && length < kMaxLength) {
        mText.insert(size_t(mCaret++), 1, typed[0]);
        break;
      }
      return;
  }
  Draw();
}

void X11TextEntry::FillRect(int left, int top, int right, int bottom, uint32_t colour) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, mWidth);
  bottom = std::min(bottom, mHeight);
  for (int y = top; y < bottom; ++y)
    std::fill_n(mCanvas.Bits() + y * mWidth + left, std::max(right - left, 0), colour);
}

int X11TextEntry::TextLeft() const {
  const int cell = BitmapFont::kCellWidth;
  // With a 100-pixel box and a 3-character text (17 pixels of ink), centred is 41 and a caret at 3
  // sits at 59.
  const int centred = (mWidth - BitmapFont::TextWidth(mText.c_str())) / 2;
  // A text wider than the box scrolls so that the caret's cell stays in view.
  const int caretX = centred + mCaret * cell;
  // Past mWidth - 2 the text shifts left by the excess: 20 characters in 100 pixels centre at -9,
  // put a caret at 20 at 111, and so start at -22.
  if (caretX > mWidth - 2) return centred - (caretX - (mWidth - 2));
  if (caretX < 1) return centred + (1 - caretX);
  return centred;
}

void X11TextEntry::DrawEditBox() {
  // Like the Windows box: no border, white, the text centred, a caret while focused.
  FillRect(0, 0, mWidth, mHeight, kWhite);
  const int left = TextLeft();
  const int top = (mHeight - BitmapFont::TextHeight()) / 2;
  BitmapFont::DrawText(&mCanvas, left, top, mText.c_str(), kBlack);
  if (mFocused) {
    // One pixel wide, in the blank column that ends the cell before the caret.
    const int caretX = left + mCaret * BitmapFont::kCellWidth - 1;
    FillRect(caretX, top, caretX + 1, top + BitmapFont::TextHeight(), kBlack);
  }
}

void X11TextEntry::DrawList() {
  FillRect(0, 0, mWidth, mHeight, kWhite);
  const int inset = (kRowHeight - BitmapFont::TextHeight()) / 2;
  BitmapFont::DrawText(&mCanvas, 4, inset, Text().c_str(), kBlack);
  // The drop-down arrow of the current-choice row.
  const int arrowX = mWidth - 10, arrowY = kRowHeight / 2 - 2;
  // Four rows 7, 5, 3 and 1 pixels wide, centred on arrowX: a triangle pointing down.
  for (int i = 0; i < 4; ++i) FillRect(arrowX - 3 + i, arrowY + i, arrowX + 4 - i, arrowY + i + 1, kBlack);
  for (int i = 0; i < int(mItems.size()); ++i) {
    const int top = kRowHeight * (i + 1);
    const bool selected = i == mSelection;
    if (selected) FillRect(1, top, mWidth - 1, top + kRowHeight, kHighlight);
    BitmapFont::DrawText(&mCanvas, 4, top + inset, mItems[size_t(i)].c_str(), selected ? kWhite : kBlack);
  }
  // A frame round the whole list and a line under the current choice.
  FillRect(0, 0, mWidth, 1, kFrame);
  FillRect(0, mHeight - 1, mWidth, mHeight, kFrame);
  FillRect(0, 0, 1, mHeight, kFrame);
  FillRect(mWidth - 1, 0, mWidth, mHeight, kFrame);
  FillRect(0, kRowHeight - 1, mWidth, kRowHeight, kFrame);
}

void X11TextEntry::Draw() {
  if (!mWindow) return;
  if (mIsList) {
    DrawList();
  } else {
    DrawEditBox();
  }
  const PixelRows rows{mCanvas.Bits(), mWidth, mHeight, mCanvas.RowSpan()};
  mWriter->Put(mWindow, mGc, rows, 0, 0, mWidth, mHeight, 0, 0);
}
