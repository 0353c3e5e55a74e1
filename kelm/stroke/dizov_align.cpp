/*
 * Edits the curve ruler and keeps all ruler points in step with the canvas. Edits change curve,
 * while curveSaved holds the committed copy: flips, the Done calls and the ellipse setters copy
 * curve into it, and RevertCurve copies it back. Move and Mul treat both lists alike, so a later
 * revert still fits the canvas. SnapPx uses none of this state.
 */
#include "kelm/stroke/dizov_align.h"

#include <algorithm>
#include <cmath>

#include "kelm/base/numeric.h"
#include "kelm/base/sys.h"

namespace kelm {

void CDizovAlign::InitVanish() {
  vanishNum = 0;
  vanishPointX = vanishPointY = 0;
}

void CDizovAlign::Init3D() { view3D.fill(-1); }

void CDizovAlign::SetBrushCustomXY(TCustomXY f) {
  brush = BRUSH_CUSTOM_XY;
  customXY = f;
}

void CDizovAlign::SetBrushCustomVertex(const std::vector<CVector2<double>>& points) {
  brush = BRUSH_CUSTOM_VERTEX;
  customVertex = points;
}

bool CDizovAlign::TypeBrushPrecalc() const { return brush == BRUSH_CIRCLE || brush == BRUSH_CURVE; }

bool CDizovAlign::TypeBrushRedraw() const {
  return brush == BRUSH_PARA || brush == BRUSH_XY || brush == BRUSH_3D || brush == BRUSH_GRID ||
         brush == BRUSH_GUIDE;
}

bool CDizovAlign::TypeBrushSettings() const {
  switch (brush) {
    case BRUSH_NONE:
    case BRUSH_XY:
    case BRUSH_GRID:
      return false;
    default:
      return brush > BRUSH_NONE;
  }
}

bool CDizovAlign::CurveDragging() const {
  return curveBarDrag || curveOtherDrag || curveRotateDrag || curveStretchDrag[0] ||
         curveStretchDrag[1] || curveStretchDrag[2];
}

namespace {

// Mirrors one coordinate of every point inside the list's own bounds.
template <typename Get>
void FlipInBounds(std::vector<CVector2<double>>& pts, Get get) {
  // The bounds start from pts[0], so an empty list must not get past here; a single point would
  // map onto itself.
  if (pts.size() < 2) return;
  double lo = get(pts[0]), hi = lo;
  for (CVector2<double>& p : pts) {
    lo = std::min(lo, get(p));
    hi = std::max(hi, get(p));
  }
  // Swaps the two extremes and keeps the bounds: between 10 and 30, a point at 12 goes to 28.
  for (CVector2<double>& p : pts) get(p) = lo + hi - get(p);
}

}  // namespace

void CDizovAlign::CurveUpdown() {
  if (curve.size() < 2) return;
  FlipInBounds(curve, [](CVector2<double>& p) -> double& { return p.y; });
  curveSaved = curve;
}

void CDizovAlign::CurveMirror() {
  if (curve.size() < 2) return;
  FlipInBounds(curve, [](CVector2<double>& p) -> double& { return p.x; });
  curveSaved = curve;
}

void CDizovAlign::RevertCurve() {
  curve = curveSaved;
  curveClosed = curveClosedSaved;
}

void CDizovAlign::DoneCurveStretch() {
  curveStretchDrag.fill(false);
  curveSaved = curve;
}

void CDizovAlign::DoneCurveRotate() {
  curveRotateDrag = false;
  curveRotateAngle = 0;
  curveSaved = curve;
}

void CDizovAlign::DoneCurveBar() {
  curveBarDrag = false;
  curveSaved = curve;
}

void CDizovAlign::EndCurveDragging() {
  curvePointDrag = false;
  curvePointIndex = -1;
  curveOtherDrag = false;
}

void CDizovAlign::AfterSetCurveEllipse() {
  curvePending = false;
  curveBarDrag = false;
  curveSaved = curve;
  curveEllipseTick = NTick();
  // Both flags are set, so RevertCurve keeps the curve closed.
  curveClosed = curveClosedSaved = true;
}

void CDizovAlign::SetEllipse(double cx, double cy, double r) { SetEllipse(cx, cy, r, r); }

void CDizovAlign::SetEllipse(double cx, double cy, double rx, double ry) {
  constexpr int kSteps = 64;
  curve.resize(kSteps + 1);
  for (int i = 0; i <= kSteps; ++i) {
    const double t = RadByIndex(i, kSteps);
    curve[i].Set(cx + std::sin(t) * rx, cy + std::cos(t) * ry);
  }
  curveSaved = curve;
  curveClosed = true;
}

void CDizovAlign::Move(int dx, int dy) {
  const CVector2<double> d(dx, dy);
  centerX += dx;
  centerY += dy;
  for (auto* list : {&curve, &curveSaved, &curveWork}) {
    for (CVector2<double>& p : *list) p += d;
  }
  for (CVector2<double>& p : vanishPos) p += d;
}

void CDizovAlign::Mul(double sx, double sy) {
  centerX = int32_t(centerX * sx);
  centerY = int32_t(centerY * sy);
  for (auto* list : {&curve, &curveSaved, &curveWork}) {
    for (CVector2<double>& p : *list) p.Set(p.x * sx, p.y * sy);
  }
  for (CVector2<double>& p : vanishPos) p.Set(p.x * sx, p.y * sy);
}

double CDizovAlign::SnapPx(double v, double step, bool whole) {
  // Thousandths of a pixel in 64 bits; values beyond that range are no canvas position.
  constexpr double kLimit = 9.0e15;
  const double sv = step * 1000.0, vv = v * 1000.0;
  // The negated comparisons also reject NaN, and the limits keep both conversions to int64_t in
  // range. With sv at least 1, S cannot be 0 in the remainder below.
  if (!(sv >= 1.0) || !(std::fabs(vv) < kLimit) || !(sv < kLimit)) return v;
  const int64_t S = int64_t(sv), V = int64_t(vv);
  const int64_t R = V % S;
  // For step 10 and v 17.5, S is 10000 and R is 7500, above half of S, so r is 20; v 15 leaves R
  // at exactly half and gives 10. R takes the sign of V, so -17.5 has R -7500 and gives -10.
  const double r = double(V - R + (R > S / 2 ? S : 0)) / 1000.0;
  return whole ? std::trunc(r + 0.5) : r;
}

}  // namespace kelm
