// The display-frame rule: the period and stroke refresh of a rate, odd rates falling back to
// 60 Hz, and when the next drain may run.
#include "kelm/base/frame_pacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kelm {
namespace {

TEST(FramePacer, PeriodAndRefreshOfARate) {
  struct Case {
    double hz;
    double rate;
    int64_t periodUs;
    uint64_t refreshMs;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {60, 60, 16667, 16},         {59.94, 59.94, 16683, 16}, {144, 144, 6944, 6},
      {30, 30, 33333, 33},         {240, 240, 4167, 4},       {1000, 1000, 1000, 1},
      {0, 60, 16667, 16},          {-5, 60, 16667, 16},       {9.9, 60, 16667, 16},
      {1000.5, 60, 16667, 16},     {nan, 60, 16667, 16},
      {std::numeric_limits<double>::infinity(), 60, 16667, 16},
  };
  for (const Case& c : cases) {
    CFramePacer p;
    p.SetRate(c.hz);
    EXPECT_EQ(p.Rate(), c.rate) << c.hz;
    EXPECT_EQ(p.PeriodUs(), c.periodUs) << c.hz;
    EXPECT_EQ(p.RefreshMs(), c.refreshMs) << c.hz;
    // The refresh never waits longer than one frame.
    EXPECT_LE(int64_t(p.RefreshMs()) * 1000, p.PeriodUs()) << c.hz;
  }
}

TEST(FramePacer, OneDrainPerFrameTheFirstAtOnce) {
  CFramePacer p;
  p.SetRate(50);  // 20 ms
  struct Step {
    int64_t nowUs;
    int64_t delayUs;
    bool drain;
  };
  const Step steps[] = {
      {5'000'000, 0, true},       // the first request of all runs at once
      {5'000'001, 19'999, false},  // right after: one frame later
      {5'012'000, 8'000, false},
      {5'020'000, 0, true},        // due exactly
      {5'020'000, 20'000, false},
      {5'100'000, 0, true},        // long idle: at once again, never a negative wait
      {5'100'000 - 1, 20'000, false},  // a clock read before the drain waits at most one frame
  };
  uint64_t drains = 0;
  for (const Step& s : steps) {
    EXPECT_EQ(p.DelayUs(s.nowUs), s.delayUs) << s.nowUs;
    if (s.drain) {
      p.Drained(s.nowUs);
      ++drains;
    }
  }
  EXPECT_EQ(p.Frames(), drains);
}

}  // namespace
}  // namespace kelm
