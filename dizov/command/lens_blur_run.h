// Running the lens blur engine in slices and taking its result into an image: the preview
// takes a slice per timer tick, an application runs slices to the end or to a cancel.
#pragma once

#include <cstdint>

#include "kelm/base/run.h"
#include "kelm/filter/lens_blur.h"

namespace kelm {

// One slice of about budgetMs: spread over the worker threads when multi-threading is on.
inline void LensBlurSlice(CLensBlur& lens, uint64_t budgetMs) {
  if (NMultiThread()) {
    lens.ProcessMT(budgetMs);
  } else {
    lens.Process(budgetMs);
  }
}

// The result as far as it is computed (rows not yet computed hold the source), cell by cell.
template <class I>
void TakeLensResult(I& image, const I& result) {
  image.Resize(result.Width(), result.Height());
  for (int r = 0; r < image.Rows(); ++r)
    for (int c = 0; c < image.Columns(); ++c) image.CopyTile(c, r, result);
}

// Runs the engine to its end or to a cancel; the image then takes the result.
template <class I>
void LensBlurInto(CLensBlur& lens, const CFilterInfo* info, I& image, const I& result, int radius, double adjustment) {
  lens.Init(info, image, radius, adjustment);
  while (!lens.finished && !lens.cancelled) LensBlurSlice(lens, 100);
  TakeLensResult(image, result);
}

}  // namespace kelm
