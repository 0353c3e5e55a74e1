// The rotate-zoom, free, perspective and mesh transforms: their quads and cells, checked against
// worked values, the closed-form projective map and a partition count of the drawn cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <span>
#include <utility>
#include <vector>

#include "kelm/image/img_8.h"
#include "kelm/image/img_view.h"
#include "kelm/base/line.h"
#include "kelm/pixel/blt_rotzoom.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/texmap.h"
#include "kelm/pixel/transform_free.h"
#include "kelm/pixel/transform_mesh.h"
#include "kelm/pixel/transform_persp.h"
#include "kelm/pixel/transform_rotzoom.h"
#include "tests/support/memcheck.h"

namespace kelm {
namespace {

constexpr double kTransformPi = 3.14159265358979323846;
using T8 = CImageTile<CImage8>;
using T32 = CImageTile<CImage32>;

CTexmapVertex Quad(const double (&d)[4][2], double w, double h) {
  CTexmapVertex c;
  c.Add(d[0][0], d[0][1], 0, 0);
  c.Add(d[1][0], d[1][1], w, 0);
  c.Add(d[2][0], d[2][1], w, h);
  c.Add(d[3][0], d[3][1], 0, h);
  return c;
}

// ---- Rotate-zoom ----

// Callers fill the pen layer's record in its field order: centre, zoom, angle, offset.
static_assert([] {
  constexpr CRotZoomParam<double> p{1, 2, 3, 4, 5, 6, 7};
  return p.centerX == 1 && p.centerY == 2 && p.zoomX == 3 && p.zoomY == 4 && p.rot == 5 &&
         p.offsetX == 6 && p.offsetY == 7;
}());

TEST(RotZoomTransform, ExportPlacesTheCornersAndFlipsTheSource) {
  CRotZoomTransform<T32, T32> t;
  t.centerX = 50;
  t.centerY = 40;
  CTexmapVertex q;
  t.Export(0, 0, 100, 80, q);
  ASSERT_EQ(q.Num(), 4);
  const double ident[4][4] = {{0, 0, 0, 0}, {100, 0, 100, 0}, {100, 80, 100, 80}, {0, 80, 0, 80}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(q.Vertex(i)->x, ident[i][0]);
    EXPECT_DOUBLE_EQ(q.Vertex(i)->y, ident[i][1]);
    EXPECT_DOUBLE_EQ(q.Vertex(i)->u, ident[i][2]);
    EXPECT_DOUBLE_EQ(q.Vertex(i)->v, ident[i][3]);
  }
  // A quarter turn: the top-left corner lands at (cx + hh·zoomY, cy - hw·zoomX).
  t.rot = kTransformPi / 2;
  t.zoomX = 2;
  t.zoomY = 0.5;
  CTexmapVertex r;
  t.Export(0, 0, 100, 80, r);
  EXPECT_NEAR(r.Vertex(0)->x, 50 + 40 * 0.5, 1e-9);
  EXPECT_NEAR(r.Vertex(0)->y, 40 - 50 * 2, 1e-9);
  // flipX swaps u between the left and right corners only.
  t.rot = 0.3;
  t.flipX = true;
  CTexmapVertex f;
  t.Export(10, 20, 100, 80, f);
  EXPECT_EQ(f.Vertex(0)->u, 110);
  EXPECT_EQ(f.Vertex(1)->u, 10);
  EXPECT_EQ(f.Vertex(0)->v, 20);
  EXPECT_EQ(f.Vertex(3)->v, 100);
  // Export only appends, up to the four a corner list holds.
  CTexmapVertex part;
  part.Add(1, 2, 3, 4);
  t.Export(0, 0, 10, 10, part);
  EXPECT_EQ(part.Num(), 4);
  EXPECT_EQ(part.Vertex(0)->x, 1);
}

// The rotate dialog's preview: the screen surface over a plain 32-bit image. Angle 0, zoom 1 and
// the source's integer-half centre draw every non-zero source pixel over the same surface pixel;
// zero samples leave the surface; zoom 0 draws nothing; a callback answering false still gets
// every row drawn; a negative width covers the same pixels.
bool Refuse(CCallbackInfo) { return false; }

TEST(RotZoomSurface, PreviewDrawsTheSourceUnmoved) {
  const int w = 37, h = 23;
  CImage32 src(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      src.PixelSet(x, y, (x + y) % 5 == 0 ? TBpp32{} : TBpp32::FromValue(0xFF000000u | (x * 977 + y * 131)));
  const TBpp32 back = TBpp32::FromValue(0xFF102030u);
  const struct {
    const char* name;
    double zoom;
    int x, w;
    TProgressCallback callback;
    bool drawn;
  } cases[] = {{"plain", 1, 0, w, nullptr, true},
               {"refusing callback", 1, 0, w, &Refuse, true},
               {"negative width", 1, w, -w, nullptr, true},
               {"zoom 0", 0, 0, w, nullptr, false}};
  for (const auto& k : cases) {
    CImageViewWin32 view(w, h);
    view.Fill(back);
    BltRotZoomTiled(&view, &src, 0, k.zoom, PGF_Nearest, nullptr, k.x, 0, k.w, h, w / 2, h / 2, 0,
                    0, k.callback);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const TBpp32 s = src.PixelGet(x, y);
        const TBpp32 want = k.drawn && s.Value() != 0 ? s : back;
        wrong += !(view.PixelGet(x, y) == want);
      }
    EXPECT_EQ(wrong, 0) << k.name;
  }
}

// ---- Free transform ----

TEST(FreeTransform, CellsRowByRowWithSharedCorners) {
  CFreeTransform<T8, T8> t;
  const double d[4][2] = {{0, 0}, {100, 0}, {100, 60}, {0, 60}};
  const CTexmapVertex q = Quad(d, 100, 60);
  std::vector<CTexmapVertex> cells;
  for (int div : {0, -3}) {
    t.div = div;
    t.Export(q, cells);
    EXPECT_TRUE(cells.empty());
  }
  t.div = 1;
  t.Export(q, cells);
  ASSERT_EQ(cells.size(), 1u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(cells[0].Vertex(i)->x, q.Vertex(i)->x);
    EXPECT_EQ(cells[0].Vertex(i)->v, q.Vertex(i)->v);
  }
  cells.clear();
  t.div = 4;
  t.Export(q, cells);
  t.Export(q, cells);  // appends a second run
  ASSERT_EQ(cells.size(), 32u);
  // Cell k: column k % 4, row k / 4, covering the source's own rectangle.
  for (int k = 0; k < 16; ++k) {
    const int i = k % 4, j = k / 4;
    EXPECT_DOUBLE_EQ(cells[k].Vertex(0)->x, i * 25.0);
    EXPECT_DOUBLE_EQ(cells[k].Vertex(0)->y, j * 15.0);
    EXPECT_DOUBLE_EQ(cells[k].Vertex(2)->u, (i + 1) * 25.0);
    EXPECT_DOUBLE_EQ(cells[k].Vertex(2)->v, (j + 1) * 15.0);
    if (i > 0) {  // bit-identical shared corners
      EXPECT_EQ(cells[k].Vertex(0)->x, cells[k - 1].Vertex(1)->x);
      EXPECT_EQ(cells[k].Vertex(3)->y, cells[k - 1].Vertex(2)->y);
    }
    EXPECT_EQ(cells[k + 16].Vertex(1)->x, cells[k].Vertex(1)->x);
  }
  // A trapezoid's side midpoints map to the source sides' midpoints (no foreshortening).
  const double trap[4][2] = {{50, 0}, {150, 0}, {200, 100}, {0, 100}};
  double x, y, u, v;
  t.div = 2;
  const CTexmapVertex tq = Quad(trap, 200, 100);
  t.SubDivMesh(&tq, 0, 1, &x, &y, &u, &v);
  EXPECT_DOUBLE_EQ(x, 25);
  EXPECT_DOUBLE_EQ(y, 50);
  EXPECT_DOUBLE_EQ(v, 50);
}

// ---- Perspective ----

// The projective map of the unit square onto the quad (p0 at (0, 0), p1 (1, 0), p2 (1, 1),
// p3 (0, 1)), in closed form.
struct Homography {
  double a, b, c, d, e, f, g, h;
  explicit Homography(const double (&p)[4][2]) {
    const double x0 = p[0][0], y0 = p[0][1], x1 = p[1][0], y1 = p[1][1];
    const double x2 = p[2][0], y2 = p[2][1], x3 = p[3][0], y3 = p[3][1];
    const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
    const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
    const double det = dx1 * dy2 - dx2 * dy1;
    g = (sx * dy2 - dx2 * sy) / det;
    h = (dx1 * sy - sx * dy1) / det;
    a = x1 - x0 + g * x1;
    b = x3 - x0 + h * x3;
    c = x0;
    d = y1 - y0 + g * y1;
    e = y3 - y0 + h * y3;
    f = y0;
  }
  void Map(double s, double t, double* x, double* y) const {
    const double w = g * s + h * t + 1;
    *x = (a * s + b * t + c) / w;
    *y = (d * s + e * t + f) / w;
  }
};

TEST(PerspectiveTransform, GridIsTheProjectiveMap) {
  const double quads[][4][2] = {
      {{50, 0}, {150, 0}, {200, 100}, {0, 100}},       // the trapezoid
      {{10, 20}, {180, 5}, {200, 150}, {40, 120}},
      {{0, 0}, {300, 40}, {260, 200}, {-20, 170}},
      {{40, 120}, {200, 150}, {180, 5}, {10, 20}},     // the other rotational order
  };
  // Column lines of these quads all lean one way, far from vertical, so no 0.05-degree snap
  // moves a point: the grid must be the projective map up to rounding.
  for (const auto& p : quads) {
    const CTexmapVertex q = Quad(p, 200, 100);
    for (int level : {0, 3, 4, 6}) {
      // Deep squares have opposite sides within 0.05 degrees of parallel, which the subdivision
      // treats as parallel: from there on the grid follows the snap, not the exact map (the
      // trapezoid's parallel sides are exact at every level).
      const double tol = level <= 4 || &p == &quads[0] ? 1e-6 : 1e-4;
      CFreeTransformPersp<T8, T8> t;
      t.level = level;
      std::vector<CTexmapVertex> cells;
      ASSERT_TRUE(t.Export(q, cells));
      const int n = 1 << level;
      ASSERT_EQ(cells.size(), size_t(n) * n);
      const Homography H(p);
      for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
          const CTexmapVertex& cell = cells[size_t(r) * n + c];
          const int corner[4][2] = {{c, r}, {c + 1, r}, {c + 1, r + 1}, {c, r + 1}};
          for (int k = 0; k < 4; ++k) {
            double x, y;
            H.Map(double(corner[k][0]) / n, double(corner[k][1]) / n, &x, &y);
            ASSERT_NEAR(cell.Vertex(k)->x, x, tol) << level << " " << c << "," << r;
            ASSERT_NEAR(cell.Vertex(k)->y, y, tol) << level << " " << c << "," << r;
            ASSERT_DOUBLE_EQ(cell.Vertex(k)->u, 200.0 * corner[k][0] / n);
            ASSERT_DOUBLE_EQ(cell.Vertex(k)->v, 100.0 * corner[k][1] / n);
          }
        }
      }
    }
  }
  // The trapezoid's source centre lands on the crossing of its diagonals.
  CFreeTransformPersp<T8, T8> t;
  t.level = 1;
  std::vector<CTexmapVertex> cells;
  ASSERT_TRUE(t.Export(Quad(quads[0], 200, 100), cells));
  EXPECT_NEAR(cells[0].Vertex(2)->x, 100, 1e-9);
  EXPECT_NEAR(cells[0].Vertex(2)->y, 100.0 / 3, 1e-9);
}

TEST(PerspectiveTransform, RefusalsAppendNothing) {
  const double bad[][4][2] = {
      {{0, 0}, {100, 0}, {30, 30}, {0, 100}},        // concave
      {{0, 0}, {100, 100}, {100, 0}, {0, 100}},      // bow-tie
      {{0, 0}, {10, 0}, {20, 0}, {30, 0}},           // one line
      {{0, 0}, {100, 0}, {100, 0}, {0, 100}},        // two corners coincide
      {{50, 50}, {100, 0}, {100, 100}, {0, 100}},    // a corner on its neighbours' line
  };
  for (const auto& p : bad) {
    CFreeTransformPersp<T8, T8> t;
    t.level = 3;
    std::vector<CTexmapVertex> cells(2);
    EXPECT_FALSE(t.Export(Quad(p, 10, 10), cells));
    EXPECT_EQ(cells.size(), 2u);
    T8 dst, src;
    dst.Resize(120, 120);
    src.Resize(10, 10);
    src.SetTileColor(0, 0, TBpp8{255});
    CTexmapInfo info;
    EXPECT_FALSE(t.Blt(&info, &dst, &src, Quad(p, 10, 10)));
    EXPECT_EQ(dst.PixelGet(60, 60).v, 0);
  }
  // Levels beyond the grid's bound are refused as well.
  const double ok[4][2] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  CFreeTransformPersp<T8, T8> t;
  t.level = CPerspGrid::kMaxLevel + 1;
  std::vector<CTexmapVertex> cells;
  EXPECT_FALSE(t.Export(Quad(ok, 1, 1), cells));
  EXPECT_TRUE(cells.empty());
}

TEST(PerspectiveTransform, SnapsAndUnwrappedAngles) {
  // A side 0.01 degrees off vertical is made vertical: the left midpoint has x exactly 0.
  const double lean = 100 * std::tan(0.01 * kTransformPi / 180);
  const double q1[4][2] = {{lean, 0}, {100, 0}, {100, 100}, {0, 100}};
  CFreeTransformPersp<T8, T8> t;
  t.level = 1;
  std::vector<CTexmapVertex> cells;
  ASSERT_TRUE(t.Export(Quad(q1, 10, 10), cells));
  EXPECT_EQ(cells[2].Vertex(0)->x, 0.0);  // grid point (0, 1)
  // Opposite sides pointing just below and just above the x axis direction (about 359.99 and
  // 0.01 degrees) are not parallel: their vanishing point is their far crossing, and the grid
  // follows the closed form.
  const double q2[4][2] = {{100, 0}, {0, 0.01}, {0, 99.99}, {100, 100}};
  cells.clear();
  t.level = 4;
  ASSERT_TRUE(t.Export(Quad(q2, 10, 10), cells));
  const Homography H(q2);
  double x, y;
  H.Map(0.5, 0.5, &x, &y);
  EXPECT_NEAR(cells[8 * 16 + 8].Vertex(0)->x, x, 1e-6);
  EXPECT_NEAR(cells[8 * 16 + 8].Vertex(0)->y, y, 1e-6);
}

// The subdivision's two angle tests answer from coordinates where the lines are far from the
// bound: they must answer as the angles do for every line, most of all near 0.05 degrees (the
// bound) and 0.5 degrees (where the coordinates stop deciding), at the 0/360 wrap, and for
// lengths and positions whose squares overflow or underflow.
TEST(PerspectiveTransform, AngleTestsAnswerAsTheAnglesDo) {
  const double bases[] = {0, 0.01, 30, 89.5, 90, 135, 180, 269.96, 270, 359.99};
  const double offsets[] = {0,     0.01, 0.049, 0.0499999, 0.05, 0.0500001, 0.051, 0.45,
                            0.4985, 0.5, 0.5015, 0.6,      1,    90,        179.97, 180};
  const double lengths[] = {1e-300, 1e-160, 1e-3, 1, 3000, 1e150, 1e200};
  const double origins[] = {0, -4000.25, 1e6};
  std::vector<CLine> lines;
  for (double base : bases) {
    for (double off : offsets) {
      for (double sign : {-1.0, 1.0}) {
        const double a = (base + sign * off) * kTransformPi / 180;
        for (double len : lengths) {
          for (double o : origins) {
            lines.emplace_back(o + len * std::cos(a), o + len * std::sin(a), o, o);
          }
        }
      }
    }
  }
  const double inf = HUGE_VAL, nan = std::nan("");
  // Zero length, infinite and NaN parts, and subnormal ones.
  const std::array<double, 4> odd[] = {{0, 0, 0, 0},   {inf, 1, 0, 0}, {1, inf, 0, 0},
                                       {inf, inf, 0, 0}, {nan, 1, 0, 0}, {1, nan, 0, 0},
                                       {4.9e-324, 1e-321, 0, 0}, {1e-321, 4.9e-324, 0, 0}};
  for (const auto& d : odd) lines.emplace_back(d[0], d[1], d[2], d[3]);
  int vertical = 0, same = 0;
  for (const CLine& a : lines) {
    const bool v = CPerspGrid::NearVerticalByAngle(a);
    ASSERT_EQ(CPerspGrid::NearVertical(a), v) << a.x1 << "," << a.y1 << " " << a.x2 << "," << a.y2;
    vertical += v;
  }
  // Each line against lines of its own base direction and the next one (which takes in the
  // wrap from 359.99 to 0 degrees), every length and origin against the others; the odd lines
  // (after the groups) meet every line.
  const size_t group = lines.size() / std::size(bases), grouped = group * std::size(bases);
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t next = (i / group + 1) % std::size(bases) * group;
    using Span = std::span<const std::pair<size_t, size_t>>;
    const std::pair<size_t, size_t> spans[] = {{i / group * group, group}, {next, group}};
    const std::pair<size_t, size_t> all[] = {{0, lines.size()}};
    for (auto [j0, count] : i < grouped ? Span(spans) : Span(all)) {
      for (size_t j = j0; j < j0 + count; j += i < grouped ? 5 : 1) {
        const CLine &a = lines[i], &b = lines[j];
        const bool s = CPerspGrid::SameDirectionByAngle(a, b);
        ASSERT_EQ(CPerspGrid::SameDirection(a, b), s)
            << a.x1 << "," << a.y1 << " " << a.x2 << "," << a.y2 << " / " << b.x1 << "," << b.y1
            << " " << b.x2 << "," << b.y2;
        same += s;
      }
    }
  }
  EXPECT_GT(vertical, 100);
  EXPECT_GT(same, 1000);
}

// ---- Partition ----

// Every cell drawn alone into a plain 8-bit image: each pixel whose centre lies inside the quad
// is written exactly once, none outside. Centres within 1e-6 of the outline are not judged.
void ExpectPartition(const CTexmapVertex& quad, const std::vector<CTexmapVertex>& cells, int side) {
  T8 src;
  src.Resize(64, 64);
  src.SetTileColor(0, 0, TBpp8{255});
  CTexmapInfo info;
  info.wrap = true;  // cells that reach the source's edge still read its value
  std::vector<int> count(size_t(side) * side, 0);
  CImage8 scratch(side, side);
  for (const CTexmapVertex& c : cells) {
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) scratch.PixelSet(x, y, TBpp8{0});
    ASSERT_TRUE((Texmap<CImage8, T8>(&info, &scratch, &src, nullptr, &c)));
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) count[size_t(y) * side + x] += scratch.PixelGet(x, y).v != 0;
  }
  int judged = 0;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      double minDist = 1e300;
      int sign = 0;
      bool mixed = false;
      for (int i = 0; i < 4; ++i) {
        const TTexmapVertex& a = *quad.Vertex(i);
        const TTexmapVertex& b = *quad.Vertex((i + 1) % 4);
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        const double cr = ((b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x)) / len;
        minDist = std::min(minDist, std::abs(cr));
        const int s = cr > 0 ? 1 : -1;
        if (sign != 0 && s != sign) mixed = true;
        sign = s;
      }
      if (minDist < 1e-6) continue;
      ++judged;
      ASSERT_EQ(count[size_t(y) * side + x], mixed ? 0 : 1) << x << "," << y;
    }
  }
  EXPECT_GT(judged, side * side / 2);
}

TEST(TransformPartition, RandomConvexQuadsAreCoveredOnce) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> ang(0, 2 * kTransformPi), rad(30, 58), centre(60, 68);
  constexpr int kSide = 128;
  const int quads = kelm::testing_memcheck::UnderMemcheck() ? 4 : 12;
  for (int k = 0; k < quads; ++k) {
    double a[4];
    for (double& v : a) v = ang(rng);
    std::sort(a, a + 4);
    if (k % 2 == 1) std::reverse(a, a + 4);  // both rotational orders
    const double cx = centre(rng), cy = centre(rng), rx = rad(rng), ry = rad(rng);
    double d[4][2];
    for (int i = 0; i < 4; ++i) {
      d[i][0] = cx + rx * std::cos(a[i]);
      d[i][1] = cy + ry * std::sin(a[i]);
    }
    const CTexmapVertex q = Quad(d, 64, 64);
    std::vector<CTexmapVertex> cells;
    CFreeTransform<CImage8, T8> f;
    f.div = 7;
    f.Export(q, cells);
    ExpectPartition(q, cells, kSide);
    CFreeTransformPersp<CImage8, T8> p;
    p.level = 3;
    cells.clear();
    if (p.Export(q, cells)) ExpectPartition(q, cells, kSide);
  }
}

// ---- Mesh ----

CMeshGrid::Control TransformGrid(int cols, int rows, double step) {
  CMeshGrid::Control g(size_t(rows), std::vector<TTexmapVertex>(size_t(cols), TTexmapVertex{}));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) g[r][c] = TTexmapVertex{c * step, r * step, c * step, r * step};
  return g;
}

TEST(MeshTransform, QuadsOfTheCatmullRomPatches) {
  CFreeTransformMesh<T8, T8> m;
  std::vector<CTexmapVertex> quads(3);
  // 2 x 2 points, division 1: one quad equal to the control points.
  m.division = 1;
  CMeshGrid::Control g = TransformGrid(2, 2, 10);
  g[1][1].x = 13;
  m.Export(g, quads);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_NEAR(quads[0].Vertex(2)->x, 13, 1e-12);
  EXPECT_EQ(quads[0].Vertex(2)->u, 10);
  // An even grid stays even: destination equals source.
  m.division = 5;
  m.Export(TransformGrid(4, 3, 20), quads);
  ASSERT_EQ(quads.size(), size_t(3 * 2 * 25));
  for (const auto& q : quads)
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(q.Vertex(i)->x, q.Vertex(i)->u, 1e-9);
      EXPECT_NEAR(q.Vertex(i)->y, q.Vertex(i)->v, 1e-9);
    }
  m.division = 40;
  m.Export(TransformGrid(3, 3, 10), quads);
  EXPECT_EQ(quads.size(), 6400u);
  // Nothing: empty grid, one row, rows of one point, division 0, rows of unequal length.
  CMeshGrid::Control ragged = TransformGrid(3, 3, 10);
  ragged[2].pop_back();
  for (const auto& bad :
       {CMeshGrid::Control{}, TransformGrid(4, 1, 10), TransformGrid(1, 4, 10), ragged}) {
    m.Export(bad, quads);
    EXPECT_TRUE(quads.empty());
  }
  m.division = 0;
  m.Export(TransformGrid(3, 3, 10), quads);
  EXPECT_TRUE(quads.empty());
}

TEST(MeshTransform, MirroredExtension) {
  CMeshGrid::Control g = TransformGrid(3, 3, 10);
  g[0][0].x = 1;
  g[0][0].y = 2;
  CFreeTransformMesh<T8, T8> m;
  // Past the left edge: 2V - right neighbour; past the top-left corner: 3V - both.
  const CVector2<double> left = m.Vtx(g, -1, 1);
  EXPECT_EQ(left.x, 2 * 0 - 10);
  const CVector2<double> corner = m.Vtx(g, -1, -1);
  EXPECT_EQ(corner.x, 3 * 1 - 10 - 0);
  EXPECT_EQ(corner.y, 3 * 2 - 0 - 10);
  const CVector2<double> far = m.Vtx(g, 3, 3);
  EXPECT_EQ(far.x, 3 * 20 - 10 - 20);
  EXPECT_EQ(m.Vtx(CMeshGrid::Control{}, 2, 2).x, 0);
}

}  // namespace
}  // namespace kelm
