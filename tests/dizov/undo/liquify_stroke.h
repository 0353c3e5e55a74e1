// A liquify stroke as the brush handler leaves it, for the undo tests: the dabs move the
// working field (the first liquify image), the selected layers are re-rendered from their edit
// copies, and the close records the reference image (the second one: the field as it was
// before the stroke) over the stroke's cells, which then catches up with the working field.
#pragma once

#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/model/layer_liquify.h"
#include "dizov/undo/undo.h"

namespace kelm::liquify_test {

// Adds (dx, dy) whole pixels to the displacement over r (canvas coordinates).
inline void Stroke(CDizovEngine& e, CDizovUndo& undo, const NRECT& r, int dx, int dy) {
  CImageTile<CImage64, 128>& work = e.density.liquify[0];
  for (int y = r.y; y < r.y + r.height; ++y) {
    for (int x = r.x; x < r.x + r.width; ++x) {
      const TBpp64 had = work.PixelGet(x, y);
      work.PixelSet(x, y, LiquifyDisplacement(LiquifyDX(had) + dx * 65536,
                                              LiquifyDY(had) + dy * 65536));
    }
  }
  e.ApplyLiquify(nullptr, &r, true, false);
  NRECT v = r;
  v.Align(128, 128);
  const std::vector<int> list = e.ThroughBrushIndex(&v, true, false);
  undo.PushUndoLayerLiquify(e, list, e.density.liquify[1], v, "Liquify");
  e.density.liquify[1].Sync(work, &v);
}

}  // namespace kelm::liquify_test
