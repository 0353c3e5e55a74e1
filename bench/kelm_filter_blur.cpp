// The blur family (32-bit on 4096 x 2048 layers, the wide blurs on smaller ones, below; 8-bit on
// 4096 x 4096), the levels and the unsharp mask on 4096 x 4096 layers, beside libvips doing the
// same work in the same run: its
// window runs from building the pipeline on an in-memory image to vips_image_write_to_memory
// returning, with its operation cache off and its concurrency set to our thread limit. Ours: the
// kernel call on an image whose tiles exist, temporaries included. A 32-bit blur is compared with
// premultiply -> gaussblur -> unpremultiply, which is what weighting colours by alpha amounts to.
#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench_compare.h"
#include "bench_memcpy.h"
#include "bench_noise.h"
#include "bench_vips_blur.h"
#include "bench_vips_threads.h"
#include "kelm/base/run.h"
#include "kelm/filter/gauss_blur.h"
#include "kelm/filter/table_filters.h"
#include "kelm/filter/unsharp_mask.h"

namespace {

constexpr int kSide = 4096;
using Blur32 = kelm::CImageTile<kelm::CImage32, 128>;
using Blur8 = kelm::CImageTile<kelm::CImage8, 128>;

using ThreadScope = velmio::bench::VipsThreadScope;

double Sigma(const benchmark::State& state) { return double(state.range(0)) / 100.0; }

// The size of a 32-bit blur's layer, the same on both sides: 4096 x 2048 up to sigma 4; libvips's
// time grows with sigma (at sigma 50 one pass over 4096 x 4096 takes most of a minute), so from
// sigma 8.99 a 2048 x 512 layer (4096 x 1024 for the unsharp mask's blur at sigma 20), many times
// the kernel's reach in both directions.
int Cols(const benchmark::State& state) { return state.range(0) >= 899 ? kSide / 2 : kSide; }
int Rows(const benchmark::State& state) { return state.range(0) >= 899 ? kSide / 8 : kSide / 2; }
int UnsharpRows(const benchmark::State& state) { return state.range(0) >= 2000 ? kSide / 4 : kSide; }

// Arguments: sigma x 100, threads, half transparent.
void BM_GaussBlurBox32(benchmark::State& state) {
  const int cols = Cols(state), rows = Rows(state);
  const std::vector<uint8_t> bgra = velmio::bench::NoiseBgra(cols, 7, state.range(2) != 0, rows);
  ThreadScope threads(int(state.range(1)));
  Blur32 img;
  for (auto _ : state) {
    state.PauseTiming();
    velmio::bench::LoadBgra(img, bgra, cols, rows);
    kelm::CFilterInfo info;
    info.Set(img, nullptr);
    state.ResumeTiming();
    kelm::GaussBlurBox(&info, img, Sigma(state));
  }
  state.SetItemsProcessed(state.iterations() * int64_t{cols} * rows);
}

void BM_VipsGaussBlur32(benchmark::State& state) {
  const int cols = Cols(state), rows = Rows(state);
  const std::vector<uint8_t> bgra = velmio::bench::NoiseBgra(cols, 7, state.range(2) != 0, rows);
  ThreadScope threads(int(state.range(1)));
  for (auto _ : state) velmio::bench::VipsPremultipliedBlur(bgra.data(), cols, rows, Sigma(state));
  state.SetItemsProcessed(state.iterations() * int64_t{cols} * rows);
}

// An 8-bit mask: ours beside one-band gaussblur. Arguments: sigma x 100, threads.
void BM_GaussBlurBox8(benchmark::State& state) {
  ThreadScope threads(int(state.range(1)));
  Blur8 img;
  for (auto _ : state) {
    state.PauseTiming();
    img.Resize(kSide, kSide);
    for (int r = 0; r < img.Rows(); ++r) {
      for (int c = 0; c < img.Columns(); ++c) img.SetTileColor(c, r, kelm::TBpp8{uint8_t((c + r) % 2 == 0 ? 255 : 0)});
    }
    kelm::CFilterInfo info;
    info.Set(img, nullptr);
    state.ResumeTiming();
    kelm::GaussBlurBox(&info, img, Sigma(state));
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
}

void BM_VipsGaussBlur8(benchmark::State& state) {
  ThreadScope threads(int(state.range(1)));
  std::vector<uint8_t> grey(size_t(kSide) * kSide);
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = ((i % kSide) / 128 + (i / kSide) / 128) % 2 == 0 ? 255 : 0;
  for (auto _ : state) {
    VipsImage* in = vips_image_new_from_memory(grey.data(), grey.size(), kSide, kSide, 1, VIPS_FORMAT_UCHAR);
    VipsImage* out = nullptr;
    vips_gaussblur(in, &out, Sigma(state), "precision", VIPS_PRECISION_INTEGER, nullptr);
    size_t size = 0;
    void* mem = vips_image_write_to_memory(out, &size);
    benchmark::DoNotOptimize(mem);
    g_free(mem);
    g_object_unref(out);
    g_object_unref(in);
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
}

void BM_FilterLevel32(benchmark::State& state) {
  const std::vector<uint8_t> bgra = velmio::bench::NoiseBgra(kSide, 7, false);
  Blur32 img;
  velmio::bench::LoadBgra(img, bgra, kSide);
  const kelm::CLevelTableInfo lv{0.1, 0.5, 0.9, 0.0, 1.0, 1.3};
  kelm::CFilterInfo info;
  info.Set(img, nullptr);
  for (auto _ : state) kelm::FilterLevel(&info, img, &lv, &lv, &lv);
  state.SetBytesProcessed(state.iterations() * int64_t{kSide} * kSide * 4);
}

void BM_VipsMapLut32(benchmark::State& state) {
  const std::vector<uint8_t> bgra = velmio::bench::NoiseBgra(kSide, 7, false);
  vips_concurrency_set(1);
  uint8_t table[256];
  const kelm::CLevelTableInfo lv{0.1, 0.5, 0.9, 0.0, 1.0, 1.3};
  kelm::CColorTable::MakeLevel(table, &lv);
  for (auto _ : state) {
    VipsImage* in = vips_image_new_from_memory(bgra.data(), bgra.size(), kSide, kSide, 4, VIPS_FORMAT_UCHAR);
    VipsImage* lut = vips_image_new_from_memory(table, 256, 256, 1, 1, VIPS_FORMAT_UCHAR);
    VipsImage* out = nullptr;
    vips_maplut(in, &out, lut, nullptr);
    size_t size = 0;
    void* mem = vips_image_write_to_memory(out, &size);
    benchmark::DoNotOptimize(mem);
    g_free(mem);
    g_object_unref(out);
    g_object_unref(lut);
    g_object_unref(in);
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kSide} * kSide * 4);
}

void BM_FilterLevelMemcpy(benchmark::State& state) { velmio::bench::MemcpyBytes(state, size_t{kSide} * kSide * 4); }

// Arguments: sigma x 100.
void BM_FilterUnsharpMask32(benchmark::State& state) {
  const int rows = UnsharpRows(state);
  const std::vector<uint8_t> bgra = velmio::bench::NoiseBgra(kSide, 7, false, rows);
  ThreadScope threads(1);
  Blur32 img;
  for (auto _ : state) {
    state.PauseTiming();
    velmio::bench::LoadBgra(img, bgra, kSide, rows);
    kelm::CFilterInfo info;
    info.Set(img, nullptr);
    state.ResumeTiming();
    kelm::FilterUnsharpMask(&info, img, Sigma(state), 100);
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kSide} * rows);
}

// The unsharp mask in vips operations: blur, subtract, scale, add back, cast.
void BM_VipsUnsharp32(benchmark::State& state) {
  const int rows = UnsharpRows(state);
  const std::vector<uint8_t> bgra = velmio::bench::NoiseBgra(kSide, 7, false, rows);
  ThreadScope threads(1);
  for (auto _ : state) {
    VipsImage* in = vips_image_new_from_memory(bgra.data(), bgra.size(), kSide, rows, 4, VIPS_FORMAT_UCHAR);
    VipsImage *blur = nullptr, *diff = nullptr, *scaled = nullptr, *sum = nullptr, *out = nullptr;
    vips_gaussblur(in, &blur, Sigma(state), nullptr);
    vips_subtract(in, blur, &diff, nullptr);
    vips_linear1(diff, &scaled, 1.0, 0.0, nullptr);
    vips_add(in, scaled, &sum, nullptr);
    vips_cast_uchar(sum, &out, nullptr);
    size_t size = 0;
    void* mem = vips_image_write_to_memory(out, &size);
    benchmark::DoNotOptimize(mem);
    g_free(mem);
    for (VipsImage* i : {out, sum, scaled, diff, blur, in}) g_object_unref(i);
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kSide} * rows);
}

// libvips starts once for the process, without its operation cache.
const bool kVipsReady = [] {
  if (VIPS_INIT("bench_kelm_filter") != 0) std::abort();
  vips_cache_set_max(0);
  return true;
}();

void BlurArgs(benchmark::internal::Benchmark* b) {
  for (int sigma : {100, 200, 400, 899, 900, 2000, 5000}) {
    for (int threads : {1, 2}) {
      for (int half : {0, 1}) b->Args({sigma, threads, half});
    }
  }
}

}  // namespace

BENCHMARK(BM_GaussBlurBox32)->Apply(BlurArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VipsGaussBlur32)->Apply(BlurArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GaussBlurBox8)->ArgsProduct({{200, 2000}, {1, 2}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VipsGaussBlur8)->ArgsProduct({{200, 2000}, {1, 2}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilterLevel32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VipsMapLut32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterLevelMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterUnsharpMask32)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VipsUnsharp32)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

VELMIO_COMPARE("BM_GaussBlurBox32/200/1/0/real_time", "BM_VipsGaussBlur32/200/1/0/real_time");
VELMIO_COMPARE("BM_GaussBlurBox32/2000/1/0/real_time", "BM_VipsGaussBlur32/2000/1/0/real_time");
VELMIO_COMPARE("BM_GaussBlurBox32/5000/2/1/real_time", "BM_VipsGaussBlur32/5000/2/1/real_time");
VELMIO_COMPARE("BM_GaussBlurBox8/200/1/real_time", "BM_VipsGaussBlur8/200/1/real_time");
VELMIO_COMPARE("BM_GaussBlurBox8/2000/1/real_time", "BM_VipsGaussBlur8/2000/1/real_time");
VELMIO_COMPARE("BM_FilterLevel32", "BM_VipsMapLut32");
VELMIO_COMPARE("BM_FilterLevel32", "BM_FilterLevelMemcpy");
VELMIO_COMPARE("BM_FilterUnsharpMask32/200/real_time", "BM_VipsUnsharp32/200/real_time");
VELMIO_COMPARE("BM_FilterUnsharpMask32/2000/real_time", "BM_VipsUnsharp32/2000/real_time");
