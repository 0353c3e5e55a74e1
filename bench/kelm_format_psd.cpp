// The PSD channel codec: PackBits coding of painting-like 4096-byte rows beside memcpy of the
// same bytes, and the deflate decoding of one 4096 x 4096 channel from a file beside zlib's own
// uncompress of the same stream from memory (the same inflate: the file and the seek back are
// what ours adds).
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_compare.h"
#include "bench_failure.h"
#include "bench_memcpy.h"
#include "kelm/base/charcode.h"
#include "kelm/base/file.h"
#include "kelm/format/psd_util.h"
#include "kelm/image/img_8.h"

namespace {

namespace fs = std::filesystem;

// Serves as both the row length and the row count, so the channel is 4096 x 4096 = 16,777,216
// bytes in all the benchmarks here and each pair stays comparable if it changes.
constexpr int kPsdSide = 4096;

// Painting-like channel bytes: smooth ramps with flat stretches and a little noise.
std::vector<uint8_t> PsdChannelBytes() {
  std::vector<uint8_t> b(size_t(kPsdSide) * kPsdSide);
  uint32_t seed = 11;
  for (int y = 0; y < kPsdSide; ++y) {
    for (int x = 0; x < kPsdSide; ++x) {
      // Unsigned overflow wraps, so the sequence is the same in every run; it also advances on
      // flat pixels.
      seed = seed * 1664525u + 1013904223u;
      // Blocks of 256 x 256 whose column and row numbers add up to a multiple of 3 are flat: row 0
      // has blocks 0, 3, 6, 9, 12 and 15 at 255. Elsewhere the ramp climbs by one every 32 pixels
      // and the seed's top bit adds 0 or 1. The sum never wraps past 255, because the corner where
      // x + y reaches 8160 lies in flat block (15, 15).
      const bool flat = ((x / 256) + (y / 256)) % 3 == 0;
      b[size_t(y) * kPsdSide + size_t(x)] = flat ? 255 : uint8_t((x + y) / 32 + (seed >> 31));
    }
  }
  return b;
}

struct PsdData {
  fs::path dir;
  std::vector<uint8_t> channel, deflated;
  PsdData() : channel(PsdChannelBytes()) {
    const fs::path base = access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm") : fs::temp_directory_path();
    dir = base / ("velmio_bench_psd_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The worst-case size gives compress enough room; compress then sets n to the real length, and
    // the second resize trims the buffer to exactly the stream that goes to the file and to
    // uncompress.
    uLongf n = compressBound(uLong(channel.size()));
    deflated.resize(n);
    compress(deflated.data(), &n, channel.data(), uLong(channel.size()));
    deflated.resize(n);
    FILE* f = std::fopen((dir / "zip.bin").string().c_str(), "wb");
    std::fwrite(deflated.data(), 1, deflated.size(), f);
    std::fclose(f);
  }
  ~PsdData() { fs::remove_all(dir); }
};

const PsdData& ThePsdData() {
  // Built on the first call, outside the timed loops, and destroyed at normal exit, which removes
  // the folder.
  static const PsdData data;
  return data;
}

void BM_PsdPackBits(benchmark::State& state) {
  const PsdData& d = ThePsdData();
  std::vector<unsigned char> coded;
  // A row stored as literals alone takes 4096 + 32 = 4128 bytes, one header per 128, so this
  // leaves ample room; clear keeps the capacity for the next row.
  coded.reserve(kPsdSide * 2);
  for (auto _ : state) {
    for (int y = 0; y < kPsdSide; ++y) {
      coded.clear();
      kelm::CPSDUtil::PackRLE(d.channel.data() + size_t(y) * kPsdSide, kPsdSide, coded);
      benchmark::DoNotOptimize(coded.data());
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.channel.size()));
}
BENCHMARK(BM_PsdPackBits)->Unit(benchmark::kMillisecond);

void BM_PsdChannelMemcpy(benchmark::State& state) {
  velmio::bench::MemcpyBytes(state, size_t(kPsdSide) * kPsdSide);
}
BENCHMARK(BM_PsdChannelMemcpy)->Unit(benchmark::kMillisecond);
// Without UseRealTime the registered names carry no suffix, so the bare function names match.
VELMIO_COMPARE("BM_PsdPackBits", "BM_PsdChannelMemcpy");

void BM_PsdUnPackZip(benchmark::State& state) {
  const PsdData& d = ThePsdData();
  kelm::CImage8 image(kPsdSide, kPsdSide);
  const std::wstring path = kelm::utf8_to_unicode((d.dir / "zip.bin").string());
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    // A fresh file object per pass starts at the head of the stream, and its opening is part of
    // the time.
    kelm::CFileSeek file;
    file.OpenRead(path);
    if (!kelm::CPSDUtil::UnPackZip(file, &image, kelm::CPSDUtil::kZip)) failure.Note("inflate failed");
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.channel.size()));
}
BENCHMARK(BM_PsdUnPackZip)->Unit(benchmark::kMillisecond);

void BM_PsdZlibUncompress(benchmark::State& state) {
  const PsdData& d = ThePsdData();
  std::vector<uint8_t> out(d.channel.size());
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    // uncompress reads n as the capacity and overwrites it with the decoded length, so it is set
    // anew each pass.
    uLongf n = uLongf(out.size());
    if (uncompress(out.data(), &n, d.deflated.data(), uLong(d.deflated.size())) != Z_OK) failure.Note("uncompress");
    benchmark::ClobberMemory();
  }
  // Counts decoded bytes, as the file reader does, not the smaller deflated size.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.channel.size()));
}
BENCHMARK(BM_PsdZlibUncompress)->Unit(benchmark::kMillisecond);
VELMIO_COMPARE("BM_PsdUnPackZip", "BM_PsdZlibUncompress");

}  // namespace
