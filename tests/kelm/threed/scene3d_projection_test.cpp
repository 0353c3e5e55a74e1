// Camera and scene projection: camera space, ToScreen and near clipping against the plain-Python
// reference over seeded cameras, and the drawing primitives' edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kelm/fill/draw_line.h"
#include "kelm/image/img_32.h"
#include "kelm/pixel/pixel_blend.h"
#include "kelm/threed/objects3d_list.h"
#include "kelm/threed/scene3d.h"
#include "scene3d_images.h"
#include "threed_oracle.h"

namespace kelm {
namespace {

constexpr uint32_t kProjWhite = 0xFFFFFFFFu;

using scene3d_test::CountOther;
using scene3d_test::Filled;

// Relative to the size of what is compared, so far points are held to the same digits.
void ExpectClose(double got, double want, const std::string& what) {
  EXPECT_NEAR(got, want, 1e-9 * std::max(1.0, std::fabs(want))) << what;
}

TEST(Scene3DProjection, CameraSpaceScreenAndClippingAgreeWithPython) {
  std::string text;
  if (!threed_test::RunThreedOracle({"projection"}, &text)) return;
  std::istringstream lines(text);
  CScene3D s;
  int cams = 0, points = 0, clipped = 0, dropped = 0;
  for (std::string line; std::getline(lines, line);) {
    const std::string kind = line.substr(0, line.find(' '));
    const std::vector<double> n = velmio::testing_python::ParseNumbers(line.substr(kind.size()));
    if (kind == "cam") {
      ASSERT_EQ(n.size(), 12u) << line;
      s.aim.Set(n[0], n[1], n[2]);
      s.distance = n[3];
      s.rx = n[4];
      s.ry = n[5];
      s.rz = n[6];
      s.angle = n[7];
      s.SetAim();
      const NRECT r{int(n[8]), int(n[9]), int(n[10]), int(n[11])};
      s.SetShowRect(&r);
      ++cams;
      continue;
    }
    C44Matrix view;
    s.World2CameraMatrix(&view);
    if (kind == "pt") {
      ASSERT_EQ(n.size(), 8u) << line;
      const CVector3 p(n[0], n[1], n[2]);
      CVector3 v;
      view.Transform(&p, &v);
      ExpectClose(v.x, n[3], line);
      ExpectClose(v.y, n[4], line);
      ExpectClose(v.z, n[5], line);
      CVector2<double> q;
      s.ToScreen(&v, &q);
      ExpectClose(q.x, n[6], line);
      ExpectClose(q.y, n[7], line);
      ++points;
    } else if (kind == "seg") {
      const CVector3 wa(n[0], n[1], n[2]), wb(n[3], n[4], n[5]);
      CVector3 a, b;
      view.Transform(&wa, &a);
      view.Transform(&wb, &b);
      const bool kept = s.NearClip(&a, &b);
      ASSERT_EQ(kept, n.size() == 12u) << line;
      if (!kept) {
        ++dropped;
        continue;
      }
      const double want[6] = {n[6], n[7], n[8], n[9], n[10], n[11]};
      const double got[6] = {a.x, a.y, a.z, b.x, b.y, b.z};
      for (int i = 0; i < 6; ++i) ExpectClose(got[i], want[i], line);
      EXPECT_GE(std::min(a.z, b.z), s.nearZ) << line;
      ++clipped;
    }
  }
  EXPECT_EQ(cams, 60);
  EXPECT_EQ(points, 480);
  EXPECT_GT(dropped, 0);  // the table reaches all three cases of the clip
  EXPECT_GT(clipped, 0);
}

TEST(Scene3DProjection, DefaultCameraAndProjectionValues) {
  CScene3D s;
  EXPECT_EQ(s.position.x, 0);
  EXPECT_NEAR(s.position.y, 300, 1e-9);
  EXPECT_NEAR(s.position.z, -519.6152422706632, 1e-9);
  EXPECT_EQ(s.nearZ, 2.0);
  EXPECT_TRUE(s.shadowing);
  EXPECT_FALSE(s.culling);
  EXPECT_EQ(s.showRect, NRECT(0, 0, 640, 480));

  const struct {
    double angle;
    double focal;
  } kFocal[] = {{90, 1}, {60, std::sqrt(3.0)}, {0, 1}, {180, 1}, {-30, 1}, {240, 1},
                {120, 1 / std::sqrt(3.0)}};
  const NRECT r(0, 0, 640, 480);
  for (const auto& row : kFocal) {
    s.angle = row.angle;
    s.SetShowRect(&r);
    EXPECT_NEAR(s.focal, row.focal, 1e-12) << row.angle;
    EXPECT_EQ(s.scale, 800);
  }

  // The world origin lands on the centre of the rectangle.
  s.angle = 90;
  const NRECT shifted(10, 20, 300, 200);
  s.SetShowRect(&shifted);
  C44Matrix view;
  s.World2CameraMatrix(&view);
  const CVector3 origin;
  CVector3 v;
  view.Transform(&origin, &v);
  CVector2<double> p;
  s.ToScreen(&v, &p);
  EXPECT_NEAR(p.x, 160, 1e-9);
  EXPECT_NEAR(p.y, 120, 1e-9);
}

TEST(Scene3DProjection, ToScreenEdgeCases) {
  const struct {
    const char* what;
    NRECT rect;
    double rz;
    CVector3 v;
    double x, y;
  } kRows[] = {
      {"eye plane lands on the centre", NRECT(0, 0, 640, 480), 0, {5, 7, 0}, 320, 240},
      {"right of centre", NRECT(0, 0, 640, 480), 0, {1, 0, 1}, 1120, 240},
      {"above the centre", NRECT(0, 0, 640, 480), 0, {0, 1, 2}, 320, -160},
      {"roll a quarter: right goes up", NRECT(0, 0, 640, 480), std::numbers::pi / 2, {1, 0, 1},
       320, -560},
      {"behind the eye mirrors", NRECT(0, 0, 640, 480), 0, {1, 0, -1}, -480, 240},
      {"empty rectangle: the corner", NRECT(7, 9, 0, 0), 0, {3, 4, 5}, 7, 9},
  };
  for (const auto& row : kRows) {
    CScene3D s;
    s.rz = row.rz;
    s.SetShowRect(&row.rect);
    CVector2<double> p;
    s.ToScreen(&row.v, &p);
    EXPECT_NEAR(p.x, row.x, 1e-9) << row.what;
    EXPECT_NEAR(p.y, row.y, 1e-9) << row.what;
  }
}

TEST(Scene3DProjection, NearClipCases) {
  const struct {
    const char* what;
    CVector3 a, b;
    bool kept;
    CVector3 wantA, wantB;
  } kRows[] = {
      {"both nearer", {0, 0, 1}, {5, 5, 1.999}, false, {0, 0, 1}, {5, 5, 1.999}},
      {"both beyond", {0, 0, 2}, {5, 5, 9}, true, {0, 0, 2}, {5, 5, 9}},
      {"first nearer", {0, 4, 1}, {2, 0, 3}, true, {1, 2, 2}, {2, 0, 3}},
      {"second nearer", {2, 0, 3}, {0, 4, 1}, true, {2, 0, 3}, {1, 2, 2}},
  };
  CScene3D s;
  for (const auto& row : kRows) {
    CVector3 a = row.a, b = row.b;
    EXPECT_EQ(s.NearClip(&a, &b), row.kept) << row.what;
    EXPECT_EQ(a, row.wantA) << row.what;
    EXPECT_EQ(b, row.wantB) << row.what;
  }
}

TEST(Scene3DProjection, LinesDrawOnlyTheirVisiblePart) {
  CScene3D s;
  const NRECT r(0, 0, 100, 100);
  s.SetShowRect(&r);
  const TBpp32 red = TBpp32::FromValue(0xFFFF0000u);
  // One end at z 1, the other at z 3: only the part from z 2 on is drawn.
  const CVector3 a(-0.2, -0.1, 1), b(0.2, -0.1, 3), clippedA(0, -0.1, 2);
  CImage32 got = Filled(100, 100), want = Filled(100, 100), whole = Filled(100, 100);
  s.DrawLine3D(&got, 0, &a, &b, red, 1);
  CVector2<double> p, q, u;
  s.ToScreen(&clippedA, &p);
  s.ToScreen(&b, &q);
  s.ToScreen(&a, &u);
  DrawLine(&want, p.x, p.y, q.x, q.y, red, 255);
  DrawLine(&whole, u.x, u.y, q.x, q.y, red, 255);
  EXPECT_TRUE(got.IsSame(&want));
  EXPECT_FALSE(got.IsSame(&whole));
  EXPECT_GT(CountOther(got, kProjWhite), 0);

  const CVector3 n1(-0.2, 0, 1), n2(0.2, 0, 1.9);
  CImage32 none = Filled(100, 100);
  s.DrawLine3D(&none, 0, &n1, &n2, red, 2);
  EXPECT_EQ(CountOther(none, kProjWhite), 0);

  // Widths: 2 adds a line one pixel across the longer direction; other widths draw nothing.
  const struct {
    CVector2<double> p, q;
    int width, pixels, rows, cols;
  } kWidths[] = {
      {{10, 50}, {40, 50}, 1, 31, 1, 31}, {{10, 50}, {40, 50}, 2, 62, 2, 31},
      {{50, 10}, {50, 40}, 2, 62, 31, 2}, {{10, 50}, {40, 50}, 3, 0, 0, 0},
      {{10, 50}, {40, 50}, 0, 0, 0, 0},
  };
  for (const auto& row : kWidths) {
    CImage32 image = Filled(100, 100);
    s.DrawLine2D(&image, 0, &row.p, &row.q, red, row.width);
    std::set<int> rows, cols;
    int n = 0;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 100; ++x) {
        if (image.PixelGet(x, y).Value() == kProjWhite) continue;
        ++n;
        rows.insert(y);
        cols.insert(x);
      }
    }
    EXPECT_EQ(n, row.pixels) << row.width;
    EXPECT_EQ(int(rows.size()), row.rows) << row.width;
    EXPECT_EQ(int(cols.size()), row.cols) << row.width;
  }
}

// The columns of a row holding each colour, for grids seen straight on.
std::vector<std::pair<int, uint32_t>> ColouredColumns(const CImage32& image, int y) {
  std::vector<std::pair<int, uint32_t>> out;
  for (int x = 0; x < image.Width(); ++x) {
    const uint32_t c = image.PixelGet(x, y).Value();
    if (c != kProjWhite) out.emplace_back(x, c);
  }
  return out;
}

TEST(Scene3DProjection, GridLinesCountTheTenthDarkerAndStayBounded) {
  CScene3D s;
  const NRECT r(0, 0, 2048, 64);
  s.SetShowRect(&r);
  s.scale = 1000;
  const TBpp32 green = TBpp32::FromValue(0xFF40C040u);
  TBpp32 dark = green;
  const TBpp32 black = TBpp32::FromValue(0xFF000000u);
  PixelSet(&dark, &black, 32);
  // Edges a-b and c-d run along x at z 4, 20 pixels above and below the centre row.
  const CVector3 a(-4, 0.08, 4), b(4, 0.08, 4), c(-4, -0.08, 4), d(4, -0.08, 4);
  const struct {
    int count, lines, darker;
  } kRows[] = {{1, 0, 0}, {0, 0, 0}, {-4, 0, 0}, {2, 1, 0}, {20, 19, 1}, {35, 34, 3},
               // Counts typed or read can be huge: at most 1024 cells are drawn.
               {100000, 1023, 102}};
  for (const auto& row : kRows) {
    CImage32 image = Filled(2048, 64);
    // The inner lines run from edge a-b to edge c-d, here across the row y 32.
    s.DrawLineDiv(&image, 0, &a, &b, &c, &d, green, row.count);
    const auto cols = ColouredColumns(image, 32);
    EXPECT_EQ(int(cols.size()), row.lines) << row.count;
    int darker = 0;
    for (const auto& [x, colour] : cols) darker += colour == dark.Value();
    EXPECT_EQ(darker, row.darker) << row.count;
    if (row.count == 20 && cols.size() == 19) {
      EXPECT_EQ(cols[9].second, dark.Value());
    }
  }
}

TEST(Scene3DProjection, ShadowPolygonsNeedEveryCornerBeyondNear) {
  CScene3D s;
  const NRECT r(0, 0, 100, 100);
  s.SetShowRect(&r);
  const TBpp32 black = TBpp32::FromValue(0xFF000000u);
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* what;
    CVector3 p[4];
    bool filled;
  } kRows[] = {
      {"all beyond", {{-0.1, -0.1, 3}, {0.1, -0.1, 3}, {0.1, 0.1, 3}, {-0.1, 0.1, 3}}, true},
      {"one corner at 1.9", {{-0.1, -0.1, 3}, {0.1, -0.1, 3}, {50, 50, 1.9}, {-0.1, 0.1, 30}},
       false},
      {"a corner not finite", {{-0.1, -0.1, 3}, {inf, -0.1, 3}, {0.1, 0.1, 3}, {-0.1, 0.1, 3}},
       false},
      {"a corner NaN", {{-0.1, -0.1, 3}, {0.1, std::nan(""), 3}, {0.1, 0.1, 3}, {-0.1, 0.1, 3}},
       false},
  };
  for (const auto& row : kRows) {
    CImage32 image = Filled(100, 100);
    s.FillShadow(&image, row.p, 4, black);
    EXPECT_EQ(CountOther(image, kProjWhite) > 0, row.filled) << row.what;
  }
}

TEST(Scene3DProjection, LabelsSitAtTheMiddleOfTheirEdge) {
  CImage32 label;
  label.Resize(3, 2);
  label.Fill(TBpp32::FromValue(0xFF0000FFu));  // the key: skipped
  label.PixelSet(0, 0, TBpp32::FromValue(0xFF00FF00u));
  CScene3D s;
  s.labelY = &label;
  const NRECT r(0, 0, 100, 100);
  s.SetShowRect(&r);
  const double k = s.scale;
  // The middle, at z 4, projects to (50.7, 50.2): the label's corner goes to (50, 50).
  const CVector3 a(0.7 / k * 4 - 0.1, -0.2 / k * 4, 3), b(0.7 / k * 4 + 0.1, -0.2 / k * 4, 5);
  const struct {
    int axis;
    double z;
    int pixels;
  } kRows[] = {{1, 0, 1}, {0, 0, 0}, {2, 0, 0}, {7, 0, 0}, {1, -2, 0}};
  for (const auto& row : kRows) {
    CImage32 image = Filled(100, 100);
    // Shifting both ends by z moves the middle to z 4 + z; at 2 (not beyond near) no label.
    const CVector3 pa(a.x, a.y, a.z + row.z), pb(b.x, b.y, b.z + row.z);
    s.DrawXYZ(&image, &pa, &pb, row.axis);
    EXPECT_EQ(CountOther(image, kProjWhite), row.pixels) << row.axis << " " << row.z;
    if (row.pixels == 1) {
      EXPECT_EQ(image.PixelGet(50, 50).Value(), 0xFF00FF00u);
    }
  }
}

TEST(Scene3DProjection, AxesTransformsAndCameraRecords) {
  const struct {
    CVector3 a, b;
    int axis;
  } kAxes[] = {{{0, 0, 0}, {3, 1, 1}, 0}, {{0, 0, 0}, {1, -3, 1}, 1}, {{0, 0, 0}, {1, 1, 3}, 2},
               // A tie of the two largest gives z, even when z is the smallest.
               {{0, 0, 0}, {2, 2, 1}, 2}, {{0, 0, 0}, {2, 1, 2}, 2}, {{0, 0, 0}, {1, 2, 2}, 2},
               {{1, 1, 1}, {1, 1, 1}, 2}};
  for (const auto& row : kAxes) {
    EXPECT_EQ(CScene3D::GetAxis(&row.a, &row.b), row.axis) << row.b.x << row.b.y << row.b.z;
  }
  const int kOther[3][3] = {{1, 2, 1}, {2, 1, 0}, {1, 0, 1}};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_EQ(CScene3D::OtherAxis(i, j), kOther[i][j]) << i << j;
  }

  // A billboard takes the camera's yaw; a mesh its scale.
  CScene3D s;
  s.ry = 0.7;
  CObject3D o;
  o.SetBox(10, 10, 10);
  o.rotationY = -0.3;
  o.billboard = true;
  C44Matrix m, want;
  s.Object2WorldMatrix(&o, &m);
  want.SetRotorMatrix(&o.position, 0, 0.7, 0);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], want.m[i]);
  s.FaceNormalMatrix(&o, &m);  // without the billboard turn
  C44Matrix turn, y, x;
  const CVector3 origin;
  turn.SetRotorMatrix(&origin, 0, -0.3, 0);
  y.SetYRotation(-0.7);
  x.SetXRotation(-s.rx);
  y.GetMul(&y, &x);
  want.GetMul(&turn, &y);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], want.m[i]);

  TPrimitive3DCamera rec;
  rec.ax = 1;
  rec.distance = 50;
  rec.rx = -0.2;
  rec.angle = 60;
  s.Set(rec);
  EXPECT_TRUE(s.IsSame(rec));
  s.distance = std::nextafter(50.0, 51.0);
  EXPECT_FALSE(s.IsSame(rec));
}

}  // namespace
}  // namespace kelm
