/*
 * Vector, matrix and plane arithmetic for 3D points. Points are row vectors and the translation
 * sits in m[12] to m[14], so in a product the left matrix acts first. Planes are given by three
 * points, whose order sets the direction of the normal. The triangle test builds on the plane
 * methods: side test, then ray hit, then inside test.
 */
#include "kelm/threed/vector3d.h"

#include <cmath>

namespace kelm {

void CVector3::CrossProduct(const CVector3* u, const CVector3* v) {
  Set(u->y * v->z - u->z * v->y, u->z * v->x - u->x * v->z, u->x * v->y - u->y * v->x);
}

// Computes (b - a) x (c - b): its length is twice the triangle's area, and it is zero when the
// points lie on one line.
void CVector3::CrossProduct(const CVector3* a, const CVector3* b, const CVector3* c) {
  CVector3 u = *b, v = *c;
  u.Sub(a);
  v.Sub(b);
  CrossProduct(&u, &v);
}

// n has to be of unit length: v (1, -1, 0) and n (0, 1, 0) give k = -2 and the result (1, 1, 0).
void CVector3::GetRefrect(const CVector3* v, const CVector3* n) {
  const double k = 2 * v->DotProduct(n);
  Set(v->x - k * n->x, v->y - k * n->y, v->z - k * n->z);
}

void CVector3::SetSize(double len) {
  const double s = Size();
  if (s == 0) return;
  Set(x / s * len, y / s * len, z / s * len);
}

double CVector3::Size() const { return std::sqrt(Sqr()); }

double CVector3::Distance(const CVector3* v) const {
  CVector3 d = *v;
  d.Sub(this);
  return d.Size();
}

bool CVector3::GetPlaneIntersect(const CVector3* planePoint, const CVector3* planeNormal,
                                 const CVector3* rayOrigin, const CVector3* rayDir) {
  const double d = planeNormal->DotProduct(rayDir);
  if (d == 0) return false;
  CVector3 w = *rayOrigin;
  w.Sub(planePoint);
  // The length of planeNormal cancels out, so it need not be 1. A hit at or behind the origin is
  // refused and leaves this vector unchanged.
  const double t = -planeNormal->DotProduct(&w) / d;
  if (t <= 0) return false;
  Set(rayOrigin->x + t * rayDir->x, rayOrigin->y + t * rayDir->y, rayOrigin->z + t * rayDir->z);
  return true;
}

void CVector3::RotateArroundX(double a) {
  const double c = std::cos(a), s = std::sin(a);
  Set(x, y * c + z * s, -y * s + z * c);
}

void CVector3::RotateArroundY(double a) {
  const double c = std::cos(a), s = std::sin(a);
  Set(x * c - z * s, y, x * s + z * c);
}

void CVector3::RotateArroundZ(double a) {
  const double c = std::cos(a), s = std::sin(a);
  Set(x * c - y * s, x * s + y * c, z);
}

void C44Matrix::Initialize() {
  for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1.0 : 0.0;
}

void C44Matrix::SetMove(double x, double y, double z) {
  Initialize();
  AddMove(x, y, z);
}

// Overwrites the translation, so a second call replaces the first move rather than adding to it.
void C44Matrix::AddMove(double x, double y, double z) {
  m[12] = x;
  m[13] = y;
  m[14] = z;
}

void C44Matrix::SetMul(double sx, double sy, double sz) {
  for (double& v : m) v = 0;
  m[0] = sx;
  m[5] = sy;
  m[10] = sz;
  m[15] = 1;
}

void C44Matrix::SetXRotation(double a) {
  Initialize();
  const double c = std::cos(a), s = std::sin(a);
  m[5] = c;
  m[6] = -s;
  m[9] = s;
  m[10] = c;
}

void C44Matrix::SetYRotation(double a) {
  Initialize();
  const double c = std::cos(a), s = std::sin(a);
  m[0] = c;
  m[2] = s;
  m[8] = -s;
  m[10] = c;
}

void C44Matrix::SetZRotation(double a) {
  Initialize();
  const double c = std::cos(a), s = std::sin(a);
  m[0] = c;
  m[1] = s;
  m[4] = -s;
  m[5] = c;
}

// The axis must be of unit length. About z the sense is opposite to SetZRotation: a quarter turn
// takes (1, 0, 0) to (0, -1, 0) here and to (0, 1, 0) there.
void C44Matrix::SetRotation(double x, double y, double z, double a) {
  const double c = std::cos(a), s = std::sin(a), t = 1 - c;
  Initialize();
  m[0] = t * x * x + c;
  m[1] = t * x * y - s * z;
  m[2] = t * x * z + s * y;
  m[4] = t * x * y + s * z;
  m[5] = t * y * y + c;
  m[6] = t * y * z - s * x;
  m[8] = t * x * z - s * y;
  m[9] = t * y * z + s * x;
  m[10] = t * z * z + c;
}

void C44Matrix::GetMul(const C44Matrix* a, const C44Matrix* b) {
  // Gathered in a local array, because SetRotorMatrix passes the target itself as the left factor.
  double r[16];
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += a->m[row * 4 + k] * b->m[k * 4 + col];
      r[row * 4 + col] = sum;
    }
  }
  for (int i = 0; i < 16; ++i) m[i] = r[i];
}

void C44Matrix::Transform(const CVector3* in, CVector3* out) const {
  const double x = in->x, y = in->y, z = in->z;
  out->Set(x * m[0] + y * m[4] + z * m[8] + m[12], x * m[1] + y * m[5] + z * m[9] + m[13],
           x * m[2] + y * m[6] + z * m[10] + m[14]);
}

void C44Matrix::RotTransform(const CVector3* in, CVector3* out) const {
  const double x = in->x, y = in->y, z = in->z;
  out->Set(x * m[0] + y * m[4] + z * m[8], x * m[1] + y * m[5] + z * m[9],
           x * m[2] + y * m[6] + z * m[10]);
}

// Divides by the squared length, so a column of length 2 ends with length 1/2; a zero column is
// left alone.
void C44Matrix::Normalize() {
  for (int col = 0; col < 3; ++col) {
    const double sum = m[col] * m[col] + m[4 + col] * m[4 + col] + m[8 + col] * m[8 + col];
    if (sum == 0) continue;
    m[col] /= sum;
    m[4 + col] /= sum;
    m[8 + col] /= sum;
  }
}

void C44Matrix::SetRotorMatrix(const CVector3* pos, double ax, double ay, double az) {
  C44Matrix x, y, r, move;
  x.SetXRotation(ax);
  y.SetYRotation(ay);
  GetMul(&x, &y);
  // The object's own z axis after the two turns: the third row.
  r.SetRotation(m[8], m[9], m[10], az);
  GetMul(this, &r);
  // The move comes last, so the turns do not swing the position around the origin.
  move.SetMove(pos->x, pos->y, pos->z);
  GetMul(this, &move);
}

void C44Matrix::SetRotorMatrixMul(const CVector3* pos, double ax, double ay, double az,
                                  double sx, double sy, double sz) {
  C44Matrix scale, place;
  scale.SetMul(sx, sy, sz);
  place.SetRotorMatrix(pos, ax, ay, az);
  // Scaling goes first, along the object's own axes; applied last it would scale the position too.
  GetMul(&scale, &place);
}

void C44Matrix::SetShadowMatrix() {
  Initialize();
  m[5] = 0;
}

void C44Matrix::SetSpecularMatrix() {
  Initialize();
  m[5] = -1;
}

CVector3 CPlane3::Normal() const {
  CVector3 n;
  n.CrossProduct(&p0, &p1, &p2);
  return n;
}

int CPlane3::WitchSide(const CVector3* p) const {
  const CVector3 n = Normal();
  CVector3 w = *p;
  w.Sub(&p0);
  const double d = n.DotProduct(&w);
  return d > 0 ? 1 : d < 0 ? -1 : 0;
}

bool CPlane3::HitToLine(CVector3* out, const CVector3* origin, const CVector3* dir) const {
  CVector3 n = Normal(), u = *dir;
  // With unit vectors t is a distance, and the length of dir has no effect: a hit beyond its end
  // is reported too. Points on one line give a zero normal, which leaves through d == 0.
  n.SetSize(1);
  u.SetSize(1);
  const double d = n.DotProduct(&u);
  if (d == 0) return false;
  CVector3 w = *origin;
  w.Sub(&p0);
  const double t = -n.DotProduct(&w) / d;
  if (t <= 0) return false;
  u.Mul(t);
  *out = *origin;
  out->Add(&u);
  return true;
}

bool CPlane3::IsInside(const CVector3* p) const {
  auto edge = [p](const CVector3& a, const CVector3& b) {
    CVector3 e = b, q = *p, c;
    e.Sub(&a);
    q.Sub(&b);
    c.CrossProduct(&e, &q);
    return c;
  };
  const CVector3 c1 = edge(p0, p1), c2 = edge(p1, p2), c3 = edge(p2, p0);
  // For a point inside, the cross products point the same way and the dot products are all
  // positive, whatever the winding. With corners (0, 0), (4, 0), (0, 4), the point (5, 5) gives
  // cross products 20, -24 and 20, so two dots are negative and one positive: outside.
  const double d[3] = {c2.DotProduct(&c3), c3.DotProduct(&c1), c1.DotProduct(&c2)};
  for (int i = 0; i < 3; ++i) {
    for (int j = i + 1; j < 3; ++j) {
      if ((d[i] > 0 && d[j] < 0) || (d[i] < 0 && d[j] > 0)) return false;
    }
  }
  return true;
}

// Solves s * a + t * b = c in x and y by Cramer's rule, ignoring z: a (2, 0), b (0, 4), c (1, 1)
// give s 0.5, t 0.25 and return 8. On a return of 0, s and t are no solution.
double CVector3GetST(double* s, double* t, const CVector3* a, const CVector3* b,
                     const CVector3* c) {
  const double det = a->x * b->y - a->y * b->x;
  if (det != 0) {
    *s = (b->y * c->x - b->x * c->y) / det;
    *t = (a->x * c->y - a->y * c->x) / det;
  } else {
    *s = 0;
    *t = 0;
  }
  return det;
}

bool CVector3HitTest(const CVector3* a, const CVector3* b, const CVector3* c, const CVector3* p0,
                     const CVector3* p1, const CVector3* p2) {
  CPlane3 plane;
  plane.Set(p0, p1, p2);
  const int sa = plane.WitchSide(a), sb = plane.WitchSide(b), sc = plane.WitchSide(c);
  if (sa * sb > 0 && sb * sc > 0 && sa * sc > 0) return false;
  const CVector3* corners[3] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    const CVector3* from = corners[i];
    const CVector3* to = corners[(i + 1) % 3];
    // HitToLine refuses a hit at its starting point, so a corner lying on the plane is tested by
    // itself.
    if (plane.WitchSide(from) == 0 && plane.IsInside(from)) return true;
    CVector3 dir = *to, hit;
    dir.Sub(from);
    // Only a crossing within the edge itself counts.
    if (plane.HitToLine(&hit, from, &dir) && from->Distance(&hit) <= dir.Size() &&
        plane.IsInside(&hit)) {
      return true;
    }
  }
  return false;
}

}  // namespace kelm
