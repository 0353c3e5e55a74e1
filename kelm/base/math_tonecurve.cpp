#include "kelm/base/math_tonecurve.h"

#include <algorithm>
#include <memory>

#include "kelm/base/math_catmull.h"
#include "kelm/base/math_nearest.h"

namespace kelm {
namespace {

double Clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// (int)v for table arithmetic, with values beyond the table (or non-numbers) pinned to lo / hi
// so that the conversion is always defined.
int TruncIn(double v, int lo, int hi) {
  if (!(v > lo)) return lo;
  if (v >= hi) return hi;
  return static_cast<int>(v);
}

}  // namespace

void CInputOutputCurve::Clear() {
  points_ = {{0, 0}, {1, 1}};
  Edit();
}

void CInputOutputCurve::Clear(const Points& pts) {
  if (pts.size() < 2) {
    Clear();
    return;
  }
  points_ = pts;
  ForcePoints();
  Edit();
}

void CInputOutputCurve::Edit() {
  identity_ = points_.size() == 2 && points_[0] == CVector2<double>(0, 0) &&
              points_[1] == CVector2<double>(1, 1);
  UpdateP2();
}

void CInputOutputCurve::UpdateP2() {
  // Every brush record starts its input controls on these lines, thousands of them when a brush
  // list is read: their samples are made once and shared, never written.
  static const Points falling = {{0, 1}, {1, 0}};
  static const std::shared_ptr<const Points> identityCurve =
      std::make_shared<const Points>(Points{{0, 0}, {1, 1}});
  static const std::shared_ptr<const Points> fallingCurve = [] {
    Points c;
    CCatmullRom::CreateStroke(falling, c, 1.0 / 256);
    return std::make_shared<const Points>(std::move(c));
  }();
  if (identity_) {
    curve_ = identityCurve;
  } else if (points_ == falling) {
    curve_ = fallingCurve;
  } else {
    Points c;
    CCatmullRom::CreateStroke(points_, c, 1.0 / 256);
    curve_ = std::make_shared<const Points>(std::move(c));
  }
}

void CInputOutputCurve::ForcePoints() {
  for (auto& p : points_) p.x = Clamp01(p.x), p.y = Clamp01(p.y);
}

void CInputOutputCurve::Invert() {
  for (auto& p : points_) p.y = 1 - p.y;
  Edit();
}

void CInputOutputCurve::Set(double x, double y, int i) {
  if (i < 0 || i >= Count()) return;
  points_[i] = {x, y};
  Edit();
}

void CInputOutputCurve::Add(double x, double y, int i) {
  if (i < 0 || i > Count()) return;
  points_.insert(points_.begin() + i, CVector2<double>(x, y));
  Edit();
}

void CInputOutputCurve::Remove(int i) {
  // The end points stay, so the curve always spans the input range.
  if (!CanRemove(i)) return;
  points_.erase(points_.begin() + i);
  Edit();
}

double CInputOutputCurve::VertexDistance(double x, double y, int* i) const {
  return NearestVertex(points_, x, y, i);
}

double CInputOutputCurve::LineDistance(double x, double y, int* i) const {
  double fx = 0, fy = 0;
  return NearestPos(*curve_, false, x, y, i, &fx, &fy);
}

void CInputOutputCurve::GetCurve(std::vector<double>& table, int n) const {
  const int m = n - 1;
  table.assign(n, 0.0);
  if (identity_) {
    for (int i = 0; i < n; ++i) table[i] = i;
    return;
  }
  const CVector2<double>& first = points_.front();
  const CVector2<double>& last = points_.back();
  // Flat runs of whole levels before the first and after the last control point. Points
  // outside the unit square only shorten or lengthen the runs within the table.
  const int firstX = TruncIn(first.x * m, -1, m);
  const double firstY = TruncIn(first.y * m, -1, n);
  for (int k = 0; k <= firstX; ++k) table[k] = firstY;
  const int lastX = TruncIn(last.x * m, 0, n);
  const double lastY = TruncIn(last.y * m, -1, n);
  for (int k = lastX; k < n; ++k) table[k] = lastY;

  Points scaled(*curve_);
  for (auto& p : scaled) p.x *= m, p.y *= m;
  MappingEdgeY(scaled, table.data(), n, true);

  for (auto& v : table) v = std::clamp(v, 0.0, static_cast<double>(m));
}

}  // namespace kelm
