/*
 * Turns the transform parameters of a floating selection into the points the user drags:
 * rotate-zoom handles, four free corners and a mesh grid. The begin methods lift the layers
 * through CreateFloating, then start a new undo stack from the current state. Free corners are
 * derived from the rectangle and the rotate-zoom values, and the mesh is derived from those
 * corners, so both stores overwrite points that were dragged or rotated before. All of it works on
 * the one shared state, which undo replaces whole, mesh and anchors included.
 */
#include "dizov/view/view_floating.h"

#include <algorithm>
#include <cmath>

#include "dizov/model/layer.h"
#include "kelm/base/math_shape.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/mipmap_tile.h"

namespace kelm {

namespace {

constexpr double kFloatingTwoPi = 6.283185307179586;

// Rotates p about (cx, cy); c and s are the cosine and sine, taken ready-made so that a loop over
// many points computes them once. A quarter turn (c = 0, s = 1) about the origin takes (1, 0) to
// (0, 1).
CVector2<double> Turned(const CVector2<double>& p, double cx, double cy, double c, double s) {
  const double x = p.x - cx, y = p.y - cy;
  return {c * x - s * y + cx, s * x + c * y + cy};
}

}  // namespace

void CDizovViewFloatingState::Init() {
  type = 0;
  flipX = flipY = false;
  ofsX = ofsY = rot = 0.0;
  zoomX = zoomY = 1.0;
  symmX = symmY = false;
  meshSymmX = meshSymmY = false;
  ofsTmpX = ofsTmpY = 0.0;
}

// These are defaulted here because the header only forward-declares the layer and pyramid types,
// and the unique_ptr members need them complete to be destroyed.
CDizovViewFloating::Data::Data() = default;
CDizovViewFloating::Data::~Data() = default;
CDizovViewFloating::Data::Data(Data&&) noexcept = default;
CDizovViewFloating::Data& CDizovViewFloating::Data::operator=(Data&&) noexcept = default;

CDizovViewFloating::CDizovViewFloating(CDizovView* view) : view(view) {
  state.center = true;
  state.perspective = true;
  state.meshW = state.meshH = 5;
  // 5 x 5 points; the size must stay meshW * meshH, since Mesh() indexes by those two.
  state.mesh.resize(25);
}

CDizovViewFloating::~CDizovViewFloating() = default;

// ---- Starting and ending ----

void CDizovViewFloating::BeginCommon(bool cutLayers) {
  transformMode = true;
  CreateFloating(cutLayers);
  undoStack.clear();
  undoStack.push_back(state);
}

void CDizovViewFloating::BeginTransform() { BeginCommon(true); }

void CDizovViewFloating::BeginTransformFree() {
  BeginTransform();
  state.type = 1;
  StoreVertexFree();
}

void CDizovViewFloating::BeginTransformMesh() {
  BeginTransform();
  state.type = 2;
  StoreVertexMesh();
}

void CDizovViewFloating::BeginMovePart(bool cutLayers) {
  BeginCommon(cutLayers);
  movePart = true;
}

void CDizovViewFloating::CancelMovePart() { RestoreAndEnd(); }

void CDizovViewFloating::ClearFloatingData() {
  data.clear();
  transformMode = false;
  movePart = false;
}

void CDizovViewFloating::Undo(bool& nothing) {
  nothing = false;
  // With entries A and B, the first call restores B and the next reports nothing, leaving A.
  // PushUndo therefore has to run before a change, not after it.
  if (undoStack.size() <= 1) {
    nothing = true;
    return;
  }
  state = std::move(undoStack.back());
  undoStack.pop_back();
}

// ---- Queries and setters ----

bool CDizovViewFloating::Transformed() const {
  return state.type != 0 || state.ofsX != 0 || state.ofsY != 0 || state.rot != 0 ||
         state.zoomX != 1.0 || state.zoomY != 1.0 || state.flipX || state.flipY;
}

int CDizovViewFloating::IndexByLayerIndex(int layer) const {
  for (int i = 0; i < Num(); ++i)
    if (data[i].layerIndex == layer) return i;
  // Entry() answers -1 with a null pointer, so the result can be passed on to it directly.
  return -1;
}

void CDizovViewFloating::SetTransformRot(double r) {
  // Adds enough whole turns in one step: -7 gives trunc(1.11) + 1 = 2 turns, about 5.57. Exactly
  // minus one turn comes out as 2 pi, which the next test leaves alone.
  if (r < 0) r += kFloatingTwoPi * (std::trunc(-r / kFloatingTwoPi) + 1);
  if (r > kFloatingTwoPi)
    r -= kFloatingTwoPi * (std::trunc((r - kFloatingTwoPi) / kFloatingTwoPi) + 1);
  state.rot = r;
}

double CDizovViewFloating::Align(double ofs) const {
  // Halves round up: 2.5 becomes 3 and -2.5 becomes -2.
  if ((state.zoomX == 1.0 && state.zoomY == 1.0) || state.center) return std::floor(ofs + 0.5);
  return ofs;
}

// ---- Free corners ----

int CDizovViewFloating::FreeIndexSymmX(int i) const {
  // Corners run clockwise from the top left, so left-right pairs are 0-1 and 2-3, and top-bottom
  // pairs are 0-3 and 1-2.
  static constexpr int kMirror[4] = {1, 0, 3, 2};
  return kMirror[std::clamp(i, 0, 3)];
}

int CDizovViewFloating::FreeIndexSymmY(int i) const { return 3 - std::clamp(i, 0, 3); }

double CDizovViewFloating::FreeZoom() const {
  const int64_t w = rect.width, h = rect.height;
  // The squares are summed in 64 bits so large sides do not overflow. The root is truncated: 100 x
  // 50 gives 111 rather than 111.8, so untouched corners yield a zoom of about 1.007.
  const int64_t d = int64_t(std::sqrt(double(w * w + h * h)));
  if (d == 0) return 1.0;
  const CVector2<double>* v = state.freeV;
  const double s = (std::hypot(v[0].x - v[2].x, v[0].y - v[2].y) +
                    std::hypot(v[1].x - v[3].x, v[1].y - v[3].y)) *
                   0.5;
  return s == 0 ? 1.0 : s / double(d);
}

void CDizovViewFloating::FreeCenter(double* x, double* y) const {
  double sx = 0, sy = 0;
  for (const CVector2<double>& p : state.freeV) sx += p.x, sy += p.y;
  *x = sx / 4;
  *y = sy / 4;
}

// Only the corners turn; state.rot keeps its value, so a later StoreVertexFree drops this
// rotation.
void CDizovViewFloating::FreeRotate(double cx, double cy, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  for (CVector2<double>& p : state.freeV) p = Turned(p, cx, cy, c, s);
}

void CDizovViewFloating::StoreVertexFree() {
  const double hw = rect.width * 0.5, hh = rect.height * 0.5;
  const double c = std::cos(state.rot), s = std::sin(state.rot);
  const double mx = rect.x + hw + state.ofsX, my = rect.y + hh + state.ofsY;
  const double px[4] = {-hw, hw, hw, -hw}, py[4] = {-hh, -hh, hh, hh};
  for (int i = 0; i < 4; ++i) {
    // Scaling comes before rotation, about the rectangle's centre, so the zoom follows the
    // rectangle's own axes. For a 100 x 50 rectangle at the origin with zoom 2 and no rotation or
    // offset, corner 0 lands at (-50, -25).
    const double x = px[i] * state.zoomX, y = py[i] * state.zoomY;
    state.freeV[i] = {c * x - s * y + mx, s * x + c * y + my};
  }
}

// ---- Mesh ----

CVector2<double>* CDizovViewFloating::Mesh(int x, int y) {
  // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
  x = std::clamp(x, 0, std::max(state.meshW - 1, 0));
  y = std::clamp(y, 0, std::max(state.meshH - 1, 0));
  return &state.mesh[size_t(y) * size_t(state.meshW) + size_t(x)];
}

const CVector2<double>* CDizovViewFloating::Mesh(int x, int y) const {
  return const_cast<CDizovViewFloating*>(this)->Mesh(x, y);
}

void CDizovViewFloating::MeshResize(int w, int h) {
  // A grid needs a corner on each side; fewer points would leave Mesh() nothing to address.
  state.meshW = std::max(w, 1);
  state.meshH = std::max(h, 1);
  // Old points keep their place in the vector, not in the grid, so they mean nothing under a new
  // width until StoreVertexMesh rewrites them all.
  state.mesh.resize(size_t(state.meshW) * size_t(state.meshH));
  state.type = 2;
  StoreVertexMesh();
}

void CDizovViewFloating::MeshMove(double dx, double dy) {
  for (CVector2<double>& p : state.mesh) p.x += dx, p.y += dy;
}

void CDizovViewFloating::MeshCenter(double* x, double* y) const {
  *x = *y = 0;
  if (state.mesh.empty()) return;
  double sx = 0, sy = 0;
  for (const CVector2<double>& p : state.mesh) sx += p.x, sy += p.y;
  *x = sx / double(state.mesh.size());
  *y = sy / double(state.mesh.size());
}

void CDizovViewFloating::MeshRotate(double cx, double cy, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  for (CVector2<double>& p : state.mesh) p = Turned(p, cx, cy, c, s);
}

void CDizovViewFloating::StoreVertexMesh() {
  StoreVertexFree();
  const int w = state.meshW, h = state.meshH;
  // The corners have already been replaced when this returns; only the mesh stays as it was.
  if (w < 1 || h < 1 || state.mesh.size() < size_t(w) * size_t(h)) return;
  const CVector2<double>* v = state.freeV;
  // The divisor n is at least 2 in the calls below, as each sits behind a size test of 3. Five
  // points from 0 to 100 put the inner ones at 25, 50 and 75.
  auto lerp = [](const CVector2<double>& a, const CVector2<double>& b, int i, int n) {
    return CVector2<double>{a.x + i * (b.x - a.x) / n, a.y + i * (b.y - a.y) / n};
  };
  *Mesh(0, 0) = v[0];
  *Mesh(w - 1, 0) = v[1];
  *Mesh(0, h - 1) = v[3];
  *Mesh(w - 1, h - 1) = v[2];
  if (w >= 3) {
    for (int x = 1; x <= w - 2; ++x) {
      *Mesh(x, 0) = lerp(v[0], v[1], x, w - 1);
      *Mesh(x, h - 1) = lerp(v[3], v[2], x, w - 1);
    }
  }
  if (h >= 3) {
    for (int y = 1; y <= h - 2; ++y) {
      *Mesh(0, y) = lerp(v[0], v[3], y, h - 1);
      *Mesh(w - 1, y) = lerp(v[1], v[2], y, h - 1);
    }
  }
  // Has to follow the edge loops: each inner row is interpolated between the left and right edge
  // points they wrote.
  if (w >= 3 && h >= 3) {
    for (int y = 1; y <= h - 2; ++y) {
      const CVector2<double> left = *Mesh(0, y), right = *Mesh(w - 1, y);
      for (int x = 1; x <= w - 2; ++x) *Mesh(x, y) = lerp(left, right, x, w - 1);
    }
  }
}

void CDizovViewFloating::MoveOffset(double dx, double dy) {
  for (CVector2<double>& p : state.freeV) p.x += dx, p.y += dy;
  MeshMove(dx, dy);
}

void CDizovViewFloating::GetTransformAnchor8(std::vector<CVector2<double>>& out) const {
  const double cx = rect.x + rect.width * 0.5 + TransformOfsX_Align();
  const double cy = rect.y + rect.height * 0.5 + TransformOfsY_Align();
  CShape shape;
  shape.Rect8(cx, cy, rect.width * state.zoomX, rect.height * state.zoomY, state.rot);
  out = std::move(shape.vertices);
}

void CDizovViewFloating::GetTransformAnchor4(std::vector<CVector2<double>>& out) const {
  out.assign(std::begin(state.freeV), std::end(state.freeV));
}

}  // namespace kelm
