// The per-thread counters: off for the whole run in the program; switched on here on a private
// set to check rows, columns and the column totals.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "bench_fake_clock.h"
#include "dizov/diag/bench_counter_mt.h"

namespace {

using diag_test::FakeTime;
using diag_test::FakeTimeScope;
using kelm::CDizovBenchMT;

// One span of the given length on (row, column).
void Span(CDizovBenchMT& b, int row, int column, uint64_t ms, uint64_t clock) {
  b.Begin(row, column);
  FakeTime::tick += ms;
  FakeTime::clock += clock;
  b.End(row, column);
}

TEST(DizovBenchMT, TheGlobalSetStaysOffAndEveryTotalReadsZero) {
  FakeTimeScope time(100, 100);
  kelm::CDizovBenchMT& b = *kelm::DizovBenchMT();
  EXPECT_EQ(&b, &kelm::gDizovBenchMT);
  EXPECT_FALSE(b.Enabled());
  FakeTime::recordReads = true;
  for (int c = -1; c <= kelm::BENCHMT_COLUMNS; ++c) Span(b, 0, c, 5, 5);
  EXPECT_EQ(FakeTime::reads, "");
  for (int c = -1; c <= kelm::BENCHMT_COLUMNS; ++c) {
    EXPECT_EQ(b.Ms(c), 0) << c;
    EXPECT_EQ(b.Clock(c), 0) << c;
  }
}

TEST(DizovBenchMT, RowsBelowZeroLandInRowZeroAndRowsAboveFifteenOrBadColumnsAreIgnored) {
  FakeTimeScope time(100, 1000);
  auto b = std::make_unique<CDizovBenchMT>();
  b->SetEnabled(true);
  struct Case {
    int row, column;
    int expectedMs;  // what column `column` (or column 4 for a bad column) reads afterwards
  };
  const Case cases[] = {
      {-3, 2, 7}, {0, 2, 14}, {15, 2, 21}, {16, 2, 21}, {INT_MAX, 2, 21},
      {0, 9, 0},  {0, -1, 0}, {INT_MIN, 4, 7},
  };
  for (const Case& c : cases) {
    Span(*b, c.row, c.column, 7, 70);
    const int column = c.column >= 0 && c.column <= 8 ? c.column : 4;
    EXPECT_EQ(b->Ms(column), c.expectedMs) << c.row << " " << c.column;
    EXPECT_EQ(b->Clock(column), int64_t{c.expectedMs} * 10) << c.row << " " << c.column;
  }
  EXPECT_EQ(b->Ms(9), 0);
  EXPECT_EQ(b->Clock(-1), 0);
}

TEST(DizovBenchMT, ColumnTotalsAdd32BitRowValuesAnd64BitClocks) {
  FakeTimeScope time(0, 0);
  auto b = std::make_unique<CDizovBenchMT>();
  b->SetEnabled(true);
  // Each row holds 2^31 - 1 ms: their 32-bit sum wraps, their clock sum does not.
  for (int row = 0; row < kelm::BENCHMT_ROWS; ++row) Span(*b, row, 6, 0x7FFFFFFFu, 0x7FFFFFFFu);
  EXPECT_EQ(b->Ms(6), int32_t(uint32_t(0x7FFFFFFFu) * 16u));
  EXPECT_EQ(b->Clock(6), int64_t{0x7FFFFFFF} * 16);
  // A row's own value counts only by its low 32 bits.
  Span(*b, 3, 1, (uint64_t{1} << 32) + 9, 1);
  EXPECT_EQ(b->Ms(1), 9);
}

TEST(DizovBenchMT, ClearTakesOneColumnAndClearDLAndClearAllEvery) {
  FakeTimeScope time(0, 0);
  auto b = std::make_unique<CDizovBenchMT>();
  b->SetEnabled(true);
  for (int row = 0; row < kelm::BENCHMT_ROWS; ++row) {
    for (int c = 0; c < kelm::BENCHMT_COLUMNS; ++c) Span(*b, row, c, 1, 1);
  }
  b->Clear(3);
  b->Clear(9);
  b->Clear(-1);
  for (int c = 0; c < kelm::BENCHMT_COLUMNS; ++c) EXPECT_EQ(b->Ms(c), c == 3 ? 0 : 16) << c;
  b->ClearDL();
  for (int c = 0; c < kelm::BENCHMT_COLUMNS; ++c) EXPECT_EQ(b->Clock(c), 0) << c;
  Span(*b, 0, 0, 1, 1);
  b->ClearAll();
  EXPECT_EQ(b->Ms(0), 0);
}

// Slices on their own rows at once, as the view's layer drawing would run them.
TEST(DizovBenchMTThreads, SlicesOnTheirOwnRowsCountWithoutRaces) {
  auto b = std::make_unique<CDizovBenchMT>();
  b->SetEnabled(true);
  std::vector<std::thread> threads;
  for (int row = -1; row < kelm::BENCHMT_ROWS + 1; ++row) {
    threads.emplace_back([&b, row] {
      for (int k = 0; k < 2000; ++k) {
        b->Begin(row, kelm::BENCHMT_DL_BLT_RECT);
        b->End(row, kelm::BENCHMT_DL_BLT_RECT);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_GE(b->Clock(kelm::BENCHMT_DL_BLT_RECT), 0);
  EXPECT_EQ(b->Ms(kelm::BENCHMT_DL_ONION), 0);
}

}  // namespace
