// Tracing the marching-ants outline of an 8000 x 6000 selection holding a large anti-aliased
// ellipse, beside memcpy of the bytes of its allocated tiles, in the same run. Tracing reads
// every allocated tile once or twice and compares cell borders pixel by pixel; the goal is to
// stay within ten copies of those tiles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "bench_compare.h"
#include "bench_memcpy.h"
#include "dizov/model/ants.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace {

constexpr int kW = 8000, kH = 6000;
using Tile8 = kelm::CImageTile<kelm::CImage8, 128>;

// Coverage of an ellipse of radii 3700 x 2700 about the centre, 4 x 4 supersampled near the
// edge; every cell the ellipse touches holds a tile, as after a selection fill.
const Tile8& EllipseMask() {
  static Tile8* mask = [] {
    auto* m = new Tile8;
    m->Resize(kW, kH);
    const double cx = kW / 2.0, cy = kH / 2.0, rx = 3700, ry = 2700;
    auto inside = [&](double x, double y) {
      const double dx = (x - cx) / rx, dy = (y - cy) / ry;
      return dx * dx + dy * dy <= 1.0;
    };
    for (int y = 0; y < kH; ++y) {
      const double dy = (y + 0.5 - cy) / ry;
      if (dy * dy > 1.0 + 0.01) continue;
      const double half = rx * std::sqrt(std::max(0.0, 1.0 - dy * dy));
      const int x0 = std::max(0, int(cx - half) - 2), x1 = std::min(kW - 1, int(cx + half) + 2);
      for (int x = x0; x <= x1; ++x) {
        const bool edge = std::abs(std::abs(x + 0.5 - cx) - half) < 3;
        int n = 16;
        if (edge) {
          n = 0;
          for (int sy = 0; sy < 4; ++sy)
            for (int sx = 0; sx < 4; ++sx) n += inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
        }
        if (n > 0) m->PixelSet(x, y, kelm::TBpp8{uint8_t(n == 16 ? 255 : n * 16)});
      }
    }
    return m;
  }();
  return *mask;
}

size_t TileBytes(const Tile8& m) {
  size_t n = 0;
  for (int i = 0; i < m.Count(); ++i) n += m.TileAt(i) != nullptr;
  return n * 128 * 128;
}

void BM_AntsTraceEllipse(benchmark::State& state) {
  const Tile8& m = EllipseMask();
  kelm::CAnts8 ants;
  for (auto _ : state) {
    ants.GetRegion(&m);
    benchmark::DoNotOptimize(ants.segments.data());
  }
  state.counters["edges"] = double(ants.segments.size());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TileBytes(m)));
}

void BM_AntsTraceMemcpy(benchmark::State& state) {
  velmio::bench::MemcpyBytes(state, TileBytes(EllipseMask()));
}

}  // namespace

BENCHMARK(BM_AntsTraceEllipse)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AntsTraceMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
VELMIO_COMPARE("BM_AntsTraceEllipse/real_time", "BM_AntsTraceMemcpy/real_time");
