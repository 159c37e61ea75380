#pragma once
// libX11, loaded when first asked for instead of linked: the plug-in must load and render on
// machines without X (render servers, the command-line host), so no X library may appear
// among its dependencies. Each entry has the exact type of the Xlib function it names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#define ZORV_XLIB_FUNCTIONS(X) \
  X(XOpenDisplay)              \
  X(XCloseDisplay)             \
  X(XCreateWindow)             \
  X(XDestroyWindow)            \
  X(XMapWindow)                \
  X(XRaiseWindow)              \
  X(XGetWindowAttributes)      \
  X(XTranslateCoordinates)     \
  X(XResizeWindow)             \
  X(XStoreName)                \
  X(XSetClassHint)             \
  X(XPending)                  \
  X(XNextEvent)                \
  X(XFlush)                    \
  X(XSetInputFocus)            \
  X(XGetInputFocus)            \
  X(XLookupString)             \
  X(XCreateImage)              \
  X(XPutImage)                 \
  X(XCreateGC)                 \
  X(XFreeGC)

struct XlibApi {
#define ZORV_XLIB_MEMBER(name) decltype(&::name) name = nullptr;
  ZORV_XLIB_FUNCTIONS(ZORV_XLIB_MEMBER)
#undef ZORV_XLIB_MEMBER
  // libX11 1.7 and later: lets a lost connection end without exiting the host (may be null).
  decltype(&::XSetIOErrorExitHandler) XSetIOErrorExitHandler = nullptr;
  // XESetWireToError from Xlibint.h, resolved as an address; used by IgnoreProtocolErrors.
  void* XESetWireToError = nullptr;
};

// The process's libX11 ("libX11.so.6"), looked up once; null when it cannot be loaded or
// lacks a function listed above. Opens no display.
const XlibApi* LoadXlib();

// Makes every protocol error on this connection (BadWindow when the host has already
// destroyed our parent, for instance) vanish before it reaches the process-wide error
// handler, whose default exits. Other connections of the process are not touched.
void IgnoreProtocolErrors(const XlibApi& x, Display* display);
