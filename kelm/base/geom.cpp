/*
 * Derives angles from coordinate differences and maps unit-square points into a quadrilateral in
 * place. FreeTransformPersp hands the point to FreeTransform when its own solution breaks down, so
 * both must keep the same corner order.
 */
#include "kelm/base/geom.h"

#include <cmath>
#include <numbers>

#include "kelm/base/numeric.h"

namespace kelm {

template bool IsRect<CVector2<double>>(const std::vector<CVector2<double>>&, double*, double*,
                                       double*, double*);

double Angle(const CVector2<double>* a, const CVector2<double>* b) {
  const double dx = a->x - b->x;
  const double dy = a->y - b->y;
  // Coordinates may differ by a negative zero, for which atan2 could answer pi instead of 0.
  if (dx == 0 && dy == 0) return 0;
  return std::atan2(dy, dx);
}

double AngleDif(const CVector2<double>* a, const CVector2<double>* b, const CVector2<double>* c) {
  const double a1 = Atan3(a->y - b->y, a->x - b->x);
  const double a2 = Atan3(b->y - c->y, b->x - c->x);
  const double d = std::fabs(a2 - a1);
  // Directions on either side of the angle wrap differ by almost a full turn; the complement is
  // the real gap, so 6.0 becomes about 0.28.
  return d < std::numbers::pi ? d : 2 * std::numbers::pi - d;
}

void FreeTransform(CVector2<double>& p, const std::vector<CVector2<double>>& quad) {
  if (quad.size() != 4) return;
  const double u = p.x, v = p.y;
  // u runs along the top and bottom edges, then v between the two points found: (0.5, 0.5) lands
  // on the mean of the four corners.
  const CVector2<double> top = quad[0] + (quad[1] - quad[0]) * u;
  const CVector2<double> bottom = quad[3] + (quad[2] - quad[3]) * u;
  p = top + (bottom - top) * v;
}

// The square-to-quadrilateral homography (Heckbert's closed form): with the corners q0..q3 of
// (0,0), (1,0), (1,1), (0,1),
//   X = (a u + b v + c) / (g u + h v + 1),  Y = (d u + e v + f) / (g u + h v + 1).
// A parallelogram has g = h = 0 and the mapping is affine.
void FreeTransformPersp(CVector2<double>& p, const std::vector<CVector2<double>>& quad) {
  if (quad.size() != 4) return;
  const double x0 = quad[0].x, y0 = quad[0].y, x1 = quad[1].x, y1 = quad[1].y;
  const double x2 = quad[2].x, y2 = quad[2].y, x3 = quad[3].x, y3 = quad[3].y;
  const double sx = x0 - x1 + x2 - x3;
  const double sy = y0 - y1 + y2 - y3;
  double a, b, d, e, g = 0, h = 0;
  if (sx == 0 && sy == 0) {
    a = x1 - x0, b = x2 - x1, d = y1 - y0, e = y2 - y1;
  } else {
    const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
    const double den = dx1 * dy2 - dx2 * dy1;
    // Zero when corners 1, 2 and 3 lie on one line, which leaves g and h without a solution.
    if (den == 0) {
      FreeTransform(p, quad);
      return;
    }
    g = (sx * dy2 - dx2 * sy) / den;
    h = (dx1 * sy - sx * dy1) / den;
    a = x1 - x0 + g * x1, b = x3 - x0 + h * x3;
    d = y1 - y0 + g * y1, e = y3 - y0 + h * y3;
  }
  const double u = p.x, v = p.y;
  const double w = g * u + h * v + 1;
  const double nx = (a * u + b * v + x0) / w;
  const double ny = (d * u + e * v + y0) / w;
  if (w == 0 || !std::isfinite(nx) || !std::isfinite(ny)) {
    // p has not been written yet, so the fallback still starts from the unit-square coordinates.
    FreeTransform(p, quad);
    return;
  }
  p.x = nx, p.y = ny;
}

}  // namespace kelm
