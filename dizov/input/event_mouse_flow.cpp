// Press, move, release, double click, long hold and cancel of the mouse tool handler, and the
// choice of the drag preview after each of them.
#include <cmath>

#include "dizov/engine/engine.h"
#include "dizov/input/command_standins.h"
#include "dizov/input/command_table.h"
#include "dizov/input/event.h"
#include "dizov/input/event_brush.h"
#include "dizov/input/event_display.h"
#include "dizov/input/event_mouse.h"
#include "dizov/input/key_state.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_overlay.h"
#include "dizov/undo/wait_cursor.h"
#include "dizov/view/view.h"
#include "dizov/view/view_event.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_info.h"
#include "dizov/view/view_update_state.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/numeric.h"
#include "kelm/base/sys.h"
#include "kelm/image/view_draw.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/brush_symmetry.h"
#include "kelm/stroke/brush_type.h"
#include "kelm/stroke/dizov_align.h"
#include "kelm/win/key_sequence.h"

namespace kelm {

namespace {

constexpr uint16_t kShift = CDizovKeyState::kShift, kCtrl = CDizovKeyState::kCtrl,
                   kSpace = CDizovKeyState::kSpace;

bool Held(uint16_t vk) { return IsKeydown(vk); }

// The null test comes first because a view may have no floating part.
bool TransformShown(CDizovView* v) { return v->Floating() != nullptr && v->Floating()->TransformMode(); }

// Brush tools, or any tool while the selection pen is chosen.
bool BrushLike(const CDizovEngine* e) { return e->tool->IsBrush() || e->system->selectPenMode; }

}  // namespace

// ---- Positions and modes ----

void CDizovEventMouse::SetMouseDownCoord(double x, double y) {
  // Builds the four press positions in order: client, image, snapped image, then the snapped point
  // mapped back to client pixels. Each step reads the one before it, so the order matters.
  pressClientPos = {x, y};
  CDizovView* v = owner->view;
  v->ClientToImage(x, y, &pressImagePos.x, &pressImagePos.y);
  // Without an engine there is nothing to snap with, and the snapped position then equals the
  // plain one.
  pressSnapImagePos = pressImagePos;
  const CDizovEngine* e = owner->Engine();
  if (e != nullptr) {
    e->align->SnapShape(&e->system->grid, v->Info()->Zoom(), e->Width(), e->Height(), e->Dpi(), pressImagePos.x,
                        pressImagePos.y, &pressSnapImagePos.x, &pressSnapImagePos.y);
  }
  v->ImageToClient(pressSnapImagePos.x, pressSnapImagePos.y, &pressSnapClientPos.x, &pressSnapClientPos.y);
}

// The mode is worked out afresh on each call from live keys, so pressing Shift during a button 4
// drag turns panning into rotation. The order of the tests is the priority: a selection move, Ctrl
// or no accepted press rules the hand out, then button 4 wins over the hand keys, and those win
// over the view tools.
int CDizovEventMouse::HandMode() const {
  if (selectMoving || Held(kCtrl) || !mouseDown) return HAND_NONE;
  if (mouseButton == 4) return Held(kShift) ? HAND_ROT : HAND_MOVE;
  if (handMoveKey && owner->keyMode == 1) return HAND_MOVE;
  if (handRotateKey && owner->keyMode == 2) return HAND_ROT;
  const CDizovEngine* e = owner->Engine();
  if (e == nullptr) return HAND_NONE;
  // A transform in progress switches off only the view tools; button 4 and the hand keys were
  // answered above and still work.
  const bool shown = TransformShown(owner->view);
  if (e->tool->IsViewMove()) return shown ? HAND_NONE : Held(kShift) ? HAND_ROT : HAND_MOVE;
  if (e->tool->IsViewRot()) return shown ? HAND_NONE : HAND_ROT;
  return HAND_NONE;
}

bool CDizovEventMouse::CanDisplayLine() const { return !Held(kSpace) && !handRotateKey && !brushSizeDrag; }

bool CDizovEventMouse::OnOverlayButton(double, double) {
  // The view keeps no overlay buttons yet, so no point has one.
  return false;
}

// ---- Press ----

int CDizovEventMouse::OnMouseDown(int button, double x, double y, const CStylusParam& stylus) {
  // Recorded ahead of the early returns, so presses that are turned away appear in the trace too.
  Trace("down", button, x, y, stylus);
  int result = 0;
  // pressed follows the physical button and is set even in wait mode. mouseDown is set further
  // down, once the press has passed the view bounds, ruler and symmetry checks, and OnMouseUp
  // relies on that difference.
  pressed = true;
  autoScroll = {};
  handPos = {x, y};
  holdTick = NTick();
  if (owner->ModeWait()) return 0;
  CDizovView* v = owner->view;
  CDizovEngine* e = owner->Engine();
  if (e == nullptr) return 0;
  v->Event()->SetMouseDown(true);
  polygonAtPress = !owner->polygon.empty();
  // Kept for the whole drag: DisplayLines tests this value for the gradient preview, so pressing
  // or releasing Space midway does not change that decision.
  spaceAtPress = Held(kSpace);
  // Seeds both samples with the press point, so the first smoothed move is averaged with this
  // press and not with the end of an earlier drag.
  stabilizer.Init(x, y, stylus.pressure);
  SetMouseDownCoord(x, y);
  // The press positions and the hover step are brought up to date before the bounds check, so a
  // press outside the view still refreshes them although it starts no tool. The upper bounds are
  // exclusive: in a view 800 wide, x = 800 is outside.
  OnMouseHover(x, y, true);
  if (x < 0 || x >= v->ClientWidth() || y < 0 || y >= v->ClientHeight()) return 0;
  bool editable = owner->Editable();
  const bool selectable = owner->Selectable();
  if (!TransformShown(v)) {
    owner->SetCaptionDefault();
    owner->SetCaptionTemporary();
  }
  bool consumed = false;
  CheckMouseDownSnap(button, result, consumed);
  // Returning here leaves the tool part of the press unstarted. The ruler's own drag is finished
  // by OnMouseUp ahead of its mouseDown test.
  if (consumed) return result;
  // Placing a free symmetry axis takes the press.
  CDizovControl* control = owner->control;
  CDizovLayer* active = e->ActiveLayer();
  if (active != nullptr && control->symmetrySetting) {
    CDizovBrushSymmetry* s = e->tool->GetSymmetryPtr(active->IsPen());
    if (s != nullptr) {
      // An axis that is not a free line just ends the setting mode, and the click is still used
      // up. For a free line, the first click stores two points 2 image pixels apart vertically, so
      // the axis has a direction from the outset; a click with both points present ends the
      // setting.
      if (!(s->TypeLine() && s->LineTypeFree())) control->symmetrySetting = false;
      else if (control->symmetryPoints.empty()) {
        control->symmetryPoints.push_back(pressImagePos);
        control->symmetryPoints.push_back(pressImagePos + CVector2<double>(0, 2.0));
        s->LineAxis().Set(pressImagePos.x, pressImagePos.y, pressImagePos.x, pressImagePos.y + 2.0);
      } else if (control->symmetryPoints.size() == 2) {
        control->symmetrySetting = false;
        CLine& axis = s->LineAxis();
        // Two equal end points would give a line without direction, so (50, 50)-(50, 50) becomes
        // (50, 50)-(50, 52).
        if (axis.x1 == axis.x2 && axis.y1 == axis.y2) axis.y2 += 2.0;
      }
      v->UpdateView();
      return result;
    }
  }
  // From here on the press belongs to the tools. HandMode answers HAND_NONE until this flag is
  // set, and OnMouseUp skips its tool work without it.
  mouseDown = true;
  mouseButton = button;
  pressTick = NTick();
  longHoldDone = false;
  CDizovTool* tool = e->tool;
  CBrushInfo* info = control->BrushInfo();
  if (owner->ModeEdit() && BrushLike(e)) {
    if (control->brushShape == 0 && owner->brush->CanBeginBrush()) owner->OnMouseBrushDraw(button, x, y, stylus);
    // The size drag starts whether or not a stroke could begin: the held size keys block one.
    if (owner->keyMode == 10 && info->Type() != BRUSH_DOT_AA) {
      brushSizeDrag = true;
      brushSizeChanged = false;
      // Holds the x of the latest size step, not of the press; OnMouseMove advances it, so each
      // move adds only its own distance.
      brushSizeLastX = int(x);
      owner->SetCaptionDefault();
    }
  }
  if (editable && tool->IsBrushStamp()) {
    // Key mode 5 picks the source, and the next press without keys fixes the offset as source
    // minus target. Source (100, 40) and target (130, 60) give (-30, -20). Clearing stampPending
    // keeps that offset for later presses until a new source is picked.
    if (owner->keyMode == 5) {
      stampSourceX = int(pressImagePos.x);
      stampSourceY = int(pressImagePos.y);
      stampSourceSet = stampPending = true;
      result |= 0x2000;
    } else if (owner->NoKeydown() && stampPending) {
      stampTargetX = int(pressImagePos.x);
      stampTargetY = int(pressImagePos.y);
      stampPending = false;
      info->property.stampX = stampSourceX - stampTargetX;
      info->property.stampY = stampSourceY - stampTargetY;
    }
  }
  if (editable && tool->IsBrush() && !e->system->selectPenMode && owner->keyMode == 8 && button == 1 &&
      control->brushShape == 0 && !e->align->curveEditFlagA) {
    CWaitCursor wait;
    EventFillBrush(owner, {lastBrushPoint, pressImagePos}, false, true);
    v->UpdateView();
    // The end of this segment becomes the start of the next, so successive presses at A, B and C
    // join A to B and then B to C.
    lastBrushPoint = pressImagePos;
  }
  CAnchorInfo& anchor = owner->anchor;
  if (anchor.hitBody && !Held(kSpace)) anchor.movingObjects = true;
  textMoveStarted = false;
  int textLayer = -1;
  if (tool->IsText() && owner->CanEditTextLayer(&textLayer)) {
    e->SetMoveShift(Held(kShift));
    anchor.movingObjects = true;
    e->SetActive(textLayer);
    result |= 0x103;
    // Tells the later steps of this press that a text move has begun, so the Shift state stored
    // above is not cleared again further down.
    textMoveStarted = true;
  }
  if (tool->IsPath()) {
    result |= PathPress();
    if (active != nullptr && owner->NoKeydown() && button == 1 && active->TypeBitmap() &&
        active->Overlay().Exists()) {
      result |= MaterialPress();
    }
    if (active != nullptr && owner->NoKeydown() && active->IsPen() && !TransformShown(v)) result |= PenPress();
  }
  CTransformInfo& transform = owner->transform;
  if (TransformShown(v)) {
    // The press decides what the whole drag will do: a handle moves an anchor, the inside moves
    // and the outside rotates, while -1 sets no flag. Ctrl on a handle also turns a
    // rotate-and-zoom transform into a free one.
    const int hit = HitTransform(int(x), int(y), true);
    if (hit == 2) transform.dragRotate = true;
    if (hit == 1) transform.dragMove = true;
    if (hit == 0) transform.dragAnchor = true;
    if (hit == 0 && Held(kCtrl) && v->Floating()->TypeRotZoom()) {
      v->Floating()->SetTransformFree();
      v->UpdateView();
    }
  }
  int textObjectLayer = -1, textObject = -1;
  if (owner->CanEditTextVector(&textObjectLayer, &textObject, true)) {
    result |= 0x980;
    anchor.movingObjects = true;
  }
  // Drag zoom measures from here; OnMouseMove shifts this point after each zoom step.
  zoomOrigin = {x, y};
  result |= Spoit(button, int(pressImagePos.x), int(pressImagePos.y));
  bool movePressed = false;
  if (tool->IsMove() && owner->SelectKeydown() && control->moveActive && selectable) {
    result |= owner->SetLayerActive(false);
    // SetLayerActive can change the active layer, so both the layer and whether it may be edited
    // are read again before the move tool uses them.
    active = e->ActiveLayer();
    editable = owner->Editable();
  }
  if (editable && tool->IsMove() && button == 1 && owner->keyState->OnMovable(tool)) {
    result |= MovePress();
    owner->SetCaptionOffset();
    movePressed = true;
  }
  // A move or text press keeps its modifier flags. Any other press clears them, so Shift or Ctrl
  // from an earlier move does not linger.
  if (!movePressed && !textMoveStarted) {
    e->SetMoveShift(false);
    e->SetMoveCtrl(false);
  }
  // With pixels already selected and no polygon begun, a plain press of a selection tool drags the
  // selection instead of starting a new one. The flag has to be set before DisplayLines, which
  // drops the new-shape previews while it is on.
  if (selectable && tool->IsSelect() && button == 1 && owner->NoKeydown() && !e->system->selectPenMode &&
      owner->SelectPixelExists() && owner->polygon.empty()) {
    selectMoving = true;
    owner->SetCaptionOffset();
  }
  result |= PolygonPress(button);
  // The last argument is the phase of the bucket drag: 0 on press, 1 on each move and 2 on
  // release.
  if (editable) result |= DoBucket(button, 0);
  if (e->system->brushsizeShow) {
    const NRECT r = v->BrushCursorRect();
    if (r.width > 0 && r.height > 0) v->MergeView(&r, CUpdateViewState());
  }
  // Runs last because the choice of preview depends on the flags set above.
  DisplayLines(button);
  return result;
}

// ---- Ruler click ----

void CDizovEventMouse::CheckMouseDownSnap(int button, int& result, bool& consumed) {
  // Cleared first, so each early return leaves the press to the tools.
  consumed = false;
  CDizovEngine* e = owner->Engine();
  if (e == nullptr) return;
  CDizovView* v = owner->view;
  CDizovControl* control = owner->control;
  CBrushInfo* info = control->BrushInfo();
  v->SetCurrentBrush(info);
  // Setting the base point of a script brush does not use up the press; the ruler checks below
  // still run.
  if (info->property.ScriptBaseEnabled(info->Type()) && e->tool->IsBrushPen() &&
      owner->EllipseKeyDown() && !TransformShown(v)) {
    info->property.baseX = imagePos.x;
    info->property.baseY = imagePos.y;
    v->UpdateView();
  }
  CDizovAlign* a = e->align;
  const bool ellipseKey = owner->EllipseKeyDown();
  const bool keysPass = owner->NoKeydown() || ellipseKey;
  if (a->curveEditFlagA && keysPass) {
    if (a->BrushCurve()) {
      if (!ellipseKey) {
        // Button 2 takes back the latest point. Button 1 appends one unless it equals the last, so
        // clicking twice on one spot adds no zero-length segment.
        if (button == 2 && !a->curve.empty()) a->curve.pop_back();
        if (button == 1 && (a->curve.empty() || !(a->curve.back() == imagePos))) a->curve.push_back(imagePos);
      } else {
        a->curveClosed = true;
      }
    } else if (a->BrushFour()) {
      // vanishNum is the index of the next point to set, so it has to stay within 0 to 3. The
      // fourth click writes index 3, raises the count to 4 and ends the editing; a new round then
      // wraps back to 0. Button 2 steps back one, and the next click overwrites that point.
      if (a->vanishNum > 3) a->vanishNum = 0;
      if (button == 2 && a->vanishNum > 0) --a->vanishNum;
      if (button == 1) {
        a->vanishPos[size_t(a->vanishNum)] = imagePos;
        if (++a->vanishNum > 3) a->curveEditFlagA = false;
      }
    } else {
      a->curveEditFlagA = false;
    }
    owner->display->Clear();
    ViewDrawCommand()->Clear();
    v->UpdateView();
    result |= 0x40;
    consumed = true;
  }
  // The rest handles the controls of a finished curve, so it is skipped while points are still
  // being placed, for other rulers and while Space is held.
  if (a->curveEditFlagA || !a->BrushCurve() || Held(kSpace)) return;
  a->curvePointIndex = owner->OnSnapCurveVertex();
  // Grabbing a vertex sets its drag flag but does not count as a hit below; only the icons, the
  // bar and the stretch handles use up the press.
  a->curvePointDrag = a->curvePointIndex >= 0;
  a->curveEditFlagB = owner->brush->NearestSnapCurveSubdiv() != -1;
  double cx = 0, cy = 0;
  // The control rectangles are tested in client pixels, so the image point is mapped back to the
  // view first.
  v->ImageToClient(imagePos.x, imagePos.y, &cx, &cy);
  const int px = int(cx), py = int(cy);
  bool hit = false;
  // The icons are tested before the bar, so where they overlap the icon gets the click.
  if (a->curveIconRects[0].Inside(px, py)) {
    a->SetBrush(CDizovAlign::BRUSH_NONE);
    result |= 0x140;
    owner->forceMouse = true;
    hit = true;
  } else if (a->curveIconRects[1].Inside(px, py)) {
    a->CurveUpdown();
    result |= 0x100;
    hit = true;
  } else if (a->curveIconRects[2].Inside(px, py)) {
    a->CurveMirror();
    result |= 0x100;
    hit = true;
  } else if (a->curveIconRects[3].Inside(px, py)) {
    // The rotation starts at angle 0 with a copy of the points from before the drag.
    a->curveSaved = a->curve;
    a->curveRotateDrag = true;
    a->curveRotateAngle = 0;
    hit = true;
  } else if (a->curveBarRect.Inside(px, py)) {
    // The bar right of the mirror button moves the whole curve.
    if (px >= a->curveIconRects[2].Right()) {
      a->curveSaved = a->curve;
      a->curveBarDrag = true;
    }
    hit = true;
  }
  // The loop ends at the first handle that is hit, so a press starts at most one stretch.
  for (int k = 0; k < 3 && !hit; ++k) {
    if (!a->curveHandleRects[size_t(k)].Inside(px, py)) continue;
    a->curveSaved = a->curve;
    a->curveStretchDrag[size_t(k)] = true;
    hit = true;
  }
  if (hit) {
    v->UpdateViewSnapCurve();
    consumed = true;
  }
}

// ---- Move ----

int CDizovEventMouse::OnMouseMove(int button, double x, double y, const CStylusParam& stylus) {
  Trace("move", button, x, y, stylus);
  if (owner->ModeWait()) return 0;
  CDizovEngine* e = owner->Engine();
  if (e == nullptr) return 0;
  CDizovView* v = owner->view;
  CDizovViewInfo* vi = v->Info();
  CDizovControl* control = owner->control;
  CDizovTool* tool = e->tool;
  const double zoom = vi->Zoom();
  // Client movement of this move in image space.
  const double mdx = clientDelta.x / zoom * vi->MirrorX(), mdy = clientDelta.y / zoom;
  const double c = std::cos(vi->Rot()), s = std::sin(vi->Rot());
  const CVector2<double> imageDelta(mdx * c - mdy * s, mdy * c + mdx * s);
  double p = stylus.pressure;
  if (tool->TypeStabilizer()) {
    // Smoothing applies below zoom 2 and only when low latency is not asked for. Tools that are
    // not brushes use the three-sample average. Brushes smooth only steps of up to 3 client
    // pixels, so a jump of 5 keeps its exact position.
    if (!owner->LowBrushLatency() && zoom < kSmoothZoomMax) {
      const int n = control->Brush().Num();
      if (!tool->TypeBrush()) {
        stabilizer.ApplyAve3(x, y, p);
      } else if (stabilizer.LastDistance(x, y) <= kSmoothReach) {
        if (owner->UseMouseEvent()) {
          if (n >= 1) stabilizer.ApplyAve2(x, y, p);
        } else if (n > 1) {
          stabilizer.ApplyAve3(x, y, p);
        }
      }
    }
    // Stores the sample after smoothing, so each average feeds the next one. x and y were changed
    // in place, which means the hand, size and zoom steps below also work with the smoothed
    // position.
    stabilizer.Push(x, y, p);
  }
  const bool editable = owner->Editable();
  const bool brushLike = BrushLike(e);
  // A running stroke takes the move for itself: no hand, zoom or tool drag and no preview below
  // runs until it ends.
  if (editable && brushLike && owner->brush->Drawing()) {
    if ((tool->IsBrush() && control->brushShape == 0) || e->system->selectPenMode) {
      CStylusParam smoothed = stylus;
      smoothed.pressure = p;
      owner->OnMouseBrushDraw(button, x, y, smoothed);
    }
    return 0;
  }
  int result = tool->IsBrushStamp() ? 0x2000 : 0;
  const int hand = HandMode();
  if (hand == HAND_MOVE) {
    lastHandTick = NTick();
    vi->AddViewOnWindow(x - handPos.x, y - handPos.y);
    // Moves the reference point along. Measuring from the press each time would add the earlier
    // distance again on every move.
    handPos = {x, y};
    v->UpdateView();
    v->CorrectScrollBar();
  }
  // For 500 ms after a double click has reset the rotation, hand rotation is ignored, so the last
  // motion of that click does not turn the view again.
  if (hand == HAND_ROT && (!rotationResetDone || NTick() - rotationResetTick >= kRotateResetGuardMs)) {
    lastHandTick = NTick();
    const double cx = double(v->ClientWidth() / 2), cy = double(v->ClientHeight() / 2);
    // Compares the angles of the old and new pointer position around the view centre. A change
    // from 0.1 to 0.3 adds -0.2 to the rotation, or 0.2 in a mirrored view, where the direction is
    // reversed.
    const double a0 = Atan3(handPos.y - cy, handPos.x - cx);
    const double a1 = Atan3(y - cy, x - cx);
    handPos = {x, y};
    if (a1 != a0) {
      vi->AddRot(vi->UseMirror() ? a1 - a0 : -(a1 - a0));
      v->UpdateView();
      v->CorrectScrollBar();
    }
  }
  if (editable) result |= PathDrag();
  CDizovLayer* active = e->ActiveLayer();
  if (active != nullptr && active->IsPen()) result |= PenDrag();
  result |= MaterialDrag();
  result |= LayerMoveDrag(imageDelta);
  CAnchorInfo& anchor = owner->anchor;
  if (mouseDown && editable && active != nullptr) {
    // Moving whole objects takes priority over moving an anchor. The objects gather an offset in
    // image pixels, hence the converted step rather than the client one.
    if (anchor.movingObjects) {
      active->AddMoving(imageDelta.x, imageDelta.y);
      active->OnUpdateVectorMoving();
      v->AddDirty();
      v->UpdateView();
      owner->SetCaptionOffset();
    } else if (anchor.movingAnchor) {
      active->OnUpdateVectorMoving();
      v->AddDirty();
      v->UpdateView();
      owner->SetCaptionOffset();
    }
  }
  CBrushInfo* info = control->BrushInfo();
  if (control->Brush().Info() != nullptr && brushSizeDrag) {
    // Each pixel changes the size by 0.25 divided by the zoom, and twice that above size 100.
    // Dragging 8 pixels at zoom 2 adds 1, or 2 for a large brush. d is in whole pixels, and
    // brushSizeChanged stays false as long as none was crossed.
    const int d = int(x) - brushSizeLastX;
    if (d != 0) brushSizeChanged = true;
    double step = d * kSizeDragRate / zoom;
    if (info->Size() > 100) step *= 2;
    info->SetSizeTemp(info->Size() + step);
    brushSizeLastX = int(x);
    result |= 0x4;
  }
  if (mouseDown && (owner->keyMode == 6 || owner->keyMode == 7)) {
    // Inverting the wheel affects only the vertical distance, because the horizontal setting
    // replaces d afterwards.
    int d = int(y - zoomOrigin.y);
    if (e->system->wheelInvert) d = -d;
    if (e->system->dragZoomDir == 1) d = int(x - zoomOrigin.x);
    bool stepped = false;
    if (e->system->dragZoomType == 0) {
      // The first step needs a longer drag than the following ones, which keeps a slightly shaky
      // click from zooming. Stepwise zoom starts beyond 60 pixels and repeats beyond 30; the
      // continuous type below starts beyond 15 and repeats beyond 1. Both zoom about the press
      // point, not the current pointer.
      const int threshold = dragZoomStarted ? kZoomStepNext : kZoomStepFirst;
      if (d < -threshold || d > threshold) {
        CWaitCursor wait;
        if (d < -threshold) v->Event()->OnZoomOut(int(pressClientPos.x), int(pressClientPos.y));
        else v->Event()->OnZoomIn(int(pressClientPos.x), int(pressClientPos.y));
        stepped = true;
      }
    } else if (e->system->dragZoomType == 1) {
      lastHandTick = NTick();
      const int threshold = dragZoomStarted ? kZoomDragNext : kZoomDragFirst;
      if (std::abs(d) > threshold) {
        owner->OnDragZoom(int(pressImagePos.x), int(pressImagePos.y), int(pressClientPos.x), int(pressClientPos.y), -d);
        stepped = true;
      }
    }
    if (stepped) {
      // The next step is measured from here, so one long drag gives a series of steps.
      zoomOrigin = {x, y};
      result |= 0x40014;
      dragZoomStarted = true;
    }
  }
  if (mouseDown) result |= LassoDrag();
  if (mouseDown && selectMoving) {
    owner->SetCaptionOffset();
    const double dx = owner->SelectMoveX(), dy = owner->SelectMoveY();
    // Adding 0.5 before floor rounds halves upwards on both sides of zero: 2.5 becomes 3 and -2.5
    // becomes -2. The outline therefore moves in whole pixels without a jump at the sign change.
    v->Event()->OnAnts(0, int(std::floor(dx + 0.5)), int(std::floor(dy + 0.5)), true);
  }
  if (editable) result |= DoBucket(button, 1);
  DisplayLines(button);
  return result;
}

// ---- Release ----

int CDizovEventMouse::OnMouseUp(int button, double x, double y, const CStylusParam& stylus) {
  Trace("up", button, x, y, stylus);
  // Reset before the wait check, so a release during a wait still stops the long hold from
  // counting this button.
  pressed = false;
  pressTick = 0;
  holdTick = NTick();
  if (owner->ModeWait()) return 0;
  CDizovEngine* e = owner->Engine();
  if (e == nullptr) return 0;
  CDizovView* v = owner->view;
  v->Event()->SetMouseDown(false);
  CDizovAlign* a = e->align;
  int result = 0;
  // Ruler drags are finished before the mouseDown test, because a press used up by the ruler
  // returned before setting that flag.
  if (a->curveBarDrag) {
    a->DoneCurveBar();
    v->UpdateView();
  }
  if (a->curveRotateDrag) {
    a->DoneCurveRotate();
    v->UpdateView();
  }
  if (a->curveStretchDrag[0] || a->curveStretchDrag[1] || a->curveStretchDrag[2]) {
    a->DoneCurveStretch();
    v->UpdateView();
  }
  a->EndCurveDragging();
  if (a->curveEditFlagA && owner->EllipseKeyDown() && a->BrushCurve()) {
    if (owner->SetSnapCurveEllipse(true)) a->AfterSetCurveEllipse();
    v->UpdateView();
    result = 0x40;
  }
  // The press was outside the view or taken by the ruler or the symmetry axis, so no tool has
  // anything to complete and only the states are reset.
  if (!mouseDown) {
    owner->InitStates(false);
    return result;
  }
  // A Shift click's line is done: its preview leaves with the button.
  owner->display->EraseStraight();
  const bool editable = owner->Editable();
  const bool selectable = owner->Selectable();
  CDizovControl* control = owner->control;
  CDizovTool* tool = e->tool;
  if (editable && owner->brush->Drawing()) {
    double ix = 0, iy = 0;
    // The stroke closes at the position passed in, converted directly; the smoothing of
    // OnMouseMove is not applied to it.
    v->ClientToImage(x, y, &ix, &iy);
    const CStrokePoint point(ix, iy, stylus.pressure, button == 2 ? -1.0 : 0.0, NTick());
    if ((tool->IsBrush() && control->brushShape == 0) || e->system->selectPenMode) result |= owner->OnBrushClose(point);
  }
  // The bitwise | runs all three calls whatever they return, where || would stop at the first
  // nonzero one. C++ does not fix the order in which they run, so they must not depend on each
  // other.
  result |= DoFillSelectRect(button, editable, selectable) | DoDivide() |
            DoFillSelectEllipse(button, editable, selectable);
  if (editable && owner->brush->ValidKeyState()) {
    result |= DoStrokeLine();
    result |= DoStrokeRect();
    result |= DoStrokeEllipse();
  }
  if (selectable) {
    if (tool->IsSelectLasso() && owner->SelectKeydown()) result |= owner->FinishPolygon();
    result |= DoWand(button);
    result |= DoSelectMove();
  }
  if (editable) {
    if (tool->IsFillLasso()) result |= owner->FinishPolygon();
    if (tool->IsFillSingleLine()) {
      // The release point becomes the second end of the line, rounded to a whole pixel: 3.6 gives
      // 4 and 3.4 gives 3. It must be added before FinishPolygon uses the list.
      owner->polygon.push_back({std::trunc(snapImagePos.x + 0.5), std::trunc(snapImagePos.y + 0.5)});
      result |= owner->FinishPolygon();
    }
  }
  if (TransformShown(v)) {
    CWaitCursor wait;
    v->UpdateViewPart(nullptr);
    CDizovViewFloating* f = v->Floating();
    if (f->Transformed()) {
      f->SetTransformOfsTmpX(f->TransformOfsX());
      f->SetTransformOfsTmpY(f->TransformOfsY());
    }
  }
  if (mouseDown && tool->IsViewRuler()) v->UpdateView();
  if (editable) result |= DoGrad() | DoBucket(button, 2) | DoLayerMove();
  // mouseDown still has to be true here, since HandMode returns HAND_NONE without it. That is why
  // the flag is cleared only near the end.
  if (HandMode() != HAND_NONE) {
    if (owner->NoKeydown() || button == 4) owner->EndHandUpdate();
    result |= 0x10;
  }
  if (owner->handUpdatePending) owner->EndHandUpdate();
  if (brushSizeDrag) {
    brushSizeDrag = false;
    CBrushInfo* info = control->BrushInfo();
    // A click without any horizontal movement puts the base size back; after a real drag the
    // dragged size stays.
    if (!brushSizeChanged) info->SetSizeTemp(info->baseSize);
    result |= 0x404;
    v->UpdateView();
  }
  result |= PathRelease();
  if (TransformShown(v)) HitTransform(int(x), int(y), false);
  result |= PenRelease();
  // Reset only after PenRelease has run, so the handle chosen for the drag is still known to it.
  penTransform = -1;
  result |= DoMaterialMove() | DoMaterialStretch() | DoClickZoom(button);
  result |= DoRightSpoit(button);
  if (dragZoomStarted && e->system->dragZoomType == 1) v->UpdateView();
  if (owner->keyMode == 12 && selectable) result |= owner->SetLayerActive(false);
  if (CKeySequence::NoKeydownRT()) owner->ClearKeyState();
  mouseDown = false;
  mouseButton = 1;
  dragZoomStarted = false;
  e->SetShowFrameMargin(false, -1);
  owner->handUpdatePending = false;
  owner->anchor.EndOperation();
  owner->transform.EndOperation();
  return result;
}

// ---- Double click and long hold ----

int CDizovEventMouse::OnMouseDouble(bool& handled) {
  // This call gets no coordinates, so the trace takes the last known client position and button 0.
  Trace("double", 0, clientPos.x, clientPos.y, CStylusParam());
  handled = false;
  CDizovEngine* e = owner->Engine();
  if (e == nullptr) return 0;
  CDizovView* v = owner->view;
  CDizovTool* tool = e->tool;
  CDizovControl* control = owner->control;
  CDizovAlign* a = e->align;
  int result = 0;
  // The cases below are not exclusive. Several can act on one double click, and their refresh
  // flags are combined.
  if ((tool->UIPolygon(control) || tool->UICurve(control)) && owner->SelectKeydown()) {
    result = owner->FinishPolygon();
    handled = true;
  }
  if (a->curveEditFlagA && owner->NoKeydown() && a->BrushCurve() && !Held(kCtrl)) {
    a->curveEditFlagA = false;
    // A curve needs at least three points: with two, the earlier curve comes back. Otherwise the
    // new points are saved as the open curve that later drags start from.
    if (a->curve.size() < 3) {
      a->RevertCurve();
    } else {
      a->curveSaved = a->curve;
      a->curveClosed = a->curveClosedSaved = false;
      a->curveEllipseTick = NTick();
    }
    v->UpdateView();
    handled = true;
    result |= 0x40;
  }
  if (owner->SelectKeydown() && tool->IsSelectLasso() && !TransformShown(v)) {
    // With the lasso, a double click drops the outline begun by its own presses and then removes
    // the selection.
    owner->polygon.clear();
    EventSelectDeselect(owner);
    v->UpdateView();
    handled = true;
  }
  if (tool->IsViewRot() || handRotateKey || (tool->IsViewMove() && Held(kShift))) {
    {
      CWaitCursor wait;
      v->Event()->OnSetRot(0, true);
      v->CorrectScrollBar();
      owner->EndHandUpdate();
    }
    handled = true;
    // Starts the pause during which OnMouseMove ignores hand rotation. The separate flag is needed
    // because 0 is a valid tick.
    rotationResetTick = NTick();
    rotationResetDone = true;
    result |= 0x10;
  }
  CDizovLayer* active = e->ActiveLayer();
  if (active != nullptr && active->IsPen()) {
    active->Pen().ClearSelect();
    v->UpdateView();
    handled = true;
  }
  return result;
}

int CDizovEventMouse::OnMouseDouble() {
  bool handled = false;
  return OnMouseDouble(handled);
}

int CDizovEventMouse::OnMouseLongHoldCheck() {
  // Acts once per press: longHoldDone is cleared again by the next accepted press. A stylus
  // contact counts like a held button.
  if (longHoldDone || !(pressed || stylusDown)) return 0;
  if (NTick() - holdTick < kLongHoldMs) return 0;
  const CDizovEngine* e = owner->Engine();
  if (e == nullptr) return 0;
  const CDizovTool* tool = e->tool;
  // A long hold runs the double click code, which for the lasso would clear the outline and the
  // selection, so that tool is left out, as is a running drag of the curve bar.
  if (tool->IsSelectLasso() || e->align->curveBarDrag) return 0;
  const bool polygon = !owner->polygon.empty();
  // A hold only completes something already begun: an open polygon, or for an idle brush also a
  // ruler curve being edited.
  const bool applies = ((tool->IsFill() || tool->IsSelect()) && polygon) ||
                       (tool->IsBrush() && !owner->brush->Drawing() && (polygon || e->align->curveEditFlagA));
  if (!applies) return 0;
  const int result = OnMouseDouble();
  longHoldDone = true;
  return result | 0x100;
}

// ---- Cancel ----

void CDizovEventMouse::CancelDrag() {
  CDizovEngine* e = owner->Engine();
  if (e == nullptr) return;
  CDizovView* v = owner->view;
  CDizovTool* tool = e->tool;
  CDizovLayer* active = e->ActiveLayer();
  if (tool->IsMoveMove()) {
    bool read = false;
    double mx = 0, my = 0;
    if (layerMoving && active != nullptr) {
      // Read before the offset is zeroed below, because the check for a real movement still needs
      // the values. OnLayerMoveDone also has to run while the offset is in place.
      mx = active->MovingX();
      my = active->MovingY();
      read = true;
      if (!owner->control->moveUndo) OnLayerMoveDone();
    }
    layerMoving = false;
    if (active != nullptr) active->SetMoving(0, 0);
    if (read && (mx != 0 || my != 0)) {
      v->UpdateViewPart(nullptr);
      return;
    }
  }
  if (tool->IsPath()) {
    CAnchorInfo& anchor = owner->anchor;
    if (materialMoving || anchor.stretchingMaterial) {
      materialMoving = anchor.stretchingMaterial = false;
      CDizovLayerOverlay* overlay = active != nullptr ? &active->Overlay() : nullptr;
      CDizovLayerOverlayData* material = overlay != nullptr ? overlay->Material(overlay->materials.index) : nullptr;
      if (material != nullptr && materialStart != nullptr) {
        // Puts back the placement stored in materialStart. Without a material or a stored start,
        // only the flags are cleared.
        material->SetPlacement(*materialStart);
        overlay->Update();
      }
      v->UpdateViewPart(nullptr);
    }
    if (anchor.movingAnchor || anchor.pickTransform || anchor.pressureDrag) {
      anchor.movingAnchor = anchor.pickTransform = anchor.pressureDrag = false;
      v->UpdateViewPart(nullptr);
    }
    if (anchor.movingObjects) {
      anchor.movingObjects = false;
      if (active != nullptr) {
        // The offset is zeroed before FixMoving, so the cancelled distance is not applied to the
        // objects.
        active->SetMoving(0, 0);
        active->FixMoving();
      }
      v->UpdateViewPart(nullptr);
    }
  }
}

// ---- Drag previews ----

void CDizovEventMouse::DisplayLines(int button) {
  // Called at the end of each press and move that gets that far. The blocks are independent tests,
  // so more than one of them can apply at once.
  CDizovEngine* e = owner->Engine();
  if (e == nullptr) return;
  const CDizovTool* tool = e->tool;
  const CDizovControl* control = owner->control;
  CDizovEventDisplay* d = owner->display;
  const CDizovLayer* active = e->ActiveLayer();
  const bool editable = owner->Editable();
  const bool selectable = owner->Selectable();
  const bool allowed = CanDisplayLine();
  const bool selectKeys = owner->SelectKeydown();
  const bool raster = active != nullptr && active->TypeBitmap();
  const int shape = control->brushShape;
  if (editable && tool->IsBrush() && raster && allowed) {
    // The straight line preview needs no button, as it shows where the next press would draw. The
    // shapes below exist only during a drag.
    if (shape == 0 && owner->keyMode == 8) d->DisplayBrushStraight();
    if (mouseDown) {
      if (shape == 1) d->DisplayLine();
      if (shape == 4) d->DisplayRect();
      if (shape == 5) d->DisplayEllipse(false);
      if (shape == 6) d->DisplayEllipse(true);
    }
  }
  if (editable && tool->UICurve(control) && !owner->polygon.empty() && allowed) d->DisplayCurve();
  // Fill tools preview with any button, the other tools only with button 1.
  const bool fillDrag = tool->IsFill() ? mouseDown : mouseDown && mouseButton == 1;
  const bool penDrag = active != nullptr && active->IsPen() && (penMoving || penTransform != -1);
  // Shared condition of the rectangle and ellipse previews. Moving a selection or pen objects also
  // holds the button, and without these tests it would draw a new shape as well.
  const bool dragOk = selectable && !penDrag && fillDrag && !selectMoving && selectKeys;
  const bool rectFamily = tool->IsFillRect() || tool->IsFillFrameRect() || tool->IsSelectRect() ||
                          (tool->IsPath() && !owner->anchor.Operating());
  if (rectFamily && dragOk) {
    // Skipping affects only the drawing; the caption with the rectangle is still updated.
    const bool skip = (tool->IsPathVertex() && owner->anchor.pathEdited) || materialMoving || !allowed;
    if (!skip) {
      if (tool->IsPath()) d->DisplayRectPath();
      else d->DisplayRect();
    }
    owner->SetCaptionRect();
  }
  const bool ellipse = tool->IsFillEllipse() || tool->IsFillFrameEllipse() || tool->IsSelectEllipse();
  const bool superEllipse = tool->IsFillSuperEllipse() || tool->IsSelectSuperEllipse();
  if ((ellipse || superEllipse) && dragOk) {
    if (allowed) d->DisplayEllipse(superEllipse);
    owner->SetCaptionRect();
  }
  // Polygon points are placed click by click, so this preview does not depend on the button being
  // held. closed is true for shapes whose outline returns to its first point.
  if (tool->UIPolygon(control) && !owner->polygon.empty()) {
    const bool closed = (tool->IsBrush() && shape == 3) || tool->IsFillPolygon() || tool->IsFillFrame() ||
                        tool->IsSelectPolygon();
    if (allowed) d->DisplayPolygon(closed);
    if (selectMoving) owner->SetCaptionOffset();
  }
  if (editable && tool->IsDiv() && selectKeys && mouseDown && mouseButton == 1 && !selectMoving) d->DisplayLine();
  // Uses Space as it was at the press, not the live key that CanDisplayLine tests.
  if (editable && mouseDown && tool->IsGrad() && selectKeys && !spaceAtPress && active != nullptr &&
      (active->TypeBitmap() || active->OpMask())) {
    d->DisplayLine();
    owner->SetCaptionRuler();
  }
  if (mouseDown) {
    if (selectable && tool->IsSelectLasso() && selectKeys && !selectMoving) d->DisplayPolygon(false);
    if (editable && tool->IsFillLasso()) d->DisplayPolygon(false);
    if (editable && tool->IsViewRuler() && selectKeys) {
      d->DisplayLine();
      owner->SetCaptionRuler();
    }
  }
  (void)button;
}

}  // namespace kelm
