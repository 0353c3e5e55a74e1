// One-pixel ellipse outlines for debugging and cursor drawings. GetEllipsePoints walks
// n = floor((rx + ry) * 3 pi) (at least 1) equal angle steps around the ellipse, rounds each
// point to a pixel and keeps a thin, gap-free outline: a point equal to the last kept one is
// dropped, and so is a point that touches the next-to-last kept point, which would otherwise
// leave an L-shaped corner of three pixels. DrawLineEllipse sets those pixels through the
// image's destination-alpha setter (pixels outside the image are ignored).
#pragma once

#include <vector>

#include "kelm/base/vector2.h"
#include "kelm/image/img_32.h"

namespace kelm {

void GetEllipsePoints(int cx, int cy, int rx, int ry, std::vector<CVector2<int>>& out);

template <class T>
void DrawLineEllipse(T* image, int cx, int cy, int rx, int ry, TBpp32 c, unsigned char alpha);

extern template void DrawLineEllipse<CImage32>(CImage32*, int, int, int, int, TBpp32,
                                               unsigned char);

}  // namespace kelm
