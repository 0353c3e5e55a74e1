// The hover step of every pointer move: positions, captions, ruler placing and curve-ruler drags,
// the symmetry centre, the floating transform and the anchor drag of a vector object.
#include <cmath>
#include <numbers>

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_merged.h"
#include "dizov/input/event.h"
#include "dizov/input/event_brush.h"
#include "dizov/input/event_mouse.h"
#include "dizov/input/key_state.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_pen.h"
#include "dizov/model/layer_vector.h"
#include "dizov/model/vector_object.h"
#include "dizov/model/vector_prop.h"
#include "dizov/view/view.h"
#include "dizov/view/view_aux.h"
#include "dizov/view/view_event.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_info.h"
#include "dizov/view/view_update_state.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/numeric.h"
#include "kelm/base/sys.h"
#include "kelm/image/view_draw.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/threed/objects3d_list.h"
#include "kelm/stroke/brush_symmetry.h"
#include "kelm/stroke/dizov_align.h"
#include "kelm/win/key_sequence.h"

namespace kelm {

namespace {

constexpr uint16_t kHoverShift = CDizovKeyState::kShift, kHoverCtrl = CDizovKeyState::kCtrl,
                   kHoverSpace = CDizovKeyState::kSpace;
constexpr double kPi = std::numbers::pi;

bool HoverHeld(uint16_t vk) { return IsKeydown(vk); }

// Turns the x axis towards the y axis: (1, 0) by 90 degrees gives (0, 1). Passing the negated
// angle undoes it, which the transform code uses to enter and leave the box's own axes.
CVector2<double> Rotated(const CVector2<double>& v, double a) {
  const double c = std::cos(a), s = std::sin(a);
  return {v.x * c - v.y * s, v.y * c + v.x * s};
}

double Length(const CVector2<double>& v) {
  const double d2 = v.x * v.x + v.y * v.y;
  return d2 > 0 ? std::sqrt(d2) : 0.0;
}

// An empty list returns the default vector, which avoids dividing by zero.
CVector2<double> Mean(const std::vector<CVector2<double>>& points) {
  CVector2<double> m;
  if (points.empty()) return m;
  for (const auto& p : points) m += p;
  return m * (1.0 / double(points.size()));
}

}  // namespace

// Angle from the parallel ruler's origin to a point, folded into (-90, 90] degrees; with Ctrl
// in whole degrees rounded to the nearest 15 (7 goes down, 8 goes up).
double ParallelRulerAngle(double dx, double dy, bool steps) {
  // The two folds run in this order so that both ends agree: 90 becomes -90 and then 90 again,
  // while 135 becomes -45. A line has no direction, so half a turn changes nothing.
  double a = Atan3(dy, dx);
  if (a >= kPi / 2) a -= kPi;
  if (a <= -kPi / 2) a += kPi;
  if (steps) {
    const int d = int(a * 180.0 / kPi);
    // 367 is 360 + 7: the 360 keeps the dividend positive for negative angles and the 7 moves the
    // rounding point. For 8, 375 % 15 is 0 and the result 15; for -8, 359 % 15 is 14 and the
    // result -15.
    const int r = d - ((d + 367) % 15) + 7;
    a = r * kPi / 180.0;
  }
  return a;
}

// Positions are settled first, because every later step reads them. After that a ruler, curve or
// script-base interaction may use up the move and return early; otherwise symmetry, hit tests,
// transform, vector drag, ruler marks and brush cursor follow in turn.
int CDizovEventMouse::OnMouseHover(double x, double y, bool primaryDown) {
  Trace(primaryDown ? "hover-in" : "hover", 0, x, y, CStylusParam());
  // In wait mode the positions stay untouched, so the first delta afterwards spans the whole way
  // moved in the meantime.
  if (owner->ModeWait()) return 0;
  CDizovEngine* e = owner->Engine();
  CDizovView* v = owner->view;
  v->Event()->SetMousePos(int(x), int(y));
  // The old clientPos must be saved and subtracted before it is overwritten further down; the
  // rotations and moves below depend on both values.
  prevClientPos = clientPos;
  clientDelta = CVector2<double>(x, y) - clientPos;
  v->ClientToImage(x, y, &imagePos.x, &imagePos.y);
  snapImagePos = imagePos;
  if (e == nullptr) {
    clientPos = {x, y};
    snapClientPos = clientPos;
    return 0;
  }
  const double zoom = v->Info()->Zoom();
  CDizovAlign* a = e->align;
  // Snapping works on image coordinates, so the result is mapped back to client space below to
  // give the snapped pair under the current view.
  a->SnapShape(&e->system->grid, zoom, e->Width(), e->Height(), e->Dpi(), imagePos.x, imagePos.y,
               &snapImagePos.x, &snapImagePos.y);
  clientPos = {x, y};
  v->ImageToClient(snapImagePos.x, snapImagePos.y, &snapClientPos.x, &snapClientPos.y);
  CDizovControl* control = owner->control;
  CBrushInfo* info = control->BrushInfo();
  CDizovViewFloating* floating = v->Floating();
  const bool transformMode = floating != nullptr && floating->TransformMode();
  if (info->property.ScriptBaseEnabled(info->Type())) {
    v->SetCurrentBrush(info);
    info->property.baseX = imagePos.x;
    info->property.baseY = imagePos.y;
    // While the script base is shown the cross uses up the whole move: captions, symmetry and
    // cursor are not updated. A floating transform takes precedence and lets the step go on.
    if (owner->scriptBaseShown && !transformMode) {
      owner->DisplayBsBase();
      return 0;
    }
  }
  owner->SetCaptionDefault();
  owner->SetCaptionTemporary();
  a->cursorPointX = imagePos.x;
  a->cursorPointY = imagePos.y;
  bool toSymmetry = true;
  // Ctrl is let through besides no key at all, because it has a meaning of its own here: 15 degree
  // steps for the parallel ruler and the ellipse for the curve ruler.
  if (a->curveEditFlagA && (owner->NoKeydown() || owner->EllipseKeyDown())) {
    switch (a->Brush()) {
      case CDizovAlign::BRUSH_PARA: {
        a->paraAngle = ParallelRulerAngle(imagePos.x - a->paraPointX, imagePos.y - a->paraPointY, HoverHeld(kHoverCtrl));
        // The view is refreshed before the guide line from the ruler's origin to the pointer is
        // drawn, so the line ends up on top.
        v->UpdateView();
        double ox = 0, oy = 0;
        v->ImageToClient(a->paraPointX, a->paraPointY, &ox, &oy);
        CViewDraw::Line(int(ox), int(oy), int(x), int(y));
        return 0;
      }
      case CDizovAlign::BRUSH_RADIAL:
      case CDizovAlign::BRUSH_CIRCLE:
        // The centre is kept in whole image pixels, cut towards zero: 12.9 becomes 12.
        a->centerX = int(imagePos.x);
        a->centerY = int(imagePos.y);
        v->UpdateView();
        return 0;
      case CDizovAlign::BRUSH_3D:
        // A changed selection ends the step; when nothing new is picked, the move carries on as an
        // ordinary hover.
        if (ThreeDPick()) return 0;
        toSymmetry = true;
        break;
      case CDizovAlign::BRUSH_CURVE:
        if (pressed && owner->EllipseKeyDown()) owner->SetSnapCurveEllipse(false);
        v->UpdateView();
        return 0;
      case CDizovAlign::BRUSH_FOUR:
        v->UpdateView();
        return 0;
      default:
        break;
    }
  } else if (!a->curveEditFlagA && a->BrushCurve()) {
    if (CurveDragFlag()) {
      CurveDrag();
      v->UpdateViewSnapCurve();
      return 0;
    }
  }
  CDizovLayer* active = e->ActiveLayer();
  CDizovTool* tool = e->tool;
  // These tests also guard SymmetryStep, which uses the active layer and the symmetry pointer
  // without checking them again.
  if (toSymmetry && control->symmetrySetting && active != nullptr &&
      tool->GetSymmetryPtr(active->IsPen()) != nullptr) {
    SymmetryStep();
    v->UpdateAux();
    v->MergeView();
  }
  // Key modes 3 and 4 are the two colour pick modes that ChangeKeyState sets; the stamp brush is
  // left out there as well as here.
  if (tool->IsViewSpoit() || ((owner->keyMode == 3 || owner->keyMode == 4) && !tool->IsBrushStamp())) {
    owner->SetCaptionColor();
  }
  // No hit test runs while an anchor is being operated, so the grabbed anchor cannot change in the
  // middle of a drag.
  if (tool->IsPath() && !owner->anchor.Operating()) HitVector(int(x), int(y));
  if (active != nullptr && tool->IsPath() && active->IsPen() && !penMoving && penTransform == -1) {
    penHover = active->Pen().AboveStroke(imagePos.x, imagePos.y, zoom);
    // The overlay is redrawn only when the stroke under the pointer changes, not on every move
    // along the same stroke.
    if (penHover != lastPenHover) {
      CUpdateViewState state;
      state.hoverStroke = penHover;
      v->UpdateAux(state);
      v->MergeView();
    }
    lastPenHover = penHover;
  }
  if (transformMode) {
    if (!HoverHeld(kHoverSpace) && mouseButton == 1) {
      // The handle is looked up only between operations. During a drag the one gripped at first
      // stays in force even when the pointer passes over another.
      if (!owner->transform.Operating()) HitTransform(int(x), int(y), false);
      if (mouseDown) TransformOp(x, y, clientDelta.x, clientDelta.y);
    }
    owner->SetCaptionOffset();
  }
  if (owner->Editable() && owner->anchor.movingAnchor && owner->SelectKeydown()) VectorOp();
  const bool drawing = owner->brush->Drawing();
  // The ruler marks stand still during a stroke. Otherwise they follow the snapped position for
  // tools that snap to pixels and the raw one for the rest.
  if (!drawing && v->Aux() != nullptr) {
    const CVector2<double>& r = tool->TypePixelSnap() ? snapClientPos : clientPos;
    v->Aux()->SetRulerPos(int(r.x), int(r.y));
    v->UpdateViewRuler();
  }
  if ((!primaryDown && e->system->brushsizeShow) || brushSizeDrag) {
    const bool stampShown = tool->IsBrushStamp() && control->brushStampMode == 0 && !stampPending;
    // The cursor appears for a sizing tool with the button up, during a brush size drag, or for a
    // stamp in mode 0 that is not pending. The conditions below can still veto it, for instance a
    // hand key or an open polygon.
    const bool shown = (tool->TypeBrushSize() && !mouseDown) || brushSizeDrag || stampShown;
    const bool drawn = shown && control->Brush().Info() != nullptr && !owner->keyState->OnHandMove() &&
                       !owner->keyState->OnHandRot() && active != nullptr && owner->brush->Drawable() &&
                       owner->polygon.empty();
    if (drawn) {
      // The brush size is in image pixels, so it is scaled to the screen: 40 at zoom 0.5 is shown
      // as 20.
      v->UpdateBrushCursor(int(info->Size(1.0) * zoom), owner->brush->Drawable());
      v->DisplayBrushSize(owner->NoKeydown(), stampShown, info->property.stampX, info->property.stampY);
    } else {
      v->UpdateBrushCursor(0, false);
    }
  }
  DisplayLines(0);
  return 0;
}

// Selects the 3D object under the pointer and returns true only if the selection changed. Layers
// and objects are walked upwards and each hit overwrites the previous one, so the last match wins.
bool CDizovEventMouse::ThreeDPick() {
  CDizovEngine* e = owner->Engine();
  if (e == nullptr || e->LayerNum() == 0) return false;
  const int ix = int(imagePos.x), iy = int(imagePos.y);
  // The topmost 3D object under the pointer decides, even when it has nothing there.
  CDizovLayer* layer = nullptr;
  CDizovVector* scene = nullptr;
  int answer = -1;
  for (int i = 0; i < e->LayerNum(); ++i) {
    CDizovLayer* l = e->LayerAt(i);
    if (l == nullptr || !l->IsVector()) continue;
    const CDizovLayerVector& vectors = l->Vector();
    for (int j = 0; j < vectors.Num(); ++j) {
      CDizovVector* v = vectors.Object(j);
      if (v == nullptr || v->prop.type != VECTOR_3D || v->objects == nullptr ||
          !v->rect.Inside(ix, iy)) {
        continue;
      }
      const NRECT r(0, 0, v->rect.width, v->rect.height);
      // The pick works in the object's own frame, hence the rectangle at the origin and the
      // pointer taken relative to its corner.
      answer = v->scene.ObjectIndex(&r, ix - v->rect.x, iy - v->rect.y);
      layer = l;
      scene = v;
    }
  }
  // An object that is already active counts as no pick, which spares a new 3D rendering on each
  // move across it.
  if (scene == nullptr || answer == -1 || answer == scene->objects->Active()) return false;
  // The selection has to change before Update3D, so that the rendering and the layer update that
  // follow are made with it.
  scene->objects->SelectOnly(answer);
  const TCursorHandle cursor = BeginWaitCursor();
  scene->Update3D();
  layer->OnUpdate();
  EndWaitCursor(cursor);
  owner->view->UpdateViewDirty();
  return true;
}

bool CDizovEventMouse::CurveDragFlag() const {
  const CDizovAlign* a = owner->Engine()->align;
  return a->curveBarDrag || a->curvePointDrag || a->curveRotateDrag || a->curveStretchDrag[0] ||
         a->curveStretchDrag[1] || a->curveStretchDrag[2];
}

// Bar and point drags add this move's step to the curve. Rotation and stretch instead rebuild it
// from curveSaved each time, so rounding does not pile up over a long drag. The first flag that is
// set decides.
void CDizovEventMouse::CurveDrag() {
  CDizovEngine* e = owner->Engine();
  CDizovAlign* a = e->align;
  const CDizovViewInfo* vi = owner->view->Info();
  // Turns the client step into image space: mirror x, rotate by the view angle, divide by the
  // zoom. Unrotated at zoom 2, 10 client pixels become 5 image pixels.
  const CVector2<double> d =
      Rotated(CVector2<double>(clientDelta.x * vi->MirrorX(), clientDelta.y), vi->Rot()) * (1.0 / vi->Zoom());
  if (a->curveBarDrag) {
    for (auto& p : a->curve) p += d;
    return;
  }
  if (a->curvePointDrag) {
    if (a->curvePointIndex >= 0 && size_t(a->curvePointIndex) < a->curve.size()) a->curve[size_t(a->curvePointIndex)] += d;
    return;
  }
  if (a->curveRotateDrag) {
    const CVector2<double> c = a->curvePivotSet ? CVector2<double>(a->curvePivotX, a->curvePivotY) : Mean(a->curveSaved);
    double ccx = 0, ccy = 0;
    owner->view->ImageToClient(c.x, c.y, &ccx, &ccy);
    // The angle is summed from step to step around the pivot in client space, while the scale
    // below compares the pointer with the press. Both are then applied to the saved curve.
    a->curveRotateAngle += Atan3(clientPos.y - ccy, clientPos.x - ccx) - Atan3(prevClientPos.y - ccy, prevClientPos.x - ccx);
    double scale = 1.0;
    const double den = Length(c - pressImagePos);
    // Ctrl, or the fixed length the canvas menu switches on, turns without scaling.
    if (!HoverHeld(kHoverCtrl) && !a->curveFixed && den != 0) scale = Length(c - imagePos) / den;
    a->curve = a->curveSaved;
    for (auto& p : a->curve) p = Rotated(p - c, a->curveRotateAngle) * scale + c;
    return;
  }
  const CVector2<double> c = Mean(a->curveSaved);
  const double den = Length(c - pressImagePos);
  const double s = den != 0 ? Length(c - imagePos) / den : 1.0;
  // Flag 0 stretches x only, flag 1 y only and flag 2 both. The factor comes from the full
  // distance to the centre, not from the distance along the stretched axis.
  const double sx = a->curveStretchDrag[1] ? 1.0 : s;
  const double sy = a->curveStretchDrag[0] ? 1.0 : s;
  a->curve = a->curveSaved;
  for (auto& p : a->curve) p = CVector2<double>((p.x - c.x) * sx + c.x, (p.y - c.y) * sy + c.y);
}

// Moves the symmetry centre or the free axis with the pointer. Once centred, it sticks there until
// the pointer is at least k away, so small movements do not shake it loose.
void CDizovEventMouse::SymmetryStep() {
  CDizovEngine* e = owner->Engine();
  CDizovControl* control = owner->control;
  CDizovBrushSymmetry* s = e->tool->GetSymmetryPtr(e->ActiveLayer()->IsPen());
  const double zoom = owner->view->Info()->Zoom();
  double k = CDizov::MagDouble(kSymmetrySnap);
  // Below zoom 1 the catch range grows so that it keeps its size on screen: at zoom 0.5 it covers
  // twice as many image pixels.
  if (zoom < 1.0) k /= zoom;
  control->symmetryHoverX = imagePos.x;
  control->symmetryHoverY = imagePos.y;
  const double rx = imagePos.x - e->Width() * 0.5, ry = imagePos.y - e->Height() * 0.5;
  double ax = AlignOfsHalf(rx), ay = AlignOfsHalf(ry);
  // When zoomed out, offsets under two client pixels count as centred, since finer aiming is not
  // possible. At zoom 0.5 that is under 4 image pixels.
  if (zoom <= 1.0) {
    if (std::fabs(rx) < 2.0 / zoom) ax = 0;
    if (std::fabs(ry) < 2.0 / zoom) ay = 0;
  }
  // A rotation centre is caught only when both axes are within range, so it never sticks to one
  // centre line alone through this test.
  if (s->TypeRotate() && std::fabs(rx) <= k && std::fabs(ry) <= k) ax = ay = 0;
  if (s->TypeLine()) {
    if (s->LineTypeCenterX()) {
      if (std::fabs(ax) >= k) symmetryCentred = false;
    } else if (s->LineTypeCenterY()) {
      if (std::fabs(ay) >= k) symmetryCentred = false;
    } else {
      symmetryCentred = false;
    }
  } else if (s->TypeRotate()) {
    if (std::fabs(ax) >= k || std::fabs(ay) >= k) symmetryCentred = false;
  } else {
    symmetryCentred = false;
  }
  if (symmetryCentred) return;
  if (s->TypeLine()) {
    if (s->LineTypeCenterX()) {
      s->CenterOfs().x = ax;
      symmetryCentred = ax == 0;
    }
    if (s->LineTypeCenterY()) {
      s->CenterOfs().y = ay;
      symmetryCentred = ay == 0;
    }
    // Only the second end of a free axis follows the pointer, and only once two points exist.
    if (s->LineTypeFree() && control->symmetryPoints.size() == 2) {
      s->LineAxis().x2 = imagePos.x;
      s->LineAxis().y2 = imagePos.y;
    }
  } else if (s->TypeRotate()) {
    s->CenterOfs() = {ax, ay};
    symmetryCentred = ax == 0 && ay == 0;
  }
}

// Applies one pointer step to the floating image: a move, a rotation or an anchor drag. Moves and
// turns work with the difference to prevClientPos, so this must run once per move.
void CDizovEventMouse::TransformOp(double x, double y, double dx, double dy) {
  CDizovView* v = owner->view;
  CDizovViewFloating* f = v->Floating();
  if (f == nullptr) return;
  const CDizovViewInfo* vi = v->Info();
  const double z = vi->Zoom(), vr = vi->Rot(), mirror = vi->MirrorX();
  const double r = f->TransformRot();
  const NRECT& src = f->rect;
  const double hw = src.width * 0.5, hh = src.height * 0.5;
  const CVector2<double> move =
      Rotated(CVector2<double>((x - prevClientPos.x) / z * mirror, (y - prevClientPos.y) / z), vr);
  CTransformInfo& t = owner->transform;
  auto refresh = [&] { v->UpdateViewOperating(); };
  // The mesh panel's lock holds the whole mesh in place; its points still move one by one.
  const bool meshHeld = f->TypeMesh() && owner->meshMoveLock;
  if (t.dragMove && !meshHeld) {
    if (f->TypeRotZoom()) {
      if (f->MovePart() && HoverHeld(kHoverShift)) {
        // With Shift the offset is built from the whole way since the press, and the smaller
        // component is dropped. Summing steps would keep traces of the other axis when the
        // dominant direction changes; on a tie x is dropped.
        CVector2<double> m((x - pressClientPos.x) / z * mirror, (y - pressClientPos.y) / z);
        if (std::fabs(m.x) <= std::fabs(m.y)) m.x = 0;
        else m.y = 0;
        f->SetTransformOfsX(f->TransformOfsTmpX() + m.x);
        f->SetTransformOfsY(f->TransformOfsTmpY() + m.y);
      } else {
        f->SetTransformOfsX(f->TransformOfsX() + move.x);
        f->SetTransformOfsY(f->TransformOfsY() + move.y);
      }
    } else if (f->TypeFree()) {
      for (int i = 0; i < 4; ++i) *f->FreeV(i) += move;
    } else if (f->TypeMesh()) {
      f->MeshMove(move.x, move.y);
    }
    refresh();
  }
  if (t.dragRotate && !meshHeld) {
    CVector2<double> centre;
    // The turning centre depends on the kind of transform; for the plain one it is the middle of
    // the source rectangle plus the current offset.
    if (f->TypeRotZoom()) centre = {src.x + hw + f->TransformOfsX(), src.y + hh + f->TransformOfsY()};
    else if (f->TypeFree()) f->FreeCenter(&centre.x, &centre.y);
    else f->MeshCenter(&centre.x, &centre.y);
    double cx = 0, cy = 0;
    v->ImageToClient(centre.x, centre.y, &cx, &cy);
    double a = Atan3(y - cy, x - cx) - Atan3(prevClientPos.y - cy, prevClientPos.x - cx);
    // A mirrored view reverses the sense of turning on screen, so the angle is negated to make the
    // image follow the pointer.
    if (vi->UseMirror()) a = -a;
    if (a != 0) {
      if (f->TypeRotZoom()) f->SetTransformRot(r + a);
      else if (f->TypeFree()) f->FreeRotate(centre.x, centre.y, a);
      else f->MeshRotate(centre.x, centre.y, a);
      refresh();
    }
  }
  if (!t.dragAnchor || t.anchor == -1) return;
  const int k = t.anchor;
  CVector2<double> pointer;
  v->ClientToImage(x, y, &pointer.x, &pointer.y);
  if (f->TypeRotZoom()) {
    const double W = src.width, H = src.height;
    if (f->TransformCenter()) {
      const CVector2<double> centre(src.x + hw + f->TransformOfsX(), src.y + hh + f->TransformOfsY());
      const CVector2<double> p = Rotated(pointer - centre, -r);
      const double sx = hw != 0 ? std::fabs(p.x) / hw : 0, sy = hh != 0 ? std::fabs(p.y) / hh : 0;
      // Corners are even and get the mean of both factors on both axes: 1.5 across and 1.0 down
      // give 1.25 each.
      if (k % 2 == 0) {
        f->SetTransformZoomX((sx + sy) * 0.5);
        f->SetTransformZoomY((sx + sy) * 0.5);
      }
      // Dragging an edge past the centre makes its factor negative, which flips the image on that
      // axis.
      if (k == 1) f->SetTransformZoomY(p.y > 0 ? -sy : sy);
      if (k == 5) f->SetTransformZoomY(p.y < 0 ? -sy : sy);
      if (k == 3) f->SetTransformZoomX(p.x < 0 ? -sx : sx);
      if (k == 7) f->SetTransformZoomX(p.x > 0 ? -sx : sx);
      refresh();
      return;
    }
    const std::vector<CVector2<double>>& an = f->TransformAnchor();
    // The zoom factors divide by the source size, and the opposite points are read from the eight
    // anchors, so both must be there.
    if (an.size() < 8 || W == 0 || H == 0) return;
    CVector2<double> centre;
    double zx = f->TransformZoomX(), zy = f->TransformZoomY();
    if (k % 2 == 0) {
      // Anchors run clockwise from the top left: even ones are corners, odd ones edges. Only the
      // even entries of the two tables are read.
      static constexpr int kOpposite[8] = {4, 0, 6, 0, 0, 0, 2, 0};
      static constexpr double kSign[8][2] = {{-1, -1}, {0, 0}, {1, -1}, {0, 0}, {1, 1}, {0, 0}, {-1, 1}, {0, 0}};
      const CVector2<double> P = an[size_t(kOpposite[k])];
      const double d = std::trunc(std::sqrt(W * W + H * H));
      CVector2<double> Q = pointer;
      if (d != 0) {
        // The corner is placed on the box's diagonal to keep the proportions. A 300 by 400 source
        // has a diagonal of 500; a pointer 250 from the opposite corner gives 0.5, so 150 by 200.
        const double s = Length(pointer - P) / d;
        Q = P + Rotated(CVector2<double>(kSign[k][0] * s * W, kSign[k][1] * s * H), r);
      }
      const CVector2<double> l = Rotated(Q - P, -r);
      zx = std::fabs(l.x) / W;
      zy = std::fabs(l.y) / H;
      centre = (P + Q) * 0.5;
    } else {
      CVector2<double> M;
      // M is the middle of the edge opposite the dragged one and stays fixed. Only the pointer's
      // way across that edge counts; crossing it turns the zoom negative.
      if (k == 1) M = (an[4] + an[6]) * 0.5;
      if (k == 3) M = (an[0] + an[6]) * 0.5;
      if (k == 5) M = (an[0] + an[2]) * 0.5;
      if (k == 7) M = (an[2] + an[4]) * 0.5;
      const CVector2<double> l = Rotated(pointer - M, -r);
      CVector2<double> drag;
      if (k == 1) zy = -l.y / H;
      if (k == 5) zy = l.y / H;
      if (k == 3) zx = l.x / W;
      if (k == 7) zx = -l.x / W;
      if (k == 3 || k == 7) drag = {l.x, 0};
      else drag = {0, l.y};
      centre = M + Rotated(drag * 0.5, r);
    }
    f->SetTransformZoomX(zx);
    f->SetTransformZoomY(zy);
    // The offset is stored relative to the source centre. Updating it along with the zoom is what
    // keeps the opposite corner or edge in place.
    f->SetTransformOfsX(centre.x - (src.x + hw));
    f->SetTransformOfsY(centre.y - (src.y + hh));
    refresh();
    return;
  }
  const CVector2<double> u = Rotated(CVector2<double>(dx / z * mirror, dy / z), vr);
  if (f->TypeFree()) {
    // Values 0 to 3 drag one corner. Values 4 to 7 drag an edge with its two corners, so 7 moves
    // corners 3 and 0. The symmetric partner is set only when exactly one symmetry is on.
    if (k >= 0 && k < 4) {
      *f->FreeV(k) += u;
      CVector2<double> c;
      f->FreeCenter(&c.x, &c.y);
      const CVector2<double> q = *f->FreeV(k);
      if (f->TransformSymmX() && !f->TransformSymmY()) *f->FreeV(f->FreeIndexSymmX(k)) = {2 * c.x - q.x, q.y};
      if (f->TransformSymmY() && !f->TransformSymmX()) *f->FreeV(f->FreeIndexSymmY(k)) = {q.x, 2 * c.y - q.y};
    } else if (k >= 4 && k < 8) {
      *f->FreeV(k - 4) += u;
      *f->FreeV((k - 3) % 4) += u;
    }
    refresh();
    return;
  }
  if (f->TypeMesh()) {
    const int C = f->state.meshW, R = f->state.meshH;
    if (k >= C * R) return;
    // Mesh points are numbered row by row: with 4 columns, 6 is column 2, row 1.
    const int i = k % C, j = k / C;
    *f->Mesh(i, j) += u;
    CVector2<double> c;
    f->MeshCenter(&c.x, &c.y);
    const CVector2<double> q = *f->Mesh(i, j);
    // The partner is the point counted from the other end. A middle column or row is its own
    // partner and is skipped, or it would be thrown to the mirrored place.
    const int i2 = C - 1 - i, j2 = R - 1 - j;
    const bool sx = f->MeshSymmX(), sy = f->MeshSymmY();
    if (sx && i2 != i) *f->Mesh(i2, j) = {2 * c.x - q.x, q.y};
    if (sy && j2 != j) *f->Mesh(i, j2) = {q.x, 2 * c.y - q.y};
    if (sx && sy && i2 != i && j2 != j) *f->Mesh(i2, j2) = {2 * c.x - q.x, 2 * c.y - q.y};
    refresh();
  }
}

// Drags one anchor of a vector object. Rectangles and shifted polygon points are worked out from
// the values stored at the press, so repeated moves do not add up errors.
void CDizovEventMouse::VectorOp() {
  CDizovEngine* e = owner->Engine();
  const CAnchorInfo& an = owner->anchor;
  CDizovLayer* layer = e->LayerAt(an.layer);
  if (layer == nullptr || !layer->IsVector()) return;
  CDizovLayerVector::TList& list = layer->Vector().List();
  if (an.object < 0 || an.object >= list.num) return;
  CDizovVector* o = list.items[size_t(an.object)];
  const int k = an.anchor;
  CVector2<double> d(std::trunc(snapImagePos.x - pressSnapImagePos.x), std::trunc(snapImagePos.y - pressSnapImagePos.y));
  if (HoverHeld(kHoverShift)) {
    if (std::fabs(d.x) <= std::fabs(d.y)) d.x = 0;
    else d.y = 0;
  }
  if (o->prop.MovableVertexRect()) {
    const double mx = snapImagePos.x, my = snapImagePos.y;
    const double l = an.startLeft, t = an.startTop, r = an.startRight, b = an.startBottom;
    double nx = l, ny = t, w = r - l, h = b - t;
    switch (k) {
      // The side or corner opposite the anchor keeps its start value. With left 10 and right 110,
      // dragging anchor 0 to x 30 gives left 30 and width 80. Dragging past the far side gives a
      // negative width, which is passed on to AlignDrag.
      case 0: nx = mx, ny = my, w = r - mx, h = b - my; break;
      case 1: ny = my, h = b - my; break;
      case 2: ny = my, w = mx - l, h = b - my; break;
      case 3: w = mx - l; break;
      case 4: w = mx - l, h = my - t; break;
      case 5: h = my - t; break;
      case 6: nx = mx, w = r - mx, h = my - t; break;
      case 7: nx = mx, w = r - mx; break;
      default: break;
    }
    double tx = std::trunc(nx), ty = std::trunc(ny), tw = std::trunc(w), th = std::trunc(h);
    CDizov::AlignDrag(tx, ty, tw, th);
    o->rect = NRECT(int(tx), int(ty), int(tw), int(th));
  } else if (o->prop.TypePolygon()) {
    std::vector<CVector2<double>>& pts = o->points;
    const int n = int(pts.size());
    if (n > 0 && k >= 0) {
      // Values below n are vertices, higher ones edges that move both their ends. With 5 points, 9
      // moves vertices 4 and 0.
      if (k < n) {
        pts[size_t(k)] = HoverHeld(kHoverShift) ? CVector2<double>(an.startX + d.x, an.startY + d.y) : snapImagePos;
      } else {
        pts[size_t(k % n)] = {an.startX + d.x, an.startY + d.y};
        pts[size_t((k + 1) % n)] = {an.startNextX + d.x, an.startNextY + d.y};
      }
    }
  } else if (o->prop.TypeStroke()) {
    // Stroke points follow the raw pointer when no shape snapping is set, and the Shift lock does
    // not apply to them. Only x and y are written.
    const CVector2<double>& p = e->align->ShapeNone() ? imagePos : snapImagePos;
    if (k >= 0 && size_t(k) < o->strokePoints.size()) {
      o->strokePoints[size_t(k)].x = p.x;
      o->strokePoints[size_t(k)].y = p.y;
    }
  }
  ++o->changeStamp;
  e->Merged()->AddDirty();
  owner->view->UpdateViewDirty();
}

}  // namespace kelm
