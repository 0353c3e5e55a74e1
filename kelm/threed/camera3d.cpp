/*
 * Keeps the eye position in step with the aim, angles and distance. Initialize, Set and Copy all
 * end in SetAim, so the position is recomputed from the loaded values.
 */
#include "kelm/threed/camera3d.h"

#include "kelm/base/numeric.h"

namespace kelm {

void CCamera3D::Initialize() {
  ry = 0;
  rx = Rad(kDefaultRxDegrees);
  rz = 0;
  angle = kDefaultAngle;
  aim = CVector3();
  distance = kDefaultDistance;
  SetAim();
}

// With rx and ry 0, distance 600 and the aim at the origin, d is (0, 0, 600) and the eye lands at
// (0, 0, -600).
void CCamera3D::SetAim() {
  CVector3 d(0, 0, 1);
  d.RotateArroundX(rx);
  d.RotateArroundY(ry);
  d.Mul(distance);
  position = aim;
  position.Sub(&d);
}

void CCamera3D::Set(const TPrimitive3DCamera& c) {
  rx = c.rx;
  ry = c.ry;
  rz = c.rz;
  angle = c.angle;
  aim.Set(c.ax, c.ay, c.az);
  distance = c.distance;
  SetAim();
}

bool CCamera3D::IsSame(const TPrimitive3DCamera& c) const {
  return distance == c.distance && rx == c.rx && ry == c.ry && rz == c.rz && aim.x == c.ax &&
         aim.y == c.ay && aim.z == c.az && angle == c.angle;
}

void CCamera3D::Copy(const CCamera3D* src) {
  if (src == nullptr) return;
  *this = *src;
  SetAim();
}

}  // namespace kelm
