// The packed document beside the pair it is made of, on the shared ten-layer 4000 x 4000
// document: Save As ".vlp" beside the pair's save, opening the ".vlp" beside opening the pair
// (the binary part is read in place), the fast save with one layer edited beside the normal
// packed save, and the copy of stored entries beside std::filesystem::copy_file of as many bytes
// and beside the same entries copied with bare system calls.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_compare.h"
#include "bench_failure.h"
#include "dizov/file/vli_file.h"
#include "dizov/file/vli_open_info.h"
#include "dizov/file/vli_pack.h"
#include "dizov/file/vli_save_info.h"
#include "dizov/file/vlp_fast.h"
#include "dizov/model/layer.h"
#include "dizov_file_doc.h"
#include "kelm/base/charcode.h"
#include "kelm/base/file.h"
#include "kelm/base/packer.h"
#include "kelm/base/run.h"

namespace {

namespace fs = std::filesystem;
using namespace velmio_bench_file;

std::wstring Wide(const std::string& name) { return kelm::utf8_to_unicode((Folder() / name).string()); }

// Thread limit from the argument for the scope of one benchmark.
struct ThreadLimit {
  explicit ThreadLimit(int n) : old(kelm::NMaxThread()) { kelm::NSetMaxThread(n); }
  ~ThreadLimit() { kelm::NSetMaxThread(old); }
  int old;
};

// The work files of the packed save beside the benchmark's files.
void UseFolder() { kelm::CDizovFileVLP::SetTempFolder(Wide("")); }

void BM_PairSave(benchmark::State& state) {
  ThreadLimit limit(int(state.range(0)));
  Doc();  // painted before the clock runs
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    kelm::CVLISaveInfo info;
    if (!kelm::CDizovFileVLI::Save(Doc().engine, Wide("pair.vli"), info)) failure.Note("save failed");
  }
  state.SetBytesProcessed(state.iterations() * RawBytes());
}

void BM_VlpSave(benchmark::State& state) {
  ThreadLimit limit(int(state.range(0)));
  UseFolder();
  Doc();
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    kelm::CVLISaveInfo info;
    if (!kelm::CDizovFileVLP::Save(&Doc().engine, Wide("doc.vlp"), &info)) failure.Note("save failed");
  }
  state.SetBytesProcessed(state.iterations() * RawBytes());
}

// Opens into a fresh document each time; making and dropping it is not timed.
template <class OpenFn>
void OpenEach(benchmark::State& state, OpenFn open) {
  ThreadLimit limit(int(state.range(0)));
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    state.PauseTiming();
    auto target = std::make_unique<Document>();
    state.ResumeTiming();
    if (!open(*target)) failure.Note("open failed");
    state.PauseTiming();
    target.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * RawBytes());
}

void BM_PairOpen(benchmark::State& state) {
  kelm::CVLISaveInfo save;
  kelm::CDizovFileVLI::Save(Doc().engine, Wide("open.vli"), save);
  const std::wstring bin = Wide("open.vlibin");
  OpenEach(state, [&](Document& d) {
    kelm::CVLIOpenInfo info;
    return kelm::CDizovFileVLI::Open(d.engine, Wide("open.vli"), bin, 0, int(kelm::GetFileSize(bin)), nullptr, info,
                                     nullptr);
  });
}

void BM_VlpOpen(benchmark::State& state) {
  UseFolder();
  kelm::CVLISaveInfo save;
  kelm::CDizovFileVLP::Save(&Doc().engine, Wide("open.vlp"), &save);
  OpenEach(state, [&](Document& d) {
    kelm::CVLIOpenInfo info;
    return kelm::CDizovFileVLP::Open(&d.engine, Wide("open.vlp"), nullptr, &info, nullptr);
  });
}

// One layer of ten edited since the last save, as the document window's save finds it.
void BM_VlpFastSave(benchmark::State& state) {
  ThreadLimit limit(int(state.range(0)));
  UseFolder();
  kelm::CDizovEngine& doc = Doc().engine;
  if (doc.CreateTime() == 0) doc.SetCreateTime(1700000000);
  kelm::CVLISaveInfo save;
  kelm::CDizovFileVLP::Save(&doc, Wide("fast.vlp"), &save);
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    state.PauseTiming();
    doc.ClearLayerEdited();
    doc.LayerAt(3)->Edit();
    state.ResumeTiming();
    kelm::CDizovFileVLPFast::SaveInfo info;
    if (!kelm::CDizovFileVLPFast::SaveOver(&doc, &info, Wide("fast.vlp"))) failure.Note("fast save failed");
    if (info.layerTimes.size() != size_t(kLayers - 1)) failure.Note("layers were not copied");
  }
  state.SetBytesProcessed(state.iterations() * RawBytes());
}

// Every layer's stored entry of the packed file copied under a new name into `target`, as the
// fast save does; the bytes written.
int64_t CopyEntries(const std::wstring& packed, int start, const std::wstring& target) {
  kelm::CPackerDecode packer;
  packer.Open(packed);
  packer.SetOffset(start);
  kelm::CFileSeek out;
  out.OpenWrite(target);
  for (int i = 0; i < kLayers; ++i) {
    const std::string name = "layer" + std::to_string(i) + "img";
    if (!packer.Get(name, "layer" + std::to_string(kLayers - 1 - i) + "img", out)) return -1;
  }
  const int64_t bytes = out.Pos();
  out.Close();
  return bytes;
}

// The packed file the entry copy reads, made once; the offset of its binary part.
int CopySource() {
  static const int start = [] {
    UseFolder();
    kelm::CVLISaveInfo save;
    kelm::CDizovFileVLP::Save(&Doc().engine, Wide("copy.vlp"), &save);
    std::vector<char> text;
    int s = 0, e = 0;
    kelm::CDizovFileVLP::OpenPrepareMem(Wide("copy.vlp"), text, &s, &e);
    return s;
  }();
  return start;
}

void BM_EntryCopy(benchmark::State& state) {
  const int start = CopySource();
  int64_t bytes = 0;
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    bytes = CopyEntries(Wide("copy.vlp"), start, Wide("entries.bin"));
    if (bytes < 0) failure.Note("no entry");
  }
  state.counters["MB"] = double(bytes) / 1e6;
  state.SetBytesProcessed(state.iterations() * std::max<int64_t>(bytes, 0));
}

// The floor the layout allows: the same ten entries written with bare system calls (one write of
// the renamed header, one kernel copy of the stored bytes at their explicit offsets), without
// the container's lookup or the streams. The 132-byte headers put source and target bytes at
// unaligned and different offsets, which the kernel copies slower than a whole file.
void BM_EntryRanges(benchmark::State& state) {
  const int start = CopySource();
  const std::string packed = (Folder() / "copy.vlp").string(), target = (Folder() / "ranges.bin").string();
  struct Range {
    unsigned char header[kelm::kPackerHeaderSize];
    off_t data;
    size_t size;
  };
  std::vector<Range> ranges;
  {
    const int in = ::open(packed.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<Range> all;
    std::vector<std::string> names;
    off_t pos = start;
    Range r{};
    while (in >= 0 && ::pread(in, r.header, sizeof r.header, pos) == ssize_t(sizeof r.header) &&
           std::memcmp(r.header, "PAC ", 4) == 0) {
      r.size = size_t(r.header[12]) | size_t(r.header[13]) << 8 | size_t(r.header[14]) << 16 |
               size_t(r.header[15]) << 24;
      r.data = pos + kelm::kPackerHeaderSize;
      all.push_back(r);
      names.emplace_back(reinterpret_cast<const char*>(r.header + 68), strnlen(reinterpret_cast<const char*>(r.header + 68), 64));
      pos = r.data + off_t(r.size);
    }
    if (in >= 0) ::close(in);
    for (int i = 0; i < kLayers; ++i) {
      const auto it = std::find(names.begin(), names.end(), "layer" + std::to_string(i) + "img");
      if (it == names.end()) {
        state.SkipWithError("no entry");
        return;
      }
      Range e = all[size_t(it - names.begin())];
      std::memset(e.header + 68, 0, 64);
      const std::string renamed = "layer" + std::to_string(kLayers - 1 - i) + "img";
      std::memcpy(e.header + 68, renamed.data(), renamed.size());
      ranges.push_back(e);
    }
  }
  int64_t bytes = 0;
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    const int in = ::open(packed.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    off_t at = 0;
    for (const Range& e : ranges) {
      if (::pwrite(out, e.header, sizeof e.header, at) != ssize_t(sizeof e.header)) failure.Note("write");
      at += off_t(sizeof e.header);
      off_t from = e.data;
      if (::copy_file_range(in, &from, out, &at, e.size, 0) != ssize_t(e.size)) failure.Note("copy");
    }
    ::close(out);
    ::close(in);
    bytes = int64_t(at);
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}

// The same number of bytes as the entries, copied whole by the standard library. The entries
// are made here too, so that either benchmark may run first (random interleaving).
void BM_CopyFile(benchmark::State& state) {
  const fs::path source = Folder() / "copy_source.bin", target = Folder() / "copied.bin";
  if (!fs::exists(source) && CopyEntries(Wide("copy.vlp"), CopySource(), Wide("copy_source.bin")) < 0) {
    state.SkipWithError("no entry");
    return;
  }
  for (auto _ : state) fs::copy_file(source, target, fs::copy_options::overwrite_existing);
  state.SetBytesProcessed(state.iterations() * int64_t(fs::file_size(source)));
}

}  // namespace

BENCHMARK(BM_PairSave)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_VlpSave)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_PairOpen)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_VlpOpen)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_VlpFastSave)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_EntryCopy)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();
BENCHMARK(BM_EntryRanges)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();
BENCHMARK(BM_CopyFile)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();

VELMIO_COMPARE("BM_VlpSave/8/iterations:1/real_time", "BM_PairSave/8/iterations:1/real_time");
VELMIO_COMPARE("BM_VlpOpen/8/iterations:3/real_time", "BM_PairOpen/8/iterations:3/real_time");
VELMIO_COMPARE("BM_VlpFastSave/8/iterations:3/real_time", "BM_VlpSave/8/iterations:1/real_time");
VELMIO_COMPARE("BM_EntryCopy/iterations:50/real_time", "BM_CopyFile/iterations:50/real_time");
VELMIO_COMPARE("BM_EntryCopy/iterations:50/real_time", "BM_EntryRanges/iterations:50/real_time");
VELMIO_COMPARE("BM_EntryRanges/iterations:50/real_time", "BM_CopyFile/iterations:50/real_time");
