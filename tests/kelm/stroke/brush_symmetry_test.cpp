// Brush symmetry: rotate copies against Qt's QTransform, line and tile copies as tables of
// worked values, copy counts and the layer-offset mapping.
#include "kelm/stroke/brush_symmetry.h"

#include <gtest/gtest.h>

#include <QPointF>
#include <QTransform>

#include <cmath>
#include <vector>

namespace kelm {
namespace {

using BrushSymmetryV = CVector2<double>;

BrushSymmetryV Map(const CDizovBrushSymmetry& s, BrushSymmetryV p, int copy, int w, int h,
                   BrushSymmetryV start = {}) {
  s.Apply(p.x, p.y, copy, w, h, start);
  return p;
}

TEST(BrushSymmetry, Defaults) {
  CDizovBrushSymmetry s;
  EXPECT_TRUE(s.TypeNone());
  EXPECT_EQ(s.LineType(), 0);
  EXPECT_EQ(s.RotateNum(), 2);
  EXPECT_FALSE(s.RotateMirror());
  EXPECT_EQ(s.TileNumX(), 2);
  EXPECT_EQ(s.TileNumY(), 2);
  EXPECT_FALSE(s.HalfDrop());
  EXPECT_EQ(s.CenterOfs(), BrushSymmetryV(0, 0));
  EXPECT_EQ(s.LineAxis().x2, 100);
  EXPECT_TRUE(s.OffsetEnabled());
  EXPECT_EQ(s.StrokeNum(), 1);
  EXPECT_EQ(Map(s, {3, 4}, 0, 10, 10), BrushSymmetryV(3, 4));
}

TEST(BrushSymmetry, StrokeNumAndTileCounts) {
  CDizovBrushSymmetry s;
  s.SetType(CDizovBrushSymmetry::TYPE_LINE);
  EXPECT_EQ(s.StrokeNum(), 2);
  s.SetType(CDizovBrushSymmetry::TYPE_ROTATE);
  EXPECT_EQ(s.StrokeNum(), 2);
  s.RotateMirror() = true;
  EXPECT_EQ(s.StrokeNum(), 4);
  s.RotateNum() = 6;
  EXPECT_EQ(s.StrokeNum(), 12);
  // A count below 1 (hand-edited settings) counts as 1, never 0 copies.
  for (int n : {0, -3}) {
    s.RotateNum() = n;
    s.RotateMirror() = false;
    EXPECT_EQ(s.StrokeNum(), 1);
    EXPECT_EQ(Map(s, {7, 9}, 0, 100, 100), BrushSymmetryV(7, 9));
    s.RotateMirror() = true;
    EXPECT_EQ(s.StrokeNum(), 2);
    const BrushSymmetryV m =
        Map(s, {60, 50}, 1, 100, 100);  // mirrored across the vertical through C
    EXPECT_NEAR(m.x, 40, 1e-9);
    EXPECT_NEAR(m.y, 50, 1e-9);
  }
  s.SetType(CDizovBrushSymmetry::TYPE_TILE);
  EXPECT_FALSE(s.OffsetEnabled());
  EXPECT_EQ(s.StrokeNum(), 16);
  s.SetTileNum(0, 40);
  EXPECT_EQ(s.TileNumX(), 1);
  EXPECT_EQ(s.TileNumY(), 16);
  EXPECT_EQ(s.StrokeNum(), 3 * 18);
  s.SetTileNum(-2, 16);
  EXPECT_EQ(s.TileNumX(), 1);
  EXPECT_EQ(s.TileNumY(), 16);
}

TEST(BrushSymmetry, LineCopies) {
  struct Row {
    int lineType;
    BrushSymmetryV centerOfs;
    BrushSymmetryV in, out;
  };
  // Canvas 1000 x 600: C = (500, 300) + centerOfs. The free axis is (0, 0)-(100, 100).
  const Row rows[] = {
      {0, {10, 0}, {100, 40}, {920, 40}},
      {0, {0, 0}, {500, 7}, {500, 7}},
      {1, {0, -20}, {30, 100}, {30, 460}},
      {2, {999, 999}, {10, 0}, {0, 10}},
      {2, {0, 0}, {50, 50}, {50, 50}},
  };
  for (const Row& r : rows) {
    CDizovBrushSymmetry s;
    s.SetType(CDizovBrushSymmetry::TYPE_LINE);
    s.LineType() = r.lineType;
    s.CenterOfs() = r.centerOfs;
    EXPECT_EQ(Map(s, r.in, 0, 1000, 600), r.in);
    const BrushSymmetryV out = Map(s, r.in, 1, 1000, 600);
    EXPECT_NEAR(out.x, r.out.x, 1e-9) << r.lineType;
    EXPECT_NEAR(out.y, r.out.y, 1e-9) << r.lineType;
  }
}

TEST(BrushSymmetry, RotateCopiesMatchQTransform) {
  const double w = 800, h = 500;
  for (int n : {2, 3, 4, 5, 7, 12}) {
    for (bool mirror : {false, true}) {
      CDizovBrushSymmetry s;
      s.SetType(CDizovBrushSymmetry::TYPE_ROTATE);
      s.RotateNum() = n;
      s.RotateMirror() = mirror;
      s.CenterOfs() = BrushSymmetryV(-30, 12.5);
      const QPointF c(w * 0.5 - 30, h * 0.5 + 12.5);
      for (const BrushSymmetryV p : {BrushSymmetryV(500, 100), BrushSymmetryV(10, 480),
                                     BrushSymmetryV(370, 262.5), BrushSymmetryV(400.25, -50)}) {
        const QPointF q(p.x, p.y);
        for (int k = 0; k < s.StrokeNum(); ++k) {
          QPointF expected;
          if (k < n) {
            expected = QTransform().translate(c.x(), c.y()).rotate(360.0 * k / n).translate(-c.x(), -c.y()).map(q);
          } else {
            // Mirror across the line through C at angle phi: the reflected angle is
            // 2 phi - a = s (k - n + 1) - pi - a, so phi = (s (k - n + 1) - pi) / 2.
            const double phi = (360.0 / n * (k - n + 1) - 180.0) / 2;
            expected = QTransform()
                           .translate(c.x(), c.y())
                           .rotate(phi)
                           .scale(1, -1)
                           .rotate(-phi)
                           .translate(-c.x(), -c.y())
                           .map(q);
          }
          const BrushSymmetryV out = Map(s, p, k, int(w), int(h));
          EXPECT_NEAR(out.x, expected.x(), 1e-9) << n << " " << mirror << " " << k;
          EXPECT_NEAR(out.y, expected.y(), 1e-9) << n << " " << mirror << " " << k;
        }
      }
    }
  }
  CDizovBrushSymmetry s;
  s.SetType(CDizovBrushSymmetry::TYPE_ROTATE);
  s.RotateNum() = 4;
  const BrushSymmetryV out = Map(s, {510, 300}, 1, 1000, 600);
  EXPECT_NEAR(out.x, 500, 1e-9);
  EXPECT_NEAR(out.y, 310, 1e-9);
}

TEST(BrushSymmetry, TileCopies) {
  struct Row {
    int nx, ny;
    bool halfDrop;
    BrushSymmetryV start, in;
    int copy;
    BrushSymmetryV out;
  };
  // Canvas 400 x 300.
  const Row rows[] = {
      // 2 x 2 tiles of 200 x 150; the start lies in tile (0, 0).
      {2, 2, false, {10, 10}, {50, 60}, 0, {-150, -90}},   // c = -1, r = -1: above and left
      {2, 2, false, {10, 10}, {50, 60}, 5, {50, 60}},      // c = 0, r = 0: in place
      {2, 2, false, {10, 10}, {50, 60}, 6, {250, 60}},     // c = 1
      {2, 2, false, {10, 10}, {50, 60}, 15, {450, 360}},   // c = 2, r = 2
      // Start in tile (1, 1): copy 10 is c = 1, r = 1, in place; copy 5 moves back one tile.
      {2, 2, false, {210, 160}, {220, 170}, 10, {220, 170}},
      {2, 2, false, {210, 160}, {220, 170}, 5, {20, 20}},
      // Half drop: parity of sx (0) and c differ for odd c: lifted by half a tile (75).
      {2, 2, true, {10, 10}, {50, 60}, 6, {250, -15}},
      {2, 2, true, {10, 10}, {50, 60}, 0, {-150, -165}},   // c = -1 is odd too
      {2, 2, true, {10, 10}, {50, 60}, 7, {450, 60}},      // c = 2, even
      {2, 2, true, {210, 10}, {250, 60}, 5, {50, -15}},    // sx = 1, c = 0
      // 3 x 1 tiles of 133.33 x 300.
      {3, 1, false, {0, 0}, {10, 10}, 6, {10 + 400.0 / 3 * 0, 10}},  // c = 0, r = 0 (row width 5)
      {3, 1, false, {0, 0}, {10, 10}, 14, {10 + 400.0 / 3 * 3, 310}},
  };
  for (const Row& r : rows) {
    CDizovBrushSymmetry s;
    s.SetType(CDizovBrushSymmetry::TYPE_TILE);
    s.SetTileNum(r.nx, r.ny);
    s.SetHalfDrop(r.halfDrop);
    s.CenterOfs() = BrushSymmetryV(33, 44);  // tiles ignore the centre
    const BrushSymmetryV out = Map(s, r.in, r.copy, 400, 300, r.start);
    EXPECT_NEAR(out.x, r.out.x, 1e-9) << r.copy;
    EXPECT_NEAR(out.y, r.out.y, 1e-9) << r.copy;
  }
}

TEST(BrushSymmetry, VectorFormsAndLayerOffset) {
  CDizovBrushSymmetry s;
  s.SetType(CDizovBrushSymmetry::TYPE_LINE);  // vertical axis at x = 50 on a 100-wide canvas
  std::vector<BrushSymmetryV> pts = {{10, 1}, {60, 2}};
  s.Apply(pts, 1, 100, 100, BrushSymmetryV());
  EXPECT_EQ(pts, (std::vector<BrushSymmetryV>{{90, 1}, {40, 2}}));
  std::vector<std::vector<BrushSymmetryV>> lists = {{{0, 0}}, {{25, 5}, {50, 5}}};
  s.Apply(lists, 1, 100, 100, BrushSymmetryV());
  EXPECT_EQ(lists[0][0], BrushSymmetryV(100, 0));
  EXPECT_EQ(lists[1][0], BrushSymmetryV(75, 5));
  EXPECT_EQ(lists[1][1], BrushSymmetryV(50, 5));

  // A layer at (20, -128): layer x 10 is canvas x 30, mirrored to 70, layer x 50.
  double x = 10, y = 7;
  s.GetSymmetricPos(1, &x, &y, 20, -128, 100, 100, BrushSymmetryV());
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 7);
  x = 10;
  s.GetSymmetricPos(0, &x, &y, 20, -128, 100, 100, BrushSymmetryV());
  EXPECT_EQ(x, 10);
  CDizovBrushSymmetry none;
  x = 3;
  y = 4;
  none.GetSymmetricPos(0, &x, &y, 5, 5, 10, 10, BrushSymmetryV());
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
}

}  // namespace
}  // namespace kelm
