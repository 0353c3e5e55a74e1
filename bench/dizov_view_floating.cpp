// The floating selection: lift (with cut) plus restore of a 4000 x 4000 layer of 32 and 64 bits
// through a full and a soft elliptical selection, beside memcpy of the lifted bytes; one warm
// frame of display tiles covering a 1920 x 1080 window with the lifted layer turned 30 degrees
// and zoomed 0.7, on 1 and 8 workers; and the navigator's forced resize over a 4000 x 4000
// document of ten layers into a 256-pixel panel, beside memcpy of the level it reads. The lift
// prints its phase counters (53 rectangle, 54 copies, 55 keep, 56 pyramid, 57 cut, 58 update,
// 59 folder) and the restore (or restore-and-end) in milliseconds per iteration.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench_compare.h"
#include "bench_memcpy.h"
#include "dizov/diag/bench_counter.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/model/select.h"
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_navigator.h"
#include "dizov/view/view_tile_cache.h"
#include "kelm/base/run.h"
#include "kelm/base/sys.h"

namespace {

using namespace kelm;

constexpr int kSide = 4000;
constexpr int kWindowW = 1920, kWindowH = 1080;

uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  return x ^ (x >> 16);
}

// One painted layer of the depth over the whole canvas, and the selection of the case.
struct LiftScene {
  CDizovEngineParam param;
  CDizovEngine engine{param};
  CDizovView view{&engine};

  LiftScene(int bits, bool soft) {
    SetSLocale(SLOCALE_ENGLISH);
    engine.Initialize(kSide, kSide);
    int at = 0;
    CDizovLayer* l = engine.layers.add(&at);
    l->Initialize(bits == 64 ? LAYER_64BPP : LAYER_32BPP, kSide, kSide, &engine);
    l->SetID(10);
    for (int ty = 0; ty < l->img32.Rows(); ++ty)
      for (int tx = 0; tx < l->img32.Columns(); ++tx) Paint(l, bits, tx, ty);
    l->OnUpdate(false);
    engine.SetActive(0);
    CImageTile<CImage8, 128>& m = engine.CurrentSelect()->mask;
    for (int ty = 0; ty < m.Rows(); ++ty)
      for (int tx = 0; tx < m.Columns(); ++tx) {
        if (!soft) {
          m.SetTileColor(tx, ty, TBpp8{255});
          continue;
        }
        CImage8* t = m.TileAlloc(tx, ty);
        for (int y = 0; y < 128; ++y)
          for (int x = 0; x < 128; ++x) {
            const double dx = (tx * 128 + x - 2000) / 1900.0, dy = (ty * 128 + y - 2000) / 1500.0;
            const double r = std::sqrt(dx * dx + dy * dy);
            t->PixelAddress(0, y)[x].v = r >= 1 ? 0 : r < 0.9 ? 255 : uint8_t(255 * (1 - r) / 0.1);
          }
      }
    engine.CurrentSelect()->OnUpdate();
  }

  static void Paint(CDizovLayer* l, int bits, int tx, int ty) {
    if (bits == 64) {
      CImage64* t = l->img64.TileAlloc(tx, ty);
      for (int y = 0; y < 128; ++y) {
        TBpp64* row = t->PixelAddress(0, y);
        for (int x = 0; x < 128; ++x) {
          const uint32_t v = Hash(uint32_t((ty * 128 + y) * kSide + tx * 128 + x));
          row[x] = TBpp64{uint16_t(v), uint16_t(v >> 8), uint16_t(v >> 16), uint16_t(v | 0xFF00)};
        }
      }
      return;
    }
    CImage32* t = l->img32.TileAlloc(tx, ty);
    for (int y = 0; y < 128; ++y) {
      TBpp32* row = t->PixelAddress(0, y);
      for (int x = 0; x < 128; ++x) row[x] = TBpp32::FromValue(Hash(uint32_t((ty * 128 + y) * kSide + tx * 128 + x)) | 0xFF000000u);
    }
  }
};

LiftScene& Lift(int bits, bool soft) {
  static std::unique_ptr<LiftScene> scenes[2][2];
  std::unique_ptr<LiftScene>& s = scenes[bits == 64][soft];
  if (!s) s = std::make_unique<LiftScene>(bits, soft);
  return *s;
}

const char* const kCounterNames[] = {"53rect", "54copy", "55keep", "56mip", "57cut", "58upd", "59fold"};

// Lift plus restore at the given thread limit (0: the machine's); with andEnd the restore is the
// form that ends the lift (RestoreAndEnd, which moves the backup's tiles where they line up with
// the layer's cells) instead of the copy followed by EndTransform.
void FloatLiftRestore(benchmark::State& state, int threads, bool andEnd = false) {
  const int bits = int(state.range(0));
  LiftScene& s = Lift(bits, state.range(1) != 0);
  CDizovViewFloating& f = *s.view.Floating();
  const bool autoLimit = NMaxThreadAuto();
  const int oldLimit = NMaxThread();
  NSetMaxThread(threads);
  // One lift first: a process's first lift faults its fresh memory in (seconds on these
  // machines), which the timing would otherwise take for the steady cost.
  f.BeginMovePart(true);
  f.RestoreFloating();
  f.EndTransform();
  DizovBench()->SetEnabled(true);
  DizovBench()->ClearFloat();
  uint64_t restoreNs = 0;
  for (auto _ : state) {
    f.BeginMovePart(true);
    const uint64_t t0 = NClockCount();
    if (andEnd) {
      f.RestoreAndEnd();
    } else {
      f.RestoreFloating();
    }
    restoreNs += NClockCount() - t0;
    f.EndTransform();
  }
  DizovBench()->SetEnabled(false);
  NSetMaxThread(autoLimit ? 0 : oldLimit);
  for (int i = 0; i < 7; ++i) {
    state.counters[kCounterNames[i]] = double(DizovBench()->Clock(BENCH_FLOAT_RECT + i)) * 1e-6 / double(state.iterations());
  }
  state.counters["restore"] = double(restoreNs) * 1e-6 / double(state.iterations());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSide) * kSide * (bits / 8));
}
void BM_FloatLiftRestore(benchmark::State& state) { FloatLiftRestore(state, 0); }
BENCHMARK(BM_FloatLiftRestore)->Args({32, 0})->Args({32, 1})->Args({64, 0})->Args({64, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
// The same on one thread: the passes' gain from the job runner, measured in the same run.
void BM_FloatLiftRestoreSerial(benchmark::State& state) { FloatLiftRestore(state, 1); }
BENCHMARK(BM_FloatLiftRestoreSerial)->Args({32, 0})->Args({32, 1})->Args({64, 0})->Args({64, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
// Lift plus restore-and-end (a cancel), at the machine's thread limit and on one thread.
void BM_FloatLiftRestoreEnd(benchmark::State& state) { FloatLiftRestore(state, int(state.range(2)), true); }
BENCHMARK(BM_FloatLiftRestoreEnd)
    ->Args({32, 0, 0})->Args({32, 1, 0})->Args({64, 0, 0})->Args({64, 1, 0})
    ->Args({32, 0, 1})->Args({64, 1, 1})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FloatLiftMemcpy(benchmark::State& state) {
  velmio::bench::MemcpyBytes(state, size_t(kSide) * kSide * size_t(state.range(0) / 8));
}
BENCHMARK(BM_FloatLiftMemcpy)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

VELMIO_COMPARE("BM_FloatLiftRestore/32/0/real_time", "BM_FloatLiftMemcpy/32/real_time");
VELMIO_COMPARE("BM_FloatLiftRestore/32/1/real_time", "BM_FloatLiftMemcpy/32/real_time");
VELMIO_COMPARE("BM_FloatLiftRestore/64/0/real_time", "BM_FloatLiftMemcpy/64/real_time");
VELMIO_COMPARE("BM_FloatLiftRestore/64/1/real_time", "BM_FloatLiftMemcpy/64/real_time");
VELMIO_COMPARE("BM_FloatLiftRestoreEnd/32/0/0/real_time", "BM_FloatLiftMemcpy/32/real_time");
VELMIO_COMPARE("BM_FloatLiftRestoreEnd/32/1/0/real_time", "BM_FloatLiftMemcpy/32/real_time");
VELMIO_COMPARE("BM_FloatLiftRestoreEnd/64/0/0/real_time", "BM_FloatLiftMemcpy/64/real_time");
VELMIO_COMPARE("BM_FloatLiftRestoreEnd/64/1/0/real_time", "BM_FloatLiftMemcpy/64/real_time");
VELMIO_COMPARE("BM_FloatLiftRestore/32/0/real_time", "BM_FloatLiftRestoreSerial/32/0/real_time");
VELMIO_COMPARE("BM_FloatLiftRestore/64/1/real_time", "BM_FloatLiftRestoreSerial/64/1/real_time");

// ---- A transformed frame ----

// Every threads-th tile of the window, drawn with the job's compositor slot.
struct FramePass {
  CDizovViewGPU* gpu;
  CDizovViewDraw* draw;
  const std::vector<NPOS>* tiles;
  const std::vector<int>* slots;
  int threads;
  static void Func(void* job) {
    const FramePass& p = *static_cast<const FramePass*>(GetTaskFuncParam(job));
    const int slot = GetTaskFuncThreadIndex(job);
    for (size_t k = size_t(slot); k < p.tiles->size(); k += size_t(p.threads)) {
      const NPOS& t = (*p.tiles)[k];
      p.gpu->Rasterize(p.draw, (*p.slots)[k], t.x, t.y, 0, 1.0, slot);
    }
  }
};

void BM_FloatFrame(benchmark::State& state) {
  LiftScene& s = Lift(32, true);
  s.engine.checkerBG = false;
  CDizovViewFloating& f = *s.view.Floating();
  f.BeginTransform();
  f.SetTransformRot(30 * 3.141592653589793 / 180);
  f.SetTransformZoomX(0.7);
  f.SetTransformZoomY(0.7);
  CDizovViewGPU& gpu = *s.view.GPU();
  gpu.Resize(kWindowW, kWindowH);
  CDizovViewDraw* draw = s.view.Draw();
  draw->PrepareTransformCache(0);
  // The window over the middle of the canvas, where the turned picture lies.
  std::vector<NPOS> tiles;
  for (int y = 0; y < kWindowH; y += 128)
    for (int x = 0; x < kWindowW; x += 128) tiles.push_back({1024 + x, 1408 + y});
  const int threads = int(state.range(0));
  std::vector<int> slots(tiles.size());
  std::vector<FramePass> passes(size_t(threads), FramePass{&gpu, draw, &tiles, &slots, threads});
  std::vector<void*> jobs;
  for (FramePass& p : passes) jobs.push_back(&p);
  const int64_t oldSerial = NSetRunSerialBelowNs(0);
  for (auto _ : state) {
    gpu.Clear();
    for (size_t k = 0; k < tiles.size(); ++k) slots[k] = gpu.Allocate(tiles[k].x, tiles[k].y, 1.0);
    NRunInfo info(&FramePass::Func);
    info.threadNum = threads;
    NRun(&info, jobs);
  }
  NSetRunSerialBelowNs(oldSerial);
  f.RestoreFloating();
  f.EndTransform();
  state.counters["tiles"] = double(tiles.size());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(tiles.size()) * 128 * 128 * 4);
}
BENCHMARK(BM_FloatFrame)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FloatFrameMemcpy(benchmark::State& state) {
  velmio::bench::MemcpyBytes(state, size_t(15 * 9) * 128 * 128 * 4);
}
BENCHMARK(BM_FloatFrameMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

VELMIO_COMPARE("BM_FloatFrame/8/real_time", "BM_FloatFrameMemcpy/real_time");

// ---- Navigator ----

struct NaviScene {
  CDizovEngineParam param;
  CDizovEngine engine{param};
  CDizovView view{&engine};
  NaviScene() {
    SetSLocale(SLOCALE_ENGLISH);
    engine.Initialize(kSide, kSide);
    for (int i = 0; i < 10; ++i) {
      int at = 0;
      CDizovLayer* l = engine.layers.add(&at);
      l->Initialize(LAYER_32BPP, kSide, kSide, &engine);
      l->SetID(10 + i);
      const int x0 = (i * 397) % 2000 / 128, y0 = (i * 811) % 1600 / 128;
      for (int ty = y0; ty < y0 + 16; ++ty)
        for (int tx = x0; tx < x0 + 16; ++tx) LiftScene::Paint(l, 32, tx, ty);
      l->OnUpdate(false);
    }
    engine.SetActive(9);
    view.Resize(kWindowW, kWindowH);
  }
};

void BM_NaviResize(benchmark::State& state) {
  static NaviScene s;
  CDizovNavigator nav;
  nav.OnResize(&s.view, 256, 256, false, 1, true);
  for (auto _ : state) nav.OnResize(&s.view, 256, 256, false, 1, true);
  state.counters["scale"] = nav.cacheScale;
}
BENCHMARK(BM_NaviResize)->Unit(benchmark::kMillisecond)->UseRealTime();

// The level the navigator reads: 4000 / 2^3 = 500 pixels a side (preview scale 1/8), ten layers.
void BM_NaviLevelMemcpy(benchmark::State& state) {
  velmio::bench::MemcpyBytes(state, size_t(500) * 500 * 4 * 10);
}
BENCHMARK(BM_NaviLevelMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

VELMIO_COMPARE("BM_NaviResize/real_time", "BM_NaviLevelMemcpy/real_time");

}  // namespace
