// Narrowing copies between depths: 64-bit colour to 32 bits and 16-bit values to 8 bits, each
// channel keeping its high byte (Bpp32, Bpp8), exactly what the copy blit does between these
// depths. They live here, below the compositing kernels, for code that may not link those.
#pragma once

#include "kelm/image/img_fwd.h"

namespace kelm {

// dst takes src's size and src's pixels, narrowed. False when dst cannot take the size (it is
// then 1 x 1, or 0 x 0 for a tiled image). A tiled destination gets a tile where src has one and
// the narrowed flat colour elsewhere.
bool ConvertDepth(CImage32& dst, const CImage64& src);
bool ConvertDepth(CImage8& dst, const CImage16& src);
bool ConvertDepth(CImageTile<CImage32, 128>& dst, const CImageTile<CImage64, 128>& src);
bool ConvertDepth(CImageTile<CImage8, 128>& dst, const CImageTile<CImage16, 128>& src);

}  // namespace kelm
