// The lens and motion blurs beside libvips' integer convolution with the same disc or line (a
// plain weighted mean, less work than ours). Ours: Init (its source copies included) to done, or
// the in-place call, on an image whose tiles exist; libvips from an in-memory image to
// vips_image_write_to_memory returning, cache off, concurrency at our thread limit. The disc rows
// run each side once untimed first, so that a short run times neither side's first page faults.
// The widest disc (radius 50, where libvips takes over half a minute a pass over 2048 x 2048)
// runs on a 2048 x 256 strip on both sides, without the warm-up: full rows, two and a half times
// the disc in height, and a pass of seconds that a first touch of fresh pages no longer moves.
#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench_compare.h"
#include "bench_noise.h"
#include "bench_vips_threads.h"
#include "kelm/base/run.h"
#include "kelm/filter/lens_blur.h"
#include "kelm/filter/line_blur.h"
#include "kelm/image/math_circle.h"

namespace {

constexpr int kNbSide = 2048;
using NbImg32 = kelm::CImageTile<kelm::CImage32, 128>;

using NbThreads = velmio::bench::VipsThreadScope;

// Rows of a disc row's layer, and whether it warms up first.
int DiscRows(int radius) { return radius >= 50 ? kNbSide / 8 : kNbSide; }
bool DiscWarmUp(int radius) { return DiscRows(radius) == kNbSide; }

// Runs libvips' integer convolution of the image with the mask and frees everything.
void NbVipsConv(const std::vector<uint8_t>& bgra, VipsImage* mask) {
  const int rows = int(bgra.size() / (size_t(kNbSide) * 4));
  VipsImage* in = vips_image_new_from_memory(bgra.data(), bgra.size(), kNbSide, rows, 4, VIPS_FORMAT_UCHAR);
  VipsImage* out = nullptr;
  vips_conv(in, &out, mask, "precision", VIPS_PRECISION_INTEGER, nullptr);
  size_t size = 0;
  void* mem = vips_image_write_to_memory(out, &size);
  benchmark::DoNotOptimize(mem);
  g_free(mem);
  g_object_unref(out);
  g_object_unref(in);
}

// Arguments: radius, threads.
void BM_LensBlur32(benchmark::State& state) {
  const int radius = int(state.range(0));
  const std::vector<uint8_t> bgra = velmio::bench::NoiseBgra(kNbSide, 11, false, DiscRows(radius));
  NbThreads threads(int(state.range(1)));
  NbImg32 img;
  velmio::bench::LoadBgra(img, bgra, kNbSide, DiscRows(radius));
  auto run = [&] {
    kelm::CFilterInfo info;
    info.Set(img, nullptr);
    kelm::CLensBlur job;
    job.Init(&info, img, radius, 2.0);
    while (!job.finished) job.ProcessMT(100);
  };
  // Untimed: the first run faults in the tile pool's fresh pages, as libvips' warm-up does its own.
  if (DiscWarmUp(radius)) run();
  for (auto _ : state) run();
}

void BM_VipsConvDisc(benchmark::State& state) {
  const int r = int(state.range(0));
  const std::vector<uint8_t> bgra = velmio::bench::NoiseBgra(kNbSide, 11, false, DiscRows(r));
  NbThreads threads(int(state.range(1)));
  std::vector<kelm::NPOS> edge;
  kelm::CCircleMisc::GetCircleEdge(edge, r);
  VipsImage* mask = vips_image_new_matrix(2 * r + 1, 2 * r + 1);
  double n = 0;
  for (size_t i = 0; i + 1 < edge.size(); i += 2) {
    for (int x = edge[i].x; x <= edge[i + 1].x; ++x, ++n) *VIPS_MATRIX(mask, x + r, edge[i].y + r) = 1;
  }
  vips_image_set_double(mask, "scale", n);
  if (DiscWarmUp(r)) NbVipsConv(bgra, mask);  // untimed, as for the lens blur
  for (auto _ : state) NbVipsConv(bgra, mask);
  g_object_unref(mask);
}

// Arguments: distance, threads (angle 0).
void BM_MotionBlur32(benchmark::State& state) {
  const std::vector<uint8_t> bgra = velmio::bench::NoiseBgra(kNbSide, 11);
  NbThreads threads(int(state.range(1)));
  NbImg32 img;
  for (auto _ : state) {
    state.PauseTiming();
    velmio::bench::LoadBgra(img, bgra, kNbSide);
    kelm::CFilterInfo info;
    info.Set(img, nullptr);
    state.ResumeTiming();
    kelm::MotionBlur(&info, img, double(state.range(0)), 0.0);
  }
}

void BM_VipsConvLine(benchmark::State& state) {
  const std::vector<uint8_t> bgra = velmio::bench::NoiseBgra(kNbSide, 11);
  NbThreads threads(int(state.range(1)));
  const int c = int(state.range(0)) * 2, m = (c + 1) / 2;
  const std::vector<uint32_t> w = kelm::MotionBlurWeights(c);
  VipsImage* mask = vips_image_new_matrix(2 * m + 1, 1);
  double sum = 0;
  for (int i = -c; i <= c; ++i) {
    *VIPS_MATRIX(mask, int(std::floor(i / 2.0)) + m, 0) += w[size_t(i < 0 ? -i : i)];
    sum += w[size_t(i < 0 ? -i : i)];
  }
  vips_image_set_double(mask, "scale", sum);
  for (auto _ : state) NbVipsConv(bgra, mask);
  g_object_unref(mask);
}

}  // namespace

BENCHMARK(BM_LensBlur32)->ArgsProduct({{5, 20, 50}, {2}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VipsConvDisc)->ArgsProduct({{5, 20, 50}, {2}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MotionBlur32)->ArgsProduct({{8, 32, 128}, {2}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VipsConvLine)->ArgsProduct({{8, 32, 128}, {2}})->Unit(benchmark::kMillisecond)->UseRealTime();

VELMIO_COMPARE("BM_LensBlur32/5/2/real_time", "BM_VipsConvDisc/5/2/real_time");
VELMIO_COMPARE("BM_LensBlur32/50/2/real_time", "BM_VipsConvDisc/50/2/real_time");
VELMIO_COMPARE("BM_MotionBlur32/8/2/real_time", "BM_VipsConvLine/8/2/real_time");
VELMIO_COMPARE("BM_MotionBlur32/128/2/real_time", "BM_VipsConvLine/128/2/real_time");
