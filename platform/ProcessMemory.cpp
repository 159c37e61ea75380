/*
 * Reports this process's memory in bytes: on Windows the private committed bytes from its memory
 * counters, elsewhere the resident page count from /proc/self/statm times the page size; 0 on any
 * failure.
 */
#include "ProcessMemory.h"

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>

int64_t ProcessMemoryBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                            sizeof counters))
    return 0;
  return int64_t(counters.PrivateUsage);
}

#else
#include <unistd.h>

#include <cstdio>

int64_t ProcessMemoryBytes() {
  long pages = 0, resident = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  const bool read = std::fscanf(f, "%ld %ld", &pages, &resident) == 2;
  std::fclose(f);
  return read ? int64_t(resident) * sysconf(_SC_PAGESIZE) : 0;
}
#endif
