#include "ModuleInstance.h"

// Embedded resources are found through any module handle but the run-time ones.
ModuleHandle ThisModule() {
  return nullptr;
}
