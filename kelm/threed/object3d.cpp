#include "kelm/threed/object3d.h"

#include <numbers>

namespace kelm {

CCamera3D::CCamera3D()
    : distance(kDefaultDistance),
      rx(kDefaultRxDegrees * std::numbers::pi / 180.0),
      angle(kDefaultAngle) {}

void CObject3D::SetBox(double x, double y, double z) {
  type = PRIMITIVE3D_BOX;
  boxSize = {x, y, z};
}

void CObject3D::SetCamera(const CCamera3D& c) {
  type = PRIMITIVE3D_CAMERA;
  camera = {c.ax, c.ay, c.az, c.distance, c.rx, c.ry, c.rz, c.angle};
  defaultCamera = false;
}

void CObject3D::SetObj(const CVertices3D& v, const CMesh3D& m, double x, double y, double z) {
  type = PRIMITIVE3D_OBJ;
  vertices = v;
  mesh = m;
  objSize = {x, y, z};
}

void CObject3D::SetPlaneXZ(double x, double z, int divX, int divZ) {
  type = PRIMITIVE3D_PLANE;
  planeSizeX = x;
  planeSizeZ = z;
  planeDivX = divX;
  planeDivZ = divZ;
}

void CObject3D::SetRoof(double x, double y, double z, double ridge) {
  type = PRIMITIVE3D_ROOF;
  roofSize = {x, y, z};
  roofCenter = ridge;
}

void CObject3D::SetStairway(double x, double y, double z, int steps) {
  type = PRIMITIVE3D_STAIRWAY;
  stairwaySize = {x, y, z};
  stairwaySteps = steps;
}

}  // namespace kelm
