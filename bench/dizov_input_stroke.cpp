// A recorded stroke of 2,000 points through the stroke handler (Draw per point) beside the brush
// engine's UpdateCurrent over the same points alone, on the same 2000 x 2000 document, in the
// same run. The ratio is the handler's per-point cost over the engine's: the goal is at most
// 10 % more. What the pen's lift asks for (the handler's Close: the end feed, the refresh of
// levels and view, the undo step and the copy synchronisation; the engine's end feed) is timed
// apart on both sides and reported in milliseconds (close_ms, end_ms).
//
// Both sides start every timed stroke from the same document and do the same dabs (their density
// buffers hash the same):
// - The handler refreshes levels and view once a display frame has passed since the stroke's
//   first pass. The burst here draws the stroke in 15 to 35 ms, so whether that refresh fell in
//   the timed window depended on the machine's speed at the moment (around the 33 ms frame it
//   came and went between runs). The frame is set longer than any stroke while the handler is
//   timed: the whole stroke's refresh is the one its Close makes (close_ms), every run; the
//   refreshes counter shows none fell inside.
// - The handler's Close stores cells that became one colour flat, and its next stroke pays to
//   allocate them again. The engine side has no Close and would keep them allocated after its
//   first stroke, so it leaves, untimed, what a Close leaves: flat cells stored flat, the copy
//   synchronised, the stroke's rectangle and cells cleared.
// - The handler clears only the cells under each pass's drawn rectangle; the engine side does
//   the same instead of clearing its whole grid before every point.
// The machine's speed drifts by tens of percent over seconds here, more than the 10 % measured,
// and the two sides run at different moments: their ratio swung 0.7x to 1.3x between runs of one
// binary. BM_Handler therefore also draws an engine-alone stroke after each of its own (untimed
// for the benchmark) and reports vs_engine, the engine's time over the handler's in the same
// iterations: that pairing holds within a few percent from run to run. The pairs are also
// registered side by side; for the ratios of the rows use repetitions interleaved at random
// (--benchmark_repetitions=N --benchmark_enable_random_interleaving=true), which take medians.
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

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// What the handler's Close leaves for the next stroke on the layer (event_brush_close.cpp):
// uniform cells of the stroke's rectangle stored flat, the copy synchronised.
template <class Tiled>
void LeaveAsClosed(Tiled& img, Tiled& copy, const NRECT& r) {
  if (r.width <= 0 || r.height <= 0) return;
  img.Optimize(r.x, r.y, r.width, r.height);
  copy.Sync(img, &r);
}

// The engine alone: the handler's smoothing and binding, without the handler around them.
struct EngineSide {
  Document& d;
  CDizovEngine* e;
  CDizovLayer* l;
  CDizovBrush& b;
  const std::vector<CStrokePoint>& points;
  CBrushStroke stroke;
  CDizovBrushUpdateInfo update;
  CDirtyRect dirty{kSide, kSide, 128};
  NRECT out;
  int drawn = 0;

  EngineSide(Document& doc, const std::vector<CStrokePoint>& recorded)
      : d(doc),
        e(doc.canvas->Core()),
        l(e->ActiveLayer()),
        b(*doc.manager.control->dizovBrush.get()),
        points(recorded),
        update(&doc.brush) {
    stroke.SetInfo(&d.brush);
    stroke.correction = 2;
  }
  // As the handler's pass: the grid starts each stroke clean, and after a pass that drew, the
  // cells under its rectangle (which bounds every cell it marked) are cleared.
  void Pass() {
    NRECT r;
    if (b.UpdateCurrent(&stroke, &update, drawn, &r, &dirty)) {
      NRECT cells = r;
      cells.AlignDiv(128);
      for (int y = cells.y; y < cells.Bottom(); ++y) {
        for (int x = cells.x; x < cells.Right(); ++x) dirty.ClearTile(x, y);
      }
      out = r;
    } else {
      dirty.Clear();
    }
    drawn = stroke.Num();
  }
  // The per-point part, the one timed.
  void Stroke() {
    stroke.Clear();
    b.SetType(d.brush.Type());
    b.SetCanvas(kSide, kSide, 350, 0, 0.5);
    b.SetFirstDraw(true);
    b.StrokeRect().SetNull();
    b.StrokeDirty().Clear();
    dirty.Clear();
    if (l->Is8Bpp()) {
      b.Set8(e, &l->img8, &e->copy8, nullptr, &e->density, &d.brush);
    } else {
      b.Set32(e, &l->img32, &e->copy32, nullptr, &e->density, &d.brush);
    }
    drawn = 0;
    for (const CStrokePoint& p : points) {
      CStrokePoint o;
      stroke.Add(p, o);
      Pass();
    }
  }
  // The end feed; milliseconds.
  double End() {
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < 5; ++k) {
      CStrokePoint o;
      stroke.Add(points.back(), o);
      Pass();
    }
    return MsSince(start);
  }
  // What the handler's stroke end leaves: an empty density buffer (or each run would paint over
  // the tiles of the last one instead of new ones), the layer as closed, the engine's stroke
  // area and cells empty.
  void Leave() {
    e->density.ClearDensity(true, true);
    if (l->Is8Bpp()) {
      LeaveAsClosed(l->img8, e->copy8, b.StrokeRect());
    } else {
      LeaveAsClosed(l->img32, e->copy32, b.StrokeRect());
    }
    b.StrokeRect().SetNull();
    b.StrokeDirty().Clear();
    b.SetFirstDraw(true);
  }
};

// Longer than any stroke of the burst: no frame falls due inside the timed window.
constexpr uint64_t kNoFrameMs = 3'600'000;

// Besides its own time, each run reports an engine-alone stroke drawn after every one of its
// strokes (untimed for the benchmark, on the document as the handler's Close leaves it):
// vs_engine, the engine's time over the handler's in the same iterations, pairs strokes
// milliseconds apart, so it holds while the machine's speed drifts between the two runs.
void BM_Handler(benchmark::State& state) {
  Document& d = DocumentOf(int(state.range(0)));
  CDizovEventBrush::SetRefreshFrameMs(kNoFrameMs);
  d.brush.SetSize(2.0 * double(state.range(1)), true);
  const std::vector<CStrokePoint> points = Recorded();
  EngineSide engine(d, points);
  auto close = [&] {
    const auto start = std::chrono::steady_clock::now();
    d.ev->brush->Close(points.back());
    return MsSince(start);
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
  const double firstMs = MsSince(first);
  d.ev->undo->Clear();
  double closeMs = 0, handlerMs = 0, engineMs = 0;
  double refreshes = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    stroke();
    state.PauseTiming();
    handlerMs += MsSince(start);
    refreshes += d.ev->brush->RefreshCount();
    closeMs += close();
    d.ev->undo->Clear();
    const auto engineStart = std::chrono::steady_clock::now();
    engine.Stroke();
    engineMs += MsSince(engineStart);
    engine.End();
    engine.Leave();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  state.counters["close_ms"] = closeMs / double(state.iterations());
  state.counters["first_ms"] = firstMs;
  state.counters["refreshes"] = refreshes / double(state.iterations());
  state.counters["vs_engine"] = handlerMs > 0 ? engineMs / handlerMs : 0;
  CDizovEventBrush::SetRefreshFrameMs(0);
}

void BM_EngineAlone(benchmark::State& state) {
  Document& d = DocumentOf(int(state.range(0)));
  d.brush.SetSize(2.0 * double(state.range(1)), true);
  const std::vector<CStrokePoint> points = Recorded();
  EngineSide engine(d, points);
  double endMs = 0;
  for (auto _ : state) {
    engine.Stroke();
    state.PauseTiming();
    endMs += engine.End();
    engine.Leave();
    state.ResumeTiming();
    benchmark::DoNotOptimize(engine.out);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  state.counters["end_ms"] = endMs / double(state.iterations());
}

// Each pair side by side, so that without repetitions too its two runs follow each other.
BENCHMARK(BM_Handler)->Args({4, 10})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineAlone)->Args({4, 10})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Handler)->Args({4, 100})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineAlone)->Args({4, 100})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Handler)->Args({2, 10})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineAlone)->Args({2, 10})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Handler)->Args({2, 100})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineAlone)->Args({2, 100})->Unit(benchmark::kMillisecond);
VELMIO_COMPARE("BM_Handler/4/10", "BM_EngineAlone/4/10");
VELMIO_COMPARE("BM_Handler/4/100", "BM_EngineAlone/4/100");
VELMIO_COMPARE("BM_Handler/2/10", "BM_EngineAlone/2/10");
VELMIO_COMPARE("BM_Handler/2/100", "BM_EngineAlone/2/100");

}  // namespace
