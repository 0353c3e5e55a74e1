// Reading a 4096 x 4096 document's composite back for a fill: its reference rows through
// CacheLine row by row (each 64-row band composited once) and its bucket map with
// RasterizeBucketFast, each beside RasterizeFast of the same document into a tiled target in the
// same run and at the same thread count.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>

#include "bench_compare.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/engine/raster_fast.h"
#include "dizov/engine/raster_fast_bucket.h"
#include "dizov/engine/raster_option.h"
#include "dizov/model/layer.h"
#include "kelm/base/run.h"
#include "tests/support/thread_limit.h"

namespace {

constexpr int kSide = 4096;

// Four painted 32-bit layers in four modes, each over about half the canvas; a quarter of
// their pixels semi-transparent, the rest opaque.
struct QueryScene {
  kelm::CDizovEngineParam param;
  std::unique_ptr<kelm::CDizovEngine> engine;

  QueryScene() {
    engine = std::make_unique<kelm::CDizovEngine>(param);
    engine->Initialize(kSide, kSide);
    const kelm::TBlendMode modes[] = {kelm::BLEND_NORMAL, kelm::BLEND_MUL, kelm::BLEND_SCREEN,
                                      kelm::BLEND_OVERLAY};
    std::mt19937 rng(9);
    for (int i = 0; i < 4; ++i) {
      int at = 0;
      kelm::CDizovLayer* l = engine->layers.add(&at);
      l->Initialize(kelm::LAYER_32BPP, kSide, kSide, engine.get());
      l->SetID(i);
      l->SetMode(modes[i]);
      for (int r = i * 5; r < i * 5 + 16; ++r)
        for (int c = 0; c < 32; ++c) {
          kelm::CImage32* t = l->img32.TileAlloc(c, r % 32);
          for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
              const uint32_t rnd = rng();
              const uint32_t a = (rnd >> 24) < 64 ? (rnd >> 24) * 3 : 255;
              t->PixelSetNC(x, y, kelm::TBpp32::FromValue(a << 24 | (rnd & 0xFFFFFFu)));
            }
        }
    }
    engine->SetActive(3);
  }
};

QueryScene& Shared() {
  static QueryScene scene;
  return scene;
}

int Threads(const benchmark::State& state) {
  return state.range(0) == 0 ? kelm::NProcessorNum() : int(state.range(0));
}

void SetPixels(benchmark::State& state) {
  state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}

// Argument: threads (0: all the machine has).
void BM_QueryRasterizeFast(benchmark::State& state) {
  QueryScene& s = Shared();
  kelm::testing_threads::ThreadLimit limit(Threads(state));
  kelm::CImageTile<kelm::CImage32, 128> target;
  target.Resize(kSide, kSide);
  kelm::CRasterizeOption option;
  option.bgColor = kelm::TBpp32{};
  for (auto _ : state) {
    kelm::RasterizeFast(&target, nullptr, s.engine.get(), &option, nullptr);
    benchmark::ClobberMemory();
  }
  SetPixels(state);
}
BENCHMARK(BM_QueryRasterizeFast)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Every row of the canvas read through the row cache, which starts empty.
void BM_CacheLineRows(benchmark::State& state) {
  QueryScene& s = Shared();
  kelm::testing_threads::ThreadLimit limit(1);
  uint64_t sum = 0;
  for (auto _ : state) {
    s.engine->ClearCache();
    for (int y = 0; y < kSide; ++y) sum += s.engine->CacheLine(y, false)[y].Value();
    benchmark::DoNotOptimize(sum);
  }
  s.engine->ClearCache();
  SetPixels(state);
}
BENCHMARK(BM_CacheLineRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Argument: threads (0: all the machine has).
void BM_BucketMapFast(benchmark::State& state) {
  QueryScene& s = Shared();
  kelm::testing_threads::ThreadLimit limit(Threads(state));
  kelm::CImageTile<kelm::CImage8, 128> map;
  map.Resize(kSide, kSide);
  kelm::CRasterizeOption option;
  option.bgColor = kelm::TBpp32{};
  option.bucketTolerance = 10;
  const kelm::TBpp32 ref = s.engine->PixelGetBucket(100, 100);
  for (auto _ : state) {
    kelm::RasterizeBucketFast(&map, s.engine.get(), &option, ref, nullptr, nullptr);
    benchmark::ClobberMemory();
  }
  SetPixels(state);
}
BENCHMARK(BM_BucketMapFast)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

VELMIO_COMPARE("BM_CacheLineRows/iterations:5/real_time", "BM_QueryRasterizeFast/1/iterations:5/real_time");
VELMIO_COMPARE("BM_BucketMapFast/1/iterations:5/real_time", "BM_QueryRasterizeFast/1/iterations:5/real_time");
VELMIO_COMPARE("BM_BucketMapFast/0/iterations:5/real_time", "BM_QueryRasterizeFast/0/iterations:5/real_time");

}  // namespace
