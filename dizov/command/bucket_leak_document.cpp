// The members of the gap-closing bucket that read the document: the canvas and layer densities
// and the entry points of the bucket command.
#include <cstdint>

#include "dizov/command/dizov_bucket.h"
#include "dizov/command/fill_bucket_engine.h"
#include "dizov/command/fill_coverage.h"
#include "dizov/diag/bench_counter.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_fast_bucket.h"
#include "dizov/engine/raster_option.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_mask.h"
#include "dizov/model/layer_overlay.h"
#include "dizov/undo/edit_context.h"
#include "kelm/fill/dizov_bucket_leak.h"
#include "kelm/pixel/img_tile_blend.h"

namespace kelm {

namespace {

using T8 = CDizovBucketLeak::T8;

}  // namespace

// The clicked region is first tried with a probe. If the region stays below the area limit and the
// probe succeeds, only that route's rasterizer gets the probe; otherwise the whole canvas goes
// through RasterizeBucketFast. The caller must have sized density to the canvas already. A null
// engine leaves it as it was.
void CDizovBucketLeak::GetCanvasDensity(CDizovEngine* engine, T8& density, int x, int y,
                                        int tolerance) {
  if (engine == nullptr) return;
  // Both rasterizers below get this one seed colour, so either route measures difference from the
  // same clicked pixel.
  const TBpp32 seed = engine->PixelGetBucket(x, y);
  T8 probe;
  // A region seen to reach the limit needs no probe: the probe's answer would be no.
  const bool near = !ProbeReachesLimit(engine, x, y, tolerance, kProbeAreaLimit) &&
                    probe.Resize(engine->Width(), engine->Height()) &&
                    BucketProbe(engine, *engine, probe, x, y, tolerance);

  // The timed span starts after the probe, so the benchmark counts rasterizing alone.
  DizovBench()->Begin(BENCH_BUCKET_RAST);
  CRasterizeOption option;
  option.solo = engine->SoloMode();
  option.SetBGColor(engine);
  option.bucketTolerance = tolerance;
  // A probe that could not be allocated also ends up in the other branch, which passes no probe at
  // all.
  if (near) {
    engine->Raster()->RasterizeBucket(&density, &probe, &option, seed);
  } else {
    RasterizeBucketFast(&density, engine, &option, seed, nullptr, nullptr);
  }
  DizovBench()->End(BENCH_BUCKET_RAST);
  density.Optimize(0, 0, density.Width(), density.Height());
  // Only the near route has a filled probe to compare with; on the other it may be unsized or
  // partly filled.
  if (near) ResetFarTiles(density, probe);
}

// Each depth has its own LayerDif function, and all of them take x, y in canvas pixels. An image
// that does not lie exactly on the canvas is therefore first copied to canvas size at its offset.
// When that copy fails, density stays untouched.
void CDizovBucketLeak::GetLayerDensity(CDizovLayer* layer, T8& density, int x, int y,
                                       int tolerance) {
  // Leaves before Begin, so the benchmark pair stays balanced; no branch below returns early
  // either.
  if (layer == nullptr) return;
  DizovBench()->Begin(BENCH_BUCKET_RAST);
  const int w = density.Width(), h = density.Height();
  const bool sized = w == layer->Width() && h == layer->Height();
  if (layer->OpLayer()) {
    // An 800x600 layer at offset (0, 0) on an 800x600 canvas is read in place. At offset (5, 0) it
    // is copied, so that canvas pixel (105, 50) finds layer pixel (100, 50).
    const bool aligned = sized && layer->OfsOrigin();
    const bool materials = layer->Overlay().Exists();
    const int ox = layer->OfsX(), oy = layer->OfsY();
    if (layer->Is64Bpp()) {
      // Judged without the materials.
      if (aligned) {
        LayerDif64(&layer->img64, density, x, y, tolerance);
      } else if (T64 copy; PlaceCellsOnCanvas(copy, layer->img64, ox, oy, w, h)) {
        LayerDif64(&copy, density, x, y, tolerance);
      }
    } else if (layer->Is32Bpp()) {
      // With materials even an aligned layer is copied, because they are blended into the pixels
      // and the document's own image must not change.
      if (aligned && !materials) {
        LayerDif32(&layer->img32, density, x, y, tolerance);
      } else if (T32 copy; PlaceCellsOnCanvas(copy, layer->img32, ox, oy, w, h)) {
        // The materials act like painted pixels.
        if (materials) {
          const T32& over = layer->Overlay().image;
          CBltInfo<TBpp32> info;
          info.type = BLT_NORMAL_DA;
          info.opacity = 255;
          // Drawn at (0, 0) and not at ox, oy: the overlay's pixels count as canvas positions.
          copy.Blt(&info, 0, 0, over, 0, 0, over.Width(), over.Height());
        }
        LayerDif32(&copy, density, x, y, tolerance);
      }
    } else if (layer->Is8Bpp()) {
      if (aligned) {
        LayerDif8(&layer->img8, density, x, y, tolerance);
      } else if (T8 copy; PlaceCellsOnCanvas(copy, layer->img8, ox, oy, w, h)) {
        LayerDif8(&copy, density, x, y, tolerance);
      }
    } else if (layer->Is1Bpp()) {
      if (aligned) {
        // No tolerance here, since a 1-bit pixel has only two values.
        LayerDif1(&layer->img1, density, x, y);
      } else if (T1 copy; PlaceCellsOnCanvas(copy, layer->img1, ox, oy, w, h)) {
        LayerDif1(&copy, density, x, y);
      }
    }
  } else if (CDizovLayerMask* mask = layer->Mask()) {
    // The mask carries its own offset, separate from the layer's.
    if (mask->OfsOrigin() && sized) {
      LayerDif16(&mask->image, density, x, y, tolerance);
    } else if (T16 copy; PlaceCellsOnCanvas(copy, mask->image, mask->OfsX(), mask->OfsY(), w, h)) {
      LayerDif16(&copy, density, x, y, tolerance);
    }
  }
  DizovBench()->End(BENCH_BUCKET_RAST);
}

// Builds the density with the tolerance, then lets Bucket flood it with the leak setting as the
// gap size. The mask must come in at canvas size; false means there is nothing to paint.
bool CDizovBucketLeak::GetCanvas(CDizovEventBase* event, int x, int y, T8& mask, NRECT* clip) {
  if (event == nullptr) return false;
  CDizovEngine* engine = event->View()->Core();
  T8 density;
  if (!density.Resize(engine->Width(), engine->Height())) return false;
  GetCanvasDensity(engine, density, x, y, engine->control->fillBucketTole);
  return Bucket(x, y, clip, density, mask, engine->control->fillBucketLeak);
}

// Floods into a local mask through the overload above and paints only on success. The command
// passes a null clip when nothing is selected.
void CDizovBucketLeak::GetCanvas(CDizovEventBase* event, int x, int y, TBpp32 colour,
                                 CDizovLayer* layer, NRECT* clip, T8* accumulated) {
  if (event == nullptr) return;
  CDizovEngine* engine = event->View()->Core();
  T8 mask;
  if (!mask.Resize(engine->Width(), engine->Height())) return;
  if (GetCanvas(event, x, y, mask, clip)) CDizovBucket::FillLayer(event, mask, colour, layer);
  // Also after a failed fill: the mask is then empty and adds nothing.
  OrCoverageInto(accumulated, mask);
}

void CDizovBucketLeak::GetLayer(CDizovEventBase* event, int x, int y, TBpp32 colour,
                                CDizovLayer* layer, NRECT* clip, T8* accumulated) {
  if (event == nullptr) return;
  CDizovEngine* engine = event->View()->Core();
  const int w = engine->Width(), h = engine->Height();
  T8 density;
  T8 mask;
  if (!density.Resize(w, h) || !mask.Resize(w, h)) return;
  GetLayerDensity(layer, density, x, y, engine->control->fillBucketTole);
  // Unlike the canvas version, a failed fill returns here and the accumulator is not touched.
  if (!Bucket(x, y, clip, density, mask, engine->control->fillBucketLeak)) return;
  CDizovBucket::FillLayer(event, mask, colour, layer);
  OrCoverageInto(accumulated, mask);
}

}  // namespace kelm
