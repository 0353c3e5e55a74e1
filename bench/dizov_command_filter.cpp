// The Gaussian blur as the filter menu runs it, beside libvips and the bare kernel in the same run;
// and the levels dialog's histogram reading beside libvips' histogram of the same pixels in
// memory (window: the call on a layer whose tiles all exist).
// The application's window is the whole command: the undo step that stores the layer, the
// kernel and the after-step (tile optimisation, mipmaps, thumbnail). The preview's window is the
// preview call on a 1920 x 1080 shown area: the work copy, the kernel and the redraw request.
// libvips runs premultiply -> gaussblur -> unpremultiply to memory, with its operation cache off
// and its concurrency set to our thread limit, at the sigma our box passes approximate.
#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench_compare.h"
#include "bench_memcpy.h"
#include "bench_noise.h"
#include "dizov_view_scene.h"
#include "bench_vips_blur.h"
#include "bench_vips_threads.h"
#include "dizov/command/corvan_filter.h"
#include "dizov/command/lens_blur_run.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/layer.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view.h"
#include "dizov/view/view_filter.h"
#include "dizov/view/view_snap.h"
#include "dizov/view/view_info.h"
#include "kelm/filter/filter_info.h"
#include "kelm/filter/gauss_blur.h"
#include "kelm/filter/lens_blur.h"
#include "kelm/image/histogram_table.h"
#include "kelm/image/img_block_pool.h"

namespace {

constexpr int kFilterSide = 4096;
constexpr int kShownW = 1920, kShownH = 1080;

// A 4096 x 4096 document (or cols x rows) of one 32-bit noise layer behind a controller and a
// full-HD view.
struct FilterBenchDoc {
  explicit FilterBenchDoc(int cols = kFilterSide, int rows = kFilterSide)
      : cols(cols), rows(rows), bgra(velmio::bench::NoiseBgra(cols, 11, false, rows)) {
    canvas.Initialize(cols, rows, kelm::LAYER_32BPP, 350);
    canvas.View()->Resize(kShownW, kShownH);
    canvas.View()->Info()->SetZoom(1.0);
    Reload();
  }
  kelm::CDizovLayer* Layer() { return canvas.Core()->ActiveLayer(); }
  void Reload() {
    velmio::bench::LoadBgra(Layer()->img32, bgra, cols, rows);
    Layer()->OnUpdate();
    canvas.Data()->undo->Clear();
  }
  int cols, rows;
  std::vector<uint8_t> bgra;
  kelm::CorvanManager manager;
  kelm::CorvanCanvas canvas{&manager};
};

double Radius(const benchmark::State& state) { return double(state.range(0)); }

// The size of the whole-layer runs' layer: libvips's pass grows with the radius (most of a
// minute over 4096 x 4096 at radius 50), so the command, the bare kernel and libvips blur the
// same smaller layer: 4096 x 1024 at radius 10, 2048 x 512 from radius 50, many times the
// kernel's reach in both directions.
int Cols(const benchmark::State& state) { return state.range(0) >= 50 ? kFilterSide / 2 : kFilterSide; }
int Rows(const benchmark::State& state) { return state.range(0) >= 50 ? kFilterSide / 8 : kFilterSide / 4; }

// The command and the bare kernel start from the same memory whatever ran before them in the
// process: the image block pool and the heap give their free memory back, so that the first
// iteration of each (the only one of a short run) pays the first touch of its own fresh pages —
// the kernel's scratch image in both, the undo pack in the command's — and neither runs on blocks
// the other left behind.
void FreeKeptMemory() {
  kelm::NImageBlockPoolTrim();
  malloc_trim(0);
}

// Arguments: radius, threads.
void BM_FilterCommandGauss(benchmark::State& state) {
  FreeKeptMemory();
  FilterBenchDoc doc(Cols(state), Rows(state));
  velmio::bench::VipsThreadScope threads(int(state.range(1)));
  for (auto _ : state) {
    state.PauseTiming();
    doc.Reload();
    state.ResumeTiming();
    benchmark::DoNotOptimize(kelm::CorvanFilter::Gauss(&doc.canvas, Radius(state), nullptr));
  }
  state.SetItemsProcessed(state.iterations() * int64_t{doc.cols} * doc.rows);
}

// The kernel alone on the same layer: the application's floor.
void BM_FilterCommandGaussKernel(benchmark::State& state) {
  FreeKeptMemory();
  FilterBenchDoc doc(Cols(state), Rows(state));
  velmio::bench::VipsThreadScope threads(int(state.range(1)));
  for (auto _ : state) {
    state.PauseTiming();
    doc.Reload();
    kelm::CFilterInfo info;
    info.Set(doc.Layer()->img32, nullptr);
    state.ResumeTiming();
    kelm::GaussBlurBox(&info, doc.Layer()->img32, Radius(state));
  }
  state.SetItemsProcessed(state.iterations() * int64_t{doc.cols} * doc.rows);
}

void BM_FilterCommandVipsGauss(benchmark::State& state) {
  const int cols = Cols(state), rows = Rows(state);
  const std::vector<uint8_t> bgra = velmio::bench::NoiseBgra(cols, 11, false, rows);
  velmio::bench::VipsThreadScope threads(int(state.range(1)));
  for (auto _ : state) velmio::bench::VipsPremultipliedBlur(bgra.data(), cols, rows, Radius(state));
  state.SetItemsProcessed(state.iterations() * int64_t{cols} * rows);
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

// A 4096 x 4096 document of one noise layer, 32-bit or 8-bit (the green bytes), every tile
// allocated.
struct HistogramBenchDoc {
  explicit HistogramBenchDoc(kelm::TLayerType kind) : bgra(velmio::bench::NoiseBgra(kFilterSide, 23)) {
    canvas.Initialize(kFilterSide, kFilterSide, kind, 350);
    kelm::CDizovLayer* l = canvas.Core()->ActiveLayer();
    if (kind == kelm::LAYER_32BPP) {
      velmio::bench::LoadBgra(l->img32, bgra, kFilterSide);
    } else {
      values.resize(size_t(kFilterSide) * kFilterSide);
      for (size_t i = 0; i < values.size(); ++i) values[i] = bgra[i * 4 + 1];
      l->img8.Resize(kFilterSide, kFilterSide);
      for (int r = 0; r < l->img8.Rows(); ++r)
        for (int c = 0; c < l->img8.Columns(); ++c) {
          kelm::CImage8* t = l->img8.TileAlloc(c, r);
          for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
              t->PixelSet(x, y, kelm::TBpp8{values[size_t(r * 128 + y) * kFilterSide + size_t(c * 128 + x)]});
        }
    }
  }
  std::vector<uint8_t> bgra, values;
  kelm::CorvanManager manager;
  kelm::CorvanCanvas canvas{&manager};
};

void BM_FilterCommandHistogram32(benchmark::State& state) {
  HistogramBenchDoc doc(kelm::LAYER_32BPP);
  kelm::CorvanFilterHistogram hist;
  for (auto _ : state) kelm::CorvanFilter::GetHistogram(&doc.canvas, hist);
  benchmark::DoNotOptimize(hist.histAll.data());
  state.SetItemsProcessed(state.iterations() * int64_t{kFilterSide} * kFilterSide);
}

void BM_FilterCommandHistogram8(benchmark::State& state) {
  HistogramBenchDoc doc(kelm::LAYER_8BPP);
  kelm::CorvanFilterHistogram hist;
  for (auto _ : state) kelm::CorvanFilter::GetHistogram(&doc.canvas, hist);
  benchmark::DoNotOptimize(hist.histAll.data());
  state.SetItemsProcessed(state.iterations() * int64_t{kFilterSide} * kFilterSide);
}

// vips_hist_find over every band of the pixels in memory, the histogram written to memory.
void VipsHistogram(const uint8_t* pixels, int bands) {
  VipsImage* in = vips_image_new_from_memory(pixels, size_t(kFilterSide) * kFilterSide * size_t(bands), kFilterSide,
                                             kFilterSide, bands, VIPS_FORMAT_UCHAR);
  VipsImage* hist = nullptr;
  if (vips_hist_find(in, &hist, nullptr) != 0) std::abort();
  size_t size = 0;
  void* out = vips_image_write_to_memory(hist, &size);
  benchmark::DoNotOptimize(out);
  g_free(out);
  g_object_unref(hist);
  g_object_unref(in);
}

void BM_FilterCommandVipsHistogram32(benchmark::State& state) {
  HistogramBenchDoc doc(kelm::LAYER_32BPP);
  velmio::bench::VipsThreadScope threads(1);
  for (auto _ : state) VipsHistogram(doc.bgra.data(), 4);
  state.SetItemsProcessed(state.iterations() * int64_t{kFilterSide} * kFilterSide);
}

void BM_FilterCommandVipsHistogram8(benchmark::State& state) {
  HistogramBenchDoc doc(kelm::LAYER_8BPP);
  velmio::bench::VipsThreadScope threads(1);
  for (auto _ : state) VipsHistogram(doc.values.data(), 1);
  state.SetItemsProcessed(state.iterations() * int64_t{kFilterSide} * kFilterSide);
}

// The lens blur dialog's preview tick less its engine slice (which runs its 100 ms budget by
// construction): taking the result as far as it is computed into the work copy of a full-HD
// layer and redrawing the view. The engine holds the slice of a radius-300 run begun before.
struct LensTickDoc {
  LensTickDoc() {
    canvas.Initialize(kShownW, kShownH, kelm::LAYER_32BPP, 350);
    canvas.View()->Resize(kShownW, kShownH);
    canvas.View()->Info()->SetZoom(1.0);
    kelm::CDizovLayer* l = canvas.Core()->ActiveLayer();
    velmio::bench::PaintViewLayer(l, kShownW, 0, 0, kShownW, kShownH, false, 31);
    l->OnUpdate();
    kelm::CDizovViewFilter* f = canvas.View()->Filter();
    f->WorkUpdate(kelm::CorvanFilter::kPreviewMargin);
    work = f->Entry(f->WorkIndex(canvas.Core()->ActiveIndex()))->work32.get();
    kelm::CFilterInfo info;
    kelm::SetFilterInfoPreview(canvas.View(), l, &info);
    lens.Init(&info, *work, 300, 2.0);
    kelm::LensBlurSlice(lens, 100);
    // The view was drawn before the dialog opened.
    canvas.View()->UpdateViewDirty();
  }
  // Bytes of the result's tiles: what the copy moves.
  size_t CopiedBytes() const { return size_t(lens.result32.Rows()) * size_t(lens.result32.Columns()) * 128 * 128 * 4; }
  kelm::CorvanManager manager;
  kelm::CorvanCanvas canvas{&manager};
  kelm::CImageTile<kelm::CImage32, 128>* work = nullptr;
  kelm::CLensBlur lens;
};

void BM_LensPreviewTick(benchmark::State& state) {
  LensTickDoc doc;
  for (auto _ : state) {
    kelm::TakeLensResult(*doc.work, doc.lens.result32);
    doc.canvas.View()->UpdateViewDirty();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.CopiedBytes()));
}

void BM_LensPreviewCopy(benchmark::State& state) {
  LensTickDoc doc;
  for (auto _ : state) kelm::TakeLensResult(*doc.work, doc.lens.result32);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.CopiedBytes()));
}

void BM_LensPreviewMemcpy(benchmark::State& state) {
  const LensTickDoc doc;
  velmio::bench::MemcpyBytes(state, doc.CopiedBytes());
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
BENCHMARK(BM_FilterCommandHistogram32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilterCommandVipsHistogram32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilterCommandHistogram8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilterCommandVipsHistogram8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LensPreviewTick)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LensPreviewCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LensPreviewMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
VELMIO_COMPARE("BM_LensPreviewCopy/real_time", "BM_LensPreviewMemcpy/real_time");
