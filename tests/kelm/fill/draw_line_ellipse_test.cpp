// One-pixel ellipse outlines: a single point for equal corners, a thin closed outline without
// gaps or repeated pixels, on the ellipse, and written once per pixel at the given opacity.
#include "kelm/fill/draw_line_ellipse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace kelm {
namespace {

bool Touch(const CVector2<int>& a, const CVector2<int>& b) {
  return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1;
}

TEST(DrawLineEllipse, EqualCornersGiveOnePoint) {
  std::vector<CVector2<int>> pts;
  GetEllipsePoints(7, 3, 0, 0, pts);
  ASSERT_EQ(pts.size(), 1u);
  EXPECT_EQ(pts[0], CVector2<int>(7, 3));
  // Positions are truncated toward zero after adding one half, as the outline is drawn only
  // inside images: -2.5 becomes -2.
  GetEllipsePoints(7, -3, 0, 0, pts);
  EXPECT_EQ(pts[0], CVector2<int>(7, -2));
}

TEST(DrawLineEllipse, ThinClosedOutlineOnTheEllipse) {
  struct Case {
    int rx, ry;
  };
  const Case cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 2}, {2, 9}, {10, 4}, {40, 40}, {255, 255}, {120, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rx << " x " << c.ry);
    std::vector<CVector2<int>> pts;
    GetEllipsePoints(300, 310, c.rx, c.ry, pts);
    ASSERT_GE(pts.size(), 4u);
    std::set<std::pair<int, int>> unique;
    for (size_t k = 0; k < pts.size(); ++k) {
      unique.insert({pts[k].x, pts[k].y});
      // Each point touches the next, the last the first: no gaps.
      EXPECT_TRUE(Touch(pts[k], pts[(k + 1) % pts.size()])) << k;
      // On the ellipse: every kept point is a rounded sample, so within 0.71 pixels of it.
      const double dx = pts[k].x - 300.0, dy = pts[k].y - 310.0;
      const double e = std::sqrt(dx * dx / (double(c.rx) * c.rx) + dy * dy / (double(c.ry) * c.ry));
      EXPECT_NEAR(e, 1.0, 0.71 / std::min(c.rx, c.ry) + 1e-9) << k;
    }
    EXPECT_EQ(unique.size(), pts.size());
    // Thin: no point is a corner that a diagonal step would skip, so no point touches more
    // than two others (from radius 2 on, where the outline is more than a 3 x 3 ring).
    if (c.rx >= 2 && c.ry >= 2) {
      for (const auto& p : pts) {
        int n = 0;
        for (const auto& q : pts) n += !(p == q) && Touch(p, q);
        EXPECT_EQ(n, 2) << p.x << "," << p.y;
      }
    }
  }
}

TEST(DrawLineEllipse, EachPixelWrittenOnceAtTheOpacity) {
  CImage32 img(40, 40);
  img.Fill(TBpp32{});
  DrawLineEllipse(&img, 20, 20, 15, 9, TBpp32::FromValue(0xFF2040FFu), 128);
  std::vector<CVector2<int>> pts;
  GetEllipsePoints(20, 20, 15, 9, pts);
  std::set<std::pair<int, int>> on;
  for (const auto& p : pts) on.insert({p.x, p.y});
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      const TBpp32 px = img.PixelGet(x, y);
      if (on.count({x, y}) != 0) {
        EXPECT_EQ(px.a, 128) << x << "," << y;
        EXPECT_EQ(px.r, 0x20);
      } else {
        EXPECT_EQ(px.Value(), 0u) << x << "," << y;
      }
    }
  // Partly or wholly outside the image: only the inside pixels, no fault.
  DrawLineEllipse(&img, -5, 45, 30, 30, TBpp32::FromValue(0xFFFFFFFFu), 255);
  DrawLineEllipse<CImage32>(nullptr, 0, 0, 3, 3, TBpp32{}, 255);
}

}  // namespace
}  // namespace kelm
