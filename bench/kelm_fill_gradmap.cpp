// Gradient maps and lines. DrawGradMapTile with anti-aliasing paints a rainbow over a 4096 x 4096
// 32-bit tiled image on 1, 2 and 8 threads, beside memcpy of the destination's 64 MiB. DrawLineAA
// draws 2000 random lines into a 4096 x 4096 8-bit tiled image beside QPainter's antialiased
// drawLine on a Grayscale8 QImage of the same size; both count the pixels along the lines' major
// axes.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "bench_compare.h"
#include "kelm/base/run.h"
#include "kelm/fill/draw_line.h"
#include "kelm/fill/grad_map.h"

namespace {

using kelm::CImage32;
using kelm::CImage8;
using kelm::CImageTile;

constexpr int kSide = 4096;
constexpr int64_t kBytes32 = int64_t{kSide} * kSide * 4;

// Restores the automatic thread limit when the benchmark ends.
struct Threads {
  explicit Threads(int n) {
    kelm::NSetMultiThread(true);
    kelm::NSetMaxThread(n);
  }
  ~Threads() { kelm::NSetMaxThread(0); }
};

void BM_DrawGradMapTileAA(benchmark::State& state) {
  const Threads threads(int(state.range(0)));
  CImageTile<CImage32> image;
  image.Resize(kSide, kSide);
  kelm::CGradMap<kelm::TBpp32> map;
  map.MakeRainbow();
  kelm::CGradParam g;
  g.Set(100.5, 300.25, 3900.75, 3700.5, kelm::GRAD_LINEAR, kelm::GRAD_REFLECT);
  g.antiAlias = true;
  const kelm::NRECT all(0, 0, kSide, kSide);
  // Tiles made and painted once beforehand: the loop measures painting over the same opaque
  // pixels at every thread count, not page faults or the first run over transparent ones.
  image.TileAllocRect(&all);
  kelm::DrawGradMapTile<CImageTile<CImage32>, CImageTile<CImage8>>(image, nullptr, &all, 0, 0, &g,
                                                                   &map, nullptr);
  for (auto _ : state) {
    kelm::DrawGradMapTile<CImageTile<CImage32>, CImageTile<CImage8>>(image, nullptr, &all, 0, 0, &g,
                                                                     &map, nullptr);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBytes32);
}
BENCHMARK(BM_DrawGradMapTileAA)
    ->Arg(1)
    ->Arg(2)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_MemcpyGradMapDest(benchmark::State& state) {
  std::vector<unsigned char> src(size_t(kBytes32), 0x30), dst(size_t(kBytes32), 0);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), dst.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBytes32);
}
BENCHMARK(BM_MemcpyGradMapDest)->Unit(benchmark::kMillisecond)->UseRealTime();

VELMIO_COMPARE("BM_DrawGradMapTileAA/1/real_time", "BM_MemcpyGradMapDest/real_time");
VELMIO_COMPARE("BM_DrawGradMapTileAA/2/real_time", "BM_MemcpyGradMapDest/real_time");
VELMIO_COMPARE("BM_DrawGradMapTileAA/8/real_time", "BM_MemcpyGradMapDest/real_time");
VELMIO_COMPARE("BM_DrawGradMapTileAA/2/real_time", "BM_DrawGradMapTileAA/1/real_time");
VELMIO_COMPARE("BM_DrawGradMapTileAA/8/real_time", "BM_DrawGradMapTileAA/1/real_time");

// ---- Lines ----

struct Line {
  double x0, y0, x1, y1;
};

// Lines of every direction and lengths up to about 1500 pixels, and the pixels along their
// major axes.
const std::vector<Line>& Lines(int64_t* pixels) {
  static std::vector<Line> lines;
  static int64_t count = 0;
  if (lines.empty()) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> pos(10, kSide - 10), len(-750, 750);
    for (int i = 0; i < 2000; ++i) {
      const double x = pos(rng), y = pos(rng);
      const Line l{x, y, std::clamp(x + len(rng), 0.0, kSide - 1.0),
                   std::clamp(y + len(rng), 0.0, kSide - 1.0)};
      lines.push_back(l);
      count += int64_t(std::max(std::fabs(l.x1 - l.x0), std::fabs(l.y1 - l.y0))) + 1;
    }
  }
  *pixels = count;
  return lines;
}

void BM_DrawLineAA8(benchmark::State& state) {
  int64_t pixels = 0;
  const std::vector<Line>& lines = Lines(&pixels);
  CImageTile<CImage8> image;
  image.Resize(kSide, kSide);
  for (auto _ : state) {
    for (const Line& l : lines) {
      kelm::DrawLineAA(&image, l.x0, l.y0, 255, l.x1, l.y1, 128, kelm::TBpp8{255});
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * pixels);
}
BENCHMARK(BM_DrawLineAA8)->Unit(benchmark::kMillisecond);

void BM_QPainterLineAA8(benchmark::State& state) {
  int64_t pixels = 0;
  const std::vector<Line>& lines = Lines(&pixels);
  QImage image(kSide, kSide, QImage::Format_Grayscale8);
  image.fill(0);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(QColor(255, 255, 255), 1.0));
  for (auto _ : state) {
    for (const Line& l : lines) painter.drawLine(QLineF(l.x0, l.y0, l.x1, l.y1));
    benchmark::ClobberMemory();
  }
  painter.end();
  state.SetItemsProcessed(state.iterations() * pixels);
}
BENCHMARK(BM_QPainterLineAA8)->Unit(benchmark::kMillisecond);

VELMIO_COMPARE("BM_DrawLineAA8", "BM_QPainterLineAA8");

}  // namespace
