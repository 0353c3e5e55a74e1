// Overlay draw commands: the white twin of every shape, the rectangle outline, the saved set.
#include "kelm/image/view_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kelm {
namespace {

// The command set behind ViewDrawCommand() is shared by all tests, so it is cleared on both sides
// of each one; exact counts and indexes below rely on starting empty.
class ViewDraw : public testing::Test {
 protected:
  void SetUp() override { ViewDrawCommand()->Clear(); }
  void TearDown() override { ViewDrawCommand()->Clear(); }
  CViewDrawCommand& Set() { return *ViewDrawCommand(); }
};

TEST_F(ViewDraw, LineTwinBelowOrRight) {
  struct Case {
    int x0, y0, x1, y1;
    int wx0, wy0, wx1, wy1;
  };
  // The white twin moves down when the line is wider than tall (10 by 3), otherwise right; the 5
  // by 5 tie goes right.
  for (const Case c : {Case{0, 0, 10, 3, 0, 1, 10, 4}, Case{0, 0, 5, 5, 1, 0, 6, 5},
                       Case{2, 0, 3, 9, 3, 0, 4, 9}}) {
    Set().Clear();
    CViewDraw::Line(c.x0, c.y0, c.x1, c.y1);
    ASSERT_EQ(Set().lines.size(), 2u);
    const auto& w = Set().lines[0];
    const auto& b = Set().lines[1];
    EXPECT_EQ(w.color, CViewDraw::kWhite);
    EXPECT_EQ((std::vector<int>{w.x0, w.y0, w.x1, w.y1}),
              (std::vector<int>{c.wx0, c.wy0, c.wx1, c.wy1}));
    EXPECT_EQ(b.color, CViewDraw::kBlack);
    EXPECT_EQ((std::vector<int>{b.x0, b.y0, b.x1, b.y1}),
              (std::vector<int>{c.x0, c.y0, c.x1, c.y1}));
  }
}

TEST_F(ViewDraw, RectOutline) {
  // Zero size still yields one pixel per edge, so four whites land on (5, 7) and four blacks on
  // (4, 6).
  CViewDraw::Rect(4, 6, 0, 0);
  ASSERT_EQ(Set().pixels.size(), 8u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Set().pixels[i].x, 5);
    EXPECT_EQ(Set().pixels[i].y, 7);
    EXPECT_EQ(Set().pixels[i].color, CViewDraw::kWhite);
    EXPECT_EQ(Set().pixels[i + 4].x, 4);
    EXPECT_EQ(Set().pixels[i + 4].y, 6);
    EXPECT_EQ(Set().pixels[i + 4].color, CViewDraw::kBlack);
  }
  Set().Clear();
  // A negative width extends left from x = 10, both ends included: columns 7 to 10.
  CViewDraw::Rect(10, 0, -3, 2);
  int minX = 1000, maxX = -1000;
  for (const auto& p : Set().pixels) {
    if (p.color == CViewDraw::kBlack) minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
  }
  EXPECT_EQ(minX, 7);
  EXPECT_EQ(maxX, 10);
  // Per colour, two rows of 4 and two columns of 3 make 14, corners counted twice.
  EXPECT_EQ(Set().pixels.size(), 2u * (2 * 4 + 2 * 3));
}

TEST_F(ViewDraw, EllipsesPolygonsAndTheSavedSet) {
  // A box with no width adds nothing.
  CViewDraw::Ellipse(5, 0, 5, 9);
  EXPECT_EQ(Set().Size(), 0u);
  // Swapped corners are put in order, giving x 1 to 9 and y 2 to 8. Here black is the shifted one,
  // by 1 each way.
  CViewDraw::Ellipse(9, 8, 1, 2);
  ASSERT_EQ(Set().ellipses.size(), 2u);
  EXPECT_EQ(Set().ellipses[0].x0, 1);
  EXPECT_EQ(Set().ellipses[0].color, CViewDraw::kWhite);
  EXPECT_EQ(Set().ellipses[1].x0, 2);
  EXPECT_EQ(Set().ellipses[1].y1, 9);

  CViewDraw::Polygon({});
  CViewDraw::Polygon({{1.0, 1.0}});
  EXPECT_EQ(Set().lines.size(), 0u);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Three points give two segments, each with its twin, and no closing line. Coordinates truncate
  // toward zero: -1.9 becomes -1, where floor would give -2.
  CViewDraw::Polygon({{1.9, -1.9}, {20.5, 3.0}, {nan, 1e300}});
  ASSERT_EQ(Set().lines.size(), 4u);
  EXPECT_EQ(Set().lines[1].x0, 1);
  EXPECT_EQ(Set().lines[1].y0, -1);
  CViewDraw::Pixel(3, 4, CViewDraw::kBlack);
  // Four lines, two ellipses and one pixel.
  EXPECT_EQ(Set().Size(), 7u);

  ViewDrawCommandPush();
  Set().Clear();
  EXPECT_EQ(Set().Size(), 0u);
  ViewDrawCommandPop();
  EXPECT_EQ(Set().Size(), 7u);

  // Clearing the current set leaves the saved one.
  CViewDraw::Pixel(5, 6, CViewDraw::kWhite);
  ViewDrawCommandClear();
  EXPECT_EQ(Set().Size(), 0u);
  // A second pop without another push still restores the seven, so popping keeps the saved set.
  ViewDrawCommandPop();
  EXPECT_EQ(Set().Size(), 7u);
}

}  // namespace
}  // namespace kelm
