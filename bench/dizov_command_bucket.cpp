// The canvas bucket on a 4000 x 3000 document of 10 layers (a white paper layer and nine layers
// of closed rings), seeded in a small ring (the probe path of the gap-closing fill) and in the
// open paper (a region whose box passes 2048 x 2048: the full-canvas path), at gap sizes 0 (the
// plain fill over the engine's rows) and 15 (density, closing, leak fill). Beside it in the same
// run: RasterizeFast of the same document followed by OpenCV's floodFill of the composite
// (4-connected, exact match, mask only; the copy into OpenCV's buffer is not timed). The filled
// counts must agree. And the gap-0 fill as the bucket command runs it, over the rows that report
// to a progress callback (one that lets it go on, as the progress window does), beside the same
// fill over the engine's rows: what the reports cost.
//
// And a free-transform commit through the driver (FreeTransform32, perspective on, 2000 x 1500
// source) beside the same cells drawn through a pipeline built by hand.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench_compare.h"
#include "dizov/command/fill_bucket_engine.h"
#include "dizov/command/reported_canvas_rows.h"
#include "dizov/diag/bench_counter.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/engine/raster_fast.h"
#include "dizov/engine/raster_option.h"
#include "dizov/model/layer.h"
#include "dizov/undo/act.h"
#include "dizov/view/view_floating.h"
#include "kelm/fill/dizov_bucket_leak.h"
#include "kelm/fill/tipp.h"
#include "kelm/pixel/transform_persp.h"

namespace {

using T8 = kelm::CImageTile<kelm::CImage8, 128>;
using T32 = kelm::CImageTile<kelm::CImage32, 128>;
constexpr int kW = 4000, kH = 3000;
constexpr kelm::NPOS kSeeds[2] = {{600, 600}, {5, 5}};  // inside the small ring; the paper

void Ring(T32& img, double cx, double cy, double r, kelm::TBpp32 colour) {
  for (int y = int(cy - r - 3); y <= int(cy + r + 3); ++y) {
    for (int x = int(cx - r - 3); x <= int(cx + r + 3); ++x) {
      if (std::abs(std::hypot(x - cx, y - cy) - r) < 1.6) img.PixelSet(x, y, colour);
    }
  }
}

struct Document {
  kelm::CDizovEngineParam param;
  std::unique_ptr<kelm::CDizovEngine> engine;

  Document() {
    engine = std::make_unique<kelm::CDizovEngine>(param);
    engine->Initialize(kW, kH);
    for (int i = 0; i < 10; ++i) {
      int at = 0;
      kelm::CDizovLayer* l = engine->layers.add(&at);
      l->Initialize(kelm::LAYER_32BPP, kW, kH, engine.get());
      l->SetID(i);
      if (i == 0) {
        for (int r = 0; r < l->img32.Rows(); ++r)
          for (int c = 0; c < l->img32.Columns(); ++c)
            l->img32.SetTileColor(c, r, kelm::TBpp32::FromValue(0xFFFFFFFFu));
        continue;
      }
      const kelm::TBpp32 ink = kelm::TBpp32::FromValue(0xFF000000u | uint32_t(i) * 0x101010u);
      if (i == 1) Ring(l->img32, kSeeds[0].x, kSeeds[0].y, 150, ink);
      for (int k = 0; k < 6; ++k) {
        const int n = i * 6 + k;
        const double cx = 1000 + (n * 997) % 2800, cy = 300 + (n * 1531) % 2400;
        Ring(l->img32, cx, cy, 40 + (n * 37) % 220, ink);
      }
    }
    engine->SetActive(9);
  }
};

Document& Doc() {
  static Document d;
  return d;
}

int Count(const T8& mask) {
  int n = 0;
  for (int y = 0; y < mask.Height(); ++y)
    for (int x = 0; x < mask.Width(); ++x) n += mask.PixelGet(x, y).v != 0;
  return n;
}

// The plain fill's count, which OpenCV must reach too.
int ExpectedCount(int which) {
  static int counts[2] = {-1, -1};
  if (counts[which] < 0) {
    T8 mask;
    mask.Resize(kW, kH);
    kelm::CDizovEngine& e = *Doc().engine;
    kelm::CFillBucketFast<kelm::CDizovEngine, T8>::_FillBucket(
        e, mask, kSeeds[which].x, kSeeds[which].y, kelm::TBpp8{255}, 1, false, nullptr, nullptr);
    e.ClearCache();
    counts[which] = Count(mask);
  }
  return counts[which];
}

// range(0): 0 the small ring, 1 the paper; range(1): gap size.
void BM_CanvasBucket(benchmark::State& state) {
  const int which = int(state.range(0));
  const int gap = int(state.range(1));
  kelm::CDizovEngine& e = *Doc().engine;
  const kelm::NPOS seed = kSeeds[which];
  T8 mask;
  // The stages' own counters, reported per iteration in ms.
  kelm::DizovBench()->ClearBucket();
  kelm::DizovBench()->SetEnabled(true);
  for (auto _ : state) {
    state.PauseTiming();
    mask.Resize(kW, kH);
    mask.Clear();
    state.ResumeTiming();
    if (gap == 0) {
      kelm::CFillBucketFast<kelm::CDizovEngine, T8>::_FillBucket(
          e, mask, seed.x, seed.y, kelm::TBpp8{255}, 1, false, nullptr, nullptr);
      e.ClearCache();
    } else {
      T8 density;
      density.Resize(kW, kH);
      kelm::CDizovBucketLeak::GetCanvasDensity(&e, density, seed.x, seed.y, 1);
      kelm::CDizovBucketLeak::Bucket(seed.x, seed.y, nullptr, density, mask, gap);
    }
  }
  kelm::DizovBench()->SetEnabled(false);
  if (gap > 0) {
    const char* names[] = {"probe", "density", "extend", "shrink", "region", "shrink1", "leak",
                           "bank"};
    for (int i = 0; i < 8; ++i) {
      state.counters[names[i]] =
          double(kelm::DizovBench()->Ms(kelm::BENCH_BUCKET_PRE + i)) / double(state.iterations());
    }
  }
  const int count = Count(mask);
  if (gap == 0 && count != ExpectedCount(which)) state.SkipWithError("counts differ");
  state.counters["filled"] = count;
}

bool BenchGoOn(kelm::CCallbackInfo) { return true; }

// range(0): as BM_CanvasBucket's.
void BM_CanvasBucketReported(benchmark::State& state) {
  const int which = int(state.range(0));
  kelm::CDizovEngine& e = *Doc().engine;
  const kelm::NPOS seed = kSeeds[which];
  T8 mask;
  for (auto _ : state) {
    state.PauseTiming();
    mask.Resize(kW, kH);
    mask.Clear();
    state.ResumeTiming();
    kelm::CReportedCanvasRows rows(e, BenchGoOn);
    kelm::CFillBucketFast<kelm::CReportedCanvasRows, T8>::_FillBucket(
        rows, mask, seed.x, seed.y, kelm::TBpp8{255}, 1, false, nullptr, nullptr);
    e.ClearCache();
  }
  const int count = Count(mask);
  if (count != ExpectedCount(which)) state.SkipWithError("counts differ");
  state.counters["filled"] = count;
}

void BM_RasterizeCvFloodFill(benchmark::State& state) {
  const int which = int(state.range(0));
  kelm::CDizovEngine& e = *Doc().engine;
  const kelm::NPOS seed = kSeeds[which];
  T32 composite;
  cv::Mat img(kH, kW, CV_8UC3);
  cv::Mat mask;
  int count = 0;
  for (auto _ : state) {
    composite.Resize(kW, kH);
    kelm::CRasterizeOption option;
    option.SetBGColor(&e);
    kelm::RasterizeFast(&composite, nullptr, &e, &option, nullptr);
    state.PauseTiming();
    for (int y = 0; y < kH; ++y) {
      uint8_t* row = img.ptr<uint8_t>(y);
      for (int x = 0; x < kW; ++x) {
        const kelm::TBpp32 p = composite.PixelGet(x, y);
        row[3 * x] = p.b, row[3 * x + 1] = p.g, row[3 * x + 2] = p.r;
      }
    }
    mask = cv::Mat::zeros(kH + 2, kW + 2, CV_8UC1);
    state.ResumeTiming();
    const int flags = 4 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (255 << 8);
    count = cv::floodFill(img, mask, cv::Point(seed.x, seed.y), cv::Scalar(), nullptr,
                          cv::Scalar(), cv::Scalar(), flags);
  }
  if (count != ExpectedCount(which)) state.SkipWithError("counts differ");
  state.counters["filled"] = count;
}

BENCHMARK(BM_CanvasBucket)
    ->Args({0, 0})->Args({0, 15})->Args({1, 0})->Args({1, 15})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RasterizeCvFloodFill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_CanvasBucketReported)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(5);
VELMIO_COMPARE("BM_CanvasBucket/0/0/iterations:5/real_time",
               "BM_RasterizeCvFloodFill/0/iterations:5/real_time");
VELMIO_COMPARE("BM_CanvasBucketReported/0/iterations:5/real_time",
               "BM_CanvasBucket/0/0/iterations:5/real_time");
VELMIO_COMPARE("BM_CanvasBucketReported/1/iterations:5/real_time",
               "BM_CanvasBucket/1/0/iterations:5/real_time");
VELMIO_COMPARE("BM_CanvasBucket/0/15/iterations:5/real_time",
               "BM_RasterizeCvFloodFill/0/iterations:5/real_time");
VELMIO_COMPARE("BM_CanvasBucket/1/0/iterations:5/real_time",
               "BM_RasterizeCvFloodFill/1/iterations:5/real_time");
VELMIO_COMPARE("BM_CanvasBucket/1/15/iterations:5/real_time",
               "BM_RasterizeCvFloodFill/1/iterations:5/real_time");

// ---- A free-transform commit ----

constexpr int kSrcW = 2000, kSrcH = 1500;

const T32& Source() {
  static T32 src;
  if (src.Width() != kSrcW) {
    src.Resize(kSrcW, kSrcH);
    for (int y = 0; y < kSrcH; ++y)
      for (int x = 0; x < kSrcW; ++x)
        src.PixelSet(x, y, kelm::TBpp32::FromValue(0xFF000000u | uint32_t(x * 131 + y * 71)));
  }
  return src;
}

kelm::CDizovViewFloating& Floating() {
  static kelm::CDizovViewFloating f(nullptr);
  const kelm::CVector2<double> corners[4] = {{200, 150}, {2300, 300}, {2150, 1900}, {350, 1700}};
  for (int i = 0; i < 4; ++i) *f.FreeV(i) = corners[i];
  f.state.perspective = true;
  return f;
}

void BM_CommitFreeDriver(benchmark::State& state) {
  T32 dst;
  kelm::CTexmapInfo info;
  info.filter = kelm::PGF_Bilinear;
  // The source is built on first use: outside the timing, as for the pipeline below.
  const T32& src = Source();
  const kelm::CDizovViewFloating& floating = Floating();
  for (auto _ : state) {
    state.PauseTiming();
    dst.Resize(2500, 2000);
    dst.Clear();
    state.ResumeTiming();
    kelm::CDizovAct::FreeTransform32(info, dst, src, &floating, nullptr);
  }
}

void BM_CommitFreePipeline(benchmark::State& state) {
  T32 dst;
  kelm::CTexmapInfo info;
  info.filter = kelm::PGF_Bilinear;
  kelm::CTexmapVertex quad;
  kelm::CDizovAct::GetFreeVertex(quad, &Floating(), kSrcW, kSrcH);
  const T32& src = Source();
  for (auto _ : state) {
    state.PauseTiming();
    dst.Resize(2500, 2000);
    dst.Clear();
    state.ResumeTiming();
    std::vector<kelm::CTexmapVertex> cells;
    kelm::CPerspGrid::Export(6, quad, cells);
    kelm::Tipp pipe(&dst);
    for (const kelm::CTexmapVertex& c : cells) {
      kelm::TippFunc* f = pipe.CreateFunc();
      f->BltTexmap(info, c, &src);
      pipe.Push(f);
    }
    pipe.Execute(nullptr);
  }
}

BENCHMARK(BM_CommitFreeDriver)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_CommitFreePipeline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
VELMIO_COMPARE("BM_CommitFreeDriver/iterations:10/real_time",
               "BM_CommitFreePipeline/iterations:10/real_time");

}  // namespace
