#include "kelm/stroke/dizov_align.h"

namespace kelm {

void CDizovAlign::Move(int dx, int dy) {
  const CVector2<double> d(dx, dy);
  centerX += dx;
  centerY += dy;
  for (auto* list : {&curve, &curveSaved, &curveWork}) {
    for (CVector2<double>& p : *list) p += d;
  }
  for (CVector2<double>& p : vanishPos) p += d;
}

void CDizovAlign::Mul(double sx, double sy) {
  centerX = int32_t(centerX * sx);
  centerY = int32_t(centerY * sy);
  for (auto* list : {&curve, &curveSaved, &curveWork}) {
    for (CVector2<double>& p : *list) p.Set(p.x * sx, p.y * sy);
  }
  for (CVector2<double>& p : vanishPos) p.Set(p.x * sx, p.y * sy);
}

}  // namespace kelm
