// The context a filter kernel works in: the working rectangle in image coordinates, the
// selection mask (not owned; null filters everything) with the offset of the image's origin in
// mask coordinates, and the progress callback.
#pragma once

#include <cstdint>

#include "kelm/base/progress.h"
#include "kelm/base/rect.h"
#include "kelm/image/img_fwd.h"

namespace kelm {

class CFilterInfo {
 public:
  TProgressCallback callback = nullptr;
  CImageTile<CImage8, 128>* mask = nullptr;
  int32_t ofsX = 0, ofsY = 0;
  NRECT rect;
};

}  // namespace kelm
