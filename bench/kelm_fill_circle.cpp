// Dabs per second of the tiled circle fill (the brush engine's dab road) on 8- and 16-bit tiled
// images, hard and soft, at thread limits 1, 2 and 8, beside libmypaint drawing the same dab
// (radius, hardness, opacity) on its fixed tiled surface in the same run. libmypaint renders
// queued dabs when the atomic section ends, so each of its dabs is begin, draw, end.
// Arguments: radius, soft (0 hard, 1 soft), threads.
#include <benchmark/benchmark.h>

#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-surface.h>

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

template <class T>
void BM_KelmDab(benchmark::State& state) {
  using P = typename T::Pixel;
  const double r = double(state.range(0));
  const bool soft = state.range(1) != 0;
  const int before = kelm::NMaxThread();
  const bool wasAuto = kelm::NMaxThreadAuto();
  kelm::NSetMaxThread(int(state.range(2)));
  auto& img = Canvas<T>();
  img.Clear();
  kelm::CCircleInfo<P> dab;
  dab.color.v = decltype(dab.color.v)(kelm::CircleFull<P>());
  dab.alpha = decltype(dab.alpha)(kelm::CircleFull<P>());
  dab.air = soft;
  const kelm::CMaskTexture8 mt;
  kelm::CFillCircleTiledResult res;
  int k = 0;
  for (auto _ : state) {
    // Two positions, so that no dab lands exactly where the last one did.
    const double jitter = (k++ & 1) ? 0.37 : -0.21;
    kelm::FillCircleTiled(&dab, &img, kelm::CCirclePos{kCentre + jitter, kCentre - jitter, r}, mt,
                          res);
  }
  state.SetItemsProcessed(state.iterations());
  kelm::NSetMaxThread(wasAuto ? 0 : before);
}

void BM_MyPaintDab(benchmark::State& state) {
  const float r = float(state.range(0));
  // A soft libmypaint dab needs a hardness above 0 (0 paints nothing at all).
  const float hardness = state.range(1) != 0 ? 0.3f : 1.0f;
  static MyPaintFixedTiledSurface* surface = mypaint_fixed_tiled_surface_new(kSide, kSide);
  MyPaintSurface* s = mypaint_fixed_tiled_surface_interface(surface);
  int k = 0;
  for (auto _ : state) {
    const float jitter = (k++ & 1) ? 0.37f : -0.21f;
    MyPaintRectangle roi;
    mypaint_surface_begin_atomic(s);
    mypaint_surface_draw_dab(s, float(kCentre) + jitter, float(kCentre) - jitter, r, 1.0f, 1.0f,
                             1.0f, 1.0f, hardness, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    mypaint_surface_end_atomic(s, &roi);
    benchmark::DoNotOptimize(roi);
  }
  state.SetItemsProcessed(state.iterations());
}

void KelmArgs(benchmark::internal::Benchmark* b) {
  for (int r : {2, 8, 32, 128, 512}) {
    for (int soft : {0, 1}) {
      for (int t : {1, 2, 8}) b->Args({r, soft, t});
    }
  }
}

void PeerArgs(benchmark::internal::Benchmark* b) {
  for (int r : {2, 8, 32, 128, 512}) {
    for (int soft : {0, 1}) b->Args({r, soft});
  }
}

BENCHMARK_TEMPLATE(BM_KelmDab, CImage8)->Apply(KelmArgs)->UseRealTime();
BENCHMARK_TEMPLATE(BM_KelmDab, CImage16)->Apply(KelmArgs)->UseRealTime();
BENCHMARK(BM_MyPaintDab)->Apply(PeerArgs)->UseRealTime();

// Every kelm dab beside libmypaint's dab of the same radius and hardness.
const bool kCompared = [] {
  for (const char* depth : {"CImage8", "CImage16"}) {
    for (int r : {2, 8, 32, 128, 512}) {
      for (int soft : {0, 1}) {
        const std::string peer =
            "BM_MyPaintDab/" + std::to_string(r) + "/" + std::to_string(soft) + "/real_time";
        for (int t : {1, 2, 8}) {
          velmio::bench::Compare(std::string("BM_KelmDab<") + depth + ">/" + std::to_string(r) +
                                     "/" + std::to_string(soft) + "/" + std::to_string(t) +
                                     "/real_time",
                                 peer);
        }
      }
    }
  }
  return true;
}();

}  // namespace
