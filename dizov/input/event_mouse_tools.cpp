// The mouse tools that turn a drag or a click into one editing command: box fills, frames and
// selections, brush-drawn lines and shapes, the bucket with its drag fill, the wand, the
// gradient, panel division, the selection move, and the polygon, curve and lasso points.
#include <cmath>

#include "dizov/engine/engine.h"
#include "dizov/input/command_table.h"
#include "dizov/input/event.h"
#include "dizov/input/event_anchor.h"
#include "dizov/input/event_brush.h"
#include "dizov/input/event_display.h"
#include "dizov/input/event_mouse.h"
#include "dizov/input/key_state.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_core.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_pen.h"
#include "dizov/undo/wait_cursor.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "dizov/view/view_snap.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/math_shape.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/base/sys.h"
#include "kelm/image/img_tile.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/dizov_align.h"

namespace kelm {

namespace {

constexpr double kBucketDragReach = 10.0;  // client pixels before a bucket drag starts filling

// The nearest whole pixel, as polygon points take it.
CVector2<double> NearestWhole(const CVector2<double>& p) { return {std::trunc(p.x + 0.5), std::trunc(p.y + 0.5)}; }
// The centre of the pixel under the point, as brush points take it.
CVector2<double> PixelCentre(const CVector2<double>& p) { return {std::trunc(p.x) + 0.5, std::trunc(p.y) + 0.5}; }

}  // namespace

// A box tool's selection is made at the release unless the drag moved the selection instead.
bool CDizovEventMouse::SelectsAtRelease(bool selectable) const {
  // Whole client pixels are compared, so jitter inside one pixel is not a move: a press at 10.2
  // and a release at 10.9 both floor to 10. A click on the selection therefore still selects,
  // while a drag to 11.0 is left to DoSelectMove().
  const bool moved = std::floor(clientPos.x) != std::floor(pressClientPos.x) ||
                     std::floor(clientPos.y) != std::floor(pressClientPos.y);
  return selectable && !(selectMoving && moved);
}

// ---- The drag rectangle ----

void CDizovEventMouse::GetDragRect(double& x, double& y, double& w, double& h, double& sw, double& sh, bool aspect,
                                   bool centre) const {
  // The result comes in two measures. x, y, w and h are the box in image pixels, while sw and sh
  // are the size seen on screen divided by the zoom. On an unturned view they agree: a drag from
  // (10, 10) to (30, 20) at zoom 2 covers 40 by 20 client pixels, so sw is 20 and sh is 10. On a
  // view turned a quarter, the same drag gives sw 10 and sh 20.
  const CDizovView* v = owner->view;
  const CDizovViewInfo* vi = v->Info();
  const double zoom = vi->Zoom();
  const CVector2<double> p = pressSnapImagePos, c = snapImagePos;
  x = p.x, y = p.y, w = c.x - p.x, h = c.y - p.y;
  // A drag to the left or up is flipped so that x, y is the top left corner: from 30 to 10, w is
  // -20, x becomes 10 and w becomes 20.
  if (w < 0) x += w, w = -w;
  if (h < 0) y += h, h = -h;
  CVector2<double> a, b;
  v->ImageToClient(p.x, p.y, &a.x, &a.y);
  v->ImageToClient(c.x, c.y, &b.x, &b.y);
  // d keeps its sign, unlike sw and sh, because the middle computed below has to lie on the side
  // of the press point the drag went to.
  CVector2<double> d = b - a;
  sw = std::fabs(a.x - b.x) / zoom;
  sh = std::fabs(a.y - b.y) / zoom;
  if (aspect) {
    CDizov::FixAspect(w, h);
    CDizov::FixAspect(d.x, d.y);
    sw = std::fabs(d.x) / zoom;
    sh = std::fabs(d.y) / zoom;
  }
  // Locked or on a turned view the box is the one the screen shows, around the drag's middle.
  if (aspect || vi->Rot() != 0) {
    // The middle is found in client pixels and then taken back to the image. The box around it has
    // the screen size but lies along the image axes, so whoever draws it must still turn it by the
    // view's rotation, as DoStrokeRect() does with its corners.
    CVector2<double> m;
    v->ClientToImage(a.x + d.x * 0.5, a.y + d.y * 0.5, &m.x, &m.y);
    x = m.x - sw * 0.5, y = m.y - sh * 0.5, w = sw, h = sh;
  }
  // The press point becomes the middle and the drag only reaches one side, so the size doubles: a
  // press at x 50 with sw 20 gives a box from 30 to 70. This has to come last because it replaces
  // the position worked out above.
  if (centre) {
    sw *= 2, sh *= 2;
    x = p.x - sw * 0.5, y = p.y - sh * 0.5, w = sw, h = sh;
  }
}

// ---- Boxes: fills, frames and selections ----

int CDizovEventMouse::DoFillSelectRect(int button, bool editable, bool selectable) {
  // One release serves fills, frames, selections and the path tools. After the shared checks, the
  // box part runs for fills and selections, and each path or pen part then tests its own
  // conditions. The return value collects the flags of the parts that ran and stays 0 for a plain
  // selection.
  CDizovEngine* e = owner->Engine();
  if (e == nullptr) return 0;
  const CDizovTool* tool = e->tool;
  CDizovControl* control = owner->control;
  CDizovView* v = owner->view;
  const bool fill = tool->IsFillRect() || tool->IsFillFrameRect();
  const bool select = tool->IsSelectRect();
  if (!fill && !select && !tool->IsPath()) return 0;
  // Selections are made with button 1 only, while a fill also accepts button 2, which paints with
  // the background colour.
  if ((select && button != 1) || e->align->curvePointDrag) return 0;
  const TBpp32 colour = button == 2 ? control->ColorBG() : control->FillColor();
  const bool aspect = fill ? bool(control->fillAspect) : select && control->selectAspect;
  const bool centre = fill ? bool(control->fillCenter) : select && control->selectCenter;
  int result = 0;
  CWaitCursor wait;
  if (!owner->SelectKeydown() || !owner->RectEllipseEnabled()) return 0;
  if (fill || select) {
    double x = 0, y = 0, w = 0, h = 0, sw = 0, sh = 0;
    GetDragRect(x, y, w, h, sw, sh, aspect, centre);
    // A box without area in both measures, such as that of a plain click, paints nothing.
    if (fill && editable && (w * h != 0 || sw * sh != 0)) {
      // With a frame of 5, a box 10 wide is filled solid because 10 * 0.5 <= 5, while one of 11 by
      // 11 still goes to the frame fill.
      const double frame = control->fillWidth;
      // A frame whose sides would meet is a filled rectangle.
      if (tool->IsFillRect() || w * 0.5 <= frame || h * 0.5 <= frame) {
        EventFillRect(owner, x, y, w, h, sw, sh, colour, control->fillAlpha);
      } else {
        EventFillFrameRect(owner, x, y, w, h, sw, sh, colour, control->fillAlpha);
      }
      v->UpdateView();
      result |= 0x81;
    }
    if (select && SelectsAtRelease(selectable)) EventSelectRect(owner, x, y, w, h, sw, sh, owner->SelectOp());
    v->UpdateView();  // also takes the rubber band away
    owner->display->ClearCommands();
  }
  // The path and pen selections take the unsnapped drag. Its size stays signed and is cut towards
  // zero: from 30.7 to 10.2, x0 is 30 and w0 is -20.
  const int x0 = int(pressImagePos.x), y0 = int(pressImagePos.y);
  const int w0 = int(imagePos.x - pressImagePos.x), h0 = int(imagePos.y - pressImagePos.y);
  const CDizovKeyState* keys = owner->keyState;
  // Subtracting wins when both key tests hold. The operation set in the control is not consulted
  // here, unlike in SelectOp().
  const int op = keys->OnSelectSub(tool) ? 2 : keys->OnSelectAdd(tool) ? 1 : 0;
  const CAnchorInfo& anchor = owner->anchor;
  // The box picks vertices only while no anchor operation is under way and the path has not been
  // edited, so a drag that changed the path does not also change which vertices are selected.
  if (tool->IsPathVertex() && CanEventPathVertex(owner) && !anchor.Operating() && selectable && !anchor.pathEdited) {
    EventPathVertex(owner, x0, y0, w0, h0, op);
    v->UpdateView();
    result |= 0x81;
  }
  if (tool->IsPathLayerSelect() && CanEventPathLayerSelect(owner) && selectable) {
    result |= EventPathLayerSelect(owner, x0, y0, w0, h0, op);
    v->UpdateView();
  }
  CDizovLayer* active = e->ActiveLayer();
  // The box selects pen points only when the drag was not already used for moving them or for a
  // transform, where -1 stands for none.
  if (tool->IsPath() && active != nullptr && active->IsPen() && !penMoving && penTransform == -1 && selectable) {
    active->Pen().Select(x0, y0, w0, h0, op);
    v->UpdateView();
  }
  return result;
}

// Follows the same course as the box part of DoFillSelectRect(). Past the first checks exactly the
// ellipse tools remain, so the last else of the fill and of the selection can only be the super
// ellipse.
int CDizovEventMouse::DoFillSelectEllipse(int button, bool editable, bool selectable) {
  CDizovEngine* e = owner->Engine();
  if (e == nullptr) return 0;
  const CDizovTool* tool = e->tool;
  CDizovControl* control = owner->control;
  CDizovView* v = owner->view;
  const bool fill = tool->IsFillEllipse() || tool->IsFillSuperEllipse() || tool->IsFillFrameEllipse();
  const bool select = tool->IsSelectEllipse() || tool->IsSelectSuperEllipse();
  if (!fill && !select) return 0;
  if ((select && button != 1) || e->align->curvePointDrag) return 0;
  const TBpp32 colour = button == 2 ? control->ColorBG() : control->FillColor();
  const bool aspect = fill ? bool(control->fillAspect) : bool(control->selectAspect);
  const bool centre = fill ? bool(control->fillCenter) : bool(control->selectCenter);
  CWaitCursor wait;
  if (!owner->SelectKeydown() || !owner->RectEllipseEnabled()) return 0;
  int result = 0;
  double x = 0, y = 0, w = 0, h = 0, sw = 0, sh = 0;
  GetDragRect(x, y, w, h, sw, sh, aspect, centre);
  if (fill && editable && (w * h != 0 || sw * sh != 0)) {
    const int opacity = control->fillAlpha;
    if (tool->IsFillEllipse()) EventFillEllipse(owner, x, y, w, h, sw, sh, colour, opacity);
    else if (tool->IsFillFrameEllipse()) EventFillFrameEllipse(owner, x, y, w, h, sw, sh, colour, opacity);
    else EventFillSuperEllipse(owner, x, y, w, h, sw, sh, colour, opacity, control->FillSuperEllipseRound());
    v->UpdateView();
    result |= 0x81;
  }
  if (select && SelectsAtRelease(selectable)) {
    if (tool->IsSelectEllipse()) EventSelectEllipse(owner, x, y, w, h, sw, sh, owner->SelectOp());
    else EventSelectSuperEllipse(owner, x, y, w, h, sw, sh, control->SelectSuperEllipseRound(), owner->SelectOp());
  }
  v->UpdateView();
  owner->display->ClearCommands();
  return result;
}

// ---- Brush-drawn lines and shapes ----

int CDizovEventMouse::DoStrokeLine() {
  CDizovEngine* e = owner->Engine();
  if (e == nullptr || !e->tool->IsBrush() || owner->control->brushShape != 1) return 0;
  // Both ends are moved to pixel centres before the straight-line snap, so the snap works from the
  // point where the stroke really starts: a press at (10.3, 4.9) starts at (10.5, 4.5).
  const CVector2<double> s = PixelCentre(pressImagePos);
  CVector2<double> end = PixelCentre(imagePos);
  if (IsKeydown(CDizovKeyState::kShift)) SnapStraightImage(owner->view, s.x, s.y, end.x, end.y);
  CWaitCursor wait;
  EventFillBrush(owner, TFillPoints{s, end}, false, true);
  owner->view->UpdateView();
  return 0;
}

int CDizovEventMouse::DoStrokeRect() {
  CDizovEngine* e = owner->Engine();
  if (e == nullptr || !e->tool->IsBrush() || owner->control->brushShape != 4) return 0;
  double x = 0, y = 0, w = 0, h = 0, sw = 0, sh = 0;
  GetDragRect(x, y, w, h, sw, sh, IsKeydown(CDizovKeyState::kShift), false);
  double x2 = x + w, y2 = y + h;
  // The middle is taken before the dot rounding below, so the rotation still turns around the
  // middle of the dragged box.
  const double cx = (x + x2) * 0.5, cy = (y + y2) * 0.5;
  if (e->tool->IsBrushDot()) {
    // Dots sit on whole pixels: the outline runs half a dot inside the box so the dots stay in it.
    if (x > x2) std::swap(x, x2);
    if (y > y2) std::swap(y, y2);
    x = std::round(x), x2 = std::round(x2), y = std::round(y), y2 = std::round(y2);
    const CBrushInfo* info = owner->control->BrushInfo();
    // With a dot size of 3, half is 1.5 and a box from 10 to 20 gives an outline from 11.5 to
    // 18.5, so the first dot covers 10 to 13. Without brush info the dot counts as one pixel.
    const double half = (info != nullptr ? info->property.dotSize : 1) * 0.5;
    x += half, y += half, x2 -= half, y2 -= half;
  }
  // The first corner is repeated as the fifth point, which closes the outline.
  TFillPoints points = {{x, y}, {x2, y}, {x2, y2}, {x, y2}, {x, y}};
  const double rot = owner->view->Info()->Rot();
  // GetDragRect() returned a box along the image axes, so its corners are turned here. At a
  // quarter turn c is 0 and s is 1, and a corner at (-10, -5) from the middle moves to (5, -10).
  if (rot != 0) {
    const double c = std::cos(rot), s = std::sin(rot);
    for (CVector2<double>& p : points) {
      const double dx = p.x - cx, dy = p.y - cy;
      p = {cx + dx * c - dy * s, cy + dx * s + dy * c};
    }
  }
  CWaitCursor wait;
  EventFillBrush(owner, points, false, false);
  owner->view->UpdateView();
  return 0;
}

int CDizovEventMouse::DoStrokeEllipse() {
  CDizovEngine* e = owner->Engine();
  const int shape = owner->control->brushShape;
  if (e == nullptr || !e->tool->IsBrush() || (shape != 5 && shape != 6)) return 0;
  double x = 0, y = 0, w = 0, h = 0, sw = 0, sh = 0;
  GetDragRect(x, y, w, h, sw, sh, IsKeydown(CDizovKeyState::kShift), false);
  const double cx = x + w * 0.5, cy = y + h * 0.5;
  const double rot = owner->view->Info()->Rot();
  CShape outline;
  // The outline is given one pixel less than the box in each direction around the same middle, so
  // a box of 20 by 10 is passed as 19 by 9. The rotation goes in with it, so no point has to be
  // turned afterwards.
  if (shape == 5) outline.Ellipse(cx, cy, w - 1, h - 1, rot);
  else outline.SuperEllipse(cx, cy, w - 1, h - 1, owner->control->BrushSuperEllipseRound(), rot);
  outline.CloseVertex();
  TFillPoints& points = outline.vertices;
  // A roller needs the first segment again at the end to close its band.
  const CBrushInfo* info = owner->control->BrushInfo();
  // These points must follow CloseVertex(), since they run on past the closing point: the list
  // then ends with the first, second and third points again. The size test covers the read of
  // points[2].
  if (info != nullptr && info->DrawRoller() && points.size() > 2) {
    const CVector2<double> second = points[1], third = points[2];
    points.push_back(second);
    points.push_back(third);
  }
  CWaitCursor wait;
  EventFillBrush(owner, points, false, false);
  owner->view->UpdateView();
  return 0;
}

// ---- Bucket ----

int CDizovEventMouse::DoBucket(int button, int phase) {
  // Phase 0 is the press, 1 a move and 2 the release. The press only records the mask size and the
  // starting colour. Moves fill while dragging, and the release fills only if no drag fill had
  // begun, so a plain click fills once.
  CDizovEngine* e = owner->Engine();
  if (e == nullptr || multiTouch) return 0;
  const CDizovTool* tool = e->tool;
  if (!tool->IsFillBucket() || !owner->keyState->OnSelectable(tool) || button != 1 || spaceAtPress) return 0;
  if (bucketMask == nullptr) bucketMask = std::make_unique<TFillMask>();
  int x = int(std::floor(imagePos.x)), y = int(std::floor(imagePos.y));
  if (phase == 0) {
    // The mask takes the canvas size at every press, so that its pixels match image positions when
    // moves look them up.
    bucketMask->Resize(e->Width(), e->Height());
    bucketColor = e->PixelGet(x, y).Value();
    return 0;
  }
  uint32_t c = e->PixelGet(x, y).Value();
  bool wanted = false;
  if (phase == 1) {
    if (!owner->control->fillBucketDrag) {
      bucketDragging = false;
    } else {
      // The distance is measured on screen, so the zoom does not change it: a move of 6 by 8
      // client pixels is exactly 10 and starts the drag. That first fill goes to the press point,
      // not the pointer, and taking over bucketColor makes it pass the colour test below.
      // Otherwise the area where the drag began could be left out.
      if (!bucketDragging && std::hypot(clientPos.x - pressClientPos.x, clientPos.y - pressClientPos.y) >=
                                 kBucketDragReach) {
        bucketDragging = true;
        x = int(std::floor(pressImagePos.x)), y = int(std::floor(pressImagePos.y));
        c = bucketColor;
      }
      const bool marked = bucketMask->PixelGet(x, y).v != 0;  // outside reads 0
      // A drag fills only pixels of the colour it started on, and the mask keeps it from filling a
      // place again where it has already been.
      wanted = bucketDragging && c == bucketColor && !marked;
    }
  } else if (!bucketDragging) {
    // A click fills at the press point, whatever small distance the pointer has moved since, and
    // needs neither the colour nor the mask test.
    x = int(std::floor(pressImagePos.x)), y = int(std::floor(pressImagePos.y));
    wanted = true;
  }
  int result = 0;
  if (wanted) {
    EventFillBucket(owner, x, y, owner->control->FillColor(), bucketMask.get());
    owner->view->UpdateView();
    result = 0x23;
  }
  // This cleanup must come after the fill above, which still uses the mask. It leaves the next
  // press with an empty mask and no drag in progress.
  if (phase == 2) {
    bucketDragging = false;
    bucketMask->Clear();
    e->ClearCache();
  }
  return result;
}

// ---- Wand, selection move, gradient and panel division ----

int CDizovEventMouse::DoWand(int button) {
  CDizovEngine* e = owner->Engine();
  if (e == nullptr || !e->tool->IsSelectWand() || !owner->SelectKeydown() || button != 1 || spaceAtPress ||
      selectMoving) {
    return 0;
  }
  // The wand starts from the pixel that was pressed, not the one under the release. A press that
  // moves the selection was turned away above.
  EventSelectWand(owner, int(std::floor(pressImagePos.x)), int(std::floor(pressImagePos.y)), owner->SelectOp(),
                  owner->control->selectWandExtend, DizovCallback());
  owner->view->UpdateView();
  return 0;
}

int CDizovEventMouse::DoSelectMove() {
  CDizovEngine* e = owner->Engine();
  if (e == nullptr || !e->tool->IsSelect() || !selectMoving) return 0;
  // Cleared before the move is issued, so another call for the same release finds nothing to do.
  selectMoving = false;
  // Rounds to the nearest whole pixel, halves going up: 2.5 gives 3 and -2.5 gives -2. A drag that
  // rounds to 0 in both directions issues no command.
  const int dx = int(std::floor(owner->SelectMoveX() + 0.5)), dy = int(std::floor(owner->SelectMoveY() + 0.5));
  if (dx != 0 || dy != 0) {
    EventSelectMove(owner, dx, dy);
    owner->view->UpdateView();
  }
  return 0;
}

int CDizovEventMouse::DoGrad() {
  CDizovEngine* e = owner->Engine();
  if (e == nullptr || !e->tool->IsGrad() || !mouseDown) return 0;
  if (owner->SelectKeydown() && !spaceAtPress) {
    // The ends are pixel centres taken from the snapped positions: 12.8 becomes 12.5. ShiftSnap()
    // then adjusts the end relative to the start.
    const CVector2<double> s(std::floor(pressSnapImagePos.x) + 0.5, std::floor(pressSnapImagePos.y) + 0.5);
    CVector2<double> end(std::floor(snapImagePos.x) + 0.5, std::floor(snapImagePos.y) + 0.5);
    ShiftSnap(e->ShiftKeyDown(), owner->view, s.x, s.y, end.x, end.y);
    // Cleared first: the gradient is applied once.
    mouseDown = false;
    if (owner->control->gradColor == 3) EventFillGrad2(owner, s.x, s.y, end.x, end.y, DizovCallback());
    else EventFillGrad(owner, s.x, s.y, end.x, end.y, DizovCallback());
    owner->view->UpdateView();
  }
  return 0x291;
}

int CDizovEventMouse::DoDivide() {
  CDizovEngine* e = owner->Engine();
  if (e == nullptr || !e->tool->IsDiv() || e->align->curvePointDrag) return 0;
  CWaitCursor wait;
  // Floor keeps points left of or above the canvas on their own pixel: -0.4 gives -1, where a
  // plain cast would give 0.
  const int sx = int(std::floor(pressImagePos.x)), sy = int(std::floor(pressImagePos.y));
  int ex = int(std::floor(imagePos.x)), ey = int(std::floor(imagePos.y));
  NoShiftSnap(e->ShiftKeyDown(), owner->view, sx, sy, ex, ey);
  EventDivFrame(owner, sx, sy, ex, ey, IsKeydown(CDizovKeyState::kCtrl));
  owner->view->UpdateView();
  return 0xa1;
}

// ---- Polygon, curve and lasso points ----

int CDizovEventMouse::PolygonPress(int button) {
  // Each press with button 1 adds a point to owner->polygon and each press with button 2 takes the
  // last one away. The list lives in the dispatcher, and while it has points Editable() also lets
  // button 2 through, which keeps the removal working when that button is set to pick colours.
  CDizovEngine* e = owner->Engine();
  if (e == nullptr) return 0;
  const CDizovTool* tool = e->tool;
  const CDizovControl* control = owner->control;
  const bool curve = tool->UICurve(control);
  if (!tool->UIPolygon(control) && !curve) return 0;
  const bool allowed = tool->IsSelect() ? owner->Selectable()
                                        : owner->Editable() && !(tool->IsBrush() && IsKeydown(CDizovKeyState::kShift));
  if (!allowed || !owner->keyState->OnSelectable(tool)) return 0;
  std::vector<CVector2<double>>& list = owner->polygon;
  if (button == 2) {
    if (!list.empty()) list.pop_back();
    owner->display->ClearCommands();
    return 0;
  }
  if (button != 1) return 0;
  if (!list.empty() && list.back() == pressSnapImagePos) return 0;
  // A press that grabs the selection does not start a new outline, but once the outline has a
  // point the flag no longer stops further ones.
  if (selectMoving && list.empty()) return 0;
  if (tool->IsFill() && !owner->NoKeydown()) return 0;
  // Editable() accepts selectPenMode before it looks at the lock, so a locked active layer is
  // refused here too. Selection tools pass because they do not paint on the layer.
  const CDizovLayer* active = e->ActiveLayer();
  if (!tool->IsSelect() && active != nullptr && active->Locked()) return 0;
  // A press at (10.7, 4.2) gives the brush (10.5, 4.5), while the other tools, if no snap moved
  // it, get the pixel corner (11, 4).
  list.push_back(tool->IsBrush() ? PixelCentre(pressImagePos) : NearestWhole(pressSnapImagePos));
  if (curve) owner->display->ClearCommands();
  return 0;
}

int CDizovEventMouse::LassoDrag() {
  CDizovEngine* e = owner->Engine();
  if (e == nullptr || !mouseDown || mouseButton != 1) return 0;
  const CDizovTool* tool = e->tool;
  const bool keys = owner->SelectKeydown();
  const bool selectLasso = owner->Selectable() && tool->IsSelectLasso() && keys;
  const bool fillLasso = owner->Editable() && tool->IsFillLasso() && keys;
  if (!selectLasso && !fillLasso) return 0;
  CVector2<double> p;
  // The point comes from the stabilizer's position rather than the raw pointer, so the outline
  // follows the steadied movement. It is stored as a fraction, without the rounding used for
  // polygon points, and every accepted call adds one.
  owner->view->ClientToImage(stabilizer.current.x, stabilizer.current.y, &p.x, &p.y);
  owner->polygon.push_back(p);
  return 0;
}

// ---- Hit tests ----

int CDizovEventMouse::HitTransform(int x, int y, bool press) {
  return CDizovEventAnchor::OnTransform(owner, x, y, owner->transform, press);
}

bool CDizovEventMouse::HitVector(int x, int y) { return CDizovEventAnchor::OnVector(owner, x, y, owner->anchor); }

}  // namespace kelm
