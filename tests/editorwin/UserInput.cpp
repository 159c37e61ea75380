/*
 * Each function injects mouse or keyboard records through SendInput, one record per Send. Click
 * and PressKey are built from MoveMouse, MouseButton, KeyDown and KeyUp, and TypeText maps each
 * character to a key of the current layout.
 */
#include "UserInput.h"

namespace {
void Send(INPUT& input) {
  SendInput(1, &input, sizeof input);
}

INPUT MouseInput(DWORD flags) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  return input;
}
}  // namespace

void MoveMouse(int x, int y) {
  // Absolute positions run from 0 to 65535 across the primary screen; rounding up lands
  // on the wanted pixel.
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  INPUT input = MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE);
  // Example: on an 800-pixel-wide screen, x = 1 gives (65536 + 799) / 800 = 82.
  input.mi.dx = (x * 65536 + width - 1) / width;
  input.mi.dy = (y * 65536 + height - 1) / height;
  Send(input);
}

void MouseButton(DWORD flag) {
  INPUT input = MouseInput(flag);
  Send(input);
}

void Click(int x, int y, bool right) {
  MoveMouse(x, y);
  MouseButton(right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN);
  MouseButton(right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP);
}

void Wheel(int delta) {
  // A record of its own: a wheel record that also moves gives a move carrying the delta.
  INPUT input = MouseInput(MOUSEEVENTF_WHEEL);
  input.mi.mouseData = DWORD(delta);
  Send(input);
}

static void SendKey(WORD virtualKey, DWORD flags) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  // The scan code is taken from the virtual key through the current layout and sent with it.
  input.ki.wScan = WORD(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = flags;
  Send(input);
}

void KeyDown(WORD virtualKey) {
  SendKey(virtualKey, 0);
}

void KeyUp(WORD virtualKey) {
  SendKey(virtualKey, KEYEVENTF_KEYUP);
}

void PressKey(WORD virtualKey) {
  KeyDown(virtualKey);
  KeyUp(virtualKey);
}

void TypeText(const char* text) {
  for (; *text; ++text) {
    const SHORT scan = VkKeyScanA(*text);
    // VkKeyScanA returns -1 for a character with no key in the layout; such characters are skipped
    // without typing anything.
    if (scan == -1) continue;
    // Bit 0x100 of VkKeyScanA's result is the shift state; the low byte is the virtual key.
    const bool shift = (scan & 0x100) != 0;
    if (shift) KeyDown(VK_SHIFT);
    PressKey(WORD(scan & 0xFF));
    if (shift) KeyUp(VK_SHIFT);
  }
}

POINT ScreenPoint(HWND window, int x, int y) {
  POINT p = {x, y};
  ClientToScreen(window, &p);
  return p;
}
