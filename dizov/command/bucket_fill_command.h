// The bucket tool's command: from a clicked canvas point, the region of similar pixels on the
// composited canvas or on the current layer (or its mask), optionally closing small gaps in the
// line art, painted with a colour into the layer or its mask as one undo step.
#pragma once

#include "kelm/image/img_fwd.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

class CDizovEvent;

namespace command {

// accumulator: the caller's canvas-sized 8-bit mask, into which every filled area is or-ed so
// that a drag can skip points already filled (may be null). Every refusal is silent and leaves
// the document and the accumulator as they were.
void EventFillBucket(CDizovEvent* ev, int x, int y, TBpp32 colour,
                     CImageTile<CImage8, 128>* accumulator);

}  // namespace command
}  // namespace kelm
