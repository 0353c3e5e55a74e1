// The dab kernels (8-bit coverage painted with a colour, NormalDA) onto 32- and 64-bit pixels,
// beside memcpy of the destination bytes and pixman's OVER of a solid colour through an a8 mask
// onto a8r8g8b8 (BM_PixmanOverA8Mask, not to be confused with the plain BM_PixmanOver of the
// 32-bit rows), on the same coverage and the same destination.
//
// Arguments: width, height (4096 x 1 is a row, 4096 x 4096 an image). The destination is
// restored before every iteration, so every run sees the same mix of transparent, partial and
// opaque pixels: inside the timed region for rows (a 16 or 32 KB copy, in subject and reference
// alike; pausing the timer would cost more), outside it for images.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_compare.h"
#include "kelm/base/airbrush_table.h"
#include "kelm/image/img_8.h"
#include "kelm/pixel/blt_src8.h"

namespace {

using namespace kelm;

// Tiled soft dabs of radius 100 on a 256 grid: zero outside, full in the core, a ramp between.
uint8_t DabCoverage(int x, int y) {
  const double dx = (x & 255) - 128.0, dy = (y & 255) - 128.0;
  const double d = std::sqrt(dx * dx + dy * dy);
  if (d >= 100.0) return 0;
  if (d <= 40.0) return 255;
  return uint8_t(255.0 * (100.0 - d) / 60.0);
}

struct Scene {
  int w = 0, h = 0;
  std::vector<uint8_t> mask;
  std::vector<TBpp32> dst32;
  std::vector<TBpp64> dst64;
  std::vector<uint32_t> premul;
  std::vector<uint8_t> texture;  // 64 x 64 paper
};

const Scene& GetScene(int w, int h) {
  static Scene scenes[2];
  Scene& s = scenes[h > 1 ? 1 : 0];
  if (s.w == w && s.h == h) return s;
  s.w = w;
  s.h = h;
  const size_t n = size_t(w) * h;
  s.mask.resize(n);
  s.dst32.resize(n);
  s.dst64.resize(n);
  s.premul.resize(n);
  std::mt19937 rng(77);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t i = size_t(y) * w + x;
      // A row benchmark takes the row through the middle of a dab.
      s.mask[i] = DabCoverage(x, h > 1 ? y : 128);
      TBpp32 p = TBpp32::FromValue(rng());
      const uint32_t kind = rng() % 4;
      p.a = kind < 2 ? 255 : kind == 2 ? 0 : p.a;  // half opaque, a quarter transparent
      s.dst32[i] = p;
      s.dst64[i] = Bpp64(p);
      auto pm = [&](uint32_t c) { return (c * p.a + 127) / 255; };
      s.premul[i] = uint32_t(p.a) << 24 | pm(p.r) << 16 | pm(p.g) << 8 | pm(p.b);
    }
  }
  s.texture.resize(64 * 64);
  for (auto& t : s.texture) t = uint8_t(128 + rng() % 128);
  return s;
}

void SetRates(benchmark::State& state, size_t pixels, size_t bytesPerPixel) {
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pixels));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels * bytesPerPixel));
}

void Restore(benchmark::State& state, void* dst, const void* src, size_t bytes, int h) {
  if (h > 1) state.PauseTiming();
  std::memcpy(dst, src, bytes);
  if (h > 1) state.ResumeTiming();
}

// What the dab adds: 0 none, 1 texture, 2 falloff, 3 both.
enum Extra { kPlain = 0, kTexture = 1, kFalloff = 2, kBoth = 3 };

template <class Px, int kExtra>
void BM_Dab(benchmark::State& state) {
  const Scene& sc = GetScene(int(state.range(0)), int(state.range(1)));
  const int w = sc.w, h = sc.h;
  const std::vector<Px>& base = [&]() -> const std::vector<Px>& {
    if constexpr (sizeof(Px) == 4) {
      return sc.dst32;
    } else {
      return sc.dst64;
    }
  }();
  std::vector<Px> dst(base);
  CAirBrushTable table;
  table.Create(2048.0, sizeof(Px) == 4 ? 255 : 65535, 0, 1.0);
  table.SetCenter(w / 2.0, h / 2.0);
  CBltInfo<Px> info;
  info.type = BLT_NORMAL_DA;
  if constexpr (sizeof(Px) == 4) {
    info.color = TBpp32{30, 120, 240, 255};
  } else {
    info.color = TBpp64{7710, 30840, 61680, 65535};
  }
  if (kExtra & kFalloff) info.falloff = &table;
  CImage8 paper(64, 64);
  std::memcpy(paper.Pixels(), sc.texture.data(), 64 * 64);
  if (kExtra & kTexture) {
    info.texture = &paper;
    info.textureMode = 0;
    info.textureDensity = 200;
  }
  const auto* mask = reinterpret_cast<const TBpp8*>(sc.mask.data());
  for (auto _ : state) {
    Restore(state, dst.data(), base.data(), dst.size() * sizeof(Px), h);
    for (int y = 0; y < h; ++y) {
      info.x = 0;
      info.y = y;
      Px* row = dst.data() + size_t(y) * w;
      Blt(&info, mask + size_t(y) * w, 0, row, 0, w);
    }
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  SetRates(state, size_t(w) * h, sizeof(Px));
}

template <class Px>
void BM_Memcpy(benchmark::State& state) {
  const size_t n = size_t(state.range(0)) * size_t(state.range(1));
  std::vector<Px> a(n), b(n);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), n * sizeof(Px));
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  SetRates(state, n, sizeof(Px));
}

void BM_PixmanOverA8Mask(benchmark::State& state) {
  const Scene& sc = GetScene(int(state.range(0)), int(state.range(1)));
  const int w = sc.w, h = sc.h;
  std::vector<uint32_t> dst(sc.premul);
  std::vector<uint8_t> mask(sc.mask);
  pixman_color_t c{30 * 257, 120 * 257, 240 * 257, 65535};
  pixman_image_t* solid = pixman_image_create_solid_fill(&c);
  pixman_image_t* m = pixman_image_create_bits(PIXMAN_a8, w, h, reinterpret_cast<uint32_t*>(mask.data()), w);
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, dst.data(), w * 4);
  for (auto _ : state) {
    Restore(state, dst.data(), sc.premul.data(), dst.size() * 4, h);
    pixman_image_composite32(PIXMAN_OP_OVER, solid, m, d, 0, 0, 0, 0, 0, 0, w, h);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  pixman_image_unref(solid);
  pixman_image_unref(m);
  pixman_image_unref(d);
  SetRates(state, size_t(w) * h, 4);
}

#define KELM_SIZES ->Args({4096, 1})->Args({4096, 4096})->Unit(benchmark::kMicrosecond)

BENCHMARK(BM_Memcpy<TBpp32>) KELM_SIZES;
BENCHMARK(BM_Memcpy<TBpp64>) KELM_SIZES;
BENCHMARK(BM_PixmanOverA8Mask) KELM_SIZES;
BENCHMARK(BM_Dab<TBpp32, kPlain>) KELM_SIZES;
BENCHMARK(BM_Dab<TBpp32, kTexture>) KELM_SIZES;
BENCHMARK(BM_Dab<TBpp64, kPlain>) KELM_SIZES;
BENCHMARK(BM_Dab<TBpp64, kTexture>) KELM_SIZES;
BENCHMARK(BM_Dab<TBpp64, kFalloff>) KELM_SIZES;
BENCHMARK(BM_Dab<TBpp64, kBoth>) KELM_SIZES;

// Each dab beside pixman and beside memcpy of its destination bytes, for both sizes.
const bool kPairs = [] {
  const char* sizes[] = {"/4096/1", "/4096/4096"};
  const char* dabs[][2] = {
      {"BM_Dab<TBpp32, kPlain>", "BM_Memcpy<TBpp32>"},   {"BM_Dab<TBpp32, kTexture>", "BM_Memcpy<TBpp32>"},
      {"BM_Dab<TBpp64, kPlain>", "BM_Memcpy<TBpp64>"},   {"BM_Dab<TBpp64, kTexture>", "BM_Memcpy<TBpp64>"},
      {"BM_Dab<TBpp64, kFalloff>", "BM_Memcpy<TBpp64>"}, {"BM_Dab<TBpp64, kBoth>", "BM_Memcpy<TBpp64>"},
  };
  for (const auto& d : dabs) {
    for (const char* size : sizes) {
      velmio::bench::Compare(std::string(d[0]) + size, std::string("BM_PixmanOverA8Mask") + size);
      velmio::bench::Compare(std::string(d[0]) + size, std::string(d[1]) + size);
    }
  }
  return true;
}();

}  // namespace
