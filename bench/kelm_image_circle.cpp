// Colour pick-up under a disc of a 32-bit tiled image (what colour mixing asks once per dab):
// the cell-wise walk beside the straightforward per-pixel PixelGet walk over the same edge list,
// and beside memcpy of as many bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench_compare.h"
#include "bench_memcpy.h"
#include "kelm/image/math_circle.h"
#include "kelm/image/math_circle_sample.h"
#include "kelm/image/pixel_sum.h"

namespace {

using kelm::CImage32;
using kelm::CImageTile;
using kelm::TBpp32;

constexpr int kSide = 1024;

const CImageTile<CImage32, 128>& Image() {
  static CImageTile<CImage32, 128>* image = [] {
    auto* img = new CImageTile<CImage32, 128>;
    img->Resize(kSide, kSide);
    std::mt19937 rng(7);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) img->PixelSet(x, y, TBpp32::FromValue(rng() | 0x01000000u));
    }
    return img;
  }();
  return *image;
}

int64_t DiscPixels(int r) {
  std::vector<kelm::NPOS> edge;
  kelm::CCircleMisc::GetCircleEdge(edge, r);
  int64_t n = 0;
  for (size_t i = 0; i + 1 < edge.size(); i += 2) n += edge[i + 1].x - edge[i].x + 1;
  return n;
}

void BM_CircleAverage32(benchmark::State& state) {
  const auto& img = Image();
  const int r = int(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(kelm::GetCircleAverage(img, 512, 512, r));
  state.SetBytesProcessed(state.iterations() * DiscPixels(r) * 4);
}

// The plain form: the edge list, then PixelGet and the 64-bit sum for every pixel.
void BM_CircleAverageNaive32(benchmark::State& state) {
  const auto& img = Image();
  const int r = int(state.range(0));
  for (auto _ : state) {
    std::vector<kelm::NPOS> edge;
    kelm::CCircleMisc::GetCircleEdge(edge, r);
    kelm::CBpp32Sum sum;
    for (size_t i = 0; i + 1 < edge.size(); i += 2) {
      for (int x = edge[i].x; x <= edge[i + 1].x; ++x) {
        const TBpp32 p = img.PixelGet(512 + x, 512 + edge[i].y);
        sum.Add(&p);
      }
    }
    benchmark::DoNotOptimize(sum.Average());
  }
  state.SetBytesProcessed(state.iterations() * DiscPixels(r) * 4);
}

void BM_CircleMemcpy(benchmark::State& state) {
  velmio::bench::MemcpyBytes(state, size_t(DiscPixels(int(state.range(0)))) * 4);
}

BENCHMARK(BM_CircleAverage32)->Arg(8)->Arg(64)->Arg(400);
BENCHMARK(BM_CircleAverageNaive32)->Arg(8)->Arg(64)->Arg(400);
BENCHMARK(BM_CircleMemcpy)->Arg(8)->Arg(64)->Arg(400);

VELMIO_COMPARE("BM_CircleAverage32/8", "BM_CircleAverageNaive32/8");
VELMIO_COMPARE("BM_CircleAverage32/64", "BM_CircleAverageNaive32/64");
VELMIO_COMPARE("BM_CircleAverage32/400", "BM_CircleAverageNaive32/400");
VELMIO_COMPARE("BM_CircleAverage32/400", "BM_CircleMemcpy/400");

}  // namespace
