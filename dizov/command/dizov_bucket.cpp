/*
 * Carries a finished coverage mask to painted pixels in the layer or its mask. FillLayer first
 * reshapes the mask in place with GrowAndSmoothCoverage, then hands it to the fill that fits the
 * edit target, and the rectangle that fill returns drives the after-edit step. FillCoverageByDepth
 * picks the fill by pixel depth. OrCoverageInto stands apart from this path and merges one
 * coverage into another.
 */
#include "dizov/command/dizov_bucket.h"
#include "dizov/command/fill_coverage.h"

#include <string>

#include "dizov/diag/bench_counter.h"
#include "dizov/engine/engine.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/layer.h"
#include "dizov/undo/act.h"
#include "dizov/undo/edit_context.h"
#include "kelm/fill/filter_aa.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/mask_grow.h"

namespace kelm {

void CDizovBucket::FillLayer(CDizovEventBase* event, T8& mask, TBpp32 colour,
                             CDizovLayer* layer) {
  if (event == nullptr || layer == nullptr) return;
  CDizovAct::EndLiquify(event);
  CDizovViewBase* view = event->View();
  CDizovEngine* engine = view != nullptr ? view->Core() : nullptr;
  if (engine == nullptr || engine->control == nullptr) return;
  CDizovUndo* undo = event->Undo();
  const CDizovControl& control = *engine->control;

  // Growing comes before the fill because the fill cuts the coverage to the selection; grown
  // afterwards, the paint could spill past the selection's edge.
  GrowAndSmoothCoverage(mask, control.fillBucketExtend, control.fillBucketAA);

  DizovBench()->Begin(BENCH_BUCKET_FILL);
  NRECT changed;
  if (layer->OpLayer()) {
    changed = FillCoverageByDepth(layer, colour, mask, engine, undo, "Fill (Bucket)");
    CDizovAct::LayerEdit(view, layer, changed);
  } else {
    changed = CDizovAct::FillMask_(colour, mask, engine, undo, "Fill Mask (Bucket)");
    CDizovAct::LayerMaskEdit(view, layer, changed);
  }
  DizovBench()->End(BENCH_BUCKET_FILL);
}

void GrowAndSmoothCoverage(CImageTile<CImage8, 128>& coverage, int extend, bool aa) {
  if (extend != 0) {
    DizovBench()->Begin(BENCH_BUCKET_EXT);
    // The eroding shrink, so that a negative extend takes exactly -extend pixels off the edge.
    if (extend > 0) {
      Extend(&coverage, extend, nullptr);
    } else {
      // The sign is flipped because Shrink takes a positive pixel count: an extend of -3 arrives
      // as 3.
      Shrink(&coverage, -extend, nullptr);
    }
    DizovBench()->End(BENCH_BUCKET_EXT);
  }
  if (aa) {
    // Measured after the growth, so the smoothing also reaches pixels that Extend added.
    const NRECT r = coverage.ColoredRect();
    FilterAA(&coverage, &r);
  }
}

void OrCoverageInto(CImageTile<CImage8, 128>* into, const CImageTile<CImage8, 128>& coverage) {
  if (into == nullptr) return;
  const NRECT r = coverage.ColoredRect();
  // An empty coverage has no area to merge, so into stays as it was.
  if (r.width <= 0 || r.height <= 0) return;
  CBltInfo<TBpp8> info;
  info.type = BLT_OR;
  info.opacity = 255;
  into->Blt(&info, r.x, r.y, coverage, r.x, r.y, r.width, r.height);
}

NRECT FillCoverageByDepth(CDizovLayer* layer, TBpp32 colour, CImageTile<CImage8, 128>& coverage,
                          CDizovEngine* engine, CDizovUndo* undo, const std::string& caption) {
  if (layer->Is64Bpp()) return CDizovAct::Fill64_(colour, coverage, engine, undo, caption);
  if (layer->Is32Bpp()) return CDizovAct::Fill32_(colour, coverage, engine, undo, caption);
  if (layer->Is8Bpp()) return CDizovAct::Fill8_(colour, coverage, engine, undo, caption);
  if (layer->Is1Bpp()) return CDizovAct::Fill1_(colour, coverage, engine, undo, caption);
  return NRECT();
}

}  // namespace kelm
