#include "kelm/stroke/snap_data.h"

namespace kelm {

void CSnapData::Move(int dx, int dy) {
  centerX += dx;
  centerY += dy;
  for (CVector2<double>& p : curve) p += CVector2<double>(dx, dy);
  for (CVector2<double>& p : vanishPos) p += CVector2<double>(dx, dy);
}

void CSnapData::Mul(double sx, double sy) {
  centerX = int32_t(centerX * sx);
  centerY = int32_t(centerY * sy);
  for (CVector2<double>& p : curve) p.Set(p.x * sx, p.y * sy);
  for (CVector2<double>& p : vanishPos) p.Set(p.x * sx, p.y * sy);
}

}  // namespace kelm
