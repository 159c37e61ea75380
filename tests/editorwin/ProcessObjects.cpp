#include "ProcessObjects.h"

#include <windows.h>
#include <winternl.h>

#include <cstdint>

namespace {
// One entry of the shared GDI handle table: the same 24 bytes for 32- and 64-bit code.
struct GdiHandleEntry {
  uint64_t object;
  uint16_t processId;
  uint16_t count;
  uint16_t unique;
  uint8_t type;  // 0 for a free entry
  uint8_t flags;
  uint64_t user;
};
constexpr int kGdiHandleEntries = 0x10000;

// GCC takes the segment read inside NtCurrentTeb for an access to an empty array.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
const GdiHandleEntry* SharedGdiTable() {
  const char* peb = reinterpret_cast<const char*>(NtCurrentTeb()->ProcessEnvironmentBlock);
#ifdef _WIN64
  return *reinterpret_cast<const GdiHandleEntry* const*>(peb + 0xF8);
#else
  const void* table = *reinterpret_cast<const void* const*>(peb + 0x94);
  if (table) return static_cast<const GdiHandleEntry*>(table);
  // Wine: the 32-bit thread block's GdiBatchCount holds the 64-bit thread block, whose
  // environment block carries the table.
  const uint32_t teb64 =
      *reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(NtCurrentTeb()) + 0xF70);
  if (!teb64) return nullptr;
  const uint64_t peb64 = *reinterpret_cast<const uint64_t*>(uintptr_t(teb64) + 0x60);
  if (!peb64 || peb64 > 0xFFFFFFFFull) return nullptr;
  const uint64_t shared = *reinterpret_cast<const uint64_t*>(uintptr_t(peb64) + 0xF8);
  if (!shared || shared > 0xFFFFFFFFull) return nullptr;
  return reinterpret_cast<const GdiHandleEntry*>(uintptr_t(shared));
#endif
}
#pragma GCC diagnostic pop

BOOL CALLBACK CountChild(HWND, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND window, LPARAM count) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != GetCurrentProcessId()) return TRUE;
  ++*reinterpret_cast<int*>(count);
  EnumChildWindows(window, CountChild, count);
  return TRUE;
}
}  // namespace

int GdiObjectCount() {
  const DWORD reported = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  if (reported > 0) return int(reported);
  const GdiHandleEntry* table = SharedGdiTable();
  if (!table) return -1;
  int live = 0;
  for (int i = 0; i < kGdiHandleEntries; ++i) {
    if (table[i].type != 0) ++live;
  }
  return live;
}

int WindowCount() {
  int count = 0;
  EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&count));
  return count;
}
