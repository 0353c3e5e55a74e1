/*
 * Checks the rectangle arithmetic in two ways: tables of hand-worked cases with exact expected
 * values, and seeded random rectangles compared with sets of the pixels they cover. PixelsOf and
 * BoundOf form the slow, obvious model for the second way, turning a rectangle into pixels and
 * pixels back into a bounding box. Integer rectangles are half-open, so Right() and Bottom() lie
 * one past the last pixel, while FRECT holds real coordinates and counts points, not pixels. The
 * tests share no mutable state and can run in any order.
 */
#include "kelm/base/rect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace kelm {

// Internal linkage: other test files of this executable may print rectangles too.
static void PrintTo(const NRECT& r, std::ostream* os) {
  *os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

namespace {

using Pixels = std::set<std::pair<int, int>>;

// The loops stop before Right() and Bottom(), so a rectangle with a zero or negative side gives an
// empty set, whatever its position. Cost grows with the area, so this suits only the small
// rectangles used here.
Pixels PixelsOf(const NRECT& r) {
  Pixels p;
  for (int y = r.y; y < r.Bottom(); ++y)
    for (int x = r.x; x < r.Right(); ++x) p.insert({x, y});
  return p;
}

// Bounding box of a pixel set, null for the empty set.
NRECT BoundOf(const Pixels& p) {
  if (p.empty()) return NRECT();
  int x0 = p.begin()->first, x1 = x0, y0 = p.begin()->second, y1 = y0;
  for (auto [x, y] : p) {
    x0 = std::min(x0, x), x1 = std::max(x1, x);
    y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  // The maxima are pixels that belong to the set, so each extent needs the + 1: pixels 3 to 7 make
  // a width of 5.
  return NRECT(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

// Both edges are divided, the near one rounded down and the far one up, and the width is their
// difference. With x 100, width 300 and cells of 128, the left edge falls in cell 0 and the right
// edge 400 rounds up to 4, giving 4 cells. Dividing the width alone would give 3.
TEST(NRect, AlignDivGivesTheCellRange) {
  struct Case {
    NRECT in;
    int n;
    NRECT want;
  } cases[] = {
      {{100, 200, 300, 50}, 128, {0, 1, 4, 1}},
      {{-1, -1, 2, 2}, 128, {-1, -1, 2, 2}},
      {{0, 0, 128, 128}, 128, {0, 0, 1, 1}},
      {{0, 0, 129, 128}, 128, {0, 0, 2, 1}},
      {{127, 128, 1, 1}, 128, {0, 1, 1, 1}},
      {{-128, -256, 128, 1}, 128, {-1, -2, 1, 1}},
      {{}, 128, {}},
  };
  for (const Case& c : cases) {
    NRECT r = c.in;
    r.AlignDiv(c.n);
    // PrintToString finds PrintTo by argument-dependent lookup, which is why that function sits
    // directly in kelm beside NRECT and not in the unnamed namespace.
    EXPECT_EQ(r, c.want) << testing::PrintToString(c.in);
  }
}

TEST(NRect, AlignRoundsOutwardWithTrueFloor) {
  NRECT r(-5, 3, 10, 10);
  // The far edge is rounded separately from the near one: x runs from -5 to 5, which widens to -8
  // and 8, hence width 16. C++ division truncates toward zero and would put the left edge at -4,
  // leaving column -5 uncovered.
  r.Align(4);
  EXPECT_EQ(r, NRECT(-8, 0, 16, 16));
  r.Set(5, -7, 3, 3);
  r.Align(4, 8);
  EXPECT_EQ(r, NRECT(4, -8, 4, 8));

  // For a value that is not a multiple, the expected size is the value truncated toward zero to a
  // multiple, plus one step. So 5 gives 4 + 4 = 8, -5 gives -4 + 4 = 0 and -1 gives 0 + 4 = 4.
  // Exact multiples stay as they are, -8 included.
  struct Case {
    int v, n, floor, size;
  } cases[] = {
      {-5, 4, -8, 0}, {-8, 4, -8, -8}, {-1, 4, -4, 4}, {0, 4, 0, 0},
      {5, 4, 4, 8},   {8, 4, 8, 8},    {13, 4, 12, 16}, {1, 128, 0, 128},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NRECT::PosAlign(c.v, c.n), c.floor) << c.v << " / " << c.n;
    EXPECT_EQ(NRECT::SizeAlign(c.v, c.n), c.size) << c.v << " / " << c.n;
  }
}

// A grid of zero or less must act as no grid at all. Without that guard a zero grid would reach an
// integer division by zero, which is undefined behaviour.
TEST(NRect, NonPositiveGridLeavesValuesAlone) {
  NRECT r(-5, 3, 10, 10);
  r.Align(0);
  r.AlignDiv(-4);
  r.Div(0);
  EXPECT_EQ(r, NRECT(-5, 3, 10, 10));
  EXPECT_EQ(NRECT::PosAlign(-5, 0), -5);
  EXPECT_EQ(NRECT::SizeAlign(7, -2), 7);
}

TEST(NRect, MulDivExtendMove) {
  NRECT r(-3, 5, 7, 9);
  r.Div(2);
  EXPECT_EQ(r, NRECT(-1, 2, 3, 4));  // truncates toward zero
  r.Mul(3);
  EXPECT_EQ(r, NRECT(-3, 6, 9, 12));

  // A null rectangle has no place to grow from, so Extend must leave it null. Otherwise it would
  // become a real 4 by 4 rectangle around the origin.
  NRECT n;
  n.Extend(2, 2);
  EXPECT_TRUE(n.IsNull());
  NRECT e(10, 10, 5, 5);
  e.Extend(2, 2);
  EXPECT_EQ(e, NRECT(8, 8, 9, 9));
  // A negative amount shrinks: x moves from 8 to 9 and the width drops by 2, one for each side.
  e.Extend(-1, 0);
  EXPECT_EQ(e, NRECT(9, 8, 7, 9));

  NRECT m(&e, -9, 1);
  EXPECT_EQ(m, NRECT(0, 9, 7, 9));
  m.Move(1, -9);
  EXPECT_EQ(m, NRECT(1, 0, 7, 9));
}

// Null means all four fields are zero, not merely that the area is empty: (1, 0, 0, 0) covers
// nothing and still is not null. Same compares the size and also requires the origin at (0, 0).
TEST(NRect, NullIsOnlyAllZero) {
  EXPECT_TRUE(NRECT().IsNull());
  EXPECT_FALSE(NRECT(1, 0, 0, 0).IsNull());
  EXPECT_FALSE(NRECT(0, 0, 0, 1).IsNull());
  NRECT r(4, 5);
  EXPECT_EQ(r, NRECT(0, 0, 4, 5));
  EXPECT_TRUE(r.Same(4, 5));
  EXPECT_FALSE(NRECT(1, 0, 4, 5).Same(4, 5));
  r.SetNull();
  EXPECT_TRUE(r.IsNull());
}

TEST(NRect, AndTable) {
  struct Case {
    NRECT a, b, want;
  } cases[] = {
      {{0, 0, 10, 10}, {10, 0, 5, 5}, {}},  // touching edges
      {{0, 0, 10, 10}, {0, 10, 5, 5}, {}},
      {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
      {{0, 0, 10, 10}, {2, 2, 3, 3}, {2, 2, 3, 3}},
      {{2, 2, 3, 3}, {0, 0, 10, 10}, {2, 2, 3, 3}},
      {{0, 0, 10, 10}, {0, 0, 10, 10}, {0, 0, 10, 10}},
      {{0, 0, 10, 10}, {20, 20, 5, 5}, {}},
      {{-5, -5, 10, 10}, {-10, 0, 8, 20}, {-5, 0, 3, 5}},
      {{0, 0, 10, 10}, {3, 3, 0, 4}, {}},  // zero width gives null, not a zero-width rectangle
      {{}, {0, 0, 10, 10}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NRECT::And(&c.a, &c.b), c.want)
        << testing::PrintToString(c.a) << " & " << testing::PrintToString(c.b);
    // Swapping the operands must not change the intersection.
    EXPECT_EQ(NRECT::And(&c.b, &c.a), c.want);
  }
}

// The output is also an input here, so the edges must be worked out before any field is stored. If
// x became 5 first, the old right edge would be read as 5 + 10 = 15 instead of 10, and the width
// would come out as 10 instead of 5.
TEST(NRect, GetAndIntoAnOperand) {
  const NRECT other(5, 5, 10, 10);
  NRECT r(0, 0, 10, 10);
  r.GetAnd(&r, &other);
  EXPECT_EQ(r, NRECT(5, 5, 5, 5));

  r.Set(0, 0, 10, 10);
  r.GetAnd(&other, &r);
  EXPECT_EQ(r, NRECT(5, 5, 5, 5));

  r.Set(3, 4, 5, 6);
  r.GetAnd(&r, &r);
  EXPECT_EQ(r, NRECT(3, 4, 5, 6));

  r.Set(0, 0, 5, 5);
  r.GetAnd(&r, &other);
  EXPECT_TRUE(r.IsNull());
}

// A null operand is skipped on either side. Treating it as a rectangle at the origin would stretch
// (2, 3, 4, 5) back to (0, 0).
TEST(NRect, AddTable) {
  const NRECT some(2, 3, 4, 5);
  NRECT r = some;
  NRECT null;
  r.Add(&null);
  EXPECT_EQ(r, some);
  null.Add(&some);
  EXPECT_EQ(null, some);

  struct Case {
    NRECT a, b, want;
  } cases[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, {0, 0, 15, 15}},
      {{5, 5, 10, 10}, {0, 0, 2, 2}, {0, 0, 15, 15}},
      {{0, 0, 10, 10}, {2, 2, 3, 3}, {0, 0, 10, 10}},
      {{-4, 0, 2, 2}, {10, -3, 1, 1}, {-4, -3, 15, 5}},
  };
  for (const Case& c : cases) {
    NRECT t = c.a;
    t.Add(&c.b);
    EXPECT_EQ(t, c.want);
  }
}

// The point stands for a whole pixel, so the first one gives a 1 by 1 rectangle, and adding (5, 5)
// moves the right edge to 6. Adding (-2, 3) then keeps that edge and moves the left one, for a
// width of 6 + 2 = 8.
TEST(NRect, AddPointIsAddingAPixel) {
  NRECT r;
  r.Add(0, 0);
  EXPECT_EQ(r, NRECT(0, 0, 1, 1));
  r.Add(5, 5);
  EXPECT_EQ(r, NRECT(0, 0, 6, 6));
  r.Add(-2, 3);
  EXPECT_EQ(r, NRECT(-2, 0, 8, 6));
  r.Add(5, 5);  // already inside
  EXPECT_EQ(r, NRECT(-2, 0, 8, 6));
}

// Small random rectangles against the sets of pixels they cover: catches off-by-one edges.
TEST(NRect, AndAndAddMatchPixelSets) {
  // The seed fixes the engine's numbers, but the distribution's algorithm and the evaluation order
  // of the constructor arguments below are up to the implementation. The same iteration can
  // therefore hold different rectangles under another compiler or library.
  std::mt19937 rng(20261214);
  std::uniform_int_distribution<int> pos(-8, 8), size(0, 6), coin(0, 9);
  auto random_rect = [&](int minSize) {
    if (coin(rng) == 0) return NRECT();
    return NRECT(pos(rng), pos(rng), std::max(minSize, size(rng)), std::max(minSize, size(rng)));
  };
  for (int i = 0; i < 3000; ++i) {
    const NRECT a = random_rect(0), b = random_rect(0);
    const NRECT got = NRECT::And(&a, &b);
    Pixels want;
    for (auto p : PixelsOf(a))
      if (b.Inside(p.first, p.second)) want.insert(p);
    // An empty result must be the null rectangle itself. Comparing pixel sets would also accept
    // something like (3, 3, 0, 4), which covers nothing but is not null.
    if (want.empty()) {
      EXPECT_TRUE(got.IsNull()) << testing::PrintToString(a) << " & " << testing::PrintToString(b);
    } else {
      EXPECT_EQ(PixelsOf(got), want) << testing::PrintToString(a) << " & " << testing::PrintToString(b);
    }

    // Union of rectangles that cover pixels; null ones are skipped.
    const NRECT c = random_rect(1), d = random_rect(1);
    NRECT u = c;
    u.Add(&d);
    Pixels all = PixelsOf(c);
    for (auto p : PixelsOf(d)) all.insert(p);
    EXPECT_EQ(u, BoundOf(all)) << testing::PrintToString(c) << " | " << testing::PrintToString(d);

    const int px = pos(rng), py = pos(rng);
    NRECT v = c;
    v.Add(px, py);
    Pixels withPoint = PixelsOf(c);
    withPoint.insert({px, py});
    EXPECT_EQ(v, BoundOf(withPoint)) << testing::PrintToString(c) << " + " << px << "," << py;
  }
}

TEST(NRect, InsideExcludesRightAndBottom) {
  const NRECT r(3, 4, 5, 6);
  EXPECT_TRUE(r.Inside(3, 4));
  EXPECT_TRUE(r.Inside(7, 9));
  EXPECT_FALSE(r.Inside(8, 4));
  EXPECT_FALSE(r.Inside(3, 10));
  EXPECT_FALSE(r.Inside(2, 4));

  // For rectangles, shared edges count as inside, so a rectangle contains an equal one. The last
  // one fails because its right edge, 4 + 5 = 9, passes 8.
  const NRECT same(3, 4, 5, 6), inner(4, 5, 1, 1), out(4, 5, 5, 1);
  EXPECT_TRUE(r.Inside(&same));
  EXPECT_TRUE(r.Inside(&inner));
  EXPECT_FALSE(r.Inside(&out));
}

TEST(NRect, AdjacentIsOneSided) {
  const NRECT a(0, 0, 10, 10);
  struct Case {
    NRECT r;
    bool want;
  } cases[] = {
      {{10, 2, 5, 5}, true},    // right, span inside
      {{-5, 2, 5, 5}, true},    // left
      {{2, -5, 5, 5}, true},    // above
      {{2, 10, 5, 5}, true},    // below
      {{0, 10, 10, 5}, true},   // equal spans
      {{5, 10, 10, 5}, true},   // starts inside
      {{10, 10, 5, 5}, false},  // corner only
      {{12, 2, 5, 5}, false},   // gap
      {{10, -5, 5, 20}, false},  // r's span encloses a's
  };
  for (const Case& c : cases) EXPECT_EQ(a.Adjacent(&c.r), c.want) << testing::PrintToString(c.r);
  // The last table case with the roles swapped: the shorter span lies within the longer one, so
  // the answer turns to true. Callers that want a symmetric answer have to ask both ways.
  const NRECT big(10, -5, 5, 20);
  EXPECT_TRUE(big.Adjacent(&a));

  EXPECT_TRUE(NRECT::OverwrapEdge(10, 0, 5, 20));  // ends are ordered first
  EXPECT_TRUE(NRECT::OverwrapEdge(0, 10, 10, 0));
  EXPECT_FALSE(NRECT::OverwrapEdge(0, 10, 10, 20));
  EXPECT_FALSE(NRECT::OverwrapEdge(0, 10, -5, 15));
}

TEST(NRect, SizeCentreAdjust) {
  EXPECT_EQ(NRECT(1, 2, 3, 4).Size(), 12);
  // The product wraps to 32 bits rather than overflowing.
  EXPECT_EQ(NRECT(0, 0, 65536, 65536).Size(), 0);
  // 65536 * 32769 is 2147549184, and subtracting 2^32 leaves -2147418112. A large rectangle can
  // thus report a negative or zero size.
  EXPECT_EQ(NRECT(0, 0, 65536, 32769).Size(), -2147418112);
  EXPECT_DOUBLE_EQ(NRECT(1, 2, 3, 4).CenterX(), 2.5);
  EXPECT_DOUBLE_EQ(NRECT(1, 2, 3, 4).CenterY(), 4.0);
  EXPECT_EQ(NRECT(1, 2, 3, 4).Right(), 4);
  EXPECT_EQ(NRECT(1, 2, 3, 4).Bottom(), 6);

  int x = 10, y = 10, w = -4, h = -6;
  NRECT::Adjust(x, y, w, h);
  EXPECT_EQ(NRECT(x, y, w, h), NRECT(6, 4, 4, 6));
  // A second call changes nothing, since the sides are already positive.
  NRECT::Adjust(x, y, w, h);
  EXPECT_EQ(NRECT(x, y, w, h), NRECT(6, 4, 4, 6));
}

// The wider ratio decides which side fills the box. A 2000 by 1000 source has ratio 2 against the
// square box's 1, so the width stays 112 and the height is 112 / 2 = 56. Fractions are cut off:
// 100 / 3 gives 33.
TEST(FitRect, KeepsTheSourceRatio) {
  struct Case {
    int bw, bh, sw, sh;
    NRECT want;
  } cases[] = {
      {112, 112, 2000, 1000, {0, 0, 112, 56}},
      {112, 112, 1000, 2000, {0, 0, 56, 112}},
      {100, 50, 200, 100, {0, 0, 100, 50}},  // same ratio
      {100, 50, 10, 0, {0, 0, 50, 50}},       // zero source height: ratio 1
      {100, 0, 10, 20, {0, 0, 0, 0}},         // zero box height: ratio 1
      {100, 100, 3, 1, {0, 0, 100, 33}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitRect(c.bw, c.bh, c.sw, c.sh), c.want) << c.bw << "x" << c.bh << " " << c.sw << "x" << c.sh;
    // Starts with non-zero fields so that one the overload failed to write would show.
    NRECT out(1, 2, 3, 4);
    FitRect(c.bw, c.bh, c.sw, c.sh, &out);
    EXPECT_EQ(out, c.want);
  }
  // Degenerate source ratios stay defined.
  EXPECT_EQ(FitRect(0, 10, 0, 5), NRECT(0, 0, 0, 0));
  // The source ratio is 0, so the height is -1 over 0, minus infinity in floating point.
  // Converting that straight to int is undefined behaviour, so the result is pinned to the lowest
  // int.
  EXPECT_EQ(FitRect(-1, 1, 0, 5).height, std::numeric_limits<int>::min());
}

// The box around a turned rectangle is w|cos| + h|sin| wide and w|sin| + h|cos| high, so the
// position plays no part. At 45 degrees both come to (100 + 50) / sqrt(2), about 106.07.
TEST(MinRotRect, BoundsTheTurnedExtent) {
  const NRECT r(7, 9, 100, 50);
  double w = -1, h = -1;
  MinRotRect(&r, 0, &w, &h);
  EXPECT_DOUBLE_EQ(w, 100);
  EXPECT_DOUBLE_EQ(h, 50);
  MinRotRect(&r, std::numbers::pi / 2, &w, &h);
  EXPECT_NEAR(w, 50, 1e-9);
  EXPECT_NEAR(h, 100, 1e-9);
  MinRotRect(&r, std::numbers::pi / 4, &w, &h);
  EXPECT_NEAR(w, 150 / std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(h, 150 / std::sqrt(2.0), 1e-9);
  const NRECT empty;
  MinRotRect(&empty, 1.0, &w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

TEST(DifRect, CasesAndPieces) {
  const NRECT a(0, 0, 10, 10);
  // The code tells how b lies against a: 0 for a null b, 1 equal, 2 apart, 3 b within a, 4 two
  // corners inside, 5 one corner, 6 an overlap with no corner inside, 7 b covering a. Only the
  // equal case returns false. For codes 0, 2, 3 and 7 the single piece is a itself. With two
  // corners inside, one strip spans a's full side and two shorter ones flank b, so the pieces do
  // not overlap.
  struct Case {
    NRECT b;
    bool result;
    int code;
    std::vector<NRECT> pieces;
  } cases[] = {
      {{}, true, 0, {a}},
      {a, false, 1, {}},
      {{20, 0, 5, 5}, true, 2, {a}},
      {{2, 2, 3, 3}, true, 3, {a}},
      // Two neighbouring corners inside.
      {{2, 2, 6, 20}, true, 4, {{0, 0, 10, 2}, {0, 2, 2, 8}, {8, 2, 2, 8}}},
      {{2, -10, 6, 15}, true, 4, {{0, 5, 10, 5}, {0, 0, 2, 5}, {8, 0, 2, 5}}},
      {{3, 2, 20, 5}, true, 4, {{0, 0, 3, 10}, {3, 0, 7, 2}, {3, 7, 7, 3}}},
      {{-10, 2, 15, 5}, true, 4, {{5, 0, 5, 10}, {0, 0, 5, 2}, {0, 7, 5, 3}}},
      // One corner inside.
      {{5, -5, 10, 10}, true, 5, {{0, 5, 10, 5}, {0, 0, 5, 5}}},
      {{4, 6, 10, 10}, true, 5, {{0, 0, 10, 6}, {0, 6, 4, 4}}},
      {{-4, 6, 10, 10}, true, 5, {{0, 0, 10, 6}, {6, 6, 4, 4}}},
      {{-4, -4, 10, 10}, true, 5, {{0, 6, 10, 4}, {6, 0, 4, 6}}},
      // No corner inside, b covering three sides.
      {{-5, 4, 20, 10}, true, 6, {{0, 0, 10, 4}}},
      {{-5, -5, 20, 10}, true, 6, {{0, 5, 10, 5}}},
      {{4, -5, 10, 20}, true, 6, {{0, 0, 4, 10}}},
      {{-5, -5, 10, 20}, true, 6, {{5, 0, 5, 10}}},
      // Band across a: only the first strip with positive extent.
      {{-5, 3, 20, 4}, true, 6, {{0, 0, 10, 3}}},
      {{3, -5, 4, 20}, true, 6, {{0, 0, 3, 10}}},
      // Touching a's bottom edge from below: the top strip is all of a.
      {{-5, 10, 20, 5}, true, 6, {{0, 0, 10, 10}}},
      // b covers a.
      {{-5, -5, 20, 20}, true, 7, {a}},
  };
  for (const Case& c : cases) {
    std::vector<NRECT> out = {NRECT(99, 99, 1, 1)};  // pieces are appended
    int code = -1;
    EXPECT_EQ(DifRect(&a, &c.b, out, &code), c.result) << testing::PrintToString(c.b);
    EXPECT_EQ(code, c.code) << testing::PrintToString(c.b);
    std::vector<NRECT> want = {NRECT(99, 99, 1, 1)};
    want.insert(want.end(), c.pieces.begin(), c.pieces.end());
    EXPECT_EQ(out, want) << testing::PrintToString(c.b);
  }
}

// The pieces stay inside a and cover a outside b, except where b crosses a as a band.
TEST(DifRect, PiecesCoverTheDifference) {
  std::mt19937 rng(1214);
  std::uniform_int_distribution<int> pos(-6, 6), size(1, 8);
  for (int i = 0; i < 3000; ++i) {
    const NRECT a(pos(rng), pos(rng), size(rng), size(rng));
    const NRECT b(pos(rng), pos(rng), size(rng), size(rng));
    std::vector<NRECT> out;
    int code = -1;
    DifRect(&a, &b, out, &code);
    Pixels covered;
    for (const NRECT& p : out) {
      // PixelsOf turns a negative side into an empty set, which would hide a bad piece, so the
      // sign is checked first. Zero is allowed.
      ASSERT_GE(p.width, 0);
      ASSERT_GE(p.height, 0);
      for (auto q : PixelsOf(p)) covered.insert(q);
    }
    const Pixels inA = PixelsOf(a);
    for (auto q : covered) EXPECT_TRUE(inA.count(q)) << testing::PrintToString(b);
    // Counts the sides on which a sticks out past b. With b at y 3 to 7 across an a of y 0 to 10,
    // both top and bottom stick out, so reach is 2 and one strip cannot cover the rest. With reach
    // 1 the single strip must cover it, and the check below applies.
    const int reach = (a.y < b.y) + (a.Bottom() > b.Bottom()) + (a.x < b.x) + (a.Right() > b.Right());
    if (code == 6 && reach >= 2) continue;  // band: one strip only
    for (auto q : inA) {
      if (!b.Inside(q.first, q.second)) {
        EXPECT_TRUE(covered.count(q)) << testing::PrintToString(a) << " - " << testing::PrintToString(b);
      }
    }
  }
}

TEST(FRect, GrowsPointByPoint) {
  FRECT r;
  EXPECT_TRUE(r.IsNull());
  r.Add(2.5, 3);
  EXPECT_FALSE(r.IsNull());
  EXPECT_EQ(r.x, 2.5);
  EXPECT_EQ(r.y, 3);
  EXPECT_EQ(r.width, 0);
  EXPECT_EQ(r.height, 0);
  r.Add(1, 5.5);
  r.Add(4, 4);
  EXPECT_EQ(r.Left(), 1);
  EXPECT_EQ(r.Top(), 3);
  EXPECT_EQ(r.Right(), 4);
  EXPECT_EQ(r.Bottom(), 5.5);
  r.SetNull();
  EXPECT_TRUE(r.IsNull());
  // Null is marked by a negative extent, not by zeros. A zero-sized FRECT is a valid single point,
  // as after the first Add above.
  EXPECT_TRUE(FRECT(0, 0, 0, -0.5).IsNull());
  EXPECT_FALSE(FRECT(0, 0, 0, 0).IsNull());
}

TEST(NRects, ListAndBound) {
  NRECTS list;
  EXPECT_TRUE(list.IsNull());
  list.Add(NRECT());
  EXPECT_TRUE(list.Rects().empty());
  list.Add(NRECT(0, 0, 10, 10));
  const NRECT r2(100, 100, 10, 10);
  list.Add(&r2);
  EXPECT_EQ(list.rect, NRECT(0, 0, 110, 110));
  EXPECT_EQ(list.Rects(), (std::vector<NRECT>{{0, 0, 10, 10}, {100, 100, 10, 10}}));
  // Gives the bounding box clipped to an area of that size at the origin: the width 110 is cut to
  // 50, while the height 110 already fits in 200.
  EXPECT_EQ(list.Rect(50, 200), NRECT(0, 0, 50, 110));

  NRECTS other;
  other.Add(NRECT(-5, 0, 1, 1));
  list.Add(other);
  EXPECT_EQ(list.rects.size(), 3u);
  EXPECT_EQ(list.rect, NRECT(-5, 0, 115, 110));

  // The list is read and grown at once. Appending may reallocate the vector and moves its end, so
  // the source must be fixed beforehand for exactly three entries to be added.
  list.Add(list);  // doubling itself
  EXPECT_EQ(list.rects.size(), 6u);
  EXPECT_EQ(list.rects[5], NRECT(-5, 0, 1, 1));

  list.SetNull();
  EXPECT_TRUE(list.IsNull());
  EXPECT_TRUE(list.rects.empty());
}

TEST(NRects, RectsPerCell) {
  NRECTS list;
  list.Add(NRECT(0, 0, 10, 10));
  list.Add(NRECT(100, 100, 10, 10));
  list.Add(NRECT(120, 5, 20, 20));
  list.Add(NRECT(250, 250, 20, 20));
  // Each rectangle is clipped to the cells it touches, and a cell yields the bound of its parts.
  // (120, 5, 20, 20) is split at x = 128: its left 8 columns stretch the first cell's bound to
  // 128, and the other 12 form the second. The last is cut at 256 to 6 by 6, and the cell without
  // rectangles yields nothing.
  const std::vector<NRECT> want = {{0, 0, 128, 110}, {128, 5, 12, 20}, {250, 250, 6, 6}};
  EXPECT_EQ(list.Rects(256, 256, 128, 128), want);
  // A partial last cell is clipped to the area.
  EXPECT_EQ(list.Rects(130, 130, 128, 128),
            (std::vector<NRECT>{{0, 0, 128, 110}, {128, 5, 2, 20}}));
  // A zero cell size or a zero area gives an empty list, which also keeps the cell size from being
  // used as a zero divisor.
  EXPECT_TRUE(list.Rects(256, 256, 0, 128).empty());
  EXPECT_TRUE(list.Rects(0, 256, 128, 128).empty());
}

}  // namespace
}  // namespace kelm
