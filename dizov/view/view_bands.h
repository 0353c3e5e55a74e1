// Whole-image passes of the view's update in bands of rows, claimed one at a time by the job
// runner's threads.
#pragma once

#include <algorithm>
#include <cstdint>

#include "kelm/base/run_claim.h"

namespace kelm::view_bands {

// Rows of a whole-image pass per claimed item: small enough that a worker which loses its
// processor holds up little, large enough that claiming costs nothing beside the rows.
constexpr int kBandRows = 64;

// fn(y0, y1) over rows y0 .. y1 - 1 of top .. bottom - 1 in bands of `rows` claimed by the
// runner's threads (one after another when multithreading is off). Every band must touch its
// own rows only, so the result does not depend on which thread draws which band.
template <class Fn>
void ForEachBand(int top, int bottom, Fn&& fn, int rows = kBandRows) {
  if (bottom <= top) return;
  const int64_t n = (int64_t{bottom} - top + rows - 1) / rows;
  NRunClaimed(n, 0, nullptr, [&](int64_t i, int) {
    const int y0 = top + int(i) * rows;
    fn(y0, std::min(bottom, y0 + rows));
  });
}

}  // namespace kelm::view_bands
