// Start-up of the brush window: reading a brush.xml of 500 unified brushes (three sub-strokes of
// four tips each) from the path to the filled list, beside TinyXML's bare load of the same file.
#include <benchmark/benchmark.h>
#include <tinyxml.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_compare.h"
#include "bench_failure.h"
#include "dizov/file/brush_list_file.h"
#include "kelm/base/charcode.h"
#include "kelm/stroke/brush_info.h"

namespace {

// Generates a brush list file once and times two readers of it: the brush loader, which fills the
// brush and group vectors, and a plain XML parse that builds only the document tree. Both
// benchmarks get the path from BrushListPath(), whose first call writes the file. They make that
// call before their timed loops, so generating the list is not measured.
constexpr int kBrushListBenchBrushes = 500;

const std::filesystem::path& BrushListPath() {
  static const std::filesystem::path path = [] {
    const auto dir =
        std::filesystem::temp_directory_path() / ("velmio_bench_brush_list_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<kelm::CBrushInfo> brushes(kBrushListBenchBrushes);
    for (int i = 0; i < kBrushListBenchBrushes; ++i) {
      kelm::CBrushInfo& b = brushes[size_t(i)];
      b.SetType(kelm::BRUSH_UNIFIED);
      b.name = L"brush " + std::to_wstring(i);
      // Groups run from 0 to 7, so each value has an entry in the eight-element groups vector
      // saved below; brush 13, for example, goes to group 5.
      b.group = i % 8;
      for (int s = 0; s < 3; ++s) {
        kelm::CBrushUnifiedStroke& stroke = b.unified.stroke[s];
        stroke.enabled = true;
        stroke.SetInterval(0.05 + 0.01 * s);
        for (int t = 0; t < 4; ++t) {
          stroke.TipAlloc(t)->file = L"tip" + std::to_wstring(t) + L".png";
        }
      }
    }
    std::vector<kelm::CBrushListGroup> groups(8);
    const auto file = dir / "brush.xml";
    // The result is not tested here. A list that could not be written shows up later, when the
    // benchmarks fail to read it and note a failure.
    kelm::CDizovFileBrush::SaveList(kelm::utf8_to_unicode(file.string()), brushes, groups, 3, 0);
    return file;
  }();
  return path;
}

void BM_BrushListOpen(benchmark::State& state) {
  const std::wstring path = kelm::utf8_to_unicode(BrushListPath().string());
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    std::vector<kelm::CBrushInfo> brushes;
    std::vector<kelm::CBrushListGroup> groups;
    int index = 0, scroll = 0;
    // The count is checked as well, so a read that reports success with fewer than 500 brushes is
    // still noted.
    if (!kelm::CDizovFileBrush::OpenList(path, brushes, groups, &index, &scroll) ||
        brushes.size() != size_t(kBrushListBenchBrushes)) {
      failure.Note("brush list not read");
    }
    benchmark::DoNotOptimize(brushes.data());
  }
}

void BM_BrushListTinyXmlLoad(benchmark::State& state) {
  const std::string path = BrushListPath().string();
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    TiXmlDocument doc;
    if (!doc.LoadFile(path.c_str(), TIXML_ENCODING_UTF8)) failure.Note("load failed");
    benchmark::DoNotOptimize(doc.RootElement());
  }
}

}  // namespace

BENCHMARK(BM_BrushListOpen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BrushListTinyXmlLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
// The names must match the registered ones: UseRealTime() adds the /real_time suffix.
VELMIO_COMPARE("BM_BrushListOpen/real_time", "BM_BrushListTinyXmlLoad/real_time");
