// Plain 32-bit image: clearing the whole image and filling a rectangle beside memset of the same
// bytes, and copying row by row through PixelAddress beside one memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_compare.h"
#include "kelm/image/img_32.h"

namespace {

using kelm::CImage32;
using kelm::TBpp32;

constexpr int kSide = 4096;
constexpr int kInset = 1;  // the rectangle leaves a one-pixel border, so rows are not one run
constexpr int64_t kImageBytes = int64_t{kSide} * kSide * 4;
constexpr int64_t kRectBytes = int64_t{kSide - 2 * kInset} * (kSide - 2 * kInset) * 4;

void BM_Image32Clear(benchmark::State& state) {
  CImage32 img(int(state.range(0)), int(state.range(0)));
  const TBpp32 c = TBpp32::FromValue(0xFF203040u);
  img.Fill(TBpp32{});  // first touch of the pages outside the timing, as the vector's
  for (auto _ : state) {
    img.Fill(c);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kImageBytes);
}

void BM_Image32FillRect(benchmark::State& state) {
  const int side = int(state.range(0));
  CImage32 img(side, side);
  const TBpp32 c = TBpp32::FromValue(0xFF203040u);
  img.Fill(TBpp32{});
  for (auto _ : state) {
    img.Fill(kInset, kInset, side - 2 * kInset, side - 2 * kInset, c);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kRectBytes);
}

// The physical limit of both fills: one memset of as many bytes.
void BM_Image32Memset(benchmark::State& state) {
  std::vector<unsigned char> block(size_t(state.range(0)));
  for (auto _ : state) {
    std::memset(block.data(), 0x40, block.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_Image32RowCopy(benchmark::State& state) {
  const int side = int(state.range(0));
  CImage32 src(side, side), dst(side, side);
  src.Fill(TBpp32::FromValue(0xFF102030u));
  dst.Fill(TBpp32::FromValue(0));
  for (auto _ : state) {
    for (int y = 0; y < side; ++y) {
      std::memcpy(dst.PixelAddress(0, y), src.PixelAddress(0, y), size_t(side) * 4);
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kImageBytes);
}

void BM_Image32Memcpy(benchmark::State& state) {
  std::vector<unsigned char> src(size_t(state.range(0)), 1), dst(size_t(state.range(0)), 0);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_Image32Clear)->Arg(kSide)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Image32FillRect)->Arg(kSide)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Image32Memset)->Arg(kImageBytes)->Arg(kRectBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Image32RowCopy)->Arg(kSide)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Image32Memcpy)->Arg(kImageBytes)->Unit(benchmark::kMillisecond);

VELMIO_COMPARE("BM_Image32Clear/4096", "BM_Image32Memset/67108864");
VELMIO_COMPARE("BM_Image32FillRect/4096", "BM_Image32Memset/67043344");
VELMIO_COMPARE("BM_Image32RowCopy/4096", "BM_Image32Memcpy/67108864");

}  // namespace
