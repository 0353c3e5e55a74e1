// The mouse handler's work per pointer move on a 2000 x 2000 document shown at 1200 x 900: the
// hover step alone (positions, captions, ruler marks, preview choice), and hover plus move while
// a rectangle is dragged (its preview rebuilt every move). The reference is a memcpy of the
// window's pixels, what a repaint of the window must move at least once per move.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_compare.h"
#include "bench_memcpy.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_handlers.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "kelm/stroke/brush_info.h"

namespace {

using namespace kelm;

constexpr int kClientW = 1200, kClientH = 900;

struct Window {
  CorvanManager manager;
  std::unique_ptr<CorvanCanvas> canvas;
  CBrushInfo brush;

  Window() {
    canvas = std::make_unique<CorvanCanvas>(&manager);
    canvas->Initialize(2000, 2000, LAYER_32BPP, 350);
    canvas->OnResize(kClientW, kClientH);
    canvas->View()->Info()->SetZoom(0.5);
    manager.control->SetBrushInfo(&brush);
  }
};

Window& Shared() {
  static Window* w = new Window;
  return *w;
}

void BM_Hover(benchmark::State& state) {
  Window& w = Shared();
  CDizovEvent* ev = w.canvas->Event();
  w.canvas->Core()->tool->SetBrushPen();
  int i = 0;
  for (auto _ : state) {
    const double x = 100 + (i % 800), y = 100 + (i % 600);
    benchmark::DoNotOptimize(ev->OnMouseHover(x, y, false));
    ++i;
  }
}
BENCHMARK(BM_Hover);

void BM_RectDragMove(benchmark::State& state) {
  Window& w = Shared();
  CDizovEvent* ev = w.canvas->Event();
  w.canvas->Core()->tool->SetFillRect();
  ev->OnMouseDown(1, 100, 100, 1.0);
  int i = 0;
  for (auto _ : state) {
    const double x = 200 + (i % 800), y = 150 + (i % 600);
    ev->OnMouseHover(x, y, true);
    benchmark::DoNotOptimize(ev->OnMouseMove(1, x, y, 1.0));
    ++i;
  }
  ev->OnMouseUp(1, 100, 100, 0);
}
BENCHMARK(BM_RectDragMove);

void BM_MemcpyWindow(benchmark::State& state) { velmio::bench::MemcpyBytes(state, size_t(kClientW) * kClientH * 4); }
BENCHMARK(BM_MemcpyWindow);

VELMIO_COMPARE("BM_Hover", "BM_MemcpyWindow");
VELMIO_COMPARE("BM_RectDragMove", "BM_MemcpyWindow");

}  // namespace
