// Selection commands. The round grow by 50 of a 4000 x 4000 soft mask (the dilation the command
// runs, on 1 and 8 threads) beside OpenCV's dilate with a 101 x 101 elliptic kernel on the same
// threads; select all, invert and deselect of a flat 16000 x 16000 mask as whole commands (undo
// record included) beside a memset of the mask's bytes: they touch cells, not pixels. The wand's
// region on a 10-layer 4000 x 3000 line-art document, clicked inside a panel over the top quarter
// (only the 64-row bands the flood reaches are composited), beside RasterizeFast of the document
// and OpenCV's floodFill of the composite.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "bench_compare.h"
#include "dizov/command/fill_bucket_engine.h"
#include "dizov/command/select_commands.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/engine/raster_fast.h"
#include "dizov/engine/raster_option.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/undo/act.h"
#include "kelm/base/run.h"
#include "kelm/image/img_filter.h"
#include "kelm/pixel/img_tile_blend.h"
#include "kelm/pixel/mask_grow.h"

namespace {

using SelT8 = kelm::CImageTile<kelm::CImage8, 128>;
using SelT32 = kelm::CImageTile<kelm::CImage32, 128>;

// ---- Round grow ----

constexpr int kGrowSide = 4000, kGrowRadius = 50;

// Soft discs scattered over a third of the cells, the rest empty.
const cv::Mat& GrowSource() {
  static cv::Mat m;
  if (m.empty()) {
    m = cv::Mat::zeros(kGrowSide, kGrowSide, CV_8UC1);
    std::mt19937 rng(85);
    for (int i = 0; i < 375; ++i) {
      const int cx = int(rng() % kGrowSide), cy = int(rng() % kGrowSide), r = 10 + int(rng() % 60);
      cv::circle(m, cv::Point(cx, cy), r, cv::Scalar(double(64 + rng() % 192)), cv::FILLED, cv::LINE_AA);
    }
  }
  return m;
}

const SelT8& GrowMask() {
  static SelT8 mask;
  if (mask.Width() == 0) {
    const cv::Mat& m = GrowSource();
    mask.Resize(kGrowSide, kGrowSide);
    for (int y = 0; y < kGrowSide; ++y) {
      const uint8_t* row = m.ptr<uint8_t>(y);
      for (int x = 0; x < kGrowSide; ++x)
        if (row[x] != 0) mask.PixelSet(x, y, kelm::TBpp8{row[x]});
    }
  }
  return mask;
}

// range(0): threads.
void BM_SelectGrowRound(benchmark::State& state) {
  const int threads = int(state.range(0));
  kelm::NSetMultiThread(threads > 1);
  kelm::NSetMaxThread(threads);
  for (auto _ : state) {
    state.PauseTiming();
    SelT8 mask(&GrowMask());
    state.ResumeTiming();
    kelm::ExtendRound(&mask, kGrowRadius, nullptr);
    benchmark::DoNotOptimize(mask.Tile(0, 0));
    state.PauseTiming();
    mask.Free();
    state.ResumeTiming();
  }
  kelm::NSetMaxThread(0);
  kelm::NSetMultiThread(true);
}

void BM_SelectCvDilate(benchmark::State& state) {
  cv::setNumThreads(int(state.range(0)));
  const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * kGrowRadius + 1, 2 * kGrowRadius + 1));
  cv::Mat out;
  for (auto _ : state) {
    cv::dilate(GrowSource(), out, kernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    benchmark::DoNotOptimize(out.data);
  }
  cv::setNumThreads(-1);
}

BENCHMARK(BM_SelectGrowRound)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_SelectCvDilate)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
VELMIO_COMPARE("BM_SelectGrowRound/1/iterations:1/real_time", "BM_SelectCvDilate/1/iterations:1/real_time");
VELMIO_COMPARE("BM_SelectGrowRound/8/iterations:1/real_time", "BM_SelectCvDilate/8/iterations:1/real_time");

// ---- Whole-selection commands ----

constexpr int kWholeSide = 16000;

struct WholeWindow {
  kelm::CorvanManager manager;
  std::unique_ptr<kelm::CorvanCanvas> canvas;
  WholeWindow() {
    canvas = std::make_unique<kelm::CorvanCanvas>(&manager);
    canvas->Initialize(kWholeSide, kWholeSide, kelm::LAYER_8BPP, 72);
  }
};

WholeWindow& Whole() {
  static WholeWindow* w = new WholeWindow();
  return *w;
}

// range(0): 0 select all, 1 invert, 2 deselect (of a select-all); timed apart: 3 the invert's
// change of the mask alone, 4 the refresh it ends with (levels over the whole mask, the
// document's copy).
void BM_SelectWholeCommand(benchmark::State& state) {
  kelm::CDizovEvent* ev = Whole().canvas->Event();
  const int which = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    if (which == 2) kelm::command::EventSelectAll(ev);
    state.ResumeTiming();
    if (which == 0) kelm::command::EventSelectAll(ev);
    if (which == 1) kelm::command::EventSelectInverse(ev);
    if (which == 2) kelm::command::EventSelectDeselect(ev);
    if (which == 3) ev->Engine()->CurrentSelect()->mask.Filter(kelm::FILTER_NOT, kelm::TBpp8{0});
    if (which == 4) kelm::CDizovAct::SelectEdit(ev->View(), ev->Engine()->CurrentSelect());
  }
}

void BM_SelectWholeMemset(benchmark::State& state) {
  std::vector<uint8_t> bytes(size_t(kWholeSide) * kWholeSide, 1);
  for (auto _ : state) {
    std::memset(bytes.data(), 255, bytes.size());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_SelectWholeCommand)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SelectWholeMemset)->Unit(benchmark::kMillisecond)->UseRealTime();
VELMIO_COMPARE("BM_SelectWholeCommand/0/real_time", "BM_SelectWholeMemset/real_time");
VELMIO_COMPARE("BM_SelectWholeCommand/1/real_time", "BM_SelectWholeMemset/real_time");
VELMIO_COMPARE("BM_SelectWholeCommand/2/real_time", "BM_SelectWholeMemset/real_time");
VELMIO_COMPARE("BM_SelectWholeCommand/3/real_time", "BM_SelectWholeMemset/real_time");

// ---- Wand inside a panel ----

constexpr int kWandW = 4000, kWandH = 3000;
constexpr int kPanelBottom = kWandH / 4;

// A white paper layer, a black panel frame over the top quarter, and nine layers of line art
// strokes inside and below the panel.
struct WandDocument {
  kelm::CDizovEngineParam param;
  std::unique_ptr<kelm::CDizovEngine> engine;
  WandDocument() {
    engine = std::make_unique<kelm::CDizovEngine>(param);
    engine->Initialize(kWandW, kWandH);
    std::mt19937 rng(4);
    for (int i = 0; i < 10; ++i) {
      int at = 0;
      kelm::CDizovLayer* l = engine->layers.add(&at);
      l->Initialize(kelm::LAYER_32BPP, kWandW, kWandH, engine.get());
      l->SetID(i);
      SelT32& img = l->img32;
      const kelm::TBpp32 ink = kelm::TBpp32::FromValue(0xFF000000u);
      if (i == 0) {
        for (int r = 0; r < img.Rows(); ++r)
          for (int c = 0; c < img.Columns(); ++c) img.SetTileColor(c, r, kelm::TBpp32::FromValue(0xFFFFFFFFu));
        continue;
      }
      if (i == 1) {
        for (int x = 20; x < kWandW - 20; ++x)
          for (int t = 0; t < 4; ++t) img.PixelSet(x, 20 + t, ink), img.PixelSet(x, kPanelBottom - 4 + t, ink);
        for (int y = 20; y < kPanelBottom; ++y)
          for (int t = 0; t < 4; ++t) img.PixelSet(20 + t, y, ink), img.PixelSet(kWandW - 24 + t, y, ink);
        continue;
      }
      // Short strokes everywhere, closed rings nowhere: the paper inside the panel stays one region.
      for (int k = 0; k < 40; ++k) {
        const double x0 = 60 + rng() % (kWandW - 120), y0 = 60 + rng() % (kWandH - 120);
        const double a = (rng() % 628) / 100.0;
        for (int s = 0; s < 150; ++s)
          img.PixelSet(int(x0 + s * std::cos(a)), int(y0 + s * std::sin(a)), ink);
      }
    }
    engine->SetActive(9);
  }
};

WandDocument& WandDoc() {
  static WandDocument* d = new WandDocument();
  return *d;
}

const kelm::NPOS kWandSeed{2000, 300};

void BM_SelectWandRegion(benchmark::State& state) {
  kelm::CDizovEngine& e = *WandDoc().engine;
  SelT8 region;
  int count = 0;
  for (auto _ : state) {
    state.PauseTiming();
    region.Resize(kWandW, kWandH);
    region.Clear();
    state.ResumeTiming();
    {
      kelm::CEngineRowCacheGuard guard(&e);
      kelm::CFillBucketFast<kelm::CDizovEngine, SelT8>::_FillBucket(
          e, region, kWandSeed.x, kWandSeed.y, kelm::TBpp8{255}, 1, false, nullptr, nullptr);
    }
  }
  const kelm::NRECT r = region.ColoredRectDetail();
  count = r.Bottom();
  state.counters["bottom"] = count;
  if (count > kPanelBottom) state.SkipWithError("the flood left the panel");
}

void BM_SelectWandCv(benchmark::State& state) {
  kelm::CDizovEngine& e = *WandDoc().engine;
  SelT32 composite;
  cv::Mat img(kWandH, kWandW, CV_8UC3), mask;
  for (auto _ : state) {
    composite.Resize(kWandW, kWandH);
    kelm::CRasterizeOption option;
    option.SetBGColor(&e);
    kelm::RasterizeFast(&composite, nullptr, &e, &option, nullptr);
    state.PauseTiming();
    for (int y = 0; y < kWandH; ++y) {
      uint8_t* row = img.ptr<uint8_t>(y);
      for (int x = 0; x < kWandW; ++x) {
        const kelm::TBpp32 p = composite.PixelGet(x, y);
        row[3 * x] = p.b, row[3 * x + 1] = p.g, row[3 * x + 2] = p.r;
      }
    }
    mask = cv::Mat::zeros(kWandH + 2, kWandW + 2, CV_8UC1);
    state.ResumeTiming();
    const int flags = 4 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (255 << 8);
    cv::floodFill(img, mask, cv::Point(kWandSeed.x, kWandSeed.y), cv::Scalar(), nullptr, cv::Scalar(),
                  cv::Scalar(), flags);
  }
}

BENCHMARK(BM_SelectWandRegion)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SelectWandCv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
VELMIO_COMPARE("BM_SelectWandRegion/iterations:5/real_time", "BM_SelectWandCv/iterations:5/real_time");

}  // namespace
