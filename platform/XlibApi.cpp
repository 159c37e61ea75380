#include "XlibApi.h"

#include <X11/Xlibint.h>
#include <dlfcn.h>

namespace {

// Not "libX11.so": that name exists only where the development package is installed.
constexpr const char* kXlibName = "libX11.so.6";

bool Resolve(void* library, const char* name, void*& out) {
  out = dlsym(library, name);
  return out != nullptr;
}

template <typename Function>
bool Resolve(void* library, const char* name, Function& out) {
  void* address = nullptr;
  if (!Resolve(library, name, address)) return false;
  out = reinterpret_cast<Function>(address);
  return true;
}

XlibApi* OpenXlib() {
  // Kept open for the life of the process: hosts that use X share this copy, and nothing
  // is gained by unloading it when the plug-in goes.
  void* library = dlopen(kXlibName, RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  static XlibApi api;
  bool complete = true;
#define ZORV_XLIB_RESOLVE(name) complete = Resolve(library, #name, api.name) && complete;
  ZORV_XLIB_FUNCTIONS(ZORV_XLIB_RESOLVE)
#undef ZORV_XLIB_RESOLVE
  complete = Resolve(library, "XESetWireToError", api.XESetWireToError) && complete;
  if (!complete) {
    dlclose(library);
    return nullptr;
  }
  Resolve(library, "XSetIOErrorExitHandler", api.XSetIOErrorExitHandler);
  return &api;
}

Bool DropError(Display*, XErrorEvent*, xError*) {
  return False;
}

// Called when the server connection breaks; returning (instead of the default exit) leaves
// the connection marked broken, and every later call on it does nothing.
void SurviveLostConnection(Display*, void*) {}

}  // namespace

const XlibApi* LoadXlib() {
  static const XlibApi* api = OpenXlib();
  return api;
}

void IgnoreProtocolErrors(const XlibApi& x, Display* display) {
  using SetWireToError = decltype(&::XESetWireToError);
  auto setWireToError = reinterpret_cast<SetWireToError>(x.XESetWireToError);
  // Error codes run from 1 to 255: the core ones and those of every extension.
  for (int code = 1; code < 256; ++code) setWireToError(display, code, DropError);
  if (x.XSetIOErrorExitHandler) x.XSetIOErrorExitHandler(display, SurviveLostConnection, nullptr);
}
