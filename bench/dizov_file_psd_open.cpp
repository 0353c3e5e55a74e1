// The layered PSD reader on the shared ten-layer 4000 x 4000 document written as a PackBits PSD
// by our writer: the path to the document with every layer decoded, beside ImageMagick reading and
// decoding the same file in a child process ("convert f.psd null:"), with memcpy of the layers'
// bytes printed beside. And the CMYK layer conversion through a profile beside a bare
// cmsDoTransform of the same rows.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_compare.h"
#include "bench_failure.h"
#include "bench_memcpy.h"
#include "dizov/file/psd_misc.h"
#include "dizov/file/psd_open.h"
#include "dizov/file/psd_save.h"
#include "dizov_file_doc.h"
#include "kelm/base/charcode.h"
#include "kelm/base/file.h"
#include "kelm/base/run.h"
#include "kelm/image/img_8.h"

namespace {

namespace fs = std::filesystem;
using namespace velmio_bench_file;

std::wstring PsdPath() { return kelm::utf8_to_unicode((Folder() / "doc.psd").string()); }

// The document written once per run.
bool PsdWritten() {
  static const bool written = [] {
    kelm::CSavePSD save;
    return save.Save(PsdPath(), &Doc().engine, nullptr, nullptr, nullptr);
  }();
  return written;
}

struct PsdThreadLimit {
  explicit PsdThreadLimit(int n) : old(kelm::NMaxThread()) { kelm::NSetMaxThread(n); }
  ~PsdThreadLimit() { kelm::NSetMaxThread(old); }
  int old;
};

void BM_PsdOpen(benchmark::State& state) {
  PsdThreadLimit limit(int(state.range(0)));
  if (!PsdWritten()) {
    state.SkipWithError("the PSD could not be written");
    return;
  }
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    state.PauseTiming();
    auto param = std::make_unique<kelm::CDizovEngineParam>();
    auto engine = std::make_unique<kelm::CDizovEngine>(*param);
    state.ResumeTiming();
    kelm::COpenPSD reader;
    if (!reader.Open(PsdPath(), engine.get(), nullptr) || engine->LayerNum() < kLayers)
      failure.Note("open failed");
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * RawBytes());
}

void BM_PsdOpenMagick(benchmark::State& state) {
  if (!PsdWritten() || !fs::exists("/usr/bin/convert")) {
    state.SkipWithError("no file or no ImageMagick");
    return;
  }
  // Debian's policy.xml caps ImageMagick's memory, disk and area far below eleven 4000 x 4000
  // images (the merged one and ten layers), and -limit cannot raise a policy's cap: a policy of
  // this run's own, found first through MAGICK_CONFIGURE_PATH, lets it decode the file in memory.
  const fs::path policy = Folder() / "magick";
  fs::create_directories(policy);
  {
    std::ofstream f(policy / "policy.xml");
    f << "<policymap>\n";
    for (const char* limit : {"memory\" value=\"8GiB", "map\" value=\"16GiB", "area\" value=\"4GP",
                              "disk\" value=\"16GiB", "width\" value=\"64KP", "height\" value=\"64KP"})
      f << "  <policy domain=\"resource\" name=\"" << limit << "\"/>\n";
    f << "</policymap>\n";
  }
  const std::string cmd = "MAGICK_CONFIGURE_PATH='" + policy.string() + "' /usr/bin/convert '" +
                          (Folder() / "doc.psd").string() + "' null: 2>/dev/null";
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) failure.Note("convert failed");
  }
  state.SetBytesProcessed(state.iterations() * RawBytes());
}

void BM_PsdLayerMemcpy(benchmark::State& state) { velmio::bench::MemcpyBytes(state, size_t(RawBytes())); }

// A 4096 x 512 CMYK layer, packed as the reader holds it, and the profile transform.
constexpr int kCmykW = 4096, kCmykH = 512;

struct CmykWork {
  cmsHTRANSFORM transform = nullptr;
  std::vector<uint8_t> inks, rgb;
  CmykWork() {
    kelm::CFileRead icc;
    if (!icc.Open(L"/usr/share/color/icc/ghostscript/ps_cmyk.icc")) return;
    cmsHPROFILE cmyk = cmsOpenProfileFromMem(icc.Buffer(), cmsUInt32Number(icc.Length()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    if (cmyk != nullptr) transform = cmsCreateTransform(cmyk, TYPE_CMYK_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    if (cmyk != nullptr) cmsCloseProfile(cmyk);
    cmsCloseProfile(srgb);
    inks.resize(size_t(kCmykW) * kCmykH * 4);
    for (size_t i = 0; i < inks.size(); ++i) inks[i] = uint8_t(i * 2654435761u >> 13);
    rgb.resize(size_t(kCmykW) * kCmykH * 3);
  }
  ~CmykWork() {
    if (transform != nullptr) cmsDeleteTransform(transform);
  }
};
CmykWork& Cmyk() {
  static CmykWork w;
  return w;
}

void BM_PsdCmykProfile(benchmark::State& state) {
  CmykWork& w = Cmyk();
  if (w.transform == nullptr) {
    state.SkipWithError("no CMYK profile");
    return;
  }
  kelm::CImageTile<kelm::CImage32, 128> packed;
  kelm::CImageTile<kelm::CImage8, 128> alpha;
  packed.Resize(kCmykW, kCmykH);
  alpha.Resize(kCmykW, kCmykH);
  std::vector<kelm::TBpp32> row(kCmykW);
  for (auto _ : state) {
    state.PauseTiming();
    for (int y = 0; y < kCmykH; ++y) {
      for (int x = 0; x < kCmykW; ++x) {
        // Stored as the file stores them (255 = no ink), so that the transform sees the very
        // inks the bare transform gets.
        const uint8_t* i = &w.inks[(size_t(y) * kCmykW + size_t(x)) * 4];
        row[size_t(x)] = kelm::TBpp32{uint8_t(255 - i[2]), uint8_t(255 - i[1]), uint8_t(255 - i[3]), uint8_t(255 - i[0])};
      }
      packed.CachePop(row.data(), 0, y, kCmykW);
    }
    state.ResumeTiming();
    kelm::CPSDMisc::CMYK2RGB_ICC(packed, alpha, w.transform);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kCmykW) * kCmykH * 4);
}

void BM_PsdCmykBareTransform(benchmark::State& state) {
  CmykWork& w = Cmyk();
  if (w.transform == nullptr) {
    state.SkipWithError("no CMYK profile");
    return;
  }
  for (auto _ : state) {
    for (int y = 0; y < kCmykH; ++y)
      cmsDoTransform(w.transform, &w.inks[size_t(y) * kCmykW * 4], &w.rgb[size_t(y) * kCmykW * 3], kCmykW);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kCmykW) * kCmykH * 4);
}

}  // namespace

BENCHMARK(BM_PsdOpen)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_PsdOpenMagick)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_PsdLayerMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PsdCmykProfile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PsdCmykBareTransform)->Unit(benchmark::kMillisecond)->UseRealTime();

VELMIO_COMPARE("BM_PsdOpen/8/iterations:1/real_time", "BM_PsdOpenMagick/iterations:1/real_time");
VELMIO_COMPARE("BM_PsdOpen/8/iterations:1/real_time", "BM_PsdLayerMemcpy/real_time");
VELMIO_COMPARE("BM_PsdCmykProfile/real_time", "BM_PsdCmykBareTransform/real_time");
