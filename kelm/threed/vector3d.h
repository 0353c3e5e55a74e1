// Double-precision 3D vector, 4 x 4 matrix and three-point plane. Points are row vectors
// (p' = p * M), so a product A * B applies A first; the translation lives in m12..m14 and angles
// are radians. World y points up and the ground is y = 0.
#pragma once

namespace kelm {

class CVector3 {
 public:
  CVector3() = default;
  CVector3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

  void Set(double x_, double y_, double z_) {
    x = x_;
    y = y_;
    z = z_;
  }
  void Set(const CVector3* v) { *this = *v; }
  void Add(const CVector3* v) { Set(x + v->x, y + v->y, z + v->z); }
  void Sub(const CVector3* v) { Set(x - v->x, y - v->y, z - v->z); }
  void Mul(double k) { Set(x * k, y * k, z * k); }
  double DotProduct(const CVector3* v) const { return x * v->x + y * v->y + z * v->z; }
  // this = u x v, right-handed.
  void CrossProduct(const CVector3* u, const CVector3* v);
  // this = (b - a) x (c - b): the winding normal of the corners a, b, c.
  void CrossProduct(const CVector3* a, const CVector3* b, const CVector3* c);
  // this = v mirrored in the plane of the unit normal n.
  void GetRefrect(const CVector3* v, const CVector3* n);
  void Inverse() { Set(-x, -y, -z); }
  // Scales to the length len; the zero vector stays zero.
  void SetSize(double len);
  double Size() const;
  double Sqr() const { return x * x + y * y + z * z; }
  double Distance(const CVector3* v) const;
  // The point where the ray meets the plane, strictly ahead of its origin; false (this kept)
  // for a ray parallel to the plane or a plane behind it. The direction need not be a unit.
  bool GetPlaneIntersect(const CVector3* planePoint, const CVector3* planeNormal,
                         const CVector3* rayOrigin, const CVector3* rayDir);
  void RotateArroundX(double a);
  void RotateArroundY(double a);
  void RotateArroundZ(double a);

  bool operator==(const CVector3&) const = default;

  double x = 0, y = 0, z = 0;
};

class C44Matrix {
 public:
  C44Matrix() { Initialize(); }

  void Initialize();  // identity
  void Set(const C44Matrix* src) { *this = *src; }
  void SetMove(double x, double y, double z);
  // Replaces the translation only.
  void AddMove(double x, double y, double z);
  void SetMul(double sx, double sy, double sz);
  void SetXRotation(double a);
  void SetYRotation(double a);
  void SetZRotation(double a);
  // Turn by a about the unit axis (x, y, z). About z it turns against SetZRotation.
  void SetRotation(double x, double y, double z, double a);
  // this = a * b: a applied first. this may be a or b.
  void GetMul(const C44Matrix* a, const C44Matrix* b);
  // out = (in, 1) * M, no division by w. out may be in.
  void Transform(const CVector3* in, CVector3* out) const;
  // out = in * the upper 3 x 3 block.
  void RotTransform(const CVector3* in, CVector3* out) const;
  // Divides each axis column of the 3 x 3 block by its sum of squares (a zero column stays).
  void Normalize();
  // An object's placement: turn about its own z by az, then about x by ax, about y by ay, then
  // the move to pos.
  void SetRotorMatrix(const CVector3* pos, double ax, double ay, double az);
  // The same with the scale (sx, sy, sz) applied before the turns.
  void SetRotorMatrixMul(const CVector3* pos, double ax, double ay, double az, double sx,
                         double sy, double sz);
  void SetShadowMatrix();    // drops every point onto y = 0
  void SetSpecularMatrix();  // mirrors in the ground: y' = -y

  double m[16];  // m[row * 4 + column]
};

class CPlane3 {
 public:
  void Set(const CVector3* a, const CVector3* b, const CVector3* c) {
    p0 = *a;
    p1 = *b;
    p2 = *c;
  }
  // Normal n = (p1 - p0) x (p2 - p1).
  CVector3 Normal() const;
  // +1, -1 or 0 by the sign of n . (p - p0): the side of the plane p lies on.
  int WitchSide(const CVector3* p) const;
  // Where the line from origin along dir meets the plane, strictly ahead: out = origin + t * the
  // unit dir. False when parallel or behind.
  bool HitToLine(CVector3* out, const CVector3* origin, const CVector3* dir) const;
  // Inside the triangle p0 p1 p2 (seen along its normal), edges included.
  bool IsInside(const CVector3* p) const;
  double Length(const CVector3*) const { return 0; }

  CVector3 p0, p1, p2;
};

// Solves c = s * a + t * b in the x-y plane; returns the determinant (0: s = t = 0).
double CVector3GetST(double* s, double* t, const CVector3* a, const CVector3* b,
                     const CVector3* c);
// Whether the triangle a, b, c meets the triangle p0, p1, p2: false when a, b and c lie
// strictly on one side of its plane; otherwise whether an edge of a, b, c meets the plane
// inside p0, p1, p2.
bool CVector3HitTest(const CVector3* a, const CVector3* b, const CVector3* c, const CVector3* p0,
                     const CVector3* p1, const CVector3* p2);

}  // namespace kelm
