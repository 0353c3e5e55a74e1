// One object of a 3D scene: a camera, a box, a ground plane, a roof, a stairway or an imported
// mesh, with its placement and the vertex and face lists its sizes are built into.
#pragma once

#include <cstdint>
#include <string>

#include "kelm/image/pixel_types.h"
#include "kelm/threed/camera3d.h"
#include "kelm/threed/mesh3d.h"
#include "kelm/threed/vector3d.h"

namespace kelm {

enum TPrimitive3D : int32_t {
  PRIMITIVE3D_NONE = 0,  // a new object, until a Set operation gives it a kind
  PRIMITIVE3D_CAMERA = 1,
  PRIMITIVE3D_BOX = 2,
  PRIMITIVE3D_PLANE = 3,
  PRIMITIVE3D_ROOF = 4,
  PRIMITIVE3D_STAIRWAY = 5,
  PRIMITIVE3D_OBJ = 7,  // imported mesh
};

struct TSizeXZ {
  double x = 0, z = 0;
};

struct TDivXZ {
  int32_t x = 1, z = 1;
};

struct TBound3D {
  double minX = 0, maxX = 0, minY = 0, maxY = 0, minZ = 0, maxZ = 0;
};

class CObject3D {
 public:
  static constexpr uint32_t kColorNew = 0xFFFF0000u;
  // The lowest point SetBottom starts from: what an object without faces reports.
  static constexpr double kBottomStart = 999999999.9;

  // Every field but the two lists, then the geometry rebuilt; a mesh takes src's lists.
  void Copy(const CObject3D* src);
  // Rebuilds the lists from the kind and sizes; a camera, a mesh or no kind gets empty lists.
  void Refresh();
  static TBpp32 ColorDefault() { return TBpp32::FromValue(0xFF40FF40u); }
  static TBpp32 ColorStage() { return TBpp32::FromValue(0xFFD0D0D0u); }

  void SetBox(double x, double y, double z);
  void SetPlaneXZ(double x, double z, int32_t divX, int32_t divZ);
  void SetRoof(double x, double y, double z, double center);
  void SetStairway(double x, double y, double z, int32_t steps);
  void SetCamera(const CCamera3D* c);
  // Takes copies of the lists and scales them to (x, y, z) through objScale; a flat axis
  // (no extent) keeps scale 1.
  void SetObj(const CVertices3D* v, const CMesh3D* m, double x, double y, double z);
  void SetObj(double x, double y, double z);  // a new size for the stored mesh
  // An axis-aligned box of these bounds in `color`, face normals unset; boxSize stays.
  void SetBound(double minX, double maxX, double minY, double maxY, double minZ, double maxZ);
  // Moves the object up or down so that its lowest face corner stands at height.
  void SetBottom(double height);
  void MovePos(double dx, double dz) {
    position.x += dx;
    position.z += dz;
  }
  void MoveY(double dy) { position.y += dy; }
  bool IsStage() const { return type == PRIMITIVE3D_PLANE && stage; }
  bool CanDelete() const { return !IsStage(); }
  bool CanMove() const { return type != PRIMITIVE3D_CAMERA && !IsStage(); }

  TPrimitive3D type = PRIMITIVE3D_NONE;
  TPrimitive3DCamera camera;
  bool defaultCamera = false;
  CVector3 boxSize;
  TSizeXZ planeSize;
  TDivXZ planeDiv;
  bool stage = false;
  CVector3 roofSize;
  double roofCenter = 0;  // ridge across the roof, 0 .. 1
  CVector3 stairwaySize;
  int32_t stairwaySteps = 0;
  TBound3D objBound;  // of an imported mesh, in its own coordinates
  CVector3 objSize;   // the size it is shown at
  CVector3 objScale;  // objSize / extent of objBound
  TBpp32 color = TBpp32::FromValue(kColorNew);
  bool visible = true;
  CVertices3D vertices;
  CMesh3D mesh;
  std::wstring name;
  CVector3 position;
  double rotationY = 0;
  double rotationX = 0;
  double rotationZ = 0;  // about the object's own z axis
  bool billboard = false;
  int32_t divlong = 1;
  int32_t divshort = 1;

 private:
  void ScaleToSize(double x, double y, double z);
};

}  // namespace kelm
