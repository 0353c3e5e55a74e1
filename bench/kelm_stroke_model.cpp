// The per-sample and per-dab paths of the brush model, and the load-time work on tips and
// textures, each beside memcpy of the bytes it touches in the same run:
//   - CStroke::Add with smoothing over 4 samples, 4096 samples (memcpy of the sample records);
//   - GetInterpolate along Catmull-Rom at 8 dabs per segment of a 4096-point stroke;
//   - a 512 x 512 tip material (picture copy, density and both pyramids);
//   - the brightness and contrast of a 2048 x 2048 texture.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_compare.h"
#include "bench_memcpy.h"
#include "kelm/filter/filter_brightness.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/stroke/stroke.h"
#include "kelm/stroke/stroke_material.h"

namespace {

constexpr int kSamples = 4096;

kelm::CStrokePoint Sample(int i) {
  return kelm::CStrokePoint(i * 1.5, (i * 37 % 101) * 0.25, (i % 97) / 96.0);
}

void BM_StrokeAdd(benchmark::State& state) {
  kelm::CStroke s;
  s.correction = 4;
  for (auto _ : state) {
    s.Clear();
    for (int i = 0; i < kSamples; ++i) s.Add(Sample(i));
    benchmark::DoNotOptimize(s.Data());
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
  state.SetBytesProcessed(state.iterations() * kSamples * int64_t(sizeof(kelm::CStrokePoint)));
}

void BM_StrokeAddMemcpy(benchmark::State& state) {
  velmio::bench::MemcpyBytes(state, kSamples * sizeof(kelm::CStrokePoint));
}

void BM_StrokeInterpolate(benchmark::State& state) {
  kelm::CStroke s;
  for (int i = 0; i < kSamples; ++i) s.Add(Sample(i));
  kelm::CStrokePoint out;
  double len = 0;
  for (auto _ : state) {
    for (int i = 0; i + 1 < kSamples; ++i) {
      for (int k = 0; k < 8; ++k) s.GetInterpolate(i, k / 8.0, &out, &len);
    }
    benchmark::DoNotOptimize(out);
    benchmark::DoNotOptimize(len);
  }
  state.SetItemsProcessed(state.iterations() * (kSamples - 1) * 8);
  state.SetBytesProcessed(state.iterations() * (kSamples - 1) * 8 *
                          int64_t(sizeof(kelm::CStrokePoint)));
}

void BM_StrokeInterpolateMemcpy(benchmark::State& state) {
  velmio::bench::MemcpyBytes(state, (kSamples - 1) * 8 * sizeof(kelm::CStrokePoint));
}

void BM_MaterialSet(benchmark::State& state) {
  kelm::CImage32 tip(512, 512);
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) tip.PixelSet(x, y, kelm::TBpp32::FromValue(uint32_t(x * y) * 2654435761u));
  kelm::CStrokeMaterial m;
  for (auto _ : state) {
    m.Set(&tip, 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 512 * 512 * 4);
}

void BM_MaterialSetMemcpy(benchmark::State& state) { velmio::bench::MemcpyBytes(state, 512 * 512 * 4); }

void BM_FilterBrightness(benchmark::State& state) {
  kelm::CImage8 tex(2048, 2048);
  for (int y = 0; y < 2048; ++y)
    for (int x = 0; x < 2048; ++x) tex.PixelSet(x, y, kelm::TBpp8{uint8_t(x ^ y)});
  for (auto _ : state) {
    kelm::FilterBrightness(&tex, 3, 20);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 2048 * 2048);
}

void BM_FilterBrightnessMemcpy(benchmark::State& state) {
  velmio::bench::MemcpyBytes(state, 2048 * 2048);
}

}  // namespace

BENCHMARK(BM_StrokeAdd);
BENCHMARK(BM_StrokeAddMemcpy);
BENCHMARK(BM_StrokeInterpolate);
BENCHMARK(BM_StrokeInterpolateMemcpy);
BENCHMARK(BM_MaterialSet);
BENCHMARK(BM_MaterialSetMemcpy);
BENCHMARK(BM_FilterBrightness);
BENCHMARK(BM_FilterBrightnessMemcpy);
VELMIO_COMPARE("BM_StrokeAdd", "BM_StrokeAddMemcpy");
VELMIO_COMPARE("BM_StrokeInterpolate", "BM_StrokeInterpolateMemcpy");
VELMIO_COMPARE("BM_MaterialSet", "BM_MaterialSetMemcpy");
VELMIO_COMPARE("BM_FilterBrightness", "BM_FilterBrightnessMemcpy");
