// The canvas-sized work images of one stroke: densities, saved layer pixels, the unified brush's
// per-depth composites, the liquify, edge and Gauss buffers. All 128-pixel tiled images whose
// tiles exist only where a stroke drew. The document engine owns one for the canvas and every
// pen layer one for redrawing its strokes; the brush engine binds to it.
#pragma once

#include <cstdint>

#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

class CDizovBrushDensity {
 public:
  CDizovBrushDensity() = default;
  // Sized as ResizeDensity followed by ResizeGauss.
  CDizovBrushDensity(int width, int height);
  CDizovBrushDensity(const CDizovBrushDensity&) = delete;
  CDizovBrushDensity& operator=(const CDizovBrushDensity&) = delete;

  // Every member but the Gauss buffers, each step a trace-log section. The liquify pair is
  // resized (and so emptied) only when the size changes.
  void ResizeDensity(int width, int height);
  void ResizeGauss(int width, int height);
  // Frees the stroke's tiles; liquify and edges select those two pairs too.
  void ClearDensity(bool edges, bool liquify);
  void ClearEdge();
  void ClearGauss();
  // Bytes of the allocated tiles of all members.
  uint64_t Size() const;

  CImageTile<CImage8, 128> dens8;
  CImageTile<CImage32, 128> dens32;
  CImageTile<CImage8, 128> edge[2];
  CImageTile<CImage64, 128> liquify[2];
  CImageTile<CImage16, 128> densU16[3];
  CImageTile<CImage64, 128> densU64[3];
  CImageTile<CImage64, 128> densUG;
  CImageTile<CImage1, 128> uni1;
  CImageTile<CImage8, 128> uni8;
  CImageTile<CImage16, 128> uni16;
  CImageTile<CImage32, 128> uni32;
  CImageTile<CImage64, 128> uni64;
  CImageTile<CImage64, 128> gauss64;
  CImageTile<CImage32, 128> gauss32;
  CImageTile<CImage8, 128> gauss8;
};

}  // namespace kelm
