// The cell-wise exchanges between a layer image and its copy-buffer twin, for every depth. Only
// coloured twin cells (a tile, or a flat value other than 0) take part: a flat-0 twin cell was
// never backed up.
#pragma once

#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

// Exchanges the pixels of every coloured cell of twin with the same cell of image; both cells
// get tiles. Twice in a row restores both images.
template <class T>
void SwapImgCopy_(CImageTile<T, 128>& image, CImageTile<T, 128>& twin);
// Copies every coloured cell of twin into image as a tile.
template <class T>
void RevertFromCopy_(CImageTile<T, 128>& image, CImageTile<T, 128>& twin);

}  // namespace kelm
