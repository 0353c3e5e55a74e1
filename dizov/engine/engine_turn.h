// One turn or flip of a layer's tiled image, for the document turns (engine_geometry.cpp). The
// rotation kernels are large: the depths compile in two files (engine_turn.cpp and
// engine_turn_16.cpp).
#pragma once

#include "dizov/model/rotate_type.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_rotate.h"

namespace kelm::engine_turn {

// One turn or flip of a tiled image; the scratch is reused across the layers of one turn.
template <class T>
void TurnImage(TRotateType kind, CImageTile<T, 128>& image, CImageTile<T, 128>& scratch) {
  switch (kind) {
    case ROTATE_RIGHT: RotRightTile(image, scratch, nullptr); break;
    case ROTATE_LEFT: RotLeftTile(image, scratch, nullptr); break;
    case ROTATE_MIRROR: MirrorTile(image, nullptr); break;
    case ROTATE_UPSIDE_DOWN: UpsideDownTile(image, nullptr); break;
    case ROTATE_180: Rot180Tile(image, scratch, nullptr); break;
  }
}

extern template void TurnImage<CImage64>(TRotateType,
    CImageTile<CImage64, 128>&, CImageTile<CImage64, 128>&);
extern template void TurnImage<CImage32>(TRotateType,
    CImageTile<CImage32, 128>&, CImageTile<CImage32, 128>&);
extern template void TurnImage<CImage16>(TRotateType,
    CImageTile<CImage16, 128>&, CImageTile<CImage16, 128>&);
extern template void TurnImage<CImage8>(TRotateType,
    CImageTile<CImage8, 128>&, CImageTile<CImage8, 128>&);
extern template void TurnImage<CImage1>(TRotateType,
    CImageTile<CImage1, 128>&, CImageTile<CImage1, 128>&);

}  // namespace kelm::engine_turn
