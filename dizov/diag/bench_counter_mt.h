// Per-thread benchmark counters for steps that run on several threads at once: 9 columns (the
// steps of the view's layer drawing), each kept separately for up to 16 rows (the drawing slices),
// so that parallel slices do not share a start value. Readers add the rows of a column.
//
// Nothing switches this set on in normal use; while off (the state at start), Begin and End
// return after a bound test and a flag test, and every total reads 0. Constant-initialised; no
// allocation.
#pragma once

#include "dizov/diag/bench_counter.h"

namespace kelm {

// The columns: steps of the view's layer drawing.
enum TDizovBenchMTColumn : int {
  BENCHMT_DL_ONION = 0,         // drawing the animation onion skin
  BENCHMT_DL_CLIP_BUFFER = 1,   // fetching the clipping buffers
  BENCHMT_DL_FOLDER_INIT = 2,   // initialising the first folder of each layer
  BENCHMT_DL_CREATE_CLIP = 3,   // clearing the clipping base buffer of a clipped group
  BENCHMT_DL_BLT_RECT = 4,      // blending a layer's tiles into the target image
  BENCHMT_DL_TRANS = 5,         // blending a layer's floating transform image
  BENCHMT_DL_BLT_OVER = 6,      // blending a layer's overlay
  BENCHMT_DL_BLT_FOLDER = 7,    // blending a folder's buffer into its parent
  BENCHMT_DL_BLT_CLIP = 8,      // merging a clipping group onto its base

  BENCHMT_COLUMNS = 9,
  BENCHMT_ROWS = 16,
};

class CDizovBenchMT {
 public:
  constexpr CDizovBenchMT() = default;
  CDizovBenchMT(const CDizovBenchMT&) = delete;
  CDizovBenchMT& operator=(const CDizovBenchMT&) = delete;

  bool Enabled() const { return enabled_.load(std::memory_order_relaxed); }
  void SetEnabled(bool enabled) { enabled_.store(enabled, std::memory_order_relaxed); }

  // Ignored for a column outside 0..8 and while off; a negative row counts as row 0 and a row
  // above 15 is ignored.
  void Begin(int row, int column) {
    if (TDizovBenchCell* c = Cell(row, column)) c->Begin();
  }
  void End(int row, int column) {
    if (TDizovBenchCell* c = Cell(row, column)) c->End();
  }

  // The 16 rows' low 32 bits added as 32-bit ints; 0 for a column outside 0..8.
  int Ms(int column) const;
  // The 16 rows' clock sums added; 0 for a column outside 0..8.
  int64_t Clock(int column) const;

  // Both sums of the column in all rows; the start values stay.
  void Clear(int column);
  // Every column.
  void ClearDL();
  void ClearAll() { ClearDL(); }

 private:
  static bool InRange(int column) {
    return static_cast<unsigned>(column) <= unsigned{BENCHMT_COLUMNS - 1};
  }
  TDizovBenchCell* Cell(int row, int column) {
    if (!InRange(column) || !Enabled() || row >= BENCHMT_ROWS) return nullptr;
    return &cells_[row < 0 ? 0 : row][column];
  }

  std::atomic<bool> enabled_{false};
  TDizovBenchCell cells_[BENCHMT_ROWS][BENCHMT_COLUMNS];
};

extern constinit CDizovBenchMT gDizovBenchMT;
inline CDizovBenchMT* DizovBenchMT() { return &gDizovBenchMT; }

}  // namespace kelm
