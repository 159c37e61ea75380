#pragma once
// A host's top-level window on the (virtual) desktop, holding slots in which plug-in
// editors open, and the message loop that a host's user-interface thread runs.
#include <windows.h>

#include <functional>

class HostFrame {
public:
  // A borderless top-level window at (x, y) on the screen with `slots` child windows of
  // slotWidth by slotHeight stacked from the top, each a parent for one editor.
  HostFrame(int x, int y, int slotWidth, int slotHeight, int slots);
  ~HostFrame();
  HostFrame(const HostFrame&) = delete;
  HostFrame& operator=(const HostFrame&) = delete;

  HWND Window() const { return mWindow; }
  HWND Slot(int i) const { return mSlots[i]; }
  // Brings the frame to the front with the keyboard focus, as a user's click would.
  void Activate();

private:
  static constexpr int kMaxSlots = 4;
  HWND mWindow = nullptr;
  HWND mSlots[kMaxSlots] = {};
};

// Runs the message loop (with TranslateMessage, as hosts do) for ms milliseconds.
void Pump(int ms);
// Runs it until done() holds or timeoutMs passed; returns done().
bool PumpUntil(const std::function<bool()>& done, int timeoutMs);
// Runs it until `ticks` WM_TIMER messages with id timerId reached `window`, at most
// timeoutMs; returns whether they did.
bool PumpTicks(HWND window, UINT_PTR timerId, int ticks, int timeoutMs);
