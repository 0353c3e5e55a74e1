// A quarter turn and the conversion to 8 bits of a fully painted 8192 x 8192 32-bit layer, each
// beside memcpy of the layer's bytes in the same run. Both walk the image cell by cell, so each
// should cost a few copies of the layer, not a tile lookup per pixel.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>

#include "bench_compare.h"
#include "bench_memcpy.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/model/layer.h"
#include "kelm/image/img_rotate.h"

namespace {

constexpr int kSide = 8192;

using Tile32 = kelm::CImageTile<kelm::CImage32, 128>;

void Paint(Tile32& img) {
  img.Resize(kSide, kSide);
  std::mt19937 rng(1);
  for (int r = 0; r < img.Rows(); ++r)
    for (int c = 0; c < img.Columns(); ++c) {
      kelm::CImage32* t = img.TileAlloc(c, r);
      for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) t->PixelSetNC(x, y, kelm::TBpp32::FromValue(rng() | 0xFF000000u));
    }
}

const Tile32& Painted() {
  static std::unique_ptr<Tile32> img;
  if (img == nullptr) {
    img = std::make_unique<Tile32>();
    Paint(*img);
  }
  return *img;
}

void BM_TurnRight8192(benchmark::State& state) {
  Tile32 img, scratch;
  img.Resize(kSide, kSide);
  for (int r = 0; r < img.Rows(); ++r)
    for (int c = 0; c < img.Columns(); ++c) img.CopyTile(c, r, Painted());
  for (auto _ : state) {
    kelm::RotRightTile(img, scratch, nullptr);
    benchmark::ClobberMemory();
  }
}

// As a canvas turn runs it: a scratch made for the call, so every turned cell is new memory.
void BM_TurnRightFresh8192(benchmark::State& state) {
  Tile32 img;
  img.Resize(kSide, kSide);
  for (int r = 0; r < img.Rows(); ++r)
    for (int c = 0; c < img.Columns(); ++c) img.CopyTile(c, r, Painted());
  for (auto _ : state) {
    kelm::RotRightTile(img, nullptr);
    benchmark::ClobberMemory();
  }
}

void BM_ConvertTo8bpp8192(benchmark::State& state) {
  kelm::CDizovEngineParam param;
  kelm::CDizovEngine engine(param);
  engine.Initialize(kSide, kSide, kelm::LAYER_32BPP);
  kelm::CDizovLayer* layer = engine.LayerAt(0);
  const auto repaint = [layer] {
    layer->SetType(kelm::LAYER_32BPP);
    layer->img8.Clear();
    layer->img32.Resize(kSide, kSide);
    for (int r = 0; r < layer->img32.Rows(); ++r)
      for (int c = 0; c < layer->img32.Columns(); ++c) layer->img32.CopyTile(c, r, Painted());
  };
  // One conversion before the timing: memcpy's buffers are warm after its first copy, and a short
  // run (a single iteration) would otherwise time the first touch of the new 8-bit layer's pages
  // rather than the conversion.
  repaint();
  engine.ConvertLayerTo8bpp(layer, false, nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    repaint();
    state.ResumeTiming();
    engine.ConvertLayerTo8bpp(layer, false, nullptr);
    benchmark::ClobberMemory();
  }
}

void BM_LayerMemcpy8192(benchmark::State& state) {
  velmio::bench::MemcpyBytes(state, size_t(kSide) * kSide * 4);
}

}  // namespace

BENCHMARK(BM_TurnRight8192)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TurnRightFresh8192)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertTo8bpp8192)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LayerMemcpy8192)->Unit(benchmark::kMillisecond)->UseRealTime();
VELMIO_COMPARE("BM_TurnRight8192/real_time", "BM_LayerMemcpy8192/real_time");
VELMIO_COMPARE("BM_TurnRightFresh8192/real_time", "BM_LayerMemcpy8192/real_time");
VELMIO_COMPARE("BM_ConvertTo8bpp8192/real_time", "BM_LayerMemcpy8192/real_time");
