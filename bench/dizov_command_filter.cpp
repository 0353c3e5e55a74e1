// The Gaussian blur as the filter menu runs it, beside libvips and the bare kernel in the same run.
// The application's window is the whole command: the undo step that stores the layer, the
// kernel and the after-step (tile optimisation, mipmaps, thumbnail). The preview's window is the
// preview call on a 1920 x 1080 shown area: the work copy, the kernel and the redraw request.
// libvips runs premultiply -> gaussblur -> unpremultiply to memory, with its operation cache off
// and its concurrency set to our thread limit, at the sigma our box passes approximate.
#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench_noise.h"
#include "bench_vips_blur.h"
#include "bench_vips_threads.h"
#include "dizov/command/corvan_filter.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/layer.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "kelm/filter/filter_info.h"
#include "kelm/filter/gauss_blur.h"

namespace {

constexpr int kFilterSide = 4096;
constexpr int kShownW = 1920, kShownH = 1080;

// A 4096 x 4096 document of one 32-bit noise layer behind a controller and a full-HD view.
struct FilterBenchDoc {
  FilterBenchDoc() : bgra(velmio::bench::NoiseBgra(kFilterSide, 11)) {
    canvas.Initialize(kFilterSide, kFilterSide, kelm::LAYER_32BPP, 350);
    canvas.View()->Resize(kShownW, kShownH);
    canvas.View()->Info()->SetZoom(1.0);
    Reload();
  }
  kelm::CDizovLayer* Layer() { return canvas.Core()->ActiveLayer(); }
  void Reload() {
    velmio::bench::LoadBgra(Layer()->img32, bgra, kFilterSide);
    Layer()->OnUpdate();
    canvas.Data()->undo->Clear();
  }
  std::vector<uint8_t> bgra;
  kelm::CorvanManager manager;
  kelm::CorvanCanvas canvas{&manager};
};

double Radius(const benchmark::State& state) { return double(state.range(0)); }

// Arguments: radius, threads.
void BM_FilterCommandGauss(benchmark::State& state) {
  FilterBenchDoc doc;
  velmio::bench::VipsThreadScope threads(int(state.range(1)));
  for (auto _ : state) {
    state.PauseTiming();
    doc.Reload();
    state.ResumeTiming();
    benchmark::DoNotOptimize(kelm::CorvanFilter::Gauss(&doc.canvas, Radius(state), nullptr));
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kFilterSide} * kFilterSide);
}

// The kernel alone on the same layer: the application's floor.
void BM_FilterCommandGaussKernel(benchmark::State& state) {
  FilterBenchDoc doc;
  velmio::bench::VipsThreadScope threads(int(state.range(1)));
  for (auto _ : state) {
    state.PauseTiming();
    doc.Reload();
    kelm::CFilterInfo info;
    info.Set(doc.Layer()->img32, nullptr);
    state.ResumeTiming();
    kelm::GaussBlurBox(&info, doc.Layer()->img32, Radius(state));
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kFilterSide} * kFilterSide);
}

void BM_FilterCommandVipsGauss(benchmark::State& state) {
  const std::vector<uint8_t> bgra = velmio::bench::NoiseBgra(kFilterSide, 11);
  velmio::bench::VipsThreadScope threads(int(state.range(1)));
  for (auto _ : state) velmio::bench::VipsPremultipliedBlur(bgra.data(), kFilterSide, kFilterSide, Radius(state));
  state.SetItemsProcessed(state.iterations() * int64_t{kFilterSide} * kFilterSide);
}

// Arguments: radius, threads. Each call rebuilds the work copy, as a dialog's update does.
void BM_FilterCommandGaussPreview(benchmark::State& state) {
  FilterBenchDoc doc;
  velmio::bench::VipsThreadScope threads(int(state.range(1)));
  for (auto _ : state) kelm::CorvanFilter::Gauss_Preview(&doc.canvas, Radius(state));
  kelm::CorvanFilter::AfterFilter(&doc.canvas);
  state.SetItemsProcessed(state.iterations() * int64_t{kShownW} * kShownH);
}

void BM_FilterCommandVipsGaussShown(benchmark::State& state) {
  const std::vector<uint8_t> bgra = velmio::bench::NoiseBgra(kFilterSide, 11);
  const std::vector<uint8_t> shown(bgra.begin(), bgra.begin() + ptrdiff_t(size_t(kShownW) * kShownH * 4));
  velmio::bench::VipsThreadScope threads(int(state.range(1)));
  for (auto _ : state) velmio::bench::VipsPremultipliedBlur(shown.data(), kShownW, kShownH, Radius(state));
  state.SetItemsProcessed(state.iterations() * int64_t{kShownW} * kShownH);
}

const bool kFilterVipsReady = [] {
  if (VIPS_INIT("bench_dizov_command") != 0) std::abort();
  vips_cache_set_max(0);
  return true;
}();

}  // namespace

BENCHMARK(BM_FilterCommandGauss)->ArgsProduct({{10, 50}, {1, 8}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilterCommandGaussKernel)->ArgsProduct({{10, 50}, {1, 8}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilterCommandVipsGauss)->ArgsProduct({{10, 50}, {1, 8}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilterCommandGaussPreview)->ArgsProduct({{10, 50}, {1, 8}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilterCommandVipsGaussShown)
    ->ArgsProduct({{10, 50}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
