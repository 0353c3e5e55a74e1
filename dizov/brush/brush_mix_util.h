// Pieces the finger, mix and scatter-mix renderers share: the dab's work rectangle, the reset of
// the save grids at a sub-stroke's first dab and the registering of an area with them; and the
// finger's dab settings.
#pragma once

#include "kelm/base/rect.h"

namespace kelm {

class CBrushInfo;
class CDizovBrush;
struct CDizovBrushFragment;
template <class T>
struct CCircleInfo;

namespace brush_mixing {

// The pixel at (px, py) grown by trunc(radius + 2) on every side, moved onto the canvas.
NRECT WorkRect(const CDizovBrush* b, double px, double py, double radius);
// The first two save grids start over at the work image's size with 128-pixel cells.
void ResetGrids(CDizovBrush* b, int width, int height);
// 64-bit work image for 32/64-bit layers; 16-bit work image for 8/16-bit layers.
bool ColourKind(int kind);
bool GreyKind(int kind);
// The layer under r saved into the work image where the stroke reaches it first.
void Register(CDizovBrush* b, const NRECT& r);
// The soft-edge flag of sub-stroke 0's first tip.
bool SoftFlag(const CBrushInfo* bi);
// The finger's dab: no colour of its own, the fragment's opacity (at most 250 / 255), soft by
// softness; 64- and 16-bit pixels.
template <class P>
void FingerCircle(CCircleInfo<P>& c, const CDizovBrushFragment* f, double softness);

}  // namespace brush_mixing

}  // namespace kelm
