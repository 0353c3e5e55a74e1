// The Gaussian blur dialog's settled preview as its timer runs it: the quiet-time decision and
// Gauss_Preview on the work copies of a 1920 x 1080 view at 100 % and 25 %, on a 2000 x 1500 and
// an 8000 x 6000 document of one opaque noise layer. The recomposite of the shown area that the
// preview ends with is measured apart as well. Beside them, in the same run, libvips blurs a
// 1920 x 1080 picture at the sigma the preview uses at that zoom. Goals: the preview faster than
// libvips; the large document within 10 % of the small one where both fill the view.
// Then the progress callback's cost: a tiled blur of about two seconds reporting to VliProgress
// with the progress window shown, beside the same blur with no callback (goal: under 2 %).
#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/dialogs/filter_dialog.h"
#include "app/dialogs/progress_win.h"
#include "bench_app_frame.h"
#include "bench_compare.h"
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
#include "kelm/base/progress_hooks.h"
#include "kelm/base/sys.h"
#include "kelm/filter/filter_info.h"
#include "kelm/filter/gauss_blur.h"

namespace {

constexpr int kViewW = 1920, kViewH = 1080;
constexpr int kPreviewQuietMs = 500;
constexpr double kPreviewRadius = 20.0;

// One opaque noise layer, every tile allocated, in a document behind a full-HD view.
struct PreviewDoc {
  PreviewDoc(int w, int h, double zoom) {
    canvas.Initialize(w, h, kelm::LAYER_32BPP, 350);
    kelm::CDizovLayer* l = canvas.Core()->ActiveLayer();
    l->img32.Resize(w, h);
    uint32_t s = 7;
    for (int r = 0; r < l->img32.Rows(); ++r) {
      for (int c = 0; c < l->img32.Columns(); ++c) {
        kelm::CImage32* t = l->img32.TileAlloc(c, r);
        for (int y = 0; y < 128; ++y) {
          for (int x = 0; x < 128; ++x) {
            s = s * 1664525u + 1013904223u;
            t->PixelSetNC(x, y, kelm::TBpp32::FromValue(0xFF000000u | (s >> 8)));
          }
        }
      }
    }
    l->OnUpdate();
    canvas.Data()->undo->Clear();
    canvas.View()->Resize(kViewW, kViewH);
    canvas.View()->Info()->SetZoom(zoom);
    canvas.View()->UpdateViewDirty();
  }
  kelm::CorvanManager manager;
  kelm::CorvanCanvas canvas{&manager};
};

// Arguments: document (0: 2000 x 1500, 1: 8000 x 6000), zoom in percent. Only the documents a
// run asks for are made, once each.
PreviewDoc& Doc(int which, int zoom) {
  static std::unique_ptr<PreviewDoc> docs[2][2];
  std::unique_ptr<PreviewDoc>& d = docs[which][zoom == 100 ? 0 : 1];
  if (d == nullptr) d = std::make_unique<PreviewDoc>(which == 0 ? 2000 : 8000, which == 0 ? 1500 : 6000, zoom / 100.0);
  return *d;
}

uint64_t gLastChange = 0;

// The timer's tick after the slider rested: the quiet time has passed, so the preview runs.
void BM_GaussDialogPreview(benchmark::State& state) {
  PreviewDoc& doc = Doc(int(state.range(0)), int(state.range(1)));
  int previews = 0;
  for (auto _ : state) {
    gLastChange = kelm::NTick() - kPreviewQuietMs - 1;
    benchmark::DoNotOptimize(gLastChange);
    if (TFilterDialog::QuietFor(gLastChange, kPreviewQuietMs)) {
      kelm::CorvanFilter::Gauss_Preview(&doc.canvas, kPreviewRadius);
      ++previews;
    }
  }
  if (previews != int(state.iterations())) state.SkipWithError("the quiet time held a preview back");
  kelm::CorvanFilter::AfterFilter(&doc.canvas);
  state.SetItemsProcessed(state.iterations() * int64_t{kViewW} * kViewH);
}

// The recomposite of the whole shown area over the preview's work copies, alone.
void BM_GaussDialogRecomposite(benchmark::State& state) {
  PreviewDoc& doc = Doc(int(state.range(0)), int(state.range(1)));
  kelm::CorvanFilter::Gauss_Preview(&doc.canvas, kPreviewRadius);
  for (auto _ : state) {
    doc.canvas.View()->AddDirty();
    doc.canvas.View()->UpdateViewDirty();
  }
  kelm::CorvanFilter::AfterFilter(&doc.canvas);
  state.SetItemsProcessed(state.iterations() * int64_t{kViewW} * kViewH);
}

// libvips on a full-HD picture at the radius the preview blurs by at that zoom.
void BM_GaussDialogVips(benchmark::State& state) {
  static const std::vector<uint8_t> bgra = [] {
    const std::vector<uint8_t> square = velmio::bench::NoiseBgra(kViewW, 7);
    return std::vector<uint8_t>(square.begin(), square.begin() + ptrdiff_t(size_t(kViewW) * kViewH * 4));
  }();
  const double sigma = kPreviewRadius * double(state.range(0)) / 100.0;
  velmio::bench::VipsThreadScope threads(0);
  for (auto _ : state) velmio::bench::VipsPremultipliedBlur(bgra.data(), kViewW, kViewH, sigma);
  state.SetItemsProcessed(state.iterations() * int64_t{kViewW} * kViewH);
}

// A tiled blur of a 6144 x 6144 layer on one thread (about two seconds), its progress reported to
// the program's callback with the window shown as a filter shows it, or to no callback.
void BM_ProgressTiledBlur(benchmark::State& state) {
  velmio::bench::AppFrame();
  constexpr int kSide = 6144;
  static const std::vector<uint8_t> bgra = velmio::bench::NoiseBgra(kSide, 3);
  kelm::CImageTile<kelm::CImage32, 128> image;
  const bool reporting = state.range(0) != 0;
  velmio::bench::VipsThreadScope threads(1);
  bool shown = true;
  for (auto _ : state) {
    state.PauseTiming();
    velmio::bench::LoadBgra(image, bgra, kSide);
    kelm::CFilterInfo info;
    info.Set(image, reporting ? &VliProgress : nullptr);
    state.ResumeTiming();
    if (reporting) {
      kelm::BeforeProgress(false);
      shown = shown && FormProgress->isVisible();
    }
    kelm::GaussBlurBox(&info, image, 30.0);
    if (reporting) kelm::AfterProgress();
  }
  if (!shown) state.SkipWithError("the progress window did not show");
  state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
}

const bool kPreviewVipsReady = [] {
  if (VIPS_INIT("bench_app") != 0) std::abort();
  vips_cache_set_max(0);
  return true;
}();

}  // namespace

BENCHMARK(BM_GaussDialogPreview)->ArgsProduct({{0, 1}, {100, 25}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GaussDialogRecomposite)->ArgsProduct({{0, 1}, {100, 25}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GaussDialogVips)->Arg(100)->Arg(25)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProgressTiledBlur)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
VELMIO_COMPARE("BM_GaussDialogPreview/0/100/real_time", "BM_GaussDialogVips/100/real_time");
VELMIO_COMPARE("BM_GaussDialogPreview/1/100/real_time", "BM_GaussDialogVips/100/real_time");
VELMIO_COMPARE("BM_GaussDialogPreview/0/25/real_time", "BM_GaussDialogVips/25/real_time");
VELMIO_COMPARE("BM_GaussDialogPreview/1/25/real_time", "BM_GaussDialogVips/25/real_time");
VELMIO_COMPARE("BM_GaussDialogPreview/1/100/real_time", "BM_GaussDialogPreview/0/100/real_time");
VELMIO_COMPARE("BM_ProgressTiledBlur/1/iterations:1/real_time", "BM_ProgressTiledBlur/0/iterations:1/real_time");
