// Rulers applied by the stroke handler: the redraw rulers (parallel, XY, grid, guide) decide
// their direction once the stroke shows it and redraw the stroke along it; the vanishing-point,
// radial and custom-function rulers act on every point. Rules work in image coordinates.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "dizov/brush/brush_engine.h"
#include "dizov/brush/brush_program.h"
#include "dizov/engine/engine.h"
#include "dizov/input/event.h"
#include "dizov/input/event_brush.h"
#include "dizov/input/event_brush_target.h"
#include "dizov/input/event_handlers.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_vector.h"
#include "dizov/model/vector_object.h"
#include "dizov/model/select.h"
#include "dizov/view/view.h"
#include "kelm/base/dirty_rect.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/math_points.h"
#include "kelm/base/numeric.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/dizov_align.h"

namespace kelm {

// ---- Shared helpers ----

int LayerDepth(const CDizovLayer* l) {
  // The tests run from deep to shallow and a folder counts as 32 bits. A null layer, or one that
  // matches no test, gives 0, which BindLayerDepth refuses.
  if (l == nullptr) return 0;
  if (l->Is64Bpp() || l->IsPen64()) return 64;
  if (l->Is32Bpp() || l->IsPen32() || l->IsFolder()) return 32;
  if (l->Is8Bpp()) return 8;
  if (l->Is1Bpp()) return 1;
  return 0;
}

// Hands the brush both the working image and the copy of the same depth, together with the shared
// density. False means nothing was bound and the brush still points at its previous target, so the
// caller must not draw.
bool BindLayerDepth(CDizovBrush* b, CDizovEngine* e, CDizovLayer* l, int depth,
                    CImageTile<CImage8, 128>* select, CBrushInfo* info) {
  switch (depth) {
    case 64: b->Set64(e, &l->img64, &e->copy64, select, &e->density, info); return true;
    case 32: b->Set32(e, &l->img32, &e->copy32, select, &e->density, info); return true;
    case 8: b->Set8(e, &l->img8, &e->copy8, select, &e->density, info); return true;
    case 1: b->Set1(e, &l->img1, &e->copy1, select, &e->density, info); return true;
    default: return false;
  }
}

// These rulers need to know where the stroke is heading before they can act. Until snapRedrawn is
// set, Snap lets their points through unchanged; SnapRedraw then corrects the points already
// stored.
bool IsRedrawRuler(int ruler) {
  return ruler == CDizovAlign::BRUSH_PARA || ruler == CDizovAlign::BRUSH_XY || ruler == CDizovAlign::BRUSH_3D ||
         ruler == CDizovAlign::BRUSH_GRID || ruler == CDizovAlign::BRUSH_GUIDE;
}

void ProgramParamBase(CDizovBrush& b, const CBrushInfo* info) {
  if (info == nullptr) return;
  b.ProgramParam().base = CVector2<double>(info->property.baseX, info->property.baseY);
}



// ---- Point rules ----

void CDizovEventBrush::PressPoint(double* px, double* py) const {
  *px = owner->mouse->pressImagePos.x;
  *py = owner->mouse->pressImagePos.y;
}

// holdAxis 1 keeps x at the press point and 0 keeps y; another value leaves the point alone. With
// a press at (100, 50) and holdAxis 1, the point (130, 220) becomes (100, 220).
void CDizovEventBrush::SnapXY(double x, double y, double* ox, double* oy) const {
  *ox = x;
  *oy = y;
  double px = 0, py = 0;
  PressPoint(&px, &py);
  const CDizovAlign* a = owner->Engine()->align;
  if (a->holdAxis == 1) *ox = px;
  if (a->holdAxis == 0) *oy = py;
}

void CDizovEventBrush::SnapGrid(double x, double y, double* ox, double* oy) const {
  *ox = x;
  *oy = y;
  const CDizovEngine* e = owner->Engine();
  double px = 0, py = 0;
  PressPoint(&px, &py);
  double gx = px, gy = py;
  // The press point is snapped, not the current one. That gives each point of the stroke the same
  // grid line, where snapping the current point would make the stroke jump from line to line.
  e->align->SnapGrid(&e->system->grid, owner->view->Info()->Zoom(), e->Width(), e->Height(), e->Dpi(), px,
                py, &gx, &gy);
  if (e->tool->IsBrushDot()) {
    // Dot brushes need a pixel centre, so the line is rounded and shifted by half a pixel: 12.3
    // gives 12.5 and 12.6 gives 13.5.
    gx = std::floor(gx + 0.5) + 0.5;
    gy = std::floor(gy + 0.5) + 0.5;
    // A grid line on the far edge would fall outside the image. At width 800, a line at 800
    // becomes 800.5 and is pulled back to 799.5, the centre of the last pixel.
    if (int(gx) >= e->Width()) gx = e->Width() - 0.5;
    if (int(gy) >= e->Height()) gy = e->Height() - 0.5;
  }
  if (e->align->holdAxis == 1) *ox = gx;
  if (e->align->holdAxis == 0) *oy = gy;
}

void CDizovEventBrush::SnapGuide(double x, double y, double* ox, double* oy) const {
  *ox = x;
  *oy = y;
  const CDizovAlign* a = owner->Engine()->align;
  // guidePos is an x or a y depending on holdAxis, so DecideDirection has to set the two together.
  if (a->holdAxis == 1) *ox = a->guidePos;
  if (a->holdAxis == 0) *oy = a->guidePos;
}

// Keeps the distance from the press point and replaces the direction with the ruler's, so this is
// a rotation and not a projection. With a press at (0, 0) and angle 0, the point (-30, 40) lies 50
// away and lands on (-50, 0), not on (-30, 0).
void CDizovEventBrush::SnapPara(double x, double y, double* ox, double* oy) const {
  const CDizovAlign* a = owner->Engine()->align;
  double px = 0, py = 0;
  PressPoint(&px, &py);
  double angle = a->paraAngle;
  if (perpendicular == 1) {
    angle -= std::numbers::pi / 2;
    if (angle < 0) angle += 2 * std::numbers::pi;
  }
  const double vx = px - x, vy = py - y;
  const double len = std::hypot(vx, vy);
  double ux = vx, uy = vy;
  if (len != 0) ux /= len, uy /= len;
  // The vector runs from the point back to the press point, so a positive product means the angle
  // leads away from the pointer. Half a turn puts the result on the pointer's side; without it the
  // line would grow backwards.
  if (std::cos(angle) * ux + std::sin(angle) * uy > 0) angle += std::numbers::pi;
  *ox = px + len * std::cos(angle);
  *oy = py + len * std::sin(angle);
}

void CDizovEventBrush::Snap3D(double x, double y, double* ox, double* oy) const {
  *ox = x;
  *oy = y;
  const CDizovAlign* a = owner->Engine()->align;
  // No guide was chosen, so the point stays where it is.
  if (a->view3D[0] == -1) return;
  double px = 0, py = 0;
  PressPoint(&px, &py);
  // view3D[3] is the index of the vanishing point picked by Decide3D. When it is negative, a
  // parallel direction was picked instead and snap3DAngle applies, handled below as in SnapPara.
  if (a->view3D[3] >= 0) {
    // Onto the line from the vanishing point through the press point, at the same distance.
    const double d = std::hypot(x - snap3DX, y - snap3DY);
    const double b = Atan3(py - snap3DY, px - snap3DX);
    *ox = snap3DX + d * std::cos(b);
    *oy = snap3DY + d * std::sin(b);
    return;
  }
  double angle = snap3DAngle;
  const double vx = px - x, vy = py - y;
  const double len = std::hypot(vx, vy);
  double ux = vx, uy = vy;
  if (len != 0) ux /= len, uy /= len;
  if (std::cos(angle) * ux + std::sin(angle) * uy > 0) angle += std::numbers::pi;
  *ox = px + len * std::cos(angle);
  *oy = py + len * std::sin(angle);
}

// Chooses the 3D object nearest to the middle of the view, then the guide in it that best matches
// the stroke's direction. last must be in image coordinates and (dx, dy) of unit length. The
// result goes into view3D and the snap3D fields that Snap3D reads.
void CDizovEventBrush::Decide3D(const CStrokePoint& last, double dx, double dy) {
  CDizovEngine* e = owner->Engine();
  CDizovAlign* a = e->align;
  a->Init3D();
  const CDizovView* view = owner->view;
  double cx = 0, cy = 0;
  view->ClientToImage(view->ClientWidth() / 2, view->ClientHeight() / 2, &cx, &cy);
  const CDizovVector* chosen = nullptr;
  int chosenLayer = -1, chosenObject = -1;
  double best = 999999.99;
  for (int i = 0; i < e->LayerNum(); ++i) {
    const CDizovLayer* l = e->LayerAt(i);
    if (l == nullptr || !l->IsVector() || !l->Visible()) continue;
    const CDizovLayerVector& vectors = l->Vector();
    for (int j = 0; j < vectors.Num(); ++j) {
      const CDizovVector* v = vectors.Object(j);
      if (v == nullptr || v->prop.type != VECTOR_3D || !v->prop.visible) continue;
      auto choose = [&](double d) {
        chosen = v;
        chosenLayer = i;
        chosenObject = j;
        best = d;
      };
      // An object that contains the view centre gets distance 0, so one that merely lies close
      // cannot replace it. Another that also contains the centre does, so the last of several
      // overlapping objects wins.
      if (v->rect.Inside(int(cx), int(cy))) choose(0);
      const double mx = v->rect.x + v->rect.width / 2, my = v->rect.y + v->rect.height / 2;
      const double d = std::hypot(cx - mx, cy - my);
      if (d < best) choose(d);
    }
  }
  if (chosen == nullptr) return;
  // A copy: the UI thread may be drawing the scene again meanwhile.
  const TScene3DGuides g = chosen->scene.Guides();
  // Shared by both loops, so vanishing points and parallel directions compete with each other. The
  // comparison is strict: on a tie the earlier candidate stays, and a stroke without direction
  // scores 0 everywhere and selects nothing.
  double bestDot = 0;
  for (size_t k = 0; k < g.vanishingPoints.size(); ++k) {
    // Vanishing points are stored relative to the object's rectangle and have to be moved into the
    // image before they are compared with the stroke.
    const double vx = chosen->rect.x + g.vanishingPoints[k].x;
    const double vy = chosen->rect.y + g.vanishingPoints[k].y;
    double ux = last.x - vx, uy = last.y - vy;
    const double len = std::hypot(ux, uy);
    if (len != 0) ux /= len, uy /= len;
    // The sign is dropped because drawing towards a vanishing point and drawing away from it
    // follow the same line.
    const double dot = std::fabs(ux * dx + uy * dy);
    if (dot > bestDot) {
      bestDot = dot;
      a->view3D = {0, chosenLayer, chosenObject, int32_t(k), -1};
      snap3DX = vx;
      snap3DY = vy;
    }
  }
  for (size_t k = 0; k < g.parallelAngles.size(); ++k) {
    const double angle = g.parallelAngles[k];
    const double dot = std::fabs(std::cos(angle) * dx + std::sin(angle) * dy);
    if (dot > bestDot) {
      bestDot = dot;
      a->view3D = {0, chosenLayer, chosenObject, -1, int32_t(k)};
      snap3DAngle = angle;
    }
  }
}

// Applies the half-turn rule of SnapPara to an angle held by the caller. (dx, dy) runs from the
// point back to the base; a zero vector leaves the angle as it is.
void CDizovEventBrush::ParaSnapAdjust(double dx, double dy, double& angle) {
  const double len = std::hypot(dx, dy);
  if (len != 0) dx /= len, dy /= len;
  if (std::cos(angle) * dx + std::sin(angle) * dy > 0) angle += std::numbers::pi;
}

// ---- Whole-stroke rules ----

void CDizovEventBrush::SnapStroke(CBrushStroke* s,
                                  void (CDizovEventBrush::*rule)(double, double, double*, double*) const) {
  const CDizovEngine* e = owner->Engine();
  const CDizovLayer* l = e->ActiveLayer();
  // Stored points are in target coordinates while the rules expect image coordinates, hence the
  // conversion on both sides of the call. The rule may write straight into p because it receives x
  // and y by value.
  for (CStrokePoint& p : s->points) {
    RevertOffset(e->system, l, &p);
    (this->*rule)(p.x, p.y, &p.x, &p.y);
    ApplyOffset(e->system, l, &p);
  }
}

// The name is overloaded; the parameter type of SnapStroke selects the const version that works on
// a single point, so this does not call itself.
void CDizovEventBrush::SnapXY(CBrushStroke* s) { SnapStroke(s, &CDizovEventBrush::SnapXY); }
void CDizovEventBrush::SnapGrid(CBrushStroke* s) { SnapStroke(s, &CDizovEventBrush::SnapGrid); }
void CDizovEventBrush::SnapGuide(CBrushStroke* s) { SnapStroke(s, &CDizovEventBrush::SnapGuide); }
void CDizovEventBrush::SnapPara(CBrushStroke* s) { SnapStroke(s, &CDizovEventBrush::SnapPara); }
void CDizovEventBrush::Snap3D(CBrushStroke* s) { SnapStroke(s, &CDizovEventBrush::Snap3D); }

// Corrects one incoming point in place; it arrives and leaves in target coordinates. The press
// point is the fixed reference that keeps the whole stroke on one line.
void CDizovEventBrush::Snap(CStrokePoint& p) {
  const CDizovEngine* e = owner->Engine();
  const CDizovLayer* l = e->ActiveLayer();
  const CDizovAlign* a = e->align;
  RevertOffset(e->system, l, &p);
  double px = 0, py = 0;
  PressPoint(&px, &py);
  // Moves the point onto the ray from the centre through the press point, at its own distance from
  // the centre. With the centre at (0, 0) and the press at (10, 0), the point (30, 40) becomes
  // (50, 0). A point on the far side of the centre also ends up on the press side.
  auto project = [&](double cx, double cy) {
    const double d = std::hypot(p.x - cx, p.y - cy);
    const double b = std::atan2(py - cy, px - cx);
    p.x = cx + d * std::cos(b);
    p.y = cy + d * std::sin(b);
  };
  switch (a->brush) {
    case CDizovAlign::BRUSH_PARA:
      if (snapRedrawn) SnapPara(p.x, p.y, &p.x, &p.y);
      break;
    case CDizovAlign::BRUSH_XY:
      if (snapRedrawn) SnapXY(p.x, p.y, &p.x, &p.y);
      break;
    case CDizovAlign::BRUSH_3D:
      if (snapRedrawn) Snap3D(p.x, p.y, &p.x, &p.y);
      break;
    case CDizovAlign::BRUSH_GRID:
      if (snapRedrawn) SnapGrid(p.x, p.y, &p.x, &p.y);
      break;
    case CDizovAlign::BRUSH_GUIDE:
      if (snapRedrawn) SnapGuide(p.x, p.y, &p.x, &p.y);
      break;
    case CDizovAlign::BRUSH_FOUR: project(a->vanishPointX, a->vanishPointY); break;
    case CDizovAlign::BRUSH_RADIAL: project(a->centerX, a->centerY); break;
    case CDizovAlign::BRUSH_CUSTOM_XY:
      if (a->customXY != nullptr) a->customXY(p.x, p.y);
      break;
    default: break;
  }
  ApplyOffset(e->system, l, &p);
}

// ---- Direction decision and redraw ----

void CDizovEventBrush::DecideDirection() {
  CDizovEngine* e = owner->Engine();
  CDizovAlign* a = e->align;
  CBrushStroke* s = &owner->control->Brush();
  const double dx = snapDirection[0], dy = snapDirection[1];
  CStrokePoint last = s->points.back();
  RevertOffset(e->system, e->ActiveLayer(), &last);
  switch (a->brush) {
    case CDizovAlign::BRUSH_3D:
      Decide3D(last, dx, dy);
      Snap3D(s);
      break;
    case CDizovAlign::BRUSH_XY:
    case CDizovAlign::BRUSH_GRID:
    case CDizovAlign::BRUSH_GUIDE:
      // A mostly vertical stroke holds x and a mostly horizontal one holds y. An exact diagonal,
      // or a stroke without length, counts as vertical.
      a->holdAxis = std::fabs(dx) <= std::fabs(dy) ? 1 : 0;
      if (a->brush == CDizovAlign::BRUSH_XY) {
        SnapXY(s);
      } else if (a->brush == CDizovAlign::BRUSH_GRID) {
        SnapGrid(s);
      } else {
        // Fallback when no guide is shown: the line runs through the last point along the stroke's
        // main direction.
        a->guidePos = a->holdAxis == 1 ? last.x : last.y;
        if (e->system->guideShown && !e->guides.empty()) {
          double best = 999999.0;
          for (const CDizovGuideData& g : e->guides) {
            // The nearest guide wins whatever the stroke's direction. With the last point at (120,
            // 300), a vertical guide at x 100 is 20 away and a horizontal one at y 350 is 50 away,
            // so x is held at 100 even for a horizontal stroke.
            const double d = std::fabs(g.pos - ((g.dir == 0) ? last.x : last.y));
            if (d < best) {
              best = d;
              a->holdAxis = (g.dir == 0) ? 1 : 0;
              a->guidePos = g.pos;
            }
          }
        }
        SnapGuide(s);
      }
      break;
    case CDizovAlign::BRUSH_PARA:
      // The product is the cosine of the angle between stroke and ruler, so 0.5 means 60 degrees.
      // A stroke further off than that follows the perpendicular: with the ruler at angle 0,
      // direction (0.4, 0.92) gives 0.4 and sets perpendicular to 1.
      perpendicular = (std::fabs(std::cos(a->paraAngle) * dx + std::sin(a->paraAngle) * dy) < 0.5 ? 1 : 0);
      SnapPara(s);
      break;
    default: break;
  }
}

// Replaces the freehand start of a stroke with its snapped form: measure the direction, move the
// points, restore the old pixels from the copy and draw the stroke again. It does not set
// snapRedrawn; Close does that after the call, and later points depend on it in Snap.
void CDizovEventBrush::SnapRedraw() {
  CDizovEngine* e = owner->Engine();
  CDizovControl* c = owner->control;
  if (e == nullptr || c == nullptr || !c->dizovBrush) return;
  CBrushStroke& stroke = c->Brush();
  if (stroke.Num() == 0) return;
  CDizovBrush& b = *c->dizovBrush.get();
  CDizovLayer* l = e->ActiveLayer();
  CBrushInfo* info = stroke.Info();
  if (l == nullptr || info == nullptr) return;
  FlushRefresh(false);
  NRECT o = b.StrokeRect();
  // The margin is added on each side, but only to a real area. Growing an empty rectangle would
  // turn it into one that gets restored and refreshed for nothing.
  if (o.width > 0 && o.height > 0) {
    o.x -= kSnapRedrawMargin, o.y -= kSnapRedrawMargin;
    o.width += 2 * kSnapRedrawMargin, o.height += 2 * kSnapRedrawMargin;
  }
  CDirtyRect grid(std::max(l->Width(), 1), std::max(l->Height(), 1), kDirtyCell);
  const CStrokePoint& first = stroke.points.front();
  const CStrokePoint& last = stroke.points.back();
  // Measured before DecideDirection, which rewrites the points that first and last refer to. A
  // stroke without length keeps a zero direction instead of dividing by zero.
  double dx = last.x - first.x, dy = last.y - first.y;
  const double len = std::hypot(dx, dy);
  if (len != 0) dx /= len, dy /= len;
  snapDirection[0] = dx;
  snapDirection[1] = dy;
  DecideDirection();
  // The density gathered by the freehand pass has to go before the redraw, or the snapped stroke
  // would build on top of it.
  e->ClearBrushDensity(info->TypeEraseThrough());
  b.ClearDirtyDensity();
  const bool fading = info->Fading();
  const TTarget target = Target(l);
  NRECT r;
  if (target == TARGET_SELECT) {
    CDizovSelect* sel = e->CurrentSelect();
    if (sel == nullptr) return;
    if (o.width > 0 && o.height > 0) sel->mask.Copy(e->copySelect, &o);
    if (!fading) {
      Bind(e, l, TARGET_SELECT, 8, false);
      b.Update(&stroke, &updateInfo, &r, &grid);
    }
    // Joins the old area to the new one, because the freehand pixels that were just removed must
    // disappear from the view as well.
    r.Add(&o);
    if (r.width > 0 && r.height > 0) {
      sel->OnUpdate(r);
      RefreshView(r.x, r.y, r.width, r.height);
    }
    return;
  }
  if (target != TARGET_LAYER) return;  // a mask keeps what it has; later points follow the ruler
  const int depth = LayerDepth(l);
  // The old pixels come back even when the bind fails; just the drawing depends on it. r collects
  // the painted area across the calls below.
  auto redo = [&](auto& img, auto& copy) {
    if (o.width > 0 && o.height > 0) img.Copy(copy, &o);
    if (!fading && Bind(e, l, TARGET_LAYER, depth, false)) b.Update(&stroke, &updateInfo, &r, &grid);
  };
  if (l->Is1Bpp()) redo(l->img1, e->copy1);
  if (l->Is8Bpp()) redo(l->img8, e->copy8);
  if (l->Is32Bpp() || l->IsPen32() || l->IsFolder()) redo(l->img32, e->copy32);
  if (l->Is64Bpp()) redo(l->img64, e->copy64);
  r.Add(&o);
  if (r.width > 0 && r.height > 0) {
    l->OnUpdate(&r);
    // The layer was updated in its own coordinates; the view needs the layer's offset added. The
    // selection branch above needs none.
    RefreshView(r.x + l->OfsX(), r.y + l->OfsY(), r.width, r.height);
  }
}

// Returns an index into curveWork, or -1 when the curve ruler is not active, its edit flag is set,
// the curve has no points, or the nearest point is out of reach.
int CDizovEventBrush::NearestSnapCurveSubdiv() const {
  const CDizovEngine* e = owner->Engine();
  if (e == nullptr) return -1;
  const CDizovAlign* a = e->align;
  if (a->curveEditFlagA || a->brush != CDizovAlign::BRUSH_CURVE) return -1;
  const double reach = CDizov::MagDouble(100.0);
  double cx = 0, cy = 0;
  // The cursor is converted to client coordinates so that the reach is a distance on screen.
  // Measured in image coordinates, it would shrink or grow with the zoom.
  owner->view->ImageToClient(a->cursorPointX, a->cursorPointY, &cx, &cy);
  // The subdivided curve as the view last drew it, in client coordinates like the pointer.
  const std::vector<CVector2<double>>& points = a->curveWork;
  if (points.empty()) return -1;
  double distance = 0;
  const int best = CPoints::NearestIndex(points, cx, cy, &distance);
  return distance < reach ? best : -1;
}

}  // namespace kelm
