// Making a layer active in a document of 1024 layers whose active layer is a fully painted
// 4096 x 4096 32-bit layer, beside memcpy of that layer's bytes in the same run. The step copies
// the active layer into the edit buffers and refreshes the tree caches and bounds of every
// layer; it must not touch the other layers' pixels, so it should cost about one copy.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>

#include "bench_compare.h"
#include "bench_memcpy.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/model/layer.h"

namespace {

constexpr int kW = 4096, kH = 4096;

kelm::CDizovEngine& Document() {
  static kelm::CDizovEngineParam param;
  static std::unique_ptr<kelm::CDizovEngine> engine;
  if (engine != nullptr) return *engine;
  engine = std::make_unique<kelm::CDizovEngine>(param);
  engine->Initialize(kW, kH, kelm::LAYER_32BPP);
  kelm::CDizovLayer* painted = engine->LayerAt(0);
  std::mt19937 rng(1);
  for (int r = 0; r < painted->img32.Rows(); ++r)
    for (int c = 0; c < painted->img32.Columns(); ++c) {
      kelm::CImage32* t = painted->img32.TileAlloc(c, r);
      for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) t->PixelSetNC(x, y, kelm::TBpp32::FromValue(rng() | 0xFF000000u));
    }
  painted->OnUpdate(false);
  painted->UpdateBoundRect();
  while (engine->LayerNum() < kelm::CDizovEngine::kMaxLayers) engine->AddLayer32(nullptr, false, false);
  engine->SetActive(0);
  return *engine;
}

void BM_EngineSetActive1024(benchmark::State& state) {
  kelm::CDizovEngine& e = Document();
  for (auto _ : state) {
    e.SetActive(0);
    benchmark::ClobberMemory();
  }
}

void BM_LayerMemcpy4096(benchmark::State& state) {
  velmio::bench::MemcpyBytes(state, size_t(kW) * kH * 4);
}

}  // namespace

BENCHMARK(BM_EngineSetActive1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LayerMemcpy4096)->Unit(benchmark::kMillisecond)->UseRealTime();
VELMIO_COMPARE("BM_EngineSetActive1024/real_time", "BM_LayerMemcpy4096/real_time");
