// A warm lookup in the view's display-tile cache when the cache is full (2304 slots, a 1920 x
// 1080 view), beside a memcpy of one 128 x 128 tile's bytes in the same run. A full cache
// releases its oldest tile on the first lookup; the scene makes that the last slot, so every
// timed lookup after it is a clean hit spread over the other 2303 tiles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "bench_compare.h"
#include "bench_memcpy.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/view/view.h"
#include "dizov/view/view_tile_cache.h"

namespace {

struct CacheScene {
  kelm::CDizovEngineParam param;
  std::unique_ptr<kelm::CDizovEngine> engine;
  std::unique_ptr<kelm::CDizovView> view;
  std::vector<std::pair<int, int>> keys;  // tile corners in a shuffled order

  CacheScene() {
    engine = std::make_unique<kelm::CDizovEngine>(param);
    engine->Initialize(4000, 4000);
    view = std::make_unique<kelm::CDizovView>(engine.get());
    view->Resize(1920, 1080);
    kelm::CDizovViewGPU& cache = *view->GPU();
    const int n = cache.SlotCount();  // 2304 = 48 x 48 tiles
    for (int i = 0; i < n; ++i) {
      const int x = (i % 48) * 128, y = (i / 48) * 128;
      const int slot = cache.Allocate(x, y, 1.0);
      cache.Rasterize(view->Draw(), slot, x, y, 0, 1.0, 0);
      if (i + 1 < n) keys.emplace_back(x, y);
    }
    // Every tile but the last is used again, so the last slot holds the oldest tile.
    for (auto [x, y] : keys) cache.GetCached(x, y, 0, 1.0);
    std::shuffle(keys.begin(), keys.end(), std::mt19937(34));
  }
};

CacheScene& Scene() {
  static CacheScene scene;
  return scene;
}

void BM_ViewCacheWarmGet(benchmark::State& state) {
  CacheScene& s = Scene();
  kelm::CDizovViewGPU& cache = *s.view->GPU();
  size_t k = 0;
  int64_t misses = 0;
  for (auto _ : state) {
    bool clean;
    auto [x, y] = s.keys[k];
    benchmark::DoNotOptimize(cache.Get(s.view->Draw(), x, y, 0, 1.0, clean, false));
    misses += clean ? 0 : 1;
    k = k + 1 == s.keys.size() ? 0 : k + 1;
  }
  // The first lookup of the first run evicts the last slot; all others must be clean hits.
  state.counters["misses"] = double(misses);
}
BENCHMARK(BM_ViewCacheWarmGet);

void BM_ViewCacheTileMemcpy(benchmark::State& state) {
  velmio::bench::MemcpyBytes(state, 128 * 128 * 4);
}
BENCHMARK(BM_ViewCacheTileMemcpy);

VELMIO_COMPARE("BM_ViewCacheWarmGet", "BM_ViewCacheTileMemcpy");

}  // namespace
