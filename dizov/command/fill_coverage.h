// The two steps every area fill shares once its 8-bit coverage is known: the coverage grown or
// shrunk and its edge smoothed, and the colour filled through it into the layer's image of its
// depth as one undo step.
#pragma once

#include <string>

#include "kelm/base/rect.h"
#include "kelm/image/img_fwd.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/pixel_types.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/img_tile_blend.h"

namespace kelm {

class CDizovEngine;
class CDizovLayer;
class CDizovUndo;

// extend > 0 dilates by extend pixels, < 0 erodes by -extend (edges count as empty); aa then
// smooths the edges inside the coloured cells.
void GrowAndSmoothCoverage(CImageTile<CImage8, 128>& coverage, int extend, bool aa);

// The per-depth fill (64, 32, 8 or 1 bits) of the layer's pixels: records the fill rectangle
// under caption, cuts the coverage to the selection and blends colour through it. Any other
// depth is left alone and gives an empty rectangle. The rectangle is in layer coordinates.
NRECT FillCoverageByDepth(CDizovLayer* layer, TBpp32 colour, CImageTile<CImage8, 128>& coverage,
                          CDizovEngine* engine, CDizovUndo* undo, const std::string& caption);

// The coverage's coloured cells or-ed into the same place of into (a null into is skipped): how
// a bucket fill adds what it filled to its caller's accumulated mask.
void OrCoverageInto(CImageTile<CImage8, 128>* into, const CImageTile<CImage8, 128>& coverage);

// A layer image placed on a w x h canvas-sized image at the layer's offset (ox, oy), pixel for
// pixel; false when the copy cannot be sized.
template <class Img>
bool PlaceOnCanvas(Img& copy, const Img& src, int ox, int oy, int w, int h) {
  if (!copy.Resize(w, h)) return false;
  CBltInfo<typename Img::PixelType> info;
  info.type = BLT_COPY;
  copy.Blt(&info, ox, oy, src, 0, 0, src.Width(), src.Height());
  return true;
}

// A layer image's cells moved by whole cells to (ox / 128, oy / 128) on a w x h canvas-sized
// image (how 8-bit layers are sampled); false when the copy cannot be sized.
template <class Img>
bool PlaceCellsOnCanvas(Img& copy, const Img& src, int ox, int oy, int w, int h) {
  if (!copy.Resize(w, h)) return false;
  copy.CopyAligned(ox, oy, src);
  return true;
}

}  // namespace kelm
