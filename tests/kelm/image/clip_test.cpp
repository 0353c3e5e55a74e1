#include "kelm/image/clip.h"

#include <gtest/gtest.h>

#include <ostream>
#include <tuple>

namespace kelm {

// Internal linkage: other test files of this executable may compare these records too.
static bool operator==(const TClipBltInfo& a, const TClipBltInfo& b) {
  return std::tie(a.sx, a.sy, a.width, a.height, a.dx, a.dy) ==
         std::tie(b.sx, b.sy, b.width, b.height, b.dx, b.dy);
}
static void PrintTo(const TClipBltInfo& i, std::ostream* os) {
  *os << "src (" << i.sx << ", " << i.sy << ") size " << i.width << "x" << i.height << " dst ("
      << i.dx << ", " << i.dy << ")";
}
static bool operator==(const TClipFillInfo& a, const TClipFillInfo& b) {
  return std::tie(a.x, a.y, a.width, a.height) == std::tie(b.x, b.y, b.width, b.height);
}
static void PrintTo(const TClipFillInfo& r, std::ostream* os) {
  *os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

namespace {

TEST(ClipBlt, Table) {
  struct Case {
    TClipSize src, dst;
    TClipBltInfo in;
    bool ok;
    TClipBltInfo want;  // checked when ok
  } cases[] = {
      {{10, 10}, {10, 10}, {0, 0, 10, 10, -3, -4}, true, {3, 4, 7, 6, 0, 0}},
      {{10, 10}, {10, 10}, {-2, 0, 5, 5, 0, 0}, true, {0, 0, 3, 5, 2, 0}},
      {{10, 10}, {10, 10}, {0, -3, 5, 5, 0, 0}, true, {0, 0, 5, 2, 0, 3}},
      {{10, 10}, {10, 10}, {8, 0, 5, 5, 0, 0}, true, {8, 0, 2, 5, 0, 0}},   // source right
      {{20, 20}, {6, 6}, {0, 0, 10, 10, 2, 3}, true, {0, 0, 4, 3, 2, 3}},   // destination right
      {{10, 10}, {10, 10}, {2, 2, 3, 3, 4, 4}, true, {2, 2, 3, 3, 4, 4}},   // untouched
      {{10, 10}, {10, 10}, {-2, 0, 5, 5, -2, 0}, true, {0, 0, 3, 5, 0, 0}},  // both sides cut
      {{10, 10}, {10, 10}, {0, 0, 5, 5, 10, 0}, false, {}},   // dx at destination width
      {{10, 10}, {10, 10}, {0, 0, 5, 5, 0, 10}, false, {}},
      {{10, 10}, {10, 10}, {0, 0, 0, 5, 3, 0}, false, {}},    // no width
      {{10, 10}, {10, 10}, {0, 0, 5, 5, -5, 0}, false, {}},   // ends at destination left
      {{10, 10}, {10, 10}, {10, 0, 5, 5, 0, 0}, false, {}},   // source x at its width
      {{10, 10}, {10, 10}, {-6, 0, 5, 5, 0, 0}, false, {}},   // source right edge negative
      {{10, 10}, {10, 10}, {-5, 0, 5, 5, 0, 0}, false, {}},   // source right edge at 0
      {{10, 10}, {10, 10}, {0, 0, 5, 5, 8, 0}, true, {0, 0, 2, 5, 8, 0}},
      // Sums past the int range neither wrap nor overflow: the pixels land far right.
      {{100, 100}, {2000000000, 10}, {-1000000000, 0, 1000000050, 5, 1900000000, 0}, false, {}},
      {{2147483647, 10}, {10, 10}, {2147483600, 0, 2147483647, 5, 0, 0}, true,
       {2147483600, 0, 10, 5, 0, 0}},
  };
  for (const Case& c : cases) {
    TClipBltInfo info;
    SetClipBltInfo(&info, c.in.sx, c.in.sy, c.in.width, c.in.height, c.in.dx, c.in.dy);
    EXPECT_EQ(info, c.in);
    EXPECT_EQ(ClipBltInfo(&c.src, &c.dst, &info), c.ok) << testing::PrintToString(c.in);
    if (c.ok) {
      EXPECT_EQ(info, c.want) << testing::PrintToString(c.in);
    }
  }
}

TEST(ClipFill, Table) {
  const TClipSize size{8, 8};
  struct Case {
    TClipFillInfo in;
    bool ok;
    TClipFillInfo want;
  } cases[] = {
      {{-5, -5, 10, 10}, true, {0, 0, 5, 5}},
      {{8, 0, 1, 1}, false, {8, 0, 1, 1}},
      {{0, 8, 1, 1}, false, {0, 8, 1, 1}},
      {{2, 3, 10, 10}, true, {2, 3, 6, 5}},
      {{-3, 7, 4, 4}, true, {0, 7, 1, 1}},
      {{0, 0, 8, 8}, true, {0, 0, 8, 8}},
      {{0, 0, 0, 5}, false, {0, 0, 0, 5}},
      {{0, 0, 5, -1}, false, {0, 0, 5, -1}},
      {{-10, 0, 10, 5}, false, {-10, 0, 10, 5}},  // ends at 0
      {{-2147483647, 0, 2147483647, 5}, false, {-2147483647, 0, 2147483647, 5}},
      {{5, 5, 2147483647, 2147483647}, true, {5, 5, 3, 3}},
  };
  for (const Case& c : cases) {
    TClipFillInfo r = c.in;
    EXPECT_EQ(ClipFillInfo(&size, &r), c.ok) << testing::PrintToString(c.in);
    EXPECT_EQ(r, c.want) << testing::PrintToString(c.in);  // a refusal leaves it unchanged
  }
}

TEST(ClipBltStr, Table) {
  struct Case {
    TClipSize src, dst;
    TClipBltStrInfo in;  // steps ignored
    bool ok;
    TClipBltStrInfo want;
  } cases[] = {
      // Halving: two source pixels per destination pixel.
      {{100, 100}, {50, 50}, {0, 0, 100, 100, 0, 0, 50, 50}, true, {0, 0, 100, 100, 0, 0, 50, 50, 2, 2}},
      // Destination left cut: the source start moves by the step.
      {{100, 100}, {50, 50}, {0, 0, 100, 100, -10, 0, 50, 50}, true,
       {20, 0, 80, 100, 0, 0, 40, 50, 2, 2}},
      // Source left cut: the destination start moves instead.
      {{100, 100}, {50, 50}, {-20, 0, 100, 100, 0, 0, 50, 50}, true,
       {0, 0, 100, 100, 10, 0, 40, 50, 2, 2}},
      // Fractional destination start: the source backs up to the whole pixel.
      {{100, 100}, {50, 50}, {10, 0, 40, 40, 2.5, 0, 20, 20}, true,
       {9, 0, 40, 40, 2.5, 0, 20, 20, 2, 2}},
      {{100, 100}, {50, 50}, {0, 0, 40, 40, 2.5, 0, 20, 20}, true,
       {0, 0, 40, 40, 2.5, 0, 20, 20, 2, 2}},
      // Source right overrun shortens the destination.
      {{100, 100}, {200, 200}, {80, 0, 40, 40, 0, 0, 40, 40}, true,
       {80, 0, 40, 40, 0, 0, 20, 40, 1, 1}},
      // Destination right and bottom; widths round up.
      {{100, 100}, {50, 30}, {0, 0, 25, 20, 40, 25, 12.5, 10}, true,
       {0, 0, 25, 20, 40, 25, 10, 5, 2, 2}},
      {{100, 100}, {50, 50}, {0, 0, 25, 25, 0, 0, 12.5, 12.5}, true,
       {0, 0, 25, 25, 0, 0, 13, 13, 2, 2}},
      {{100, 100}, {50, 50}, {0, 0, 100, 100, 0, 0, 0, 50}, false, {}},
      {{100, 100}, {50, 50}, {0, 0, 100, 100, 50, 0, 10, 10}, false, {}},
      {{100, 100}, {50, 50}, {0, 0, 100, 100, 0, -60, 10, 50}, false, {}},
      {{100, 100}, {50, 50}, {0, 0, 0, 100, 0, 0, 10, 10}, false, {}},
  };
  for (const Case& c : cases) {
    TClipBltStrInfo info = c.in;
    const bool ok = ClipBltStrInfo(&c.src, &c.dst, &info);
    ASSERT_EQ(ok, c.ok) << c.in.sx << " " << c.in.dx << " " << c.in.dw;
    if (!ok) continue;
    const double got[] = {info.sx, info.sy, info.sw, info.sh, info.dx, info.dy, info.dw, info.dh, info.stepX, info.stepY};
    const double want[] = {c.want.sx, c.want.sy, c.want.sw, c.want.sh, c.want.dx, c.want.dy, c.want.dw, c.want.dh, c.want.stepX, c.want.stepY};
    for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(got[i], want[i]) << "field " << i << " of case dx " << c.in.dx;
  }
}

struct LineCase {
  double x1, y1, x2, y2;
  bool ok;
  double wx1, wy1, wx2, wy2;  // checked when ok
  bool swapped = false, xMajor = true;
};

void ExpectLine(const LineCase& c, double x1, double y1, double x2, double y2) {
  EXPECT_NEAR(x1, c.wx1, 1e-12) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
  EXPECT_NEAR(y1, c.wy1, 1e-12) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
  EXPECT_NEAR(x2, c.wx2, 1e-12) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
  EXPECT_NEAR(y2, c.wy2, 1e-12) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
}

TEST(ClipLine, MajorAxisOnly) {
  const NRECT rect(0, 0, 10, 10);
  const LineCase cases[] = {
      {-10, 5, 20, 6, true, 0, 5 + 1.0 / 3, 10, 6 - 1.0 / 3, false, true},
      {20, 6, -10, 5, true, 0, 5 + 1.0 / 3, 10, 6 - 1.0 / 3, true, true},
      {-5, -3, 15, 2, true, 0, -1.75, 10, 0.75, false, true},  // minor axis stays outside
      {5, -10, 6, 20, true, 5 + 1.0 / 3, 0, 6 - 1.0 / 3, 10, false, false},
      {6, 20, 5, -10, true, 5 + 1.0 / 3, 0, 6 - 1.0 / 3, 10, true, false},
      {0, 0, 4, 4, true, 0, 0, 4, 4, false, false},  // |dx| = |dy| is y-major
      {4, 4, 0, 0, true, 0, 0, 4, 4, true, false},
      {3, 3, 3, 3, true, 3, 3, 3, 3, false, false},
      {10, 0, 10, 5, true, 10, 0, 10, 5, false, false},  // on the right edge: not outside
      {1, -5, 2, -1, false, 0, 0, 0, 0},
      {1, 11, 2, 15, false, 0, 0, 0, 0},
      {-3, 1, -1, 5, false, 0, 0, 0, 0},
      {11, 0, 12, 5, false, 0, 0, 0, 0},
  };
  for (const LineCase& c : cases) {
    double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    bool swapped = true, xMajor = false;
    ASSERT_EQ(ClipLine(x1, y1, x2, y2, &rect, &swapped, &xMajor), c.ok)
        << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    if (!c.ok) continue;
    ExpectLine(c, x1, y1, x2, y2);
    EXPECT_EQ(swapped, c.swapped) << c.x1 << "," << c.y1;
    EXPECT_EQ(xMajor, c.xMajor) << c.x1 << "," << c.y1;

    double a = c.x1, b = c.y1, d = c.x2, e = c.y2;
    EXPECT_TRUE(ClipLine(a, b, d, e, &rect));
    ExpectLine(c, a, b, d, e);
  }
  // A rectangle away from the origin.
  const NRECT off(100, 50, 20, 10);
  double x1 = 90, y1 = 52, x2 = 130, y2 = 56;
  EXPECT_TRUE(ClipLine(x1, y1, x2, y2, &off));
  ExpectLine({0, 0, 0, 0, true, 100, 53, 120, 55}, x1, y1, x2, y2);
}

TEST(ClipLine2, AllFourEdges) {
  const NRECT rect(0, 0, 10, 10);
  const LineCase cases[] = {
      {1, 1, 8, 9, true, 1, 1, 8, 9},                     // inside: unchanged
      {9.9, 0.5, 0.2, 9.7, true, 9.9, 0.5, 0.2, 9.7},
      {-5, 3, 3, -5, false, 0, 0, 0, 0},                  // passes outside the corner
      {16, 5, 5, 16, false, 0, 0, 0, 0},                  // beyond the opposite corner
      {-5, 5, 15, 5, true, 0, 5, 10, 5},
      {-5, -5, 15, 15, true, 0, 0, 10, 10},
      {15, 15, -5, -5, true, 10, 10, 0, 0},
      {3, -10, 5, 20, true, 3 + 2.0 / 3, 0, 4 + 1.0 / 3, 10},
      {-4, 2, 4, 6, true, 0, 4, 4, 6},                     // one end inside
      {10, -5, 10, 20, false, 0, 0, 0, 0},                // collapses onto the right edge
      {-5, 10, 20, 10, false, 0, 0, 0, 0},                // along the bottom edge
      {-1, -1, -2, -5, false, 0, 0, 0, 0},                // wholly outside
  };
  for (const LineCase& c : cases) {
    double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    ASSERT_EQ(ClipLine2(x1, y1, x2, y2, &rect), c.ok)
        << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    if (c.ok) ExpectLine(c, x1, y1, x2, y2);
  }
}

TEST(ClipLine2, HugeCoordinatesStayDefined) {
  const NRECT rect(0, 0, 10, 10);
  double x1 = -1e300, y1 = 5, x2 = 1e300, y2 = 5;
  EXPECT_TRUE(ClipLine2(x1, y1, x2, y2, &rect));
  EXPECT_EQ(x1, 0);
  EXPECT_EQ(x2, 10);
  EXPECT_EQ(y1, 5);
}

}  // namespace
}  // namespace kelm
