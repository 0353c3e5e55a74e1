// The bucket fill with gap closing: from a seed, the 8-bit fill mask (255 inside) of the area a
// plain flood fill would reach, except that gaps in the enclosing lines up to the gap size count
// as closed, so line art whose outlines do not quite meet fills only its own area.
//
// Stages, each a member of its own:
//   1. a density image of walls (255 where the reference breaks from the seed pixel, 0 where it
//      matches): LayerDif64 ... LayerDif1 from a bare image;
//   2. Prepare: the closed image (walls dilated by the gap size and eroded back by one less,
//      joined with the region reachable from the seed in it, eroded by one pixel) and, through
//      GetBank, the bank (the pixels a closing with gap 2 adds to the walls near the region);
//   3. Bucket: the leak fill over those images into the fill mask.
// A density of 0 and 255 only (every density the fill makes itself) takes stage 2 on packed bits
// (PrepareBits), which gives the same closed and bank pixels; Get32 makes its density as bits in
// the first place.
// PrepareLasso does stage 2 for the closed-area lasso fill on 1-bit images.
//
// The members that read the document (the canvas and layer densities and the entry points that
// take an event or a layer) are declared here and defined with the document commands
// (dizov/command). The event is the command context; the tool settings are read through the
// engine its view shows.
#pragma once

#include "kelm/base/rect.h"
#include "kelm/fill/fill_bucket.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

class CDizovEngine;
class CDizovLayer;
class CDizovEventBase;

class CDizovBucketLeak {
 public:
  using T1 = CImageTile<CImage1, 128>;
  using T8 = CImageTile<CImage8, 128>;
  using T16 = CImageTile<CImage16, 128>;
  using T32 = CImageTile<CImage32, 128>;
  using T64 = CImageTile<CImage64, 128>;

  // Gap sizes above this are refused: the tool's largest level is 15, and the closing passes
  // cost time in proportion to the gap.
  static constexpr int kGapMax = 255;

  // The area limit of the probe fill on the composited canvas (2048 x 2048): a region whose
  // spans cover a larger bounding box makes the whole canvas composited.
  static constexpr int kProbeAreaLimit = 4194304;

  // ---- Densities (with the document) ----
  // From the composited canvas: a probe fill first; when it completes only the tiles near it
  // are composited, and the other density tiles are reset. Empties the engine's row cache.
  static void GetCanvasDensity(CDizovEngine* engine, T8& density, int x, int y, int tolerance);
  // From the layer's image, or its mask while the mask is edited, in canvas coordinates.
  static void GetLayerDensity(CDizovLayer* layer, T8& density, int x, int y, int tolerance);

  // Set 255 on every density pixel whose source pixel breaks from the source pixel at (x, y)
  // (0 when outside). Source and density share one tile grid; flat source tiles are judged once.
  static void LayerDif64(const T64* src, T8& density, int x, int y, int tolerance);
  static void LayerDif32(const T32* src, T8& density, int x, int y, int tolerance);
  static void LayerDif16(const T16* src, T8& density, int x, int y, int tolerance);
  static void LayerDif8(const T8* src, T8& density, int x, int y, int tolerance);
  static void LayerDif1(const T1* src, T8& density, int x, int y);

  // A cell is near the region when one of the up to nine cells around it (itself included) that
  // lie in the region's grid holds a tile or a flat value other than the region's clear value.
  static bool NearRegion(const T8& region, int c, int r);
  // Every cell of image that is not near the region is reset to the image's clear value.
  static void ResetFarTiles(T8& image, const T8& region);

  // The bank: density closed by gap (dilate, then edge-neutral erode) minus density, on tiles
  // near the region only. Clears the region. With debug, dumps every step ("bankImg ...").
  static void GetBank(T8& density, T8& region, T8& bank, int gap, bool debug);
  // Builds the closed and the bank image; the density is not changed.
  static void Prepare(int x, int y, T8& density, T8& closed, T8& bank, int gap);
  // Prepare's closed and bank pixels worked out on packed bits, for a density whose pixels are
  // all 0 or 255; false, making nothing, for any other. Only the cells' layout may differ
  // (uniform cells are flat).
  static bool PrepareBits(int x, int y, const T8& density, T8& closed, T8& bank, int gap);
  // The whole gap-closing fill from a ready density image into mask; true when the leak fill
  // ran. A gap of 0 or less, or above kGapMax, returns false touching nothing; otherwise the
  // density is cleared afterwards, whether the fill ran or not.
  static bool Bucket(int x, int y, NRECT* clip, T8& density, T8& mask, int gap);
  // The 1-bit bank of the lasso fill: walls dilated and eroded by gap, minus the walls. Returns
  // the final blit's result; walls is not changed. A gap above kGapMax returns false.
  static bool PrepareLasso(T1& walls, T1& bank, int gap);
  static bool BucketLasso(int x, int y, NRECT* clip, T8& density, T8& closed, T8& bank, T8& mask,
                          CBucketResult& result);

  // ---- Entry points ----
  // The gap-closing fill on the composited canvas with the bucket tolerance and gap size of the
  // tool state.
  static bool GetCanvas(CDizovEventBase* event, int x, int y, T8& mask, NRECT* clip);
  // Gap-closing fills on bare images: a density of the source's size, then Bucket without clip.
  static bool Get32(T32* src, int x, int y, T8& mask, int tolerance, int gap);
  static bool Get1(T1* src, int x, int y, T8& mask, int gap);
  // The complete fills that also write the result into the current layer (layer gives its
  // depth and takes the after-edit step) and or the mask's coloured rectangle into the
  // caller's accumulated mask (a null one is skipped). On the canvas the mask is or-ed also
  // after a failed fill (it is then empty); on the layer only after a successful one.
  static void GetCanvas(CDizovEventBase* event, int x, int y, TBpp32 colour, CDizovLayer* layer,
                        NRECT* clip, T8* accumulated);
  static void GetLayer(CDizovEventBase* event, int x, int y, TBpp32 colour, CDizovLayer* layer,
                       NRECT* clip, T8* accumulated);
};

}  // namespace kelm
