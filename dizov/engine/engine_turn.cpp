// The document turns of 64-, 32- and 1-bit layer images.
#include "dizov/engine/engine_turn.h"

namespace kelm::engine_turn {

template void TurnImage<CImage64>(TRotateType,
    CImageTile<CImage64, 128>&, CImageTile<CImage64, 128>&);
template void TurnImage<CImage32>(TRotateType,
    CImageTile<CImage32, 128>&, CImageTile<CImage32, 128>&);
template void TurnImage<CImage1>(TRotateType,
    CImageTile<CImage1, 128>&, CImageTile<CImage1, 128>&);

}  // namespace kelm::engine_turn
