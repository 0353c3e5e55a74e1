#include "kelm/base/math_bezier.h"

#include <cmath>

namespace kelm {

double BezierLength(const CBezier* x, const CBezier* y, int steps) {
  if (steps <= 0) return 0;
  const double d = 1.0 / steps;
  double t0 = 0;
  double px = x->GetPos(0), py = y->GetPos(0);
  double len = 0;
  for (int k = 1; k <= steps; ++k) {
    const double t1 = t0 + d;
    const double nx = x->GetPos(t1), ny = y->GetPos(t1);
    const double dx = nx - px, dy = ny - py;
    len += std::sqrt(dx * dx + dy * dy);
    px = nx, py = ny, t0 = t1;
  }
  return len;
}

void PointsToBezier(const CVector2<double>* p0, const CVector2<double>* p1,
                    const CVector2<double>* p2, const CVector2<double>* p3, CBezier* outX,
                    CBezier* outY, double factor) {
  outX->SetParams(p1->x, p1->x + factor * (p2->x - p0->x), p2->x - factor * (p3->x - p1->x), p2->x);
  outY->SetParams(p1->y, p1->y + factor * (p2->y - p0->y), p2->y - factor * (p3->y - p1->y), p2->y);
}

}  // namespace kelm
