// Opening a project of 300 pages of 2480 x 3508 pixels (each page's stored thumbnail, size,
// resolution and comic template read, and the thumbnail fitted for the panel) beside reading
// only the stored thumbnails of the same 300 files: the thumbnail reads are the fixed work of
// an open, so the ratio shows what the project itself adds. The files lie in /dev/shm where it
// exists, so the disk does not take part.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_failure.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/file/vli_pack.h"
#include "dizov/file/vli_save_info.h"
#include "kelm/base/charcode.h"
#include "kelm/base/file.h"
#include "kelm/image/img_32.h"
#include "kelm/ui/project_view.h"

namespace {

namespace fs = std::filesystem;

constexpr int kProjectBenchPages = 300;

struct ProjectBenchFiles {
  fs::path folder;
  std::vector<std::wstring> pages;
  std::wstring project;

  ProjectBenchFiles() {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    folder = base / ("velmio_bench_project_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const auto wide = [&](const std::string& name) { return kelm::utf8_to_unicode((folder / name).string()); };
    kelm::CDizovFileVLP::SetTempFolder(wide(""));
    // One real page document, copied: every page is a file of its own.
    kelm::CDizovEngineParam param;
    kelm::CDizovEngine engine(param);
    engine.Initialize(2480, 3508);
    kelm::CVLISaveInfo info;
    const std::wstring first = wide("0001.vlp");
    if (!kelm::CDizovFileVLP::Save(&engine, first, &info)) std::abort();
    kelm::CDizovProjectView p;
    p.SetPageNum(kProjectBenchPages);
    for (int i = 0; i < kProjectBenchPages; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "%04d.vlp", i + 1);
      if (i > 0 && !kelm::NCopyFile(first, wide(name))) std::abort();
      pages.push_back(wide(name));
      p.pages[size_t(i)].filename = kelm::utf8_to_unicode(name);
    }
    project = wide("book.vlps");
    p.path = project;
    if (!p.Save()) std::abort();
  }
  ~ProjectBenchFiles() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

const ProjectBenchFiles& ProjectFiles() {
  static const ProjectBenchFiles files;
  return files;
}

void BM_ProjectOpen(benchmark::State& state) {
  const ProjectBenchFiles& files = ProjectFiles();
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    kelm::CDizovProjectView p;
    bool missing = false;
    if (!p.Open(files.project, &missing) || missing || p.PageNum() != kProjectBenchPages) {
      failure.Note("open failed");
      continue;
    }
    benchmark::DoNotOptimize(p.pages.back().thumb.Pixels());
  }
  state.SetItemsProcessed(state.iterations() * kProjectBenchPages);
}

void BM_ProjectOpenThumbs(benchmark::State& state) {
  const ProjectBenchFiles& files = ProjectFiles();
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    for (const std::wstring& page : files.pages) {
      kelm::CImage32 image;
      int w = 0, h = 0;
      if (!kelm::CDizovFileVLP::OpenThumb(&image, page, &w, &h)) failure.Note("read failed");
      benchmark::DoNotOptimize(image.Pixels());
    }
  }
  state.SetItemsProcessed(state.iterations() * kProjectBenchPages);
}

BENCHMARK(BM_ProjectOpen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProjectOpenThumbs)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
