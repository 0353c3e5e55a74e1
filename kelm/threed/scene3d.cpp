#include "kelm/threed/scene3d.h"

namespace kelm {

void CScene3D::Copy(const CScene3D* src) {
  if (src == nullptr || src == this) return;
  ruler3D = src->ruler3D;
  cameraDistance = src->cameraDistance;
  cameraRotX = src->cameraRotX;
  cameraRotY = src->cameraRotY;
  cameraRotZ = src->cameraRotZ;
  fov = src->fov;
  camera.Copy(&src->camera);
  culling = src->culling;
  shadowing = src->shadowing;
}

void CScene3D::Rasterlize(CImage32*, CImage32*, const NRECT&) const {}

}  // namespace kelm
