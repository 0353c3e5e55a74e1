/*
 * Generates polygon outlines as vertex lists: boxes, ellipses, stars, tapered lines, and bands
 * that follow a polyline. Closed figures are computed around their centre and turned about it,
 * while line figures are built from the travel direction and its normal. Curved outlines take
 * their vertex count from their size, within fixed limits, except the superellipse, whose count is
 * constant. CShape fills the single list vertices, and CShape2::Frame fills two separate contours.
 * NAngle and CloseVertex add to the existing list instead of starting a new one.
 */
#include "kelm/base/math_shape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kelm/base/line.h"
#include "kelm/base/math_points.h"

namespace kelm {
namespace {

constexpr double kPi = std::numbers::pi;

using Vec = CVector2<double>;

// trunc(v) clamped into [lo, hi]; a non-number gives lo.
int CountIn(double v, int lo, int hi) {
  if (!(v >= lo)) return lo;
  if (v >= hi) return hi;
  return static_cast<int>(v);
}

// Every vertex v becomes c + (v - c) turned by angle.
void TurnAbout(std::vector<Vec>& pts, double cx, double cy, double angle) {
  const Vec c(cx, cy);
  for (auto& v : pts) v = c + (v - c).Rotate(angle);
}

// The unit normal of the travel direction d: pointing right of the travel on screen.
Vec Normal(const Vec& d) { return d.Unit().Rotate(kPi / 2); }

// The mitred corner at b between the edge a -> b and the edge b -> c, each pushed sideways by
// its normal times o; b pushed along the first edge's normal when the edges are parallel.
Vec Miter(const Vec& a, const Vec& b, const Vec& c, double o) {
  const Vec e = Normal(b - a) * o;
  const Vec f = Normal(c - b) * o;
  const Vec a1 = a + e, b1 = b + e, b2 = b + f, c2 = c + f;
  // With a = (0, 0), b = (10, 0), c = (10, 10) and o = 1, the pushed edges lie on y = 1 and x = 9
  // and meet at (9, 1). The mitre length has no limit and grows as the turn sharpens.
  const CLine l1(&a1, &b1), l2(&b2, &c2);
  Vec out;
  if (!l1.Cross(&l2, &out)) out = b1;
  return out;
}

}  // namespace

void CShape::Rect(double cx, double cy, double w, double h, double angle) {
  const double l = cx - w / 2, r = cx + w / 2, t = cy - h / 2, b = cy + h / 2;
  vertices = {{l, t}, {r, t}, {r, b}, {l, b}};
  TurnAbout(vertices, cx, cy, angle);
}

void CShape::Rect8(double cx, double cy, double w, double h, double angle) {
  const double l = cx - w / 2, r = cx + w / 2, t = cy - h / 2, b = cy + h / 2;
  vertices = {{l, t}, {cx, t}, {r, t}, {r, cy}, {r, b}, {cx, b}, {l, b}, {l, cy}};
  TurnAbout(vertices, cx, cy, angle);
}

void CShape::SetRoundRect(Points& out, double cx, double cy, double w, double h, double ratio) {
  out.clear();
  const double l = cx - w / 2, rt = cx + w / 2, t = cy - h / 2, b = cy + h / 2;
  const double r = std::min(w / 2, h / 2) * ratio;
  // One step per 8 units of the quarter arc: r = 100 gives an arc of 157.08 and so 19 steps,
  // before the limits apply.
  const int k = CountIn(std::trunc(2 * kPi * r * 0.25 * 0.125), kCornerMin, kCornerMax);
  std::vector<double> cs(k), sn(k);
  // Index 0 is skipped because the arc ends are added as exact points below. The four corners
  // share this table, exchanging sine and cosine so that the outline keeps running clockwise on
  // screen. That makes 8 + 4(k - 1) = 4k + 4 points, the amount reserved.
  for (int i = 1; i < k; ++i) {
    const double a = (static_cast<double>(i) / k) * (kPi / 2);
    cs[i] = std::cos(a), sn[i] = std::sin(a);
  }
  out.reserve(4 * k + 4);
  out.emplace_back(l + r, t);
  out.emplace_back(rt - r, t);
  for (int i = 1; i < k; ++i) out.emplace_back(rt - r + r * sn[i], t + r - r * cs[i]);
  out.emplace_back(rt, t + r);
  out.emplace_back(rt, b - r);
  for (int i = 1; i < k; ++i) out.emplace_back(rt - r + r * cs[i], b - r + r * sn[i]);
  out.emplace_back(rt - r, b);
  out.emplace_back(l + r, b);
  for (int i = 1; i < k; ++i) out.emplace_back(l + r - r * sn[i], b - r + r * cs[i]);
  out.emplace_back(l, b - r);
  out.emplace_back(l, t + r);
  for (int i = 1; i < k; ++i) out.emplace_back(l + r - r * cs[i], t + r - r * sn[i]);
}

void CShape::RoundRect(double cx, double cy, double w, double h, double angle, double ratio) {
  SetRoundRect(vertices, cx, cy, w, h, ratio);
  TurnAbout(vertices, cx, cy, angle);
}

void CShape::Ellipse(double cx, double cy, double w, double h, double angle) {
  vertices.clear();
  const double rx = w / 2, ry = h / 2;
  // The larger radius sets the count, so a flat ellipse is sampled as densely as the circle around
  // it: radii 100 and 50 give 78 before the limits.
  const int k = CountIn(std::trunc(std::max(rx, ry) * 2 * kPi * 0.125), kEllipseMin, kEllipseMax);
  vertices.reserve(k);
  const Vec c(cx, cy);
  for (int i = 0; i < k; ++i) {
    const double t = 2 * kPi * i / k;
    vertices.push_back(Vec(rx * std::cos(t), ry * std::sin(t)).Rotate(angle) + c);
  }
}

void CShape::Ellipse(double cx, double cy, double r) {
  vertices.clear();
  const int k = CountIn(std::trunc(2 * kPi * r * 0.125), kEllipseMin, kEllipseMax);
  vertices.reserve(k);
  for (int i = 0; i < k; ++i) {
    const double t = 2 * kPi * i / k;
    vertices.emplace_back(cx + r * std::cos(t), cy + r * std::sin(t));
  }
}

void CShape::SuperEllipse(double cx, double cy, double w, double h, double e, double angle) {
  vertices.clear();
  vertices.reserve(kSuperEllipseCount);
  // e = 2 gives a plain ellipse, e = 1 a diamond, and larger values approach the rectangle. The
  // power is taken of the absolute value and the sign put back, because a negative base with a
  // fractional exponent yields a non-number.
  const double p = 2 / e;
  auto sgn = [](double v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); };
  const Vec c(cx, cy);
  for (int i = 0; i < kSuperEllipseCount; ++i) {
    const double t = 2 * kPi * i / kSuperEllipseCount;
    const double co = std::cos(t), si = std::sin(t);
    const double x = sgn(co) * (w / 2) * std::pow(std::fabs(co), p);
    const double y = sgn(si) * (h / 2) * std::pow(std::fabs(si), p);
    vertices.push_back(Vec(x, y).Rotate(angle) + c);
  }
}

// Appends n corners to whatever vertices holds, the first one straight above the centre when angle
// is 0. Fewer than three corners leave the list untouched.
void CShape::NAngle(double cx, double cy, int n, double r, double angle) {
  if (n < 3) return;
  const Vec c(cx, cy);
  for (int i = 0; i < n; ++i) {
    const double t = 2 * kPi * i / n - kPi / 2;
    vertices.push_back(Vec(r * std::cos(t), r * std::sin(t)).Rotate(angle) + c);
  }
}

void CShape::Gear(double cx, double cy, double r, double ratio, int n) {
  vertices.clear();
  if (n <= 0) return;
  vertices.reserve(2 * static_cast<size_t>(n));
  for (int j = 0; j < 2 * n; ++j) {
    // The integer division makes each pair of j share one tooth, and the odd one sits half a pitch
    // further on. With n = 4 the tips are at -90, 0, 90 and 180 degrees and the notches at -45,
    // 45, 135 and 225.
    double a = (j / 2) * (2 * kPi / n) - kPi / 2;
    if (j & 1) a += kPi / n;
    const double radius = (j & 1) ? ratio * r : r;
    vertices.emplace_back(cx + radius * std::cos(a), cy + radius * std::sin(a));
  }
}

// w1 and w2 are half widths, applied in full to both sides: from (0, 0) to (10, 0) with 1 and 2,
// the ends span y = -1 to 1 and y = -2 to 2. The polyline form below takes the whole width
// instead.
void CShape::NLine(double x1, double y1, double w1, double x2, double y2, double w2) {
  const Vec p1(x1, y1), p2(x2, y2);
  const Vec n = Normal(p2 - p1);
  vertices = {p1 + n * w1, p1 - n * w1, p2 - n * w2, p2 + n * w2};
}

// Each end is also lengthened by its own half width, which gives square caps.
void CShape::NLineCap(double x1, double y1, double w1, double x2, double y2, double w2) {
  const Vec p1(x1, y1), p2(x2, y2);
  const Vec d = (p2 - p1).Unit();
  const Vec n = Normal(p2 - p1);
  vertices = {p1 + n * w1 - d * w1, p1 - n * w1 - d * w1, p2 - n * w2 + d * w2, p2 + n * w2 + d * w2};
}

void CShape::NLineTri(double x1, double y1, double x2, double y2, double w) {
  const Vec p1(x1, y1), p2(x2, y2);
  const Vec n = Normal(p2 - p1);
  vertices = {p1 + n * w, p1 - n * w, p2};
}

void CShape::NLineDia(double x1, double y1, double x2, double y2, double w, double t) {
  const Vec p1(x1, y1), p2(x2, y2);
  const Vec v = p2 - p1;
  const Vec n = Normal(v);
  const Vec m = p1 + v * t;
  vertices = {p1, m + n * w, p2, m - n * w};
}

void CShape::NLineHexa(double x1, double y1, double x2, double y2, double w, double c, double len) {
  const Vec p1(x1, y1), p2(x2, y2);
  const Vec v = p2 - p1;
  const Vec n = Normal(v);
  double a = c - len / 2, b = c + len / 2;
  // Slides the wide part back onto the line without shortening it, for len up to 1: c = 0.9 and
  // len = 0.4 give 0.7 to 1.1, which becomes 0.6 to 1.
  if (a < 0) a = 0, b = len;
  if (b > 1) a = a - (b - 1), b = 1;
  const Vec q1 = p1 + v * a, q2 = p1 + v * b;
  vertices = {p1, q1 + n * w, q2 + n * w, p2, q2 - n * w, q1 - n * w};
}

// pts must not be vertices itself, which is cleared before pts is read.
void CShape::NLine(const Points& pts, double w) {
  vertices.clear();
  const size_t n = pts.size();
  if (n < 2) return;
  vertices.resize(2 * n);
  for (int s = 0; s < 2; ++s) {
    const double o = s == 0 ? w / 2 : -w / 2;
    for (size_t i = 0; i < n; ++i) {
      Vec v;
      if (i == 0) v = pts[0] + Normal(pts[1] - pts[0]) * o;
      else if (i == n - 1) v = pts[n - 1] + Normal(pts[n - 1] - pts[n - 2]) * o;
      else v = Miter(pts[i - 1], pts[i], pts[i + 1], o);
      // One side is stored forwards and the other backwards, so the list forms a single closed
      // outline: for three points the first side fills 0, 1, 2 and the second 5, 4, 3.
      vertices[s == 0 ? i : 2 * n - 1 - i] = v;
    }
  }
}

void CShape::NFrame(const Points& pts, double w) {
  vertices.clear();
  const size_t n = pts.size();
  if (n < 4) return;
  vertices.resize(2 * n);
  for (int s = 0; s < 2; ++s) {
    const double o = s == 0 ? w / 2 : -w / 2;
    for (size_t i = 0; i < n; ++i) {
      // The last point repeats the first, so the ring skips it on the way round.
      const size_t prev = i == 0 ? n - 2 : i - 1;
      // The first and last points thus get the same neighbours and the same mitre, which closes
      // the band without a gap.
      const size_t next = i == n - 1 ? 1 : i + 1;
      vertices[s == 0 ? i : 2 * n - 1 - i] = Miter(pts[prev], pts[i], pts[next], o);
    }
  }
}

void CShape::CloseVertex() {
  // Gives the list the repeated end point that NFrame expects of its input. Each further call adds
  // another copy.
  if (!vertices.empty()) vertices.push_back(vertices.front());
}

void CShape2::Frame(const std::vector<CVector2<double>>& pts, double w, bool inside) {
  contours.assign(2, {});
  const size_t n = pts.size();
  if (n == 0) return;
  // Turns the normal towards the interior for either winding; an undecided orientation is handled
  // as clockwise. The points form a ring without a repeated end point, unlike the input of NFrame.
  const double angle = inside && CPoints::ClockWise(pts) == 1 ? -kPi / 2 : kPi / 2;
  // Inside, contour 0 is moved inwards by w and contour 1 stays on the polygon: a square from 0 to
  // 10 with w = 2 gives 2 to 8 and 0 to 10. Otherwise the two lie w / 2 to each side of the line.
  const double offsets[2] = {inside ? w : w / 2, inside ? 0 : -w / 2};
  for (size_t i = 0; i < n; ++i) {
    const Vec& prev = pts[(i + n - 1) % n];
    const Vec& cur = pts[i];
    const Vec& next = pts[(i + 1) % n];
    for (int j = 0; j < 2; ++j) {
      const Vec e = (cur - prev).Unit().Rotate(angle) * offsets[j];
      const Vec f = (next - cur).Unit().Rotate(angle) * offsets[j];
      const Vec a1 = prev + e, b1 = cur + e, b2 = cur + f, c2 = next + f;
      const CLine l1(&a1, &b1), l2(&b2, &c2);
      Vec out;
      if (!l1.Cross(&l2, &out)) out = b1;
      contours[j].push_back(out);
    }
  }
}

}  // namespace kelm
