// Tiled 32-bit image: the row-cache push and pop of a full 8192-pixel row, the export of an
// 8192 x 8192 image to a plain one, a 4096 x 4096 layer's copy, and the collapse test of one
// tile, each beside memcpy of the same bytes; and the making of a new empty layer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_compare.h"
#include "bench_memcpy.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"

namespace {

using kelm::CImage32;
using kelm::TBpp32;
using Tile32 = kelm::CImageTile<CImage32, 128>;

// Every cell of the image gets a tile with some content, as a painted layer has.
void Paint(Tile32& t) {
  for (int r = 0; r < t.Rows(); ++r) {
    for (int c = 0; c < t.Columns(); ++c) {
      CImage32* tile = t.TileAlloc(c, r);
      tile->Fill(TBpp32::FromValue(0xFF102030u + uint32_t(c + r)));
    }
  }
}

void BM_TileRowPush(benchmark::State& state) {
  const int width = int(state.range(0));
  Tile32 t;
  t.Resize(width, 128);
  Paint(t);
  TBpp32* buf = t.CacheMT(0, 0);
  int y = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t.CachePush(buf, 0, y, width));
    benchmark::ClobberMemory();
    y = (y + 1) & 127;
  }
  state.SetBytesProcessed(state.iterations() * int64_t{width} * 4);
}

void BM_TileRowPop(benchmark::State& state) {
  const int width = int(state.range(0));
  Tile32 t;
  t.Resize(width, 128);
  Paint(t);
  TBpp32* buf = t.CacheMT(0, 0);
  t.CachePush(buf, 0, 0, width);
  int y = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t.CachePop(buf, 0, y, width));
    benchmark::ClobberMemory();
    y = (y + 1) & 127;
  }
  state.SetBytesProcessed(state.iterations() * int64_t{width} * 4);
}

// One row of pixels from a 128-row block into a row buffer: what push and pop move.
void BM_TileRowMemcpy(benchmark::State& state) {
  const size_t bytes = size_t(state.range(0)) * 4;
  std::vector<unsigned char> block(bytes * 128, 0x30), row(bytes, 0);
  int y = 0;
  for (auto _ : state) {
    std::memcpy(row.data(), block.data() + bytes * size_t(y), bytes);
    benchmark::ClobberMemory();
    y = (y + 1) & 127;
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}

void BM_TileExport(benchmark::State& state) {
  const int side = int(state.range(0));
  Tile32 t;
  t.Resize(side, side);
  Paint(t);
  CImage32 out(side, side);
  out.Fill(TBpp32{});  // first touch outside the timing
  for (auto _ : state) {
    t.Export(&out);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{side} * side * 4);
}

void BM_TileExportMemcpy(benchmark::State& state) {
  velmio::bench::MemcpyBytes(state, size_t(state.range(0)) * size_t(state.range(0)) * 4);
}

// The worst case of the collapse test: a tile uniform but for its last pixel is scanned whole,
// then cleaned, and kept.
void BM_TileOptimize(benchmark::State& state) {
  Tile32 t;
  t.Resize(128, 128);
  CImage32* tile = t.TileAlloc(0, 0);
  tile->Fill(TBpp32::FromValue(0xFF102030u));
  tile->PixelSet(127, 127, TBpp32::FromValue(0xFF000000u));
  for (auto _ : state) {
    t.OptimizeTile(0, 0, true);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 128 * 128 * 4);
}

void BM_TileOptimizeMemcpy(benchmark::State& state) {
  std::vector<unsigned char> src(65536, 0x30), dst(65536, 0);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 65536);
}

// A new empty layer made and freed, as documents, the undo history and tests make them by the
// hundred. Its reference is the copy of one tile: an empty layer should cost less than that.
void BM_TileNewLayer(benchmark::State& state) {
  const int side = int(state.range(0));
  for (auto _ : state) {
    Tile32 t;
    benchmark::DoNotOptimize(t.Resize(side, side));
    benchmark::ClobberMemory();
  }
}

// A painted layer copied cell by cell (working copies, the undo history), beside memcpy of its
// bytes. Two copies take turns, so each new copy reuses the memory the older one freed, as
// memcpy's buffers are reused: a freed copy on top of the heap would go back to the system, and
// on virtual machines getting fresh pages back costs more than the copy.
void BM_TileCopyLayer(benchmark::State& state) {
  const int side = int(state.range(0));
  Tile32 t;
  t.Resize(side, side);
  Paint(t);
  std::unique_ptr<Tile32> copies[2];
  copies[0] = std::make_unique<Tile32>(&t);
  copies[1] = std::make_unique<Tile32>(&t);
  int k = 0;
  for (auto _ : state) {
    copies[k].reset();
    copies[k] = std::make_unique<Tile32>(&t);
    benchmark::DoNotOptimize(copies[k]->Tile(0, 0));
    k ^= 1;
  }
  state.SetBytesProcessed(state.iterations() * int64_t{side} * side * 4);
}

}  // namespace

BENCHMARK(BM_TileNewLayer)->Arg(4096);
BENCHMARK(BM_TileCopyLayer)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileRowPush)->Arg(8192);
BENCHMARK(BM_TileRowPop)->Arg(8192);
BENCHMARK(BM_TileRowMemcpy)->Arg(8192);
BENCHMARK(BM_TileExport)->Arg(8192)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileExportMemcpy)->Arg(8192)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileOptimize);
BENCHMARK(BM_TileOptimizeMemcpy);

VELMIO_COMPARE("BM_TileRowPush/8192", "BM_TileRowMemcpy/8192");
VELMIO_COMPARE("BM_TileRowPop/8192", "BM_TileRowMemcpy/8192");
VELMIO_COMPARE("BM_TileExport/8192", "BM_TileExportMemcpy/8192");
VELMIO_COMPARE("BM_TileOptimize", "BM_TileOptimizeMemcpy");
VELMIO_COMPARE("BM_TileNewLayer/4096", "BM_TileOptimizeMemcpy");
VELMIO_COMPARE("BM_TileCopyLayer/4096", "BM_TileExportMemcpy/4096");
