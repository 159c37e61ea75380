#pragma once
// Input as a user makes it: SendInput records for the mouse and the keyboard, which the
// system turns into the messages a real device would produce (key-state bits, double
// clicks, capture, focus). Positions are screen pixels.
#include <windows.h>

void MoveMouse(int x, int y);
// MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_RIGHTDOWN or MOUSEEVENTF_RIGHTUP.
void MouseButton(DWORD flag);
// Moves there, then presses and releases the button (left or right).
void Click(int x, int y, bool right = false);
// Wheel turned by delta (120 per notch, positive away from the user) at the pointer.
void Wheel(int delta);
void KeyDown(WORD virtualKey);
void KeyUp(WORD virtualKey);
void PressKey(WORD virtualKey);
// Types printable text with the keys of the current layout (shift where needed).
void TypeText(const char* text);

// Screen position of a window's client pixel.
POINT ScreenPoint(HWND window, int x, int y);
