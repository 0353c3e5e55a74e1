// The window <-> canvas mapping against Qt's own affine transform built from the view state, and
// the worked cases of zoom steps, rotation wrap, mipmap levels and view placement.
#include <QPointF>
#include <QTransform>

#include <cmath>
#include <tuple>
#include <vector>

#include "tests/dizov/view/view_fixture.h"

namespace kelm::view_test {
namespace {

// Checks how a view turns canvas coordinates into window coordinates and back, and how zoom,
// rotation, mirror and offset are stored. The tests build their own ViewDoc, change the state
// through Info(), and then read results either from that state or from the view's mapping calls.
// ImageToClientQt reads the same state and composes an independent reference transform for the
// broad sweep; the other tests use hand-worked numbers or compare positions before and after a
// change. Loops reuse one document, so a case has to set every value it depends on.
constexpr double kPi = 3.141592653589793;

// Canvas to window as Qt composes it: the last call acts first on a point.
QTransform ImageToClientQt(const CDizovView& v, double w, double h) {
  const CDizovViewInfo& i = *v.Info();
  QTransform t;
  t.translate(v.View()->Width() * 0.5, v.View()->Height() * 0.5);
  t.scale(i.mirrorX, i.scaleY);
  t.rotateRadians(-i.rot);
  t.translate(i.viewX, i.viewY);
  t.scale(i.zoom, i.zoom);
  t.translate(-w * 0.5, -h * 0.5);
  return t;
}

TEST(ViewMapping, FreshViewMapsWindowCentreToCanvasCentre) {
  ViewDoc d(300, 200);
  double ix, iy;
  // (0.5, 0.5) is the middle of a 1 x 1 window, the size this relies on because Resize has not
  // been called.
  d.view.ClientToImage(0.5, 0.5, &ix, &iy);
  EXPECT_DOUBLE_EQ(ix, 150.0);
  EXPECT_DOUBLE_EQ(iy, 100.0);
}

TEST(ViewMapping, BothDirectionsMatchQtTransformAndInvertEachOther) {
  ViewDoc d(640, 480);
  d.view.Resize(800, 600);
  // The first and last values are the ends of the range SetZoom clamps to.
  const double zooms[] = {0.015625, 0.3325, 1.0, 3.0, 64.0};
  const double rots[] = {0.0, 0.5, kPi, 5.9};
  const bool mirrors[] = {false, true};
  const std::pair<double, double> offsets[] = {{0, 0}, {37.25, -120.5}, {-900, 412}};
  const std::pair<double, double> points[] = {{0, 0}, {799, 599}, {123.5, 456.25}, {-50, 1000}};
  int cases = 0;
  for (double z : zooms)
    for (double r : rots)
      for (bool m : mirrors)
        for (auto [ox, oy] : offsets) {
          CDizovViewInfo& i = d.Info();
          i.SetZoom(z);
          i.SetRot(r);
          i.SetUseMirror(m);
          i.SetView(ox, oy);
          // UseRM has to be on for a rotation or a mirror alone, and off only when neither is set.
          ASSERT_EQ(i.UseRM(), r != 0 || m);
          const QTransform toClient = ImageToClientQt(d.view, 640, 480);
          bool invertible = false;
          const QTransform toImage = toClient.inverted(&invertible);
          ASSERT_TRUE(invertible);
          for (auto [px, py] : points) {
            SCOPED_TRACE(testing::Message() << "zoom " << z << " rot " << r << " mirror " << m
                                            << " view " << ox << "," << oy << " point " << px
                                            << "," << py);
            double cx, cy, ix, iy;
            d.view.ImageToClient(px, py, &cx, &cy);
            const QPointF q = toClient.map(QPointF(px, py));
            // The tolerance grows with the coordinates, since double rounding error does too. At
            // zoom 1/64 one window pixel spans 64 canvas pixels, so mapped values reach tens of
            // thousands.
            const double tol = 1e-9 * (1 + std::fabs(q.x()) + std::fabs(q.y()));
            EXPECT_NEAR(cx, q.x(), tol);
            EXPECT_NEAR(cy, q.y(), tol);
            // The same number pairs now serve as window points, so this is a separate check
            // against the inverse and not yet the round trip.
            d.view.ClientToImage(px, py, &ix, &iy);
            const QPointF qi = toImage.map(QPointF(px, py));
            const double toli = 1e-9 * (1 + std::fabs(qi.x()) + std::fabs(qi.y()));
            EXPECT_NEAR(ix, qi.x(), toli);
            EXPECT_NEAR(iy, qi.y(), toli);
            // Round trip image -> client -> image.
            double bx, by;
            d.view.ClientToImage(cx, cy, &bx, &by);
            EXPECT_NEAR(bx, px, 1e-9 * (1 + std::fabs(px)));
            EXPECT_NEAR(by, py, 1e-9 * (1 + std::fabs(py)));
            ++cases;
          }
        }
  // 480 combinations; the count shows that no loop was cut short or emptied.
  EXPECT_EQ(cases, 5 * 4 * 2 * 3 * 4);
}

TEST(ViewMapping, RotationAndMirrorTurnAboutTheWindowCentre) {
  ViewDoc d(640, 480);
  d.view.Resize(500, 300);
  d.Info().SetZoom(2.0);
  d.Info().SetView(33, -17);
  double x0, y0;
  // The canvas point under the window centre is centre - offset / zoom: 320 - 33 / 2 = 303.5 and
  // 240 + 17 / 2 = 248.5. Rotation and mirror act after the offset and about the window centre, so
  // they drop out.
  d.view.GetViewCenter(&x0, &y0);
  for (double r : {0.3, 2.0, 4.4}) {
    for (bool m : {false, true}) {
      d.Info().SetRot(r);
      d.Info().SetUseMirror(m);
      double x, y;
      d.view.GetViewCenter(&x, &y);
      EXPECT_NEAR(x, x0, 1e-9);
      EXPECT_NEAR(y, y0, 1e-9);
    }
  }
}

TEST(ViewMapping, SetViewCenterAndSetViewAtPlaceThePoint) {
  ViewDoc d(1000, 700);
  d.view.Resize(640, 480);
  struct Case {
    double zoom, rot;
    bool mirror;
    double ix, iy;
    int cx, cy;
  };
  const Case cases[] = {
      {1.0, 0.0, false, 100, 50, 10, 20},   {0.5, 0.0, false, 999, 0, 639, 479},
      {3.0, 1.2, false, 400.5, 300, 0, 0},  {0.3325, 0.0, true, 17, 650, 320, 100},
      {12.0, 5.0, true, 512, 384, 600, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " rot " << c.rot << " mirror "
                                    << c.mirror);
    d.Info().SetZoom(c.zoom);
    d.Info().SetRot(c.rot);
    d.Info().SetUseMirror(c.mirror);
    // Zoom, rotation and mirror come first because the offset is solved for the current state. In
    // the first case 320 + (100 - 500) + viewX = 10 gives viewX = 330, and 240 + (50 - 350) +
    // viewY = 20 gives viewY = 80.
    d.view.SetViewAt(c.ix, c.iy, c.cx, c.cy);
    double cx, cy;
    d.view.ImageToClient(c.ix, c.iy, &cx, &cy);
    EXPECT_NEAR(cx, c.cx, 1e-9);
    EXPECT_NEAR(cy, c.cy, 1e-9);
    d.view.SetViewCenter(c.ix, c.iy);
    double ix, iy;
    d.view.GetViewCenter(&ix, &iy);
    EXPECT_NEAR(ix, c.ix, 1e-9);
    EXPECT_NEAR(iy, c.iy, 1e-9);
  }
  // Without arguments the offset itself returns to zero, even with the last case's zoom, rotation
  // and mirror still set.
  d.view.SetViewCenter();
  EXPECT_EQ(d.Info().ViewX(), 0.0);
  EXPECT_EQ(d.Info().ViewY(), 0.0);
}

TEST(ViewMapping, ZoomStepsByExactComparison) {
  ViewDoc d;
  CDizovViewInfo& i = d.Info();
  struct Case {
    double zoom, in, out, nearest;
    int index;
    bool exact;
  };
  // ZoomNearest picks the largest step not above the zoom, not the closest one: 0.02 gives
  // 0.015625 although 0.02078125 is nearer. In and out go to the neighbouring steps, so 0.7 leads
  // to 1.0 or 0.665, and at either end of the table the zoom stays put.
  const Case cases[] = {
      {1.0, 1.5, 0.665, 1.0, 12, true},          {0.7, 1.0, 0.665, 0.665, 11, false},
      {64.0, 64.0, 48.0, 64.0, 24, true},        {0.015625, 0.02078125, 0.015625, 0.015625, 0, true},
      {0.5, 0.665, 0.3325, 0.5, 10, true},       {2.5, 3.0, 2.0, 2.0, 14, false},
      {0.02, 0.02078125, 0.015625, 0.015625, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    i.SetZoom(c.zoom);
    EXPECT_EQ(i.Zoom(), c.zoom);
    EXPECT_EQ(i.ZoomIn(), c.in);
    EXPECT_EQ(i.ZoomOut(), c.out);
    // Both outputs start with wrong values, so a call that failed to write them would be noticed.
    int index = -7;
    bool exact = !c.exact;
    EXPECT_EQ(i.ZoomNearest(c.zoom, &index, &exact), c.nearest);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(exact, c.exact);
  }
  int index = -1;
  bool exact = true;
  // Below the smallest step there is nothing to round down to, so the first step is returned and
  // marked inexact.
  EXPECT_EQ(i.ZoomNearest(0.001, &index, &exact), 0.015625);
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(exact);
  // A zoom of zero would leave the mapping without an inverse; it is raised to the smallest step.
  // ZoomConstant clamps its index in the same way.
  i.SetZoom(0);
  EXPECT_EQ(i.Zoom(), 0.015625);
  i.SetZoom(1e9);
  EXPECT_EQ(i.Zoom(), 64.0);
  EXPECT_EQ(i.ZoomConstant(-3), 0.015625);
  EXPECT_EQ(i.ZoomConstant(12), 1.0);
  EXPECT_EQ(i.ZoomConstant(99), 64.0);
}

TEST(ViewMapping, RotationWrapsIntoZeroToTwoPi) {
  ViewDoc d;
  CDizovViewInfo& i = d.Info();
  const double twoPi = 6.283185307179586;
  // Both ends of the range are valid results: 0 stays 0, while a full turn in either direction
  // gives 2 pi and not 0. Several turns are removed at once, as -13 + 6 pi is about 5.85.
  const std::pair<double, double> cases[] = {
      {-kPi, kPi}, {3 * kPi, kPi}, {twoPi, twoPi}, {-twoPi, twoPi}, {0.0, 0.0},
      {-0.5, twoPi - 0.5}, {7.0, 7.0 - twoPi}, {-13.0, -13.0 + 3 * twoPi},
  };
  for (auto [in, out] : cases) {
    i.SetRot(in);
    EXPECT_NEAR(i.Rot(), out, 1e-12) << in;
  }
  i.SetRot(1.0);
  i.AddRot(-2.0);
  EXPECT_NEAR(i.Rot(), twoPi - 1.0, 1e-12);
}

TEST(ViewMapping, MipInfoByZoom) {
  struct Case {
    double zoom, scale, residual;
    int level;
  };
  // The level's scale is the smallest power of two not below the zoom, and the residual is what
  // remains to be scaled: 0.3325 = 0.5 * 0.665 at level 1. Level 9, or 1/512, is the last one. The
  // smaller zooms here give level -1 with scale and residual 1, so their product is no longer the
  // zoom.
  const Case cases[] = {
      {2.0, 1.0, 2.0, 0},         {0.5000001, 1.0, 0.5000001, 0},
      {0.5, 0.5, 1.0, 1},         {0.3325, 0.5, 0.665, 1},
      {0.125, 0.125, 1.0, 3},     {0.015625, 0.015625, 1.0, 6},
      {0.001953125, 0.001953125, 1.0, 9}, {0.0009765625, 1.0, 1.0, -1},
      {0.0001, 1.0, 1.0, -1},
  };
  for (const Case& c : cases) {
    const CDizovViewInfo::TMipInfo m = CDizovViewInfo::MipInfoOf(c.zoom);
    EXPECT_EQ(m.level, c.level) << c.zoom;
    EXPECT_EQ(m.scale, c.scale) << c.zoom;
    EXPECT_DOUBLE_EQ(m.residual, c.residual) << c.zoom;
  }
  ViewDoc d;
  d.Info().SetZoom(0.5);
  EXPECT_EQ(d.Info().MipInfo().level, 1);
}

TEST(ViewMapping, AlignViewTruncatesBelowZoomOne) {
  ViewDoc d;
  CDizovViewInfo& i = d.Info();
  i.SetZoom(0.5);
  i.SetView(10.7, -3.9);
  i.AlignView();
  EXPECT_EQ(i.ViewX(), 10.0);
  // Truncation goes towards zero, so -3.9 becomes -3 where a floor would give -4.
  EXPECT_EQ(i.ViewY(), -3.0);
  i.SetZoom(1.0);
  i.SetView(10.7, -3.9);
  i.AlignView();
  EXPECT_EQ(i.ViewX(), 10.7);
  EXPECT_EQ(i.ViewY(), -3.9);
}

TEST(ViewMapping, AddViewOnWindowMovesThePictureByTheWindowDelta) {
  ViewDoc d(640, 480);
  d.view.Resize(400, 300);
  for (double r : {0.0, 0.7, 3.9})
    for (bool m : {false, true}) {
      d.Info().SetZoom(1.5);
      d.Info().SetRot(r);
      d.Info().SetUseMirror(m);
      d.Info().SetView(5, 9);
      double cx0, cy0, cx1, cy1;
      d.view.ImageToClient(100, 200, &cx0, &cy0);
      // The offset is applied before rotation and mirror, so the window delta has to be turned
      // back through both before it is added. Zoom plays no part, because the offset is already in
      // zoomed pixels.
      d.Info().AddViewOnWindow(12, -7);
      d.view.ImageToClient(100, 200, &cx1, &cy1);
      EXPECT_NEAR(cx1 - cx0, 12, 1e-9) << r << " " << m;
      EXPECT_NEAR(cy1 - cy0, -7, 1e-9) << r << " " << m;
    }
}

TEST(ViewMapping, ShownCanvasRect) {
  ViewDoc d(1000, 800);
  d.view.Resize(400, 300);
  struct Case {
    double zoom, rot, vx, vy;
    NRECT want;
  };
  const Case cases[] = {
      // Centred at zoom 1: the window's 400 x 300 around the canvas centre.
      {1.0, 0.0, 0, 0, NRECT(300, 250, 400, 300)},
      // Scrolled so that the canvas starts 50 pixels right of the window's left edge.
      {1.0, 0.0, 350, 0, NRECT(0, 250, 350, 300)},
      // Zoomed out: the whole canvas fits, sizes capped at the canvas.
      {0.25, 0.0, 0, 0, NRECT(0, 0, 1000, 800)},
      // A quarter turn swaps the sides around the same centre.
      {1.0, kPi / 2, 0, 0, NRECT(350, 200, 300, 400)},
  };
  for (const Case& c : cases) {
    d.Info().SetZoom(c.zoom);
    d.Info().SetRot(c.rot);
    d.Info().SetView(c.vx, c.vy);
    // The comparison is exact although the cosine of kPi / 2 is tiny rather than zero in doubles,
    // so that residue must not move an edge by a pixel.
    const NRECT r = d.view.ShownCanvasRect();
    EXPECT_EQ(r, c.want) << c.zoom << " " << c.rot << " got " << r.x << "," << r.y << " "
                         << r.width << "x" << r.height;
  }
}

TEST(ViewMapping, ImageToCanvasForms) {
  ViewDoc d;
  d.Info().SetZoom(2.0);
  double x, y;
  // Only a negative offset counts, a positive one acts as zero: x = 10 * 2 - 5 = 15, but y = 20 *
  // 2 = 40. The form below applies this to the stored offset, giving 20 and 40 - 6 = 34.
  d.Info().ImageToCanvas(-5, 3, 10, 20, &x, &y);
  EXPECT_EQ(x, 15.0);
  EXPECT_EQ(y, 40.0);
  d.Info().SetView(4, -6);
  d.Info().ImageToCanvas(10, 20, &x, &y);
  EXPECT_EQ(x, 20.0);
  EXPECT_EQ(y, 34.0);
  // The point is taken relative to the rectangle's corner and then scaled: (300 - 256) * 0.25 = 11
  // and (260 - 256) * 0.25 = 1.
  CDizovView::ImageToCanvasMipmap(300, 260, 0.25, NRECT(256, 256, 512, 512), &x, &y);
  EXPECT_EQ(x, 11.0);
  EXPECT_EQ(y, 1.0);
}

TEST(ViewMapping, CopyTakesTheMappingNotTheOwner) {
  ViewDoc a, b;
  a.Info().SetZoom(3.0);
  a.Info().SetRot(1.0);
  a.Info().SetUseMirror(true);
  a.Info().SetView(7, 8);
  a.Info().scaleY = 0.5;
  b.Info().Copy(a.view.Info());
  // The owner must keep pointing at b's own view; copying it would tie b's state to a's view.
  EXPECT_EQ(b.Info().owner, &b.view);
  EXPECT_EQ(b.Info().Zoom(), 3.0);
  EXPECT_EQ(b.Info().Rot(), 1.0);
  EXPECT_TRUE(b.Info().UseMirror());
  EXPECT_EQ(b.Info().ViewX(), 7.0);
  EXPECT_EQ(b.Info().ScaleY(), 0.5);
  EXPECT_TRUE(b.Info().UseRM());
}

}  // namespace
}  // namespace kelm::view_test
