#pragma once
// How much memory this process holds, for tests that must not see it grow.
#include <cstdint>

// Private bytes committed (Windows) or resident set (Linux); 0 when the system does not say.
int64_t ProcessMemoryBytes();
