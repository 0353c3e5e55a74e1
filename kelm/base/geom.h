// Angles between points, the mapping of the unit square onto a free quadrilateral, and the
// axis-parallel rectangle test. Angles are radians; y grows downward, so a positive angle turns
// clockwise on screen.
#pragma once

#include <vector>

#include "kelm/base/vector2.h"

namespace kelm {

// Direction from b to a, in (-pi, pi]; 0 when the points coincide.
double Angle(const CVector2<double>* a, const CVector2<double>* b);

// Change of direction at b along a -> b -> c, in [0, pi]: 0 straight on, pi turning back.
double AngleDif(const CVector2<double>* a, const CVector2<double>* b, const CVector2<double>* c);

// p, given in unit-square coordinates, becomes its bilinear image in quad, whose four points
// are the images of (0, 0), (1, 0), (1, 1), (0, 1). Any other point count leaves p unchanged.
void FreeTransform(CVector2<double>& p, const std::vector<CVector2<double>>& quad);

// The same with the projective (perspective) mapping of the unit square onto quad, which keeps
// straight lines straight. When quad has no such mapping (three corners on one line) or p would
// go to infinity, the bilinear image of FreeTransform is used instead.
void FreeTransformPersp(CVector2<double>& p, const std::vector<CVector2<double>>& quad);

// True when the four points form an axis-parallel rectangle in either winding, starting at any
// corner; then its top-left corner and non-negative size. Exact comparisons. Outputs are
// written only for four points.
template <typename P>
bool IsRect(const std::vector<P>& pts, double* x, double* y, double* w, double* h) {
  if (pts.size() != 4) return false;
  const P& p0 = pts[0];
  const P& p1 = pts[1];
  const P& p2 = pts[2];
  const P& p3 = pts[3];
  bool found = false;
  if (p0.y == p1.y && p2.y == p3.y && p1.x == p2.x && p0.x == p3.x) {
    *x = p0.x, *y = p0.y, *w = p1.x - p0.x, *h = p3.y - p0.y;
    found = true;
  }
  if (p0.x == p1.x && p2.x == p3.x && p1.y == p2.y && p0.y == p3.y) {
    *x = p0.x, *y = p0.y, *w = p3.x - p0.x, *h = p1.y - p0.y;
    found = true;
  }
  if (!found) return false;
  if (*w < 0) *x += *w, *w = -*w;
  if (*h < 0) *y += *h, *h = -*h;
  return true;
}

extern template bool IsRect<CVector2<double>>(const std::vector<CVector2<double>>&, double*,
                                              double*, double*, double*);

}  // namespace kelm
