// Vector and matrix math: rotations, placements and products against the plain-Python
// reference, and the edge cases of vectors, matrices and planes.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "kelm/threed/vector3d.h"
#include "threed_oracle.h"

namespace kelm {
namespace {

constexpr double kPi = std::numbers::pi;

void ExpectMatrixNear(const C44Matrix& m, const double* want, const std::string& what) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], want[i], 1e-12) << what << " m" << i;
}

C44Matrix MatrixOf(const double* v) {
  C44Matrix m;
  for (int i = 0; i < 16; ++i) m.m[i] = v[i];
  return m;
}

TEST(Vector3Math, RotationsAndPlacementsAgreeWithPython) {
  std::string text;
  if (!threed_test::RunThreedOracle({"matrices"}, &text)) return;
  std::istringstream lines(text);
  int rows = 0;
  for (std::string line; std::getline(lines, line); ++rows) {
    const std::string kind = line.substr(0, line.find(' '));
    const std::vector<double> n = velmio::testing_python::ParseNumbers(line.substr(kind.size()));
    C44Matrix m;
    if (kind == "x" || kind == "y" || kind == "z") {
      ASSERT_EQ(n.size(), 17u);
      if (kind == "x") m.SetXRotation(n[0]);
      if (kind == "y") m.SetYRotation(n[0]);
      if (kind == "z") m.SetZRotation(n[0]);
      ExpectMatrixNear(m, &n[1], line);
      // The vector turns are the same maps as the matrices.
      CVector3 v(0.3, -1.7, 2.9), w;
      m.Transform(&v, &w);
      if (kind == "x") v.RotateArroundX(n[0]);
      if (kind == "y") v.RotateArroundY(n[0]);
      if (kind == "z") v.RotateArroundZ(n[0]);
      EXPECT_NEAR(v.x, w.x, 1e-12);
      EXPECT_NEAR(v.y, w.y, 1e-12);
      EXPECT_NEAR(v.z, w.z, 1e-12);
    } else if (kind == "axis") {
      ASSERT_EQ(n.size(), 20u);
      m.SetRotation(n[0], n[1], n[2], n[3]);
      ExpectMatrixNear(m, &n[4], line);
    } else if (kind == "rotor") {
      ASSERT_EQ(n.size(), 28u);
      const CVector3 pos(n[3], n[4], n[5]), p(n[25], n[26], n[27]);
      m.SetRotorMatrix(&pos, n[0], n[1], n[2]);
      ExpectMatrixNear(m, &n[6], line);
      CVector3 q;
      m.Transform(&p, &q);
      EXPECT_NEAR(q.x, n[22], 1e-9);
      EXPECT_NEAR(q.y, n[23], 1e-9);
      EXPECT_NEAR(q.z, n[24], 1e-9);
    } else if (kind == "rotormul") {
      ASSERT_EQ(n.size(), 25u);
      const CVector3 pos(n[3], n[4], n[5]);
      m.SetRotorMatrixMul(&pos, n[0], n[1], n[2], n[6], n[7], n[8]);
      for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], n[9 + size_t(i)], 1e-9) << line;
    } else if (kind == "mul") {
      ASSERT_EQ(n.size(), 48u);
      const C44Matrix a = MatrixOf(&n[0]), b = MatrixOf(&n[16]);
      m.GetMul(&a, &b);
      ExpectMatrixNear(m, &n[32], "mul");
      C44Matrix inPlace = a;
      inPlace.GetMul(&inPlace, &b);  // the product may overwrite an operand
      ExpectMatrixNear(inPlace, &n[32], "mul in place");
    } else {
      ADD_FAILURE() << "unknown oracle line " << line;
    }
    if (HasFailure()) return;
  }
  EXPECT_EQ(rows, 300 * 7 + 15);
}

TEST(Vector3Math, VectorEdgeCases) {
  CVector3 zero;
  zero.SetSize(5);
  EXPECT_EQ(zero, CVector3());
  EXPECT_EQ(zero.Size(), 0.0);

  // A camera looking along +z pitched by -30 degrees looks down.
  CVector3 sight(0, 0, 1);
  sight.RotateArroundX(-kPi / 6);
  EXPECT_NEAR(sight.x, 0, 1e-15);
  EXPECT_NEAR(sight.y, -0.5, 1e-15);
  EXPECT_NEAR(sight.z, std::sqrt(3.0) / 2, 1e-15);

  const struct {
    CVector3 u, v, cross;
  } kCross[] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
      {{2, 3, 4}, {5, 6, 7}, {3 * 7 - 4 * 6, 4 * 5 - 2 * 7, 2 * 6 - 3 * 5}},
  };
  for (const auto& c : kCross) {
    CVector3 r;
    r.CrossProduct(&c.u, &c.v);
    EXPECT_EQ(r, c.cross);
  }
  // The three-point form: (b - a) x (c - b), the winding normal.
  const CVector3 a(1, 1, 1), b(2, 1, 1), c(2, 2, 1);
  CVector3 n;
  n.CrossProduct(&a, &b, &c);
  EXPECT_EQ(n, CVector3(0, 0, 1));

  const CVector3 down(1, -2, 0), up(0, 1, 0);
  CVector3 r;
  r.GetRefrect(&down, &up);
  EXPECT_EQ(r, CVector3(1, 2, 0));
  const CVector3 far(3, 4, 12);
  EXPECT_EQ(CVector3().Distance(&far), 13);
  EXPECT_EQ(far.Sqr(), 169);
  CVector3 neg = far;
  neg.Inverse();
  EXPECT_EQ(neg, CVector3(-3, -4, -12));
  neg.SetSize(26);
  EXPECT_NEAR(neg.x, -6, 1e-14);
  EXPECT_NEAR(neg.y, -8, 1e-14);
  EXPECT_NEAR(neg.z, -24, 1e-14);
}

TEST(Vector3Math, PlaneIntersectionRules) {
  const CVector3 point(0, 10, 0), normal(0, 1, 0), origin(1, 0, 2);
  const struct {
    const char* what;
    CVector3 dir;
    bool hit;
    CVector3 at;
  } kRows[] = {
      {"ahead", {0, 2, 0}, true, {1, 10, 2}},  // the direction need not be a unit
      {"slanted", {1, 1, 0}, true, {11, 10, 2}},
      {"parallel", {1, 0, 0}, false, {7, 7, 7}},
      {"behind", {0, -1, 0}, false, {7, 7, 7}},
  };
  for (const auto& row : kRows) {
    CVector3 v(7, 7, 7);
    EXPECT_EQ(v.GetPlaneIntersect(&point, &normal, &origin, &row.dir), row.hit) << row.what;
    EXPECT_EQ(v, row.at) << row.what;
  }
  // On the plane itself t is 0: not strictly ahead.
  CVector3 v(7, 7, 7);
  const CVector3 onPlane(0, 10, 0), dir(0, 1, 0);
  EXPECT_FALSE(v.GetPlaneIntersect(&point, &normal, &onPlane, &dir));
}

TEST(Vector3Math, MatrixEdgeCases) {
  // Moving first, turning second: the origin goes to (1, 0, 0), which the y turn by pi/2 then
  // carries onto +z.
  C44Matrix a, b, ab;
  a.SetMove(1, 0, 0);
  b.SetYRotation(kPi / 2);
  ab.GetMul(&a, &b);
  const CVector3 origin;
  CVector3 p;
  ab.Transform(&origin, &p);
  EXPECT_NEAR(p.x, 0, 1e-15);
  EXPECT_NEAR(p.y, 0, 1e-15);
  EXPECT_NEAR(p.z, 1, 1e-15);

  const CVector3 pos(5, -6, 7);
  C44Matrix place;
  place.SetRotorMatrix(&pos, 0, 0, 0);
  place.Transform(&origin, &p);
  EXPECT_EQ(p, pos);

  // The shadow keeps x and z and drops y; a move composed after it still applies.
  C44Matrix shadow, move, both;
  shadow.SetShadowMatrix();
  move.SetMove(0, 3, 1);
  both.GetMul(&shadow, &move);
  const CVector3 q(2, 9, -4);
  both.Transform(&q, &p);
  EXPECT_EQ(p, CVector3(2, 3, -3));
  C44Matrix mirror;
  mirror.SetSpecularMatrix();
  mirror.Transform(&q, &p);
  EXPECT_EQ(p, CVector3(2, -9, -4));
  // RotTransform leaves the translation out.
  move.RotTransform(&q, &p);
  EXPECT_EQ(p, q);

  // AddMove replaces the translation, and twice is the same as once.
  C44Matrix t;
  t.SetMove(1, 2, 3);
  t.AddMove(4, 5, 6);
  C44Matrix u = t;
  u.AddMove(4, 5, 6);
  EXPECT_EQ(t.m[12], 4);
  EXPECT_EQ(t.m[14], 6);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(t.m[i], u.m[i]);

  // About z, SetRotation turns against SetZRotation.
  C44Matrix axisZ, minusZ;
  axisZ.SetRotation(0, 0, 1, 0.7);
  minusZ.SetZRotation(-0.7);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(axisZ.m[i], minusZ.m[i], 1e-15) << i;

  // Normalize divides each axis column by its sum of squares, not by its length.
  C44Matrix s;
  s.SetMul(2, 0, 4);
  s.m[4] = 2;  // column 0 is (2, 2, 0): sum 8
  s.Normalize();
  EXPECT_EQ(s.m[0], 0.25);
  EXPECT_EQ(s.m[4], 0.25);
  EXPECT_EQ(s.m[5], 0);  // column 1 sums to 0: left alone
  EXPECT_EQ(s.m[10], 0.25);
  EXPECT_EQ(s.m[15], 1);
}

TEST(Vector3Math, PlanesAndSolvers) {
  CPlane3 ground;
  const CVector3 p0(0, 0, 0), p1(10, 0, 0), p2(0, 0, -10);
  ground.Set(&p0, &p1, &p2);  // normal (p1 - p0) x (p2 - p1) points up
  const struct {
    CVector3 p;
    int side;
    bool inside;
  } kPoints[] = {
      // Off the plane the edge products are not parallel: above the inside they disagree.
      {{1, 5, -1}, 1, false},
      {{1, -5, -1}, -1, false},
      {{2, 0, -2}, 0, true},
      {{10, 0, -10}, 0, false},
      {{-1, 0, -1}, 0, false},
      {{0, 0, 0}, 0, true},  // a corner counts
  };
  for (const auto& row : kPoints) {
    EXPECT_EQ(ground.WitchSide(&row.p), row.side) << row.p.x << " " << row.p.y;
    EXPECT_EQ(ground.IsInside(&row.p), row.inside) << row.p.x << " " << row.p.z;
  }
  EXPECT_EQ(ground.Length(&p1), 0);
  CVector3 hit;
  const CVector3 eye(1, 8, -1), down(0, -3, 0), along(1, 0, 0);
  ASSERT_TRUE(ground.HitToLine(&hit, &eye, &down));
  EXPECT_EQ(hit, CVector3(1, 0, -1));
  EXPECT_FALSE(ground.HitToLine(&hit, &eye, &along));
  const CVector3 upward(0, 1, 0);
  EXPECT_FALSE(ground.HitToLine(&hit, &eye, &upward));

  double s = 0, t = 0;
  const CVector3 a(1, 0, 0), b(1, 2, 0), c(3, 4, 0);
  EXPECT_EQ(CVector3GetST(&s, &t, &a, &b, &c), 2);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(t, 2);
  EXPECT_EQ(CVector3GetST(&s, &t, &a, &a, &c), 0);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(t, 0);

  // A triangle standing through the ground triangle meets it; one above it or one beside it
  // does not.
  const CVector3 u0(1, -1, -1), u1(1, 1, -1), u2(2, 1, -2);
  EXPECT_TRUE(CVector3HitTest(&u0, &u1, &u2, &p0, &p1, &p2));
  const CVector3 h0(1, 1, -1), h1(2, 1, -1), h2(2, 2, -2);
  EXPECT_FALSE(CVector3HitTest(&h0, &h1, &h2, &p0, &p1, &p2));
  const CVector3 s0(20, -1, -1), s1(20, 1, -1), s2(21, 1, -2);
  EXPECT_FALSE(CVector3HitTest(&s0, &s1, &s2, &p0, &p1, &p2));
}

}  // namespace
}  // namespace kelm
