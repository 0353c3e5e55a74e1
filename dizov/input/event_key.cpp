// Keys, wheel, zoom, navigator and view rotation of the dispatcher: the held-key mode from the
// key rules, the previews and redraws that depend on held keys, and the view changes of the
// wheel, zoom commands, drag zoom, the navigator and the rotate buttons.
#include <cmath>

#include "dizov/engine/engine.h"
#include "dizov/input/event.h"
#include "dizov/input/event_brush.h"
#include "dizov/input/event_display.h"
#include "dizov/input/event_mouse.h"
#include "dizov/input/key_state.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/undo/wait_cursor.h"
#include "dizov/view/view.h"
#include "dizov/view/view_event.h"
#include "dizov/view/view_filter.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_info.h"
#include "kelm/base/numeric.h"
#include "kelm/fill/draw_line.h"
#include "kelm/image/img_view.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/dizov_align.h"

namespace kelm {

namespace {

constexpr uint16_t kKeyVkNonConvert = CDizovKeyState::kNonConvert;
constexpr uint16_t kKeyVkCtrl = CDizovKeyState::kCtrl;

// Without a floating image there is nothing to transform, so null counts as false.
bool Transforming(const CDizovView* view) {
  const CDizovViewFloating* f = view->Floating();
  return f != nullptr && f->TransformMode();
}

}  // namespace

// A drag of the move tool, a floating transform or a move of vector objects follows held keys.
bool CDizovEvent::HeldKeyRedraw() const {
  const CDizovEngine* e = Engine();
  return (mouse->MouseDown() && e != nullptr && e->tool->IsMove()) || Transforming(view) ||
         anchor.movingObjects;
}

// ---- Key mode ----

void CDizovEvent::ChangeKeyState() {
  // Works out the mode anew from the held keys and handles leaving the old one. 0 means no mode.
  // Without an engine the tool counts as not being a stamp.
  const CDizovEngine* e = Engine();
  const CDizovTool* tool = e != nullptr ? e->tool : nullptr;
  const bool stamp = tool != nullptr && tool->IsBrushStamp();
  const CDizovKeyState& k = *keyState;
  // Later rules win: layer pick beats brush size, which beats the straight line; path beats all.
  uint32_t m = 0;
  if (k.OnHandMove()) m = 1;
  if (k.OnHandRot()) m = 2;
  if (!stamp && k.OnSpoit()) m = 3;
  if (!stamp && k.OnSpoitShift()) m = 4;
  if (stamp && k.OnStampGet()) m = 5;
  if (k.OnZoomIn()) m = 6;
  if (k.OnZoomOut()) m = 7;
  if (k.OnBrushStraight() && view->CursorInside()) m = 8;
  if (k.OnBrushSize()) m = 10;
  if (k.OnActive()) m = 12;
  if (k.OnPath()) m = 13;
  // This stands before the early return, so the zoom start is set again on each call while a zoom
  // key is held, even if the mode stays the same.
  if (m == 6 || m == 7) mouse->InitLastZoom();
  if (m == keyMode) return;
  if (keyMode == 8) display->EraseStraight();
  if (keyMode == 1 || keyMode == 2) {
    // Leaving a hand mode in the middle of a drag redraws the view at once, before the flag is
    // dropped; with the button up no redraw is needed here.
    if (mouse->MouseDown()) {
      CWaitCursor wait;
      view->UpdateView();
    }
    if (keyMode == 1) mouse->handMoveKey = false;
    if (keyMode == 2) mouse->handRotateKey = false;
  }
  if (m == 1) mouse->handMoveKey = true;
  if (m == 2) mouse->handRotateKey = true;
  // Stored last, because the steps above still compare against the mode being left.
  keyMode = m;
}

void CDizovEvent::ClearKeyState() {
  // The keys are emptied first, so that the mode is worked out from the cleared state.
  keys.Clear();
  ChangeKeyState();
}

bool CDizovEvent::NoKeydown() const { return keys.NoKeydown(); }

bool CDizovEvent::SelectKeydown() const {
  const CDizovEngine* e = Engine();
  return keyState->OnSelectable(e != nullptr ? e->tool : nullptr);
}

bool CDizovEvent::EllipseKeyDown() const { return keys.JustKeydown(kKeyVkCtrl); }

// ---- Key press and release ----

int CDizovEvent::OnKeyDown(uint16_t key) {
  // Keys pressed in wait mode are not even recorded as held.
  if (mode == MODE_WAIT) return 0;
  CDizovEngine* e = Engine();
  if (e != nullptr) e->UpdateKeyState();
  brush->ValidKeyState();
  if (!keys.OnKeyDown(key)) return 0;  // an auto-repeat of a held key
  // The new mode must be in place before the captions and previews below, which depend on it.
  ChangeKeyState();
  if (control != nullptr) view->SetCurrentBrush(control->BrushInfo());
  int flags = 0;
  if (e == nullptr || control == nullptr) return flags;
  const CBrushInfo* info = control->BrushInfo();
  if (info != nullptr && info->property.ScriptBaseEnabled(info->type) && e->tool->IsBrushPen() &&
      !Transforming(view)) {
    // Ctrl shows the base cross. Any other newly pressed key that breaks this state repaints the
    // view to remove it.
    if (keys.JustKeydown(kKeyVkCtrl)) {
      DisplayBsBase();
      scriptBaseShown = true;
    } else if (scriptBaseShown) {
      view->UpdateView();
      scriptBaseShown = false;
    }
  }
  SetCaptionDefault();
  SetCaptionTemporary();
  if (CDizovKeyState::AtClearPoints()) {
    // The open polygon is dropped in any case. A curve being dragged is first put back and then
    // released, and only that adds to the returned flags.
    polygon.clear();
    if (e->align->CurveDragging()) {
      e->align->RevertCurve();
      e->align->EndCurveDragging();
      flags |= kKeyDownFlags;
    }
    view->UpdateView();
  }
  if (brush->Drawing()) handUpdatePending = true;
  // The straight line appears as soon as the key goes down, without a pointer move, but only over
  // a bitmap layer that the current brush may paint on.
  if (control->brushShape == 0 && e->tool->IsBrush() && keyMode == 8 && !Transforming(view)) {
    const CDizovLayer* l = e->ActiveLayer();
    if (l != nullptr && l->TypeBitmap() && info != nullptr &&
        e->CanBrush(info->TypeEraseThrough(), info->IsLiquify())) {
      display->DisplayBrushStraight();
    }
  }
  if (e->tool->UIShiftSnap(control) && mouse->MouseDown()) display->DisplayLine();
  if (e->align->BrushRadial() && e->tool->IsAlign()) view->UpdateView();
  if (HeldKeyRedraw()) view->UpdateView();
  return flags;
}

// Returns true only if a hint was really removed; it stays as long as the brush still reports one
// for the held keys.
bool CDizovEvent::ForgetReleasedKeyHint() {
  if (captionSub.empty() || !brush->HeldKeyHint().empty()) return false;
  captionSub.clear();
  return true;
}

int CDizovEvent::OnKeyUp(uint16_t key) {
  if (mode == MODE_WAIT) return 0;
  CDizovEngine* e = Engine();
  if (e != nullptr) e->UpdateKeyState();
  brush->ValidKeyState();
  const CBrushInfo* info = control != nullptr ? control->BrushInfo() : nullptr;
  if (info != nullptr) view->SetCurrentBrush(control->BrushInfo());
  // The cross goes on any release, even of a key that was not recorded as held, since this comes
  // before the check below.
  if (info != nullptr && info->property.ScriptBaseEnabled(info->type) && scriptBaseShown) view->UpdateView();
  scriptBaseShown = false;
  if (!keys.OnKeyUp(key)) return 0;
  captionSub.clear();
  int flags = 0;
  if (e == nullptr) return flags;
  // The kept edge lasts beyond the key while a stroke is still running, and is dropped at the
  // first later release with neither.
  if (keepEdge && !brush->Drawing() && !keyState->OnBrushEdge()) {
    e->density.ClearEdge();
    keepEdge = false;
  }
  uint64_t interval = 0;
  // A short tap of this key on its own sets the view upright; holding it longer than the limit
  // leaves the angle alone.
  if (keys.UniqueDownUp(kKeyVkNonConvert, &interval) && interval <= kRotateResetTapMs) {
    view->Event()->OnSetRot(0.0, true);
    view->CorrectScrollBar();
    flags |= kKeyUpFlags;
  }
  // keyMode still holds the mode from before this release, as ChangeKeyState runs further down.
  // Moving that call up would skip the final alignment after a hand move or rotation.
  if (keyMode == 1 || keyMode == 2) {
    CWaitCursor wait;
    view->Info()->AlignView();
    view->UpdateView();
  }
  CDizovAlign* a = e->align;
  if (a->BrushCurve() && a->curveEditFlagA) {
    // The curve ruler's handle-drag flag and vertex list, as the mouse handler settles them.
    a->curveWork.clear();
    a->curveEditFlagA = false;
    view->UpdateView();
  } else if (a->BrushRadial() && e->tool->IsAlign()) {
    view->UpdateView();
  }
  if (HeldKeyRedraw()) view->UpdateView();
  ChangeKeyState();
  SetCaptionDefault();
  SetCaptionTemporary();
  if (CKeySequence::NoKeydownRT()) {
    // Recovers from releases that never arrived (the focus went elsewhere).
    keys.Clear();
    ChangeKeyState();
  }
  // The line is drawn after the view so that it is not covered by it.
  view->DisplayView();
  if (control != nullptr && e->tool->UIShiftSnap(control) && mouse->MouseDown()) display->DisplayLine();
  return flags;
}

void CDizovEvent::DisplayBsBase() {
  // The cache is refreshed first, which wipes the cross from its last position. The lines are then
  // drawn into it and the result is pushed to the display.
  view->UpdateViewCache();
  CImageViewWin32* cache = view->ViewCache();
  if (cache == nullptr) return;
  const double px = mouse->clientPos.x, py = mouse->clientPos.y;
  const double w = cache->Width(), h = cache->Height();
  const TBpp32 red = TBpp32::FromValue(0xFFFF0000u), white = TBpp32::FromValue(0xFFFFFFFFu);
  // The companion line lies one pixel down of a wide line and one pixel right of a tall one.
  DrawLine(cache, 0.0, py, w, py, red, 128);
  DrawLine(cache, 0.0, py + 1.0, w, py + 1.0, white, 128);
  DrawLine(cache, px, 0.0, px, h, red, 128);
  DrawLine(cache, px + 1.0, 0.0, px + 1.0, h, white, 128);
  view->PushDisplay(cache);
}

// ---- Wheel and zoom ----

namespace {

// The wheel's client position when none is given: the mouse handler's.
void PointerClient(const CDizovEvent* ev, double* x, double* y) {
  *x = ev->mouse->clientPos.x;
  *y = ev->mouse->clientPos.y;
}

// A drag in progress follows the new zoom: the mouse handler sees a move at the same place.
int AfterZoom(CDizovEvent* ev, double x, double y) {
  // The return value of the simulated move is dropped; callers get the zoom flags whether or not a
  // drag is running.
  if (ev->view->Event()->MouseDown()) ev->mouse->OnMouseMove(1, x, y, CStylusParam(0.0));
  return CDizovEvent::kZoomFlags;
}

}  // namespace

// Wheel down zooms in and wheel up zooms out. The zoom must be changed before AfterZoom, so that
// the repeated move is mapped with the new view.
int CDizovEvent::OnWheelDown(double x, double y) {
  view->Event()->OnZoomIn(int(x), int(y));
  return AfterZoom(this, x, y);
}

int CDizovEvent::OnWheelUp(double x, double y) {
  view->Event()->OnZoomOut(int(x), int(y));
  return AfterZoom(this, x, y);
}

int CDizovEvent::OnWheelDelta(double x, double y, int delta) {
  view->Event()->OnZoomDelta(int(x), int(y), delta);
  return AfterZoom(this, x, y);
}

int CDizovEvent::OnWheelDown() {
  double x = 0, y = 0;
  PointerClient(this, &x, &y);
  return OnWheelDown(x, y);
}

int CDizovEvent::OnWheelUp() {
  double x = 0, y = 0;
  PointerClient(this, &x, &y);
  return OnWheelUp(x, y);
}

int CDizovEvent::OnWheelDelta(int delta) {
  double x = 0, y = 0;
  PointerClient(this, &x, &y);
  return OnWheelDelta(x, y, delta);
}

// The centre variants take no pointer position and do not repeat a move for a running drag.
int CDizovEvent::OnWheelDownCenter() {
  view->Event()->OnZoomIn();
  return kZoomFlags;
}

int CDizovEvent::OnWheelUpCenter() {
  view->Event()->OnZoomOut();
  return kZoomFlags;
}

int CDizovEvent::OnSetZoom(double zoom) {
  view->Event()->OnZoom(zoom);
  return kZoomFlags;
}

int CDizovEvent::OnMulZoom(double factor) { return OnSetZoom(view->Info()->Zoom() * factor); }

int CDizovEvent::OnDragZoom(int imageX, int imageY, int clientX, int clientY, int distance) {
  // A distance of 25 multiplies the zoom by 0.8, one of -25 by 1.2. The move comes second, because
  // the image point has to meet the client point at the new zoom.
  view->Info()->SetZoom(view->Info()->Zoom() * (1.0 - distance / 125.0));
  view->Event()->OnViewMoveNA(imageX, imageY, clientX, clientY);
  return kZoomFlags;
}

// ---- Navigator ----

void CDizovEvent::OnNaviMouseMove(int imageX, int imageY) {
  view->Event()->OnViewCenter(imageX, imageY);
  // While a filter is being previewed, its work is updated and the view redrawn on each navigator
  // move; the full preview call waits for the release.
  if (mode == MODE_FILTER && filterPreview != nullptr) {
    if (CDizovViewFilter* f = view->Filter()) f->WorkUpdate(32);
    view->UpdateView();
  }
}

void CDizovEvent::OnNaviMouseUp() {
  {
    // The inner block ends the wait cursor before the filter preview is started.
    CWaitCursor wait;
    view->Info()->AlignView();
    view->UpdateView();
  }
  CallModeFilterPreview();
}

void CDizovEvent::OnNaviZoom(int imageX, int imageY, int amount) {
  // An amount of 10 gives 0.9 times the zoom. Centring follows, so it uses the new scale.
  view->Info()->SetZoom(view->Info()->Zoom() * (1.0 - amount / 100.0));
  view->Event()->OnViewCenter(imageX, imageY);
}

// ---- View rotation ----

int CDizovEvent::OnViewRotate(bool right, int step) {
  CWaitCursor wait;
  if (step <= 0) return kRotateFlags;  // no step to move by: keep the angle
  const long d = std::lround(Deg(view->Info()->Rot()));  // halves away from zero
  const long r = d % step;
  long angle = 0;
  // Steps to the next multiple of step, with the direction swapped in a mirrored view. From 40
  // with step 15, r is 10 and the angle becomes 30 or 45; from 30, already a multiple, it moves a
  // full step to 15 or 45.
  if (right != view->Info()->UseMirror()) {
    angle = r != 0 ? d - r : d - step;
  } else {
    angle = d + (step - r);
  }
  view->Event()->OnSetRot(Rad(double(angle)), true);
  view->CorrectScrollBar();
  return kRotateFlags;
}

}  // namespace kelm
