// The fast mipmap update and mask growing on 8192 x 8192 images, each beside memcpy of the
// source bytes in the same run:
//   - UpdateMT of a whole 32-bit layer (all ten levels) and of a 256 x 256 dirty rectangle, the
//     rate at which a brush stroke refreshes the pyramid;
//   - the serial update of a whole 4096 x 4096 64-bit layer, translucent tiles included;
//   - the square grow and shrink and the round grow of an 8-bit mask of blobs at radii 1, 8, 50.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "bench_compare.h"
#include "bench_memcpy.h"
#include "kelm/pixel/mask_grow.h"
#include "kelm/pixel/mipmap_boost.h"

namespace {

using kelm::TBpp32;
using kelm::TBpp8;
using Tile32 = kelm::CImageTile<kelm::CImage32, 128>;
using Tile64 = kelm::CImageTile<kelm::CImage64, 128>;

constexpr int kSide = 8192;
constexpr int kSide64 = 4096;

// A layer painted everywhere: opaque noise with some translucent tiles, every tile stored.
Tile32& Layer() {
  static Tile32* layer = [] {
    auto* t = new Tile32;
    t->Resize(kSide, kSide);
    std::mt19937 rng(1);
    for (int r = 0; r < t->Rows(); ++r) {
      for (int c = 0; c < t->Columns(); ++c) {
        kelm::CImage32* tile = t->TileAlloc(c, r);
        const uint32_t alpha = (c + r) % 5 == 0 ? 0x80000000u : 0xFF000000u;
        for (int y = 0; y < 128; ++y)
          for (int x = 0; x < 128; ++x) tile->PixelSetNC(x, y, TBpp32::FromValue(alpha | (rng() & 0xFFFFFF)));
      }
    }
    return t;
  }();
  return *layer;
}

void BM_MipmapUpdateMT(benchmark::State& state) {
  Tile32& layer = Layer();
  kelm::CMipmapTile32 m;
  m.source = &layer;
  m.ResizeLevels();
  const int side = int(state.range(0));
  for (auto _ : state) {
    kelm::CMipmapBoost::UpdateMT(m, 1000, 1000, side, side);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{side} * side * 4);
}

void BM_MipmapUpdateMTWhole(benchmark::State& state) {
  Tile32& layer = Layer();
  kelm::CMipmapTile32 m;
  m.source = &layer;
  m.ResizeLevels();
  for (auto _ : state) {
    kelm::CMipmapBoost::UpdateMT(m);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kSide} * kSide * 4);
}

// The same on the calling thread alone.
void BM_MipmapUpdateSerialWhole(benchmark::State& state) {
  Tile32& layer = Layer();
  kelm::CMipmapTile32 m;
  m.source = &layer;
  m.ResizeLevels();
  for (auto _ : state) {
    kelm::CMipmapBoost::Update(m, 0, 0, kSide, kSide);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kSide} * kSide * 4);
}

// A 64-bit layer of 4096 x 4096: opaque noise, tiles of one translucent alpha, and tiles whose
// alphas vary from pixel to pixel (the weighted reduction with its divisions), all on the
// calling thread.
void BM_MipmapUpdateSerialWhole64(benchmark::State& state) {
  static Tile64* layer = [] {
    auto* t = new Tile64;
    t->Resize(kSide64, kSide64);
    std::mt19937 rng(3);
    for (int r = 0; r < t->Rows(); ++r) {
      for (int c = 0; c < t->Columns(); ++c) {
        kelm::CImage64* tile = t->TileAlloc(c, r);
        const int kind = (c + 2 * r) % 3;
        for (int y = 0; y < 128; ++y) {
          for (int x = 0; x < 128; ++x) {
            const uint32_t v = rng();
            const uint16_t a = kind == 0 ? 65535 : kind == 1 ? 40000 : uint16_t(rng());
            tile->PixelSetNC(x, y, kelm::TBpp64{uint16_t(v), uint16_t(v >> 16), uint16_t(v >> 8), a});
          }
        }
      }
    }
    return t;
  }();
  kelm::CMipmapTile64 m;
  m.source = layer;
  m.ResizeLevels();
  for (auto _ : state) {
    kelm::CMipmapBoost::Update(m, 0, 0, kSide64, kSide64);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kSide64} * kSide64 * 8);
}

void BM_MipmapMemcpy64(benchmark::State& state) {
  velmio::bench::MemcpyBytes(state, size_t(kSide64) * kSide64 * 8);
}

void BM_MipmapMemcpy(benchmark::State& state) {
  velmio::bench::MemcpyBytes(state, size_t(state.range(0)) * size_t(state.range(0)) * 4);
}

// A selection-like mask: discs of several sizes, soft rims, empty and full regions.
const kelm::CMaskTile8& Mask() {
  static kelm::CMaskTile8* mask = [] {
    auto* m = new kelm::CMaskTile8;
    m->Resize(kSide, kSide);
    std::mt19937 rng(2);
    for (int i = 0; i < 60; ++i) {
      const int cx = int(rng() % kSide), cy = int(rng() % kSide), r = 40 + int(rng() % 700);
      for (int y = std::max(0, cy - r); y < std::min(kSide, cy + r); ++y) {
        for (int x = std::max(0, cx - r); x < std::min(kSide, cx + r); ++x) {
          const int64_t d2 = int64_t(x - cx) * (x - cx) + int64_t(y - cy) * (y - cy);
          if (d2 <= int64_t(r) * r) m->PixelSetAbove(x, y, TBpp8{uint8_t(d2 * 4 < int64_t(r) * r * 3 ? 255 : 128)});
        }
      }
    }
    for (int row = 0; row < m->Rows(); ++row)
      for (int c = 0; c < m->Columns(); ++c) m->OptimizeTile(c, row, false);
    return m;
  }();
  return *mask;
}

template <bool (*Op)(kelm::CMaskTile8*, int, kelm::TProgressCallback)>
void BM_Mask(benchmark::State& state) {
  const kelm::CMaskTile8& src = Mask();
  const int r = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto m = std::make_unique<kelm::CMaskTile8>(&src);
    state.ResumeTiming();
    Op(m.get(), r, nullptr);
    benchmark::ClobberMemory();
    state.PauseTiming();
    m.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kSide} * kSide);
}

bool ShrinkRound(kelm::CMaskTile8* m, int r, kelm::TProgressCallback cb) {
  return kelm::_ShrinkRound(m, r, 1, cb);
}

void BM_MaskExtend(benchmark::State& s) { BM_Mask<&kelm::Extend<kelm::CMaskTile8>>(s); }
void BM_MaskShrink(benchmark::State& s) { BM_Mask<&kelm::Shrink<kelm::CMaskTile8>>(s); }
void BM_MaskShrink2(benchmark::State& s) { BM_Mask<&kelm::Shrink2<kelm::CMaskTile8>>(s); }
void BM_MaskExtendRound(benchmark::State& s) { BM_Mask<&kelm::ExtendRound<kelm::CMaskTile8>>(s); }
void BM_MaskShrinkRound(benchmark::State& s) { BM_Mask<&ShrinkRound>(s); }

void BM_MaskMemcpy(benchmark::State& state) {
  velmio::bench::MemcpyBytes(state, size_t(kSide) * kSide);
}

}  // namespace

BENCHMARK(BM_MipmapUpdateMTWhole)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MipmapUpdateSerialWhole)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MipmapUpdateSerialWhole64)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MipmapMemcpy64)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MipmapUpdateMT)->Arg(256)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_MipmapMemcpy)->Arg(256)->Arg(kSide)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_MaskExtend)->Arg(1)->Arg(8)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MaskShrink)->Arg(1)->Arg(8)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MaskShrink2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MaskExtendRound)->Arg(1)->Arg(8)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MaskShrinkRound)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MaskMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

VELMIO_COMPARE("BM_MipmapUpdateMTWhole/real_time", "BM_MipmapMemcpy/8192/real_time");
VELMIO_COMPARE("BM_MipmapUpdateSerialWhole64/real_time", "BM_MipmapMemcpy64/real_time");
VELMIO_COMPARE("BM_MipmapUpdateMT/256/real_time", "BM_MipmapMemcpy/256/real_time");
VELMIO_COMPARE("BM_MaskExtend/8/real_time", "BM_MaskMemcpy/real_time");
VELMIO_COMPARE("BM_MaskShrink/8/real_time", "BM_MaskMemcpy/real_time");
VELMIO_COMPARE("BM_MaskExtendRound/8/real_time", "BM_MaskMemcpy/real_time");
