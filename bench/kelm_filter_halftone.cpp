// The whole halftone screen of an 8000 x 6000 density layer (round dots, 60 lines at 600 dpi),
// one job per tile, at 1, 2 and 8 threads, beside memcpy of the densities in the same run. The
// screen should scale with the threads (8 threads at least 4 x one).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "bench_compare.h"
#include "bench_memcpy.h"
#include "kelm/base/run.h"
#include "kelm/filter/halftone_update.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace {

constexpr int kW = 8000, kH = 6000;

const kelm::CImageTile<kelm::CImage8, 128>& Densities() {
  static auto* src = [] {
    auto* t = new kelm::CImageTile<kelm::CImage8, 128>;
    t->Resize(kW, kH);
    std::mt19937 rng(2);
    for (int r = 0; r < t->Rows(); ++r)
      for (int c = 0; c < t->Columns(); ++c) {
        kelm::CImage8* tile = t->TileAlloc(c, r);
        const int base = int(rng() % 200);
        for (int y = 0; y < 128; ++y)
          for (int x = 0; x < 128; ++x) tile->PixelSetNC(x, y, kelm::TBpp8{uint8_t(base + (x + y) % 56)});
      }
    return t;
  }();
  return *src;
}

void BM_HalftoneWhole(benchmark::State& state) {
  const auto& src = Densities();
  kelm::CHalftoneData screen;
  screen.Create(kelm::HALFTONE_CIRCLE, 60, 600);
  kelm::CImageTile<kelm::CImage1, 128> dst;
  dst.Resize(kW, kH);
  const bool multi = kelm::NMultiThread();
  kelm::NSetMaxThread(int(state.range(0)));
  kelm::NSetMultiThread(true);
  // Second argument 1: every batch handed to the workers, whatever the runner measured of the
  // machine's load (the raw scaling); 0: the runner's own choice, as the layer gets it.
  const int64_t serialBelow = kelm::NSetRunSerialBelowNs(state.range(1) != 0 ? 0 : kelm::kRunSerialBelowNs);
  for (auto _ : state) kelm::UpdateHalftone(screen, dst, src, 0, 0, kW, kH, -130, 0);
  kelm::NSetRunSerialBelowNs(serialBelow);
  kelm::NSetMaxThread(0);
  kelm::NSetMultiThread(multi);
  state.SetItemsProcessed(state.iterations() * int64_t{kW} * kH);
}

void BM_HalftoneMemcpy(benchmark::State& state) { velmio::bench::MemcpyBytes(state, size_t{kW} * kH); }

}  // namespace

BENCHMARK(BM_HalftoneWhole)->ArgsProduct({{1, 2, 8}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HalftoneMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
VELMIO_COMPARE("BM_HalftoneWhole/8/0/real_time", "BM_HalftoneWhole/1/0/real_time");
VELMIO_COMPARE("BM_HalftoneWhole/2/0/real_time", "BM_HalftoneWhole/1/0/real_time");
VELMIO_COMPARE("BM_HalftoneWhole/8/1/real_time", "BM_HalftoneWhole/1/1/real_time");
VELMIO_COMPARE("BM_HalftoneWhole/2/1/real_time", "BM_HalftoneWhole/1/1/real_time");
VELMIO_COMPARE("BM_HalftoneWhole/1/0/real_time", "BM_HalftoneMemcpy/real_time");
