// The view's rotate-and-zoom blit: BltRotZoom32MT of a 4000 x 3000 canvas into a 3840 x 2160
// surface at 30 degrees, nearest and bilinear, at 1, 2, 4 and 8 threads, beside pixman's
// transformed SRC composite of the same images (on one thread, and cut into the same bands on
// as many threads). And a quarter turn of an 8192 x 8192 tiled 32-bit image beside memcpy of its
// bytes.
//
// Arguments: filter (0 nearest, 1 bilinear) and threads.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "bench_compare.h"
#include "bench_memcpy.h"
#include "kelm/base/run.h"
#include "kelm/image/img_rotate.h"
#include "kelm/pixel/blt_rotzoom.h"

namespace {

using kelm::CImage32;
using kelm::TBpp32;

constexpr int kSrcW = 4000, kSrcH = 3000, kDstW = 3840, kDstH = 2160;
constexpr double kAngle = 30.0 * 3.141592653589793 / 180.0;
constexpr double kZoom = 1.0;

// A canvas-like picture: smooth gradients with flat areas and noise, opaque.
struct Images {
  CImage32 src{kSrcW, kSrcH};
  CImage32 dst{kDstW, kDstH};
  Images() {
    std::mt19937 rng(3);
    for (int y = 0; y < kSrcH; ++y) {
      TBpp32* row = src.PixelAddress(0, y);
      for (int x = 0; x < kSrcW; ++x) {
        const bool flat = ((x / 300) + (y / 200)) % 3 == 0;
        const uint32_t v = flat ? 0xFFF0F0F0u
                                : 0xFF000000u | uint32_t(x * 255 / kSrcW) << 16 |
                                      uint32_t(y * 255 / kSrcH) << 8 | (rng() & 0x3F);
        row[x] = TBpp32::FromValue(v);
      }
    }
    dst.Fill(TBpp32{});
  }
};

Images& Shared() {
  static Images images;
  return images;
}

void SetPixels(benchmark::State& state) {
  state.SetItemsProcessed(int64_t(state.iterations()) * kDstW * kDstH);
  state.SetBytesProcessed(int64_t(state.iterations()) * kDstW * kDstH * 4);
}

class ThreadLimit {
 public:
  explicit ThreadLimit(int n) : auto_(kelm::NMaxThreadAuto()), old_(kelm::NMaxThread()) {
    kelm::NSetMaxThread(n);
  }
  ~ThreadLimit() { kelm::NSetMaxThread(auto_ ? 0 : old_); }

 private:
  bool auto_;
  int old_;
};

void BM_RotZoom32MT(benchmark::State& state) {
  Images& im = Shared();
  const bool filter = state.range(0) != 0;
  ThreadLimit limit(int(state.range(1)));
  for (auto _ : state) {
    kelm::BltRotZoom32MT(&im.dst, &im.src, kAngle, kZoom, filter, nullptr, kSrcW / 2, kSrcH / 2);
    benchmark::ClobberMemory();
  }
  SetPixels(state);
}

// The same mapping as a pixman transform: destination pixel centres to source points.
void BM_PixmanRotZoom(benchmark::State& state) {
  Images& im = Shared();
  const bool filter = state.range(0) != 0;
  const int threads = int(state.range(1));
  pixman_image_t* s = pixman_image_create_bits(
      PIXMAN_a8r8g8b8, kSrcW, kSrcH, reinterpret_cast<uint32_t*>(im.src.Pixels()), kSrcW * 4);
  pixman_image_t* d = pixman_image_create_bits(
      PIXMAN_a8r8g8b8, kDstW, kDstH, reinterpret_cast<uint32_t*>(im.dst.Pixels()), kDstW * 4);
  const double k = 1 / kZoom, c = std::cos(kAngle) * k, sn = std::sin(kAngle) * k;
  pixman_f_transform_t ft{};
  ft.m[0][0] = c, ft.m[0][1] = -sn;
  ft.m[0][2] = kSrcW / 2 - (c * kDstW / 2 - sn * kDstH / 2);
  ft.m[1][0] = sn, ft.m[1][1] = c;
  ft.m[1][2] = kSrcH / 2 - (sn * kDstW / 2 + c * kDstH / 2);
  ft.m[2][2] = 1;
  pixman_transform_t t;
  pixman_transform_from_pixman_f_transform(&t, &ft);
  pixman_image_set_transform(s, &t);
  pixman_image_set_filter(s, filter ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr,
                          0);
  const int band = (kDstH + threads - 1) / threads;
  auto draw = [&](int i) {
    const int y0 = i * band, h = std::min(band, kDstH - y0);
    if (h > 0) pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, y0, 0, 0, 0, y0, kDstW, h);
  };
  for (auto _ : state) {
    if (threads == 1) {
      draw(0);
    } else {
      std::vector<std::thread> pool;
      for (int i = 1; i < threads; ++i) pool.emplace_back(draw, i);
      draw(0);
      for (auto& th : pool) th.join();
    }
    benchmark::ClobberMemory();
  }
  pixman_image_unref(d);
  pixman_image_unref(s);
  SetPixels(state);
}

void RotZoomArgs(benchmark::internal::Benchmark* b) {
  for (int f : {0, 1})
    for (int t : {1, 2, 4, 8}) b->Args({f, t});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_RotZoom32MT)->Apply(RotZoomArgs);
BENCHMARK(BM_PixmanRotZoom)->Apply(RotZoomArgs);

VELMIO_COMPARE("BM_RotZoom32MT/0/1/real_time", "BM_PixmanRotZoom/0/1/real_time");
VELMIO_COMPARE("BM_RotZoom32MT/0/2/real_time", "BM_PixmanRotZoom/0/2/real_time");
VELMIO_COMPARE("BM_RotZoom32MT/0/4/real_time", "BM_PixmanRotZoom/0/4/real_time");
VELMIO_COMPARE("BM_RotZoom32MT/0/8/real_time", "BM_PixmanRotZoom/0/8/real_time");
VELMIO_COMPARE("BM_RotZoom32MT/1/1/real_time", "BM_PixmanRotZoom/1/1/real_time");
VELMIO_COMPARE("BM_RotZoom32MT/1/2/real_time", "BM_PixmanRotZoom/1/2/real_time");
VELMIO_COMPARE("BM_RotZoom32MT/1/4/real_time", "BM_PixmanRotZoom/1/4/real_time");
VELMIO_COMPARE("BM_RotZoom32MT/1/8/real_time", "BM_PixmanRotZoom/1/8/real_time");
// The banded forms at 2 and 8 threads against one band.
VELMIO_COMPARE("BM_RotZoom32MT/0/2/real_time", "BM_RotZoom32MT/0/1/real_time");
VELMIO_COMPARE("BM_RotZoom32MT/0/8/real_time", "BM_RotZoom32MT/0/1/real_time");
VELMIO_COMPARE("BM_RotZoom32MT/1/2/real_time", "BM_RotZoom32MT/1/1/real_time");
VELMIO_COMPARE("BM_RotZoom32MT/1/8/real_time", "BM_RotZoom32MT/1/1/real_time");

// ---- Quarter turn of a tiled image ----

constexpr int kTurnSide = 8192;
using Tile32 = kelm::CImageTile<CImage32, 128>;

// Every cell with a tile of varied pixels, so the turn moves every pixel.
void FillTiles(Tile32& img) {
  img.Resize(kTurnSide, kTurnSide);
  std::mt19937 rng(5);
  for (int r = 0; r < img.Rows(); ++r)
    for (int c = 0; c < img.Columns(); ++c) {
      CImage32* t = img.TileAlloc(c, r);
      const uint32_t base = rng();
      TBpp32* p = t->Pixels();
      for (int i = 0; i < 128 * 128; ++i) p[i] = TBpp32::FromValue(0xFF000000u | (base + i));
    }
}

// The scratch is kept between turns, as an editor keeps it, and has been through one turn before
// timing starts, as memcpy's buffers have been written before its timing: both sides then work
// in memory the system has already handed out.
void BM_RotRightTile(benchmark::State& state) {
  Tile32 img, scratch;
  FillTiles(img);
  kelm::RotRightTile(img, scratch, nullptr);
  for (auto _ : state) {
    kelm::RotRightTile(img, scratch, nullptr);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kTurnSide * kTurnSide * 4);
}
BENCHMARK(BM_RotRightTile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A new scratch for every turn, freed with the turn: the picture's second copy is new memory
// each time (on virtual machines the first write to a fresh page is the larger cost).
void BM_RotRightTileFreshScratch(benchmark::State& state) {
  Tile32 img;
  FillTiles(img);
  for (auto _ : state) {
    Tile32 scratch;
    kelm::RotRightTile(img, scratch, nullptr);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kTurnSide * kTurnSide * 4);
}
BENCHMARK(BM_RotRightTileFreshScratch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_TurnMemcpy(benchmark::State& state) {
  velmio::bench::MemcpyBytes(state, size_t(kTurnSide) * kTurnSide * 4);
}
BENCHMARK(BM_TurnMemcpy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

VELMIO_COMPARE("BM_RotRightTile/iterations:3/real_time", "BM_TurnMemcpy/iterations:3/real_time");
VELMIO_COMPARE("BM_RotRightTileFreshScratch/iterations:3/real_time",
               "BM_TurnMemcpy/iterations:3/real_time");

}  // namespace
