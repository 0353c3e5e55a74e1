// One liquify pass over a 2048 x 2048 stroke rectangle of a 32-bit layer (every tile backed up
// and re-rendered through a smooth swirl of fractional displacements), bilinear and bicubic, at
// 1, 2 and 8 threads; beside pixman compositing the same pixels through a bilinear-filtered
// affine transform on one thread, and memcpy of the layer's bytes.
//
// Arguments: filter (1 bilinear, 2 bicubic) and threads.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "bench_compare.h"
#include "bench_memcpy.h"
#include "dizov/model/dizov_core.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_liquify.h"
#include "kelm/base/run.h"
#include "tests/support/thread_limit.h"

namespace {

constexpr int kSide = 2048;

struct Scene {
  kelm::CDizovSystem system;
  kelm::CDizovCore core{nullptr, nullptr, nullptr, &system};
  kelm::CDizovLayer layer;
  kelm::CImageTile<kelm::CImage64, 128> map;
  std::vector<uint32_t> plain;  // the same pixels for pixman, premultiplied-free opaque

  Scene() {
    core.Resize(kSide, kSide);
    layer.Initialize(kelm::LAYER_32BPP, kSide, kSide, &core);
    plain.resize(size_t(kSide) * kSide);
    std::mt19937 rng(7);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const uint32_t v = 0xFF000000u | uint32_t(x * 255 / kSide) << 16 | uint32_t(y * 255 / kSide) << 8 |
                           (rng() & 0x3F);
        layer.img32.PixelSet(x, y, kelm::TBpp32::FromValue(v));
        plain[size_t(y) * kSide + size_t(x)] = v;
      }
    map.Resize(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const double a = (x - kSide / 2) * 0.01, b = (y - kSide / 2) * 0.01;
        const int32_t dx = int32_t(std::sin(b) * 6.3 * 65536), dy = int32_t(std::cos(a) * 5.7 * 65536);
        map.PixelSet(x, y, kelm::LiquifyDisplacement(dx, dy));
      }
    // The stroke's first pass backs every cell up; the measured passes re-render from it.
    const kelm::NRECT all(0, 0, kSide, kSide);
    layer.copyDirty.Add(&all);
    std::vector<kelm::NRECT> reached;
    layer.copyDirty.GetRectsOnce(reached);
    layer.OnUpdateLiquify(reached, &map, kelm::PGF_Bilinear, all);
  }
};

Scene& Shared() {
  static Scene scene;
  return scene;
}

using kelm::testing_threads::ThreadLimit;

void SetPixels(benchmark::State& state) {
  state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
  state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
}

void BM_LiquifyPass(benchmark::State& state) {
  Scene& s = Shared();
  const auto filter = kelm::TPixelGetFilter(state.range(0));
  ThreadLimit limit(int(state.range(1)));
  const std::vector<kelm::NRECT> none;
  const kelm::NRECT all(0, 0, kSide, kSide);
  for (auto _ : state) {
    s.layer.OnUpdateLiquify(none, &s.map, filter, all);
    benchmark::ClobberMemory();
  }
  SetPixels(state);
}

// A slight rotation and scale through pixman's bilinear filter: every destination pixel reads
// a 2 x 2 block at a fractional position, as bilinear liquify does.
void BM_PixmanBilinear(benchmark::State& state) {
  Scene& s = Shared();
  std::vector<uint32_t> out(s.plain.size());
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, s.plain.data(), kSide * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, out.data(), kSide * 4);
  pixman_f_transform_t ft{};
  const double c = std::cos(0.05) * 0.97, sn = std::sin(0.05) * 0.97;
  ft.m[0][0] = c, ft.m[0][1] = -sn, ft.m[0][2] = 31.3;
  ft.m[1][0] = sn, ft.m[1][1] = c, ft.m[1][2] = -17.6;
  ft.m[2][2] = 1;
  pixman_transform_t t;
  pixman_transform_from_pixman_f_transform(&t, &ft);
  pixman_image_set_transform(src, &t);
  pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kSide, kSide);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(dst);
  pixman_image_unref(src);
  SetPixels(state);
}

void BM_LiquifyMemcpy(benchmark::State& state) {
  velmio::bench::MemcpyBytes(state, size_t(kSide) * kSide * 4);
}

void LiquifyArgs(benchmark::internal::Benchmark* b) {
  for (int f : {1, 2})
    for (int t : {1, 2, 8}) b->Args({f, t});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_LiquifyPass)->Apply(LiquifyArgs);
BENCHMARK(BM_PixmanBilinear)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LiquifyMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

VELMIO_COMPARE("BM_LiquifyPass/1/1/real_time", "BM_PixmanBilinear/real_time");
VELMIO_COMPARE("BM_LiquifyPass/2/1/real_time", "BM_PixmanBilinear/real_time");
VELMIO_COMPARE("BM_LiquifyPass/1/8/real_time", "BM_LiquifyPass/1/1/real_time");
VELMIO_COMPARE("BM_LiquifyPass/2/8/real_time", "BM_LiquifyPass/2/1/real_time");
VELMIO_COMPARE("BM_LiquifyPass/1/1/real_time", "BM_LiquifyMemcpy/real_time");

}  // namespace
