#include "kelm/base/math_bezier_path.h"

#include <algorithm>
#include <cmath>

#include "kelm/base/math_points.h"

namespace kelm {

void CBezierPath::Clear() { *this = CBezierPath(); }

void CBezierPath::SetM(double x, double y) {
  newPath_ = true;
  startX_ = curX_ = x;
  startY_ = curY_ = y;
}

void CBezierPath::Append(const CBezier& x, const CBezier& y) {
  x_.push_back(x);
  y_.push_back(y);
  markers_.push_back(newPath_ ? 1 : 0);
  newPath_ = false;
}

void CBezierPath::AddL(double x, double y) {
  Append({curX_, curX_, x, x}, {curY_, curY_, y, y});
  curX_ = x, curY_ = y;
}

void CBezierPath::AddC(double x1, double y1, double x2, double y2, double x, double y) {
  Append({curX_, x1, x2, x}, {curY_, y1, y2, y});
  curX_ = x, curY_ = y;
}

void CBezierPath::AddV(double x2, double y2, double x, double y) {
  Append({curX_, curX_, x2, x}, {curY_, curY_, y2, y});
  curX_ = x, curY_ = y;
}

void CBezierPath::AddY(double x1, double y1, double x, double y) {
  Append({curX_, x1, x, x}, {curY_, y1, y, y});
  curX_ = x, curY_ = y;
}

void CBezierPath::AddSide() { Append({}, {}); }

void CBezierPath::Resize(int n) {
  n = std::max(n, 0);
  x_.resize(n);
  y_.resize(n);
}

void CBezierPath::CreateShape(const Points& pts, double tension) {
  const int n = static_cast<int>(pts.size());
  if (n < 3) return;
  Resize(n);
  const double k = tension * 0.7;
  for (int i = 0; i < n; ++i) {
    const CVector2<double>& p = pts[i];
    const CVector2<double>& q = pts[(i + 1) % n];
    const CVector2<double>& a = pts[(i + n - 1) % n];
    const CVector2<double>& b = pts[(i + 2) % n];
    const double len = 0.5 * (q - p).Length();
    CVector2<double> t1, t2;
    if (len != 0) {
      t1 = (q - a).Unit() * len;
      t2 = (b - p).Unit() * len;
    }
    x_[i].SetParams(p.x, p.x + k * t1.x, q.x - k * t2.x, q.x);
    y_[i].SetParams(p.y, p.y + k * t1.y, q.y - k * t2.y, q.y);
  }
}

void CBezierPath::CreateStroke(const Points& pts, double tension) {
  const int n = static_cast<int>(pts.size());
  if (n < 2) return;
  Resize(n - 1);
  const double k = n == 2 ? 0 : tension * 0.6;
  for (int j = 0; j + 1 < n; ++j) {
    const CVector2<double> p0 = CPoints::PredictPoint(pts, j - 1);
    const CVector2<double>& p1 = pts[j];
    const CVector2<double>& p2 = pts[j + 1];
    const CVector2<double> p3 = CPoints::PredictPoint(pts, j + 2);
    const double len = 0.5 * (p2 - p1).Length();
    CVector2<double> t1, t2;
    if (len != 0) {
      t1 = (p2 - p0).Unit() * len;
      t2 = (p3 - p1).Unit() * len;
    }
    x_[j].SetParams(p1.x, p1.x + k * t1.x, p2.x - k * t2.x, p2.x);
    y_[j].SetParams(p1.y, p1.y + k * t1.y, p2.y - k * t2.y, p2.y);
  }
}

bool CBezierPath::GetPos(int i, double t, double* x, double* y) const {
  if (!Valid(i)) return false;
  *x = x_[i].GetPos(t);
  *y = y_[i].GetPos(t);
  return true;
}

double CBezierPath::Length(int i, int steps) const {
  if (!Valid(i)) return 0;
  return BezierLength(&x_[i], &y_[i], steps);
}

bool CBezierPath::ManyPath() const {
  int opened = 0;
  for (int m : markers_) {
    if (m == 1 && ++opened == 2) return true;
  }
  return false;
}

int CBezierPath::SubdivNum(int i) const {
  const double len = Length(i, 5);
  // Also catches a non-number length.
  if (!(len >= 10)) return 10;
  if (len >= kMaxSubdiv) return kMaxSubdiv;
  return static_cast<int>(len);
}

void CBezierPath::PushVertex(int i, Points& out) const {
  if (!Valid(i)) return;
  const CBezier& bx = x_[i];
  const CBezier& by = y_[i];
  if (out.empty()) out.emplace_back(bx.p0, by.p0);
  if (bx.IsLinear() && by.IsLinear()) {
    out.emplace_back(bx.p3, by.p3);
    return;
  }
  const int steps = SubdivNum(i);
  const double d = 1.0 / steps;
  // Repeated addition, as stored outlines were flattened: 10 steps reach t = 0.9999999999999999
  // and give 10 samples, 11 steps give 10.
  for (double t = d; t < 1; t += d) out.emplace_back(bx.GetPos(t), by.GetPos(t));
}

void CBezierPath::ExportVertex(Points& out) const {
  for (int i = 0; i < Num(); ++i) PushVertex(i, out);
}

void CBezierPath::ExportVertex(std::vector<Points>& out) const {
  out.clear();
  for (int i = 0; i < Num(); ++i) {
    // Resize and the smooth builders leave the markers short or stale; a segment without a
    // marker continues the current list, and the first segment always opens one.
    const bool opens = i < static_cast<int>(markers_.size()) && markers_[i] == 1;
    if (opens || out.empty()) out.emplace_back();
    PushVertex(i, out.back());
  }
}

FRECT CBezierPath::Rect() const {
  std::vector<Points> lists;
  ExportVertex(lists);
  FRECT r;
  for (const auto& list : lists) {
    for (const auto& p : list) r.Add(p.x, p.y);
  }
  return r;
}

void CBezierPath::Move(double dx, double dy) {
  for (auto& b : x_) b.Move(dx);
  for (auto& b : y_) b.Move(dy);
}

void CBezierPath::Mul(double sx, double sy) {
  for (auto& b : x_) b.Mul(sx);
  for (auto& b : y_) b.Mul(sy);
}

void CBezierPath::Rotate(double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  for (size_t i = 0; i < x_.size(); ++i) {
    double* xs[4] = {&x_[i].p0, &x_[i].p1, &x_[i].p2, &x_[i].p3};
    double* ys[4] = {&y_[i].p0, &y_[i].p1, &y_[i].p2, &y_[i].p3};
    for (int k = 0; k < 4; ++k) {
      const double x = *xs[k], y = *ys[k];
      *xs[k] = x * c - y * s;
      *ys[k] = x * s + y * c;
    }
  }
}

void CBezierPath::MoveCenter() {
  if (x_.empty()) return;
  double sx = 0, sy = 0;
  for (const auto& b : x_) sx += b.p0 + b.p1 + b.p2 + b.p3;
  for (const auto& b : y_) sy += b.p0 + b.p1 + b.p2 + b.p3;
  const double count = 4.0 * static_cast<double>(x_.size());
  Move(-(sx / count), -(sy / count));
}

void CBezierPath::Fit(double x, double y, double w, double h) {
  const FRECT r = Rect();
  if (r.width * r.height == 0) return;
  Move(-(r.x + 0.5 * r.width), -(r.y + 0.5 * r.height));
  const double s = std::min(w / r.width, h / r.height);
  Mul(s, s);
  Move(x, y);
}

}  // namespace kelm
