// Vertex and face lists: the primitive builders against the plain-Python reference, their faces
// turned outwards, the axis fields, and the transforms of all positions.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "kelm/threed/mesh3d.h"
#include "threed_oracle.h"

namespace kelm {
namespace {

// Builds boxes, ground planes, roofs and stairways through paired calls, one on the vertex list
// and one on the face list, and checks them against oracle output and worked values. The face
// builders take no positions, so both calls need the same counts, and SetFaceNormal has to come
// last, when indices and positions both exist. The later tests drive the lists directly through
// Add, Copy, Inverse and the transforms, including empty lists and indices outside the range.
constexpr TBpp32 kMeshColor = TBpp32::FromValue(0xFF123456u);

// Builds the primitive the oracle names with its arguments.
void BuildMeshPrimitive(const std::string& kind, const std::vector<double>& a, CVertices3D* v,
                        CMesh3D* m) {
  // The oracle sends every argument as a double, so the counts are cast back to int. The same
  // count goes to the vertex and the face builder. A kind not named here leaves both lists empty,
  // which the caller's vertex count check then reports.
  if (kind == "box") {
    v->SetBox(a[0], a[1], a[2], kMeshColor);
    m->SetBox4();
  } else if (kind == "plane") {
    v->SetPlaneXZ(a[0], a[1], int(a[2]), int(a[3]), kMeshColor);
    m->SetPlane4(int(a[2]), int(a[3]));
  } else if (kind == "roof") {
    v->SetRoof(a[0], a[1], a[2], a[3], kMeshColor);
    m->SetRoof();
  } else if (kind == "stairway") {
    v->SetStairway(a[0], a[1], a[2], int(a[3]), kMeshColor);
    m->SetStairway(int(a[3]));
  }
  m->SetFaceNormal(v);
}

TEST(Mesh3DBuilders, AgreeWithPythonAndFaceOutwards) {
  std::string text;
  if (!threed_test::RunThreedOracle({"builders"}, &text)) return;
  std::istringstream lines(text);
  int shapes = 0;
  // This loop reads only the line that opens a shape. The face loop below takes that shape's face
  // lines from the same stream, so the next getline here lands on the next shape and the counter
  // counts shapes, not lines.
  for (std::string line; std::getline(lines, line); ++shapes) {
    const std::string kind = line.substr(0, line.find(' '));
    const std::vector<double> n = velmio::testing_python::ParseNumbers(line.substr(kind.size()));
    const size_t argc = size_t(n[0]);
    const std::vector<double> args(n.begin() + 1, n.begin() + 1 + std::ptrdiff_t(argc));
    const size_t vertexCount = size_t(n[1 + argc]);
    // The three single numbers are the argument count, the vertex count and the face count at the
    // end. With 3 arguments and 8 vertices the line holds 3 + 3 + 24 = 30 numbers.
    ASSERT_EQ(n.size(), 3 + argc + vertexCount * 3) << line;
    CVertices3D v;
    CMesh3D m;
    BuildMeshPrimitive(kind, args, &v, &m);
    SCOPED_TRACE(line.substr(0, 60));
    ASSERT_EQ(size_t(v.Num()), vertexCount);
    CVector3 centre;
    for (int i = 0; i < v.Num(); ++i) {
      const CVertex3D& e = *v.Vertex(i);
      // Positions start after the argument count, the arguments and the vertex count. With 3
      // arguments, vertex 1 is at n[8], n[9] and n[10].
      EXPECT_EQ(e.position, CVector3(n[2 + argc + 3 * size_t(i)], n[3 + argc + 3 * size_t(i)],
                                     n[4 + argc + 3 * size_t(i)]));
      // The builders give each vertex the unit vector from the origin through its position as its
      // normal, independent of the faces around it.
      CVector3 radial = e.position;
      radial.SetSize(1);
      EXPECT_EQ(e.normal, radial);
      EXPECT_EQ(e.color, kMeshColor);
      EXPECT_EQ(e.u, 0);
      centre.Add(&e.position);
    }
    // The mean of all corners serves as an inner point of the solid for the outward check below.
    centre.Mul(1.0 / v.Num());
    const size_t faceCount = size_t(n.back());
    ASSERT_EQ(size_t(m.Num()), faceCount);
    for (int i = 0; i < m.Num(); ++i) {
      std::string faceLine;
      ASSERT_TRUE(std::getline(lines, faceLine));
      const std::vector<double> f = velmio::testing_python::ParseNumbers(faceLine);
      const CFace3D& face = *m.Face(i);
      // A face line holds the corner count, the corner indices and then the normal, so a quad's
      // normal starts at f[5].
      ASSERT_EQ(face.num, int(f[0]));
      for (int k = 0; k < face.num; ++k) EXPECT_EQ(face.Index(k), int(f[1 + size_t(k)]));
      const size_t at = 1 + size_t(face.num);
      EXPECT_NEAR(face.normal.x, f[at], 1e-12);
      EXPECT_NEAR(face.normal.y, f[at + 1], 1e-12);
      EXPECT_NEAR(face.normal.z, f[at + 2], 1e-12);
      // Outwards: from the centre of the solid (of the step, for a stairway) towards the face.
      CVector3 middle, inner = centre;
      for (int k = 0; k < face.num; ++k) middle.Add(&v.Vertex(face.Index(k))->position);
      middle.Mul(1.0 / face.num);
      if (kind == "stairway") {
        // Each step owns eight vertices in a row, so the first corner's index divided by 8 is the
        // step number. For 40, 10, 20 and step 2, the inner point is (0, 25, 50), the middle of
        // that step.
        const int step = face.Index(0) / 8;
        inner.Set(0, (step + 0.5) * args[1], (step + 0.5) * args[2]);
      }
      middle.Sub(&inner);
      // A plane has no inside: the vector from its centre to a face's middle lies in the plane, so
      // its dot product with the normal would be 0. The normal is compared directly instead.
      if (kind == "plane") {
        EXPECT_EQ(face.normal, CVector3(0, -1, 0));  // the ground faces down
      } else {
        EXPECT_GT(face.normal.DotProduct(&middle), 0) << "face " << i;
      }
    }
  }
  // Without this count, empty or shortened oracle output would pass, as the loop would just run
  // fewer times.
  EXPECT_EQ(shapes, 80);
}

TEST(Mesh3DBuilders, WorkedShapesAndAxes) {
  CVertices3D v;
  CMesh3D m;
  v.SetBox(2, 3, 4, kMeshColor);
  // The box is centred on x and z and stands on y = 0, so for 2, 3, 4 the corners have x of -1 or
  // 1, y of 0 or 3 and z of -2 or 2.
  EXPECT_EQ(v.Vertex(0)->position, CVector3(-1, 3, 2));
  EXPECT_EQ(v.Vertex(6)->position, CVector3(1, 0, -2));
  m.SetBox4();
  m.SetFaceNormal(&v);
  EXPECT_EQ(m.Face(0)->normal, CVector3(0, 1, 0));   // top
  EXPECT_EQ(m.Face(5)->normal, CVector3(0, -1, 0));  // bottom
  EXPECT_EQ(m.Face(1)->normal, CVector3(1, 0, 0));   // +x
  EXPECT_EQ(m.Face(4)->normal, CVector3(0, 0, 1));   // +z
  // The triangle box is each quad split into (a, b, c) and (c, d, a).
  CMesh3D tri;
  tri.SetBox3();
  ASSERT_EQ(tri.Num(), 12);
  const int kTriangles[12][3] = {{0, 1, 2}, {2, 3, 0}, {1, 5, 6}, {6, 2, 1}, {3, 2, 6}, {6, 7, 3},
                                 {3, 7, 4}, {4, 0, 3}, {1, 0, 4}, {4, 5, 1}, {4, 7, 6}, {6, 5, 4}};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(tri.Face(i)->num, 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(tri.Face(i)->Index(k), kTriangles[i][k]) << i;
  }

  // Axes are 0, 1, 2 for x, y, z, and -1 means no single answer. A tie gives -1: 1 x 9 x 1 has
  // long axis 1 but no short axis. Among several axes of zero extent, the later one is the flat
  // axis.
  const struct {
    const char* what;
    double w, h, d;
    int longAxis, shortAxis, flatAxis;
  } kAxes[] = {
      {"box 2 3 4", 2, 3, 4, 2, 0, -1},
      {"cube", 5, 5, 5, -1, -1, -1},
      {"tall", 1, 9, 1, 1, -1, -1},
      {"plane wide", 8, 0, 2, 0, 1, 1},
      {"plane deep", 2, 0, 8, 2, 1, 1},
      {"plane square", 3, 0, 3, -1, 1, 1},
      {"flat in x", 0, 1, 1, -1, 0, 0},
      {"flat in y and x: y wins", 0, 0, 1, 2, -1, 1},
      {"flat everywhere: z wins", 0, 0, 0, -1, -1, 2},
  };
  for (const auto& row : kAxes) {
    v.SetBox(row.w, row.h, row.d, kMeshColor);
    EXPECT_EQ(v.longAxis, row.longAxis) << row.what;
    EXPECT_EQ(v.shortAxis, row.shortAxis) << row.what;
    EXPECT_EQ(v.flatAxis, row.flatAxis) << row.what;
  }
  // Clear also resets the axis fields, so nothing of the last box remains.
  v.Clear();
  EXPECT_EQ(v.longAxis, -1);
  EXPECT_EQ(v.flatAxis, -1);

  // Two cells by one need 3 x 2 = 6 vertices, running along x first and then along z.
  v.SetPlaneXZ(100, 50, 2, 1, kMeshColor);
  const CVector3 kGrid[6] = {{-50, 0, -25}, {0, 0, -25}, {50, 0, -25},
                             {-50, 0, 25},  {0, 0, 25},  {50, 0, 25}};
  ASSERT_EQ(v.Num(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(v.Vertex(i)->position, kGrid[i]);
  m.SetPlane4(2, 1);
  m.SetFaceNormal(&v);
  ASSERT_EQ(m.Num(), 2);
  // A row holds three vertices, so the second cell starts at 1 and its opposite corner is 1 + 3 +
  // 1 = 5.
  EXPECT_EQ(m.Face(0)->idx3, 3);
  EXPECT_EQ(m.Face(1)->idx0, 1);
  EXPECT_EQ(m.Face(1)->idx2, 5);
  EXPECT_EQ(m.Face(1)->normal, CVector3(0, -1, 0));

  // The fourth argument moves the ridge along the depth. With a depth of 6, the values 0, 0.5 and
  // 1 put it at z = 3, 0 and -3.
  v.SetRoof(10, 4, 6, 0.5, kMeshColor);
  EXPECT_EQ(v.Vertex(0)->position.z, 0);
  EXPECT_EQ(v.Vertex(1)->position.z, 0);
  v.SetRoof(10, 4, 6, 0, kMeshColor);
  EXPECT_EQ(v.Vertex(0)->position.z, 3);
  v.SetRoof(10, 4, 6, 1, kMeshColor);
  EXPECT_EQ(v.Vertex(1)->position.z, -3);

  // Each step adds 8 vertices and 2 faces. Vertex 16 is the first of the third step, whose top is
  // at y = 30 and which begins at z = 40.
  v.SetStairway(40, 10, 20, 3, kMeshColor);
  m.SetStairway(3);
  EXPECT_EQ(v.Num(), 24);
  EXPECT_EQ(m.Num(), 6);
  EXPECT_EQ(v.Vertex(16)->position, CVector3(-20, 30, 40));
}

// Both builders get the raw counts and have to limit them in the same way, or faces would name
// vertices that the other list does not hold. For -3 by 2 cells, that means 1 by 2: 2 x 3 = 6
// vertices and 2 faces.
TEST(Mesh3DBuilders, CountsOutsideTheirRange) {
  CVertices3D v;
  CMesh3D m;
  const struct {
    const char* what;
    int divX, divZ;
    int vertices, faces;
  } kPlanes[] = {
      {"zero cells are one", 0, 0, 4, 1},
      {"negative cells are one", -3, 2, 6, 2},
      {"past the limit", CVertices3D::kPlaneDivMax + 5, 1,
       (CVertices3D::kPlaneDivMax + 1) * 2, CVertices3D::kPlaneDivMax},
  };
  for (const auto& row : kPlanes) {
    v.SetPlaneXZ(10, 10, row.divX, row.divZ, kMeshColor);
    m.SetPlane4(row.divX, row.divZ);
    m.SetFaceNormal(&v);
    EXPECT_EQ(v.Num(), row.vertices) << row.what;
    EXPECT_EQ(m.Num(), row.faces) << row.what;
    for (int i = 0; i < v.Num(); ++i) {
      // A cell count of zero used as a divisor would show up here as an infinity or a NaN.
      ASSERT_TRUE(std::isfinite(v.Vertex(i)->position.x)) << row.what;
      ASSERT_TRUE(std::isfinite(v.Vertex(i)->position.z)) << row.what;
    }
    for (int i = 0; i < m.Num(); ++i) {
      // Vertex returns null for an index outside the list, so this proves that every corner
      // exists.
      for (int k = 0; k < 4; ++k) ASSERT_NE(v.Vertex(m.Face(i)->Index(k)), nullptr) << row.what;
    }
  }
  // Unlike a plane, which keeps at least one cell, a stairway with zero or negative steps is
  // empty. The huge count has to be capped before it is multiplied, because 8 times 1 << 30 does
  // not fit a 32-bit int.
  const struct {
    int steps, vertices;
  } kStairs[] = {{0, 0}, {-4, 0}, {1, 8}, {1 << 30, 8 * CVertices3D::kStairwayStepsMax}};
  for (const auto& row : kStairs) {
    v.SetStairway(1, 1, 1, row.steps, kMeshColor);
    m.SetStairway(row.steps);
    EXPECT_EQ(v.Num(), row.vertices) << row.steps;
    EXPECT_EQ(m.Num(), row.vertices / 4) << row.steps;
  }
  // A face naming a missing vertex keeps a zero normal.
  m.Clear();
  m.Add(0, 1, 9);
  // A nonzero value is planted first, so the zero found afterwards must have been written by
  // SetFaceNormal. The box has 8 vertices, which makes index 9 the missing one.
  m.Face(0)->normal.Set(1, 1, 1);
  v.SetBox(1, 1, 1, kMeshColor);
  m.SetFaceNormal(&v);
  EXPECT_EQ(m.Face(0)->normal, CVector3());
}

TEST(Mesh3DLists, AddFormsAccessAndCopy) {
  CVertices3D v;
  const CVertex3D* e = v.Add();
  EXPECT_EQ(e->color.Value(), 0xFF000000u);
  EXPECT_EQ(e->normal, CVector3());
  e = v.Add(3, 0, 4);
  EXPECT_EQ(e->color.Value(), 0xFF808080u);
  // The form with three coordinates derives the normal from the position: (3, 0, 4) has length 5,
  // which gives (0.6, 0, 0.8).
  EXPECT_EQ(e->normal, CVector3(0.6, 0, 0.8));
  e = v.Add(0, 0, 0);
  EXPECT_EQ(e->normal, CVector3());  // a vertex at the origin has no direction
  e = v.Add(1, 2, 3, 4, 5, 6, kMeshColor, 0.25, 0.5);
  // A normal passed in is stored as given and not scaled to length 1.
  EXPECT_EQ(e->normal, CVector3(4, 5, 6));
  EXPECT_EQ(e->v, 0.5);
  CVertex3D copy = *e;
  copy.u = 9;
  EXPECT_EQ(v.Add(&copy)->u, 9);
  EXPECT_EQ(v.longAxis, -1);  // Add leaves the axes stale
  for (int bad : {-1, v.Num()}) EXPECT_EQ(v.Vertex(bad), nullptr) << bad;

  CVertices3D w;
  w.Copy(&v);
  EXPECT_EQ(w.Num(), 5);
  EXPECT_EQ(w.Vertex(4)->u, 9);
  EXPECT_EQ(w.longAxis, 2);  // Copy ends with AddClose: z spans 0 .. 4

  CMesh3D m;
  EXPECT_EQ(m.Add()->num, 0);
  const CFace3D* f = m.Add(1, 2, 3);
  EXPECT_EQ(f->num, 3);
  // The unused fourth index of a triangle is 0, so loops over all four indices can compare
  // triangles too.
  EXPECT_EQ(f->idx3, 0);
  f = m.Add(4, 5, 6, 7);
  EXPECT_EQ(f->num, 4);
  CFace3D odd = *f;
  odd.num = 5;
  m.Add(&odd);
  for (int bad : {-1, m.Num()}) EXPECT_EQ(m.Face(bad), nullptr) << bad;
  CMesh3D n;
  n.Copy(&m);
  ASSERT_EQ(n.Num(), 4);
  n.Add(5, 6, 7);
  // Reversing a triangle swaps its first and third corners, while a quad keeps its first corner
  // and swaps the second and fourth. Either way the face turns to the other side, and a second
  // call restores the order.
  n.Inverse();
  EXPECT_EQ(n.Face(1)->idx0, 3);  // (1, 2, 3) becomes (3, 2, 1)
  EXPECT_EQ(n.Face(2)->idx1, 7);  // (4, 5, 6, 7) becomes (4, 7, 6, 5)
  EXPECT_EQ(n.Face(2)->idx3, 5);
  EXPECT_EQ(n.Face(3)->idx1, 5);  // five corners: left alone
  EXPECT_EQ(n.Face(4)->idx0, 7);
  EXPECT_EQ(n.Face(4)->idx2, 5);
  n.Inverse();
  for (int i = 0; i < m.Num(); ++i) {
    for (int k = 0; k < 4; ++k) EXPECT_EQ(n.Face(i)->Index(k), m.Face(i)->Index(k));
  }
}

TEST(Mesh3DLists, TransformsOfAllPositions) {
  CVertices3D v;
  // The 7s are markers that show whether a call wrote its outputs. On an empty list GetBound
  // leaves them alone, but GetGravity writes zeros.
  double b[6] = {7, 7, 7, 7, 7, 7};
  v.GetBound(&b[0], &b[1], &b[2], &b[3], &b[4], &b[5]);
  for (double x : b) EXPECT_EQ(x, 7);  // nothing written for no vertices
  double g[3] = {7, 7, 7};
  v.GetGravity(&g[0], &g[1], &g[2]);
  EXPECT_EQ(g[0], 0);
  EXPECT_EQ(g[2], 0);
  v.Normalize(5);
  v.Center();
  v.Mirror(true, true, true);
  EXPECT_EQ(v.Num(), 0);

  v.Add(0, 0, 0);
  v.Normalize(5);  // all at the origin: nothing changes
  EXPECT_EQ(v.Vertex(0)->position, CVector3());

  v.Clear();
  v.Add(2, 1, 0);
  v.Add(3, 2, 0);
  v.Add(10, 6, 4);
  // Mirroring maps x to min + max - x. The bounds are 2 and 10, so 2, 3, 10 become 10, 9, 2 and
  // the box itself stays in place.
  v.Mirror(true, false, false);  // inside the box, not about 0
  EXPECT_EQ(v.Vertex(0)->position.x, 10);
  EXPECT_EQ(v.Vertex(1)->position.x, 9);
  EXPECT_EQ(v.Vertex(2)->position.x, 2);
  EXPECT_EQ(v.Vertex(1)->position.y, 2);
  v.GetBound(&b[0], &b[1], &b[2], &b[3], &b[4], &b[5]);
  EXPECT_EQ(b[0], 2);
  EXPECT_EQ(b[1], 10);
  const CVector3 normal = v.Vertex(1)->normal;
  v.Mirror(false, true, true);
  EXPECT_EQ(v.Vertex(0)->position, CVector3(10, 6, 4));
  EXPECT_EQ(v.Vertex(1)->normal, normal);  // positions only

  v.GetGravity(&g[0], &g[1], &g[2]);
  // The centre of gravity is the plain mean of the vertices: (10 + 9 + 2) / 3 = 7.
  EXPECT_EQ(g[0], 7);
  v.Center();
  v.GetGravity(&g[0], &g[1], &g[2]);
  EXPECT_EQ(g[0], 0);
  v.Move(1, 2, 3);
  v.Mul(2, 0, -1);
  // The expected value repeats the steps in order. For x, 10 less the mean 7, moved by 1 and
  // doubled, is 8; for z, the mean of 4, 4 and 0 is 8/3.
  EXPECT_EQ(v.Vertex(0)->position, CVector3((10 - 7 + 1) * 2, 0, -(4 - 8.0 / 3 + 3)));

  v.Clear();
  v.Add(3, 4, 0);
  v.Add(0, 0, 1);
  // The vertex farthest from the origin gets the requested length and the others keep their
  // proportion: 5 becomes 10, so everything is doubled.
  v.Normalize(10);
  EXPECT_EQ(v.Vertex(0)->position, CVector3(6, 8, 0));
  EXPECT_EQ(v.Vertex(1)->position, CVector3(0, 0, 2));

  // Quarter turns keep cos(pi/2) as computed: about 6.1e-17, not 0.
  const double c = std::cos(std::acos(-1.0) / 2);
  // The rows fix the direction of each turn: about z, x goes to y; about x, y goes to z and z to
  // -y; about y, x goes to z.
  const struct {
    bool x, y, z;
    CVector3 in, out;
  } kTurns[] = {
      {false, false, true, {1, 0, 0}, {c, 1, 0}},
      {true, false, false, {0, 1, 0}, {0, c, 1}},
      {false, true, false, {1, 0, 0}, {c, 0, 1}},
      {true, false, false, {0, 0, 1}, {0, -1, c}},
  };
  for (const auto& row : kTurns) {
    v.Clear();
    v.Add(row.in.x, row.in.y, row.in.z);
    v.Rotate90(row.x, row.y, row.z);
    EXPECT_EQ(v.Vertex(0)->position, row.out) << row.x << row.y << row.z;
  }
  EXPECT_GT(c, 6e-17);
}

}  // namespace
}  // namespace kelm
