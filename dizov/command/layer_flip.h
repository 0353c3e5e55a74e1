// Mirroring (left to right) and turning upside down the active layer, its selected part or every
// layer inside the active folder, and turning the active layer by any angle. Each records one
// undo step before it changes the document and answers the window refresh flags.
#pragma once

#include "kelm/base/progress.h"
#include "kelm/base/rect.h"
#include "kelm/image/img_fwd.h"

namespace kelm {

class CDizovEventBase;

// Flip only the selected pixels of a layer image within the selection's exact rectangle (canvas
// coordinates); (dx, dy) takes a selection point to the layer (minus the layer offset). The
// selected part is cut out, flipped on a copy and composited back, so a half-selected pixel is
// split between its place and its mirror place.
void MirrorSelected64(CImageTile<CImage64, 128>& layer, const CImageTile<CImage8, 128>& select,
                      const NRECT& rect, int dx, int dy, bool horizontal);
void MirrorSelected32(CImageTile<CImage32, 128>& layer, const CImageTile<CImage8, 128>& select,
                      const NRECT& rect, int dx, int dy, bool horizontal);
void MirrorSelected8(CImageTile<CImage8, 128>& layer, const CImageTile<CImage8, 128>& select,
                     const NRECT& rect, int dx, int dy, bool horizontal);
void MirrorSelected1(CImageTile<CImage1, 128>& layer, const CImageTile<CImage8, 128>& select,
                     const NRECT& rect, int dx, int dy, bool horizontal);

namespace command {

// 0x121 for a layer; for a folder 0xA20 (mirror) or 0xB21 (upside down), also when its undo step
// could not be recorded (then nothing changed).
int EventLayerMirror(CDizovEventBase* ev);
int EventLayerUpsideDown(CDizovEventBase* ev);
// One layer selected at most; a raster or vector layer, or a folder while nothing is selected.
bool CanEventLayerFlip(CDizovEventBase* ev);
// 0x920; 0 without an active layer. Exact quarter and half turns never blend.
int EventLayerRotateDeg(CDizovEventBase* ev, double degrees, bool antiAlias,
                        TProgressCallback callback);

}  // namespace command
}  // namespace kelm
