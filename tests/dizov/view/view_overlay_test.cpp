// The editing aids of the canvas view: anchors, grids and the ruler lattice in the work image,
// the curve-ruler editor, the comic frame against Qt's own transform, symmetry guides and pen
// strokes, as tables of overlay facts on small documents.
#include <QPointF>
#include <QTransform>

#include <cmath>
#include <numbers>
#include <vector>

#include "dizov/model/dizov_grid.h"
#include "dizov/view/view_aux.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/stroke/brush_symmetry.h"
#include "kelm/stroke/dizov_align.h"
#include "tests/dizov/view/view_fixture.h"

namespace kelm::view_test {
namespace {

using V = CVector2<double>;

// Draws one editing aid at a time into a clear image and probes single pixels or rows for colour
// and opacity. Expected places come from the view's own ImageToClient, from a work image set to
// 1:1, or for the comic frame from a QTransform built beside it. Some aids also write results back
// while drawing: the vanishing-point ruler stores its crossing point and the curve editor its
// polyline and hit rectangles, so those tests read the ruler settings after the draw call.
uint32_t ViewOverlayPx(const CImage32& img, int x, int y) { return img.PixelGet(x, y).Value(); }
// The images start fully clear, so any alpha other than 0 means that something was drawn there,
// whatever its colour.
uint8_t Alpha(const CImage32& img, int x, int y) { return uint8_t(ViewOverlayPx(img, x, y) >> 24); }

CImage32 Blank(int w, int h) {
  CImage32 img(w, h);
  img.Fill(TBpp32::FromValue(0));
  return img;
}

// Both sides are even in every row. The outer one is the smallest even number not below the size
// (10.5 gives 12), the inner one 2 or 4 less: sizes 7.0 and 8.0 share the outer 8 but have 4 and 6
// inside.
TEST(ViewOverlayAnchor, SquareSidesFollowTheAnchorSize) {
  const struct {
    double size;
    int outer, inner;
  } cases[] = {{7.0, 8, 4}, {10.5, 12, 8}, {8.0, 8, 6}, {5.0, 6, 4}};
  for (const auto& c : cases) {
    int l = 0, t = 0;
    CDizovViewAux::AnchorRectSides(c.size, &l, &t);
    EXPECT_EQ(l, c.outer) << c.size;
    EXPECT_EQ(t, c.inner) << c.size;
  }
}

TEST(ViewOverlayAnchor, SquaresSwapColoursWhenSelected) {
  ViewDoc d(100, 100);
  d.view.Resize(100, 100);
  for (bool selected : {false, true}) {
    CImage32 img = Blank(100, 100);
    d.view.Aux()->DrawAnchorRect(&img, 50, 50, selected);
    double cx = 0, cy = 0;
    d.view.ImageToClient(50, 50, &cx, &cy);
    const int x = int(cx), y = int(cy);
    const uint32_t dark = 0xFF000000u, light = 0xFFF0F0F0u;
    // An even side has no middle pixel, so the outer square covers x - 4 to x + 3 and the inner
    // one x - 2 to x + 1. The probes at x - 5 and x + 4 further down are the first pixels outside.
    EXPECT_EQ(ViewOverlayPx(img, x - 4, y - 4), selected ? light : dark);  // outer 8 x 8
    EXPECT_EQ(ViewOverlayPx(img, x + 3, y + 3), selected ? light : dark);
    EXPECT_EQ(ViewOverlayPx(img, x - 2, y - 2), selected ? dark : light);  // inner 4 x 4
    EXPECT_EQ(ViewOverlayPx(img, x + 1, y + 1), selected ? dark : light);
    EXPECT_EQ(ViewOverlayPx(img, x - 5, y), 0u);
    EXPECT_EQ(ViewOverlayPx(img, x + 4, y), 0u);
  }
}

// The white twin keeps the line visible on dark pictures. It lies below a level line and to the
// right of an upright one; a line at exactly 45 degrees counts with the upright ones.
TEST(ViewOverlayAnchor, LineTwinGoesBelowOrRight) {
  ViewDoc d(100, 100);
  d.view.Resize(100, 100);
  const struct {
    V a, b;
    int dx, dy;  // where the white twin of the probe pixel lies
  } cases[] = {{{20, 50}, {60, 50}, 0, 1}, {{20, 20}, {60, 60}, 1, 0}, {{50, 20}, {50, 70}, 1, 0}};
  for (const auto& c : cases) {
    CImage32 img = Blank(100, 100);
    d.view.Aux()->DrawAnchorLineColor(&img, c.a.x, c.a.y, c.b.x, c.b.y,
                                      TBpp32::FromValue(0xFF000000u), 255);
    V m;
    d.view.ImageToClient((c.a.x + c.b.x) / 2, (c.a.y + c.b.y) / 2, &m.x, &m.y);
    // The midpoint is rounded to the nearest pixel, since the twin is only one pixel away and a
    // probe off by one would read the wrong line.
    const int x = int(m.x + 0.5), y = int(m.y + 0.5);
    EXPECT_EQ(ViewOverlayPx(img, x, y), 0xFF000000u);
    EXPECT_EQ(ViewOverlayPx(img, x + c.dx, y + c.dy), 0xFFFFFFFFu);
  }
}

// A view whose work image maps document pixels 1:1 at (0, 0).
struct WorkFixture {
  // Scale, offsets and zoom are set together so that a column number in the image is also a
  // document coordinate; the grid tests compare the two directly.
  explicit WorkFixture(int w, int h) : d(w, h) {
    d.view.drawScale = 1.0;
    d.view.canvasOfsX = d.view.canvasOfsY = 0;
    d.Info().SetZoom(1.0);
  }
  // A reference into the document's own settings, so changes made through it are what the next
  // drawing reads.
  CDizovGrid& Grid() { return d.param.system.grid; }
  ViewDoc d;
};

// The row has to lie between horizontal lines, because a row on such a line would return every
// column it crosses.
std::vector<int> ColumnsDrawn(const CImage32& img, int row) {
  std::vector<int> xs;
  for (int x = 0; x < img.Width(); ++x) {
    if (Alpha(img, x, row) != 0) xs.push_back(x);
  }
  return xs;
}

TEST(ViewOverlayGrid, PixelUnitLinesOnATenPixelDocument) {
  const struct {
    int step;
    std::vector<int> columns;
  } cases[] = {{3, {3, 6, 9}}, {5, {5, 10}}};
  for (const auto& c : cases) {
    WorkFixture f(10, 10);
    f.Grid().SetUnit(CDizovGrid::UNIT_PIXEL);
    f.Grid().pixelX = c.step;  // below the settings' own minimum, as a settings file may hold
    // Taller than the document, so no horizontal line disturbs the rows that are probed.
    f.Grid().pixelY = 100;
    // Two pixels larger than the document: step 5 must draw its line on the right edge at 10,
    // while step 3 must stop at 9 and not go on to 12 or beyond.
    CImage32 img = Blank(12, 12);
    const NRECT clip(0, 0, 12, 12);
    f.d.view.Aux()->DrawShapeGrid(&img, &clip);
    EXPECT_EQ(ColumnsDrawn(img, 4), c.columns) << c.step;
    EXPECT_EQ(ViewOverlayPx(img, c.columns[0], 0), 0x200000FFu);  // blue at 32: base 64 halved
  }
}

// With a base of 64, an ordinary line gets half, 32. For pixel units a multiple of the unit (8)
// gets the full 64 and a multiple of its square (8 * 8 = 64) gets 112. Without the pixel flag the
// tenth line is the strong one, although 10 is no multiple of 8. A unit of 0 must give the
// ordinary value and not divide by zero.
TEST(ViewOverlayGrid, OpacityRules) {
  const struct {
    int unit, index;
    bool pixel;
    int want;
  } cases[] = {{8, 1, true, 32}, {8, 8, true, 64}, {8, 64, true, 112}, {8, 10, false, 64},
               {8, 9, false, 32}, {0, 5, true, 32}};
  for (const auto& c : cases) {
    EXPECT_EQ(CDizovViewAux::NGridAlpha(64, c.unit, c.index, c.pixel), c.want);
  }
  // Centimetre lines stress the fifth with three quarters of the base, 48. The tenth is back at 32
  // although it is also a multiple of 5.
  EXPECT_EQ(CDizovViewAux::CmAlpha(64, 5), 48);
  EXPECT_EQ(CDizovViewAux::CmAlpha(64, 10), 32);
  EXPECT_EQ(CDizovViewAux::CmAlpha(64, 3), 32);
  EXPECT_EQ(CDizovViewAux::GridColor(true).Value(), 0xFF0000FFu);
  EXPECT_EQ(CDizovViewAux::GridColor(false).Value(), 0xFFFF0000u);
}

TEST(ViewOverlayGrid, DivisionLinesAndZeroSpacings) {
  WorkFixture f(100, 100);
  f.Grid().SetGridDiv(3, 1);
  CImage32 img = Blank(100, 100);
  const NRECT clip(0, 0, 100, 100);
  f.d.view.Aux()->DrawShapeGrid(&img, &clip);
  // 100 / 3 = 33.3 and 200 / 3 = 66.7 are rounded to the nearest column, 33 and 67. The document's
  // own edges get no line.
  EXPECT_EQ(ColumnsDrawn(img, 50), (std::vector<int>{33, 67}));
  EXPECT_EQ(ColumnsDrawn(img, 50).size(), 2u);

  // Spacings of 0 from a settings file draw nothing rather than divide by zero.
  for (auto unit : {CDizovGrid::UNIT_PIXEL, CDizovGrid::UNIT_CM, CDizovGrid::UNIT_MM}) {
    WorkFixture z(100, 100);
    z.Grid().SetUnit(unit);
    // All three pairs of spacings are zeroed, so whichever one the unit selects is 0.
    z.Grid().pixelX = z.Grid().pixelY = 0;
    z.Grid().cmX = z.Grid().cmY = 0.0;
    z.Grid().mmX = z.Grid().mmY = 0.0;
    CImage32 out = Blank(100, 100);
    z.d.view.Aux()->DrawShapeGrid(&out, &clip);
    EXPECT_TRUE(ColumnsDrawn(out, 50).empty()) << unit;
  }
}

TEST(ViewOverlayGrid, NothingOutsideTheClip) {
  WorkFixture f(100, 100);
  f.Grid().SetGridPixel(10, 10);
  f.d.param.align.SetBrush(CDizovAlign::BRUSH_RADIAL);
  f.d.param.align.centerX = f.d.param.align.centerY = 50;
  CImage32 img = Blank(100, 100);
  // The clip holds columns 20 to 59 and rows 30 to 54. The radial centre (50, 50) lies inside it,
  // so rays leave it towards the edges and have to be cut there.
  const NRECT clip(20, 30, 40, 25);
  f.d.view.Aux()->DrawShapeGrid(&img, &clip);
  f.d.view.Aux()->DrawBrushSnap(&img, &clip);
  int inside = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      if (clip.Inside(x, y)) {
        inside += Alpha(img, x, y) != 0;
      } else {
        ASSERT_EQ(ViewOverlayPx(img, x, y), 0u) << x << "," << y;
      }
    }
  }
  // Without this the test would also pass if neither call drew anything.
  EXPECT_GT(inside, 0);
}

TEST(ViewOverlayRuler, LatticeEvery111PixelsAndGridRulerInRed) {
  WorkFixture f(400, 300);
  f.d.param.align.SetBrush(CDizovAlign::BRUSH_XY);
  CImage32 img = Blank(400, 300);
  const NRECT clip(0, 0, 400, 300);
  f.d.view.Aux()->DrawBrushSnap(&img, &clip);
  // Columns 0, 111, 222, 333 in the ruler colour, each with a white twin to the right.
  std::vector<int> red, white;
  for (int x = 0; x < 400; ++x) {
    const uint32_t p = ViewOverlayPx(img, x, 50);
    // The opacity is masked off, as only the colour tells the line from its twin. Row 50 lies
    // between the lattice rows 0 and 111.
    if ((p & 0xFFFFFFu) == 0xFF0000u) red.push_back(x);
    if ((p & 0xFFFFFFu) == 0xFFFFFFu && p != 0) white.push_back(x);
  }
  EXPECT_EQ(red, (std::vector<int>{0, 111, 222, 333}));
  EXPECT_EQ(white, (std::vector<int>{1, 112, 223, 334}));

  // The grid ruler draws the grid in red even with the grid off; the shape grid pass then
  // leaves it alone while a brush tool is active.
  f.d.param.align.SetBrush(CDizovAlign::BRUSH_GRID);
  f.Grid().SetGridPixel(100, 100);
  f.Grid().SetEnabled(false);
  CImage32 grid = Blank(400, 300);
  // This has to run first and leave the image clear, so that the columns found afterwards can only
  // come from DrawBrushSnap.
  f.d.view.Aux()->DrawShapeGrid(&grid, &clip);
  EXPECT_TRUE(ColumnsDrawn(grid, 50).empty());
  f.d.view.Aux()->DrawBrushSnap(&grid, &clip);
  EXPECT_EQ(ColumnsDrawn(grid, 50), (std::vector<int>{100, 200, 300}));
  EXPECT_EQ(ViewOverlayPx(grid, 100, 50), 0x20FF0000u);
}

TEST(ViewOverlayRuler, VanishingPointIsWrittenBackAndParallelLinesReset) {
  WorkFixture f(400, 300);
  CDizovAlign& a = f.d.param.align;
  a.SetBrush(CDizovAlign::BRUSH_FOUR);
  // The first pair of points gives the line y = x, the second y = 100 - x; they cross at (50, 50),
  // far outside the points themselves.
  a.vanishPos = {V(0, 0), V(10, 10), V(0, 100), V(10, 90)};
  a.vanishNum = 4;
  CImage32 img = Blank(400, 300);
  const NRECT clip(0, 0, 400, 300);
  f.d.view.Aux()->DrawBrushSnap(&img, &clip);
  EXPECT_EQ(a.vanishPointX, 50);
  EXPECT_EQ(a.vanishPointY, 50);
  EXPECT_EQ(a.vanishNum, 4);
  // Now the lines are y = 0 and y = 10, which never meet. The count is still 4 from the first
  // pass, so the ruler is really evaluated before it is reset to 0.
  a.vanishPos = {V(0, 0), V(10, 0), V(0, 10), V(10, 10)};
  CImage32 none = Blank(400, 300);
  f.d.view.Aux()->DrawBrushSnap(&none, &clip);
  EXPECT_EQ(a.vanishNum, 0);
  EXPECT_EQ(a.vanishPointX, 0);
  for (int x = 0; x < 400; x += 7) EXPECT_EQ(Alpha(none, x, 150), 0);
}

TEST(ViewOverlayCurve, EditorWritesItsHitRectangles) {
  ViewDoc d(300, 200);
  d.view.Resize(400, 300);
  CDizovAlign& a = d.param.align;
  a.SetBrush(CDizovAlign::BRUSH_CURVE);
  CImage32 img = Blank(400, 300);
  const NRECT clip(0, 0, 400, 300);

  // One control point while setting: a cross at the pointer and no polyline.
  a.curvePending = true;
  a.curve = {V(100, 100)};
  a.cursorPointX = 150;
  a.cursorPointY = 100;
  d.view.Aux()->DrawBrushSnapCurve(&img, &clip);
  EXPECT_TRUE(a.curveWork.empty());
  double qx = 0, qy = 0;
  d.view.ImageToClient(150, 100, &qx, &qy);
  // Ten pixels right of the pointer lies on the arm of the cross, away from its centre.
  EXPECT_NE(Alpha(img, int(qx) + 10, int(qy)), 0);

  // Two points, setting over: polyline, frame, bar, icons, handles.
  a.curvePending = false;
  a.curve = {V(100, 100), V(200, 120)};
  // Cleared so that the cross of the first pass cannot satisfy the probes below.
  img.Fill(TBpp32::FromValue(0));
  d.view.Aux()->DrawBrushSnapCurve(&img, &clip);
  ASSERT_GE(a.curveWork.size(), 2u);
  V first;
  d.view.ImageToClient(100, 100, &first.x, &first.y);
  // The polyline is kept in client coordinates, starting exactly at the first control point as
  // mapped by the view.
  EXPECT_EQ(a.curveWork.front(), first);
  // Sizes are compared through MagInt, the same scaling the editor uses, so the checks do not
  // depend on the interface scale.
  const int m = CDizov::MagInt(24);
  EXPECT_EQ(a.curveBarRect.height, m);
  EXPECT_GE(a.curveBarRect.width, CDizov::MagInt(150));
  // The bar encloses the four icons with a margin of 2 scaled pixels before the first and after
  // the last.
  EXPECT_EQ(a.curveBarRect.x, a.curveIconRects[0].x - CDizov::MagInt(2));
  EXPECT_EQ(a.curveIconRects[3].x + a.curveIconRects[3].width + CDizov::MagInt(2),
            a.curveBarRect.x + a.curveBarRect.width);
  EXPECT_EQ(a.curveIconRects[1].x, a.curveIconRects[0].x + CDizov::MagInt(22));
  const NRECT& h = a.curveHandleRects[2];
  EXPECT_EQ(h.width, CDizov::MagInt(16));
  EXPECT_EQ(ViewOverlayPx(img, h.x + h.width / 2, h.y + h.height / 2),
            0xFFFFFFFFu);                                                 // white centre
  EXPECT_NE(Alpha(img, a.curveBarRect.x + 1, a.curveBarRect.y + 1), 0);   // bar filled
}

TEST(ViewOverlayComic, FrameTurnsWithTheViewLikeQt) {
  const struct {
    double rot;
    bool mirror;
  } cases[] = {{0, false}, {std::numbers::pi / 2, false}, {std::numbers::pi / 2, true}, {0.3, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rot << " " << c.mirror);
    ViewDoc d(1000, 1400);
    d.view.Resize(600, 600);
    d.engine.SetDpi(350);
    CDizovComicGuide& g = d.engine.comicGuide;
    g.visible = true;
    d.Info().SetZoom(0.5);
    d.Info().SetRot(c.rot);
    d.Info().SetUseMirror(c.mirror);
    CImage32 img = Blank(600, 600);
    d.view.Aux()->DrawComicTemplate(&img);
    double cx = 0, cy = 0;
    d.view.Aux()->GetCenter(&cx, &cy);
    // Mirroring reverses the sense of the turn: the same angle is applied negated in a plain view
    // and as it stands in a mirrored one.
    const double phi = c.mirror ? c.rot : -c.rot;
    // Qt applies the last call to a point first: the centre is moved to the origin, the turn is
    // made there, and the centre is moved back.
    QTransform t;
    t.translate(cx, cy);
    t.rotateRadians(phi);
    t.translate(-cx, -cy);
    // The first 0.5 halves the side, the second is the zoom. The same 350 dpi as the engine's must
    // go in, or the expected corners would not match the frame.
    const double hw = g.OuterWidthPx(350) * 0.5 * 0.5, hh = g.OuterHeightPx(350) * 0.5 * 0.5;
    // Each corner of the finished box and the middle of its top edge is drawn in the frame
    // colour within a pixel of where Qt puts it.
    for (const QPointF& p : {QPointF(cx - hw, cy - hh), QPointF(cx + hw, cy - hh),
                             QPointF(cx + hw, cy + hh), QPointF(cx, cy - hh)}) {
      const QPointF q = t.map(p);
      bool found = false;
      for (int dy = -2; dy <= 2 && !found; ++dy) {
        for (int dx = -2; dx <= 2 && !found; ++dx) {
          const int x = int(std::floor(q.x())) + dx, y = int(std::floor(q.y())) + dy;
          // A turned corner may fall near or beyond the border of the 600 x 600 image, so only
          // pixels inside it are read.
          if (x < 0 || y < 0 || x >= 600 || y >= 600) continue;
          found = (ViewOverlayPx(img, x, y) & 0xFFFFFFu) == 0x4DE2E2u;
        }
      }
      EXPECT_TRUE(found) << q.x() << "," << q.y();
    }
  }
}

TEST(ViewOverlaySymmetry, TileGuidesStopBeforeTheRightAndBottomEdges) {
  ViewDoc d(300, 200);
  // Larger than the 300 x 200 document, so that there is room around its edges for the shifted
  // guides.
  d.view.Resize(340, 240);
  d.AddLayer(LAYER_32BPP);
  CDizovBrushSymmetry sym;
  sym.SetType(CDizovBrushSymmetry::TYPE_TILE);
  sym.SetTileNum(3, 2);
  CImage32 img = Blank(340, 240);
  d.view.Aux()->DrawSymmetry(&img, nullptr, sym);
  // Guides sit one pixel up and left of the mapped position.
  auto column = [&](double ix) {
    double x = 0, y = 0;
    // Row 150 avoids the horizontal guide that two tiles put at 100, which would colour every
    // column.
    d.view.ImageToClient(ix, 150, &x, &y);
    return std::pair<int, int>(int(x) - 1, int(y) - 1);
  };
  for (double ix : {0.0, 100.0, 200.0}) {
    const auto [x, y] = column(ix);
    EXPECT_EQ(ViewOverlayPx(img, x, y) & 0xFFFFFFu, 0x00B000u) << ix;
  }
  // Three tiles of 100 have guides at 0, 100 and 200 only. The neighbouring column is probed as
  // well, so a guide displaced by one pixel would also be noticed.
  const auto [x, y] = column(300);
  EXPECT_EQ(Alpha(img, x, y), 0);
  EXPECT_EQ(Alpha(img, x - 1, y), 0);
}

TEST(ViewOverlaySymmetry, RotationRaysStartUpAndTurnClockwise) {
  ViewDoc d(200, 200);
  d.view.Resize(240, 240);
  d.AddLayer(LAYER_32BPP);
  CDizovBrushSymmetry sym;
  sym.SetType(CDizovBrushSymmetry::TYPE_ROTATE);
  sym.RotateNum() = 4;
  CImage32 img = Blank(240, 240);
  d.view.Aux()->DrawSymmetry(&img, nullptr, sym);
  double cx = 0, cy = 0;
  d.view.ImageToClient(100, 100, &cx, &cy);
  // The rays meet at the mapped document centre, shifted one pixel up and left like the tile
  // guides.
  const int x = int(cx) - 1, y = int(cy) - 1;
  EXPECT_NE(Alpha(img, x, y - 40), 0);  // up
  EXPECT_NE(Alpha(img, x + 40, y), 0);  // right
  EXPECT_NE(Alpha(img, x, y + 40), 0);  // down
  EXPECT_NE(Alpha(img, x - 40, y), 0);  // left
  // Halfway between the rays up and right, so a filled area or a ray at 45 degrees would be
  // caught.
  EXPECT_EQ(Alpha(img, x + 30, y - 30), 0);
  sym.RotateNum() = 1;
  // The rays of the first drawing have to go, because with a count of 1 only the upward one may be
  // found.
  img.Fill(TBpp32::FromValue(0));
  d.view.Aux()->DrawSymmetry(&img, nullptr, sym);
  EXPECT_NE(Alpha(img, x, y - 40), 0);
  EXPECT_EQ(Alpha(img, x + 40, y), 0);
  EXPECT_EQ(Alpha(img, x, y + 40), 0);
}

}  // namespace
}  // namespace kelm::view_test
