/*
 * Routes pen, mouse and timer input of one view to the brush, mouse and display helpers it owns,
 * and turns a finished polygon into a fill, selection or brush command. Strokes arrive by two
 * paths, OnStylus for tablet samples and OnMouseBrushDraw for mouse events, and UseMouseEvent
 * helps decide which of them draws, so that one movement isn't drawn twice. Both convert client to
 * image coordinates before a point reaches the brush. Some state spans calls: polygon collects
 * points until it is finished or reset, and subPixelInput, forceMouse and strokeWindow last until
 * a release.
 */
#include "dizov/input/event.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "dizov/engine/engine.h"
#include "dizov/input/command_standins.h"
#include "dizov/input/command_table.h"
#include "dizov/input/event_handlers.h"
#include "dizov/input/key_state.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/undo/wait_cursor.h"
#include "dizov/view/view.h"
#include "dizov/view/view_filter.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_info.h"
#include "dizov/view/view_tile_cache.h"
#include "kelm/base/sys.h"
#include "kelm/fill/dither_table.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/brush_symmetry.h"
#include "kelm/stroke/dizov_align.h"
#include "kelm/stroke/tablet.h"

namespace kelm {

namespace {

// Atomic, so the host can swap the query while OnStylus reads it. Null means that no window can be
// looked up.
std::atomic<CDizovEvent::TWindowUnderPoint> gWindowUnderPoint{nullptr};

constexpr uint16_t kVkCtrl = 17;

// Works for either sign: 12.5 has a fraction, 12.0 and -3.0 have none.
bool HasFraction(double v) { return v != std::trunc(v); }

}  // namespace

CDizovEvent::TWindowUnderPoint CDizovEvent::SetWindowUnderPoint(TWindowUnderPoint query) {
  // Gives back the previous query, so a caller can put it back later.
  return gWindowUnderPoint.exchange(query);
}

CDizovEvent::CDizovEvent(CDizovView* v, CDizovUndo* u, CDizovControl* c, CTablet* t)
    : view(v), undo(u), control(c), tablet(t) {
  // The keys are cleared before keyState gets a pointer to them. The helpers receive this object
  // while it is still being built, and InitStates uses brush and mouse, so it has to come after
  // they are made.
  keys.Clear();
  keyState = new CDizovKeyState(&keys);
  brush = new CDizovEventBrush(this);
  display = new CDizovEventDisplay(this);
  mouse = new CDizovEventMouse(this);
  InitStates(true);
  CDitherTable::Update();
}

CDizovEvent::~CDizovEvent() {
  // Only the four helpers are owned; view, undo, control and tablet were passed in and outlive
  // this object.
  delete keyState;
  delete brush;
  delete display;
  delete mouse;
}

CDizovViewBase* CDizovEvent::View() { return view; }

void CDizovEvent::SyncCopy(CDizovLayer* layer, const NRECT& r) { brush->SyncCopy(layer, r); }

// Null without a view, which is why the callers test the result.
CDizovEngine* CDizovEvent::Engine() const { return view != nullptr ? view->Core() : nullptr; }

void CDizovEvent::InitStates(bool withKeys) {
  mouse->InitStates();
  // The brush ends its stroke before the collected points are cleared. This is the full reset;
  // ClearStates leaves the stroke and the polygon alone.
  brush->EndBrushing();
  if (control != nullptr) control->Brush().Clear();
  polygon.clear();
  mouse->ClearStates();
  if (withKeys) {
    keyMode = 0;
    keys.Clear();
  }
}

void CDizovEvent::ClearStates(bool withKeys) {
  mouse->ClearStates();
  if (withKeys) {
    keyMode = 0;
    keys.Clear();
  }
}

void CDizovEvent::SetMode(TModeType m) {
  mode = m;
  // Drops the preview of the mode being left, so a filter has to install its callback after
  // calling SetMode, not before.
  filterPreview = nullptr;
}

void CDizovEvent::CallModeFilterPreview() {
  if (mode == MODE_FILTER && filterPreview != nullptr) filterPreview();
}

void CDizovEvent::CallModeFilterOrigin() {
  if (mode == MODE_FILTER && filterPreview != nullptr && view != nullptr) {
    // Refreshes the filter's work images and redraws without calling filterPreview, so the view
    // shows the picture without the filter.
    ViewFilterWorkUpdate(view, 32);
    view->UpdateView();
  }
}

// ---- Tablet samples ----

void CDizovEvent::CheckThroughTablet(double x, double y) {
  // Only ever switches the flag on: one fractional coordinate marks the whole stroke, even if
  // later samples happen to be whole numbers. The pen's lift or a mouse-up resets it.
  if (HasFraction(x) || HasFraction(y)) subPixelInput = true;
}

bool CDizovEvent::UseMouseEvent() const {
  // True hands strokes to the mouse path and makes OnStylus return early. The conditions that
  // don't depend on the brush come first, so they hold even without a control; after that blur,
  // finger and mix brushes, and any brush from kBrushSizeMouse upwards, choose the mouse.
  const CDizovEngine* e = Engine();
  if (control != nullptr && control->tabletMouse) return true;
  if (forceMouse) return true;
  if (e != nullptr && e->system != nullptr && e->system->brushThread) return true;
  if (e != nullptr && e->align != nullptr && e->align->curveEditFlagA) return true;
  if (e != nullptr && e->tool != nullptr && !e->tool->GetSymmetry(false).TypeNone()) return true;
  if (control == nullptr) return false;
  const CBrushInfo* info = control->Brush().Info();
  if (info == nullptr) return false;
  const TBrushType t = info->Type();
  if (t == BRUSH_BLUR || t == BRUSH_FINGER || t == BRUSH_MIX) return true;
  return info->Size() >= kBrushSizeMouse;
}

bool CDizovEvent::HoveringWintab() const {
  return tablet != nullptr && tablet->Opened() && tablet->InProximity();
}

bool CDizovEvent::LowBrushLatency() const {
  // HoveringWintab has to come before the tablet calls, since it also proves that tablet isn't
  // null.
  return control != nullptr && control->lowBrushLatency && HoveringWintab() && tablet->Mode() == 0 &&
         tablet->HighResolution();
}

int CDizovEvent::OnStylus(CStrokePoint point, bool* closed) {
  if (mode == MODE_WAIT) return 0;
  if (closed != nullptr) *closed = false;
  if (!brush->CanBeginBrush() || UseMouseEvent()) return 0;
  double x = point.x, y = point.y;
  const int ix = int(x), iy = int(y);
  CheckThroughTablet(x, y);
  if (control == nullptr) return 0;
  CBrushStroke& stroke = control->Brush();
  const int n = stroke.Num();
  // A stroke's first point gets pressure 0, so the line starts thin: two samples of 0.4 arrive as
  // 0 and 0.4. With brushPress off every point gets 1.0.
  double pressure = n > 0 ? point.pressure : 0.0;
  if (!control->brushPress) pressure = 1.0;
  CMouseStabilizer& stab = mouse->stabilizer;
  // Smoothing starts with the third sample, when two earlier ones exist to average with. It is
  // skipped for a long jump, at high zoom and in low-latency mode, where it would cost accuracy or
  // delay.
  if (!LowBrushLatency() && n >= 2 && stab.Distance(x, y) <= kStabilizeReach &&
      view->Info()->Zoom() < kStabilizeZoomMax) {
    stab.ApplyAve3(x, y, pressure);
  }
  // Stores the smoothed values, still in client coordinates, so the distance test above compares
  // like with like on the next sample.
  stab.Push(x, y, pressure);
  double imageX = 0, imageY = 0;
  view->ClientToImage(x, y, &imageX, &imageY);
  CStrokePoint p = point;
  p.x = imageX;
  p.y = imageY;
  p.pressure = pressure;
  int flags = 0;
  // Tests the raw pressure. The adjusted one is 0 for every first sample and 1.0 throughout with
  // brushPress off, so it can't tell a lift.
  if (point.pressure == 0) {  // the pen lifted
    if (closed != nullptr) *closed = n != 0;
    // A lift with no points collected is only a hovering pen, so there is no stroke to close.
    if (n != 0) flags |= brush->Close(p);
    subPixelInput = false;
    // Forgotten at the lift, so the next stroke looks up its window anew.
    strokeWindow = nullptr;
    return flags;
  }
  const CDizovEngine* e = Engine();
  // Once a window is found it is kept for the rest of the stroke, and neither the lookup nor the
  // press below is repeated.
  if (strokeWindow == nullptr && window != nullptr && e != nullptr && e->system->sensitiveStylus) {
    const TWindowUnderPoint query = gWindowUnderPoint.load();
    void* found = query != nullptr ? query(window, ix, iy) : nullptr;
    // A stroke starts on the first pressure sample, not on the platform's later mouse press.
    if (found == window && x < view->ClientWidth() && y < view->ClientHeight()) {
      mouse->SetMouseDownCoord(x, y);
      bool hit = false;
      mouse->CheckMouseDownSnap(1, flags, hit);
      // A press that landed on a snap handle belongs to the ruler and must not count as the start
      // of a drag.
      if (!hit) mouse->SetMouseDown(true);
    }
    strokeWindow = found;
  }
  brush->Draw(p, false, true);
  return flags;
}

// ---- Mouse ----

int CDizovEvent::OnMouseDown(int button, double x, double y, double pressure) {
  return OnMouseDown(button, x, y, CStylusParam(pressure));
}

int CDizovEvent::OnMouseMove(int button, double x, double y, double pressure) {
  return OnMouseMove(button, x, y, CStylusParam(pressure));
}

int CDizovEvent::OnMouseUp(int button, double x, double y, double pressure) {
  return OnMouseUp(button, x, y, CStylusParam(pressure));
}

int CDizovEvent::OnMouseDown(int button, double x, double y, const CStylusParam& stylus) {
  return mouse->OnMouseDown(button, x, y, stylus);
}

int CDizovEvent::OnMouseMove(int button, double x, double y, const CStylusParam& stylus) {
  return mouse->OnMouseMove(button, x, y, stylus);
}

int CDizovEvent::OnMouseUp(int button, double x, double y, const CStylusParam& stylus) {
  // Both flags are cleared before the mouse helper runs, so neither outlasts the press it was set
  // for.
  subPixelInput = false;
  forceMouse = false;
  return mouse->OnMouseUp(button, x, y, stylus);
}

int CDizovEvent::OnMouseHover(double x, double y, bool inside) { return mouse->OnMouseHover(x, y, inside); }

int CDizovEvent::OnMouseDouble(bool& handled) {
  handled = false;
  if (mode == MODE_WAIT) return 0;
  return mouse->OnMouseDouble(handled);
}

int CDizovEvent::OnMouseDouble() {
  bool handled = false;
  return OnMouseDouble(handled);
}

int CDizovEvent::OnMouseBrushDraw(int button, double x, double y, const CStylusParam& stylus) {
  if (button != 1 && button != 2) return 0;
  const CDizovEngine* e = Engine();
  // With Wintab on and the pen in range, OnStylus already draws this movement, so the mouse event
  // that accompanies it is dropped.
  if (e != nullptr && e->system->WintabEnabled() && HoveringWintab() && !UseMouseEvent()) return 0;
  CStylusParam s = stylus;
  if (control != nullptr && !control->brushPress) s.pressure = 1.0;
  // The altitude field carries the button to the brush, so for button 2 it replaces whatever the
  // stylus reported.
  if (button == 2) s.altitude = -1.0;
  double ix = 0, iy = 0;
  view->ClientToImage(x, y, &ix, &iy);
  return brush->Draw(CStrokePoint(ix, iy, s, NTick()), false, true);
}

int CDizovEvent::OnBrushClose(const CStrokePoint& p) { return brush->Close(p); }
int CDizovEvent::OnBrushClose() { return brush->Close(); }

int CDizovEvent::OnCancelDrag(bool& cancelled) {
  cancelled = false;
  // Without a button down there is no drag, and cancelled stays false. The button state is cleared
  // first, so later moves no longer count as part of the drag.
  if (mouse->MouseDown()) {
    mouse->SetMouseDown(false);
    brush->CancelDrag(cancelled);
    mouse->CancelDrag();
    polygon.clear();
  }
  return 0;
}

void CDizovEvent::EndHandUpdate() {
  CWaitCursor wait;
  view->Info()->AlignView();
  view->UpdateView();
}

int CDizovEvent::OnLayerMoveDone() { return mouse->OnLayerMoveDone(); }
int CDizovEvent::OnLayerMoveCancel() { return mouse->OnLayerMoveCancel(); }

bool CDizovEvent::LayerMoving() const {
  if (mouse->layerMoving) return true;
  const CDizovViewFloating* f = view != nullptr ? view->Floating() : nullptr;
  // A floating selection moved by its part counts only once it has a real offset; merely having it
  // open is not a move.
  return f != nullptr && f->TypeRotZoom() && f->MovePart() && (f->TransformOfsX() != 0 || f->TransformOfsY() != 0);
}

double CDizovEvent::SelectMoveX() const {
  // The distance from the press in image pixels, 0 when no selection is dragged.
  // CorvanMobile::OnAnts uses it to shift the outline.
  return mouse->selectMoving ? mouse->imagePos.x - mouse->pressImagePos.x : 0;
}

double CDizovEvent::SelectMoveY() const {
  return mouse->selectMoving ? mouse->imagePos.y - mouse->pressImagePos.y : 0;
}

bool CDizovEvent::ChangeActiveObject(int layer, int object) {
  // The same pair again returns false without a redraw, so this can be called on every mouse move.
  if (layer == activeObjectLayer && object == activeObject) return false;
  activeObjectLayer = layer;
  activeObject = object;
  view->UpdateView();
  return true;
}

// ---- Timer ----

bool CDizovEvent::DelayProcessing() const {
  const CDizovEngine* e = Engine();
  // A running stroke holds the delayed tiles back, so the drawing isn't slowed by them.
  return e != nullptr && e->system->delayProcessing && !brush->Drawing() && view->GPU() != nullptr &&
         view->GPU()->HasDirtyTile();
}

int CDizovEvent::OnTimer(bool& holdDone, bool& redraw) {
  if (mode == MODE_WAIT) return 0;
  holdDone = false;
  redraw = false;
  int flags = 0;
  // A stroke refreshes layer and view once per frame; a pen held still shows its last dabs here.
  brush->FlushRefresh(true);
  if (const int hold = mouse->OnMouseLongHoldCheck()) {
    flags = hold;
    holdDone = true;
  }
  // A delayed redraw left tiles dirty: render the next share of them under its time limit.
  if (DelayProcessing() && view->UpdateViewDelay(true)) redraw = true;
  CDizovEngine* e = Engine();
  // Pen layers stand still while a transform runs, since it works on the content of the layers.
  if (e != nullptr && !(view->Floating() != nullptr && view->Floating()->TransformMode())) {
    for (int i = 0; i < e->LayerNum(); ++i) {
      CDizovLayer* layer = e->LayerAt(i);
      if (!layer->IsPen() || !layer->Pen().Drawing()) continue;
      // Sized at first use and then kept, so later ticks don't allocate again.
      if (penScratch_.Width() != 128) penScratch_.Resize(128, 128);
      NRECT drawn;
      bool done = false;
      layer->OnUpdatePenTimer(penScratch_, 100, drawn, done);
      view->AddDirty(0, 0, e->Width(), e->Height());
      view->UpdateViewPart(0, 0, e->Width(), e->Height());
      // The thumbnail waits for the end of the pen's drawing; updating it on each tick would
      // repeat the work for a half-finished line.
      if (done) {
        layer->UpdateThumb();
        flags |= kPenTimerFlags;
      }
      redraw = true;
    }
  }
  return flags;
}

// ---- Polygon ----

int CDizovEvent::FinishPolygon() {
  CDizovEngine* e = Engine();
  if (e == nullptr) return 0;
  const CDizovTool* tool = e->tool;
  // A lasso goes on even without points, because a plain click with it has to reach the deselect
  // below.
  if (!tool->IsSelectLasso() && polygon.empty()) return 0;
  CWaitCursor wait;
  // The selection operation as the selection tools compute it: held keys or the tool option.
  int op = 0;
  // The order ranks the operations: intersect wins over subtract, subtract over add, and 0 remains
  // when none applies.
  if (keyState->OnSelectAnd(tool)) op = 3;
  else if (keyState->OnSelectSub(tool)) op = 2;
  else if (keyState->OnSelectAdd(tool)) op = 1;
  const TBpp32 color = control->FillColor();
  if (tool->IsFillPolygon()) EventFillPolygon(this, polygon, color, control->fillAlpha);
  if (tool->IsFillLine() || tool->IsFillSingleLine()) EventFillLine(this, polygon, color, control->fillAlpha);
  if (tool->IsFillFrame()) EventFillFrame(this, polygon, color, control->fillAlpha);
  if (tool->IsFillLasso()) EventFillLasso(this, polygon, color, control->fillLassoDensity);
  // A release that ends the move of a selection must not replace it with a new one.
  if ((tool->IsSelectPolygon() || tool->IsSelectLasso()) && !mouse->selectMoving) {
    if (tool->IsSelectPolygon()) {
      EventSelectPolygon(this, polygon, op, true);
    } else if (polygon.size() > 2) {
      EventSelectLasso(this, polygon, op);
    } else {
      EventSelectDeselect(this);
    }
    polygon.clear();
  }
  if (tool->IsBrush()) {
    if (control->brushShape == 2) EventFillBrush(this, polygon, false, false);
    if (control->brushShape == 3 && !polygon.empty()) {
      // Closes the outline by repeating the first point, so A, B, C is stroked as A, B, C, A. The
      // empty test above guards front(). Shape 2 strokes the same points left open.
      polygon.push_back(polygon.front());
      EventFillBrush(this, polygon, false, false);
    }
    if (control->brushShape == 7) EventFillBrush(this, polygon, false, true);
  }
  // Emptied whatever the tool was, so the next polygon starts from nothing.
  polygon.clear();
  view->UpdateView();
  display->ClearCommands();
  return kPolygonFlags;
}

// ---- Captions ----

void CDizovEvent::SetCaptionTemporary() {
  if (keyMode != 12) return;
  CDizovEngine* e = Engine();
  if (e == nullptr) return;
  double ix = 0, iy = 0;
  // Looks under the point where the button was pressed, not under the cursor's present position.
  view->ClientToImage(mouse->pressClientPos.x, mouse->pressClientPos.y, &ix, &iy);
  std::vector<int> found;
  // Asks with true first and falls back to false when that finds nothing. The list is cleared in
  // between, so no entry of the failed search is left in it.
  if (!e->PixelGetExist(int(ix), int(iy), true, found) || found.empty()) {
    found.clear();
    e->PixelGetExist(int(ix), int(iy), false, found);
  }
  captionMain = S(TDizovString(69));
  if (found.empty()) {
    captionMain += L" [ ]";
    return;
  }
  captionMain += L" ";
  // The star marks the first layer found: Ink and Base give "[ * Ink] [Base] ". An index without a
  // layer leaves its brackets empty.
  for (size_t i = 0; i < found.size(); ++i) {
    const CDizovLayer* l = e->LayerAt(found[i]);
    captionMain += L"[";
    if (i == 0) captionMain += L" * ";
    if (l != nullptr) captionMain += l->Name();
    captionMain += L"] ";
  }
}

// ---- Brush edge ----

void CDizovEvent::ClearDensityInBrush_Begin(CDizovEngine* e, CBrushInfo* info) {
  if (e == nullptr) return;
  const bool ctrl = IsKeydown(kVkCtrl);
  // An edge kept from the last stroke survives into this one only while Ctrl stays down. keepEdge
  // is then decided afresh: it needs a brush that can keep edges and Ctrl held at the start.
  if (keepEdge && !ctrl) e->density.ClearEdge();
  keepEdge = false;
  if (info != nullptr && info->CanKeepEdge()) keepEdge = ctrl;
}

void CDizovEvent::ClearDensityInBrush_Close(CDizovEngine* e, CBrushInfo* info) {
  if (e == nullptr) return;
  // Ctrl has to be held at the end of the stroke as well; letting go midway gives the edge up.
  if (!keepEdge || !IsKeydown(kVkCtrl)) {
    e->density.ClearEdge();
    keepEdge = false;
  }
  // The strokes of a brush made liquify are one open edit: its field and the copies stay.
  const bool liquify = e->tool->IsBrushLiquify();
  // True for every brush that isn't liquify. A liquify stroke ends the edit only when there is no
  // brush record or the record asks for the layer copy to be cleared.
  const bool ends = !liquify || info == nullptr || info->liquifyClearsLayerCopy;
  e->density.ClearDensity(false, ends);
  // The layer copy goes after an erase-through stroke or a finished liquify edit; otherwise it
  // stays for the strokes that follow.
  if ((info != nullptr && info->TypeEraseThrough()) || (liquify && ends)) e->LayerCopyClear();
}

// ---- Curve ruler ----

bool CDizovEvent::SetSnapCurveEllipse(bool checkSize) {
  CDizovEngine* e = Engine();
  if (e == nullptr) return false;
  CDizovAlign* align = e->align;
  // The old curve is dropped even when the drag then proves too small and false is returned.
  align->curve.clear();
  const double cx = (mouse->pressImagePos.x + mouse->imagePos.x) * 0.5;
  const double cy = (mouse->pressImagePos.y + mouse->imagePos.y) * 0.5;
  // Half extents from the centre, with a sign. A press at (10, 20) and a cursor at (30, 28) give
  // centre (20, 24), rx -10 and ry -4.
  const double rx = mouse->pressImagePos.x - cx, ry = mouse->pressImagePos.y - cy;
  // Filters out accidental clicks by area: a drag of 6 by 6 gives 3 * 3 = 9 and is refused, the
  // one above gives 40 and passes.
  if (checkSize && std::fabs(rx) * std::fabs(ry) <= 9.0) return false;
  align->SetEllipse(cx, cy, rx, ry);
  return true;
}

int CDizovEvent::OnSnapCurveVertex() const {
  const CDizovEngine* e = Engine();
  if (e == nullptr) return -1;
  const CDizovAlign* align = e->align;
  // Vertices can be picked only on an open, non-empty curve of the curve ruler, with Ctrl held and
  // curveEditFlagA off.
  if (align->curveEditFlagA || align->brush != CDizovAlign::BRUSH_CURVE || align->curveClosed ||
      !IsKeydown(kVkCtrl) || align->curve.empty()) {
    return -1;
  }
  double px = 0, py = 0;
  // Distances are measured in client coordinates, so the reach is the same on screen at any zoom.
  view->ImageToClient(align->cursorPointX, align->cursorPointY, &px, &py);
  int best = -1;
  // Starting from the reach makes it the limit as well: a vertex exactly that far away isn't
  // picked, and -1 stays when none is nearer.
  double bestDistance = kCurveVertexReach;
  for (size_t i = 0; i < align->curve.size(); ++i) {
    double vx = 0, vy = 0;
    view->ImageToClient(align->curve[i].x, align->curve[i].y, &vx, &vy);
    const double d = std::hypot(vx - px, vy - py);
    if (d < bestDistance) {  // strictly nearer: the first of equals wins
      bestDistance = d;
      best = int(i);
    }
  }
  return best;
}

bool CDizovEvent::RectEllipseEnabled() const {
  const CDizovEngine* e = Engine();
  if (e == nullptr || e->ActiveLayer() == nullptr) return false;
  // Only a vector layer in a view with UseRM on can refuse, and then just for the rectangle and
  // ellipse tools listed below; other tools stay enabled.
  if (!e->ActiveLayer()->IsVector() || !view->Info()->UseRM()) return true;
  const CDizovTool* t = e->tool;
  return !(t->IsFillRect() || t->IsFillEllipse() || t->IsFillSuperEllipse() || t->IsFillFrameRect() ||
           t->IsFillFrameEllipse());
}

}  // namespace kelm
