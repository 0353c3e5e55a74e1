/*
 * Totals or clears one column over every row, so that the rows the threads fill separately read as
 * one figure. Neither the totals nor the clears look at the enabled flag.
 */
#include "dizov/diag/bench_counter_mt.h"

namespace kelm {

constinit CDizovBenchMT gDizovBenchMT;

int CDizovBenchMT::Ms(int column) const {
  if (!InRange(column)) return 0;
  // 32-bit addition that wraps like the rows' own values, without signed overflow.
  uint32_t sum = 0;
  // Two rows of 2147483647 wrap to -2 here.
  for (const auto& row : cells_) sum += static_cast<uint32_t>(row[column].Ms());
  return static_cast<int32_t>(sum);
}

int64_t CDizovBenchMT::Clock(int column) const {
  if (!InRange(column)) return 0;
  int64_t sum = 0;
  for (const auto& row : cells_) sum += row[column].Clock();
  return sum;
}

void CDizovBenchMT::Clear(int column) {
  if (!InRange(column)) return;
  for (auto& row : cells_) row[column].Clear();
}

void CDizovBenchMT::ClearDL() {
  for (auto& row : cells_) {
    for (TDizovBenchCell& c : row) c.Clear();
  }
}

}  // namespace kelm
