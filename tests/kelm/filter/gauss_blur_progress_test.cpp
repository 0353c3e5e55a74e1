// What the blur family reports: percentages at every 100th line of colour passes, at every 10th
// line of single-channel ones (Gaussian: lines that were not all zero), phases of a half or a
// sixth, and steps 1 and 2 of 2 around the parallel box passes.
#include <gtest/gtest.h>

#include <vector>

#include "kelm/filter/gauss_blur.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

struct ProgressLog {
  std::vector<double> percents;
  std::vector<int> steps;
};
ProgressLog gProgressLog;

// Records every report and makes the next one due at once (the throttle is process-wide).
bool RecordProgress(CCallbackInfo info) {
  if (info.kind == 0) gProgressLog.percents.push_back(info.percent);
  if (info.kind == 1) gProgressLog.steps.push_back(info.step * 10 + info.steps);
  CCallbackInfo::gLastCallbacked.store(0);
  return false;  // ignored: the blur cannot be cancelled
}

template <class I>
ProgressLog ProgressOf(double sigma, bool multi, int firstRow, int lastRow) {
  using P = typename I::PixelType;
  testing_threads::ThreadLimit limit(2);
  NSetMultiThread(multi);
  I img;
  img.Resize(200, 200);
  for (int y = firstRow; y <= lastRow; ++y) {
    for (int x = 0; x < 200; ++x) {
      P p{};
      if constexpr (std::is_same_v<P, TBpp8>) {
        p.v = 200;
      } else {
        p = TBpp32{1, 2, 3, 255};
      }
      img.PixelSet(x, y, p);
    }
  }
  CFilterInfo info;
  info.Set(img, RecordProgress);
  gProgressLog = {};
  CCallbackInfo::gLastCallbacked.store(0);
  GaussBlurBox(&info, img, sigma);
  return gProgressLog;
}

TEST(GaussBlurProgress, ReportsByTheTable) {
  using G8 = CImageTile<CImage8, 128>;
  using G32 = CImageTile<CImage32, 128>;
  const std::vector<double> quarters = {0, 25, 50, 75};
  EXPECT_EQ(ProgressOf<G32>(2.0, true, 0, 199).percents, quarters);  // Gaussian rows, then columns
  const ProgressLog serial = ProgressOf<G32>(10.0, false, 0, 199);
  EXPECT_EQ(serial.percents, quarters);  // box phase 0, then 1
  EXPECT_TRUE(serial.steps.empty());
  // Multithreading on: below 512 lines each pass runs its serial loop, between steps of 2.
  const ProgressLog parallel = ProgressOf<G32>(10.0, true, 0, 199);
  EXPECT_EQ(parallel.percents, quarters);
  EXPECT_EQ(parallel.steps, (std::vector<int>{12, 22}));

  // 8 bits, box: every 10th line of six phases of a sixth, 16 apart, so never 100.
  const ProgressLog box8 = ProgressOf<G8>(10.0, true, 0, 199);
  ASSERT_EQ(box8.percents.size(), 120u);
  EXPECT_DOUBLE_EQ(box8.percents[1], 10.0 / 200 * 100 / 6);
  EXPECT_DOUBLE_EQ(box8.percents[20], 16.0);
  EXPECT_DOUBLE_EQ(box8.percents.back(), 190.0 / 200 * 100 / 6 + 80);
  // 8 bits, Gaussian: only rows that were not all zero report (row 50 of rows 48 .. 52), then
  // every 10th column.
  const ProgressLog table8 = ProgressOf<G8>(1.0, true, 48, 52);
  ASSERT_EQ(table8.percents.size(), 21u);
  EXPECT_DOUBLE_EQ(table8.percents[0], 12.5);
  EXPECT_DOUBLE_EQ(table8.percents[1], 50.0);
  EXPECT_DOUBLE_EQ(table8.percents.back(), 50.0 + 190.0 / 200 * 50);
}

}  // namespace
}  // namespace kelm
