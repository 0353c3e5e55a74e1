/*
 * Draws a whole plain image on the screen surface as one turned and scaled quad. TexmapAt works
 * out the four corners relative to the anchor point, pairs them with source positions and hands
 * them to the Texmap instance made here, with a null mask.
 */
#include "kelm/pixel/view_texmap.h"

#include <cmath>

#include "kelm/pixel/texmap_kernel.h"

namespace kelm {

template bool Texmap<CImageViewWin32, CImage32, CImageTile<CImage8>>(
    const CTexmapInfo*, CImageViewWin32*, const CImage32*, const CImageTile<CImage8>*,
    const CTexmapVertex*);

template <class Dst, class Src>
bool TexmapAt(const CTexmapInfo* info, Dst* dst, double x, double y, double rot, double zoom,
              bool mirror, const Src* src, double sx, double sy) {
  if (src == nullptr) return false;
  const double w = src->Width(), h = src->Height();
  const double c = std::cos(rot), s = std::sin(rot);
  // Source corners around the outline; a mirrored picture swaps its left and right texels.
  const double corner[4][2] = {{-sx, -sy}, {w - sx, -sy}, {w - sx, h - sy}, {-sx, h - sy}};
  const double u[4] = {mirror ? w : 0, mirror ? 0 : w, mirror ? 0 : w, mirror ? w : 0};
  const double v[4] = {0, 0, h, h};
  CTexmapVertex corners;
  for (int i = 0; i < 4; ++i) {
    // With sx = 30, zoom = 2, no rotation and no mirroring, a source 100 wide spans x - 60 to x +
    // 140.
    const double px = corner[i][0] * zoom, py = corner[i][1] * zoom;
    double rx = c * px - s * py;
    const double ry = s * px + c * py;
    if (mirror) rx = -rx;
    corners.Add(rx + x, ry + y, u[i], v[i]);
  }
  return Texmap<Dst, Src, CImageTile<CImage8>>(info, dst, src, nullptr, &corners);
}

// TexmapAt's body is visible in this file alone, so further type pairs need their instantiation
// here.
template bool TexmapAt<CImageViewWin32, CImage32>(const CTexmapInfo*, CImageViewWin32*, double,
                                                  double, double, double, bool, const CImage32*,
                                                  double, double);

}  // namespace kelm
