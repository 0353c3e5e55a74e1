// The image types the program draws lines into.
#include "kelm/fill/draw_line.h"

namespace kelm {

// Supplies the definition behind the matching extern template line in draw_line.h; a type listed
// only there can leave callers with an unresolved symbol.
#define KELM_DRAW_LINE(T) \
  template bool DrawLine<T>(T*, double, double, double, double, TSamplePixel<T>, unsigned char);
// Unlike DrawLine, each end's opacity follows its coordinates and the colour comes last.
#define KELM_DRAW_LINE_AA(T)                                                                    \
  template bool DrawLineAA<T>(T*, double, double, unsigned char, double, double, unsigned char, \
                              TSamplePixel<T>);
KELM_DRAW_LINE(CImage32)
KELM_DRAW_LINE(CImageViewWin32)
KELM_DRAW_LINE(CImageTile<CImage1>)
KELM_DRAW_LINE(CImageTile<CImage32>)
KELM_DRAW_LINE_AA(CImage32)
KELM_DRAW_LINE_AA(CImageViewWin32)
KELM_DRAW_LINE_AA(CImageTile<CImage8>)
KELM_DRAW_LINE_AA(CImageTile<CImage32>)

}  // namespace kelm
