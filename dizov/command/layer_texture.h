// The texture fill of the active layer: a repeated pattern painted through the selection, or over
// the whole layer without one, placed on the canvas so that a moved layer shows it at the same
// canvas positions. "Fill (Texture)", one undo step; nothing on a missing, hidden or locked layer,
// on 64- and 16-bit layers or while the context is busy. A mask being edited does not redirect
// it: the layer's pixels are painted.
#pragma once

#include "kelm/image/img_fwd.h"

namespace kelm {

class CDizovEvent;
class CFilterTextureInfo;

namespace command {

// Each given pattern is painted in turn, 32-bit, 8-bit, then 1-bit. The info's offset fields are
// overwritten with the layer's offset.
void EventFillTexture(CDizovEvent* ev, const CImageTile<CImage32, 128>* pattern32,
                      const CImageTile<CImage8, 128>* pattern8, const CImageTile<CImage1, 128>* pattern1,
                      CFilterTextureInfo* info);

}  // namespace command
}  // namespace kelm
