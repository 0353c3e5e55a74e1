// Two-colour gradients: the tile jobs on a 8192 x 8192 64-bit layer at 1, 2 and 8 threads
// beside memcpy of the same bytes, and a 32-bit linear gradient drawn row by row beside
// pixman's linear gradient composited over an image of the same size.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/bench_compare.h"
#include "kelm/base/run.h"
#include "kelm/fill/fill_grad.h"

namespace kelm {
namespace {

constexpr int kLarge = 8192;
constexpr int kSmall = 2048;

using Tile64 = CImageTile<CImage64>;
using Tile8 = CImageTile<CImage8>;

Tile64& Layer64() {
  static Tile64* img = [] {
    auto* t = new Tile64;
    t->Resize(kLarge, kLarge);
    // Allocated once here, so that every measured run paints the same stored tiles, and painted
    // once, so that every measured run blends over the same opaque pixels: a fresh layer is
    // transparent, which takes a shorter path, and at one iteration per run the 1-thread figure
    // was that first run alone.
    const NRECT all(0, 0, kLarge, kLarge);
    t->TileAllocRect(&all);
    CGradParam g;
    g.Set(0, 0, kLarge, kLarge, GRAD_LINEAR, GRAD_PAD);
    NRECT r = all;
    DrawGradTile<Tile64, Tile8>(*t, nullptr, &r, 0, 0, &g, TBpp64{1, 2, 3, 65535},
                                TBpp64{4, 5, 6, 65535}, GRADCOLOR_AB, nullptr);
    return t;
  }();
  return *img;
}

void BM_DrawGradTile64(benchmark::State& state) {
  Tile64& img = Layer64();
  const int threads = int(state.range(0));
  const int before = NMaxThread();
  const bool wasAuto = NMaxThreadAuto();
  NSetMaxThread(threads);
  CGradParam g;
  g.Set(500.5, 300.25, 7000.75, 6100.5, GRAD_LINEAR, GRAD_REFLECT);
  NRECT r(0, 0, kLarge, kLarge);
  const TBpp64 a{65535, 1000, 0, 65535}, b{0, 30000, 65535, 65535};
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        DrawGradTile<Tile64, Tile8>(img, nullptr, &r, 0, 0, &g, a, b, GRADCOLOR_AB, nullptr));
  }
  NSetMaxThread(wasAuto ? 0 : before);
  state.SetBytesProcessed(state.iterations() * int64_t{kLarge} * kLarge * int64_t{sizeof(TBpp64)});
}
BENCHMARK(BM_DrawGradTile64)->Arg(1)->Arg(2)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Memcpy64(benchmark::State& state) {
  const size_t bytes = size_t(kLarge) * kLarge * sizeof(TBpp64);
  std::unique_ptr<char[]> src(new char[bytes]), dst(new char[bytes]);
  std::memset(src.get(), 1, bytes);
  std::memset(dst.get(), 2, bytes);
  for (auto _ : state) {
    std::memcpy(dst.get(), src.get(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}
BENCHMARK(BM_Memcpy64)->Arg(kLarge)->UseRealTime()->Unit(benchmark::kMillisecond);

VELMIO_COMPARE("BM_DrawGradTile64/1/real_time", "BM_Memcpy64/8192/real_time");
VELMIO_COMPARE("BM_DrawGradTile64/2/real_time", "BM_Memcpy64/8192/real_time");
VELMIO_COMPARE("BM_DrawGradTile64/8/real_time", "BM_Memcpy64/8192/real_time");
VELMIO_COMPARE("BM_DrawGradTile64/2/real_time", "BM_DrawGradTile64/1/real_time");
VELMIO_COMPARE("BM_DrawGradTile64/8/real_time", "BM_DrawGradTile64/1/real_time");

// ---- 32-bit linear gradient beside pixman ----

// Our row drawer: opaque black to opaque white over an opaque image.
void BM_DrawGrad32Linear(benchmark::State& state) {
  CImage32 img;
  img.Resize(kSmall, kSmall);
  img.Fill(TBpp32{40, 40, 40, 255});
  CGradParam g;
  g.Set(100.5, 50.25, 1900.75, 1700.5, GRAD_LINEAR, GRAD_PAD);
  NRECT r(0, 0, kSmall, kSmall);
  const TBpp32 a{0, 0, 0, 255}, b{255, 255, 255, 255};
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        DrawGrad<CImage32, CImage8>(img, nullptr, &r, 0, 0, &g, a, b, GRADCOLOR_AB, nullptr));
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kSmall} * kSmall * 4);
}
BENCHMARK(BM_DrawGrad32Linear)->Arg(kSmall)->Unit(benchmark::kMillisecond);

// pixman: the same two stops and points, OVER onto an a8r8g8b8 image of the same size.
void BM_PixmanLinear32(benchmark::State& state) {
  std::vector<uint32_t> bits(size_t(kSmall) * kSmall, 0xFF282828u);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSmall, kSmall, bits.data(),
                                                 kSmall * 4);
  pixman_point_fixed_t p1{pixman_double_to_fixed(100.5), pixman_double_to_fixed(50.25)};
  pixman_point_fixed_t p2{pixman_double_to_fixed(1900.75), pixman_double_to_fixed(1700.5)};
  pixman_gradient_stop_t stops[2] = {{0, {0, 0, 0, 0xFFFF}}, {pixman_fixed_1, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}}};
  pixman_image_t* grad = pixman_image_create_linear_gradient(&p1, &p2, stops, 2);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, grad, nullptr, dst, 0, 0, 0, 0, 0, 0, kSmall, kSmall);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(grad);
  pixman_image_unref(dst);
  state.SetBytesProcessed(state.iterations() * int64_t{kSmall} * kSmall * 4);
}
BENCHMARK(BM_PixmanLinear32)->Arg(kSmall)->Unit(benchmark::kMillisecond);

VELMIO_COMPARE("BM_DrawGrad32Linear/2048", "BM_PixmanLinear32/2048");

}  // namespace
}  // namespace kelm
