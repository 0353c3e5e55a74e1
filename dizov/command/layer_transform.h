// Committing the floating transform of a view into the document as one undo step ("Transform"):
// the layers are put back as they were, recorded, the lifted area is cleared and the lifted
// pixels are resampled into each layer (grown where the result sticks out), into pen strokes,
// masks and the layers inside folders; a moved cut part takes the selection along.
#pragma once

#include <vector>

#include "kelm/base/progress.h"
#include "kelm/image/pixel_convert.h"

namespace kelm {

class CDizovEventBase;
class CDizovViewFloating;

// The pyramid level a downscale samples for the mean zoom z: 0 the full image, else k (the
// image halved k times, scale 2^-k), so that the zoom left to apply lies in (0.5, 1].
int TransformSourceLevel(double z);

// What one commit did, for the caller's report and the tests.
struct TTransformReport {
  int skippedOverCap = 0;    // layers or masks whose growth would pass the cap: left restored
  int skippedFolders = 0;    // folders whose range outruns their saved copies: left restored
  std::vector<int> levels;   // the source level of each resampling, in order
  int earlyCells = 0;        // grown free transforms drawn with cells exported during the growth
  int earlyFiled = 0;        // of those, the ones whose cells were also filed during the growth
};

namespace command {

// 0x123 after a commit; 0 when nothing was transformed or the undo step could not be recorded.
// The floating always ends.
int EventLayerTransform(CDizovEventBase* ev, CDizovViewFloating* floating, TPixelGetFilter filter,
                        bool includeHidden, TProgressCallback callback,
                        TTransformReport* report = nullptr);

}  // namespace command
}  // namespace kelm
