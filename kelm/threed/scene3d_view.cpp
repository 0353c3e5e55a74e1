/*
 * Composes the scene and its shadows on the window surface and applies input to the camera or the
 * active object. UpdateView is the drawing path: handlers change scene or object fields first,
 * then call it. A drag lives in shared fields: OnMouseDown records button and position, sets the
 * track flags and runs OnMouseMove, which works from the previous event's position, and OnMouseUp
 * clears the flags. Drawing and hit testing share the track rectangles, and OnMouseMove decodes
 * the pointer by the same layout.
 */
#include "kelm/threed/scene3d_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kelm/base/numeric.h"
#include "kelm/base/sys.h"
#include "kelm/fill/draw_line.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/threed/objects3d_list.h"
#include "kelm/threed/scene3d.h"

namespace kelm {

namespace {

constexpr uint32_t kCheckerDark = 0xFFD0D0D0u, kCheckerLight = 0xFFE8E8E8u;
constexpr int kCheckerPeriod = 16;  // squares of 8 pixels
// Marks empty shadow pixels: UpdateView fills the shadow image with it and passes the same value
// as the blit's key, so both uses must stay equal.
constexpr uint32_t kShadowKey = 0xFFFF0000u;
constexpr unsigned char kShadowOpacity = 16;
constexpr uint32_t kViewBlack = 0xFF000000u, kViewWhite = 0xFFFFFFFFu, kMarker = 0xFFFF0000u;
// Pixels of pointer travel per half turn of a track; fixed, not scaled.
constexpr double kTrackPixelsPerHalfTurn = 90;
constexpr int kArrowStepDegrees = 15;

// Four one-pixel lines around (x, y, w, h).
void Outline(CImageViewWin32* s, int x, int y, int w, int h, unsigned char opacity) {
  const TBpp32 black = TBpp32::FromValue(kViewBlack);
  const int w1 = std::max(w - 1, 1), h1 = std::max(h - 1, 1);
  DrawLine(s, x, y, x + w1, y, black, opacity);
  DrawLine(s, x, y + h1, x + w1, y + h1, black, opacity);
  // The sides skip the corner rows, which the lines above already cover; at opacity 128 a second
  // pass would darken the corners.
  DrawLine(s, x, y + 1, x, y + h1 - 1, black, opacity);
  DrawLine(s, x + w1, y + 1, x + w1, y + h1 - 1, black, opacity);
}

// The value of the first column whose bound lies above d; bounds ascending.
template <size_t N>
double Step(double d, const double (&bounds)[N], const double (&steps)[N + 1]) {
  // The sign is dropped, so a negative distance steps like a positive one. A value equal to a
  // bound belongs to the next column: in correctAimDist, 30 is not below 30 but is below 100,
  // giving 5.
  const double a = std::fabs(d);
  for (size_t i = 0; i < N; ++i) {
    if (a < bounds[i]) return steps[i];
  }
  return steps[N];
}

// t is the pixel offset from a track's middle: 45 gives a quarter turn, 90 or more gives pi. The
// clamp stops the angle when the pointer goes further.
double TrackAngle(int t) {
  return std::clamp(t / kTrackPixelsPerHalfTurn * std::numbers::pi, -std::numbers::pi,
                    std::numbers::pi);
}

// The next multiple of the step above (up) or below a whole angle, for negative angles too.
int NextMultiple(int a, bool up) {
  const int s = kArrowStepDegrees;
  // Integer division cuts toward zero, so negative angles need their own rounding. From 20, up
  // gives 30 and down 15; from -20 they give -15 and -30; from 30, itself a multiple, 45 and 15.
  const int floorQ = a >= 0 ? a / s : -((-a + s - 1) / s);
  const int ceilQ = a >= 0 ? (a + s - 1) / s : -(-a / s);
  return up ? (floorQ + 1) * s : (ceilQ - 1) * s;
}

// trunc(v) as an int; angles read from files can be anything, so they are held in range first.
int TruncInt(double v) {
  // std::clamp lets NaN through, and converting NaN to int is undefined, so it counts as 0.
  if (std::isnan(v)) return 0;
  return int(std::trunc(std::clamp(v, -1e9, 1e9)));
}

}  // namespace

CScene3DView::CScene3DView(CScene3D* scene_, double scale_)
    : scene(scene_),
      scale(scale_),
      surface(std::make_unique<CImageViewWin32>(0, 0)),
      image(std::make_unique<CImage32>()),
      shadowImage(std::make_unique<CImage32>()) {}

// ---- Tables and geometry ----

double CScene3DView::correctAimDist(double d) {
  static constexpr double kBounds[] = {10, 30, 100, 400, 600, 800, 2000};
  static constexpr double kSteps[] = {1, 2, 5, 10, 15, 20, 40, 100};
  return Step(d, kBounds, kSteps);
}

// Half the steps of correctAimDist, since a drag applies one at each pointer event with vertical
// travel.
double CScene3DView::correctAimDragDist(double d) {
  static constexpr double kBounds[] = {10, 30, 100, 400, 600, 800, 2000};
  static constexpr double kSteps[] = {0.5, 1, 2.5, 5, 7.5, 10, 20, 50};
  return Step(d, kBounds, kSteps);
}

double CScene3DView::correctAimMove(double d) {
  static constexpr double kBounds[] = {10, 30, 100, 500, 1000};
  static constexpr double kSteps[] = {0.1, 0.25, 0.5, 1, 2, 5};
  return Step(d, kBounds, kSteps);
}

double CScene3DView::correctObjectMove(double d) {
  static constexpr double kBounds[] = {300, 1000, 3000};
  static constexpr double kSteps[] = {0.25, 1, 2, 5};
  return Step(d, kBounds, kSteps);
}

int CScene3DView::Margin() const { return int(10 * scale); }
int CScene3DView::Length() const { return int(180 * scale); }
int CScene3DView::Thickness() const { return int(20 * scale); }

// Runs along the top and ends where track Y begins: at scale 1 on a surface 640 wide it spans x
// 430 to 610, and track Y starts at (610, 30). OnMouseMove repeats these origins in its own
// arithmetic and has to change with them.
NRECT CScene3DView::RotateTrackX() const {
  const int m = Margin(), l = Length(), t = Thickness();
  return NRECT(surface->Width() - m - l - t, m, l, t);
}

NRECT CScene3DView::RotateTrackY() const {
  const int m = Margin(), l = Length(), t = Thickness();
  return NRECT(surface->Width() - m - t, m + t, t, l);
}

NRECT CScene3DView::RotateTrackZ() const {
  const int m = Margin(), l = Length(), t = Thickness();
  return NRECT(m, surface->Height() - m - t, l, t);
}

NRECT CScene3DView::ImgRect(int w, int h) const {
  return FitRect(w, h, imageRect.width, imageRect.height);
}

// A non-null result also proves that scene and its list are set; UpdateView, OnMouseMove and
// OnKeyDown rely on that when they use scene untested.
CObject3D* CScene3DView::Active() const {
  if (scene == nullptr || scene->list == nullptr) return nullptr;
  return scene->list->Get(scene->list->Active());
}

bool CScene3DView::CanRotateX(const CObject3D* obj) const {
  return toolMode == TOOL_ROTATE && obj != nullptr && !obj->IsStage() &&
         obj->type != PRIMITIVE3D_CAMERA;
}

bool CScene3DView::CanRotateY(const CObject3D* obj) const {
  return CanRotateX(obj) && !obj->billboard;
}

bool CScene3DView::CameraKeyDown() {
  return (IsKeydown(kKeySpace) || IsKeydown(kKeyAlt)) && !IsKeydown(kKeyControl);
}

bool CScene3DView::ZoomKeyDown() {
  return (IsKeydown(kKeySpace) || IsKeydown(kKeyAlt)) && IsKeydown(kKeyControl);
}

bool CScene3DView::NoKeyDown() {
  return !IsKeydown(kKeyAlt) && !IsKeydown(kKeyControl) && !IsKeydown(kKeySpace);
}

int CScene3DView::ObjectIndex(int x, int y) {
  if (scene == nullptr) return -1;
  const int iw = image->Width(), ih = image->Height();
  const NRECT r(0, 0, iw, ih);
  // Undoes the centring in UpdateView: with a surface 800 wide and an image 640 wide, x 80 becomes
  // column 0. Each half is cut separately, as there, so odd sizes do not shift picking by a pixel.
  return scene->ObjectIndex(&r, x + iw / 2 - surface->Width() / 2,
                            y + ih / 2 - surface->Height() / 2);
}

// ---- Drawing ----

void CScene3DView::OnResize(int w, int h) {
  const NRECT r = ImgRect(w, h);
  // Both buffers keep one size, since Rasterlize gets a single rectangle for them and UpdateView
  // blits both at the same offset.
  image->Resize(r.width, r.height);
  shadowImage->Resize(r.width, r.height);
  surface->Resize(w, h);
  UpdateView();
}

void CScene3DView::Display() {
  if (show) show(*surface);
}

void CScene3DView::DrawTracks(const CObject3D* obj) {
  const TBpp32 black = TBpp32::FromValue(kViewBlack), marker = TBpp32::FromValue(kMarker);
  const NRECT tracks[3] = {RotateTrackX(), RotateTrackY(), RotateTrackZ()};
  const double turns[3] = {-Deg(obj->rotationY), Deg(obj->rotationX), Deg(obj->rotationZ)};
  for (int i = 0; i < 3; ++i) {
    const NRECT& r = tracks[i];
    surface->Fill(r.x, r.y, r.width, r.height, TBpp32::FromValue(kViewWhite));
    const bool vertical = i == 1;
    for (int k = 0; k < 4; ++k) {
      const int len = k == 2 ? 6 : 4;
      if (vertical) {
        const int y = r.y + k * (r.height / 4);
        DrawLine(surface.get(), r.x, y, r.x + len, y, black, 128);
      } else {
        const int x = r.x + k * (r.width / 4);
        DrawLine(surface.get(), x, r.y, x, r.y + len, black, 128);
      }
    }
    // Track X runs against the sign of ry; a billboard's yaw is the camera's, so it has none.
    const bool marked = !(i == 0 && obj->billboard);
    if (marked && vertical) {
      // The middle stands for 0 degrees and half the length for 180: on a track 180 long, 90
      // degrees puts the marker 45 pixels below the middle.
      const int y = r.y + r.height / 2 + TruncInt(r.height * turns[i] / 360);
      DrawLine(surface.get(), r.x, y, r.x + r.width - 1, y, marker, 255);
    } else if (marked) {
      const int x = r.x + r.width / 2 + TruncInt(r.width * turns[i] / 360);
      DrawLine(surface.get(), x, r.y, x, r.y + r.height - 1, marker, 255);
    }
    Outline(surface.get(), r.x, r.y, r.width, r.height, 255);
  }
  if (obj->billboard) surface->Fill(&tracks[0], black, 64);
}

void CScene3DView::UpdateView() {
  CObject3D* obj = Active();
  // Without an active object nothing is drawn, and Display is not called either.
  if (obj == nullptr) return;
  surface->FillChecker(TBpp32::FromValue(kCheckerDark), TBpp32::FromValue(kCheckerLight),
                       kCheckerPeriod);
  image->Fill(TBpp32::FromValue(kViewWhite));
  if (overlay != nullptr) {
    CBltInfo<TBpp32> blend;
    blend.type = BLT_NORMAL_DA;
    blend.opacity = 255;
    image->Blt(&blend, 0, 0, overlay);
  }
  shadowImage->Fill(TBpp32::FromValue(kShadowKey));
  scene->SetAim();
  const NRECT r(0, 0, image->Width(), image->Height());
  scene->Rasterlize(image.get(), shadowImage.get(), &r);
  const int ox = surface->Width() / 2 - image->Width() / 2;
  const int oy = surface->Height() / 2 - image->Height() / 2;
  surface->Blt(ox, oy, image.get());
  // Pixels still in the key colour are left out and the rest go on at opacity 16, so shadows stay
  // faint.
  CBltInfo<TBpp32> key;
  key.type = BLT_KEY;
  key.opacity = kShadowOpacity;
  key.keyColor = TBpp32::FromValue(kShadowKey);
  surface->Blt(&key, ox, oy, shadowImage.get());
  Outline(surface.get(), ox + r.x, oy + r.y, r.width, r.height, 128);
  if (toolMode == TOOL_ROTATE && !obj->IsStage() && obj->type != PRIMITIVE3D_CAMERA) {
    DrawTracks(obj);
  }
  Display();
}

// ---- Events ----

int CScene3DView::OnMouseDown(int x, int y, TButton b) {
  button = b;
  lastX = x;
  lastY = y;
  dragging = true;
  const NRECT tracks[3] = {RotateTrackX(), RotateTrackY(), RotateTrackZ()};
  if (toolMode == TOOL_ROTATE) {
    if (b == BUTTON_RIGHT) {
      // A reset needs an object to reset; without one the click does nothing.
      if (CObject3D* obj = Active()) {
        if (tracks[0].Inside(x, y)) obj->rotationY = 0;
        if (tracks[1].Inside(x, y)) obj->rotationX = 0;
        if (tracks[2].Inside(x, y)) obj->rotationZ = 0;
      }
    } else if (b == BUTTON_LEFT) {
      // The flags hold until the button is released, so a drag continues outside the track. They
      // are set for objects that cannot turn as well; OnMouseMove then answers RESULT_REFUSED.
      if (tracks[0].Inside(x, y)) trackXDrag = true;
      if (tracks[1].Inside(x, y)) trackYDrag = true;
      if (tracks[2].Inside(x, y)) trackZDrag = true;
    }
  } else if (toolMode == TOOL_SELECT && NoKeyDown() && scene != nullptr &&
             scene->list != nullptr) {
    CObjects3DList* list = scene->list;
    const int current = list->Num() == 0 ? -1 : list->Active();
    int index = ObjectIndex(x, y);
    if (index != current) {
      if (index == -1) index = list->StageIndex();
      if (index >= 0 && index < list->Num()) list->SelectOnly(index);
    }
  }
  // Runs a move of zero pixels, so a press on a track sets the angle at once and a new selection
  // is redrawn.
  return OnMouseMove(x, y);
}

int CScene3DView::OnMouseMove(int x, int y) {
  CObject3D* obj = Active();
  if (!dragging || obj == nullptr) return RESULT_NONE;
  const int dx = x - lastX, dy = y - lastY;
  int result = RESULT_NONE;
  const bool fixed = obj->IsStage() || obj->type == PRIMITIVE3D_CAMERA;
  const int m = Margin(), l = Length(), t = Thickness(), w = surface->Width();
  if (trackXDrag) {
    if (obj->billboard || toolMode != TOOL_ROTATE || fixed) {
      result = RESULT_REFUSED;
    } else {
      // The offset from the middle of track X, negated: at scale 1 on a surface 640 wide the
      // middle is 520, so x 565 gives 45 and rotationY becomes minus a quarter turn.
      obj->rotationY = -TrackAngle(x - (w - m - l - t) - l / 2);
      edited = true;
      result = RESULT_TRACK;
    }
  }
  if (trackYDrag) {
    if (toolMode != TOOL_ROTATE || fixed) {
      result = RESULT_REFUSED;
    } else {
      obj->rotationX = TrackAngle(y - (m + t) - l / 2);
      edited = true;
      result = RESULT_TRACK;
    }
  }
  if (trackZDrag) {
    if (toolMode != TOOL_ROTATE || fixed) {
      result = RESULT_REFUSED;
    } else {
      obj->rotationZ = TrackAngle(x - m - l / 2);
      edited = true;
      result = RESULT_TRACK;
    }
  }
  CScene3D& s = *scene;
  if (CameraKeyDown()) {
    if (button == BUTTON_LEFT) {
      s.ry -= dx * 0.01;
      s.rx -= dy * 0.01;
    } else if (button == BUTTON_RIGHT) {
      const double k = correctAimMove(s.distance);
      // Left and up, turned by the camera's rx and then ry. The aim moves against the pointer, so
      // the scene seems to follow it; dy grows downward, hence up for v.
      CVector3 u(-1, 0, 0), v(0, 1, 0);
      u.RotateArroundX(s.rx);
      u.RotateArroundY(s.ry);
      v.RotateArroundX(s.rx);
      v.RotateArroundY(s.ry);
      u.Mul(dx * k);
      v.Mul(dy * k);
      s.aim.Add(&u);
      s.aim.Add(&v);
    }
    edited = true;
  } else if (ZoomKeyDown()) {
    const double step = correctAimDragDist(s.distance);
    // Only the sign of dy counts, not its size: each event moves one step, nearer when dragging
    // down.
    if (dy > 0) s.distance -= step;
    if (dy < 0) s.distance += step;
    edited = true;
  } else if (toolMode == TOOL_MOVE && obj->type != PRIMITIVE3D_CAMERA) {
    if (obj->IsStage()) {
      result = RESULT_REFUSED;
    } else {
      const double f = correctObjectMove(s.distance);
      // Turns the screen delta by the camera's ry, so the drag follows the view. At distance 500,
      // 10 pixels right give MovePos(10, 0) with ry 0, and MovePos(0, 10) with ry at a quarter
      // turn.
      const double c = std::cos(s.ry), n = std::sin(s.ry);
      if (button == BUTTON_LEFT) {
        obj->MovePos((c * dx + n * dy) * f, (n * dx - c * dy) * f);
        result = RESULT_MOVED;
      } else if (button == BUTTON_RIGHT) {
        obj->MoveY(-dy * f);
        result = RESULT_MOVED;
      }
      edited = true;
    }
  }
  UpdateView();
  lastX = x;
  lastY = y;
  return result;
}

void CScene3DView::OnMouseUp(int, int, TButton) {
  dragging = false;
  trackXDrag = trackYDrag = trackZDrag = false;
}

void CScene3DView::OnKeyDown(uint16_t key) {
  CObject3D* obj = Active();
  if (obj == nullptr) return;
  CScene3D& s = *scene;
  if (key == kKeyPageUp || key == kKeyAdd || key == kKeyPlus) {
    // The step depends on the current distance, so in and out need not cancel: from 30 one step in
    // gives 25, and one step out from there gives 27.
    s.distance -= correctAimDist(s.distance);
    UpdateView();
  } else if (key == kKeyPageDown || key == kKeySubtract || key == kKeyMinus) {
    s.distance += correctAimDist(s.distance);
    UpdateView();
  }
  // The range test relies on the four arrow codes being consecutive, from 0x25 to 0x28.
  if (toolMode == TOOL_ROTATE && key >= kKeyLeft && key <= kKeyDown) {
    int a = TruncInt(Deg(obj->rotationX));
    int b = TruncInt(Deg(obj->rotationY));
    if (key == kKeyUp || key == kKeyDown) a = NextMultiple(a, key == kKeyUp);
    if (key == kKeyRight || key == kKeyLeft) b = NextMultiple(b, key == kKeyRight);
    obj->rotationX = Rad(a);
    obj->rotationY = Rad(b);
    UpdateView();
  }
}

void CScene3DView::OnWheelDown() {
  if (scene == nullptr) return;
  // The distance changes even without an active object; UpdateView then returns without drawing.
  scene->distance -= correctAimDist(scene->distance);
  UpdateView();
  edited = true;
}

void CScene3DView::OnWheelUp() {
  if (scene == nullptr) return;
  scene->distance += correctAimDist(scene->distance);
  UpdateView();
  edited = true;
}

}  // namespace kelm
