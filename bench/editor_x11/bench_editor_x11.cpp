// The Linux editor in a real X window (the display named by DISPLAY): opening it in a host's
// window, and one full repaint (the whole panel composed and sent to the server), each as
// the host's user-interface thread pays for it.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <string>

#include "TestHost.h"

namespace {

struct EditorBench {
  Display* display = nullptr;
  Window frame = 0;
  TestHost host;
  std::string error;

  bool Start() {
    display = XOpenDisplay(nullptr);
    if (!display) {
      error = "no X display (set DISPLAY)";
      return false;
    }
    frame = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 800, 78, 0, 0, 0);
    XMapWindow(display, frame);
    XSync(display, False);
    if (!host.Load(std::string(ZORV_BENCH_PLUGIN_DIR) + "/ZORV_Q19_1.6_Lum.so", error) || !host.Create())
      return false;
    host.Dispatch(effOpen);
    return true;
  }
  VstIntPtr Open() { return host.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(frame))); }
  ~EditorBench() {
    host.Close();
    if (display) XCloseDisplay(display);
  }
};

// effEditOpen: the display connection, the child window, mapped; then effEditClose, untimed.
void OpenEditor(benchmark::State& state) {
  EditorBench bench;
  if (!bench.Start()) return state.SkipWithError(bench.error.c_str());
  for (auto _ : state) {
    if (!bench.Open()) return state.SkipWithError("effEditOpen failed");
    state.PauseTiming();
    bench.host.Dispatch(effEditClose);
    state.ResumeTiming();
  }
}
BENCHMARK(OpenEditor)->Unit(benchmark::kMicrosecond);

// One effEditIdle that finds the whole window exposed: every control composed into the
// surface and the 800 by 78 pixels sent with XPutImage.
void FullRepaint(benchmark::State& state) {
  EditorBench bench;
  if (!bench.Start() || !bench.Open()) return state.SkipWithError(bench.error.c_str());
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  XQueryTree(bench.display, bench.frame, &root, &parent, &children, &count);
  const Window editor = count ? children[0] : 0;
  if (children) XFree(children);
  for (auto _ : state) {
    state.PauseTiming();
    XClearArea(bench.display, editor, 0, 0, 0, 0, True);  // an Expose of the whole window
    XSync(bench.display, False);
    state.ResumeTiming();
    bench.host.Dispatch(effEditIdle);
  }
}
BENCHMARK(FullRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
