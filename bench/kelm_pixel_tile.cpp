// Tiled 32-bit image: DrawXLine over every row of an 8192 x 8192 image (row cache push, fill
// kernel, pop) beside the plain image's DrawXLine of the same rows and memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_compare.h"
#include "bench_memcpy.h"
#include "kelm/image/img_32.h"
#include "kelm/pixel/img_tile_blend.h"

namespace {

using kelm::CImage32;
using kelm::TBpp32;
using Tile32 = kelm::CImageTile<CImage32, 128>;

constexpr TBpp32 kColour = TBpp32::FromValue(0xC0204060u);

void BM_TileDrawXLine(benchmark::State& state) {
  const int side = int(state.range(0));
  Tile32 t;
  t.Resize(side, side);
  for (int y = 0; y < side; ++y) t.DrawXLine(0, side - 1, y, kColour, 255);  // tiles made
  for (auto _ : state) {
    for (int y = 0; y < side; ++y) t.DrawXLine(0, side - 1, y, kColour, 128);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{side} * side * 4);
}

void BM_PlainDrawXLine(benchmark::State& state) {
  const int side = int(state.range(0));
  CImage32 p(side, side);
  p.Fill(kColour);
  for (auto _ : state) {
    for (int y = 0; y < side; ++y) p.DrawXLine(0, side - 1, y, kColour, 128);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{side} * side * 4);
}

void BM_TileDrawXLineMemcpy(benchmark::State& state) {
  velmio::bench::MemcpyBytes(state, size_t(state.range(0)) * size_t(state.range(0)) * 4);
}

}  // namespace

BENCHMARK(BM_TileDrawXLine)->Arg(8192)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDrawXLine)->Arg(8192)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileDrawXLineMemcpy)->Arg(8192)->Unit(benchmark::kMillisecond);

VELMIO_COMPARE("BM_TileDrawXLine/8192", "BM_PlainDrawXLine/8192");
VELMIO_COMPARE("BM_TileDrawXLine/8192", "BM_TileDrawXLineMemcpy/8192");
