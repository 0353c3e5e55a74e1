#include "kelm/pixel/img_tile_blend.h"

namespace kelm {

template bool CImageTile<CImage32, 128>::DrawXLine(int, int, int, TBpp32, uint8_t);
template bool CImageTile<CImage32, 128>::DrawXLineAA(double, double, int, TBpp32, uint8_t);
template bool CImageTile<CImage32, 128>::Fill(const CBltInfo<TBpp32>*, int, int, int, int);
template bool CImageTile<CImage32, 128>::Blt(const CBltInfo<TBpp32>*, int, int,
                                             const CImageTile<CImage32, 128>&, int, int, int,
                                             int);
template void CImageTile<CImage32, 128>::Expand(int, int, int, int);

}  // namespace kelm
