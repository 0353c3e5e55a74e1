// The vertex and face lists every 3D object carries, and the builders of the primitives' fixed
// geometry (box, ground plane, roof, stairway, a box given by its bounds). Faces wind so that
// (P1 - P0) x (P2 - P1) points out of the solid; only the ground plane faces down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kelm/image/pixel_types.h"
#include "kelm/threed/vector3d.h"

namespace kelm {

struct CVertex3D {
  CVector3 position;
  CVector3 normal;
  TBpp32 color = TBpp32::FromValue(0xFF000000u);
  double u = 0;
  double v = 0;
};

struct CFace3D {
  int32_t num = 0;  // 3 triangle, 4 quad, 0 empty
  int32_t idx0 = 0, idx1 = 0, idx2 = 0, idx3 = 0;  // idx3 only for a quad
  CVector3 normal;

  int32_t Index(int k) const { return k == 0 ? idx0 : k == 1 ? idx1 : k == 2 ? idx2 : idx3; }
};

class CVertices3D {
 public:
  static constexpr uint32_t kColorAdd = 0xFF808080u;  // of Add(x, y, z): the readers' vertices
  // Counts of a plane's cells along each side: a count of 0 would divide by zero, and a million
  // cells are far more than a guide grid needs.
  static constexpr int kPlaneDivMax = 1024;
  // Steps of a stairway: a count read from a file must not ask for gigabytes of vertices.
  static constexpr int kStairwayStepsMax = 1024;

  void Clear();
  int Num() const { return int(list_.size()); }
  // Null outside 0 .. Num() - 1. Valid until the list next grows or is cleared.
  CVertex3D* Vertex(int i) { return i >= 0 && i < Num() ? &list_[size_t(i)] : nullptr; }
  const CVertex3D* Vertex(int i) const {
    return i >= 0 && i < Num() ? &list_[size_t(i)] : nullptr;
  }

  CVertex3D* Add();
  CVertex3D* Add(const CVertex3D* src);
  CVertex3D* Add(double x, double y, double z, double nx, double ny, double nz, TBpp32 color,
                 double u, double v);
  // The normal is the position scaled to length 1.
  CVertex3D* Add(double x, double y, double z, TBpp32 color, double u, double v);
  CVertex3D* Add(double x, double y, double z);
  void Reserve(int n) { list_.reserve(size_t(n)); }

  // Recomputes longAxis, shortAxis and flatAxis from the bounding box.
  void AddClose();
  void Copy(const CVertices3D* src);
  // The mean position; (0, 0, 0) for an empty list.
  void GetGravity(double* x, double* y, double* z) const;
  // The bounding box; nothing is written for an empty list.
  void GetBound(double* minX, double* maxX, double* minY, double* maxY, double* minZ,
                double* maxZ) const;

  // Transforms of the positions only.
  void Normalize(double size);
  void Mul(double sx, double sy, double sz);
  void Move(double dx, double dy, double dz);
  void Center();
  // Mirrors inside the bounding box, which stays where it was.
  void Mirror(bool x, bool y, bool z);
  // Quarter turns about x, then y, then z, with cos(pi/2) as computed (not rounded to 0).
  void Rotate90(bool x, bool y, bool z);

  void SetBox(double w, double h, double d, TBpp32 color);
  // Counts are clamped to 1 .. kPlaneDivMax.
  void SetPlaneXZ(double w, double d, int divX, int divZ, TBpp32 color);
  void SetRoof(double w, double h, double d, double ridge, TBpp32 color);
  // No steps below 1; at most kStairwayStepsMax.
  void SetStairway(double w, double stepHeight, double stepDepth, int steps, TBpp32 color);
  void SetBound(double minX, double maxX, double minY, double maxY, double minZ, double maxZ,
                TBpp32 color);

  int32_t longAxis = -1;   // strictly longest extent: 0 x, 1 y, 2 z; -1 on a tie
  int32_t shortAxis = -1;  // strictly shortest extent
  int32_t flatAxis = -1;   // an axis of no extent: z before y before x

 private:
  void Start();  // empty list and axes, as every builder begins

  std::vector<CVertex3D> list_;
};

class CMesh3D {
 public:
  void Clear() { list_.clear(); }
  int Num() const { return int(list_.size()); }
  CFace3D* Face(int i) { return i >= 0 && i < Num() ? &list_[size_t(i)] : nullptr; }
  const CFace3D* Face(int i) const { return i >= 0 && i < Num() ? &list_[size_t(i)] : nullptr; }

  CFace3D* Add();
  CFace3D* Add(const CFace3D* src);
  CFace3D* Add(int a, int b, int c);
  CFace3D* Add(int a, int b, int c, int d);
  void Reserve(int n) { list_.reserve(size_t(n)); }
  void Copy(const CMesh3D* src);

  void SetBox3();
  void SetBox4();
  // Counts are clamped as CVertices3D::SetPlaneXZ clamps them.
  void SetPlane4(int divX, int divZ);
  void SetRoof();
  void SetStairway(int steps);  // steps limited as CVertices3D::SetStairway limits them
  // Every face's unit normal from the vertices; a face naming a missing vertex keeps a zero one.
  void SetFaceNormal(const CVertices3D* vertices);
  // Reverses every triangle's and quad's winding.
  void Inverse();

 private:
  std::vector<CFace3D> list_;
};

}  // namespace kelm
