// Bucket fills on 4096 x 4096 pictures: opaque line art and a maze with 1-pixel walls, seeded
// in their largest region, tolerance 0.
//   FillBucket on the 32-bit tiled picture and CFillBucketFast over the row cache of the 8-bit
//   picture, beside OpenCV's floodFill (4-connected, FLOODFILL_FIXED_RANGE | FLOODFILL_MASK_ONLY)
//   on the same pixels as CV_8UC3 (OpenCV has no 4-channel fill) and as CV_8UC1, and memcpy of
//   the mask as the floor. The filled counts must agree.
//   The gap-closing fill (gap 15) at 1 and 8 threads beside OpenCV's MORPH_CLOSE with a 31 x 31
//   square followed by floodFill of the image our closing produced (so both fill the same
//   pixels), at the same thread count.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_compare.h"
#include "bench_memcpy.h"
#include "dizov/diag/bench_counter.h"
#include "kelm/base/run.h"
#include "kelm/fill/dizov_bucket_leak.h"
#include "kelm/fill/fill_bucket.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "tests/support/maze.h"

namespace {

using kelm::CImageTile;
using T8 = CImageTile<kelm::CImage8, 128>;
using T32 = CImageTile<kelm::CImage32, 128>;

constexpr int kSide = 4096;

// Grey values of a picture (0 ink, 255 paper) and its seed.
struct Picture {
  std::vector<uint8_t> grey;
  kelm::NPOS seed;
};

Picture LineArt() {
  Picture p{std::vector<uint8_t>(size_t(kSide) * kSide, 255), {5, 5}};
  for (int k = 0; k < 40; ++k) {
    const double cx = 200 + (k * 997) % 3700, cy = 200 + (k * 1531) % 3700;
    const double r = 60 + (k * 37) % 300;
    for (int y = int(cy - r - 2); y <= int(cy + r + 2); ++y) {
      for (int x = int(cx - r - 2); x <= int(cx + r + 2); ++x) {
        if (x < 0 || y < 0 || x >= kSide || y >= kSide) continue;
        if (std::abs(std::hypot(x - cx, y - cy) - r) < 1.5) p.grey[size_t(y) * kSide + size_t(x)] = 0;
      }
    }
  }
  for (int k = 0; k < 30; ++k) {
    // Strokes: each a line across part of the picture.
    const double x0 = (k * 613) % kSide, y0 = (k * 389) % kSide;
    const double dx = std::cos(k * 0.7), dy = std::sin(k * 0.7);
    for (int t = 0; t < 2500; ++t) {
      const int x = int(x0 + dx * t), y = int(y0 + dy * t);
      if (x < 0 || y < 0 || x >= kSide || y >= kSide) break;
      p.grey[size_t(y) * kSide + size_t(x)] = 0;
      if (x + 1 < kSide) p.grey[size_t(y) * kSide + size_t(x + 1)] = 0;
    }
  }
  return p;
}

Picture Maze() {
  Picture p{std::vector<uint8_t>(size_t(kSide) * kSide, 0), {1, 1}};
  velmio_test::CarveMaze(kSide, 7, [&p](int x, int y) { p.grey[size_t(y) * kSide + size_t(x)] = 255; });
  return p;
}

int CvFill(const cv::Mat& img, cv::Mat& mask, kelm::NPOS seed);

// Moves the seed into the largest region: every grid point starts a fill into one shared mask
// unless an earlier region holds it, and the largest region's start wins.
Picture WithLargestRegion(Picture p) {
  cv::Mat img(kSide, kSide, CV_8UC1, p.grey.data());
  cv::Mat mask = cv::Mat::zeros(kSide + 2, kSide + 2, CV_8UC1);
  int best = 0;
  for (int y = 1; y < kSide; y += 64) {
    for (int x = 1; x < kSide; x += 64) {
      if (mask.at<uint8_t>(y + 1, x + 1) != 0) continue;
      const int area = CvFill(img, mask, kelm::NPOS{x, y});
      if (area > best) best = area, p.seed = kelm::NPOS{x, y};
    }
  }
  return p;
}

const Picture& Pic(int which) {
  static const Picture art = WithLargestRegion(LineArt());
  static const Picture maze = WithLargestRegion(Maze());
  return which == 0 ? art : maze;
}

// The picture as ours: a 32-bit tiled image (opaque, ink a dark colour) and an 8-bit one.
const T32& Tiled32(int which) {
  static T32 images[2];
  T32& img = images[which];
  if (img.Width() == 0) {
    img.Resize(kSide, kSide);
    const Picture& p = Pic(which);
    std::vector<kelm::TBpp32> row(kSide);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const uint8_t g = p.grey[size_t(y) * kSide + size_t(x)];
        row[size_t(x)] = kelm::TBpp32{g, uint8_t(g / 2 + 10), g, 255};
      }
      img.CachePop(row.data(), 0, y, kSide);
    }
  }
  return img;
}

const T8& Tiled8(int which) {
  static T8 images[2];
  T8& img = images[which];
  if (img.Width() == 0) {
    img.Resize(kSide, kSide);
    const Picture& p = Pic(which);
    for (int y = 0; y < kSide; ++y) img.CachePop(p.grey.data() + size_t(y) * kSide, 0, y, kSide);
  }
  return img;
}

int Filled(const T8& mask) {
  int n = 0;
  std::vector<uint8_t> row(size_t(mask.Columns()) * 128);
  for (int y = 0; y < mask.Height(); ++y) {
    mask.CachePush(reinterpret_cast<kelm::TBpp8*>(row.data()), 0, y, mask.Width());
    for (int x = 0; x < mask.Width(); ++x) n += row[size_t(x)] != 0;
  }
  return n;
}

int CvFill(const cv::Mat& img, cv::Mat& mask, kelm::NPOS seed) {
  const int flags = 4 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (255 << 8);
  return cv::floodFill(img, mask, cv::Point(seed.x, seed.y), cv::Scalar(), nullptr, cv::Scalar(),
                       cv::Scalar(), flags);
}

cv::Mat CvPicture(int which, int channels) {
  const Picture& p = Pic(which);
  cv::Mat m(kSide, kSide, channels == 3 ? CV_8UC3 : CV_8UC1);
  for (int y = 0; y < kSide; ++y) {
    uint8_t* row = m.ptr<uint8_t>(y);
    for (int x = 0; x < kSide; ++x) {
      const uint8_t g = p.grey[size_t(y) * kSide + size_t(x)];
      if (channels == 3) {
        row[3 * x] = g;
        row[3 * x + 1] = uint8_t(g / 2 + 10);
        row[3 * x + 2] = g;
      } else {
        row[x] = g;
      }
    }
  }
  return m;
}

// The count OpenCV fills on the 1-channel picture, the count every variant must reach.
int ExpectedCount(int which) {
  static int counts[2] = {-1, -1};
  if (counts[which] < 0) {
    cv::Mat img = CvPicture(which, 1);
    cv::Mat mask = cv::Mat::zeros(kSide + 2, kSide + 2, CV_8UC1);
    counts[which] = CvFill(img, mask, Pic(which).seed);
  }
  return counts[which];
}

void BM_FillBucket32(benchmark::State& state) {
  const int which = int(state.range(0));
  const T32& src = Tiled32(which);
  T8 mask;
  int count = 0;
  for (auto _ : state) {
    state.PauseTiming();
    mask.Resize(kSide, kSide);
    mask.Clear();
    state.ResumeTiming();
    kelm::CBucketResult result;
    kelm::FillBucket(const_cast<T32&>(src), mask, Pic(which).seed.x, Pic(which).seed.y,
                     kelm::TBpp8{255}, 0, nullptr, result);
    count = result.count;
  }
  if (count != ExpectedCount(which) || Filled(mask) != count) state.SkipWithError("counts differ");
  state.counters["filled"] = count;
}

void BM_FillBucketFast8(benchmark::State& state) {
  const int which = int(state.range(0));
  T8& src = const_cast<T8&>(Tiled8(which));
  T8 mask;
  for (auto _ : state) {
    state.PauseTiming();
    mask.Resize(kSide, kSide);
    mask.Clear();
    state.ResumeTiming();
    kelm::CBucketFastWrapper<T8> rows(&src);
    kelm::CFillBucketFast<kelm::CBucketFastWrapper<T8>, T8>::_FillBucket(
        rows, mask, Pic(which).seed.x, Pic(which).seed.y, kelm::TBpp8{255}, 0, false, nullptr,
        nullptr);
  }
  const int count = Filled(mask);
  if (count != ExpectedCount(which)) state.SkipWithError("counts differ");
  state.counters["filled"] = count;
}

void BM_CvFloodFill(benchmark::State& state) {
  const int which = int(state.range(0));
  const int channels = int(state.range(1));
  cv::setNumThreads(1);
  const cv::Mat img = CvPicture(which, channels);
  cv::Mat mask(kSide + 2, kSide + 2, CV_8UC1);
  int count = 0;
  for (auto _ : state) {
    state.PauseTiming();
    mask.setTo(0);
    state.ResumeTiming();
    count = CvFill(img, mask, Pic(which).seed);
  }
  if (count != ExpectedCount(which)) state.SkipWithError("counts differ");
  state.counters["filled"] = count;
}

void BM_MaskMemcpy(benchmark::State& state) {
  velmio::bench::MemcpyBytes(state, size_t(kSide) * kSide);
}

const cv::Mat& OurClosedFill(int which, int* count);

void BM_Get32Gap15(benchmark::State& state) {
  const int which = int(state.range(0));
  const int threads = int(state.range(1));
  kelm::NSetMaxThread(threads);
  kelm::NSetMultiThread(threads > 1);
  T32& src = const_cast<T32&>(Tiled32(which));
  T8 mask;
  // One fill before the timing: the first fill of a process touches the closing's fresh images
  // page by page (about 27 000 faults, over twice a warm fill's time), and a short run (a single
  // iteration) would time that rather than the fill; OpenCV's side is timed warm as well.
  mask.Resize(kSide, kSide);
  kelm::CDizovBucketLeak::Get32(&src, Pic(which).seed.x, Pic(which).seed.y, mask, 0, 15);
  // The stages' own counters, reported per iteration in ms.
  kelm::DizovBench()->ClearBucket();
  kelm::DizovBench()->SetEnabled(true);
  for (auto _ : state) {
    state.PauseTiming();
    mask.Resize(kSide, kSide);
    mask.Clear();
    state.ResumeTiming();
    kelm::CDizovBucketLeak::Get32(&src, Pic(which).seed.x, Pic(which).seed.y, mask, 0, 15);
  }
  kelm::DizovBench()->SetEnabled(false);
  const char* names[] = {"extend", "shrink", "region", "shrink1", "leak", "bank"};
  for (int i = 0; i < 6; ++i) {
    state.counters[names[i]] =
        double(kelm::DizovBench()->Ms(kelm::BENCH_BUCKET_EXT + i)) / double(state.iterations());
  }
  const int count = Filled(mask);
  int expected = 0;
  OurClosedFill(which, &expected);
  if (count != expected) state.SkipWithError("counts differ");
  state.counters["filled"] = count;
  kelm::NSetMaxThread(0);
  kelm::NSetMultiThread(true);
}

// Our gap-closing fill's mask as an image, 255 where it filled, and its count: what the
// reference floods, so that both fill the same pixels. OpenCV's 31 x 31 closing differs from
// ours (on the maze it closes every 1-pixel passage and its fill would take the whole picture).
const cv::Mat& OurClosedFill(int which, int* count) {
  static cv::Mat images[2];
  static int counts[2] = {0, 0};
  if (images[which].empty()) {
    kelm::NSetMaxThread(1);
    kelm::NSetMultiThread(false);
    T8 mask;
    mask.Resize(kSide, kSide);
    kelm::CDizovBucketLeak::Get32(&const_cast<T32&>(Tiled32(which)), Pic(which).seed.x,
                                  Pic(which).seed.y, mask, 0, 15);
    kelm::NSetMaxThread(0);
    kelm::NSetMultiThread(true);
    images[which] = cv::Mat(kSide, kSide, CV_8UC1);
    for (int y = 0; y < kSide; ++y) {
      mask.CachePush(images[which].ptr<kelm::TBpp8>(y), 0, y, kSide);
      for (int x = 0; x < kSide; ++x) {
        uint8_t& v = images[which].ptr<uint8_t>(y)[x];
        v = v != 0 ? 255 : 0;
      }
    }
    counts[which] = cv::countNonZero(images[which]);
  }
  *count = counts[which];
  return images[which];
}

// OpenCV's closing of the walls (the same 31 x 31 work as before), then its flood of the image
// our closing produced, so that the flood writes the pixels ours writes.
void BM_CvCloseFlood(benchmark::State& state) {
  const int which = int(state.range(0));
  const int threads = int(state.range(1));
  int expected = 0;
  const cv::Mat& ours = OurClosedFill(which, &expected);
  cv::setNumThreads(threads);
  // The walls as OpenCV would take them: 255 where the picture differs from the seed pixel.
  const cv::Mat img = CvPicture(which, 1);
  const kelm::NPOS seed = Pic(which).seed;
  cv::Mat walls;
  cv::compare(img, cv::Scalar(img.at<uint8_t>(seed.y, seed.x)), walls, cv::CMP_NE);
  const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(31, 31));
  cv::Mat closed;
  cv::Mat mask(kSide + 2, kSide + 2, CV_8UC1);
  int count = 0;
  for (auto _ : state) {
    state.PauseTiming();
    mask.setTo(0);
    state.ResumeTiming();
    cv::morphologyEx(walls, closed, cv::MORPH_CLOSE, kernel);
    count = CvFill(ours, mask, seed);
  }
  if (count != expected) state.SkipWithError("counts differ");
  state.counters["filled"] = count;
  cv::setNumThreads(1);
}

BENCHMARK(BM_FillBucket32)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillBucketFast8)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvFloodFill)->Args({0, 3})->Args({1, 3})->Args({0, 1})->Args({1, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaskMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Get32Gap15)->Args({0, 1})->Args({0, 8})->Args({1, 1})->Args({1, 8})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CvCloseFlood)->Args({0, 1})->Args({0, 8})->Args({1, 1})->Args({1, 8})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

VELMIO_COMPARE("BM_FillBucket32/0", "BM_CvFloodFill/0/3");
VELMIO_COMPARE("BM_FillBucket32/1", "BM_CvFloodFill/1/3");
VELMIO_COMPARE("BM_FillBucketFast8/0", "BM_CvFloodFill/0/1");
VELMIO_COMPARE("BM_FillBucketFast8/1", "BM_CvFloodFill/1/1");
VELMIO_COMPARE("BM_FillBucket32/1", "BM_MaskMemcpy");
VELMIO_COMPARE("BM_Get32Gap15/0/1/real_time", "BM_CvCloseFlood/0/1/real_time");
VELMIO_COMPARE("BM_Get32Gap15/0/8/real_time", "BM_CvCloseFlood/0/8/real_time");
VELMIO_COMPARE("BM_Get32Gap15/1/1/real_time", "BM_CvCloseFlood/1/1/real_time");
VELMIO_COMPARE("BM_Get32Gap15/1/8/real_time", "BM_CvCloseFlood/1/8/real_time");
VELMIO_COMPARE("BM_Get32Gap15/0/8/real_time", "BM_Get32Gap15/0/1/real_time");
VELMIO_COMPARE("BM_Get32Gap15/1/8/real_time", "BM_Get32Gap15/1/1/real_time");

}  // namespace
