/*
 * Draws the outlines that follow the pointer during a drag: boxes, ellipses, polygons, lines and
 * curves. Each display method runs between Begin(), which empties the shared draw list, and End(),
 * which copies that list into command, so a method with nothing to draw leaves an empty list.
 * Points are kept in image coordinates, copied once per symmetry stroke there, and turned into
 * client coordinates just before drawing. Boxes and ellipses are the exception: they are shaped in
 * client coordinates and go back to the image for the symmetry.
 */
#include "dizov/input/event_display.h"

#include <cmath>

#include "dizov/engine/engine.h"
#include "dizov/input/event.h"
#include "dizov/input/event_mouse.h"
#include "dizov/input/key_state.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/view/view.h"
#include "dizov/view/view_snap.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/math_catmull.h"
#include "kelm/base/math_points.h"
#include "kelm/base/math_shape.h"
#include "kelm/base/sys.h"
#include "kelm/stroke/brush_symmetry.h"
#include "kelm/stroke/dizov_align.h"

namespace kelm {

namespace {

using Points = std::vector<CVector2<double>>;

bool Shift() { return IsKeydown(CDizovKeyState::kShift); }

CVector2<double> ToClient(const CDizovView* v, const CVector2<double>& p) {
  CVector2<double> c;
  v->ImageToClient(p.x, p.y, &c.x, &c.y);
  return c;
}

CVector2<double> ToImage(const CDizovView* v, const CVector2<double>& p) {
  CVector2<double> c;
  v->ClientToImage(p.x, p.y, &c.x, &c.y);
  return c;
}

// Fractions are dropped only here, after all the conversions, so they do not add up along the way.
void Line(const CVector2<double>& a, const CVector2<double>& b) {
  CViewDraw::Line(int(a.x), int(a.y), int(b.x), int(b.y));
}

// The symmetry of the current tool for the active layer.
CDizovBrushSymmetry ToolSymmetry(const CDizovEngine* e) {
  // Having no active layer counts as not being a pen layer.
  const CDizovLayer* l = e->ActiveLayer();
  return e->tool->GetSymmetry(l != nullptr && l->IsPen());
}

// Options of the tool family: aspect lock, from the centre, rounded corners with their rate.
struct TShapeOptions {
  // The defaults are also the answer for tools outside the three families, which get a plain
  // shape.
  bool square = false, centre = false, round = false;
  double roundRate = 0;
};

// Reads the same four options from the settings of whichever family the tool belongs to. Corners
// are rounded only for rectangles, and for fills and selections only with their rectangle tool.
TShapeOptions ShapeOptions(const CDizovEngine* e, const CDizovControl* c, bool rectangle) {
  const CDizovTool* t = e->tool;
  TShapeOptions o;
  const bool brush = t->TypeBrush() || t->IsBrushDot();
  // Brush shape 4 is the rectangle, 5 and 6 are the ellipses. The aspect lock needs the shape that
  // is being drawn, so shape 4 does not lock an ellipse.
  const bool brushShape = rectangle ? c->brushShape == 4 : (c->brushShape == 5 || c->brushShape == 6);
  if (t->IsFill()) {
    o.square = c->fillAspect;
    o.centre = c->fillCenter;
    o.round = rectangle && t->IsFillRect() && c->fillRound;
    o.roundRate = c->fillRoundRatio;
  } else if (t->IsSelect()) {
    o.square = c->selectAspect;
    o.centre = c->selectCenter;
    o.round = rectangle && t->IsSelectRect() && c->selectRound;
    o.roundRate = c->selectRoundRatio;
  } else if (brush) {
    // For brushes Shift locks the aspect as well as the option does; the other families use their
    // option alone.
    o.square = brushShape && (Shift() || c->brushShapeAspect);
    o.centre = c->brushShapeCenter;
    o.round = rectangle && c->brushShape == 4 && c->brushShapeRound;
    o.roundRate = c->brushShapeRoundRatio;
  }
  return o;
}

}  // namespace

// Must come before any drawing of the frame, since it clears what was recorded so far.
void CDizovEventDisplay::Begin() {
  owner->view->DisplayView();
  ViewDrawCommand()->Clear();
}

// Keeps a copy, because the shared list is cleared again by the next Begin().
void CDizovEventDisplay::End() { command = *ViewDrawCommand(); }

// Converts the points in place, so callers pass a list they no longer need. Culling comes after
// the conversion and therefore measures distance on screen: the same outline keeps more points
// when zoomed in.
void CDizovEventDisplay::DrawImagePolygon(Points& points, bool cull) {
  for (auto& p : points) p = ToClient(owner->view, p);
  if (cull && points.size() > kCullAbove) CPoints::Cull(points, kCullDistance);
  CViewDraw::Polygon(points);
}

void CDizovEventDisplay::DisplayBrushStraight() {
  Begin();
  const CDizovEngine* e = owner->Engine();
  // Nothing is drawn while a ruler is being edited. The flag set below tells EraseStraight() that
  // there is a line to remove.
  if (e != nullptr && !e->align->curveEditFlagA) {
    straightShown_ = true;
    const CDizovEventMouse* m = owner->mouse;
    const CDizovBrushSymmetry s = e->tool->GetSymmetry(false);
    for (int i = 0; i < s.StrokeNum(); ++i) {
      CVector2<double> a = m->lastBrushPoint, b = m->imagePos;
      // Each end is handed over as its own origin, the last brush point for one and the pointer
      // for the other.
      s.Apply(a.x, a.y, i, e->Width(), e->Height(), m->lastBrushPoint);
      s.Apply(b.x, b.y, i, e->Width(), e->Height(), m->imagePos);
      Line(ToClient(owner->view, a), ToClient(owner->view, b));
    }
  }
  End();
}

void CDizovEventDisplay::EraseStraight() {
  // Makes repeated calls cheap: without a line shown, neither the lists nor the view are touched.
  if (!straightShown_) return;
  straightShown_ = false;
  // Both the stored copy and the shared list are emptied before the view is merged, so that the
  // line does not come back with it.
  command.Clear();
  ViewDrawCommand()->Clear();
  owner->view->UpdateAux();
  owner->view->MergeView();
}

// Gives the dragged box in client coordinates. The size is signed, negative for a drag to the left
// or up, and callers take its absolute value. On false neither output has been written.
bool CDizovEventDisplay::DragBox(bool rectangle, CVector2<double>* first, CVector2<double>* size) const {
  const CDizovEngine* e = owner->Engine();
  const CDizovEventMouse* m = owner->mouse;
  if (e == nullptr || !owner->RectEllipseEnabled() || m->selectMoving) return false;
  const CDizovView* v = owner->view;
  // Rectangles take whole image pixels (the path tool the exact pointer), ellipses the pixels
  // below and right of the points.
  const bool path = rectangle && e->tool->IsPath();
  CVector2<double> p0 = path ? m->pressImagePos : m->pressSnapImagePos;
  CVector2<double> p1 = path ? m->imagePos : m->snapImagePos;
  if (!path) {
    // The two differ left of and above the canvas: -0.5 becomes 0 for a rectangle and -1 for an
    // ellipse.
    auto whole = [rectangle](double t) { return rectangle ? std::trunc(t) : std::floor(t); };
    p0 = {whole(p0.x), whole(p0.y)};
    p1 = {whole(p1.x), whole(p1.y)};
  }
  *first = ToClient(v, p0);
  *size = ToClient(v, p1) - *first;
  const TShapeOptions o = ShapeOptions(e, owner->control, rectangle);
  // The aspect comes first because centring builds on the final size. With first at 100 and a size
  // of 40, centring gives first 60 and size 80, so the pressed point lies in the middle.
  if (o.square) CDizov::FixAspect(size->x, size->y);
  if (o.centre) {
    *first -= *size;
    *size *= 2;
  }
  return true;
}

// Takes an outline in client coordinates and closes it once, before the loop. Symmetry works on
// the image's width and height, so each copy goes back to image coordinates, is transformed around
// the pressed point and is converted again when drawn.
void CDizovEventDisplay::DrawShapeCopies(Points& outline, bool cull) {
  if (!outline.empty()) outline.push_back(outline.front());
  const CDizovEngine* e = owner->Engine();
  const CDizovBrushSymmetry s = ToolSymmetry(e);
  for (int i = 0; i < s.StrokeNum(); ++i) {
    Points pts = outline;
    for (auto& p : pts) p = ToImage(owner->view, p);
    s.Apply(pts, i, e->Width(), e->Height(), owner->mouse->pressImagePos);
    DrawImagePolygon(pts, cull);
  }
}

void CDizovEventDisplay::DisplayRect() {
  Begin();
  CVector2<double> first, size;
  if (DragBox(true, &first, &size)) {
    const TShapeOptions o = ShapeOptions(owner->Engine(), owner->control, true);
    CShape shape;
    // Half of the signed size gives the right centre for any drag direction: first 100 and size
    // -40 give centre 80 and width 40.
    const double cx = first.x + size.x / 2, cy = first.y + size.y / 2;
    if (o.round) shape.RoundRect(cx, cy, std::fabs(size.x), std::fabs(size.y), 0, o.roundRate);
    else shape.Rect(cx, cy, std::fabs(size.x), std::fabs(size.y), 0);
    DrawShapeCopies(shape.vertices, false);
  }
  End();
}

void CDizovEventDisplay::DisplayRectPath() {
  Begin();
  const CDizovEventMouse* m = owner->mouse;
  const CVector2<double> a = m->pressImagePos, b = m->imagePos;
  // Uses the exact pointer, with no symmetry or options. The first corner is repeated at the end
  // to close the outline.
  Points pts = {a, {b.x, a.y}, b, {a.x, b.y}, a};
  DrawImagePolygon(pts, false);
  End();
}

void CDizovEventDisplay::DisplayEllipse(bool super) {
  Begin();
  CVector2<double> first, size;
  if (DragBox(false, &first, &size)) {
    const CDizovEngine* e = owner->Engine();
    const double cx = first.x + size.x * 0.5, cy = first.y + size.y * 0.5;
    const double w = std::fabs(size.x), h = std::fabs(size.y);
    CShape shape;
    if (super) {
      const CDizovControl* c = owner->control;
      // Starts with the fill setting; the selection tool or a brush with an ellipse shape replaces
      // it with its own.
      double round = c->FillSuperEllipseRound();
      if (e->tool->IsSelect()) round = c->SelectSuperEllipseRound();
      if (e->tool->IsBrush() && (c->brushShape == 5 || c->brushShape == 6)) round = c->BrushSuperEllipseRound();
      shape.SuperEllipse(cx, cy, w, h, round, 0);
    } else {
      shape.Ellipse(cx, cy, w, h, 0);
    }
    // Ellipses are culled, unlike rectangles, where a dropped point could be a corner.
    DrawShapeCopies(shape.vertices, true);
  }
  End();
}

void CDizovEventDisplay::DisplayPolygon(bool closeToStart) {
  Begin();
  const CDizovEngine* e = owner->Engine();
  const CDizovEventMouse* m = owner->mouse;
  if (e != nullptr && !m->selectMoving && !owner->polygon.empty()) {
    const CDizovBrushSymmetry s = ToolSymmetry(e);
    // The first point is the origin for the stored points and the pointer alike, so the moving end
    // stays attached to its copy.
    const CVector2<double> origin = owner->polygon.front();
    for (int i = 0; i < s.StrokeNum(); ++i) {
      Points pts = owner->polygon;
      s.Apply(pts, i, e->Width(), e->Height(), origin);
      CVector2<double> pointer = e->tool->IsBrush() ? m->imagePos : m->snapImagePos;
      s.Apply(pointer.x, pointer.y, i, e->Width(), e->Height(), origin);
      // The pointer goes in before the closing point, so the outline runs through it on the way
      // back to the start.
      pts.push_back(pointer);
      if (closeToStart) pts.push_back(pts.front());
      DrawImagePolygon(pts, false);
    }
  }
  End();
}

void CDizovEventDisplay::DisplayLine() {
  Begin();
  const CDizovEngine* e = owner->Engine();
  if (e != nullptr) {
    const CDizovEventMouse* m = owner->mouse;
    const CDizovView* v = owner->view;
    const CDizovBrushSymmetry s = ToolSymmetry(e);
    const bool div = e->tool->IsDiv();
    // Shift works the other way round for the division tool: it snaps unless Shift is held, while
    // other tools snap only with it.
    const bool snap = e->tool->UIShiftSnap(owner->control) && (div ? !Shift() : Shift());
    for (int i = 0; i < s.StrokeNum(); ++i) {
      CVector2<double> a = m->pressImagePos, b = m->imagePos;
      // Both ends share the pressed point as origin, so a copy is transformed as one line.
      s.Apply(a.x, a.y, i, e->Width(), e->Height(), m->pressImagePos);
      s.Apply(b.x, b.y, i, e->Width(), e->Height(), m->pressImagePos);
      const CVector2<double> ca = ToClient(v, a);
      CVector2<double> cb = ToClient(v, b);
      // Snapping comes after the conversion, so the straight directions are those of the screen,
      // also in a rotated view.
      if (snap) SnapStraightClient(ca.x, ca.y, cb.x, cb.y);
      Line(ca, cb);
    }
  }
  End();
}

void CDizovEventDisplay::DisplayCurve() {
  Begin();
  const CDizovEngine* e = owner->Engine();
  if (e != nullptr && !owner->polygon.empty()) {
    const CDizovEventMouse* m = owner->mouse;
    const CDizovView* v = owner->view;
    const CDizovBrushSymmetry s = ToolSymmetry(e);
    const CVector2<double> origin = owner->polygon.front();
    Points curve;
    for (int i = 0; i < s.StrokeNum(); ++i) {
      Points pts = owner->polygon;
      s.Apply(pts, i, e->Width(), e->Height(), origin);
      CVector2<double> pointer = m->imagePos;
      s.Apply(pointer.x, pointer.y, i, e->Width(), e->Height(), origin);
      pts.push_back(pointer);
      // The points are converted before the curve is built, so its smoothness fits the screen at
      // the current zoom. At least one stored point and the pointer go in; a result of fewer than
      // two points is not drawn.
      for (auto& p : pts) p = ToClient(v, p);
      CCatmullRom::CreateStroke(pts, curve);
      if (curve.size() >= 2) CViewDraw::Polygon(curve);
    }
  }
  End();
}

}  // namespace kelm
