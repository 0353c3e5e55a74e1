// The 8-bit per-pixel blend functions in a row loop of 4096 pixels, per blend mode, beside
// pixman's compositing of the same mode on the same data and beside memcpy of the row; and the
// row kernels that layers composite with (CBlt32's BLT_<mode> and BLT_<mode>_DA, BM_BltMode and
// BM_BltModeDA), which run vector blocks for the common modes and the per-pixel functions for
// the rest. The DA kernel takes the plain function where the destination is opaque and copies
// the source where it is transparent; on this data (random destination alpha) nearly every
// pixel takes the DA formula, as in the per-pixel loop. The normal DA kernel is the 32-bit
// NormalDA row (kelm_pixel_blt32.cpp), whose straight-alpha colour needs a division per channel
// that pixman's premultiplied OVER does not.
// Every iteration first restores the destination row (a 16 KB memcpy, in all three), so that
// each mode sees the same pixels every time instead of converging to black or white. The rows
// sit in one block, each on a 64-byte boundary and a cache line more than 16 KB after the last:
// as four separate vectors the DA rows' copy ran from a row 16 bytes past a multiple of 4 KB
// before its target, where this machine's string copy takes 6 to 10 us instead of 0.3, by an
// amount that changed with the kernel run before it (so the two sides of a pair paid unequally).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_compare.h"
#include "kelm/pixel/blt_src32.h"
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
  kelm::TBltType type, typeDA;
};

#define ROWS(Name) Row<kelm::PixelSet##Name>, Row<kelm::PixelSet##Name##DA>
#define TYPES(Type) kelm::BLT_##Type, kelm::BLT_##Type##_DA

// Indexed by the layer blend mode number (0 is pass-through, blended as normal).
const ModeEntry kModes[] = {
    {"through", Row<kelm::PixelSet>, Row<kelm::PixelSetDA>, PIXMAN_OP_OVER, TYPES(NORMAL)},
    {"normal", Row<kelm::PixelSet>, Row<kelm::PixelSetDA>, PIXMAN_OP_OVER, TYPES(NORMAL)},
    {"mul", ROWS(Mul), PIXMAN_OP_MULTIPLY, TYPES(MUL)},
    {"add", ROWS(Add), -1, TYPES(ADD)},
    {"add2", ROWS(Add2), -1, TYPES(ADD2)},
    {"sub", ROWS(Sub), -1, TYPES(SUB)},
    {"inverse", ROWS(Inv), -1, TYPES(INV)},
    {"div", ROWS(Div), -1, TYPES(DIV)},
    {"overlay", ROWS(Overlay), PIXMAN_OP_OVERLAY, TYPES(OVERLAY)},
    {"screen", ROWS(Screen), PIXMAN_OP_SCREEN, TYPES(SCREEN)},
    {"light", ROWS(Light), PIXMAN_OP_LIGHTEN, TYPES(LIGHT)},
    {"dark", ROWS(Dark), PIXMAN_OP_DARKEN, TYPES(DARK)},
    {"diff", ROWS(Diff), PIXMAN_OP_DIFFERENCE, TYPES(DIFF)},
    {"exclusion", ROWS(Exclusion), PIXMAN_OP_EXCLUSION, TYPES(EXCLUSION)},
    {"dodge", ROWS(Dodge), PIXMAN_OP_COLOR_DODGE, TYPES(DODGE)},
    {"burn", ROWS(Burn), PIXMAN_OP_COLOR_BURN, TYPES(BURN)},
    // Saturating add, the same on opaque pixels.
    {"ldodge", ROWS(DodgeLinear), PIXMAN_OP_ADD, TYPES(DODGE_LINEAR)},
    {"lburn", ROWS(BurnLinear), -1, TYPES(BURN_LINEAR)},
    {"softlight", ROWS(SoftLight), PIXMAN_OP_SOFT_LIGHT, TYPES(SOFT_LIGHT)},
    {"hardlight", ROWS(HardLight), PIXMAN_OP_HARD_LIGHT, TYPES(HARD_LIGHT)},
    {"hue", ROWS(HslHue), PIXMAN_OP_HSL_HUE, TYPES(HSL_HUE)},
    {"saturation", ROWS(HslSaturation), PIXMAN_OP_HSL_SATURATION, TYPES(HSL_SATURATION)},
    {"color", ROWS(HslColor), PIXMAN_OP_HSL_COLOR, TYPES(HSL_COLOR)},
    {"luminosity", ROWS(HslLuminosity), PIXMAN_OP_HSL_LUMINOSITY, TYPES(HSL_LUMINOSITY)},
    {"hardmix", ROWS(Hardmix), -1, TYPES(HARDMIX)},
};
constexpr int kModeCount = int(sizeof kModes / sizeof kModes[0]);

#undef ROWS
#undef TYPES

// Random colours; source alpha spread over 0..255 with a share of opaque pixels; the plain
// destination opaque, the DA destination with random alpha.
struct Data {
  static constexpr size_t kStride = kWidth + 16;  // pixels from one row to the next
  std::vector<TBpp32> block;
  TBpp32 *src, *dstOpaque, *dstAlpha, *work;
  Data(const Data&) = delete;
  Data& operator=(const Data&) = delete;
  Data() : block(4 * kStride + 16) {
    TBpp32* p = block.data();
    p += (64 - reinterpret_cast<uintptr_t>(p) % 64) % 64 / sizeof(TBpp32);
    src = p;
    dstOpaque = p + kStride;
    dstAlpha = p + 2 * kStride;
    work = p + 3 * kStride;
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
  const TBpp32* base = da ? data.dstAlpha : data.dstOpaque;
  const RowFn row = da ? m.da : m.plain;
  for (auto _ : state) {
    std::memcpy(data.work, base, kWidth * sizeof(TBpp32));
    row(data.work, data.src, kWidth, 255);
    benchmark::DoNotOptimize(data.work);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth);
  state.SetLabel(m.name);
}

void BM_PixelSet(benchmark::State& state) { RunOurs(state, false); }
void BM_PixelSetDA(benchmark::State& state) { RunOurs(state, true); }

// The row kernel of the mode, at full opacity, on the same data.
void RunKernel(benchmark::State& state, bool da) {
  const ModeEntry& m = kModes[state.range(0)];
  Data& data = Shared();
  const TBpp32* base = da ? data.dstAlpha : data.dstOpaque;
  kelm::CBltInfo<TBpp32> info;
  info.type = da ? m.typeDA : m.type;
  const auto kernel = kelm::CBlt32::GetFunc32(&info);
  for (auto _ : state) {
    std::memcpy(data.work, base, kWidth * sizeof(TBpp32));
    kernel(&info, data.work, data.src, kWidth);
    benchmark::DoNotOptimize(data.work);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth);
  state.SetLabel(m.name);
}

void BM_BltMode(benchmark::State& state) { RunKernel(state, false); }
void BM_BltModeDA(benchmark::State& state) { RunKernel(state, true); }

void RunPixman(benchmark::State& state, bool da) {
  const ModeEntry& m = kModes[state.range(0)];
  Data& data = Shared();
  const TBpp32* base = da ? data.dstAlpha : data.dstOpaque;
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, 1,
                                               reinterpret_cast<uint32_t*>(data.src), kWidth * 4);
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, 1,
                                               reinterpret_cast<uint32_t*>(data.work), kWidth * 4);
  for (auto _ : state) {
    std::memcpy(data.work, base, kWidth * sizeof(TBpp32));
    pixman_image_composite32(pixman_op_t(m.pixmanOp), s, nullptr, d, 0, 0, 0, 0, 0, 0, kWidth, 1);
    benchmark::DoNotOptimize(data.work);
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
    std::memcpy(data.work, data.dstOpaque, kWidth * sizeof(TBpp32));
    benchmark::DoNotOptimize(data.work);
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
BENCHMARK(BM_BltMode)->DenseRange(1, kModeCount - 1);
BENCHMARK(BM_BltModeDA)->DenseRange(1, kModeCount - 1);
BENCHMARK(BM_Memcpy);

// Ratios: each mode against pixman's operator where there is one, and against memcpy.
struct Pairs {
  Pairs() {
    for (int i = 1; i < kModeCount; ++i) {
      const std::string n = std::to_string(i);
      if (kModes[i].pixmanOp >= 0) {
        velmio::bench::Compare("BM_PixelSet/" + n, "BM_Pixman/" + n);
        velmio::bench::Compare("BM_PixelSetDA/" + n, "BM_PixmanDA/" + n);
        velmio::bench::Compare("BM_BltMode/" + n, "BM_Pixman/" + n);
        velmio::bench::Compare("BM_BltModeDA/" + n, "BM_PixmanDA/" + n);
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
