/*
 * Builds a borderless top-level frame with child slots stacked in it, and runs a message loop for
 * tests. The constructor registers both window classes, caps the slot count at kMaxSlots, sizes
 * the frame to hold every slot, then activates it and pumps for 100 ms. Pump, PumpUntil and
 * PumpTicks all drain the queue through DispatchOne. PumpTicks sets the watched window and timer
 * globals that DispatchOne counts against, then clears the window when it is done.
 */
#include "HostFrame.h"

namespace {
constexpr char kFrameClass[] = "ZorvTestHostFrame";
constexpr char kSlotClass[] = "ZorvTestHostSlot";

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ERASEBKGND) return 1;  // the editors paint everything
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void RegisterOnce(const char* name) {
  WNDCLASSA wc = {};
  // If the class already exists, registration is skipped, so building a second frame is harmless;
  // both classes share FrameProc.
  if (GetClassInfoA(GetModuleHandleA(nullptr), name, &wc)) return;
  wc.lpfnWndProc = FrameProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.lpszClassName = name;
  RegisterClassA(&wc);
}

// One message: TranslateMessage then DispatchMessage, like a host's loop; counts the
// timer messages that reach a watched window.
HWND gWatched = nullptr;
UINT_PTR gWatchedTimer = 0;
int gTicksSeen = 0;

bool DispatchOne() {
  MSG msg;
  if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (msg.message == WM_TIMER && msg.hwnd == gWatched && msg.wParam == gWatchedTimer) ++gTicksSeen;
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
  return true;
}
}  // namespace

HostFrame::HostFrame(int x, int y, int slotWidth, int slotHeight, int slots) {
  RegisterOnce(kFrameClass);
  RegisterOnce(kSlotClass);
  // Capped because mSlots holds kMaxSlots handles; asking for 6 slots gives 4, and a frame 4 *
  // slotHeight tall.
  if (slots > kMaxSlots) slots = kMaxSlots;
  mWindow =
      CreateWindowExA(0, kFrameClass, "ZORV test host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, x, y,
                      slotWidth, slotHeight * slots, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  for (int i = 0; i < slots; ++i) {
    // Slot i sits at y = i * slotHeight; with a height of 100, slot 2 starts at y 200.
    mSlots[i] = CreateWindowExA(0, kSlotClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, i * slotHeight,
                                slotWidth, slotHeight, mWindow, nullptr, GetModuleHandleA(nullptr), nullptr);
  }
  Activate();
  Pump(100);
}

// Destroying a top-level window without a window manager stalls wine for seconds, so the
// frame is only hidden: the process ends soon after anyway.
HostFrame::~HostFrame() {
  if (mWindow) ShowWindow(mWindow, SW_HIDE);
}

void HostFrame::Activate() {
  SetForegroundWindow(mWindow);
  SetActiveWindow(mWindow);
  SetFocus(mWindow);
}

void Pump(int ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    while (DispatchOne()) {
    }
    // Unsigned subtraction keeps elapsed correct even when GetTickCount wraps around.
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed >= DWORD(ms)) return;
    // Sleeps until new input arrives or the remaining time runs out, so the loop does not spin.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(ms) - elapsed, QS_ALLINPUT);
  }
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    while (DispatchOne()) {
      // Checked after every message, so the call returns as soon as the condition holds and leaves
      // later messages queued.
      if (done()) return true;
    }
    // Also checked when the queue is empty, which covers a condition that is already true.
    if (done()) return true;
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed >= DWORD(timeoutMs)) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(timeoutMs) - elapsed, QS_ALLINPUT);
  }
}

bool PumpTicks(HWND window, UINT_PTR timerId, int ticks, int timeoutMs) {
  gWatched = window;
  gWatchedTimer = timerId;
  gTicksSeen = 0;
  const bool seen = PumpUntil([&] { return gTicksSeen >= ticks; }, timeoutMs);
  gWatched = nullptr;
  return seen;
}
