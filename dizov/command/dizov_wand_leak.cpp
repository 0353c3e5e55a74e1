/*
 * Builds the wall image for the magic wand's gap-closing fill and runs that fill. GetCanvas and
 * GetLayer each size a temporary density, have it filled by GetCanvasDensity or GetLayerDensity,
 * and pass it with the wand's leak setting to CDizovBucketLeak::Bucket along with the region. The
 * canvas path works in canvas coordinates, the layer path in those of the edited image, so seed,
 * density and region must share one system.
 */
#include "dizov/command/dizov_wand_leak.h"

#include "dizov/diag/bench_counter.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/raster_fast_bucket.h"
#include "dizov/engine/raster_option.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_mask.h"
#include "dizov/model/layer_overlay.h"
#include "dizov/model/select.h"
#include "dizov/undo/act.h"
#include "dizov/undo/edit_context.h"
#include "kelm/fill/dizov_bucket_leak.h"
#include "kelm/pixel/img_tile_blend.h"

namespace kelm {

void CDizovWandLeak::GetCanvasDensity(CDizovEngine* engine, T8& density, int x, int y,
                                      bool selectionRef) {
  if (engine == nullptr) return;
  DizovBench()->Begin(BENCH_BUCKET_RAST);
  // The bucket tolerance keeps its default of 1: an exact colour match.
  CRasterizeOption option;
  option.solo = engine->SoloMode();
  option.SetBGColor(engine);
  // The colour picked at the seed is the reference for the comparison, so a density belongs to its
  // x and y and does not serve another seed.
  RasterizeBucketFast(&density, engine, &option, engine->PixelGetBucket(x, y), nullptr, nullptr);
  const CDizovSelect* select = engine->CurrentSelect();
  if (selectionRef && !CDizovAct::SelectEmpty(select)) {
    CBltInfo<TBpp8> info;
    // Adding keeps the walls the colours already made: a density of 200 plus a selection value of
    // 100 stops at 255, while 0 plus 100 gives 100.
    info.type = BLT_ADD;
    info.opacity = 255;
    density.Blt(&info, 0, 0, select->mask, 0, 0, select->mask.Width(), select->mask.Height());
  }
  density.Optimize(0, 0, density.Width(), density.Height());
  DizovBench()->End(BENCH_BUCKET_RAST);
}

void CDizovWandLeak::GetLayerDensity(CDizovLayer* layer, T8& density, int x, int y,
                                     int tolerance) {
  // Returns before Begin, so the bench counter is not left open.
  if (layer == nullptr) return;
  using B = CDizovBucketLeak;
  DizovBench()->Begin(BENCH_BUCKET_RAST);
  if (layer->OpLayer()) {
    // A 64-bit layer is judged without its materials: its own image serves, with or without
    // them (a copy without the materials would hold the same pixels).
    if (layer->Is64Bpp()) {
      B::LayerDif64(&layer->img64, density, x, y, tolerance);
    } else if (layer->Is32Bpp()) {
      if (!layer->Overlay().Exists()) {
        B::LayerDif32(&layer->img32, density, x, y, tolerance);
      } else {
        // The overlay is in canvas coordinates, the density in the layer's.
        B::T32 copy(&layer->img32);
        const B::T32& over = layer->Overlay().image;
        CBltInfo<TBpp32> info;
        info.type = BLT_NORMAL_DA;
        info.opacity = 255;
        // The negated offset moves the overlay into layer space: with the layer at (100, 40),
        // overlay pixel (100, 40) lands on (0, 0) of the copy.
        copy.Blt(&info, -layer->OfsX(), -layer->OfsY(), over, 0, 0, over.Width(), over.Height());
        B::LayerDif32(&copy, density, x, y, tolerance);
      }
    } else if (layer->Is8Bpp()) {
      B::LayerDif8(&layer->img8, density, x, y, tolerance);
    } else if (layer->Is1Bpp()) {
      B::LayerDif1(&layer->img1, density, x, y);
    }
  } else if (CDizovLayerMask* mask = layer->Mask()) {
    B::LayerDif16(&mask->image, density, x, y, tolerance);
  }
  DizovBench()->End(BENCH_BUCKET_RAST);
}

bool CDizovWandLeak::GetCanvas(CDizovEventBase* event, int x, int y, T8& region,
                               bool selectionRef) {
  if (event == nullptr) return false;
  CDizovEngine* engine = event->View()->Core();
  T8 density;
  if (!density.Resize(engine->Width(), engine->Height())) return false;
  GetCanvasDensity(engine, density, x, y, selectionRef);
  return CDizovBucketLeak::Bucket(x, y, nullptr, density, region, engine->control->selectWandLeak);
}

bool CDizovWandLeak::GetLayer(CDizovEventBase* event, int x, int y, CDizovLayer* layer,
                              NRECT* clip, T8& region) {
  if (event == nullptr) return false;
  CDizovEngine* engine = event->View()->Core();
  T8 density;
  // The size comes from region, not from the layer, so the caller must have sized region like the
  // image being edited.
  if (!density.Resize(region.Width(), region.Height())) return false;
  GetLayerDensity(layer, density, x, y, engine->control->selectWandTole);
  return CDizovBucketLeak::Bucket(x, y, clip, density, region, engine->control->selectWandLeak);
}

}  // namespace kelm
