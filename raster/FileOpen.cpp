/*
 * Opens a file given a UTF-8 path. On Windows the path and the mode are both converted to UTF-16
 * and tried with _wfopen. If either conversion fails, or _wfopen returns null, the original bytes
 * go to the narrow fopen. On other platforms the bytes go to fopen unchanged. A null path or mode
 * yields null.
 */
#include "FileOpen.h"

#ifdef _WIN32
#include <cwchar>
#include <string>

namespace {

// Strict UTF-8 to UTF-16; false for malformed, overlong or surrogate sequences, or paths
// longer than the 2048 units the wide buffer of the loaders holds.
bool Utf8ToWide(const char* text, std::wstring& out) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  out.clear();
  while (*s) {
    // The lead byte sets how many continuation bytes follow and the smallest code point that
    // length may encode. For example, C0 80 decodes to 0, which is below the minimum 0x80, so it
    // is refused as overlong.
    unsigned c = *s++;
    unsigned cp, extra, min;
    if (c < 0x80) {
      cp = c;
      extra = 0;
      min = 0;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
      min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
      min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      extra = 3;
      min = 0x10000;
    } else
      return false;
    for (unsigned i = 0; i < extra; ++i) {
      // Continuation bytes must have the form 10xxxxxx. The string's NUL fails this test, so a
      // sequence cut short at the end is refused without reading past the terminator.
      if ((*s & 0xC0) != 0x80) return false;
      cp = cp << 6 | (*s++ & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return false;
    // Code points above U+FFFF become a surrogate pair. For U+1F600: 0xF600 remains after the
    // subtraction, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(wchar_t(0xD800 + (cp >> 10)));
      out.push_back(wchar_t(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(wchar_t(cp));
    }
    // The test runs after each code point, so output that reaches 2048 units is refused.
    if (out.size() >= 2048) return false;
  }
  return true;
}

}  // namespace

std::FILE* OpenFileUtf8(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  std::wstring wide, wideMode;
  if (Utf8ToWide(path, wide) && Utf8ToWide(mode, wideMode)) {
    if (std::FILE* f = _wfopen(wide.c_str(), wideMode.c_str())) return f;
  }
  return std::fopen(path, mode);
}
#else
std::FILE* OpenFileUtf8(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  return std::fopen(path, mode);
}
#endif
