#pragma once
// The window-independent rules of the editor window: timer period, key routing codes and
// the small text entry that a right click opens over a control.
#include "IRect.h"
#include "NativeEditorWindow.h"

class IParameter;

enum class TextEntryState : int { Idle = 0, Focused = 1, Refresh = 2, Cancel = 3, Commit = 4 };

// Milliseconds between ticks: 1000 / frameRate, truncated (41 at 24 per second).
int TimerPeriodMs(int frameRate);

// The routing code of a key in the Windows virtual-key numbering, -1 for keys not routed:
// space 0, up 1, down 2, left 3, right 4, digits 5..14, letters 15..40 (65..90 and 97..122).
int RouteCodeForKey(int virtualKey);

// Where and what the entry for a control shows: a drop-down list of the parameter's value
// texts (items points into the parameter; room for itemCapacity items), or an edit box of
// 36 by 16 pixels centred on the control holding the current value text (current, which
// holds 32 bytes). Items beyond itemCapacity are left out.
void LayoutTextEntry(const IRect& controlRect, const IParameter& param, char* current, const char** items,
                     int itemCapacity, NativeEntrySpec& entrySpec);

// The normalised value a committed entry text gives: the value of a matching value text
// (0 when none matches), otherwise the leading decimal number (0 when there is none or it
// is not finite), negated for a negated display, then normalised (clamped to the range).
double CommittedEntryValue(const IParameter& param, const char* text);
