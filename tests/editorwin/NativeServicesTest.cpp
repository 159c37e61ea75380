// The services the Windows editor window offers to controls, through the window object
// itself (the amp's panel calls none of them): text drawn into the surface, the module
// directories, the file, colour and confirmation prompts answered as a user would, and
// growing the editor together with the windows that hold it.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "DibBitmap.h"
#include "HostFrame.h"
#include "NativeEditorWindow.h"
#include "ProcessObjects.h"
#include "TestHost.h"

namespace {

class QuietClient : public NativeEditorClient {
public:
  void OnTick() override {}
  bool OnPaint(const IRect&) override { return false; }
  bool OnMouseDown(int, int, NativeMouseButton, const NativeMouseKeys&) override { return false; }
  void OnMouseUp(int, int, NativeMouseButton, const NativeMouseKeys&) override {}
  void OnDrag(int, int, const NativeMouseKeys&) override {}
  bool OnDoubleClick(int, int, const NativeMouseKeys&) override { return false; }
  void OnWheel(int, int, const NativeMouseKeys&, int) override {}
  void OnKey(int, int, int) override {}
  void OnEntryFocus(bool) override {}
  void OnEntryCommit() override {}
  void OnClose() override {}
};

// A user in front of the screen: waits for a dialog of this process to come up, notes its
// title, then does what it was told with it.
class DialogUser {
public:
  // action(dialog) runs on the helper thread once the dialog is visible.
  template <typename Action>
  explicit DialogUser(Action action) {
    mThread = std::thread([this, action] {
      for (int i = 0; i < 400 && !mStop; ++i) {
        HWND dialog = FindDialog();
        if (dialog) {
          char title[128] = {};
          GetWindowTextA(dialog, title, sizeof title);
          mTitle = title;
          Sleep(100);  // let it finish setting up, as a person would
          action(dialog);
          mSeen = true;
          return;
        }
        Sleep(25);
      }
    });
  }
  ~DialogUser() {
    mStop = true;
    if (mThread.joinable()) mThread.join();
  }
  // Whether the dialog came up and was answered (waits for the answer).
  bool Seen() {
    if (mThread.joinable()) mThread.join();
    return mSeen;
  }
  const std::string& Title() const { return mTitle; }

private:
  static BOOL CALLBACK Match(HWND window, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char cls[16] = {};
    GetClassNameA(window, cls, sizeof cls);
    if (process == GetCurrentProcessId() && IsWindowVisible(window) && std::strcmp(cls, "#32770") == 0) {
      *reinterpret_cast<HWND*>(found) = window;
      return FALSE;
    }
    return TRUE;
  }
  static HWND FindDialog() {
    HWND found = nullptr;
    EnumWindows(Match, reinterpret_cast<LPARAM>(&found));
    return found;
  }

  std::thread mThread;
  std::atomic<bool> mStop{false};
  std::atomic<bool> mSeen{false};
  std::string mTitle;
};

void Press(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

HostFrame& Frame() {
  // Away from the editor tests' frame, so neither covers the other.
  static HostFrame* frame = new HostFrame(860, 860, 400, 100, 1);
  return *frame;
}

class NativeServices : public ::testing::Test {
protected:
  void SetUp() override {
    native.reset(NativeEditorWindow::Create(&client, GetModuleHandleA(nullptr)));
    ASSERT_TRUE(native);
  }
  bool OpenIn(HWND parent, int w, int h) { return native->Open(parent, IRect{0, 0, w, h}, &surface, 41); }

  QuietClient client;
  DibBitmap surface{200, 40};
  std::unique_ptr<NativeEditorWindow> native;
};

uint32_t Pixel(const DibBitmap& b, int x, int y) {
  return b.Bits()[x + y * b.RowSpan()] & 0xFFFFFF;
}

void Fill(DibBitmap& b, uint32_t colour) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) b.Bits()[x + y * b.RowSpan()] = colour;
}

// How many pixels of a rectangle differ from the colour.
int Marked(const DibBitmap& b, const IRect& r, uint32_t background) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += Pixel(b, x, y) != (background & 0xFFFFFF);
  return n;
}

TEST_F(NativeServices, TextKeepsItsFirstFontAndFollowsTheColour) {
  Fill(surface, 0xFFFFFFFF);
  NativeTextStyle style;
  style.colour = 0xFF000000;
  EXPECT_TRUE(native->DrawText(&surface, style, nullptr, IRect{0, 0, 10, 10})) << "no text: nothing to do";
  EXPECT_EQ(Marked(surface, IRect{0, 0, 200, 40}, 0xFFFFFF), 0);

  ASSERT_TRUE(native->DrawText(&surface, style, "Q19", IRect{0, 0, 100, 20}));
  const int first = Marked(surface, IRect{0, 0, 100, 20}, 0xFFFFFF);
  EXPECT_GT(first, 10) << "text drawn into the surface's pixels";

  // Bigger, bold and red: the font stays the first one, only the colour changes.
  NativeTextStyle other = style;
  other.size = 30;
  other.style = 1;
  other.colour = 0xFFFF0000;
  ASSERT_TRUE(native->DrawText(&surface, other, "Q19", IRect{100, 0, 200, 20}));
  EXPECT_EQ(Marked(surface, IRect{100, 0, 200, 20}, 0xFFFFFF), first) << "the same glyphs";
  bool red = false;
  for (int y = 0; y < 20; ++y)
    for (int x = 100; x < 200; ++x) red |= Pixel(surface, x, y) == 0xFF0000;
  EXPECT_TRUE(red) << "in the new colour";
  // Centred by default: as much room on the left as on the right.
  int leftmost = 100, rightmost = -1;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 100; ++x)
      if (Pixel(surface, x, y) != 0xFFFFFF) {
        leftmost = std::min(leftmost, x);
        rightmost = std::max(rightmost, x);
      }
  EXPECT_LE(std::abs(leftmost - (99 - rightmost)), 2);
}

TEST_F(NativeServices, TextFontIsReleasedWithTheWindowObject) {
  NativeTextStyle style;
  for (int i = 0; i < 20; ++i) {
    std::unique_ptr<NativeEditorWindow> w(NativeEditorWindow::Create(&client, GetModuleHandleA(nullptr)));
    w->DrawText(&surface, style, "x", IRect{0, 0, 20, 20});
  }
  const int before = GdiObjectCount();
  ASSERT_GT(before, 0);
  for (int i = 0; i < 1000; ++i) {
    std::unique_ptr<NativeEditorWindow> w(NativeEditorWindow::Create(&client, GetModuleHandleA(nullptr)));
    ASSERT_TRUE(w->DrawText(&surface, style, "x", IRect{0, 0, 20, 20}));
  }
  EXPECT_EQ(GdiObjectCount(), before) << "GDI objects after 1000 labelled editors";
}

TEST_F(NativeServices, Directories) {
  char out[256];
  const std::string expected = TestHost::NativePath(ZORV_TEST_BINARY_DIR) + "\\";
  native->PluginDirectory(out, sizeof out);
  EXPECT_STRCASEEQ(out, expected.c_str()) << "this program is the module here";
  native->HostDirectory(out, sizeof out);
  EXPECT_STRCASEEQ(out, expected.c_str());
  native->HostDirectory(out, 8);
  EXPECT_STREQ(out, "") << "too long for the buffer: empty, not cut";
}

TEST_F(NativeServices, PromptsNeedAWindow) {
  char out[256] = "junk";
  native->AskForFile(out, sizeof out, 0, nullptr, nullptr);
  EXPECT_STREQ(out, "");
  uint32_t colour = 0x80102030;
  EXPECT_FALSE(native->AskForColour(colour, "Colour"));
  EXPECT_EQ(colour, 0x80102030u);
}

TEST_F(NativeServices, FilePromptAnsweredAndCancelled) {
  ASSERT_TRUE(OpenIn(Frame().Slot(0), 100, 50));
  char out[256] = "junk";
  {
    DialogUser user([](HWND dialog) { Press(dialog, IDCANCEL); });
    native->AskForFile(out, sizeof out, 0, nullptr, nullptr);
    EXPECT_TRUE(user.Seen());
  }
  EXPECT_STREQ(out, "") << "cancelled";

  const std::string chosen = TestHost::NativePath(ZORV_TEST_IMAGE_DIR) + "\\Q19.png";
  {
    DialogUser user([&](HWND dialog) {
      // The name field (cmb13 in the explorer-style dialog, edt1 in the old one), then OK.
      if (!SetDlgItemTextA(dialog, 0x47c, chosen.c_str())) SetDlgItemTextA(dialog, 0x480, chosen.c_str());
      Press(dialog, IDOK);
    });
    native->AskForFile(out, sizeof out, 0, TestHost::NativePath(ZORV_TEST_IMAGE_DIR).c_str(), nullptr);
    EXPECT_TRUE(user.Seen());
  }
  EXPECT_STRCASEEQ(out, chosen.c_str());
  native->Close();
}

TEST_F(NativeServices, ColourPromptTitledAndAnswered) {
  ASSERT_TRUE(OpenIn(Frame().Slot(0), 100, 50));
  uint32_t colour = 0x80102030;
  {
    DialogUser user([](HWND dialog) { Press(dialog, IDCANCEL); });
    EXPECT_FALSE(native->AskForColour(colour, "Panel colour"));
    EXPECT_TRUE(user.Seen());
    EXPECT_EQ(user.Title(), "Panel colour") << "the prompt is the dialog's title";
  }
  EXPECT_EQ(colour, 0x80102030u) << "unchanged when cancelled";
  {
    DialogUser user([](HWND dialog) { Press(dialog, IDOK); });
    EXPECT_TRUE(native->AskForColour(colour, nullptr));
    EXPECT_TRUE(user.Seen());
  }
  EXPECT_EQ(colour, 0x80102030u) << "the initial colour taken as it was, alpha kept";
  native->Close();
}

TEST_F(NativeServices, WebAddressDeclinedOpensNothing) {
  DialogUser user([](HWND dialog) { Press(dialog, IDNO); });
  EXPECT_FALSE(native->OpenWebAddress("http://localhost/", "Q19", "Open the web page?", "No connection"));
  EXPECT_TRUE(user.Seen());
  EXPECT_EQ(user.Title(), "Q19");
}

TEST_F(NativeServices, ResizeGrowsTheWindowsThatHoldTheEditor) {
  HostFrame& frame = Frame();
  RECT f0, s0;
  GetWindowRect(frame.Window(), &f0);
  GetWindowRect(frame.Slot(0), &s0);
  ASSERT_TRUE(OpenIn(frame.Slot(0), 100, 50));
  native->ResizeWindows(10, 5, 100, 50);
  RECT e1, s1, f1;
  GetWindowRect(static_cast<HWND>(native->Handle()), &e1);
  GetWindowRect(frame.Slot(0), &s1);
  GetWindowRect(frame.Window(), &f1);
  EXPECT_EQ(e1.right - e1.left, 110);
  EXPECT_EQ(e1.bottom - e1.top, 55);
  EXPECT_EQ(s1.right - s1.left, s0.right - s0.left + 10) << "the parent, a child window";
  EXPECT_EQ(f1.right - f1.left, f0.right - f0.left + 10) << "the grandparent, parent of a child";
  EXPECT_EQ(f1.bottom - f1.top, f0.bottom - f0.top + 5);
  native->ResizeWindows(-10, -5, 110, 55);
  native->Close();
}

}  // namespace
