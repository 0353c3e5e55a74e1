// The view commands: zoom steps about the centre and a point, wheel deltas, fitting beside the
// rulers, rotation wrapping and the redraw it chooses, mirroring and the marching-ants gate.
#include <gtest/gtest.h>

#include <cmath>

#include "dizov/model/dizov_system.h"
#include "dizov/view/view.h"
#include "dizov/view/view_event.h"
#include "tests/dizov/view/view_update_fixture.h"

namespace kelm::view_test {
namespace {

// Turns degrees into radians, the unit in which the view takes its rotation.
constexpr double kDeg = M_PI / 180.0;

struct Pt {
  double x, y;
};

// Uses the view's current zoom, offset and rotation, so calling it before and after a command
// shows which image point moved under a client point.
Pt ToImage(CDizovView& v, double cx, double cy) {
  Pt p{};
  v.ClientToImage(cx, cy, &p.x, &p.y);
  return p;
}

Pt ToClient(CDizovView& v, double ix, double iy) {
  Pt p{};
  v.ImageToClient(ix, iy, &p.x, &p.y);
  return p;
}

TEST(ViewCommand, WheelDeltas) {
  struct Case {
    int delta, speed;
    double from, zoom;
  };
  // A negative delta zooms in. With n = delta / 120 x speed / 100, the zoom is multiplied by 1 - n
  // when zooming in and by 1 - n / 2 when zooming out: -30 from 2.0 gives 2 x 1.25 = 2.5. The 119
  // case stays just short of a whole notch, which is handled differently below.
  const Case cases[] = {
      {-240, 100, 1.0, 3.0},       // d = -2: 1 - (-2) = 3
      {240, 100, 1.0, 0.015625},   // 1 - min(0.99, 1.0) = 0.01, clamped to the first step
      {60, 100, 1.0, 0.75},        // 1 - 0.5 x 0.5
      {-60, 200, 1.0, 2.0},        // speed 200: f = -0.5 x 2
      {-30, 100, 2.0, 2.5},        // not snapped to a step
      {119, 100, 1.0, 1.0 - 119 / 120.0 * 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.delta << " " << c.speed << " " << c.from);
    UpdateDoc d(300, 200, 400, 300);
    d.param.system.zoomDeltaPercent = c.speed;
    d.Info().SetZoom(c.from);
    // The image point under the pointer has to be the same after the zoom.
    const Pt before = ToImage(d.view, 150, 120);
    d.view.Event()->OnZoomDelta(150, 120, c.delta);
    EXPECT_DOUBLE_EQ(d.Info().Zoom(), c.zoom);
    const Pt after = ToImage(d.view, 150, 120);
    EXPECT_NEAR(after.x, before.x, 1e-9);
    EXPECT_NEAR(after.y, before.y, 1e-9);
    EXPECT_EQ(d.TakeQueued(), NRECT(0, 0, 400, 300));  // redrawn
  }
  // One notch is exactly one step at the point.
  for (int delta : {-120, 120}) {
    // A whole notch takes the step list, not the formula: from 1.0 a delta of -120 would give 2.0
    // by the formula, while OnZoomIn goes to 1.5. The results are compared exactly, with a
    // rotation so that a turned view is covered too.
    UpdateDoc a(300, 200, 400, 300), b(300, 200, 400, 300);
    a.Info().SetRot(20 * kDeg), b.Info().SetRot(20 * kDeg);
    a.view.Event()->OnZoomDelta(70, 90, delta);
    if (delta < 0)
      b.view.Event()->OnZoomIn(70, 90);
    else
      b.view.Event()->OnZoomOut(70, 90);
    EXPECT_EQ(a.Info().Zoom(), b.Info().Zoom());
    EXPECT_EQ(a.Info().ViewX(), b.Info().ViewX());
    EXPECT_EQ(a.Info().ViewY(), b.Info().ViewY());
  }
}

TEST(ViewCommand, ZoomStepsKeepThePointOrTheCentre) {
  UpdateDoc d(300, 200, 500, 400);  // the canvas spans client (100, 100) .. (400, 300)
  d.view.Event()->OnZoomIn(250, 150);
  EXPECT_EQ(d.Info().Zoom(), 1.5);
  // Client (250, 150) was image (150, 50) before the step, given the margin of 100 on each side.
  Pt p = ToClient(d.view, 150, 50);
  EXPECT_NEAR(p.x, 250, 1e-9);
  EXPECT_NEAR(p.y, 150, 1e-9);
  // Outside the canvas the nearest canvas edge point comes under the pointer.
  UpdateDoc e(300, 200, 500, 400);
  // The pointer is left of and above the canvas, so both coordinates are held at 0 and the corner
  // (0, 0) is the anchor.
  e.view.Event()->OnZoomIn(20, 50);
  p = ToClient(e.view, 0, 0);
  EXPECT_NEAR(p.x, 20, 1e-9);
  EXPECT_NEAR(p.y, 50, 1e-9);
  // (480, 390) shows image point (306.7, 226.7): the corner (300, 200) comes under it.
  e.view.Event()->OnZoomOut(480, 390);
  EXPECT_EQ(e.Info().Zoom(), 1.0);
  p = ToClient(e.view, 300, 200);
  EXPECT_NEAR(p.x, 480, 1e-9);
  EXPECT_NEAR(p.y, 390, 1e-9);
  // About the centre: the image point at the window centre stays.
  UpdateDoc f(300, 200, 500, 400);
  // Moves the view off centre, so that the window centre and the canvas centre are different
  // points and only the first may stay fixed.
  f.Info().SetView(-30, 12);
  const Pt c = ToImage(f.view, 250, 200);
  f.view.Event()->OnZoomIn();
  EXPECT_EQ(f.Info().Zoom(), 1.5);
  const Pt c2 = ToImage(f.view, 250, 200);
  EXPECT_NEAR(c2.x, c.x, 1e-9);
  EXPECT_NEAR(c2.y, c.y, 1e-9);
  f.view.Event()->OnZoom(0.25);
  EXPECT_EQ(f.Info().Zoom(), 0.25);
  // Steps down from the 0.25 set directly above to the next lower entry of the step list.
  f.view.Event()->OnZoomOut();
  EXPECT_EQ(f.Info().Zoom(), 0.16625);
}

TEST(ViewCommand, FitBesideTheRulers) {
  struct Case {
    int w, h, cw, ch;
    double rotDeg;
    bool rulers;
    double zoom;
  };
  // The rulers take 35 pixels of width and 20 of height, and 1% is left free. Upright, the width
  // decides: 565 / 1000 x 0.99 = 0.55935, or 600 / 1000 x 0.99 = 0.594 without rulers. At 90
  // degrees the long side stands upright, counted as 1001, and the height of 400 - 20 = 380
  // decides.
  const Case cases[] = {
      {1000, 500, 600, 400, 0, true, 0.55935},
      {1000, 500, 600, 400, 0, false, 0.594},
      {1000, 500, 600, 400, 90, true, 380.0 / 1001 * 0.99},
      {1000, 500, 40, 25, 0, true, 1.0},  // 5 pixels high beside the ruler: unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cw << "x" << c.ch << " " << c.rotDeg << " " << c.rulers);
    UpdateDoc d(c.w, c.h, c.cw, c.ch);
    d.param.system.rulerShow = c.rulers;
    d.Info().SetRot(c.rotDeg * kDeg);
    // A start away from 0 shows that fitting sets the offset itself.
    d.Info().SetView(5, 5);
    d.view.Event()->OnZoomAdjust();
    EXPECT_NEAR(d.Info().Zoom(), c.zoom, 1e-12);
    EXPECT_EQ(d.view.Dirty().Size(), 0u);  // the caller redraws
    if (c.zoom == 1.0) continue;
    // Half of the ruler sizes, in whole pixels (35 / 2 = 17, 20 / 2 = 10), which centres the
    // canvas in the area that the rulers leave.
    EXPECT_EQ(d.Info().ViewX(), c.rulers ? 17 : 0);
    EXPECT_EQ(d.Info().ViewY(), c.rulers ? 10 : 0);
  }
}

TEST(ViewCommand, RotationWrapsAndChoosesTheRedraw) {
  UpdateDoc d(300, 200, 300, 200);
  // The angle is kept within one turn, from 0 up to 2 pi: -0.1 becomes 2 pi - 0.1, adding 0.3
  // passes 0 and gives 0.2, and 7.0 loses one turn.
  d.view.Event()->OnSetRot(-0.1, false);
  EXPECT_DOUBLE_EQ(d.Info().Rot(), 2 * M_PI - 0.1);
  d.view.Event()->OnAddRot(0.3);
  EXPECT_NEAR(d.Info().Rot(), 0.2, 1e-12);
  d.view.Event()->OnSetRot(7.0, false);
  EXPECT_NEAR(d.Info().Rot(), 7.0 - 2 * M_PI, 1e-12);

  // Dragging draws without smoothing; the final angle, or a start from 0, smooths.
  UpdateDoc a(300, 200, 300, 200), b(300, 200, 300, 200), c(300, 200, 300, 200);
  a.view.Event()->OnSetRot(30 * kDeg, false);
  a.view.Event()->OnSetRot(45 * kDeg, false);   // dragging
  b.view.Event()->OnSetRot(45 * kDeg, false);   // from 0: full
  c.view.Event()->OnSetRot(30 * kDeg, false);
  c.view.Event()->OnSetRot(45 * kDeg, true);    // final
  // All three views end at 45 degrees, so a difference in pixels can only come from how they were
  // drawn.
  EXPECT_EQ(DiffCount(*b.view.View(), *c.view.View()), 0);
  EXPECT_GT(DiffCount(*a.view.View(), *c.view.View()), 0);
  // Adding 0 changes no angle but still counts as a rotation in progress, so the picture stays
  // unsmoothed.
  a.view.Event()->OnAddRot(0.0);  // still rotating
  EXPECT_GT(DiffCount(*a.view.View(), *c.view.View()), 0);
  // Back to 0 redraws fully: the picture of an unrotated view.
  UpdateDoc plain(300, 200, 300, 200);
  // Needs an explicit draw, as no command has been run on this view.
  plain.view.UpdateView();
  a.view.Event()->OnSetRot(0.0, false);
  EXPECT_EQ(DiffCount(*a.view.View(), *plain.view.View()), 0);
}

TEST(ViewCommand, MirrorAndClear) {
  UpdateDoc d(300, 200, 320, 240);
  d.Info().SetZoom(1.5);
  d.Info().SetView(12, -7);
  d.view.UpdateView();
  // A copy, because the commands below redraw the view's own image.
  const CImage32 before = *d.view.View();
  const Pt centre = ToImage(d.view, 160, 120);
  d.view.Event()->OnReverse();
  EXPECT_EQ(d.Info().MirrorX(), -1.0);
  EXPECT_GT(DiffCount(*d.view.View(), before), 0);
  const Pt mc = ToImage(d.view, 160, 120);  // mirrored about the window centre
  EXPECT_NEAR(mc.x, centre.x, 1e-9);
  EXPECT_NEAR(mc.y, centre.y, 1e-9);
  d.view.Event()->OnReverse();
  EXPECT_EQ(d.Info().MirrorX(), 1.0);
  // Mirroring twice has to restore the picture to the pixel, not just the flag.
  EXPECT_EQ(DiffCount(*d.view.View(), before), 0);

  d.view.Event()->OnSetRot(1.0, true);
  d.view.Event()->OnReverse();
  // Clears only rotation and mirroring. Zoom and offset have to be back at the values set at the
  // top, which the identical picture confirms.
  d.view.Event()->OnClearRotMirror();
  EXPECT_EQ(d.Info().Rot(), 0.0);
  EXPECT_EQ(d.Info().MirrorX(), 1.0);
  EXPECT_EQ(d.Info().Zoom(), 1.5);
  EXPECT_EQ(d.Info().ViewX(), 12);
  EXPECT_EQ(d.Info().ViewY(), -7);
  EXPECT_EQ(DiffCount(*d.view.View(), before), 0);
}

TEST(ViewCommand, MoveCentreAndResize) {
  UpdateDoc d(300, 200, 200, 100);
  // Brings the image point to the middle of the 200 x 100 client area, (100, 50).
  d.view.Event()->OnViewCenter(40, 30);
  Pt p = ToClient(d.view, 40, 30);
  EXPECT_NEAR(p.x, 100, 1e-9);
  EXPECT_NEAR(p.y, 50, 1e-9);
  // The first pair is an image point, the second the client position it is moved to.
  d.view.Event()->OnViewMove(10, 20, 5, 6);
  p = ToClient(d.view, 10, 20);
  EXPECT_NEAR(p.x, 5, 1e-9);
  EXPECT_NEAR(p.y, 6, 1e-9);
  // Empties the queue, so that the next check sees only what OnViewMoveNA asks for: the whole
  // client area.
  d.TakeQueued();
  d.view.Event()->OnViewMoveNA(11, 21, 5, 6);
  EXPECT_EQ(d.TakeQueued(), NRECT(0, 0, 200, 100));
  d.view.Event()->OnResize(120, 90);
  EXPECT_EQ(d.view.ClientWidth(), 120);
  EXPECT_EQ(d.view.View()->Height(), 90);
  double x = -3, y = 250;
  d.view.Event()->ForceInsideCanvas(&x, &y);
  // The limits include the canvas size itself: y stops at 200, not at 199.
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 200);
}

TEST(ViewCommand, AntsGate) {
  UpdateDoc d(300, 200, 300, 200);
  d.view.UpdateView();
  // Drains what the first draw queued; otherwise the final check for an empty queue would say
  // nothing about OnAnts.
  d.TakeQueued();
  const CImage32 aux = *d.view.ViewAux();
  // No selection.
  EXPECT_FALSE(d.view.Event()->OnAnts(0, 0, 0, true));
  // From here on a selection exists, so each refusal comes from the one switch set just before it;
  // antsShown is put back before selectPenMode is tried.
  d.engine.AddSelect(300, 200);
  d.param.system.antsShown = false;
  EXPECT_FALSE(d.view.Event()->OnAnts(3, 0, 0, true));
  d.param.system.antsShown = true;
  d.param.system.selectPenMode = true;
  EXPECT_FALSE(d.view.Event()->OnAnts(3, 0, 0, true));
  d.param.system.selectPenMode = false;
  // A refused call must not draw into the overlay or queue a redraw.
  EXPECT_EQ(DiffCount(*d.view.ViewAux(), aux), 0);
  EXPECT_EQ(d.view.Dirty().Size(), 0u);
}

}  // namespace
}  // namespace kelm::view_test
