// Stroke latency from input to the window's queue: per input sample of a 2,000-pixel stroke of
// 200 samples, the time from UpdateCurrent (the sample's dabs composited into the layer)
// through the layer's level update, AddDirty and UpdateViewPart of the changed rectangle until
// its region is queued for the window; median and 99th percentile in microseconds. Radius 3, 30
// and 300; zoom 1 unrotated and zoom 0.25 at 30 degrees in a 1920 x 1080 window over a
// 4000 x 4000 document; 2 and 8 threads. Beside it in the same run: libmypaint's
// mypaint_brush_stroke_to of the same samples on its fixed tiled surface, timed per sample.
//
// Counter workers_started: job-runner worker threads started during the run (the runner parks
// its workers for the process, so after the first batch this is 0: no thread is made per batch);
// parallel_share: the share of jobs of parallel batches that ran on a worker rather than on the
// calling thread.
#include <benchmark/benchmark.h>

#include <mypaint-brush.h>
#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-surface.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "bench_compare.h"
#include "dizov/brush/brush_engine.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "dizov/view/view_update_state.h"
#include "kelm/base/dirty_rect.h"
#include "kelm/base/run.h"
#include "kelm/stroke/brush_density.h"
#include "kelm/stroke/brush_info.h"
#include "tests/support/thread_limit.h"

namespace {

using namespace kelm;

constexpr int kSide = 4000;
constexpr int kSamples = 200;
constexpr double kLength = 2000;
constexpr int kWindowW = 1920, kWindowH = 1080;

std::vector<CStrokePoint> Samples() {
  std::vector<CStrokePoint> s;
  for (int i = 0; i < kSamples; ++i) {
    const double t = double(i) / (kSamples - 1);
    CStrokePoint p;
    // A diagonal through the canvas centre, so both views show it.
    p.x = 1300 + kLength * 0.7 * t;
    p.y = 1300 + kLength * 0.7 * t;
    s.push_back(p);
  }
  return s;
}

// A painted document, its view, and a pen bound to its top layer.
struct LatencyScene {
  CDizovEngineParam param;
  CDizovEngine engine{param};
  CDizovView view{&engine};
  CDizovLayer* layer = nullptr;
  CImageTile<CImage32, 128> copy;
  CDizovBrushDensity density{kSide, kSide};
  CBrushInfo info;
  CBrushStroke stroke;
  CDizovBrushUpdateInfo update;
  CDizovBrush brush;
  CDirtyRect dirty{kSide, kSide, 128};

  LatencyScene() {
    SetSLocale(SLOCALE_ENGLISH);
    engine.Initialize(kSide, kSide);
    engine.checkerBG = false;
    for (int i = 0; i < 3; ++i) {
      int at = 0;
      layer = engine.layers.add(&at);
      layer->Initialize(LAYER_32BPP, kSide, kSide, &engine);
      layer->SetID(10 + i);
      for (int r = 0; r < layer->img32.Rows(); ++r)
        for (int c = 0; c < layer->img32.Columns(); ++c)
          if ((r + c + i) % 3 == 0) layer->img32.SetTileColor(c, r, TBpp32{40, 80, uint8_t(60 * i), 200});
      layer->OnUpdate(false);
    }
    engine.SetActive(2);
    copy.Resize(kSide, kSide);
    stroke.SetInfo(&info);
    stroke.catmullRom = true;
    brush.SetCanvas(kSide, kSide, 350, 0, 1);
    brush.Set32(nullptr, &layer->img32, &copy, nullptr, &density, &info);
    info.SetType(BRUSH_PEN);
    brush.SetType(BRUSH_PEN);
    update.opacity = 0.8;
    view.Resize(kWindowW, kWindowH);
    Map(0);  // levels and caches made here, not in the first measured sample
    Map(1);
  }
  void Map(int mapping) {
    view.Info()->SetZoom(mapping == 0 ? 1.0 : 0.25);
    view.Info()->SetRot(mapping == 0 ? 0.0 : 30.0 * M_PI / 180.0);
    view.SetViewCenter();
    view.UpdateView();
    std::lock_guard<std::mutex> lock(view.DirtyLock());
    view.Dirty().Clear();
  }
};

LatencyScene& TheScene() {
  static LatencyScene* s = new LatencyScene();
  return *s;
}

std::atomic<int64_t> gParallelJobs{0}, gWorkerJobs{0};
std::thread::id gCaller;
void CountStart(int) { gParallelJobs.fetch_add(1, std::memory_order_relaxed); }
void CountJob(int) {
  if (std::this_thread::get_id() != gCaller) gWorkerJobs.fetch_add(1, std::memory_order_relaxed);
}

void Percentiles(benchmark::State& state, std::vector<double>& us) {
  std::sort(us.begin(), us.end());
  if (us.empty()) return;
  state.counters["us_median"] = us[us.size() / 2];
  state.counters["us_p99"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

// Args: radius, mapping (0 zoom 1; 1 zoom 0.25 at 30 degrees), threads.
void BM_StrokeToQueue(benchmark::State& state) {
  const double radius = double(state.range(0));
  LatencyScene& s = TheScene();
  testing_threads::ThreadLimit threads(int(state.range(2)));
  s.Map(int(state.range(1)));
  s.info.size = s.info.baseSize = s.update.size = 2 * radius;
  const std::vector<CStrokePoint> samples = Samples();
  std::vector<double> us;
  us.reserve(size_t(kSamples) * 8);
  gCaller = std::this_thread::get_id();
  gParallelJobs = 0, gWorkerJobs = 0;
  const TThreadStartHook oldStart = NSetThreadStartHook([](int slot) {
    CountStart(slot);
    return true;
  });
  const TJobStartHook oldJob = NSetJobStartHook(&CountJob);
  const int workersBefore = NRunWorkerCount();
  NRECT out;
  for (auto _ : state) {
    state.PauseTiming();
    s.density.ClearDensity(true, false);
    s.brush.ClearDirtyDensity();
    s.stroke.points.clear();
    state.ResumeTiming();
    for (int i = 0; i < kSamples; ++i) {
      s.stroke.points.push_back(samples[size_t(i)]);
      s.dirty.Clear();
      const auto t0 = std::chrono::steady_clock::now();
      out.SetNull();
      s.brush.UpdateCurrent(&s.stroke, &s.update, i, &out, &s.dirty);
      if (!out.IsNull()) {
        s.layer->OnUpdate(&out, false);
        s.view.AddDirty(&out);
        s.view.UpdateViewPart(&out);
      }
      const auto t1 = std::chrono::steady_clock::now();
      us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
      std::lock_guard<std::mutex> lock(s.view.DirtyLock());  // the window drains
      s.view.Dirty().Clear();
    }
  }
  NSetThreadStartHook(oldStart);
  NSetJobStartHook(oldJob);
  Percentiles(state, us);
  state.counters["workers_started"] = double(NRunWorkerCount() - workersBefore);
  state.counters["parallel_share"] =
      gParallelJobs > 0 ? double(gWorkerJobs) / double(gParallelJobs) : 0.0;
  state.SetItemsProcessed(int64_t(state.iterations()) * kSamples);
}

MyPaintSurface* Peer() {
  static MyPaintFixedTiledSurface* surface = mypaint_fixed_tiled_surface_new(kSide, kSide);
  return mypaint_fixed_tiled_surface_interface(surface);
}

// Arg: radius.
void BM_MyPaintSample(benchmark::State& state) {
  const double radius = double(state.range(0));
  MyPaintBrush* b = mypaint_brush_new();
  mypaint_brush_from_defaults(b);
  mypaint_brush_set_base_value(b, MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC, float(std::log(radius)));
  mypaint_brush_set_base_value(b, MYPAINT_BRUSH_SETTING_HARDNESS, 1.0f);
  mypaint_brush_set_base_value(b, MYPAINT_BRUSH_SETTING_OPAQUE, 0.8f);
  const std::vector<CStrokePoint> samples = Samples();
  MyPaintSurface* s = Peer();
  std::vector<double> us;
  for (auto _ : state) {
    mypaint_brush_reset(b);
    mypaint_brush_new_stroke(b);
    for (const CStrokePoint& p : samples) {
      const auto t0 = std::chrono::steady_clock::now();
      MyPaintRectangle roi;
      mypaint_surface_begin_atomic(s);
      mypaint_brush_stroke_to(b, s, float(p.x), float(p.y), 1.0f, 0.0f, 0.0f, 0.01);
      mypaint_surface_end_atomic(s, &roi);
      benchmark::DoNotOptimize(roi);
      const auto t1 = std::chrono::steady_clock::now();
      us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
  }
  mypaint_brush_unref(b);
  Percentiles(state, us);
  state.SetItemsProcessed(int64_t(state.iterations()) * kSamples);
}

BENCHMARK(BM_StrokeToQueue)
    ->ArgsProduct({{3, 30, 300}, {0, 1}, {2, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_MyPaintSample)->Arg(3)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();

VELMIO_COMPARE("BM_StrokeToQueue/3/0/8/real_time", "BM_MyPaintSample/3/real_time");
VELMIO_COMPARE("BM_StrokeToQueue/30/0/8/real_time", "BM_MyPaintSample/30/real_time");
VELMIO_COMPARE("BM_StrokeToQueue/300/0/8/real_time", "BM_MyPaintSample/300/real_time");
VELMIO_COMPARE("BM_StrokeToQueue/30/1/8/real_time", "BM_MyPaintSample/30/real_time");
VELMIO_COMPARE("BM_StrokeToQueue/300/1/8/real_time", "BM_MyPaintSample/300/real_time");

}  // namespace
