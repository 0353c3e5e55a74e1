// Row kernels of 64-bit, 16-bit and 1-bit sources beside memcpy of the same rows and pixman's
// OVER. pixman 0.42 has no 16-bit-per-channel format, so its OVER runs on a8r8g8b8 rows of the
// same pixel count (half the bytes, and premultiplied alpha: a reference of the work, not of the
// result).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench/bench_compare.h"
#include "kelm/pixel/blt_dispatch.h"
#include "kelm/pixel/blt_src1.h"
#include "kelm/pixel/blt_src16.h"
#include "kelm/pixel/blt_src64.h"
#include "kelm/pixel/pixel_blend.h"

namespace kelm {
namespace {

constexpr int kWidth = 16384;  // one 128 x 128 tile

// Layer-like alpha: runs of transparent, opaque and antialiased pixels.
template <class Set>
void FillRuns(std::mt19937& rng, int n, Set set) {
  for (int i = 0; i < n;) {
    const int len = 1 + int(rng() % 64);
    const int kind = int(rng() % 5);  // 0-1 transparent, 2-3 opaque, 4 partial
    for (int j = 0; j < len && i < n; ++j, ++i) set(i, kind);
  }
}

struct Data {
  std::vector<TBpp64> src64, dst64, work64;
  std::vector<TBpp16> src16;
  std::vector<uint32_t> src32, dst32, work32;
  std::vector<uint8_t> bitsA, bitsB;
  Data() : src64(kWidth), dst64(kWidth), work64(kWidth), src16(kWidth), src32(kWidth), dst32(kWidth),
           work32(kWidth), bitsA(kWidth / 8 + 8), bitsB(kWidth / 8 + 8) {
    std::mt19937 rng(1);
    FillRuns(rng, kWidth, [&](int i, int kind) {
      const uint16_t a = kind < 2 ? 0 : kind < 4 ? 65535 : uint16_t(rng());
      src64[i] = TBpp64{uint16_t(rng()), uint16_t(rng()), uint16_t(rng()), a};
      src16[i].v = a;
      // pixman's a8r8g8b8 is premultiplied: keep the colour under the alpha.
      const uint32_t a8 = a >> 8;
      src32[i] = a8 << 24 | (rng() % (a8 + 1)) << 16 | (rng() % (a8 + 1)) << 8 | (rng() % (a8 + 1));
    });
    for (int i = 0; i < kWidth; ++i) {
      dst64[i] = TBpp64{uint16_t(rng()), uint16_t(rng()), uint16_t(rng()), 65535};
      dst32[i] = 0xFF000000u | (rng() & 0xFFFFFF);
    }
    for (auto& b : bitsA) b = uint8_t(rng());
    for (auto& b : bitsB) b = uint8_t(rng());
  }
};

Data& Shared() {
  static Data d;
  return d;
}

// Onto an opaque destination the result does not drift from one iteration to the next, so the
// row is composited in place without a restore copy.
void RunOver64(benchmark::State& state, TBltType type, bool wrapper) {
  Data& data = Shared();
  data.work64 = data.dst64;
  CBltInfo<TBpp64> info;
  info.type = type;
  info.opacity = uint16_t(state.range(0));
  const auto fn = GetBltFunc(&info, data.src64.data());
  for (auto _ : state) {
    if (wrapper) {
      CBlt64::Blend(&PixelSet, &info, data.work64.data(), data.src64.data(), kWidth);
    } else {
      fn(&info, data.work64.data(), data.src64.data(), kWidth);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth);
  state.SetBytesProcessed(state.iterations() * kWidth * int64_t{sizeof(TBpp64)});
}

void BM_Over64(benchmark::State& state) { RunOver64(state, BLT_NORMAL_DA, false); }
void BM_Over64Scalar(benchmark::State& state) {
  Data& data = Shared();
  data.work64 = data.dst64;
  CBltInfo<TBpp64> info;
  info.type = BLT_NORMAL_DA;
  info.opacity = uint16_t(state.range(0));
  for (auto _ : state) {
    CBlt64::NormalDAScalar(&info, data.work64.data(), data.src64.data(), kWidth);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth);
  state.SetBytesProcessed(state.iterations() * kWidth * int64_t{sizeof(TBpp64)});
}
// The runtime-pointer Blend wrapper with the normal per-pixel function.
void BM_Blend64Wrapper(benchmark::State& state) { RunOver64(state, BLT_NORMAL, true); }

void BM_Over16To64(benchmark::State& state) {
  Data& data = Shared();
  data.work64 = data.dst64;
  CBltInfo<TBpp64> info;
  info.type = BLT_NORMAL_DA;
  info.color = TBpp64{1000, 20000, 50000, 65535};
  info.opacity = uint16_t(state.range(0));
  const auto fn = GetBltFunc(&info, data.src16.data());
  for (auto _ : state) {
    fn(&info, data.work64.data(), data.src16.data(), kWidth);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth);
  state.SetBytesProcessed(state.iterations() * kWidth * int64_t{sizeof(TBpp64)});
}

void BM_Memcpy64(benchmark::State& state) {
  Data& data = Shared();
  for (auto _ : state) {
    std::memcpy(data.work64.data(), data.src64.data(), kWidth * sizeof(TBpp64));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth);
  state.SetBytesProcessed(state.iterations() * kWidth * int64_t{sizeof(TBpp64)});
}

// The same over on rows far larger than the caches, where memcpy shows the memory bound.
constexpr int kLarge = 1 << 22;  // 32 MiB of pixels a row

// memcpy writes a buffer of its own: copying the source's layer-like alphas into the over's
// opaque destination gave the over, in whichever repetitions ran after a copy, partial
// destinations to divide by (2-3 times the time) until its own passes made them opaque again.
struct LargeData {
  std::vector<TBpp64> src, dst, copy;
  LargeData() : src(kLarge), dst(kLarge), copy(kLarge) {
    const Data& d = Shared();
    for (int i = 0; i < kLarge; ++i) {
      src[i] = d.src64[i % kWidth];
      dst[i] = d.dst64[(i * 7) % kWidth];
    }
  }
};

LargeData& SharedLarge() {
  static LargeData d;
  return d;
}

void BM_Over64Large(benchmark::State& state) {
  LargeData& data = SharedLarge();
  CBltInfo<TBpp64> info;
  info.type = BLT_NORMAL_DA;
  const auto fn = GetBltFunc(&info, data.src.data());
  for (auto _ : state) {
    fn(&info, data.dst.data(), data.src.data(), kLarge);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kLarge);
  state.SetBytesProcessed(state.iterations() * kLarge * int64_t{sizeof(TBpp64)});
}

void BM_Memcpy64Large(benchmark::State& state) {
  LargeData& data = SharedLarge();
  for (auto _ : state) {
    std::memcpy(data.copy.data(), data.src.data(), kLarge * sizeof(TBpp64));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kLarge);
  state.SetBytesProcessed(state.iterations() * kLarge * int64_t{sizeof(TBpp64)});
}

void BM_PixmanOver32(benchmark::State& state) {
  Data& data = Shared();
  data.work32 = data.dst32;
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, 1, data.src32.data(), kWidth * 4);
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, 1, data.work32.data(), kWidth * 4);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, kWidth, 1);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(s);
  pixman_image_unref(d);
  state.SetItemsProcessed(state.iterations() * kWidth);
  // Counted as the 64-bit bytes of the same pixel count, so that the ratio compares pixel rates.
  state.SetBytesProcessed(state.iterations() * kWidth * int64_t{sizeof(TBpp64)});
}

// 1-bit runs: a whole row of bits or-ed at an odd offset, and copied.
void RunBits(benchmark::State& state, TBltType type) {
  Data& data = Shared();
  CBltInfo<TBpp1> info;
  info.type = type;
  auto* src = reinterpret_cast<const TBpp1*>(data.bitsA.data());
  auto* dst = reinterpret_cast<TBpp1*>(data.bitsB.data());
  for (auto _ : state) {
    Blt(&info, src, 3, dst, 5, kWidth);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth);
  state.SetBytesProcessed(state.iterations() * kWidth / 8);
}
void BM_Bits1Or(benchmark::State& state) { RunBits(state, BLT_OR); }
void BM_Bits1Copy(benchmark::State& state) { RunBits(state, BLT_COPY); }
void BM_Memcpy1(benchmark::State& state) {
  Data& data = Shared();
  for (auto _ : state) {
    std::memcpy(data.bitsB.data(), data.bitsA.data(), kWidth / 8);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth);
  state.SetBytesProcessed(state.iterations() * kWidth / 8);
}

BENCHMARK(BM_Over64)->Arg(65535)->Arg(40000);
BENCHMARK(BM_Over64Scalar)->Arg(65535)->Arg(40000);
BENCHMARK(BM_Blend64Wrapper)->Arg(65535);
BENCHMARK(BM_Over16To64)->Arg(65535);
BENCHMARK(BM_Memcpy64);
BENCHMARK(BM_Over64Large)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy64Large)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanOver32);
BENCHMARK(BM_Bits1Or);
BENCHMARK(BM_Bits1Copy);
BENCHMARK(BM_Memcpy1);

VELMIO_COMPARE("BM_Over64/65535", "BM_Memcpy64");
VELMIO_COMPARE("BM_Over64/65535", "BM_PixmanOver32");
VELMIO_COMPARE("BM_Over64/65535", "BM_Over64Scalar/65535");
VELMIO_COMPARE("BM_Over64/40000", "BM_Memcpy64");
VELMIO_COMPARE("BM_Over64Large", "BM_Memcpy64Large");
VELMIO_COMPARE("BM_Blend64Wrapper/65535", "BM_Memcpy64");
VELMIO_COMPARE("BM_Over16To64/65535", "BM_Memcpy64");
VELMIO_COMPARE("BM_Bits1Or", "BM_Memcpy1");
VELMIO_COMPARE("BM_Bits1Copy", "BM_Memcpy1");

}  // namespace
}  // namespace kelm
