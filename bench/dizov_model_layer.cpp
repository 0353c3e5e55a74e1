// The brush-time refresh of a layer (OnUpdateBrush) for 64 x 64 rectangles inside one tile, on a
// 32-bit layer and on an 8-bit halftone layer, beside the serial mipmap update of the same
// rectangle and memcpy of the tile it touches, in the same run. The layer's refresh must not
// cost more than the serial update it wraps (no threads for a rectangle inside one tile). A
// layer with the watercolour edge shows what the effect adds to each rectangle.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "bench_compare.h"
#include "bench_memcpy.h"
#include "dizov/model/dizov_core.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "kelm/pixel/mipmap_boost.h"

namespace {

constexpr int kW = 4096, kH = 4096;

struct Doc {
  Doc() : core(nullptr, nullptr, nullptr, &system) { core.Resize(kW, kH); }
  kelm::CDizovSystem system;
  kelm::CDizovCore core;
};

// A layer of the kind with every tile of its own image painted with noise.
kelm::CDizovLayer& Layer(kelm::TLayerType kind) {
  static Doc doc;
  static kelm::CDizovLayer* layers[11] = {};
  if (layers[kind] != nullptr) return *layers[kind];
  auto* l = new kelm::CDizovLayer;
  l->Initialize(kind, kW, kH, &doc.core);
  std::mt19937 rng(1);
  if (kind == kelm::LAYER_8BPP) {
    l->SetHalftone(kelm::HALFTONE_CIRCLE, 60, true);
    for (int r = 0; r < l->img8.Rows(); ++r)
      for (int c = 0; c < l->img8.Columns(); ++c) {
        kelm::CImage8* t = l->img8.TileAlloc(c, r);
        for (int y = 0; y < 128; ++y)
          for (int x = 0; x < 128; ++x) t->PixelSetNC(x, y, kelm::TBpp8{uint8_t(rng())});
      }
  } else {
    for (int r = 0; r < l->img32.Rows(); ++r)
      for (int c = 0; c < l->img32.Columns(); ++c) {
        kelm::CImage32* t = l->img32.TileAlloc(c, r);
        for (int y = 0; y < 128; ++y)
          for (int x = 0; x < 128; ++x) t->PixelSetNC(x, y, kelm::TBpp32::FromValue(rng() | 0xFF000000u));
      }
  }
  l->OnUpdate(false);
  layers[kind] = l;
  return *l;
}

// A 32-bit layer of its own with the watercolour edge, its effect built for the whole layer.
kelm::CDizovLayer& EffectLayer() {
  static kelm::CDizovLayer* l = nullptr;
  if (l != nullptr) return *l;
  static Doc doc;
  l = new kelm::CDizovLayer;
  l->Initialize(kelm::LAYER_32BPP, kW, kH, &doc.core);
  const kelm::NRECT all(0, 0, kW, kH);
  l->img32.Copy(Layer(kelm::LAYER_32BPP).img32, &all);
  l->Effect().SetType(kelm::CDizovLayerEffect::EFFECT_WC_EDGE);
  l->OnUpdate(false);
  return *l;
}

// Rectangles inside one tile, walking over the layer.
kelm::NRECT Rect(int i) { return kelm::NRECT(1030 + (i % 8) * 128, 1030 + (i / 8 % 8) * 128, 64, 64); }

void BM_LayerBrush32(benchmark::State& state) {
  kelm::CDizovLayer& l = Layer(kelm::LAYER_32BPP);
  int i = 0;
  for (auto _ : state) {
    const kelm::NRECT r = Rect(i++);
    l.OnUpdateBrush(&r);
  }
}

void BM_MipmapSerial32(benchmark::State& state) {
  kelm::CDizovLayer& l = Layer(kelm::LAYER_32BPP);
  int i = 0;
  for (auto _ : state) {
    const kelm::NRECT r = Rect(i++);
    kelm::CMipmapBoost::Update(l.mip32, r.x, r.y, r.width, r.height);
  }
}

// A stroke on a layer with an effect also recomputes the effect under each rectangle.
void BM_LayerBrush32Effect(benchmark::State& state) {
  kelm::CDizovLayer& l = EffectLayer();
  int i = 0;
  for (auto _ : state) {
    const kelm::NRECT r = Rect(i++);
    l.OnUpdateBrush(&r);
  }
}

void BM_LayerBrushHalftone(benchmark::State& state) {
  kelm::CDizovLayer& l = Layer(kelm::LAYER_8BPP);
  int i = 0;
  for (auto _ : state) {
    const kelm::NRECT r = Rect(i++);
    l.OnUpdateBrush(&r);
  }
}

void BM_MipmapSerial8(benchmark::State& state) {
  kelm::CDizovLayer& l = Layer(kelm::LAYER_8BPP);
  int i = 0;
  for (auto _ : state) {
    const kelm::NRECT r = Rect(i++);
    kelm::CMipmapBoost::Update(l.mip8, r.x, r.y, r.width, r.height);
  }
}

// What a stroke adds on a halftone layer: the screen of the rectangle's tile.
void BM_LayerHalftoneRect(benchmark::State& state) {
  kelm::CDizovLayer& l = Layer(kelm::LAYER_8BPP);
  int i = 0;
  for (auto _ : state) l.UpdateHalftone(Rect(i++));
}

void BM_TileMemcpy32(benchmark::State& state) { velmio::bench::MemcpyBytes(state, 128 * 128 * 4); }
void BM_TileMemcpy8(benchmark::State& state) { velmio::bench::MemcpyBytes(state, 128 * 128); }

}  // namespace

BENCHMARK(BM_LayerBrush32)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_MipmapSerial32)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_TileMemcpy32)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LayerBrush32Effect)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LayerBrushHalftone)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_MipmapSerial8)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_TileMemcpy8)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LayerHalftoneRect)->Unit(benchmark::kMicrosecond)->UseRealTime();
VELMIO_COMPARE("BM_LayerBrush32/real_time", "BM_MipmapSerial32/real_time");
VELMIO_COMPARE("BM_LayerBrush32/real_time", "BM_TileMemcpy32/real_time");
VELMIO_COMPARE("BM_LayerBrush32Effect/real_time", "BM_MipmapSerial32/real_time");
VELMIO_COMPARE("BM_LayerBrushHalftone/real_time", "BM_MipmapSerial8/real_time");
VELMIO_COMPARE("BM_LayerBrushHalftone/real_time", "BM_TileMemcpy8/real_time");
VELMIO_COMPARE("BM_LayerHalftoneRect/real_time", "BM_TileMemcpy8/real_time");
