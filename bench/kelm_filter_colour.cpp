// The colour filters, mosaic, noise and Perlin clouds on 4096 x 4096 layers (2048 x 2048 for the
// clouds) beside libvips doing comparable work in the same run, its window as in the blur
// benchmarks: from building the pipeline on an in-memory image to vips_image_write_to_memory
// returning, operation cache off, concurrency at our thread limit.
#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench_noise.h"
#include "kelm/base/run.h"
#include "kelm/filter/cloud_noise.h"
#include "kelm/filter/filter_channel.h"
#include "kelm/filter/filter_gradmap.h"
#include "kelm/filter/filter_hsv.h"
#include "kelm/filter/filter_mono.h"
#include "kelm/filter/filter_mosaic.h"

namespace {

// Times each image filter on a tiled layer and a libvips pipeline doing comparable work, both as
// Google Benchmark runs. Most benchmarks only supply a callable: ColourOurs runs it on a reloaded
// layer, ColourVips lets it build a pipeline, then writes the result to memory and drops the
// images. Both drivers take their pixels from the same noise call and hold a ColourThreads scope,
// so the two sides work under one thread limit. The two cloud benchmarks have no source layer and
// run their own loops. libvips has to be started before any of this, which the initialiser near
// the end does.
constexpr int kColourSide = 4096;
using Colour32 = kelm::CImageTile<kelm::CImage32, 128>;

// Holds the thread settings of both libraries for one benchmark run. These settings are
// process-wide, so two scopes with different limits must not overlap.
struct ColourThreads {
  // The flag is read in the initialiser list, before the body turns multithreading on; reading it
  // later would save true every time.
  explicit ColourThreads(int n) : multi(kelm::NMultiThread()) {
    kelm::NSetMaxThread(n);
    kelm::NSetMultiThread(true);
    vips_concurrency_set(n);
  }
  // The limit goes to 0 whatever it was before, while the flag gets its saved value back. The
  // libvips concurrency stays at n until the next scope sets it.
  ~ColourThreads() {
    kelm::NSetMaxThread(0);
    kelm::NSetMultiThread(multi);
  }
  bool multi;
};

// Ours: the kernel on a fresh copy of the layer each iteration (the copy outside the window).
template <class F>
void ColourOurs(benchmark::State& state, int threads, F&& filter) {
  const std::vector<uint8_t> bgra = velmio::bench::NoiseBgra(kColourSide, 11);
  ColourThreads scope(threads);
  Colour32 img;
  for (auto _ : state) {
    state.PauseTiming();
    // The filter changes img in place, so without this reload the second iteration would filter
    // the first one's output.
    velmio::bench::LoadBgra(img, bgra, kColourSide);
    kelm::CFilterInfo info;
    info.Set(img, nullptr);
    state.ResumeTiming();
    filter(&info, img);
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kColourSide} * kColourSide);
}

// libvips: build(in) returns the pipeline's output (and every image to drop afterwards).
template <class F>
void ColourVips(benchmark::State& state, int threads, F&& build) {
  const std::vector<uint8_t> bgra = velmio::bench::NoiseBgra(kColourSide, 11);
  ColourThreads scope(threads);
  for (auto _ : state) {
    // libvips does not copy this buffer, so bgra must outlive every image built on it; it does, as
    // the images are dropped within the iteration.
    VipsImage* in = vips_image_new_from_memory(bgra.data(), bgra.size(), kColourSide, kColourSide, 4, VIPS_FORMAT_UCHAR);
    std::vector<VipsImage*> keep{in};
    // build must put each image it makes into keep exactly once, the returned one included: one
    // left out leaks, one added twice is unreferenced twice.
    VipsImage* out = build(in, keep);
    size_t size = 0;
    // libvips evaluates on demand: the calls in build mostly just link operations, and the pixels
    // are computed here.
    void* mem = vips_image_write_to_memory(out, &size);
    benchmark::DoNotOptimize(mem);
    g_free(mem);
    // Last in, first out: results are dropped before the images they were made from, and the
    // source, first in keep, goes last.
    for (auto it = keep.rbegin(); it != keep.rend(); ++it) g_object_unref(*it);
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kColourSide} * kColourSide);
}

// Hands the reference to keep and returns the same pointer, so that an image can be registered and
// used in one expression.
VipsImage* ColourKeep(std::vector<VipsImage*>& keep, VipsImage* i) {
  keep.push_back(i);
  return i;
}

// sRGB -> HSV -> sRGB on the colour bands, alpha joined back.
VipsImage* ColourVipsHsv(VipsImage* in, std::vector<VipsImage*>& keep) {
  VipsImage *rgb = nullptr, *alpha = nullptr, *hsv = nullptr, *back = nullptr, *out = nullptr;
  vips_extract_band(in, &rgb, 0, "n", 3, nullptr);
  vips_extract_band(in, &alpha, 3, nullptr);
  ColourKeep(keep, rgb);
  ColourKeep(keep, alpha);
  // An image made from raw memory has no colour space of its own; the tag tells vips_colourspace
  // what it converts from.
  rgb->Type = VIPS_INTERPRETATION_sRGB;
  vips_colourspace(rgb, &hsv, VIPS_INTERPRETATION_HSV, nullptr);
  ColourKeep(keep, hsv);
  vips_colourspace(hsv, &back, VIPS_INTERPRETATION_sRGB, nullptr);
  ColourKeep(keep, back);
  vips_bandjoin2(back, alpha, &out, nullptr);
  return ColourKeep(keep, out);
}

// Leaves alpha out and yields a single band, which also serves as the index into the gradient
// table.
VipsImage* ColourVipsGrey(VipsImage* in, std::vector<VipsImage*>& keep) {
  VipsImage *rgb = nullptr, *grey = nullptr;
  vips_extract_band(in, &rgb, 0, "n", 3, nullptr);
  ColourKeep(keep, rgb);
  rgb->Type = VIPS_INTERPRETATION_sRGB;
  vips_colourspace(rgb, &grey, VIPS_INTERPRETATION_B_W, nullptr);
  return ColourKeep(keep, grey);
}

void BM_FilterHSV32(benchmark::State& state) {
  ColourOurs(state, int(state.range(0)),
             [](const kelm::CFilterInfo* i, Colour32& m) { kelm::FilterHSV(i, m, 40, 1.2, 0.9); });
}
void BM_FilterHLS2_32(benchmark::State& state) {
  ColourOurs(state, int(state.range(0)),
             [](const kelm::CFilterInfo* i, Colour32& m) { kelm::FilterHLS2(i, m, 40, 1.2, 0.9); });
}
void BM_VipsHsvRoundTrip32(benchmark::State& state) { ColourVips(state, int(state.range(0)), ColourVipsHsv); }

kelm::CGradMapMaker ColourRamp() {
  kelm::CGradMapMaker ramp;
  ramp.AddAnchor(kelm::CGradMapMaker::fore, 1.0, kelm::CGradMapMaker::linear, 0.0);
  ramp.AddAnchor(kelm::CGradMapMaker::bg, 1.0, kelm::CGradMapMaker::linear, 1.0);
  return ramp;
}

void BM_FilterGradmap32(benchmark::State& state) {
  const kelm::CGradMapMaker ramp = ColourRamp();
  ColourOurs(state, int(state.range(0)), [&](const kelm::CFilterInfo* i, Colour32& m) {
    kelm::FilterGradmap(i, m, &ramp, kelm::TBpp32{0, 0, 0, 255}, kelm::TBpp32{255, 128, 0, 255});
  });
}
void BM_VipsGradmap32(benchmark::State& state) {
  // One row of 256 entries with three interleaved bands: grey 200 becomes 200, 100, 0.
  std::vector<uint8_t> lut(256 * 3);
  for (int i = 0; i < 256; ++i) {
    lut[size_t(i) * 3] = uint8_t(i);
    lut[size_t(i) * 3 + 1] = uint8_t(i / 2);
    lut[size_t(i) * 3 + 2] = 0;
  }
  ColourVips(state, int(state.range(0)), [&](VipsImage* in, std::vector<VipsImage*>& keep) {
    VipsImage* grey = ColourVipsGrey(in, keep);
    VipsImage* table = ColourKeep(keep, vips_image_new_from_memory(lut.data(), lut.size(), 256, 1, 3, VIPS_FORMAT_UCHAR));
    VipsImage* out = nullptr;
    // A one-band image through a three-band table gives three bands, so this output has no alpha.
    vips_maplut(grey, &out, table, nullptr);
    return ColourKeep(keep, out);
  });
}

void BM_FilterChannelOp32(benchmark::State& state) {
  ColourOurs(state, int(state.range(0)),
             [](const kelm::CFilterInfo* i, Colour32& m) { kelm::FilterChannelOp(i, m, 0, 3, 2, 1); });
}
void BM_VipsRecomb32(benchmark::State& state) {
  // Each row makes one output band from the four input bands. Bands 0 and 2 change places: 10, 20,
  // 30, 255 becomes 30, 20, 10, 255.
  const double swap[16] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
  ColourVips(state, int(state.range(0)), [&](VipsImage* in, std::vector<VipsImage*>& keep) {
    VipsImage* m = ColourKeep(keep, vips_image_new_matrix_from_array(4, 4, swap, 16));
    VipsImage *f = nullptr, *out = nullptr;
    vips_recomb(in, &f, m, nullptr);
    ColourKeep(keep, f);
    // vips_recomb gives float bands for 8-bit input; the cast brings them back to bytes.
    vips_cast_uchar(f, &out, nullptr);
    return ColourKeep(keep, out);
  });
}

void BM_FilterMonoY32(benchmark::State& state) {
  ColourOurs(state, 1, [](const kelm::CFilterInfo* i, Colour32& m) { kelm::FilterMonoY(i, m); });
}
void BM_VipsMono32(benchmark::State& state) { ColourVips(state, 1, ColourVipsGrey); }

void BM_FilterMosaic32(benchmark::State& state) {
  Colour32 dst;
  ColourOurs(state, 1, [&](const kelm::CFilterInfo* i, Colour32& m) {
    // This runs inside the timed window. dst lives outside the lambda, so it is kept from one
    // iteration to the next.
    dst.Resize(kColourSide, kColourSide);
    kelm::FilterMosaic(i, m, dst, 8, 8, 1);
  });
}
void BM_VipsMosaic32(benchmark::State& state) {
  ColourVips(state, 1, [](VipsImage* in, std::vector<VipsImage*>& keep) {
    VipsImage *small = nullptr, *out = nullptr;
    // Averages 8 x 8 blocks down to 512 x 512; the zoom then repeats each pixel 8 x 8 times. 4096
    // divides by 8 exactly, so the full size comes back.
    vips_shrink(in, &small, 8, 8, nullptr);
    ColourKeep(keep, small);
    vips_zoom(small, &out, 8, 8, nullptr);
    return ColourKeep(keep, out);
  });
}

void BM_FilterNoise32(benchmark::State& state) {
  // Called once per run, ahead of the timed loop, not once per iteration.
  kelm::NoiseSeed(1);
  ColourOurs(state, 1, [](const kelm::CFilterInfo* i, Colour32& m) { kelm::FilterNoise(i, m, 0.1, 0); });
}
void BM_VipsNoise32(benchmark::State& state) {
  ColourVips(state, 1, [](VipsImage* in, std::vector<VipsImage*>& keep) {
    VipsImage *noise = nullptr, *sum = nullptr, *out = nullptr;
    vips_gaussnoise(&noise, kColourSide, kColourSide, "sigma", 10.0, "mean", 0.0, nullptr);
    ColourKeep(keep, noise);
    // The one-band noise is added to all four bands, alpha included. The sum is float, and the
    // cast below clips it: 250 + 12 ends as 255.
    vips_add(in, noise, &sum, nullptr);
    ColourKeep(keep, sum);
    vips_cast_uchar(sum, &out, nullptr);
    return ColourKeep(keep, out);
  });
}

constexpr int kCloudSide = 2048;

void BM_PerlinCloud32(benchmark::State& state) {
  ColourThreads scope(1);
  Colour32 img;
  img.Resize(kCloudSide, kCloudSide);
  kelm::CPerlinNoiseInfo s;
  s.SetCloud();
  // img is not reloaded here, so each later iteration draws over the previous clouds.
  for (auto _ : state) {
    kelm::CFilterInfo info;
    info.Set(img, nullptr);
    kelm::PerlinNoise32(&info, img, kelm::TBpp32{255, 255, 255, 255}, kelm::TBpp32{0, 0, 0, 255}, &s);
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kCloudSide} * kCloudSide);
}
void BM_VipsPerlin(benchmark::State& state) {
  ColourThreads scope(1);
  for (auto _ : state) {
    VipsImage *noise = nullptr, *out = nullptr;
    vips_perlin(&noise, kCloudSide, kCloudSide, "uchar", TRUE, nullptr);
    // Adds a constant 255 as a second band, so the written result is two bytes a pixel.
    vips_bandjoin_const1(noise, &out, 255, nullptr);
    size_t size = 0;
    void* mem = vips_image_write_to_memory(out, &size);
    benchmark::DoNotOptimize(mem);
    g_free(mem);
    g_object_unref(out);
    g_object_unref(noise);
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kCloudSide} * kCloudSide);
}

// Runs during static initialisation, before main starts any benchmark. With the cache at 0, an
// identical pipeline is computed anew in each iteration instead of being answered from an earlier
// result.
const bool kColourVipsReady = [] {
  if (VIPS_INIT("bench_kelm_filter") != 0) std::abort();
  vips_cache_set_max(0);
  return true;
}();

}  // namespace

// The Arg values are the thread counts read through range(0). Real time is used because the
// calling thread's CPU time would miss work done on other threads.
BENCHMARK(BM_FilterHSV32)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilterHLS2_32)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VipsHsvRoundTrip32)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilterGradmap32)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VipsGradmap32)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilterChannelOp32)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VipsRecomb32)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
// From here on no Arg is given: these bodies fix one thread themselves and must not read range(0).
BENCHMARK(BM_FilterMonoY32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VipsMono32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilterMosaic32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VipsMosaic32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilterNoise32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VipsNoise32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PerlinCloud32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VipsPerlin)->Unit(benchmark::kMillisecond)->UseRealTime();
