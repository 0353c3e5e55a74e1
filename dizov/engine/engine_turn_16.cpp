// The document turns of 16- and 8-bit layer images.
#include "dizov/engine/engine_turn.h"

namespace kelm::engine_turn {

template void TurnImage<CImage16>(TRotateType,
    CImageTile<CImage16, 128>&, CImageTile<CImage16, 128>&);
template void TurnImage<CImage8>(TRotateType,
    CImageTile<CImage8, 128>&, CImageTile<CImage8, 128>&);

}  // namespace kelm::engine_turn
