/*
 * Turns an object's kind and size fields into vertex and face lists. The primitive setters store
 * their sizes, set the type and call Refresh, which empties the lists and rebuilds them from those
 * fields. An imported mesh cannot be rebuilt this way: its lists are copied in and keep their own
 * coordinates, and objScale, derived from objBound, carries the requested size. SetBottom measures
 * the finished lists, so it has to follow the call that fills them.
 */
#include "kelm/threed/object3d.h"

#include <algorithm>

namespace kelm {

void CObject3D::Copy(const CObject3D* src) {
  if (src == nullptr || src == this) return;
  type = src->type;
  camera = src->camera;
  defaultCamera = src->defaultCamera;
  boxSize = src->boxSize;
  planeSize = src->planeSize;
  planeDiv = src->planeDiv;
  stage = src->stage;
  roofSize = src->roofSize;
  roofCenter = src->roofCenter;
  stairwaySize = src->stairwaySize;
  stairwaySteps = src->stairwaySteps;
  objBound = src->objBound;
  objSize = src->objSize;
  objScale = src->objScale;
  name = src->name;
  position = src->position;
  rotationX = src->rotationX;
  rotationY = src->rotationY;
  rotationZ = src->rotationZ;
  billboard = src->billboard;
  divlong = src->divlong;
  divshort = src->divshort;
  color = src->color;
  visible = src->visible;
  // Refresh leaves a mesh with empty lists, so src's lists can be copied in only after it; in the
  // other order the copy would lose its geometry.
  Refresh();
  if (type == PRIMITIVE3D_OBJ) {
    vertices.Copy(&src->vertices);
    mesh.Copy(&src->mesh);
  }
}

void CObject3D::Refresh() {
  vertices.Clear();
  mesh.Clear();
  switch (type) {
    case PRIMITIVE3D_BOX:
      // The colour is handed to the vertex builder here, so a later change of the field reaches
      // the lists only at the next Refresh.
      vertices.SetBox(boxSize.x, boxSize.y, boxSize.z, color);
      mesh.SetBox4();
      break;
    case PRIMITIVE3D_PLANE:
      vertices.SetPlaneXZ(planeSize.x, planeSize.z, planeDiv.x, planeDiv.z, color);
      mesh.SetPlane4(planeDiv.x, planeDiv.z);
      break;
    case PRIMITIVE3D_ROOF:
      vertices.SetRoof(roofSize.x, roofSize.y, roofSize.z, roofCenter, color);
      mesh.SetRoof();
      break;
    case PRIMITIVE3D_STAIRWAY:
      vertices.SetStairway(stairwaySize.x, stairwaySize.y, stairwaySize.z, stairwaySteps, color);
      mesh.SetStairway(stairwaySteps);
      break;
    default:
      break;
  }
  mesh.SetFaceNormal(&vertices);
}

void CObject3D::SetBox(double x, double y, double z) {
  boxSize.Set(x, y, z);
  type = PRIMITIVE3D_BOX;
  Refresh();
}

void CObject3D::SetPlaneXZ(double x, double z, int32_t divX, int32_t divZ) {
  planeSize = {x, z};
  planeDiv = {divX, divZ};
  type = PRIMITIVE3D_PLANE;
  Refresh();
}

void CObject3D::SetRoof(double x, double y, double z, double center) {
  roofSize.Set(x, y, z);
  roofCenter = center;
  type = PRIMITIVE3D_ROOF;
  Refresh();
}

void CObject3D::SetStairway(double x, double y, double z, int32_t steps) {
  stairwaySize.Set(x, y, z);
  stairwaySteps = steps;
  type = PRIMITIVE3D_STAIRWAY;
  Refresh();
}

void CObject3D::SetCamera(const CCamera3D* c) {
  camera.ax = c->aim.x;
  camera.ay = c->aim.y;
  camera.az = c->aim.z;
  camera.distance = c->distance;
  camera.rx = c->rx;
  camera.ry = c->ry;
  camera.rz = c->rz;
  camera.angle = c->angle;
  // The new camera does not claim the default role; CObjects3DList::SetDefaultCamera hands that
  // out, so that one camera holds it.
  defaultCamera = false;
  type = PRIMITIVE3D_CAMERA;
}

void CObject3D::ScaleToSize(double x, double y, double z) {
  objSize.Set(x, y, z);
  // A mesh flat on an axis has nothing to stretch there: scale 1 instead of infinity.
  auto scale = [](double size, double lo, double hi) {
    const double extent = hi - lo;
    return extent != 0 ? size / extent : 1.0;
  };
  // objBound must be set before this. Bounds of -2 .. 3 and a size of 100 give 100 / 5 = 20.
  objScale.Set(scale(x, objBound.minX, objBound.maxX), scale(y, objBound.minY, objBound.maxY),
               scale(z, objBound.minZ, objBound.maxZ));
  // No Refresh follows, since it would clear the mesh that was just stored.
  type = PRIMITIVE3D_OBJ;
}

void CObject3D::SetObj(const CVertices3D* v, const CMesh3D* m, double x, double y, double z) {
  vertices.Copy(v);
  mesh.Copy(m);
  TBound3D& b = objBound;
  vertices.GetBound(&b.minX, &b.maxX, &b.minY, &b.maxY, &b.minZ, &b.maxZ);
  ScaleToSize(x, y, z);
}

void CObject3D::SetObj(double x, double y, double z) { ScaleToSize(x, y, z); }

void CObject3D::SetBound(double minX, double maxX, double minY, double maxY, double minZ,
                         double maxZ) {
  vertices.Clear();
  mesh.Clear();
  vertices.SetBound(minX, maxX, minY, maxY, minZ, maxZ, color);
  mesh.SetBox4();
  // boxSize does not hold these bounds, so a later Refresh replaces this geometry with a box of
  // boxSize.
  type = PRIMITIVE3D_BOX;
}

void CObject3D::SetBottom(double height) {
  // The corners are turned about the origin, without position, so the result does not depend on
  // where the object stood before.
  const CVector3 origin;
  C44Matrix place;
  if (type == PRIMITIVE3D_OBJ) {
    place.SetRotorMatrixMul(&origin, rotationX, rotationY, rotationZ, objScale.x, objScale.y,
                            objScale.z);
  } else {
    place.SetRotorMatrix(&origin, rotationX, rotationY, rotationZ);
  }
  double lowest = kBottomStart;
  for (int i = 0; i < mesh.Num(); ++i) {
    const CFace3D& f = *mesh.Face(i);
    if (f.num != 3 && f.num != 4) continue;
    for (int k = 0; k < f.num; ++k) {
      const CVertex3D* v = vertices.Vertex(f.Index(k));
      if (v == nullptr) continue;
      CVector3 p;
      place.Transform(&v->position, &p);
      lowest = std::min(lowest, p.y);
    }
  }
  // A lowest corner at -50 and a height of 0 put position.y at 50.
  position.y = height - lowest;
}

}  // namespace kelm
