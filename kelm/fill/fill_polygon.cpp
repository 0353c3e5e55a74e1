// The polygon scan converter: the edge table, and the kernels instantiated for the plain images.
// The tiled images have their own files (fill_polygon_tile*.cpp), one per depth where it is dear.
#include "kelm/fill/fill_polygon_kernel.h"

namespace kelm {

// ---- Edge table ----

using polygon_scan::EdgeXTop;
using polygon_scan::EdgeYMax;
using polygon_scan::EdgeYMin;

void CPolySides::CalcSideInfo() {
  for (TPolySide& s : sides_) {
    const double dx = s.p1->x - s.p0->x;
    const double dy = s.p1->y - s.p0->y;
    s.dxdy = s.p1->y == s.p0->y ? 0.0 : dx / dy;
    s.xIsLong = std::fabs(dx) > std::fabs(dy);
    s.upper = s.p1->y > s.p0->y;
  }
}

void CPolySides::AddInside(CPolySides* dst, double y, double h) const {
  if (dst == nullptr) return;
  const double y2 = y + h;
  for (const TPolySide& s : sides_) {
    if (EdgeYMax(*s.p0, *s.p1) >= y && EdgeYMin(*s.p0, *s.p1) <= y2) dst->Add(s.p0, s.p1);
  }
}

bool CPolySides::FindIntersection(int i, double y, double* x, bool* flag) const {
  const TPolySide& s = sides_[size_t(i)];
  if (s.p0->y == s.p1->y) return false;
  if (s.xIsLong && flag != nullptr) *flag = true;
  const double ys = y + kSampleOffset;
  const double lo = EdgeYMin(*s.p0, *s.p1);
  if (!(ys >= lo && ys <= EdgeYMax(*s.p0, *s.p1))) return false;
  *x = (ys - lo) * s.dxdy + EdgeXTop(*s.p0, *s.p1);
  return true;
}

KELM_FILL_POLYGON_INSTANCE(CImage8)
KELM_FILL_POLYGON_INSTANCE(CImage32)
KELM_FILL_POLYGON_INSTANCE(CImageViewWin32)

}  // namespace kelm
