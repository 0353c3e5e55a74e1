// One object of a 3D scene and the lists it is built from. These hold what the native file
// stores and rebuilds; the geometry the sizes describe is made when the rasteriser exists, so
// the Set operations only store their arguments and the kind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kelm/image/pixel_types.h"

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

struct CPoint3D {
  double x = 0, y = 0, z = 0;
  bool operator==(const CPoint3D&) const = default;
};

// A camera looking at an aim point from a distance; angles in radians, the lens angle in
// degrees.
class CCamera3D {
 public:
  static constexpr double kDefaultDistance = 600;
  static constexpr double kDefaultAngle = 90;
  static constexpr double kDefaultRxDegrees = -30;

  CCamera3D();
  // Recomputes the camera's position from the aim point, rx, ry and the distance. The
  // position is only needed for drawing, which is not built yet: nothing is stored.
  void SetAim() {}

  double ax = 0, ay = 0, az = 0;  // aim point
  double distance;
  double rx, ry = 0, rz = 0;
  double angle;  // lens angle, degrees
};

// The camera values a camera object stores.
struct TPrimitive3DCamera {
  double ax = 0, ay = 0, az = 0;
  double distance = 0;
  double rx = 0, ry = 0, rz = 0;
  double angle = 0;
};

class CVertices3D {
 public:
  void Add(double x, double y, double z) { list_.push_back({x, y, z}); }
  // Vertex i; the origin for an index outside the list.
  CPoint3D Vertex(int i) const {
    return i >= 0 && i < Num() ? list_[size_t(i)] : CPoint3D{};
  }
  int Num() const { return int(list_.size()); }

 private:
  std::vector<CPoint3D> list_;
};

struct TFace3D {
  int32_t num = 0;  // 3 triangle, 4 quad
  int32_t idx[4] = {0, 0, 0, 0};
};

class CMesh3D {
 public:
  void Add(int a, int b, int c) { list_.push_back({3, {a, b, c, 0}}); }
  void Add(int a, int b, int c, int d) { list_.push_back({4, {a, b, c, d}}); }
  // Face i; a face of no vertices for an index outside the list.
  TFace3D Face(int i) const { return i >= 0 && i < Num() ? list_[size_t(i)] : TFace3D{}; }
  int Num() const { return int(list_.size()); }

 private:
  std::vector<TFace3D> list_;
};

class CObject3D {
 public:
  static constexpr uint32_t kColorNew = 0xFFFF0000u;

  void SetBox(double x, double y, double z);
  void SetCamera(const CCamera3D& c);
  void SetObj(const CVertices3D& v, const CMesh3D& m, double x, double y, double z);
  void SetPlaneXZ(double x, double z, int divX, int divZ);
  void SetRoof(double x, double y, double z, double ridge);
  void SetStairway(double x, double y, double z, int steps);
  // STAND-INS until the geometry is built: the bottom of an object is its position's height, and
  // the colours of a new scene's ground plane and of its first objects are fixed greys.
  void SetBottom(double y) { position.y = y; }
  static TBpp32 ColorStage() { return TBpp32::FromValue(0xFFB4B4B4u); }
  static TBpp32 ColorDefault() { return TBpp32::FromValue(0xFFDCDCDCu); }

  TPrimitive3D type = PRIMITIVE3D_NONE;
  TPrimitive3DCamera camera;
  bool defaultCamera = false;
  CPoint3D boxSize;
  double planeSizeX = 0, planeSizeZ = 0;
  int32_t planeDivX = 1, planeDivZ = 1;
  bool stage = false;
  CPoint3D roofSize;
  double roofCenter = 0;  // ridge
  CPoint3D stairwaySize;
  int32_t stairwaySteps = 0;
  CPoint3D objSize;  // an imported mesh is scaled to this size
  CVertices3D vertices;  // unscaled
  CMesh3D mesh;
  CPoint3D position;
  double rotationX = 0, rotationY = 0, rotationZ = 0;
  int32_t divlong = 1, divshort = 1;
  std::wstring name;
  bool visible = true;
  TBpp32 color = TBpp32::FromValue(kColorNew);
  bool billboard = false;
};

}  // namespace kelm
