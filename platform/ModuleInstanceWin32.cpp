#include <windows.h>

#include "ModuleInstance.h"

ModuleHandle ThisModule() {
  HMODULE module = nullptr;
  // Found by an address inside this module; no reference is taken.
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&ThisModule), &module);
  return module;
}
