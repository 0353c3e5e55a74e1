// The time-lapse recorder's tick on a canvas that did not change, the frame interval passed:
// the whole Add (the view cache reused, its pixels compared with the last frame's cache) beside
// memcmp of the cache's bytes, same run (goal: Add within 1.5 times the memcmp). On a canvas
// that changes every tick: the whole Add with the four stage timings as counters (milliseconds
// per frame of the cache render, stretch, changed-rectangle search and encoding).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_compare.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_lapse.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/layer.h"
#include "kelm/base/sys.h"

namespace {

using namespace kelm;

// Real milliseconds plus a leap per tick, so that every Add finds its interval passed while the
// stage timings stay real.
std::atomic<uint64_t> gLapseLeap{0};
uint64_t LapseBenchTick() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) + gLapseLeap.load();
}

struct LapseDoc {
  CorvanManager manager;
  std::unique_ptr<CorvanCanvas> canvas;
  CorvanLapse lapse;
  std::string file;
  TTickSource saved;

  LapseDoc() {
    saved = SetTickSource(LapseBenchTick);
    canvas = std::make_unique<CorvanCanvas>(&manager);
    canvas->Initialize(2000, 1500, 350);
    canvas->OnResize(1200, 900);
    Paint(0);
    file = (std::filesystem::temp_directory_path() / "velmio_bench_lapse.apng").string();
    lapse.Begin(std::wstring(file.begin(), file.end()), 720, 720, 15, true, false, true);
    gLapseLeap += 1000;
    lapse.Add(canvas.get());
  }
  ~LapseDoc() {
    lapse.End();
    std::filesystem::remove(file);
    SetTickSource(saved);
  }
  // A band of colour that moves with n, so that each call changes what the cache shows.
  void Paint(int n) {
    CDizovLayer* l = canvas->Core()->ActiveLayer();
    const int y0 = (n * 37) % 1400;
    for (int y = y0; y < y0 + 100; ++y)
      for (int x = 0; x < 2000; x += 1) l->img32.PixelSet(x, y, TBpp32{uint8_t(n * 13), uint8_t(n * 7), 200, 255});
    l->OnUpdate();
    canvas->Core()->PushEditID();
  }
};

void BM_LapseUnchanged(benchmark::State& state) {
  LapseDoc doc;
  for (auto _ : state) {
    gLapseLeap += 1000;
    benchmark::DoNotOptimize(doc.lapse.Add(doc.canvas.get()));
  }
}
BENCHMARK(BM_LapseUnchanged)->Unit(benchmark::kMicrosecond);

void BM_LapseCacheMemcmp(benchmark::State& state) {
  LapseDoc doc;
  const CImage32* cache = doc.canvas->GetViewCache();
  const size_t bytes = size_t(cache->Width()) * size_t(cache->Height()) * 4;
  std::vector<unsigned char> a(bytes), b(bytes);
  std::memcpy(a.data(), cache->PixelAddress(0, 0), bytes);
  std::memcpy(b.data(), cache->PixelAddress(0, 0), bytes);
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::memcmp(a.data(), b.data(), bytes));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_LapseCacheMemcmp)->Unit(benchmark::kMicrosecond);
VELMIO_COMPARE("BM_LapseUnchanged", "BM_LapseCacheMemcmp");

void BM_LapseChanging(benchmark::State& state) {
  LapseDoc doc;
  int n = 1;
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    doc.Paint(n++);
    gLapseLeap += 1000;
    state.ResumeTiming();
    frames += doc.lapse.Add(doc.canvas.get()) ? 1 : 0;
  }
  const double per = frames > 0 ? 1.0 / double(frames) : 0.0;
  state.counters["cache_ms"] = double(doc.lapse.CacheMs()) * per;
  state.counters["stretch_ms"] = double(doc.lapse.StretchMs()) * per;
  state.counters["diff_ms"] = double(doc.lapse.DiffMs()) * per;
  state.counters["encode_ms"] = double(doc.lapse.EncodeMs()) * per;
}
BENCHMARK(BM_LapseChanging)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
