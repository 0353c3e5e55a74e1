// The view commands: each changes the mapping of the view and redraws it.
#include <algorithm>
#include <cmath>

#include "dizov/engine/engine.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/select.h"
#include "dizov/view/view.h"
#include "dizov/view/view_event.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_update_state.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/rect.h"
#include "kelm/base/sys.h"

namespace kelm {

namespace {

constexpr double kTwoPi = 2.0 * M_PI;
// Horizontal ruler height and vertical ruler width before interface magnification.
constexpr int kRulerH = 20, kRulerV = 35;

// Null when the view has no engine or the engine has no system. Callers pick their own fallback:
// RulerShow answers false and OnZoomDelta uses 100 percent.
const CDizovSystem* SystemOf(const CDizovView* v) {
  return v->Core() != nullptr ? v->Core()->system : nullptr;
}

bool RulerShow(const CDizovView* v) {
  const CDizovSystem* s = SystemOf(v);
  return s != nullptr && s->rulerShow;
}

}  // namespace

// Both ends are included, so on a canvas 800 wide -5 becomes 0 and 900 becomes 800. The engine is
// used without a test, so the view must have one.
void CDizovViewEvent::ForceInsideCanvas(double* x, double* y) const {
  const CDizovEngine* e = owner->Core();
  *x = std::min(double(e->Width()), std::max(0.0, *x));
  *y = std::min(double(e->Height()), std::max(0.0, *y));
}

void CDizovViewEvent::OnResize(int width, int height) {
  if (owner->View() == nullptr) return;
  owner->Resize(width, height);
  owner->ResizeScrollBar();
}

void CDizovViewEvent::OnViewCenter(double ix, double iy) {
  owner->SetViewCenter(ix, iy);
  owner->UpdateView();
}

void CDizovViewEvent::OnViewMove(double ix, double iy, int cx, int cy) {
  owner->SetViewAt(ix, iy, cx, cy);
  owner->UpdateView();
}

void CDizovViewEvent::OnViewMoveNA(double ix, double iy, int cx, int cy) {
  owner->SetViewAt(ix, iy, cx, cy);
  owner->UpdateView(CUpdateViewState::Move());
}

void CDizovViewEvent::OnZoomIn() { OnZoom(owner->Info()->ZoomIn()); }

void CDizovViewEvent::OnZoomOut() { OnZoom(owner->Info()->ZoomOut()); }

void CDizovViewEvent::OnZoom(double z) {
  double ix = 0, iy = 0;
  // The centre is read before the zoom changes, since the zoom is part of the mapping, and is put
  // back afterwards. Clamping pulls it onto the canvas when the view looks beside it.
  owner->GetViewCenter(&ix, &iy);
  ForceInsideCanvas(&ix, &iy);
  owner->Info()->SetZoom(z);
  owner->SetViewCenter(ix, iy);
  owner->UpdateView();
}

// The clamped canvas point under (cx, cy) stays there across the zoom step.
static void ZoomStepAt(CDizovViewEvent* ev, int cx, int cy, bool in) {
  CDizovView* v = ev->owner;
  double ix = 0, iy = 0;
  // The point has to be taken under the old zoom; SetViewAt then pins it to the same client
  // position under the new one.
  v->ClientToImage(cx, cy, &ix, &iy);
  ev->ForceInsideCanvas(&ix, &iy);
  v->Info()->SetZoom(in ? v->Info()->ZoomIn() : v->Info()->ZoomOut());
  v->SetViewAt(ix, iy, cx, cy);
  v->UpdateView();
}

void CDizovViewEvent::OnZoomIn(int cx, int cy) { ZoomStepAt(this, cx, cy, true); }

void CDizovViewEvent::OnZoomOut(int cx, int cy) { ZoomStepAt(this, cx, cy, false); }

void CDizovViewEvent::OnZoomDelta(int cx, int cy, int delta) {
  // A delta of exactly 120 either way takes a fixed zoom step, and other values scale the zoom
  // continuously. Negative deltas zoom in.
  if (delta == 120 || delta == -120) {
    if (delta < 0)
      OnZoomIn(cx, cy);
    else
      OnZoomOut(cx, cy);
    return;
  }
  double ix = 0, iy = 0;
  owner->ClientToImage(cx, cy, &ix, &iy);
  ForceInsideCanvas(&ix, &iy);
  const CDizovSystem* sys = SystemOf(owner);
  const double s = (sys != nullptr ? int(sys->zoomDeltaPercent) : 100) / 100.0;
  const double d = delta / 120.0;
  // At 100 percent, a delta of -60 gives f = -0.5 and multiplies the zoom by 1.5, while +60 gives
  // f = 0.25 and multiplies it by 0.75. Capping f at 0.99 keeps a large positive delta from making
  // the zoom zero or negative: 480 would otherwise give f = 2.
  const double f = delta < 0 ? d * s : std::min(0.99, d * 0.5 * s);
  owner->Info()->SetZoom(owner->Info()->Zoom() * (1.0 - f));
  owner->SetViewAt(ix, iy, cx, cy);
  owner->UpdateView();
}

void CDizovViewEvent::OnZoomAdjust() {
  const bool rulers = RulerShow(owner);
  int w = owner->ClientWidth(), h = owner->ClientHeight();
  if (rulers) {
    w -= CDizov::MagInt(kRulerV);
    h -= CDizov::MagInt(kRulerH);
  }
  // The ruler strips may leave little or even negative room; the zoom and position then stay as
  // they were.
  if (h < 10 || w < 10) return;
  const CDizovEngine* e = owner->Core();
  double a = e->Width(), b = e->Height();
  if (owner->Info()->Rot() != 0) {
    const NRECT canvas(0, 0, e->Width(), e->Height());
    double bw = 0, bh = 0;
    MinRotRect(&canvas, owner->Info()->Rot(), &bw, &bh);
    // Adding 1 before truncating makes the box slightly larger, never smaller: 100.2 becomes 101.
    a = int(bw + 1.0);
    b = int(bh + 1.0);
  }
  // The tighter side decides. A 1000 x 500 canvas in an 800 x 600 area gives min(1.2, 0.8) * 0.99
  // = 0.792, which leaves a small margin.
  owner->Info()->SetZoom(std::min(h / b, w / a) * 0.99);
  owner->SetViewCenter();
  if (rulers) owner->Info()->AddView(CDizov::MagInt(kRulerV) / 2, CDizov::MagInt(kRulerH) / 2);
}

// Returns true only when the outline was drawn and merged; every early exit leaves the view
// untouched.
bool CDizovViewEvent::OnAnts(int phase, int ix, int iy, bool force) {
  CDizovEngine* e = owner->Core();
  if (e == nullptr) return false;
  CDizovSelect* sel = e->CurrentSelect();
  if (sel == nullptr) return false;
  const CDizovSystem* sys = e->system;
  if (sys == nullptr || !sys->antsShown || !sel->ants.Enabled()) return false;
  const CDizovViewFloating* fl = owner->Floating();
  // A transform hides the outline unless only a part of the selection is being moved.
  if (fl != nullptr && fl->TransformMode() && !fl->MovePart()) return false;
  if (sys->selectPenMode) return false;
  const int selectColor = sys->selectShow;
  // The force flag overrides only this display mode test, not the conditions above.
  if (!(selectColor == 1 || selectColor == 3 || force)) return false;

  double cx = 0, cy = 0;
  owner->ImageToClient(ix, iy, &cx, &cy);
  NRECT clip(0, 0, owner->ClientWidth(), owner->ClientHeight());
  if (sys->rulerShow) {
    const int rv = CDizov::MagInt(kRulerV), rh = CDizov::MagInt(kRulerH);
    // Keeps the outline off the ruler strips: strips of 35 and 20 in an 800 x 600 client leave
    // (35, 20, 765, 580).
    clip.Set(rv, rh, owner->ClientWidth() - rv, owner->ClientHeight() - rh);
  }
  const CDizovViewInfo* vi = owner->Info();
  const bool mirrored = vi->MirrorX() != 1.0;
  if (sel->ants.NeedWaitCursor(vi->Zoom())) {
    const TCursorHandle old = BeginWaitCursor();
    sel->ants.SetPosition(0, 0, -vi->Rot(), vi->Zoom(), mirrored);
    EndWaitCursor(old);
  } else {
    sel->ants.SetPosition(0, 0, -vi->Rot(), vi->Zoom(), mirrored);
  }
  sel->ants.SetClip(clip.x, clip.y, clip.width, clip.height);
  owner->UpdateAux();  // the old outline goes with the rest of the overlay
  // Has to follow UpdateAux, whose clear would wipe the new outline. Floor rounds -0.5 to -1,
  // where a plain cast would give 0 and shift the outline at negative positions.
  sel->ants.PutRegionFast(owner->ViewAux(), (unsigned long)phase, TBpp32::FromValue(0xFFFFFFFFu),
                          TBpp32::FromValue(0xFF000000u), int(std::floor(cx)),
                          int(std::floor(cy)));
  owner->MergeView();
  return true;
}

void CDizovViewEvent::OnSetRot(double angle, bool final) {
  double a = angle;
  // One correction each way is enough for angles from -2 pi up to, but not including, 4 pi. The
  // order matters: a tiny negative angle can round to exactly 2 pi here, and the next test turns
  // that into 0.
  if (a < 0) a += kTwoPi;
  if (a >= kTwoPi) a -= kTwoPi;
  const double old = owner->Info()->Rot();
  owner->Info()->SetRot(a);
  // Entering or leaving angle 0 and the final call take the full update; steps between two
  // non-zero angles use UpdateViewRoting.
  if (old == 0 || owner->Info()->Rot() == 0 || final)
    owner->UpdateView();
  else
    owner->UpdateViewRoting();
}

void CDizovViewEvent::OnAddRot(double delta) {
  double a = owner->Info()->Rot() + delta;
  if (a < 0) a += kTwoPi;
  if (a >= kTwoPi) a -= kTwoPi;
  const double old = owner->Info()->Rot();
  owner->Info()->SetRot(a);
  // There is no final flag here, so a step between two non-zero angles never triggers the full
  // update.
  if (old == 0 || owner->Info()->Rot() == 0)
    owner->UpdateView();
  else
    owner->UpdateViewRoting();
}

void CDizovViewEvent::OnClearRotMirror() {
  owner->Info()->SetRot(0);
  owner->Info()->mirrorX = 1.0;
  owner->UpdateView();
}

void CDizovViewEvent::OnReverse() {
  // Only the sign flips, so 1.0 stays exact; OnAnts compares the mirror factor with 1.0 directly.
  owner->Info()->mirrorX = -owner->Info()->mirrorX;
  owner->UpdateView();
}

}  // namespace kelm
