// CRC-32 and MD5 throughput on a large buffer, beside zlib's crc32 (the peer) and memcpy of the
// same bytes (the physical limit).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "bench_compare.h"
#include "kelm/base/hash_crc32.h"
#include "kelm/base/hash_md5.h"

namespace {

// Times CRC-32, MD5, zlib's crc32 and memcpy over one shared pseudo-random buffer and reports
// bytes per second, so the rates compare directly. The buffer is built on first use, which each
// benchmark triggers before its timed loop. The compare pairs name the size in decimal, 256 << 20
// = 268435456, so a change here must be repeated in those strings; the size must also fit the int
// taken by get_crc.
constexpr int64_t kBytes = int64_t(256) << 20;

const std::vector<uint8_t>& Buffer() {
  static const std::vector<uint8_t> buf = [] {
    std::vector<uint8_t> v(static_cast<size_t>(kBytes));
    uint32_t x = 1;
    for (uint8_t& b : v) {
      // Unsigned wraparound is the modulus here. The low bits of such a sequence repeat quickly
      // (bit 0 just alternates), so the top byte is kept: x = 1 gives 1015568748, whose top byte
      // is 60.
      x = x * 1664525u + 1013904223u;
      b = uint8_t(x >> 24);
    }
    return v;
  }();
  return buf;
}

void BM_Crc32(benchmark::State& state) {
  const std::vector<uint8_t>& buf = Buffer();
  kelm::CCRC32 crc;
  for (auto _ : state) benchmark::DoNotOptimize(crc.get_crc(buf.data(), int(state.range(0))));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_ZlibCrc32(benchmark::State& state) {
  const std::vector<uint8_t>& buf = Buffer();
  for (auto _ : state) benchmark::DoNotOptimize(crc32(0, buf.data(), uInt(state.range(0))));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_Md5(benchmark::State& state) {
  const std::vector<uint8_t>& buf = Buffer();
  kelm::CMD5Hash md5;
  for (auto _ : state) {
    md5.Set(buf.data(), state.range(0));
    uint32_t a, b, c, d;
    md5.GetMD5Value(&a, &b, &c, &d);
    benchmark::DoNotOptimize(a);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_Memcpy(benchmark::State& state) {
  const std::vector<uint8_t>& buf = Buffer();
  // The vector zero-fills itself, so the destination pages are already touched before timing
  // starts.
  std::vector<uint8_t> dst(buf.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), buf.data(), size_t(state.range(0)));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_Crc32)->Arg(kBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibCrc32)->Arg(kBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Md5)->Arg(kBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Arg(kBytes)->Unit(benchmark::kMillisecond);

VELMIO_COMPARE("BM_Crc32/268435456", "BM_ZlibCrc32/268435456");
VELMIO_COMPARE("BM_Crc32/268435456", "BM_Memcpy/268435456");
VELMIO_COMPARE("BM_Md5/268435456", "BM_Memcpy/268435456");

}  // namespace
