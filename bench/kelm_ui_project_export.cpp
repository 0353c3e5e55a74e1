// Exporting a project's pages as 800 x 800 grey PNG web images: an opened 2480 x 3508 page of
// eight 8-bit layers and a B5 comic page object, each iteration one page of twenty in turn
// (its number drawn, flattened, trimmed at the finished frame, stretched by area cover and
// written; opening the page file is not part of it). The peer is ImageMagick scaling the same
// page, already flattened into a PNG, in a child process: "convert flat.png -filter Box -resize
// 800x800 out.png", its decode and write included. Files lie in /dev/shm where it exists.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench_failure.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/file/vli_pack.h"
#include "dizov/file/vli_save_info.h"
#include "dizov/model/layer.h"
#include "dizov/model/vector_object.h"
#include "kelm/base/charcode.h"
#include "kelm/ui/project_export.h"
#include "kelm/ui/project_view.h"

namespace {

namespace fs = std::filesystem;

constexpr int kExportBenchPages = 20;
constexpr int kExportBenchW = 2480, kExportBenchH = 3508;

struct ProjectExportBench {
  fs::path folder;
  kelm::CDizovEngineParam param;
  std::unique_ptr<kelm::CDizovEngine> page;
  kelm::CDizovProjectView project;
  std::string flat;  // the page flattened, full size, for the peer

  std::wstring Wide(const std::string& name) const { return kelm::utf8_to_unicode((folder / name).string()); }

  ProjectExportBench() {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    folder = base / ("velmio_bench_project_export_" + std::to_string(::getpid()));
    fs::create_directories(folder / "out");
    kelm::CDizovFileVLP::SetTempFolder(Wide(""));
    // Eight density layers, each inking its own band of every 512 rows with a varying pattern,
    // and the comic page object; written once and opened as the program opens a page.
    {
      kelm::CDizovEngine e(param);
      e.Initialize(kExportBenchW, kExportBenchH, kelm::LAYER_8BPP);
      e.SetDpiAndUpdate(300);
      for (int l = 0; l < 8; ++l) {
        kelm::CDizovLayer* layer = l == 0 ? e.LayerAt(0) : e.AddLayer8(nullptr, false, false, 0);
        for (int y = 0; y < kExportBenchH; ++y) {
          if ((y / 64) % 8 != l) continue;
          for (int x = 0; x < kExportBenchW; ++x)
            layer->img8.PixelSet(x, y, kelm::TBpp8{uint8_t((x * 7 + y * 3 + l * 31) & 0xFF)});
        }
        layer->OnUpdate();
      }
      kelm::CDizovLayer* vector = e.AddLayerVector(nullptr, false, false);
      kelm::CDizovVector* v = vector->Vector().list.add(static_cast<int*>(nullptr));
      v->core = &e;
      v->SetComic(L"page");
      v->prop.comic.SetB5();
      kelm::CVLISaveInfo info;
      if (!kelm::CDizovFileVLP::Save(&e, Wide("0001.vlp"), &info)) std::abort();
    }
    project.InitProject();
    project.SetPageNum(kExportBenchPages);
    project.width = kExportBenchW;
    project.height = kExportBenchH;
    project.dpi = 300;
    project.nombre = true;
    project.path = Wide("book.vlps");
    for (int i = 0; i < kExportBenchPages; ++i) project.pages[size_t(i)].filename = L"0001.vlp";
    bool missing = false;
    project.UpdateThumbnail(&missing);
    if (missing || !project.pages[0].comic) std::abort();
    page = std::make_unique<kelm::CDizovEngine>(param);
    const kelm::CProjectExport exporter(project, nullptr);
    if (!exporter.LoadPage(project.pages[0], page.get())) std::abort();
    // The peer's input: the page flattened at its own size (the box equals the page).
    kelm::TProjectExportOptions o = Options();
    o.trim = false;
    o.limitWidth = kExportBenchW;
    o.limitHeight = kExportBenchH;
    flat = (folder / "flat.png").string();
    if (!exporter.WritePage(page.get(), 0, Wide("flat.png"), o, nullptr, kelm::TProgressCallback())) std::abort();
  }
  ~ProjectExportBench() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  static kelm::TProjectExportOptions Options() {
    kelm::TProjectExportOptions o;
    o.format = kelm::TProjectExportOptions::kPng;
    o.grey = true;
    o.trim = true;
    o.limitWidth = o.limitHeight = 800;
    return o;
  }
};

ProjectExportBench& ExportBench() {
  static ProjectExportBench b;
  return b;
}

void BM_ProjectExportWebPage(benchmark::State& state) {
  ProjectExportBench& b = ExportBench();
  const kelm::CProjectExport exporter(b.project, nullptr);
  const kelm::TProjectExportOptions o = ProjectExportBench::Options();
  int index = 0;
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    const std::wstring path = exporter.OutputPath(b.Wide("out/"), b.project.begin + index, o.format, true);
    if (!exporter.WritePage(b.page.get(), index, path, o, nullptr, kelm::TProgressCallback()))
      failure.Note("export failed");
    index = (index + 1) % kExportBenchPages;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ProjectExportWebPageMagick(benchmark::State& state) {
  ProjectExportBench& b = ExportBench();
  if (!fs::exists("/usr/bin/convert")) {
    state.SkipWithError("ImageMagick's convert is not installed");
    return;
  }
  const std::string cmd = "/usr/bin/convert '" + b.flat + "' -filter Box -resize 800x800 '" +
                          (b.folder / "magick.png").string() + "' 2>/dev/null";
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) failure.Note("convert failed");
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_ProjectExportWebPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProjectExportWebPageMagick)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
