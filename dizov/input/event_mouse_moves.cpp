// The move tool's layer moves, the path tool's material moves, turns, stretches and bar cells,
// the zoom tools' clicks and the mouse colour picks.
#include <cmath>
#include <memory>

#include "dizov/engine/engine.h"
#include "dizov/input/command_table.h"
#include "dizov/input/event.h"
#include "dizov/input/event_anchor.h"
#include "dizov/input/event_brush.h"
#include "dizov/input/event_mouse.h"
#include "dizov/input/key_state.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_overlay.h"
#include "dizov/model/layer_vector.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/wait_cursor.h"
#include "dizov/view/view.h"
#include "dizov/view/view_aux.h"
#include "dizov/view/view_event.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_info.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/numeric.h"
#include "kelm/base/sys.h"

namespace kelm {

namespace {

bool MoveHeld(uint16_t vk) { return IsKeydown(vk); }

// Both conditions matter: a floating piece may exist without being in transform mode, and then a
// release has nothing to apply and a click of the zoom tools is not held back.
bool MoveFloatingShown(const CDizovView* v) { return v->Floating() != nullptr && v->Floating()->TransformMode(); }

// Gives null for a missing engine or active layer, and otherwise whatever Material returns for the
// stored index, so MaterialDrag and RecordMaterialEdit test the result before using it.
CDizovLayerOverlayData* SelectedMaterial(CDizovEngine* e) {
  CDizovLayer* layer = e != nullptr ? e->ActiveLayer() : nullptr;
  if (layer == nullptr) return nullptr;
  CDizovLayerOverlay& o = layer->Overlay();
  return o.Material(o.materials.index);
}

}  // namespace

// ---- Layer moves ----

int CDizovEventMouse::MovePress() {
  CDizovEngine* e = owner->Engine();
  if (e == nullptr) return 0;
  CDizovView* v = owner->view;
  CDizovLayer* active = e->ActiveLayer();
  // Taken ahead of the checks below, so the centre is refreshed even when the press starts no
  // move, for example on a locked layer.
  if (active != nullptr && active->IsVector()) active->Vector().Center(&vectorCenter.x, &vectorCenter.y);
  const bool shift = MoveHeld(CDizovKeyState::kShift), ctrl = MoveHeld(CDizovKeyState::kCtrl);
  int result = 0;
  // A move made with the other Shift state is committed before this one starts.
  if (e->MoveShift() != shift) result |= owner->OnLayerMoveDone();
  e->SetMoveShift(shift);
  e->SetMoveCtrl(ctrl);
  // A raster move left pending by DoLayerMove still has layerMoving set. The press then returns
  // here and the next drags extend that move instead of starting another.
  if (layerMoving || !e->tool->IsMoveMove() || active == nullptr || active->Locked()) return result;
  const NRECT r = e->TransformRect(false);
  const bool part = owner->SelectPixelExists() && r.width > 0 && r.height > 0 && active->TypeBitmapOrFolder();
  // Only a pixel selection with a non-empty transform rectangle, on a bitmap or folder layer, is
  // moved as a floating piece. In all other cases layerMoving is set and the whole layer follows
  // the drag.
  if (part && v->Floating() != nullptr) {
    CWaitCursor wait;
    v->Floating()->BeginMovePart(!ctrl);
    v->UpdateView();
    owner->transform.dragMove = true;
  } else {
    layerMoving = true;
  }
  return result;
}

// Shifts the layer for display while the button is down; the move is committed later, through
// DoLayerMove and OnLayerMoveDone. Holding Space suspends the shifting without ending the move,
// because layerMoving is left as it is.
int CDizovEventMouse::LayerMoveDrag(const CVector2<double>& imageDelta) {
  CDizovEngine* e = owner->Engine();
  if (e == nullptr || !mouseDown || !layerMoving || !e->tool->IsMoveMove() || MoveHeld(CDizovKeyState::kSpace) ||
      !owner->Editable()) {
    return 0;
  }
  EventLayerMove_Moving(owner, imageDelta, false);
  owner->view->UpdateViewOperating();
  owner->SetCaptionOffset();
  return CDizov::DebugLayerID() ? 1 : 0;
}

// Applies a changed floating transform of the move tool.
static int ApplyMovedFloating(CDizovEvent* owner) {
  CDizovView* v = owner->view;
  // An untouched floating piece returns 0 here, so OnLayerMoveDone can call this on each commit
  // without applying an identity transform.
  if (!MoveFloatingShown(v) || !v->Floating()->Transformed()) return 0;
  CWaitCursor wait;
  return EventLayerTransform(owner, TPixelGetFilter(v->Draw()->texmapFilter), true, nullptr);
}

int CDizovEventMouse::DoLayerMove() {
  CDizovEngine* e = owner->Engine();
  if (e == nullptr || !e->tool->IsMove()) return 0;
  CDizovLayer* active = e->ActiveLayer();
  if (active != nullptr) active->FixMoving();
  // Without commit-each-drag a raster move stays pending and the next drags add to it.
  if (!owner->control->moveUndo && !(active != nullptr && active->IsVector()) && !e->MoveShift()) {
    // layerMoving stays set on this path, which is what marks the move as pending. A vector layer,
    // a Shift move or the moveUndo setting skips this branch and commits at once.
    owner->view->UpdateView();
    return 0;
  }
  return OnLayerMoveDone();
}

// Commits whichever kind of move is pending: the layer shift if layerMoving is set, then a changed
// floating piece. With neither it returns 0, so a caller needs no check of its own.
int CDizovEventMouse::OnLayerMoveDone() {
  int result = 0;
  if (layerMoving) {
    CWaitCursor wait;
    result |= EventLayerMove(owner, true);
    layerMoving = false;
  }
  return result | ApplyMovedFloating(owner);
}

int CDizovEventMouse::OnLayerMoveCancel() {
  const bool was = layerMoving;
  layerMoving = false;
  CDizovEngine* e = owner->Engine();
  // The flag is already cleared by now, even without an engine, so a later release finds no move
  // to commit. The layers are touched only if a move was really running.
  if (!was || e == nullptr) return 0;
  // The offset is zeroed on all the layers, not just the active one, so none stays displaced
  // whichever of them the drag had shifted.
  for (int i = 0; i < e->LayerNum(); ++i) {
    CDizovLayer* layer = e->LayerAt(i);
    if (layer != nullptr) layer->SetMoving(0, 0);
  }
  return 0x2a0;
}

// ---- Materials ----

int CDizovEventMouse::MaterialPress() {
  // The press is tested in order against the handles, the bar and then the materials themselves,
  // and the first hit ends the search. Each press that starts a drag also stores materialStart,
  // without which RecordMaterialEdit records nothing at the release.
  CDizovEngine* e = owner->Engine();
  CDizovLayer* active = e != nullptr ? e->ActiveLayer() : nullptr;
  if (active == nullptr) return 0;
  CDizovLayerOverlay& overlay = active->Overlay();
  CDizovLayerOverlayData* m = overlay.Material(overlay.materials.index);
  CAnchorInfo& anchor = owner->anchor;
  const int x = int(pressClientPos.x), y = int(pressClientPos.y);
  anchor.materialAnchor = CDizovEventAnchor::OnMaterial(owner, x, y);
  if (anchor.materialAnchor != -1) {
    anchor.stretchingMaterial = true;
    materialStart = std::make_unique<CDizovLayerOverlayProp>(m->Placement());
    return 0;
  }
  // The bar is where the view last drew it (client pixels); empty while it is not shown.
  const NRECT bar = owner->view != nullptr && owner->view->Aux() != nullptr ? owner->view->Aux()->paletteRect
                                                                              : NRECT();
  // The height is also the divisor of the cell index below, so an empty rectangle must fail this
  // test before the division is reached.
  if (bar.height > 0 && bar.Inside(x, y)) {
    int result = 0;
    // The cells are square, as wide as the bar is high. With bar.x 100 and height 20, a press at x
    // 145 gives 45 / 20 = 2, the Lower cell.
    switch ((x - bar.x) / bar.height) {
      case 0:
        // The copy is taken now: the release records the one step of the turn from it.
        if (m != nullptr && m->type == CDizovLayerOverlayData::TYPE_IMAGE) {
          materialRotating = true;
          materialStart = std::make_unique<CDizovLayerOverlayProp>(m->Placement());
        }
        break;
      case 1:
        EventUpperMaterial(owner, "Upper");
        result |= 0x221;
        break;
      case 2:
        EventLowerMaterial(owner, "Lower");
        result |= 0x221;
        break;
      case 3:
        EventDeleteMaterial(owner);
        result |= 0x221;
        break;
      case 4:
        if (owner->materialCallback != nullptr) owner->materialCallback(owner);
        break;
      default: break;
    }
    // A press anywhere on the bar ends here, even on a cell that does nothing, so a material lying
    // beneath the bar is not picked through it.
    return result;
  }
  int index = -1;
  if (overlay.IsInside(pressImagePos.x, pressImagePos.y, &index) && overlay.Material(index) != nullptr) {
    auto& list = overlay.materials;
    list.index = index;
    // The other selection flags are cleared, so the pressed material replaces the earlier
    // selection instead of joining it.
    for (int i = 0; i < list.sel.num; ++i) *list.sel.items[i] = i == index;
    materialMoving = true;
    materialStart = std::make_unique<CDizovLayerOverlayProp>(overlay.Material(index)->Placement());
  }
  return 0;
}

// Edits the live record on each pointer event without recording undo; DoMaterialMove or
// DoMaterialStretch does that at the release. Moving is tested first, then turning, and stretching
// is what remains.
int CDizovEventMouse::MaterialDrag() {
  const CAnchorInfo& anchor = owner->anchor;
  if (!materialMoving && !materialRotating && !anchor.stretchingMaterial) return 0;
  CDizovEngine* e = owner->Engine();
  CDizovLayerOverlayData* m = SelectedMaterial(e);
  if (m == nullptr) return 0;
  CDizovView* v = owner->view;
  const CDizovViewInfo* vi = v->Info();
  // The move's image delta, as the pointer moved on the turned, mirrored view.
  const double zoom = vi->Zoom();
  // Dividing by the zoom turns client pixels into image pixels, and the mirror sign must be
  // applied before the turn. With zoom 2, MirrorX 1 and a rotation of pi/2, a client delta of (10,
  // 4) becomes (5, 2) and then dx -2, dy 5.
  const double mdx = clientDelta.x / zoom * vi->MirrorX(), mdy = clientDelta.y / zoom;
  const double c = std::cos(vi->Rot()), s = std::sin(vi->Rot());
  const double dx = mdx * c - mdy * s, dy = mdy * c + mdx * s;
  using TType = CDizovLayerOverlayData;
  if (materialMoving) {
    if (m->type == TType::TYPE_IMAGE) {
      m->x += dx, m->y += dy;
    } else if (m->type == TType::TYPE_FRAME_RECT) {
      // Opposite edges get the same shift, so the frame keeps its size.
      m->x0 += dx, m->x1 += dx, m->y0 += dy, m->y1 += dy;
    } else {
      for (CVector2<double>& p : m->points) p += CVector2<double>(dx, dy);
    }
  } else if (materialRotating) {
    const CVector2<double> centre = m->GetCenterCoordinate();
    CVector2<double> cc;
    // The centre is brought into client space because the pointer positions are there; both angles
    // have to be measured in the same space.
    v->ImageToClient(centre.x, centre.y, &cc.x, &cc.y);
    const double a0 = Atan3(prevClientPos.y - cc.y, prevClientPos.x - cc.x);
    const double a1 = Atan3(clientPos.y - cc.y, clientPos.x - cc.x);
    // Only the angle swept since the previous event is added. A mirrored view reverses the sense
    // of rotation on screen, so the sign is flipped to keep the material turning with the pointer.
    m->rot += vi->UseMirror() ? -(a1 - a0) : a1 - a0;
  } else {
    const int h = anchor.materialAnchor;
    if (m->type == TType::TYPE_IMAGE) {
      double mx = 0, my = 0;
      // The factors come from the pointer's position and not from the delta, unlike the frame and
      // point cases below.
      m->GetMul(imagePos.x, imagePos.y, &mx, &my);
      // A corner handle sets both factors to their mean, so the image is scaled evenly: mx 1.2 and
      // my 1.6 give 1.4 for both.
      if (CAnchorInfo::MaterialAnchorXY(h)) m->mulx = m->muly = (mx + my) * 0.5;
      else if (CAnchorInfo::MaterialAnchorY(h)) m->muly = my;
      else if (CAnchorInfo::MaterialAnchorX(h)) m->mulx = mx;
    } else if (m->type == TType::TYPE_FRAME_RECT) {
      // Handles clockwise from the top left: which edges each one carries.
      const bool left = h == 0 || h == 6 || h == 7, right = h == 2 || h == 3 || h == 4;
      const bool top = h == 0 || h == 1 || h == 2, bottom = h == 4 || h == 5 || h == 6;
      if (left) m->x0 += dx;
      if (right) m->x1 += dx;
      if (top) m->y0 += dy;
      if (bottom) m->y1 += dy;
    } else {
      // Handles 0 to n - 1 are the points and n to 2n - 1 the edges between them. With 4 points,
      // handle 7 is edge 3 and carries points 3 and (3 + 1) % 4 = 0.
      const int n = int(m->points.size());
      const CVector2<double> d(dx, dy);
      if (h >= 0 && h < n) {
        m->points[size_t(h)] += d;
      } else if (h >= n && h < 2 * n) {
        m->points[size_t(h - n)] += d;
        m->points[size_t((h - n + 1) % n)] += d;
      }
    }
  }
  e->ActiveLayer()->Overlay().UpdateMoving(zoom);
  v->UpdateView();
  return 0;
}

// Records the materials as they were at the press under caption, then puts the dragged record
// back, aligned, and redraws.
static int RecordMaterialEdit(CDizovEvent* owner, CDizovLayerOverlayProp* start, const char* caption) {
  CDizovEngine* e = owner->Engine();
  CDizovLayer* layer = e != nullptr ? e->ActiveLayer() : nullptr;
  CDizovLayerOverlayData* m = SelectedMaterial(e);
  if (layer == nullptr || m == nullptr || start == nullptr) return 0;
  const CDizovLayerOverlayProp dragged = m->Placement();
  // The undo step is taken from the layer as it stands, so the press placement has to be in the
  // record while it is pushed. Pushed before this line, the step would hold the dragged state.
  m->SetPlacement(*start);
  owner->undo->PushUndoMatMove(*layer, e->LayerNum() > 0 ? e->ActiveIndex() : -1, caption);
  m->SetPlacement(dragged);
  m->Align();
  layer->Overlay().Update();
  owner->view->UpdateViewDirty();
  e->Edit();
  return 0x20;
}

int CDizovEventMouse::DoMaterialMove() {
  if (!materialMoving && !materialRotating) return 0;
  // The caption is chosen before the next line clears both flags, or a turn would be recorded as a
  // move.
  const char* caption = materialRotating ? "Rot Material" : "Move Material";
  materialMoving = materialRotating = false;
  return RecordMaterialEdit(owner, materialStart.get(), caption);
}

int CDizovEventMouse::DoMaterialStretch() {
  CAnchorInfo& anchor = owner->anchor;
  if (!anchor.stretchingMaterial) return 0;
  anchor.stretchingMaterial = false;
  return RecordMaterialEdit(owner, materialStart.get(), "Stretch Material");
}

// ---- Zoom clicks and colour picks ----

int CDizovEventMouse::DoClickZoom(int button) {
  CDizovEngine* e = owner->Engine();
  // Once a drag zoom has begun, its release must not count as a click and zoom again.
  if (e == nullptr || dragZoomStarted) return 0;
  CDizovView* v = owner->view;
  bool zoomed = false;
  if (owner->keyMode == 7 || owner->keyMode == 6) {
    CWaitCursor wait;
    // The key modes zoom about the pointer and ignore the button, while the zoom tools below need
    // button 1 and no key held, and pass no position.
    if (owner->keyMode == 7) v->Event()->OnZoomOut(int(clientPos.x), int(clientPos.y));
    else v->Event()->OnZoomIn(int(clientPos.x), int(clientPos.y));
    zoomed = true;
  } else if ((e->tool->IsViewZoomIn() || e->tool->IsViewZoomOut()) && button == 1 && owner->NoKeydown() &&
             !MoveFloatingShown(v)) {
    CWaitCursor wait;
    if (e->tool->IsViewZoomIn()) v->Event()->OnZoomIn();
    else v->Event()->OnZoomOut();
    zoomed = true;
  }
  if (!zoomed) return 0;
  zoomOrigin = clientPos;
  dragZoomStarted = false;
  return 0x40014;
}

int CDizovEventMouse::Spoit(int button, int x, int y) {
  CDizovEngine* e = owner->Engine();
  if (e == nullptr || button != 1) return 0;
  const CDizovTool* tool = e->tool;
  const bool byTool = tool->IsViewSpoit() && owner->keyState->CanToolSpoit();
  const bool byKey = (owner->keyMode == 3 || owner->keyMode == 4) && tool->TypeSpoitable();
  if (!byTool && !byKey) return 0;
  // Outside the canvas a pick goes on only if spoitTrans allows it.
  if (!owner->CursorIsInsideCanvas() && !owner->control->spoitTrans) return 0;
  return owner->DoSpoit(x, y, MoveHeld(CDizovKeyState::kShift));
}

int CDizovEventMouse::DoRightSpoit(int button) {
  CDizovEngine* e = owner->Engine();
  // polygonAtPress blocks the pick even if the polygon has been emptied by the time this runs.
  if (e == nullptr || !e->system->rightSpoit || button != 2 || !owner->polygon.empty() || owner->brush->Drawing() ||
      polygonAtPress) {
    return 0;
  }
  // Floor and not a plain cast, which rounds toward zero: an x of -0.5 must give -1, outside the
  // image, and not column 0.
  return owner->DoSpoit(int(std::floor(imagePos.x)), int(std::floor(imagePos.y)), MoveHeld(CDizovKeyState::kShift));
}

}  // namespace kelm
