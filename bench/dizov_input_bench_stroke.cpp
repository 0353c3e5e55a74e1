// The stroke benchmark's own strokes (the old pen, kind 0, and the unified brush set as that pen,
// kind 1; size 50 on a 5000 x 5000 document through a private canvas's pointer entries) beside
// libmypaint painting the same 1000 points and pressures with a round opaque brush of radius 25,
// hardness 1 and as many dabs, on a 5000 x 5000 fixed tiled surface, and memcpy of the layer's
// bytes, in the same run.
//
// Two shares of our stroke are timed (manual time):
// - brush: the clock sums of the fragment list, the dab drawing and the blend into the layer
//   (counters 16 to 18);
// - whole: the window of the events less the work every stroke does whatever the engine's speed,
//   reported beside by name (level refresh, counter 12; view update, 13; the close with its undo
//   step, 15), in milliseconds and as multiples of memcpy of the tiles the stroke touched.
//
// Argument: kind. BM_StrokeTestKinds prints the text blocks of all four preset kinds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "bench_compare.h"
#include "bench_memcpy.h"
#include "bench_mypaint_stroke.h"
#include "dizov/brush/brush_engine_link.h"
#include "dizov/diag/bench_counter.h"
#include "dizov/input/corvan_bench.h"
#include "dizov/input/corvan_canvas.h"
#include "kelm/base/charcode.h"
#include "kelm/image/img_tile.h"
#include "kelm/stroke/brush_info.h"

namespace {

using namespace kelm;

constexpr int kSide = 5000;
constexpr double kRadius = 25;

struct OurStroke {
  double windowNs = 0;  // the events
  double brushNs = 0;   // counters 16-18
  double refreshNs = 0, viewNs = 0, closeNs = 0;
  double dabs = 0;
  int64_t touchedBytes = 0;
};

// The program registers its brush engine at start; without it a stroke draws nothing.
void StrokeBenchEngine() {
  static const bool registered = [] {
    RegisterDizovBrushEngine(DizovBrushEngineLink());
    return true;
  }();
  (void)registered;
}

OurStroke RunOurs(int kind) {
  StrokeBenchEngine();
  CorvanCanvas::ClearStrokeBenchResult();
  CorvanCanvas::ClearViewBenchResult();
  CBrushInfo brush;
  CorvanBench::PresetBrush(kind, brush);
  brush.SetSize(2 * kRadius, true);
  CImageTile<CImage32, 128> image;
  std::vector<std::wstring> strokeLines, viewLines;
  OurStroke r;
  r.windowNs = double(CorvanBench::Stroke(kSide, kSide, 2000, 2000, &brush, image, strokeLines, viewLines)) * 1e6;
  CDizovBench* b = DizovBench();
  r.brushNs = double(b->Clock(BENCH_MB_LIST) + b->Clock(BENCH_MB_DRAW) + b->Clock(BENCH_MB_BLT));
  r.refreshNs = double(b->Clock(BENCH_BRUSH_MM));
  r.viewNs = double(b->Clock(BENCH_BRUSH_VIEW));
  r.closeNs = double(b->Clock(BENCH_BRUSH_CLOSE));
  r.dabs = double(b->Clock(BENCH_MBD_DRAW_TIMES));
  for (int i = 0; i < image.Count(); ++i) {
    if (image.TileAt(i) != nullptr) r.touchedBytes += 128 * 128 * 4;
  }
  CorvanCanvas::ClearStrokeBenchResult();
  CorvanCanvas::ClearViewBenchResult();
  return r;
}

// The best of a few memcpy runs of n bytes, in nanoseconds.
double MemcpyNs(int64_t n) {
  if (n <= 0) return 0;
  std::vector<unsigned char> src(size_t(n), 0x30), dst(size_t(n), 0);
  double best = 1e300;
  for (int k = 0; k < 5; ++k) {
    const auto t0 = std::chrono::steady_clock::now();
    std::memcpy(dst.data(), src.data(), size_t(n));
    benchmark::ClobberMemory();
    best = std::min(best, std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

void BM_CorvanStrokeBrush(benchmark::State& state) {
  const int kind = int(state.range(0));
  double dabs = 0;
  for (auto _ : state) {
    const OurStroke r = RunOurs(kind);
    state.SetIterationTime(r.brushNs / 1e9);
    dabs += r.dabs;
  }
  state.counters["dabs"] = dabs / double(state.iterations());
}

void BM_CorvanStrokeWhole(benchmark::State& state) {
  const int kind = int(state.range(0));
  double refresh = 0, view = 0, close = 0, window = 0;
  int64_t touched = 0;
  for (auto _ : state) {
    const OurStroke r = RunOurs(kind);
    state.SetIterationTime(std::max(0.0, r.windowNs - r.refreshNs - r.viewNs - r.closeNs) / 1e9);
    refresh += r.refreshNs;
    view += r.viewNs;
    close += r.closeNs;
    window += r.windowNs;
    touched = r.touchedBytes;
  }
  const double n = double(state.iterations());
  const double copy = MemcpyNs(touched);
  state.counters["window_ms"] = window / n / 1e6;
  state.counters["refresh_ms"] = refresh / n / 1e6;
  state.counters["view_ms"] = view / n / 1e6;
  state.counters["close_ms"] = close / n / 1e6;
  state.counters["touched_MB"] = double(touched) / 1e6;
  if (copy > 0) {
    state.counters["refresh_x_memcpy"] = refresh / n / copy;
    state.counters["view_x_memcpy"] = view / n / copy;
    state.counters["close_x_memcpy"] = close / n / copy;
  }
}

// The benchmark's points and pressures: once round the ellipse of radii 0.9 times the half side.
std::vector<velmio::bench::MyPaintSample> EllipseSamples() {
  std::vector<velmio::bench::MyPaintSample> s;
  const double h = double(kSide / 2);
  for (int i = 0; i < CorvanBench::kEvents; ++i) {
    const double f = double(i) / 1000.0;
    const double a = 2.0 * f * std::numbers::pi;
    s.push_back({std::cos(a) * h * 0.9 + h, std::sin(a) * h * 0.9 + h, f * 0.9 + 0.1});
  }
  return s;
}

// As many dabs as our stroke of the kind places, spread over the same path.
double OurDabsPerRadius(int kind) {
  static std::map<int, double> cache;
  auto it = cache.find(kind);
  if (it != cache.end()) return it->second;
  const std::vector<velmio::bench::MyPaintSample> s = EllipseSamples();
  double length = 0;
  for (size_t i = 1; i < s.size(); ++i) length += std::hypot(s[i].x - s[i - 1].x, s[i].y - s[i - 1].y);
  const double perRadius = RunOurs(kind).dabs * kRadius / length;
  cache[kind] = perRadius;
  return perRadius;
}

void BM_MyPaintEllipse(benchmark::State& state) {
  const int kind = int(state.range(0));
  static MyPaintFixedTiledSurface* surface = mypaint_fixed_tiled_surface_new(kSide, kSide);
  MyPaintSurface* s = mypaint_fixed_tiled_surface_interface(surface);
  const double perRadius = OurDabsPerRadius(kind);
  MyPaintBrush* b = velmio::bench::NewMyPaintBrush(kRadius, 1.0, perRadius, false);
  const std::vector<velmio::bench::MyPaintSample> samples = EllipseSamples();
  for (auto _ : state) velmio::bench::MyPaintStrokeOnce(b, s, samples);
  mypaint_brush_unref(b);
  state.counters["dabs_per_radius"] = perRadius;
}

void BM_StrokeLayerMemcpy(benchmark::State& state) {
  velmio::bench::MemcpyBytes(state, size_t(kSide) * kSide * 4);
}

// The developer window's "Stroke" run: the four preset kinds with their text blocks, printed.
void BM_StrokeTestKinds(benchmark::State& state) {
  StrokeBenchEngine();
  const int kind = int(state.range(0));
  std::vector<std::wstring> lines;
  int64_t ms = 0;
  for (auto _ : state) {
    CImageTile<CImage32, 128> image;
    lines.clear();
    ms = CorvanBench::StrokeTest(kind, image, lines);
  }
  for (const std::wstring& l : lines) std::fprintf(stderr, "%s\n", unicode_to_utf8(l).c_str());
  state.counters["stroke_ms"] = double(ms);
}

BENCHMARK(BM_StrokeTestKinds)->DenseRange(0, 3)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorvanStrokeBrush)->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorvanStrokeWhole)->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MyPaintEllipse)->Arg(0)->Arg(1)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrokeLayerMemcpy)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

VELMIO_COMPARE("BM_CorvanStrokeBrush/0/iterations:3/manual_time", "BM_MyPaintEllipse/0/iterations:3/real_time");
VELMIO_COMPARE("BM_CorvanStrokeBrush/1/iterations:3/manual_time", "BM_MyPaintEllipse/1/iterations:3/real_time");
VELMIO_COMPARE("BM_CorvanStrokeWhole/0/iterations:3/manual_time", "BM_MyPaintEllipse/0/iterations:3/real_time");
VELMIO_COMPARE("BM_CorvanStrokeWhole/1/iterations:3/manual_time", "BM_MyPaintEllipse/1/iterations:3/real_time");
VELMIO_COMPARE("BM_CorvanStrokeWhole/0/iterations:3/manual_time", "BM_StrokeLayerMemcpy/iterations:3/real_time");
VELMIO_COMPARE("BM_CorvanStrokeWhole/1/iterations:3/manual_time", "BM_StrokeLayerMemcpy/iterations:3/real_time");

}  // namespace
