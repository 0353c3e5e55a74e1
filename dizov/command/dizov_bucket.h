// The last step of every bucket fill: the 8-bit fill mask (255 inside) is grown or shrunk by
// the bucket's extend setting, smoothed when the bucket anti-aliases, and the fill colour is
// drawn through it into the document's current layer, or its mask while the mask is edited,
// as one undo step ("Fill (Bucket)" or "Fill Mask (Bucket)").
#pragma once

#include "kelm/image/img_fwd.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

class CDizovEventBase;
class CDizovLayer;

class CDizovBucket {
 public:
  using T8 = CImageTile<CImage8, 128>;

  CDizovBucket() = delete;

  // The mask leaves changed: extended or shrunk, smoothed and cut to the current selection.
  // layer is the current layer: it gives the depth and takes the after-edit step; a depth
  // without a fill step (16 bits) gets no pixels, the after-edit step still runs.
  static void FillLayer(CDizovEventBase* event, T8& mask, TBpp32 colour, CDizovLayer* layer);
};

}  // namespace kelm
