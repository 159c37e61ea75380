/*
 * Pure helpers for the editor window: the timer period, key routing codes, where an entry sits and
 * what it lists, and the normalised value its committed text gives. LayoutTextEntry fills the
 * buffers the window then shows, and CommittedEntryValue reads back what the user left in them.
 */
#include "TextEntry.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "IParameter.h"

namespace {
constexpr int kEditWidth = 36;
constexpr int kEditHeight = 16;
constexpr int kListRowHeight = 36;
constexpr int kListMinWidth = 24;
constexpr int kListCharWidth = 8;
}  // namespace

int TimerPeriodMs(int frameRate) {
  // A frame rate of zero or less falls back to 24 per second.
  return int(1000.0 / double(frameRate > 0 ? frameRate : 24));
}

int RouteCodeForKey(int virtualKey) {
  switch (virtualKey) {
    case 32: return 0;  // space
    case 38: return 1;  // up
    case 40: return 2;  // down
    case 37: return 3;  // left
    case 39: return 4;  // right
    default: break;
  }
  if (virtualKey >= 48 && virtualKey <= 57) return virtualKey - 48 + 5;
  if (virtualKey >= 65 && virtualKey <= 90) return virtualKey - 65 + 15;
  // This range shares codes with 65..90, so 97 and 65 both route to 15.
  if (virtualKey >= 97 && virtualKey <= 122) return virtualKey - 97 + 15;
  return -1;
}

void LayoutTextEntry(const IRect& controlRect, const IParameter& param, char* current, const char** items,
                     int itemCapacity, NativeEntrySpec& entrySpec) {
  const int cx = int(float(controlRect.right + controlRect.left) * 0.5f);
  const int cy = int(float(controlRect.bottom + controlRect.top) * 0.5f);
  param.FormatCurrent(current);
  // Reset first so a spec reused from an earlier entry keeps none of its items or text.
  entrySpec = NativeEntrySpec();
  const int n = param.ValueTextCount();
  if (n > 0) {
    int width = kListMinWidth;
    int selection = -1;
    const int shown = n < itemCapacity ? n : itemCapacity;
    for (int i = 0; i < shown; ++i) {
      items[i] = param.ValueText(i);
      // Eight pixels per character plus 24: "Off" needs 8 * 3 + 24 = 48, so the list is as wide as
      // its longest text.
      const int w = kListCharWidth * int(std::strlen(items[i])) + kListMinWidth;
      if (w > width) width = w;
      // No break: with equal texts, the last one matching the current value is selected.
      if (std::strcmp(items[i], current) == 0) selection = i;
    }
    const int height = kListRowHeight * n + kListRowHeight;
    entrySpec.rect.left = cx - width / 2;
    // The list hangs down from the control's centre, while the edit box below is centred on it.
    entrySpec.rect.top = cy;
    entrySpec.rect.right = entrySpec.rect.left + width;
    entrySpec.rect.bottom = cy + height;
    entrySpec.items = items;
    entrySpec.itemCount = shown;
    entrySpec.selection = selection;
  } else {
    entrySpec.rect.left = cx - kEditWidth / 2;
    entrySpec.rect.top = cy - kEditHeight / 2;
    entrySpec.rect.right = entrySpec.rect.left + kEditWidth;
    entrySpec.rect.bottom = entrySpec.rect.top + kEditHeight;
    entrySpec.text = current;
  }
}

double CommittedEntryValue(const IParameter& param, const char* text) {
  double plain = 0.0;
  if (param.ValueTextCount() != 0) {
    int value = 0;
    // A text matching no value text leaves plain at 0.
    if (param.ValueForText(text, &value)) plain = value;
  } else {
    // The leading number, as atof reads it; "nan", "inf" and overflows are not numbers.
    plain = text ? std::strtod(text, nullptr) : 0.0;
    if (!std::isfinite(plain)) plain = 0.0;
    // The sign flips before normalising, so a displayed 3 on a negated display stores -3.
    if (param.mNegateDisplay) plain = -plain;
  }
  return param.NormalOf(plain);
}
