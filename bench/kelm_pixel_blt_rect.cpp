// Rectangle blits: the tile-aligned multi-threaded merge of two 8192 x 8192 32-bit tiled images
// (1, 2, 4, 8 threads), one frame of a tiled layer into a 3840 x 2160 screen surface through the
// row caches, and a 4096 x 4096 plain image blended into a tiled image tile by tile (1, 2, 8
// threads); each beside memcpy of the bytes it touches. About 1 GiB at the peak.
// The serial aligned blit of two 4096 x 4096 tiled images, one kernel call per cell, beside the
// row loop it replaced (one call per tile row), for copy and NormalDA. Tile allocation on fresh
// memory (every cell of a new 4096 x 4096 image) beside the former sequence: a default tile
// resized, its pages faulted in one at a time by the fill.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_compare.h"
#include "kelm/base/run.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/pixel/blt_rect_mt.h"
#include "kelm/pixel/blt_rect_p2t.h"
#include "kelm/pixel/blt_rect_tiled.h"

namespace {

using kelm::CBltInfo;
using kelm::CImage32;
using kelm::CImageTile32;
using kelm::TBpp32;

// Every tile made, with a pattern of half-transparent colours, so that no row is skipped.
void Paint(CImageTile32& t, uint32_t seed) {
  for (int r = 0; r < t.Rows(); ++r) {
    for (int c = 0; c < t.Columns(); ++c) {
      CImage32* tile = t.TileAlloc(c, r);
      if (tile == nullptr) continue;
      TBpp32* p = tile->Pixels();
      for (int i = 0; i < 128 * 128; ++i) {
        const uint32_t v = (uint32_t(i) * 2654435761u) ^ seed ^ uint32_t(c * 131 + r);
        p[i] = TBpp32::FromValue((v & 0x00FFFFFFu) | ((0x40u + (v >> 26)) << 24));
      }
    }
  }
}

void Memcpy(benchmark::State& state, size_t bytes) {
  std::vector<unsigned char> src(bytes, 0x30), dst(bytes, 0);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}

// Restores the automatic thread limit when the benchmark ends.
struct Threads {
  explicit Threads(int n) { kelm::NSetMaxThread(n); }
  ~Threads() { kelm::NSetMaxThread(0); }
};

constexpr int kMergeSide = 8192;

void BM_BltRectTiledMT(benchmark::State& state) {
  const Threads threads(int(state.range(0)));
  CImageTile32 src, dst;
  src.Resize(kMergeSide, kMergeSide);
  dst.Resize(kMergeSide, kMergeSide);
  Paint(src, 1);
  Paint(dst, 2);
  const kelm::NRECT all(0, 0, kMergeSide, kMergeSide);
  CBltInfo<TBpp32> info;
  info.type = kelm::BLT_NORMAL_DA;
  for (auto _ : state) {
    kelm::BltRectTiledMT(&info, dst, 0, 0, src, &all);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kMergeSide} * kMergeSide * 4);
}

void BM_BltRectTiledMTMemcpy(benchmark::State& state) {
  Memcpy(state, size_t{kMergeSide} * kMergeSide * 4);
}

constexpr int kFrameW = 3840, kFrameH = 2160;

void BM_BltRectTileToSurface(benchmark::State& state) {
  CImageTile32 layer;
  layer.Resize(kFrameW, kFrameH);
  Paint(layer, 3);
  kelm::CImageViewWin32 view(kFrameW, kFrameH);
  view.Fill(TBpp32::FromValue(0xFFFFFFFFu));
  CBltInfo<TBpp32> info;
  info.type = kelm::BLT_NORMAL;
  for (auto _ : state) {
    kelm::BltRect(&info, view, 0, 0, layer, 0, 0, kFrameW, kFrameH);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kFrameW} * kFrameH * 4);
}

void BM_BltRectTileToSurfaceMemcpy(benchmark::State& state) {
  Memcpy(state, size_t{kFrameW} * kFrameH * 4);
}

constexpr int kDabSide = 4096;

void BM_BltRectP2T(benchmark::State& state) {
  const Threads threads(int(state.range(0)));
  CImage32 dab(kDabSide, kDabSide);
  for (int y = 0; y < kDabSide; ++y) {
    TBpp32* row = dab.PixelAddress(0, y);
    for (int x = 0; x < kDabSide; ++x) {
      row[x] = TBpp32::FromValue(0x00336699u | (uint32_t((x ^ y) & 0xFF) << 24));
    }
  }
  CImageTile32 layer;
  layer.Resize(kDabSide, kDabSide);
  Paint(layer, 4);
  CBltInfo<TBpp32> info;
  info.type = kelm::BLT_NORMAL_DA;
  for (auto _ : state) {
    kelm::BltRectP2T_MT(&info, layer, 0, 0, dab, 0, 0, kDabSide, kDabSide);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kDabSide} * kDabSide * 4);
}

void BM_BltRectP2TMemcpy(benchmark::State& state) {
  Memcpy(state, size_t{kDabSide} * kDabSide * 4);
}

constexpr int kSerialSide = 4096;

struct SerialImages {
  CImageTile32 src, dst;
  SerialImages() {
    src.Resize(kSerialSide, kSerialSide);
    dst.Resize(kSerialSide, kSerialSide);
    Paint(src, 5);
    Paint(dst, 6);
  }
};

SerialImages& TheSerialImages() {
  static SerialImages images;
  return images;
}

// Argument 0: copy; 1: NormalDA.
kelm::TBltType SerialType(const benchmark::State& state) {
  return state.range(0) == 0 ? kelm::BLT_COPY : kelm::BLT_NORMAL_DA;
}

void BM_TiledWholeTile(benchmark::State& state) {
  SerialImages& im = TheSerialImages();
  const kelm::NRECT all(0, 0, kSerialSide, kSerialSide);
  CBltInfo<TBpp32> info;
  info.type = SerialType(state);
  for (auto _ : state) {
    kelm::BltRectTiled(&info, im.dst, 0, 0, im.src, &all);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kSerialSide} * kSerialSide * 4);
}

void BM_TiledRowLoop(benchmark::State& state) {
  using namespace kelm::blt_tiled_detail;
  SerialImages& im = TheSerialImages();
  const kelm::NRECT whole(0, 0, kTile, kTile);
  CBltInfo<TBpp32> info;
  info.type = SerialType(state);
  const auto fn = kelm::GetBltFunc(&info, static_cast<const TBpp32*>(nullptr));
  for (auto _ : state) {
    for (int r = 0; r < im.dst.Rows(); ++r) {
      for (int c = 0; c < im.dst.Columns(); ++c) {
        BlitCellRows(&info, fn, im.src.Tile(c, r), TBpp32{}, im.dst.TileAlloc(c, r), c * kTile,
                     r * kTile, whole);
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kSerialSide} * kSerialSide * 4);
}

void BM_TiledMemcpy(benchmark::State& state) {
  Memcpy(state, size_t{kSerialSide} * kSerialSide * 4);
}

// Every image is new, so every tile lands on memory fresh from the system (the blocks freed by
// the last iteration went back to it).
void BM_TileAllocFresh(benchmark::State& state) {
  for (auto _ : state) {
    CImageTile32 t;
    t.Resize(kSerialSide, kSerialSide);
    for (int r = 0; r < t.Rows(); ++r) {
      for (int c = 0; c < t.Columns(); ++c) benchmark::DoNotOptimize(t.TileAlloc(c, r));
    }
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kSerialSide} * kSerialSide * 4);
}

void BM_TileAllocFormer(benchmark::State& state) {
  std::vector<CImage32*> tiles(size_t{kSerialSide / 128} * (kSerialSide / 128));
  for (auto _ : state) {
    for (CImage32*& t : tiles) {
      t = new CImage32;
      t->Resize(128, 128);
      kelm::tile_detail::FillRow(reinterpret_cast<uint8_t*>(t->Pixels()), 128 * 512, TBpp32{});
      benchmark::DoNotOptimize(t);
    }
    for (CImage32* t : tiles) delete t;
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kSerialSide} * kSerialSide * 4);
}

}  // namespace

BENCHMARK(BM_BltRectTiledMT)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BltRectTiledMTMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BltRectTileToSurface)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BltRectTileToSurfaceMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BltRectP2T)->Arg(1)->Arg(2)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BltRectP2TMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiledWholeTile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiledRowLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiledMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileAllocFresh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TileAllocFormer)->Unit(benchmark::kMillisecond)->UseRealTime();

VELMIO_COMPARE("BM_BltRectTiledMT/1/real_time", "BM_BltRectTiledMTMemcpy");
VELMIO_COMPARE("BM_BltRectTiledMT/8/real_time", "BM_BltRectTiledMTMemcpy");
VELMIO_COMPARE("BM_BltRectTiledMT/2/real_time", "BM_BltRectTiledMT/1/real_time");
VELMIO_COMPARE("BM_BltRectTiledMT/4/real_time", "BM_BltRectTiledMT/1/real_time");
VELMIO_COMPARE("BM_BltRectTiledMT/8/real_time", "BM_BltRectTiledMT/1/real_time");
VELMIO_COMPARE("BM_BltRectTileToSurface", "BM_BltRectTileToSurfaceMemcpy");
VELMIO_COMPARE("BM_BltRectP2T/1/real_time", "BM_BltRectP2TMemcpy");
VELMIO_COMPARE("BM_BltRectP2T/8/real_time", "BM_BltRectP2TMemcpy");
VELMIO_COMPARE("BM_BltRectP2T/2/real_time", "BM_BltRectP2T/1/real_time");
VELMIO_COMPARE("BM_BltRectP2T/8/real_time", "BM_BltRectP2T/1/real_time");
VELMIO_COMPARE("BM_TiledWholeTile/0", "BM_TiledRowLoop/0");
VELMIO_COMPARE("BM_TiledWholeTile/1", "BM_TiledRowLoop/1");
VELMIO_COMPARE("BM_TiledWholeTile/0", "BM_TiledMemcpy");
VELMIO_COMPARE("BM_TiledWholeTile/1", "BM_TiledMemcpy");
VELMIO_COMPARE("BM_TileAllocFresh/real_time", "BM_TileAllocFormer/real_time");
