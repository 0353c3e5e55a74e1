// The 8-bit per-pixel blend functions in a row loop of 4096 pixels, per blend mode, beside
// pixman's compositing of the same mode on the same data and beside memcpy of the row.
// Every iteration first restores the destination row (a 16 KB memcpy, in all three), so that
// each mode sees the same pixels every time instead of converging to black or white.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_compare.h"
#include "kelm/pixel/pixel_blend.h"

namespace {

using kelm::TBpp32;
using PixelFn = void (*)(TBpp32*, const TBpp32*, unsigned char);
using RowFn = void (*)(TBpp32*, const TBpp32*, int, unsigned char);

constexpr int kWidth = 4096;

// The loop a plain kernel runs; F is a template argument, so it inlines into the loop.
template <PixelFn F>
void Row(TBpp32* d, const TBpp32* s, int n, unsigned char op) {
  for (int i = 0; i < n; ++i) F(d + i, s + i, op);
}

struct ModeEntry {
  const char* name;
  RowFn plain, da;
  int pixmanOp;  // -1: pixman has no such operator
};

#define ROWS(Name) Row<kelm::PixelSet##Name>, Row<kelm::PixelSet##Name##DA>

// Indexed by the layer blend mode number (0 is pass-through, blended as normal).
const ModeEntry kModes[] = {
    {"through", Row<kelm::PixelSet>, Row<kelm::PixelSetDA>, PIXMAN_OP_OVER},
    {"normal", Row<kelm::PixelSet>, Row<kelm::PixelSetDA>, PIXMAN_OP_OVER},
    {"mul", ROWS(Mul), PIXMAN_OP_MULTIPLY},
    {"add", ROWS(Add), -1},
    {"add2", ROWS(Add2), -1},
    {"sub", ROWS(Sub), -1},
    {"inverse", ROWS(Inv), -1},
    {"div", ROWS(Div), -1},
    {"overlay", ROWS(Overlay), PIXMAN_OP_OVERLAY},
    {"screen", ROWS(Screen), PIXMAN_OP_SCREEN},
    {"light", ROWS(Light), PIXMAN_OP_LIGHTEN},
    {"dark", ROWS(Dark), PIXMAN_OP_DARKEN},
    {"diff", ROWS(Diff), PIXMAN_OP_DIFFERENCE},
    {"exclusion", ROWS(Exclusion), PIXMAN_OP_EXCLUSION},
    {"dodge", ROWS(Dodge), PIXMAN_OP_COLOR_DODGE},
    {"burn", ROWS(Burn), PIXMAN_OP_COLOR_BURN},
    {"ldodge", ROWS(DodgeLinear), PIXMAN_OP_ADD},  // saturating add, the same on opaque pixels
    {"lburn", ROWS(BurnLinear), -1},
    {"softlight", ROWS(SoftLight), PIXMAN_OP_SOFT_LIGHT},
    {"hardlight", ROWS(HardLight), PIXMAN_OP_HARD_LIGHT},
    {"hue", ROWS(HslHue), PIXMAN_OP_HSL_HUE},
    {"saturation", ROWS(HslSaturation), PIXMAN_OP_HSL_SATURATION},
    {"color", ROWS(HslColor), PIXMAN_OP_HSL_COLOR},
    {"luminosity", ROWS(HslLuminosity), PIXMAN_OP_HSL_LUMINOSITY},
    {"hardmix", ROWS(Hardmix), -1},
};
constexpr int kModeCount = int(sizeof kModes / sizeof kModes[0]);

#undef ROWS

// Random colours; source alpha spread over 0..255 with a share of opaque pixels; the plain
// destination opaque, the DA destination with random alpha.
struct Data {
  std::vector<TBpp32> src, dstOpaque, dstAlpha, work;
  Data() : src(kWidth), dstOpaque(kWidth), dstAlpha(kWidth), work(kWidth) {
    std::mt19937 rng(42);
    for (int i = 0; i < kWidth; ++i) {
      src[i] = TBpp32::FromValue(rng());
      if (i % 3 == 0) src[i].a = 255;
      dstOpaque[i] = TBpp32::FromValue(rng() | 0xFF000000u);
      dstAlpha[i] = TBpp32::FromValue(rng());
    }
  }
};

Data& Shared() {
  static Data data;
  return data;
}

void RunOurs(benchmark::State& state, bool da) {
  const ModeEntry& m = kModes[state.range(0)];
  Data& data = Shared();
  const std::vector<TBpp32>& base = da ? data.dstAlpha : data.dstOpaque;
  const RowFn row = da ? m.da : m.plain;
  for (auto _ : state) {
    std::memcpy(data.work.data(), base.data(), kWidth * sizeof(TBpp32));
    row(data.work.data(), data.src.data(), kWidth, 255);
    benchmark::DoNotOptimize(data.work.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth);
  state.SetLabel(m.name);
}

void BM_PixelSet(benchmark::State& state) { RunOurs(state, false); }
void BM_PixelSetDA(benchmark::State& state) { RunOurs(state, true); }

void RunPixman(benchmark::State& state, bool da) {
  const ModeEntry& m = kModes[state.range(0)];
  Data& data = Shared();
  const std::vector<TBpp32>& base = da ? data.dstAlpha : data.dstOpaque;
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, 1,
                                               reinterpret_cast<uint32_t*>(data.src.data()), kWidth * 4);
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, 1,
                                               reinterpret_cast<uint32_t*>(data.work.data()), kWidth * 4);
  for (auto _ : state) {
    std::memcpy(data.work.data(), base.data(), kWidth * sizeof(TBpp32));
    pixman_image_composite32(pixman_op_t(m.pixmanOp), s, nullptr, d, 0, 0, 0, 0, 0, 0, kWidth, 1);
    benchmark::DoNotOptimize(data.work.data());
    benchmark::ClobberMemory();
  }
  pixman_image_unref(s);
  pixman_image_unref(d);
  state.SetItemsProcessed(state.iterations() * kWidth);
  state.SetLabel(m.name);
}

void BM_Pixman(benchmark::State& state) { RunPixman(state, false); }
void BM_PixmanDA(benchmark::State& state) { RunPixman(state, true); }

// The physical limit: copying the row, counted in the same pixels.
void BM_Memcpy(benchmark::State& state) {
  Data& data = Shared();
  for (auto _ : state) {
    std::memcpy(data.work.data(), data.dstOpaque.data(), kWidth * sizeof(TBpp32));
    benchmark::DoNotOptimize(data.work.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth);
}

void PixmanModes(benchmark::internal::Benchmark* b) {
  for (int i = 1; i < kModeCount; ++i)
    if (kModes[i].pixmanOp >= 0) b->Arg(i);
}

BENCHMARK(BM_PixelSet)->DenseRange(1, kModeCount - 1);
BENCHMARK(BM_Pixman)->Apply(PixmanModes);
BENCHMARK(BM_PixelSetDA)->DenseRange(1, kModeCount - 1);
BENCHMARK(BM_PixmanDA)->Apply(PixmanModes);
BENCHMARK(BM_Memcpy);

// Ratios: each mode against pixman's operator where there is one, and against memcpy.
struct Pairs {
  Pairs() {
    for (int i = 1; i < kModeCount; ++i) {
      const std::string n = std::to_string(i);
      if (kModes[i].pixmanOp >= 0) {
        velmio::bench::Compare("BM_PixelSet/" + n, "BM_Pixman/" + n);
        velmio::bench::Compare("BM_PixelSetDA/" + n, "BM_PixmanDA/" + n);
      }
    }
    for (int i = 1; i < kModeCount; ++i) {
      const std::string n = std::to_string(i);
      velmio::bench::Compare("BM_PixelSet/" + n, "BM_Memcpy");
      velmio::bench::Compare("BM_PixelSetDA/" + n, "BM_Memcpy");
    }
  }
} pairs;


}  // namespace
