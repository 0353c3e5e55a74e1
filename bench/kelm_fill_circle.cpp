// Dabs per second of the tiled circle fill (the brush engine's dab road), hard and soft, beside
// libmypaint drawing the same dab (radius, hardness, opacity) on its fixed tiled surface in the
// same run. libmypaint renders queued dabs when the atomic section ends, so each of its dabs is
// begin, draw, end.
//
// Like for like: libmypaint paints RGBA16 tiles, so the main pair is our 64-bit colour tiles
// (BM_Dab64) at half opacity onto a canvas of real (noisy) tiles, where every covered pixel is
// blended on both sides. The 8-bit coverage tiles (BM_DabCoverage8) are a second, labelled pair.
// A hard dab at full opacity sets the tiles wholly inside it as flat cells and touches no pixel
// there (BM_Dab64FlatTiles): reported apart. libmypaint runs on one thread, so only our
// one-thread figures are set beside it; 2 and 8 threads are set beside our own one thread.
// Arguments: radius, soft (0 hard, 1 soft), threads.
#include <benchmark/benchmark.h>

#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-surface.h>

#include <random>
#include <string>

#include "bench_compare.h"
#include "kelm/base/run.h"
#include "kelm/fill/fill_circle_tiled.h"

namespace {

using kelm::CImage16;
using kelm::CImage8;
using kelm::CImageTile;

constexpr int kSide = 1280;
constexpr double kCentre = 640.0;

template <class T>
CImageTile<T, 128>& Canvas() {
  static CImageTile<T, 128>* img = [] {
    auto* i = new CImageTile<T, 128>;
    i->Resize(kSide, kSide);
    return i;
  }();
  return *img;
}

// Every cell a real tile of noise, as on a painted layer.
template <class T>
void Noise(CImageTile<T, 128>& img) {
  using P = typename T::Pixel;
  std::mt19937_64 rng(5);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      P p;
      if constexpr (sizeof(P) == 8) {
        p = P::FromValue(rng());
        p.a = 65535;
      } else {
        p.v = uint8_t(rng());
      }
      img.PixelSet(x, y, p);
    }
  }
}

enum Kind { kHalf = 0, kOpaque = 1 };

template <class T, int kKind>
void Dabs(benchmark::State& state) {
  using P = typename T::Pixel;
  const double r = double(state.range(0));
  const bool soft = state.range(1) != 0;
  const int before = kelm::NMaxThread();
  const bool wasAuto = kelm::NMaxThreadAuto();
  kelm::NSetMaxThread(int(state.range(2)));
  auto& img = Canvas<T>();
  Noise(img);
  kelm::CCircleInfo<P> dab;
  if constexpr (sizeof(P) == 8) {
    dab.color = P{65535, 65535, 65535, 65535};
  } else {
    dab.color.v = decltype(dab.color.v)(kelm::CircleFull<P>());
  }
  const uint32_t full = kelm::CircleFull<P>();
  dab.alpha = decltype(dab.alpha)(kKind == kOpaque ? full : full / 2);
  dab.air = soft;
  const kelm::CMaskTexture8 mt;
  int k = 0;
  for (auto _ : state) {
    // Two positions, so that no dab lands exactly where the last one did. The overload without
    // statistics, as the brush engine's renderers call it: the other reads the clock three
    // times a dab (4 to 6 % of a small dab's time), work neither the engine nor libmypaint does.
    const double jitter = (k++ & 1) ? 0.37 : -0.21;
    kelm::FillCircleTiled(&dab, &img, kelm::CCirclePos{kCentre + jitter, kCentre - jitter, r}, mt);
  }
  state.SetItemsProcessed(state.iterations());
  kelm::NSetMaxThread(wasAuto ? 0 : before);
}

void BM_Dab64(benchmark::State& state) { Dabs<kelm::CImage64, kHalf>(state); }
void BM_DabCoverage8(benchmark::State& state) { Dabs<CImage8, kHalf>(state); }
void BM_Dab64FlatTiles(benchmark::State& state) { Dabs<kelm::CImage64, kOpaque>(state); }

// Arguments: radius, soft, opacity in percent.
void BM_MyPaintDab(benchmark::State& state) {
  const float r = float(state.range(0));
  // A soft libmypaint dab needs a hardness above 0 (0 paints nothing at all).
  const float hardness = state.range(1) != 0 ? 0.3f : 1.0f;
  const float opaque = float(state.range(2)) / 100.0f;
  static MyPaintFixedTiledSurface* surface = mypaint_fixed_tiled_surface_new(kSide, kSide);
  MyPaintSurface* s = mypaint_fixed_tiled_surface_interface(surface);
  int k = 0;
  for (auto _ : state) {
    const float jitter = (k++ & 1) ? 0.37f : -0.21f;
    MyPaintRectangle roi;
    mypaint_surface_begin_atomic(s);
    mypaint_surface_draw_dab(s, float(kCentre) + jitter, float(kCentre) - jitter, r, 1.0f, 1.0f,
                             1.0f, opaque, hardness, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    mypaint_surface_end_atomic(s, &roi);
    benchmark::DoNotOptimize(roi);
  }
  state.SetItemsProcessed(state.iterations());
}

constexpr int kRadii[] = {2, 8, 32, 128, 512};

void KelmArgs(benchmark::internal::Benchmark* b) {
  for (int r : kRadii) {
    for (int soft : {0, 1}) {
      for (int t : {1, 2, 8}) b->Args({r, soft, t});
    }
  }
}

void FlatArgs(benchmark::internal::Benchmark* b) {
  for (int r : {128, 512}) b->Args({r, 0, 1});
}

void PeerArgs(benchmark::internal::Benchmark* b) {
  for (int r : kRadii) {
    for (int soft : {0, 1}) b->Args({r, soft, 50});
  }
  for (int r : {128, 512}) b->Args({r, 0, 100});
}

BENCHMARK(BM_Dab64)->Apply(KelmArgs)->UseRealTime();
BENCHMARK(BM_DabCoverage8)->Apply(KelmArgs)->UseRealTime();
BENCHMARK(BM_Dab64FlatTiles)->Apply(FlatArgs)->UseRealTime();
BENCHMARK(BM_MyPaintDab)->Apply(PeerArgs)->UseRealTime();

const bool kCompared = [] {
  auto name = [](const std::string& b, int r, int soft, int last) {
    return b + "/" + std::to_string(r) + "/" + std::to_string(soft) + "/" + std::to_string(last) +
           "/real_time";
  };
  for (int r : kRadii) {
    for (int soft : {0, 1}) {
      const std::string peer = name("BM_MyPaintDab", r, soft, 50);
      for (const char* ours : {"BM_Dab64", "BM_DabCoverage8"}) {
        velmio::bench::Compare(name(ours, r, soft, 1), peer);
        for (int t : {2, 8}) velmio::bench::Compare(name(ours, r, soft, t), name(ours, r, soft, 1));
      }
    }
  }
  for (int r : {128, 512})
    velmio::bench::Compare(name("BM_Dab64FlatTiles", r, 0, 1), name("BM_MyPaintDab", r, 0, 100));
  return true;
}();

}  // namespace
