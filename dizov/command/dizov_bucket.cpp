#include "dizov/command/dizov_bucket.h"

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

  const int extend = control.fillBucketExtend;
  if (extend != 0) {
    DizovBench()->Begin(BENCH_BUCKET_EXT);
    // The eroding shrink, so that a negative extend takes exactly -extend pixels off the edge.
    if (extend > 0) {
      Extend(&mask, extend, nullptr);
    } else {
      Shrink(&mask, -extend, nullptr);
    }
    DizovBench()->End(BENCH_BUCKET_EXT);
  }
  if (control.fillBucketAA) {
    const NRECT r = mask.ColoredRect();
    FilterAA(&mask, &r);
  }

  DizovBench()->Begin(BENCH_BUCKET_FILL);
  NRECT changed;
  if (layer->OpLayer()) {
    const std::string caption = "Fill (Bucket)";
    if (layer->Is64Bpp()) {
      changed = CDizovAct::Fill64_(colour, mask, engine, undo, caption);
    } else if (layer->Is32Bpp()) {
      changed = CDizovAct::Fill32_(colour, mask, engine, undo, caption);
    } else if (layer->Is8Bpp()) {
      changed = CDizovAct::Fill8_(colour, mask, engine, undo, caption);
    } else if (layer->Is1Bpp()) {
      changed = CDizovAct::Fill1_(colour, mask, engine, undo, caption);
    }
    CDizovAct::LayerEdit(view, layer, changed);
  } else {
    changed = CDizovAct::FillMask_(colour, mask, engine, undo, "Fill Mask (Bucket)");
    CDizovAct::LayerMaskEdit(view, layer, changed);
  }
  DizovBench()->End(BENCH_BUCKET_FILL);
}

}  // namespace kelm
