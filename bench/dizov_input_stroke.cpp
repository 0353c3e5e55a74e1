// A recorded stroke of 2,000 points through the stroke handler (Draw per point) beside the brush
// engine's UpdateCurrent over the same points alone, on the same 2000 x 2000 document, in the
// same run. The ratio is the handler's per-point cost over the engine's: the goal is at most
// 10 % more. What the pen's lift asks for (the handler's Close: the end feed, the refresh of
// levels and view, the undo step and the copy synchronisation; the engine's end feed) is timed
// apart on both sides and reported in milliseconds (close_ms, end_ms).
//
// Arguments: kind (4 32-bit, 2 8-bit), brush radius.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "bench_compare.h"
#include "dizov/brush/brush_engine.h"
#include "dizov/brush/brush_engine_link.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_brush.h"
#include "dizov/input/event_handlers.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/layer.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "kelm/base/dirty_rect.h"
#include "kelm/stroke/brush_density.h"
#include "kelm/stroke/brush_info.h"

namespace {

using namespace kelm;

constexpr int kSide = 2000;
constexpr int kPoints = 2000;

// A recorded hand stroke: a slow wave across the canvas, about one pixel between samples.
std::vector<CStrokePoint> Recorded() {
  std::vector<CStrokePoint> s;
  for (int i = 0; i < kPoints; ++i) {
    const double t = double(i) / (kPoints - 1);
    CStrokePoint p(150 + 1600 * t, 1000 + 500 * std::sin(t * 6.0), 0.6 + 0.4 * std::sin(t * 17.0));
    s.push_back(p);
  }
  return s;
}

struct Document {
  CorvanManager manager;
  std::unique_ptr<CorvanCanvas> canvas;
  CBrushInfo brush;
  CDizovEvent* ev = nullptr;

  explicit Document(int kind) {
    canvas = std::make_unique<CorvanCanvas>(&manager);
    canvas->Initialize(kSide, kSide, TLayerType(kind), 350);
    canvas->OnResize(1200, 900);
    ev = canvas->Event();
    ev->view->Info()->SetZoom(0.5);
    manager.control->SetBrushInfo(&brush);
    ev->mouse->SetMouseDown(true);
    ev->mouse->mouseButton = 1;
  }
};

Document& DocumentOf(int kind) {
  static const bool registered = [] {
    RegisterDizovBrushEngine(DizovBrushEngineLink());
    return true;
  }();
  (void)registered;
  static Document* d32 = new Document(4);
  static Document* d8 = new Document(2);
  return kind == 2 ? *d8 : *d32;
}

void BM_Handler(benchmark::State& state) {
  Document& d = DocumentOf(int(state.range(0)));
  d.brush.SetSize(2.0 * double(state.range(1)), true);
  const std::vector<CStrokePoint> points = Recorded();
  auto close = [&] {
    const auto start = std::chrono::steady_clock::now();
    d.ev->brush->Close(points.back());
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  auto stroke = [&] {
    for (const CStrokePoint& p : points) d.ev->brush->Draw(p, false, true);
  };
  // The first stroke over fresh cells also allocates the layer's, copy's, levels' and view
  // cache's tiles, which the engine-alone runs (after it, on the same document) never pay; it
  // is measured apart, untimed, so that both sides are timed on the same warm document.
  const auto first = std::chrono::steady_clock::now();
  stroke();
  close();
  const double firstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - first).count();
  d.ev->undo->Clear();
  double closeMs = 0;
  for (auto _ : state) {
    stroke();
    state.PauseTiming();
    closeMs += close();
    d.ev->undo->Clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  state.counters["close_ms"] = closeMs / double(state.iterations());
  state.counters["first_ms"] = firstMs;
}

// The engine alone: the handler's smoothing and binding, without the handler around them.
void BM_EngineAlone(benchmark::State& state) {
  Document& d = DocumentOf(int(state.range(0)));
  d.brush.SetSize(2.0 * double(state.range(1)), true);
  CDizovEngine* e = d.canvas->Core();
  CDizovLayer* l = e->ActiveLayer();
  CDizovBrush& b = *d.manager.control->dizovBrush.get();
  const std::vector<CStrokePoint> points = Recorded();
  CBrushStroke stroke;
  stroke.SetInfo(&d.brush);
  stroke.correction = 2;
  CDizovBrushUpdateInfo update(&d.brush);
  CDirtyRect dirty(kSide, kSide, 128);
  NRECT out;
  double endMs = 0;
  for (auto _ : state) {
    stroke.Clear();
    b.SetType(d.brush.Type());
    b.SetCanvas(kSide, kSide, 350, 0, 0.5);
    b.SetFirstDraw(true);
    b.StrokeRect().SetNull();
    if (l->Is8Bpp()) {
      b.Set8(e, &l->img8, &e->copy8, nullptr, &e->density, &d.brush);
    } else {
      b.Set32(e, &l->img32, &e->copy32, nullptr, &e->density, &d.brush);
    }
    int drawn = 0;
    for (const CStrokePoint& p : points) {
      CStrokePoint o;
      stroke.Add(p, o);
      dirty.Resize(kSide, kSide, 128, true);
      b.UpdateCurrent(&stroke, &update, drawn, &out, &dirty);
      drawn = stroke.Num();
    }
    state.PauseTiming();
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < 5; ++k) {
      CStrokePoint o;
      stroke.Add(points.back(), o);
      dirty.Resize(kSide, kSide, 128, true);
      b.UpdateCurrent(&stroke, &update, drawn, &out, &dirty);
      drawn = stroke.Num();
    }
    endMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // A stroke starts on an empty density buffer: the handler's Close empties it, and so must
    // this side, or each run would paint over the tiles of the last one instead of new ones.
    e->density.ClearDensity(true, true);
    state.ResumeTiming();
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  state.counters["end_ms"] = endMs / double(state.iterations());
}

BENCHMARK(BM_Handler)->Args({4, 10})->Args({4, 100})->Args({2, 10})->Args({2, 100})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineAlone)->Args({4, 10})->Args({4, 100})->Args({2, 10})->Args({2, 100})->Unit(benchmark::kMillisecond);
VELMIO_COMPARE("BM_Handler/4/10", "BM_EngineAlone/4/10");
VELMIO_COMPARE("BM_Handler/4/100", "BM_EngineAlone/4/100");
VELMIO_COMPARE("BM_Handler/2/10", "BM_EngineAlone/2/10");
VELMIO_COMPARE("BM_Handler/2/100", "BM_EngineAlone/2/100");

}  // namespace
