// The colour pass of one compositing slice, 4096 x 128 straight B, G, R, A pixels converted from
// Adobe RGB to sRGB, beside a bare cmsDoTransform of the same rows already packed as R, G, B
// (the Little CMS work alone, without reading and writing the pixels in place) and memcpy of the
// slice's bytes, in the same run.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "bench_compare.h"
#include "bench_memcpy.h"
#include "dizov/engine/engine_cms.h"
#include "kelm/image/img_32.h"

namespace {

constexpr int kW = 4096, kH = 128;
constexpr const char* kWorking = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
constexpr const char* kDisplay = "/usr/share/color/icc/sRGB.icc";

// A path that cannot be opened gives an empty vector and no exception, so a missing profile shows
// up only when the caller tries to open it.
std::vector<uint8_t> ReadAll(const char* path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), {});
}

// Unsigned arithmetic wraps modulo 2^32, so a fixed seed gives the same sequence on every run.
// From seed 1 the first value is 1664525 + 1013904223 = 1015568748.
uint32_t Next(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed;
}

void BM_CMSTransformAuto(benchmark::State& state) {
  const std::vector<uint8_t> working = ReadAll(kWorking);
  const std::vector<uint8_t> display = ReadAll(kDisplay);
  kelm::CDizovEngineCMS cms;
  if (!cms.OpenProfileRGB(working.data(), working.size()) ||
      !cms.OpenProfileDisp(display.data(), display.size())) {
    state.SkipWithError("profiles missing: install icc-profiles-free");
    return;
  }
  // Set up ahead of the loop, so that the preparation stays out of the measured time.
  cms.SetEnabled(true);
  cms.PrepareTransformAuto();
  kelm::CImage32 slice(kW, kH);
  uint32_t seed = 1;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) slice.PixelSetNC(x, y, kelm::TBpp32::FromValue(Next(seed)));
  }
  for (auto _ : state) {
    // The slice is not refilled between iterations: each pass works on the pixels the last one
    // left.
    cms.TransformAuto(&slice);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kW * kH);
}

void BM_CMSDoTransformRows(benchmark::State& state) {
  const std::vector<uint8_t> working = ReadAll(kWorking);
  const std::vector<uint8_t> display = ReadAll(kDisplay);
  cmsHPROFILE in = cmsOpenProfileFromMem(working.data(), cmsUInt32Number(working.size()));
  cmsHPROFILE out = cmsOpenProfileFromMem(display.data(), cmsUInt32Number(display.size()));
  if (in == nullptr || out == nullptr) {
    state.SkipWithError("profiles missing: install icc-profiles-free");
    return;
  }
  cmsHTRANSFORM t = cmsCreateTransform(in, TYPE_RGB_8, out, TYPE_RGB_8, INTENT_PERCEPTUAL,
                                       cmsFLAGS_BLACKPOINTCOMPENSATION);
  std::vector<uint8_t> src(size_t(kW) * kH * 3), dst(src.size());
  uint32_t seed = 1;
  // The top byte is taken because the low bits of such a generator repeat quickly, the lowest one
  // simply alternating. The first value, 1015568748, gives 60.
  for (uint8_t& b : src) b = uint8_t(Next(seed) >> 24);
  for (auto _ : state) {
    for (int y = 0; y < kH; ++y) {
      // Offsets are in bytes, three per pixel, but the last argument counts pixels. Row 127 starts
      // at byte 127 * 4096 * 3 = 1560576 of 1572864.
      cmsDoTransform(t, src.data() + size_t(y) * kW * 3, dst.data() + size_t(y) * kW * 3, kW);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kW * kH);
  cmsDeleteTransform(t);
  cmsCloseProfile(in);
  cmsCloseProfile(out);
}

void BM_CMSSliceMemcpy(benchmark::State& state) {
  // Four bytes per pixel here, 2097152 in all, against three in the packed rows.
  velmio::bench::MemcpyBytes(state, size_t(kW) * kH * 4);
}

}  // namespace

BENCHMARK(BM_CMSTransformAuto)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CMSDoTransformRows)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CMSSliceMemcpy)->Unit(benchmark::kMicrosecond)->UseRealTime();
// UseRealTime appends "/real_time" to the registered name, so these strings must change along with
// that setting.
VELMIO_COMPARE("BM_CMSTransformAuto/real_time", "BM_CMSDoTransformRows/real_time");
VELMIO_COMPARE("BM_CMSTransformAuto/real_time", "BM_CMSSliceMemcpy/real_time");
