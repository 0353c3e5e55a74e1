/*
 * Builds and transforms vertex lists and the face lists that index them. The two are filled by
 * separate calls: a mesh builder writes only corner numbers, so it fits only the vertices of the
 * matching builder called with the same counts. Each vertex builder starts from an empty list and
 * ends with AddClose, which sets the axis fields from the bounding box. The transforms change
 * neither those fields nor any normal, so callers that need them current must recompute them
 * afterwards.
 */
#include "kelm/threed/mesh3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelm {

namespace {

CVector3 UnitOf(double x, double y, double z) {
  CVector3 n(x, y, z);
  n.SetSize(1);
  return n;
}

// Shared by SetPlaneXZ and SetPlane4, so that both arrive at the same grid whatever counts they
// are given.
int ClampPlaneDiv(int n) { return std::clamp(n, 1, CVertices3D::kPlaneDivMax); }
// Has no lower bound: with 0 or a negative count the builders' loops do not run and the lists stay
// empty.
int LimitSteps(int n) { return std::min(n, CVertices3D::kStairwayStepsMax); }

}  // namespace

void CVertices3D::Clear() {
  list_.clear();
  longAxis = shortAxis = flatAxis = -1;
}

void CVertices3D::Start() { Clear(); }

CVertex3D* CVertices3D::Add() { return &list_.emplace_back(); }

CVertex3D* CVertices3D::Add(const CVertex3D* src) { return &list_.emplace_back(*src); }

CVertex3D* CVertices3D::Add(double x, double y, double z, double nx, double ny, double nz,
                            TBpp32 color, double u, double v) {
  CVertex3D& e = list_.emplace_back();
  e.position.Set(x, y, z);
  e.normal.Set(nx, ny, nz);
  e.color = color;
  e.u = u;
  e.v = v;
  return &e;
}

CVertex3D* CVertices3D::Add(double x, double y, double z, TBpp32 color, double u, double v) {
  const CVector3 n = UnitOf(x, y, z);
  return Add(x, y, z, n.x, n.y, n.z, color, u, v);
}

CVertex3D* CVertices3D::Add(double x, double y, double z) {
  return Add(x, y, z, TBpp32::FromValue(kColorAdd), 0, 0);
}

void CVertices3D::AddClose() {
  // Reset before the empty check, since the tests below only set an axis and would otherwise leave
  // an old value on a tie. Extents 4, 0, 4 give longAxis -1, shortAxis 1 and flatAxis 1.
  longAxis = shortAxis = flatAxis = -1;
  if (list_.empty()) return;
  double b[6];
  GetBound(&b[0], &b[1], &b[2], &b[3], &b[4], &b[5]);
  const double ex = std::fabs(b[0] - b[1]), ey = std::fabs(b[2] - b[3]),
               ez = std::fabs(b[4] - b[5]);
  if (ex > ey && ex > ez) longAxis = 0;
  if (ey > ex && ey > ez) longAxis = 1;
  if (ez > ex && ez > ey) longAxis = 2;
  if (ex < ey && ex < ez) shortAxis = 0;
  if (ey < ex && ey < ez) shortAxis = 1;
  if (ez < ex && ez < ey) shortAxis = 2;
  if (ez == 0) {
    flatAxis = 2;
  } else if (ey == 0) {
    flatAxis = 1;
  } else if (ex == 0) {
    flatAxis = 0;
  }
}

void CVertices3D::Copy(const CVertices3D* src) {
  if (src != this) list_ = src->list_;
  AddClose();
}

void CVertices3D::GetGravity(double* x, double* y, double* z) const {
  double sx = 0, sy = 0, sz = 0;
  for (const CVertex3D& v : list_) {
    sx += v.position.x;
    sy += v.position.y;
    sz += v.position.z;
  }
  // The divisor 1 turns the zero sums of an empty list into (0, 0, 0) instead of 0 / 0.
  const double n = list_.empty() ? 1.0 : double(list_.size());
  *x = sx / n;
  *y = sy / n;
  *z = sz / n;
}

void CVertices3D::GetBound(double* minX, double* maxX, double* minY, double* maxY, double* minZ,
                           double* maxZ) const {
  if (list_.empty()) return;
  CVector3 lo = list_[0].position, hi = lo;
  for (const CVertex3D& v : list_) {
    lo.Set(std::min(lo.x, v.position.x), std::min(lo.y, v.position.y),
           std::min(lo.z, v.position.z));
    hi.Set(std::max(hi.x, v.position.x), std::max(hi.y, v.position.y),
           std::max(hi.z, v.position.z));
  }
  *minX = lo.x;
  *maxX = hi.x;
  *minY = lo.y;
  *maxY = hi.y;
  *minZ = lo.z;
  *maxZ = hi.z;
}

// Scales about the origin until the farthest vertex is at distance size: a farthest distance of 4
// and size 2 give a factor of 0.5. When every vertex is at the origin nothing changes, which
// avoids dividing by zero.
void CVertices3D::Normalize(double size) {
  double m = 0;
  for (const CVertex3D& v : list_) m = std::max(m, v.position.Size());
  if (m == 0) return;
  const double k = (1 / m) * size;
  for (CVertex3D& v : list_) v.position.Mul(k);
}

void CVertices3D::Mul(double sx, double sy, double sz) {
  for (CVertex3D& v : list_) v.position.Set(v.position.x * sx, v.position.y * sy, v.position.z * sz);
}

void CVertices3D::Move(double dx, double dy, double dz) {
  const CVector3 d(dx, dy, dz);
  for (CVertex3D& v : list_) v.position.Add(&d);
}

// Moves the mean of the vertices to the origin, not the middle of the bounding box, so an unevenly
// spread list ends up off-centre in its box.
void CVertices3D::Center() {
  if (list_.empty()) return;
  double x, y, z;
  GetGravity(&x, &y, &z);
  Move(-x, -y, -z);
}

void CVertices3D::Mirror(bool x, bool y, bool z) {
  if (list_.empty()) return;
  double b[6];
  GetBound(&b[0], &b[1], &b[2], &b[3], &b[4], &b[5]);
  for (CVertex3D& v : list_) {
    // With bounds 1 and 5, x = 2 becomes 5 - (2 - 1) = 4. Mirroring one or all three axes also
    // turns the winding of faces over these vertices, which CMesh3D::Inverse can reverse.
    if (x) v.position.x = b[1] - (v.position.x - b[0]);
    if (y) v.position.y = b[3] - (v.position.y - b[2]);
    if (z) v.position.z = b[5] - (v.position.z - b[4]);
  }
}

void CVertices3D::Rotate90(bool x, bool y, bool z) {
  const double c = std::cos(std::numbers::pi / 2), s = std::sin(std::numbers::pi / 2);
  // Each turn works on the result of the one before. The x turn takes +y to +z, the y turn takes
  // +x to +z and the z turn takes +x to +y.
  for (CVertex3D& v : list_) {
    CVector3& p = v.position;
    if (x) p.Set(p.x, p.y * c - p.z * s, p.z * c + p.y * s);
    if (y) p.Set(p.x * c - p.z * s, p.y, p.z * c + p.x * s);
    if (z) p.Set(p.x * c - p.y * s, p.y * c + p.x * s, p.z);
  }
}

// Centred in x and z but standing on y = 0.
void CVertices3D::SetBox(double w, double h, double d, TBpp32 color) {
  SetBound(-w / 2, w / 2, 0, h, -d / 2, d / 2, color);
}

void CVertices3D::SetBound(double minX, double maxX, double minY, double maxY, double minZ,
                           double maxZ, TBpp32 color) {
  Start();
  // The order is fixed by kBoxQuads: 0 to 3 go round the top, and corner i + 4 lies directly below
  // corner i.
  const double corners[8][3] = {
      {minX, maxY, maxZ}, {maxX, maxY, maxZ}, {maxX, maxY, minZ}, {minX, maxY, minZ},
      {minX, minY, maxZ}, {maxX, minY, maxZ}, {maxX, minY, minZ}, {minX, minY, minZ},
  };
  for (const auto& c : corners) Add(c[0], c[1], c[2], color, 0, 0);
  AddClose();
}

void CVertices3D::SetPlaneXZ(double w, double d, int divX, int divZ, TBpp32 color) {
  Start();
  divX = ClampPlaneDiv(divX);
  divZ = ClampPlaneDiv(divZ);
  list_.reserve(size_t(divX + 1) * size_t(divZ + 1));
  // Rows run along z, with divX + 1 vertices in each, the layout SetPlane4 indexes. A width of 10
  // with divX 2 puts them at x = -5, 0 and 5.
  for (int r = 0; r <= divZ; ++r) {
    const double z = (d / divZ) * r - d / 2;
    for (int c = 0; c <= divX; ++c) Add((w / divX) * c - w / 2, 0, z, color, 0, 0);
  }
  AddClose();
}

void CVertices3D::SetRoof(double w, double h, double d, double ridge, TBpp32 color) {
  Start();
  // ridge is a fraction of the depth counted from the +z edge: 0 puts the ridge at d / 2, 0.5 in
  // the middle and 1 at -d / 2.
  const double a = w / 2, zr = (0.5 - ridge) * d;
  const double corners[6][3] = {
      {-a, h, zr}, {a, h, zr}, {-a, 0, -d / 2}, {a, 0, -d / 2}, {-a, 0, d / 2}, {a, 0, d / 2},
  };
  for (const auto& c : corners) Add(c[0], c[1], c[2], color, 0, 0);
  AddClose();
}

void CVertices3D::SetStairway(double w, double stepHeight, double stepDepth, int steps,
                              TBpp32 color) {
  Start();
  const double a = w / 2;
  steps = LimitSteps(steps);
  // Each step has eight vertices of its own, shared with no neighbour, so step k starts at index 8
  // * k. The stairs climb from y = 0, z = 0 towards +z.
  for (int k = 0; k < steps; ++k) {
    const double y0 = k * stepHeight, y1 = (k + 1) * stepHeight;
    const double z0 = k * stepDepth, z1 = (k + 1) * stepDepth;
    const double corners[8][3] = {
        {-a, y1, z0}, {a, y1, z0}, {a, y0, z0}, {-a, y0, z0},  // riser
        {-a, y1, z1}, {a, y1, z1}, {a, y1, z0}, {-a, y1, z0},  // tread
    };
    for (const auto& c : corners) Add(c[0], c[1], c[2], color, 0, 0);
  }
  AddClose();
}

CFace3D* CMesh3D::Add() { return &list_.emplace_back(); }

CFace3D* CMesh3D::Add(const CFace3D* src) { return &list_.emplace_back(*src); }

CFace3D* CMesh3D::Add(int a, int b, int c) {
  CFace3D& f = list_.emplace_back();
  f.num = 3;
  f.idx0 = a;
  f.idx1 = b;
  f.idx2 = c;
  return &f;
}

CFace3D* CMesh3D::Add(int a, int b, int c, int d) {
  CFace3D* f = Add(a, b, c);
  f->num = 4;
  f->idx3 = d;
  return f;
}

void CMesh3D::Copy(const CMesh3D* src) {
  if (src != this) list_ = src->list_;
}

namespace {

// Corner numbers in the order of CVertices3D::SetBound; the sides are top, +x, -z, -x, +z and
// bottom.
constexpr int kBoxQuads[6][4] = {
    {0, 1, 2, 3}, {1, 5, 6, 2}, {3, 2, 6, 7}, {3, 7, 4, 0}, {1, 0, 4, 5}, {4, 7, 6, 5},
};

}  // namespace

void CMesh3D::SetBox3() {
  Clear();
  for (const auto& q : kBoxQuads) {
    // Both halves share the diagonal from q[0] to q[2] and keep the quad's winding.
    Add(q[0], q[1], q[2]);
    Add(q[2], q[3], q[0]);
  }
}

void CMesh3D::SetBox4() {
  Clear();
  for (const auto& q : kBoxQuads) Add(q[0], q[1], q[2], q[3]);
}

void CMesh3D::SetPlane4(int divX, int divZ) {
  Clear();
  divX = ClampPlaneDiv(divX);
  divZ = ClampPlaneDiv(divZ);
  list_.reserve(size_t(divX) * size_t(divZ));
  // The stride is divX + 1 because a row has one vertex more than it has cells. With divX 2 the
  // first cell is 0, 1, 4, 3.
  auto at = [divX](int r, int c) { return r * (divX + 1) + c; };
  for (int r = 0; r < divZ; ++r) {
    for (int c = 0; c < divX; ++c) Add(at(r, c), at(r, c + 1), at(r + 1, c + 1), at(r + 1, c));
  }
}

void CMesh3D::SetRoof() {
  Clear();
  Add(0, 1, 3, 2);  // back slope
  Add(2, 3, 5, 4);  // bottom
  Add(1, 0, 4, 5);  // front slope
  Add(0, 2, 4);     // gable at -x
  Add(1, 5, 3);     // gable at +x
}

void CMesh3D::SetStairway(int steps) {
  Clear();
  steps = LimitSteps(steps);
  for (int k = 0; k < steps; ++k) {
    Add(8 * k, 8 * k + 1, 8 * k + 2, 8 * k + 3);
    Add(8 * k + 4, 8 * k + 5, 8 * k + 6, 8 * k + 7);
  }
}

// Uses the first three corners only, so a quad's fourth corner has no influence on its normal.
void CMesh3D::SetFaceNormal(const CVertices3D* vertices) {
  for (CFace3D& f : list_) {
    const CVertex3D* a = vertices->Vertex(f.idx0);
    const CVertex3D* b = vertices->Vertex(f.idx1);
    const CVertex3D* c = vertices->Vertex(f.idx2);
    // Cleared before the null check, so that a skipped face does not keep a normal from an earlier
    // run.
    f.normal = CVector3();
    if (a == nullptr || b == nullptr || c == nullptr) continue;
    f.normal.CrossProduct(&a->position, &b->position, &c->position);
    f.normal.SetSize(1);
  }
}

// A quad 0, 1, 2, 3 becomes 0, 3, 2, 1 and a triangle 0, 1, 2 becomes 2, 1, 0. Stored face normals
// are not flipped, so SetFaceNormal has to come after this.
void CMesh3D::Inverse() {
  for (CFace3D& f : list_) {
    if (f.num == 4) std::swap(f.idx1, f.idx3);
    if (f.num == 3) std::swap(f.idx0, f.idx2);
  }
}

}  // namespace kelm
