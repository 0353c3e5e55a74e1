// Packer container and zlib helpers beside the plain calls they wrap: streaming a large entry
// through BeginAddData/EndAddData against fwrite of the same bytes (no extra copy: ratio near 1),
// ZlibEncode against a bare compress(), and a lookup among 10,000 entries against a bare stdio
// scan of the same headers.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_compare.h"
#include "bench_failure.h"
#include "kelm/base/packer.h"
#include "kelm/base/zlib_util.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kStreamBytes = int64_t(512) << 20;
constexpr size_t kChunk = size_t(1) << 20;
constexpr int kEntries = 10000;

// The benchmark's own folder, removed when the program ends.
struct TempFolder {
  fs::path dir = fs::temp_directory_path() / ("velmio_bench_packer_" + std::to_string(::getpid()));
  TempFolder() { fs::create_directories(dir); }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

fs::path TempFile(const char* name) {
  static TempFolder folder;
  return folder.dir / name;
}

const std::vector<unsigned char>& Chunk() {
  static const std::vector<unsigned char> chunk = [] {
    std::vector<unsigned char> c(kChunk);
    std::mt19937 rng(1);
    for (auto& b : c) b = static_cast<unsigned char>(rng());
    return c;
  }();
  return chunk;
}

// Text-like data that deflate has real work on.
const std::vector<unsigned char>& Words(size_t n) {
  static std::vector<unsigned char> words;
  if (words.size() != n) {
    static const char* w[] = {"layer ", "brush ", "tile ", "mask ", "alpha ", "pen ", "\n"};
    std::mt19937 rng(2);
    words.clear();
    while (words.size() < n) {
      const char* s = w[rng() % 7];
      words.insert(words.end(), s, s + std::strlen(s));
    }
    words.resize(n);
  }
  return words;
}

// The previous iteration's file goes outside the timed part: its pages are dropped instead of
// being truncated (or written back) while the next iteration is timed.
void DropFile(benchmark::State& state, const fs::path& file) {
  state.PauseTiming();
  fs::remove(file);
  state.ResumeTiming();
}

// One untimed pass first: the first large write of a run also pays for the page cache growing.
void WarmUp(const fs::path& file, int64_t total) {
  FILE* f = std::fopen(file.c_str(), "wb");
  for (int64_t done = 0; done < total; done += kChunk) std::fwrite(Chunk().data(), 1, kChunk, f);
  std::fclose(f);
}

void BM_PackerStream(benchmark::State& state) {
  const int64_t total = state.range(0);
  const std::wstring path = TempFile("stream.bin").wstring();
  WarmUp(TempFile("stream.bin"), total);
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    DropFile(state, TempFile("stream.bin"));
    kelm::CPackerEncode enc;
    enc.Open(path);
    int32_t pos = 0;
    kelm::CFileSeek& s = enc.BeginAddData(pos);
    const int64_t start = s.Pos();
    for (int64_t done = 0; done < total; done += kChunk) s.Write(Chunk().data(), kChunk);
    const bool ok = enc.EndAddData(pos, int32_t(s.Pos() - start), "layer") && enc.Save();
    if (!ok) failure.Note("container write failed");
  }
  state.SetBytesProcessed(state.iterations() * total);
  fs::remove(TempFile("stream.bin"));
}

void BM_FwriteStream(benchmark::State& state) {
  const int64_t total = state.range(0);
  const std::string path = TempFile("plain.bin").string();
  WarmUp(TempFile("plain.bin"), total);
  for (auto _ : state) {
    DropFile(state, TempFile("plain.bin"));
    FILE* f = std::fopen(path.c_str(), "wb");
    for (int64_t done = 0; done < total; done += kChunk) std::fwrite(Chunk().data(), 1, kChunk, f);
    std::fclose(f);
  }
  state.SetBytesProcessed(state.iterations() * total);
  fs::remove(TempFile("plain.bin"));
}

BENCHMARK(BM_PackerStream)->Arg(kStreamBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FwriteStream)->Arg(kStreamBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
VELMIO_COMPARE("BM_PackerStream/536870912/real_time", "BM_FwriteStream/536870912/real_time");

void BM_ZlibEncode(benchmark::State& state) {
  const auto& in = Words(size_t(state.range(0)));
  std::vector<unsigned char> out(compressBound(in.size()));
  for (auto _ : state) {
    int32_t n = 0;
    ZlibEncode(in.data(), int32_t(in.size()), out.data(), &n, int32_t(out.size()));
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_ZlibCompress(benchmark::State& state) {
  const auto& in = Words(size_t(state.range(0)));
  std::vector<unsigned char> out(compressBound(in.size()));
  for (auto _ : state) {
    uLongf n = out.size();
    compress(out.data(), &n, in.data(), in.size());
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_ZlibEncode)->Arg(1 << 20);
BENCHMARK(BM_ZlibCompress)->Arg(1 << 20);
VELMIO_COMPARE("BM_ZlibEncode/1048576", "BM_ZlibCompress/1048576");

const std::wstring& LookupContainer() {
  static const std::wstring path = [] {
    const std::wstring p = TempFile("entries.bin").wstring();
    kelm::CPackerEncode enc;
    enc.Open(p);
    for (int i = 0; i < kEntries; ++i) {
      enc.AddData(Chunk().data(), 64 + i % 200, "layer" + std::to_string(i), kelm::kPackerRaw);
    }
    enc.Save();
    return p;
  }();
  return path;
}

// The last entry: every header is passed.
void BM_PackerLookup(benchmark::State& state) {
  kelm::CPackerDecode dec;
  dec.Open(LookupContainer());
  const std::string name = "layer" + std::to_string(kEntries - 1);
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    kelm::TPackerHeader h;
    if (!dec.GetHeader(name, h)) failure.Note("entry not found");
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}

// The same scan with bare stdio: read 132 bytes, compare the name, skip the data.
void BM_StdioHeaderScan(benchmark::State& state) {
  FILE* f = std::fopen(fs::path(LookupContainer()).c_str(), "rb");
  const std::string name = "layer" + std::to_string(kEntries - 1);
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    std::fseek(f, 0, SEEK_SET);
    unsigned char h[132];
    bool found = false;
    while (std::fread(h, 1, 132, f) == 132 && std::memcmp(h, "PAC ", 4) == 0) {
      if (std::strncmp(reinterpret_cast<const char*>(h + 68), name.c_str(), 64) == 0) {
        found = true;
        break;
      }
      uint32_t stored;
      std::memcpy(&stored, h + 12, 4);
      std::fseek(f, long(stored), SEEK_CUR);
    }
    if (!found) failure.Note("entry not found");
  }
  std::fclose(f);
  state.SetItemsProcessed(state.iterations() * kEntries);
}

BENCHMARK(BM_PackerLookup);
BENCHMARK(BM_StdioHeaderScan);
VELMIO_COMPARE("BM_PackerLookup", "BM_StdioHeaderScan");

}  // namespace
