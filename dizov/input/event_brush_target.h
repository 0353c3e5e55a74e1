// Helpers shared by the stroke handler's files: the layer depth a stroke draws at, the binding of
// the brush engine to a layer of that depth, and the tile work over a stroke rectangle.
#pragma once

#include <vector>

#include "kelm/base/rect.h"
#include "kelm/image/img_fwd.h"

namespace kelm {

class CBrushInfo;
class CDirtyRect;
class CDizovAlign;
class CDizovBrush;
class CDizovEngine;
class CDizovGrid;
class CDizovLayer;
struct CStrokePoint;

// 64, 32 (also pen layers and folders), 8 or 1; 0 for layers no brush draws into.
int LayerDepth(const CDizovLayer* l);
bool BindLayerDepth(CDizovBrush* b, CDizovEngine* e, CDizovLayer* l, int depth,
                    CImageTile<CImage8, 128>* select, CBrushInfo* info);
// Parallel, XY, 3D, grid and guide: rulers that wait for the stroke's direction and redraw it.
bool IsRedrawRuler(int ruler);
// The brush's script base point handed to the engine.
void ProgramParamBase(CDizovBrush& b, const CBrushInfo* info);
// Cells that became uniform inside r stored as their flat colour.
template <class Tiled>
void OptimizeRect(Tiled& img, const NRECT& r) {
  if (r.width <= 0 || r.height <= 0) return;
  NRECT cells = r;
  cells.AlignDiv(128);
  for (int y = cells.y; y < cells.Bottom(); ++y) {
    for (int x = cells.x; x < cells.Right(); ++x) {
      if (x >= 0 && y >= 0 && x < img.Columns() && y < img.Rows()) img.OptimizeTile(x, y, true);
    }
  }
}

// Hands what one drawing pass marked in its grid (drawn rectangle r) to the pending refresh grid
// of the same size and clears those cells of the pass grid.
void HandOverPassCells(CDirtyRect& pass, const NRECT& r, CDirtyRect& pending);

// Gives the process-wide stroke ownership back when this handler holds it.
class CDizovEventBrush;
void ReleaseStrokeOwner(const CDizovEventBrush* handler);

}  // namespace kelm
