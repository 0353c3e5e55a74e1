// The colour fill of a 4096 x 4096 32-bit layer through a soft coverage mask: on the calling
// thread (parallel runs off), and on the tile-parallel blit at 1 and at all threads, beside
// memcpy of the layer's bytes. Without a history the fill is its cut, blit and optimise; with
// one it also records the old pixels first, as every fill does in the program.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench_compare.h"
#include "bench_memcpy.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/model/layer.h"
#include "dizov/undo/act.h"
#include "dizov/undo/undo.h"
#include "kelm/base/run.h"

namespace {

using kelm::CDizovAct;
using Tile8 = kelm::CImageTile<kelm::CImage8, 128>;
constexpr int kSide = 4096;

uint64_t Next(uint64_t& s) {
  s ^= s << 13;
  s ^= s >> 7;
  s ^= s << 17;
  return s;
}

struct FillScene {
  FillScene() : engine(param) {
    engine.Initialize(kSide, kSide, kelm::LAYER_32BPP);
    uint64_t s = 0x9E3779B97F4A7C15ull;
    auto& img = engine.ActiveLayer()->img32;
    for (int r = 0; r < img.Rows(); ++r) {
      for (int c = 0; c < img.Columns(); ++c) {
        kelm::CImage32* t = img.TileAlloc(c, r);
        for (int y = 0; y < 128; ++y) {
          kelm::TBpp32* row = t->PixelAddress(0, y);
          for (int x = 0; x < 128; ++x)
            row[x] = kelm::TBpp32::FromValue(uint32_t(Next(s)) | 0xFF000000u);
        }
      }
    }
    mask.Resize(kSide, kSide);
    for (int r = 0; r < mask.Rows(); ++r) {
      for (int c = 0; c < mask.Columns(); ++c) {
        kelm::CImage8* t = mask.TileAlloc(c, r);
        for (int y = 0; y < 128; ++y) {
          kelm::TBpp8* row = t->PixelAddress(0, y);
          for (int x = 0; x < 128; ++x) row[x] = kelm::TBpp8{uint8_t(Next(s) | 1)};
        }
      }
    }
  }
  kelm::CDizovEngineParam param;
  kelm::CDizovEngine engine;
  Tile8 mask;
};

FillScene& Scene() {
  static FillScene* scene = new FillScene();
  return *scene;
}

// range(0): 0 the calling thread, n the parallel blit at n threads (-1 all); range(1): 1 with
// a history.
void BM_Fill32(benchmark::State& state) {
  FillScene& s = Scene();
  const int threads = int(state.range(0));
  kelm::NSetMultiThread(threads != 0);
  kelm::NSetMaxThread(threads > 0 ? threads : 0);
  std::unique_ptr<kelm::CDizovUndo> undo;
  if (state.range(1) != 0) undo = std::make_unique<kelm::CDizovUndo>(&s.engine);
  const kelm::TBpp32 colour = kelm::TBpp32::FromValue(0xC0204060u);
  for (auto _ : state) {
    CDizovAct::Fill32_(colour, s.mask, &s.engine, undo.get(), "fill");
    benchmark::ClobberMemory();
  }
  kelm::NSetMaxThread(0);
  kelm::NSetMultiThread(true);
  state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
}

void BM_FillMemcpy(benchmark::State& state) {
  velmio::bench::MemcpyBytes(state, size_t(kSide) * kSide * 4);
}

}  // namespace

BENCHMARK(BM_FillMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fill32)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({-1, 0})
    ->Args({-1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

VELMIO_COMPARE("BM_Fill32/0/0/real_time", "BM_FillMemcpy");
VELMIO_COMPARE("BM_Fill32/1/0/real_time", "BM_FillMemcpy");
VELMIO_COMPARE("BM_Fill32/-1/0/real_time", "BM_FillMemcpy");
VELMIO_COMPARE("BM_Fill32/-1/1/real_time", "BM_FillMemcpy");
