// What a bucket fill reports besides its return value, apart from fill_bucket.h so that the
// scan-line cores that fill it need not include the kernels' declarations.
#pragma once

#include <cstdint>

#include "kelm/base/rect.h"

namespace kelm {

// The caller zeroes it; kernels only set flags and add to counts.
struct CBucketResult {
  bool border = false;    // a filled pixel lies on the reference's frame (never a clip edge)
  bool leak = false;      // the region met a pixel outside its allowed area (leak and lasso)
  int32_t count = 0;      // pixels written by the span pass
  int32_t bankCount = 0;  // pixels written by the second pass of FillBucketLassoLeak2
  NRECT written;          // the lasso kernels grow it by the bounds of the pixels they write
};

}  // namespace kelm
