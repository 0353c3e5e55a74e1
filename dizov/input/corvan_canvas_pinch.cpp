// Two-finger gestures of the canvas controller: zoom, turn and shift from the first two
// pointers, the view drawn while they move, conversions that see the gesture, its commit, and
// the whole-document view cache that the test modes and the time-lapse recorder draw from.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_system.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "dizov/view/view_snap.h"
#include "kelm/base/numeric.h"
#include "kelm/base/sys.h"
#include "kelm/image/img_view.h"
#include "kelm/pixel/view_texmap.h"

namespace kelm {

namespace {

// Turns the first two touches into a zoom factor, an angle and a shift, then either draws the view
// with them or writes them into it. BeginPinch fixes the starting positions, UpdatePinch derives
// the gesture values against them, and CommitPinch makes the result the view's own. Until that
// commit the view's info keeps its state from before the gesture; conversions and the CPU drawing
// lay the gesture on top only within a CPinchViewKeep scope. The mipmap drawing leaves the info
// alone and places a cached picture by matrices built from the same values.
constexpr double kPinchTwoPi = 2 * std::numbers::pi;

// The view's own state, restored after a conversion or a drawing at the gesture's state.
class CPinchViewKeep {
 public:
  explicit CPinchViewKeep(CDizovView* view) : view_(view), saved_(view) { saved_.Copy(view->Info()); }
  // Runs on every normal way out of the scope and on an exception, so the gesture state can't stay
  // behind. The view must outlive the keeper.
  ~CPinchViewKeep() { view_->Info()->Copy(&saved_); }
  CPinchViewKeep(const CPinchViewKeep&) = delete;
  CPinchViewKeep& operator=(const CPinchViewKeep&) = delete;

 private:
  CDizovView* view_;
  CDizovViewInfo saved_;
};

}  // namespace

// ---- Gesture arithmetic ----

void CorvanCanvas::GetPinchCenterFirst(double* x, double* y) const {
  *x = *y = 0;
  // Further fingers are left out, and a single one is its own centre. With no touch both outputs
  // stay 0 and the division by n is not reached.
  const size_t n = std::min<size_t>(touches.size(), 2);
  if (n == 0) return;
  for (size_t i = 0; i < n; ++i) *x += touches[i].firstX, *y += touches[i].firstY;
  *x /= double(n);
  *y /= double(n);
}

void CorvanCanvas::GetPinchCenterCurrent(double* x, double* y) const {
  *x = *y = 0;
  const size_t n = std::min<size_t>(touches.size(), 2);
  if (n == 0) return;
  for (size_t i = 0; i < n; ++i) *x += touches[i].x, *y += touches[i].y;
  *x /= double(n);
  *y /= double(n);
}

void CorvanCanvas::GetPinchOffset(double* x, double* y) const {
  double fx, fy, cx, cy;
  GetPinchCenterFirst(&fx, &fy);
  GetPinchCenterCurrent(&cx, &cy);
  *x = cx - fx;
  *y = cy - fy;
}

void CorvanCanvas::GetPinchZoomRot(double* zoom, double* rot) const {
  *zoom = 1.0;
  *rot = 0;
  if (touches.size() < 2) return;
  const TouchEvent& a = touches[0];
  const TouchEvent& b = touches[1];
  // Vectors between the two fingers, at the start and now. A shift common to both cancels out, so
  // a pure drag gives a zoom of 1 and no turn.
  const double d0x = a.firstX - b.firstX, d0y = a.firstY - b.firstY;
  const double d1x = a.x - b.x, d1y = a.y - b.y;
  const double q0 = d0x * d0x + d0y * d0y, q1 = d1x * d1x + d1y * d1y;
  const double l0 = q0 > 0 ? std::sqrt(q0) : 0, l1 = q1 > 0 ? std::sqrt(q1) : 0;
  if (manager->GetMultiTouchRotate()) {
    *rot = Atan3(d0y, d0x) - Atan3(d1y, d1x);
    if (view != nullptr && view->Info()->UseMirror()) *rot = -*rot;
  }
  // Fingers 100 apart that spread to 150 give 1.5. If they coincide at either end the zoom stays
  // 1, which avoids a division by zero and a zoom of 0.
  if (l0 > 0 && l1 > 0) *zoom = l1 / l0;
}

void CorvanCanvas::SnapRot(double& rot) const {
  // Adds enough whole turns to leave the negative range: for -7, trunc gives 1, so two turns are
  // added and about 5.57 remains.
  if (rot < 0) rot += (std::trunc(-rot / kPinchTwoPi) + 1) * kPinchTwoPi;
  if (rot > kPinchTwoPi) rot -= (std::trunc((rot - kPinchTwoPi) / kPinchTwoPi) + 1) * kPinchTwoPi;
  const bool snap = data == nullptr || data->engine->system->rotSnap;
  // Angles just above 0 and just below a full turn are both nearly upright, so 2 and 358 degrees
  // each become 0. With data null the snap counts as on.
  if (snap && (rot < Rad(3.0) || kPinchTwoPi - rot < Rad(3.0))) rot = 0;
}

// Works out the target state without changing the view, which must not be null. Call it before
// MtApply: the base zoom, the base angle and the image point under the starting centre are all
// read from the view as it stood before the gesture.
void CorvanCanvas::GetMtApply(double& zoom, double& rot, double& imageX, double& imageY,
                              double& clientX, double& clientY) const {
  const CDizovViewInfo* info = view->Info();
  zoom = info->Zoom() * pinchZoom;
  rot = info->Rot() + pinchRot;
  SnapRot(rot);
  double fx, fy;
  GetPinchCenterFirst(&fx, &fy);
  GetPinchCenterCurrent(&clientX, &clientY);
  view->ClientToImage(fx, fy, &imageX, &imageY);
}

void CorvanCanvas::MtApply(double zoom, double rot, double imageX, double imageY, double clientX,
                           double clientY) const {
  view->Info()->SetZoom(zoom);
  view->Info()->SetRot(rot);
  // Pins the image point from under the starting centre to the current centre, so the picture
  // follows the hand. The casts cut the client position to whole pixels.
  view->SetViewAt(imageX, imageY, int(clientX), int(clientY));
}

void CorvanCanvas::InitMtPos() {
  pinchOffsetX = pinchOffsetY = pinchRot = 0;
  pinchZoom = 1.0;
}

void CorvanCanvas::BeginPinch() {
  for (size_t i = 0; i < 2; ++i) {
    // The present position becomes the reference, so the gesture starts from a zoom of 1 and no
    // turn however far the fingers have already travelled. Two touches must exist here.
    touches[i].firstX = touches[i].x;
    touches[i].firstY = touches[i].y;
    touches[i].firstPressure = touches[i].pressure;
  }
  // Kept in image coordinates, because the cache matrices need the point of the document under the
  // fingers, not its place on the screen.
  view->ClientToImage((touches[0].x + touches[1].x) * 0.5, (touches[0].y + touches[1].y) * 0.5,
                      &pinchCentreX, &pinchCentreY);
  if (!manager->GetMipmapTest()) return;
  const CDizovEngine* engine = data->engine;
  const double z = CDizovViewMisc::GetSuitableMipmapZoom(view, view->ClientWidth(), view->ClientHeight());
  CDizovViewMisc::MipmapParam param;
  param.SetHandCache(view);
  // With z at 0.25, a 4000 by 3000 document asks for a 1000 by 750 cache. Reuse is allowed, so
  // another pinch without an edit can skip the build.
  GetViewCache(int(engine->Width() * z), int(engine->Height() * z), param, true);
  if (manager->GetMipmapTestMode() == 2) GetViewCacheClient();
}

void CorvanCanvas::UpdatePinch() {
  GetPinchOffset(&pinchOffsetX, &pinchOffsetY);
  GetPinchZoomRot(&pinchZoom, &pinchRot);
}

void CorvanCanvas::CommitPinch() {
  // Must come before InitMtPos, which would otherwise leave a zoom of 1 and no turn to commit.
  // Once applied, pinching has to end too, or the conversions would lay a gesture over the
  // committed state.
  ApplyGestureToView();
  view->UpdateView();
  pinching = false;
  InitMtPos();
}

// ---- Conversions ----

void CorvanCanvas::ImageToClient(double ix, double iy, double* cx, double* cy) const {
  if (view == nullptr) return;
  if (!pinching) {
    view->ImageToClient(ix, iy, cx, cy);
    return;
  }
  // Although the method is const, the view's info holds the gesture state until keep goes out of
  // scope, after the result has been written.
  CPinchViewKeep keep(view);
  ApplyGestureToView();
  view->ImageToClient(ix, iy, cx, cy);
}

void CorvanCanvas::ClientToImage(double cx, double cy, double* ix, double* iy) const {
  if (view == nullptr) return;
  if (!pinching) {
    view->ClientToImage(cx, cy, ix, iy);
    return;
  }
  CPinchViewKeep keep(view);
  ApplyGestureToView();
  view->ClientToImage(cx, cy, ix, iy);
}

void CorvanCanvas::ApplyGestureToView() const {
  double zoom, rot, ix, iy, cx, cy;
  GetMtApply(zoom, rot, ix, iy, cx, cy);
  MtApply(zoom, rot, ix, iy, cx, cy);
}

// ---- Drawing during a gesture ----

void CorvanCanvas::DrawMultiTouchMoveCPU() {
  if (view == nullptr) return;
  CDizovViewInfo* info = view->Info();
  const double zoom = info->Zoom(), rot = info->Rot();
  {
    // The scope restores the info after UpdateView has run, so the next move again multiplies the
    // zoom from before the gesture instead of compounding it.
    CPinchViewKeep keep(view);
    double fx, fy, cx, cy, ix, iy;
    GetPinchCenterFirst(&fx, &fy);
    GetPinchCenterCurrent(&cx, &cy);
    view->ClientToImage(fx, fy, &ix, &iy);
    info->SetZoom(zoom * pinchZoom);
    info->SetRot(rot + pinchRot);
    view->SetViewAt(ix, iy, int(cx), int(cy));
    view->UpdateView();
  }
}

void CorvanCanvas::GetViewCacheMatrix(double* scale, double* x, double* y) const {
  // Converts cache pixels to screen pixels: a view zoom of 0.5, a cache scale of 0.25 and a pinch
  // of 1.5 give 3. With a 1000 wide cache and the pinch point a quarter across the document, the
  // left edge lands 750 left of the current centre.
  const double s = view->Info()->Zoom() / viewCacheScale * pinchZoom;
  double cx, cy;
  GetPinchCenterCurrent(&cx, &cy);
  const CDizovEngine* engine = data->engine;
  *scale = s;
  *x = cx - viewCache.Width() * s * pinchCentreX / engine->Width();
  *y = cy - viewCache.Height() * s * pinchCentreY / engine->Height();
}

void CorvanCanvas::GetViewCacheMatrix2(double* scale, double* pivotX, double* pivotY,
                                       double* centreX, double* centreY, double* rot) const {
  const CDizovEngine* engine = data->engine;
  *scale = view->Info()->Zoom() / viewCacheScale * pinchZoom;
  *rot = view->Info()->Rot() + pinchRot;
  *pivotX = viewCache.Width() * pinchCentreX / engine->Width();
  *pivotY = viewCache.Height() * pinchCentreY / engine->Height();
  GetPinchCenterCurrent(centreX, centreY);
}

void CorvanCanvas::GetViewCacheMatrix3(double* scale, double* rot, double* x, double* y) const {
  const CDizovEngine* engine = data->engine;
  const double s = view->Info()->Zoom() / viewCacheScale * pinchZoom;
  const double r = view->Info()->Rot() + pinchRot;
  const double w = viewCache.Width(), h = viewCache.Height();
  // From the pinch point to the middle of the cache, in cache pixels. This offset is turned,
  // mirrored and scaled below to find where the middle lands, as mode 2 places the cache by its
  // middle.
  const double vx = w * 0.5 - w * pinchCentreX / engine->Width();
  const double vy = h * 0.5 - h * pinchCentreY / engine->Height();
  const double a = -r;
  double rx = std::cos(a) * vx - std::sin(a) * vy;
  const double ry = std::sin(a) * vx + std::cos(a) * vy;
  if (view->Info()->UseMirror()) rx = -rx;
  double cx, cy;
  GetPinchCenterCurrent(&cx, &cy);
  *scale = s;
  *rot = r;
  *x = rx * s + cx;
  *y = ry * s + cy;
}

void CorvanCanvas::GetViewCacheMatrix4(double* scale, double* rot, double* x, double* y) const {
  double qx, qy;
  // The view's own conversion is used on purpose: the one of this class would already include the
  // gesture. The snapshot shows the view before the gesture, so only pinchZoom and pinchRot are
  // applied to it.
  view->ImageToClient(pinchCentreX, pinchCentreY, &qx, &qy);
  const double vx = viewSnapshot.Width() * 0.5 - qx, vy = viewSnapshot.Height() * 0.5 - qy;
  const double r = view->Info()->UseMirror() ? -pinchRot : pinchRot;
  const double a = -r;
  double cx, cy;
  GetPinchCenterCurrent(&cx, &cy);
  *scale = pinchZoom;
  *rot = pinchRot;
  *x = (std::cos(a) * vx - std::sin(a) * vy) * pinchZoom + cx;
  *y = (std::sin(a) * vx + std::cos(a) * vy) * pinchZoom + cy;
}

void CorvanCanvas::DrawMultiTouchMoveMipmap() {
  if (view == nullptr) return;
  CImageViewWin32* window = view->View();
  window->Fill(TBpp32(data->engine->system->canvasOutside));
  const bool mirror = view->Info()->UseMirror();
  CTexmapInfo texmap;
  switch (manager->GetMipmapTestMode()) {
    case 0: {
      double s, x, y;
      GetViewCacheMatrix(&s, &x, &y);
      window->BltStr(int(x), int(y), int(viewCache.Width() * s), int(viewCache.Height() * s),
                     &viewCache);
      break;
    }
    case 1: {
      double s, px, py, cx, cy, rot;
      GetViewCacheMatrix2(&s, &px, &py, &cx, &cy, &rot);
      TexmapAt(&texmap, window, cx, cy, -rot, s, mirror, &viewCache, px, py);
      break;
    }
    case 2: {
      double s, rot, x, y;
      GetViewCacheMatrix3(&s, &rot, &x, &y);
      TexmapAt(&texmap, window, x, y, -rot, s, mirror, &viewCache, viewCache.Width() * 0.5,
               viewCache.Height() * 0.5);
      // Drawn after the cache and therefore over it: the snapshot supplies the area that was on
      // screen, and the cache fills what a zoom out or a shift uncovers.
      GetViewCacheMatrix4(&s, &rot, &x, &y);
      TexmapAt(&texmap, window, x, y, -rot, s, mirror, &viewSnapshot, viewSnapshot.Width() * 0.5,
               viewSnapshot.Height() * 0.5);
      break;
    }
    default:
      break;
  }
  view->DisplayView();
}

// ---- View cache ----

CImage32* CorvanCanvas::GetViewCache(int width, int height,
                                     const CDizovViewMisc::MipmapParam& param, bool reuse) {
  if (view == nullptr) return &viewCache;
  const int64_t editId = int64_t(data->engine->EditID());
  const bool select = ShowSelectRegion(view->Floating());
  // Size and param are not compared, so a reused cache can differ from the requested size. A
  // caller that needs exact dimensions must pass reuse as false.
  if (reuse && editId == viewCacheEditId && select == viewCacheSelect) return &viewCache;
  viewCacheEditId = editId;
  viewCacheSelect = select;
  const uint64_t start = NTick();
  CDizovViewMisc::GetViewCache(view, viewCache, width, height, param, &viewCacheScale);
  viewCacheMs = NTick() - start;
  return &viewCache;
}

CImage32* CorvanCanvas::GetViewCache(int width, int height, bool reuse) {
  CDizovViewMisc::MipmapParam param;
  if (view != nullptr) param.SetHandCache(view);
  return GetViewCache(width, height, param, reuse);
}

CImage32* CorvanCanvas::GetViewCacheClient() {
  // Taken as a separate image because DrawMultiTouchMoveMipmap fills and redraws the view's own
  // image on each move.
  if (view != nullptr) viewSnapshot.Copy(*view->View());
  return &viewSnapshot;
}

}  // namespace kelm
