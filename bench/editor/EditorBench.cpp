// Editor costs: a full panel redraw, an idle tick, one knob's redraw, and what creating an
// instance costs with its editor (the first decodes the bitmaps, later ones share them).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstdio>

#include "IControl.h"
#include "IEditorWindow.h"
#include "IRectOps.h"
#include "Q19Effect.h"
#include "Q19Panel.h"

const ZORV::Voicing& BinaryVoicing() {
  return ZORV::LumVoicing();
}

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// One instance for the per-frame benchmarks, made after the creation measurements.
Q19Effect* gEffect = nullptr;
IEditorWindow* Panel() {
  return static_cast<IEditorWindow*>(gEffect->Editor());
}

void BM_FullPanelRedraw(benchmark::State& state) {
  IEditorWindow* panel = Panel();
  const IRect all = MakeRect(0, 0, 800, 78);
  for (auto _ : state) {
    panel->PaintRect(all);
    benchmark::DoNotOptimize(panel->SurfaceBits()[400]);
  }
}
BENCHMARK(BM_FullPanelRedraw);

void BM_IdleTick(benchmark::State& state) {
  IEditorWindow* panel = Panel();
  panel->PaintRect(MakeRect(0, 0, 800, 78));
  panel->PaintRect(MakeRect(0, 0, 800, 78));  // no control left flagged
  for (auto _ : state) panel->OnTick();
}
BENCHMARK(BM_IdleTick);

void BM_OneKnobRedraw(benchmark::State& state) {
  IEditorWindow* panel = Panel();
  IControl* knob = panel->GetControl(3);
  int i = 0;
  for (auto _ : state) {
    knob->SetValue((i++ % 61) / 60.0);
    knob->MarkChanged(false);
    IRect r;
    panel->CollectChanged(r);
    panel->PaintRect(r);
  }
}
BENCHMARK(BM_OneKnobRedraw);

void ReportCreation() {
  auto start = std::chrono::steady_clock::now();
  Q19Effect* first = new Q19Effect(nullptr, ZORV::LumVoicing());
  const double firstMs = MillisecondsSince(start);

  start = std::chrono::steady_clock::now();
  Q19Effect* later = new Q19Effect(nullptr, ZORV::LumVoicing());
  const double laterMs = MillisecondsSince(start);

  // A later instance's editor alone: built and attached like the constructor does.
  constexpr int kEditors = 20;
  IEditorWindow* editors[kEditors];
  const size_t heapBefore = HeapInUse();
  start = std::chrono::steady_clock::now();
  for (IEditorWindow*& e : editors) {
    e = BuildQ19Panel(later);
    e->CreateSurfaces();
  }
  const double editorMs = MillisecondsSince(start) / kEditors;
  const double editorKb = double(HeapInUse() - heapBefore) / kEditors / 1024.0;
  for (IEditorWindow* e : editors) delete e;

  // Where the first instance's time goes: decoding the three bitmaps again, uncached.
  IEditorWindow* editor = static_cast<IEditorWindow*>(first->Editor());
  start = std::chrono::steady_clock::now();
  const struct {
    int id;
    const char* name;
  } images[] = {{103, "img/Q19.png"}, {101, "img/q19knob60x3660.png"}, {100, "img/q19_buttonled.png"}};
  for (const auto& image : images) delete editor->DecodeResourceImage(image.id, image.name);
  const double decodeMs = MillisecondsSince(start);

  std::printf("first instance, bitmaps decoded: %.2f ms (decoding alone %.2f ms)\n", firstMs, decodeMs);
  std::printf("later instance: %.2f ms, its editor %.3f ms and %.0f KB\n", laterMs, editorMs, editorKb);
  first->Effect()->dispatcher(first->Effect(), effClose, 0, 0, nullptr, 0.0f);
  gEffect = later;
}

}  // namespace

int main(int argc, char** argv) {
  ReportCreation();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gEffect->Effect()->dispatcher(gEffect->Effect(), effClose, 0, 0, nullptr, 0.0f);
  return 0;
}
