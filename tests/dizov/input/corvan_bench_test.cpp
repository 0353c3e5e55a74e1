// The stroke benchmark: the block StrokeTest appends (its fixed lines around both reports, the
// title of each kind), the counters cleared and counting restored from on and from off, a stroke
// that paints only along its ellipse, and a painted layer identical at every thread limit.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "dizov/diag/bench_counter.h"
#include "dizov/input/corvan_bench.h"
#include "dizov/input/corvan_canvas.h"
#include "kelm/image/img_tile.h"
#include "kelm/stroke/brush_info.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

using BenchImage = CImageTile<CImage32, 128>;
using BenchLines = std::vector<std::wstring>;

// Counting as the test found it, whatever a case leaves.
class BenchCountingKept : public ::testing::Test {
 protected:
  void SetUp() override { was_ = DizovBench()->Enabled(); }
  void TearDown() override { DizovBench()->SetEnabled(was_); }
  bool was_ = false;
};

bool StrokeCountersZero() {
  for (int i = BENCH_UV_UNUSED; i <= BENCH_WC_UPD; ++i) {
    if (DizovBench()->Ms(i) != 0 || DizovBench()->Clock(i) != 0) return false;
  }
  return true;
}

size_t FindLine(const BenchLines& lines, size_t from, const std::wstring& text) {
  for (size_t i = from; i < lines.size(); ++i) {
    if (lines[i] == text) return i;
  }
  return lines.size();
}

TEST_F(BenchCountingKept, StrokeTestAppendsItsBlockAndLeavesCountersClear) {
  const std::wstring rule(32, L'-');
  const struct {
    int kind;
    bool countingBefore;
    const wchar_t* title;
  } cases[] = {
      {0, false, L"Stroke OldPen (8): "},
      {7, true, L""},  // outside the presets: the default brush, no title
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    DizovBench()->SetEnabled(c.countingBefore);
    // Left-over counts of another measurement do not reach the block.
    DizovBench()->Begin(BENCH_BRUSH_DRAW);
    DizovBench()->End(BENCH_BRUSH_DRAW);
    DizovBench()->Inc(BENCH_MBD_DRAW_TIMES);
    DizovBench()->Inc(BENCH_UV_RM_COUNT);

    BenchImage image;
    BenchLines lines = {L"earlier"};
    const int64_t ms = CorvanBench::StrokeTest(c.kind, image, lines);

    EXPECT_EQ(DizovBench()->Enabled(), c.countingBefore);
    EXPECT_TRUE(StrokeCountersZero());
    EXPECT_EQ(image.Width(), 5000);
    EXPECT_EQ(image.Height(), 5000);
    EXPECT_GE(ms, 0);

    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[0], L"earlier");
    EXPECT_EQ(lines[1], L"");
    EXPECT_EQ(lines[2], rule);
    EXPECT_EQ(lines[3], std::wstring(c.title) + L" " + std::to_wstring(ms) + L" ms");
    EXPECT_EQ(lines[4], rule);
    EXPECT_EQ(lines[5], L"[Brush]");
    // The stroke report of the benchmark's own canvas: it measured the stroke even with
    // counting off before, and its engine placed the dabs.
    const size_t view = FindLine(lines, 6, L"[View]");
    ASSERT_LT(view, lines.size());
    size_t input = view;
    for (size_t i = 6; i < view; ++i) {
      if (lines[i].rfind(L"input vertex ", 0) == 0) input = i;
    }
    ASSERT_LT(input, view);
    EXPECT_EQ(lines[input].find(L"input vertex 0 "), std::wstring::npos) << lines[input];
    EXPECT_EQ(lines[input].find(L"fragment 0"), std::wstring::npos) << lines[input];
    EXPECT_EQ(lines[view - 1], L"");
    // The view report's two lines end the block.
    ASSERT_EQ(lines.size(), view + 3);
    EXPECT_EQ(lines[view + 1].rfind(L"UV: rsz tmp ", 0), 0u);
    EXPECT_EQ(lines[view + 2].rfind(L"DL: onion ", 0), 0u);
  }
}

// The painted layer of a pen stroke on a small document in the benchmark's proportions.
constexpr int kBenchW = 640, kBenchH = 400;

void RunSmallStroke(BenchImage& image, BenchLines& strokeLines) {
  CBrushInfo brush;
  brush.SetPen();
  brush.SetSize(50.0, true);
  BenchLines viewLines;
  CorvanBench::Stroke(kBenchW, kBenchH, 256, 160, &brush, image, strokeLines, viewLines);
}

uint32_t LayerCrc(const BenchImage& image) {
  uLong crc = crc32(0L, Z_NULL, 0);
  std::vector<TBpp32> row(size_t(image.Width()));
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) row[size_t(x)] = image.PixelGet(x, y);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(row.data()), uInt(row.size() * sizeof(TBpp32)));
  }
  return uint32_t(crc);
}

TEST_F(BenchCountingKept, StrokePaintsOnlyAlongItsEllipse) {
  BenchImage image;
  BenchLines strokeLines = {L"replaced"};
  RunSmallStroke(image, strokeLines);
  ASSERT_EQ(image.Width(), kBenchW);
  ASSERT_EQ(image.Height(), kBenchH);
  EXPECT_NE(strokeLines.front(), L"replaced");

  // Pixels within 30 of the ellipse the events run round: discs about dense points of it.
  const double hx = kBenchW / 2, hy = kBenchH / 2;
  std::vector<uint8_t> near(size_t(kBenchW) * kBenchH, 0);
  for (int k = 0; k < 8000; ++k) {
    const double a = 2.0 * std::numbers::pi * k / 8000;
    const int px = int(std::lround(std::cos(a) * hx * 0.9 + hx)), py = int(std::lround(std::sin(a) * hy * 0.9 + hy));
    for (int y = std::max(0, py - 30); y <= std::min(kBenchH - 1, py + 30); ++y) {
      for (int x = std::max(0, px - 30); x <= std::min(kBenchW - 1, px + 30); ++x) {
        if ((x - px) * (x - px) + (y - py) * (y - py) <= 900) near[size_t(y) * kBenchW + size_t(x)] = 1;
      }
    }
  }
  const TBpp32 untouched = image.PixelGet(kBenchW / 2, kBenchH / 2);  // the centre, far inside
  int changed = 0, stray = 0;
  for (int y = 0; y < kBenchH; ++y) {
    for (int x = 0; x < kBenchW; ++x) {
      if (image.PixelGet(x, y) == untouched) continue;
      ++changed;
      if (near[size_t(y) * kBenchW + size_t(x)] == 0) ++stray;
    }
  }
  EXPECT_EQ(stray, 0);
  // Painted all the way round: a band about 40 pixels wide along the whole ellipse.
  EXPECT_GT(changed, 40000);
  for (double a : {0.0, 0.5 * std::numbers::pi, std::numbers::pi, 1.5 * std::numbers::pi}) {
    const int x = int(std::lround(std::cos(a) * hx * 0.9 + hx)), y = int(std::lround(std::sin(a) * hy * 0.9 + hy));
    EXPECT_NE(image.PixelGet(x, y), untouched) << a;
  }
}

TEST(BenchStrokeThreads, LayerIdenticalAtEveryThreadLimit) {
  // Every parallel batch goes to the workers, however small this stroke's are.
  testing_threads::HandOutEveryBatch all;
  uint32_t first = 0;
  for (int threads : {1, 1, 2, 16}) {
    testing_threads::ThreadLimit limit(threads);
    BenchImage image;
    BenchLines lines;
    RunSmallStroke(image, lines);
    const uint32_t crc = LayerCrc(image);
    if (first == 0) first = crc;
    EXPECT_EQ(crc, first) << threads << " threads";
  }
}

}  // namespace
}  // namespace kelm
