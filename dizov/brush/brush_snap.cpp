/*
 * Turns a circle, curve or vertex-list ruler into a polyline and moves stroke points onto its
 * vertices. Init builds the path at the start of a stroke; Get and Gets then advance the shared
 * index through Next, so calls must come in stroke order. With another ruler or an empty path,
 * points pass through unchanged.
 */
#include "dizov/brush/brush_snap.h"

#include <cmath>
#include <numbers>

#include "kelm/base/math_catmull.h"
#include "kelm/base/math_points.h"
#include "kelm/stroke/dizov_align.h"

namespace kelm {

void CDizovBrushSnap::Clear() {
  path.clear();
  // An index of -1 makes the next call to Next search the whole path for its start.
  index = -1;
}

void CDizovBrushSnap::Init(const CDizovAlign* align, double x, double y, int ox, int oy) {
  Clear();
  if (align == nullptr) return;
  // The ruler's centre is shifted by the layer offset, so that it is in the same coordinates as x
  // and y.
  const double cx = double(align->centerX) - ox, cy = double(align->centerY) - oy;
  if (align->BrushCircle()) {
    const double r = std::hypot(x - cx, y - cy);
    // Two vertices per unit of circumference: radius 100 gives 1256. The limit is compared as a
    // double, because a huge radius would overflow the int.
    const double count = std::trunc(4.0 * std::numbers::pi * r);
    int n = count >= kMaxCirclePoints ? kMaxCirclePoints : int(count);
    // Keeps tiny circles round: radius 0.5 gives 6, raised to 70 vertices. Radius 0 gives 10, all
    // on the centre.
    if (n < 10) n = 10 * n + 10;
    path.reserve(n);
    const double step = 2.0 * std::numbers::pi / n;
    double t = 0;
    for (int i = 0; i < n; ++i, t += step) path.emplace_back(cx + r * std::cos(t), cy + r * std::sin(t));
  } else if (align->BrushCurve()) {
    if (align->curve.size() >= 2) CCatmullRom::CreateStroke(align->curve, path, 0.5);
  } else if (align->BrushCustomVertex()) {
    path.reserve(align->customVertex.size());
    for (const CVector2<double>& p : align->customVertex) path.emplace_back(p.x - ox, p.y - oy);
  }
}

bool CDizovBrushSnap::DoLoop(const CDizovAlign* align) const {
  if (align == nullptr) return false;
  if (align->BrushCircle()) return true;
  if ((align->BrushCurve() || align->BrushCustomVertex()) && path.size() >= 2) {
    // An open ruler counts as closed when its ends lie less than one unit apart.
    return (path.front() - path.back()).Length() < 1.0;
  }
  return false;
}

CVector2<double> CDizovBrushSnap::Next(double x, double y, bool loop) {
  const int n = int(path.size());
  if (index < 0 || index >= n) {
    double d = 0;
    index = CPoints::NearestIndex(path, x, y, &d);
  } else {
    // At the end of an open path the missing neighbour is the current vertex itself, so the walk
    // can rest there.
    const int prev = index > 0 ? index - 1 : (loop ? n - 1 : 0);
    const int next = index < n - 1 ? index + 1 : (loop ? 0 : n - 1);
    const CVector2<double> q(x, y);
    const double dp = (path[prev] - q).Length(), dn = (path[next] - q).Length();
    index = dp < dn ? prev : next;
  }
  return path[index];
}

namespace {

bool PathRuler(const CDizovAlign* align) {
  return align != nullptr &&
         (align->BrushCircle() || align->BrushCurve() || align->BrushCustomVertex());
}

}  // namespace

CVector2<double> CDizovBrushSnap::Get(const CDizovAlign* align, double x, double y) {
  if (!PathRuler(align) || path.empty()) return CVector2<double>(x, y);
  return Next(x, y, DoLoop(align));
}

std::vector<CStrokePoint> CDizovBrushSnap::Gets(const CDizovAlign* align, const CStrokePoint& p,
                                                const CStrokePoint& prev) {
  std::vector<CStrokePoint> out;
  Gets(align, p, prev, out);
  return out;
}

void CDizovBrushSnap::Gets(const CDizovAlign* align, const CStrokePoint& p, const CStrokePoint& prev,
                           std::vector<CStrokePoint>& out) {
  // out is emptied before p and prev are read, so neither may refer to an element of it.
  out.clear();
  if (!PathRuler(align) || path.empty()) {
    out.push_back(p);
    return;
  }
  const bool loop = DoLoop(align);
  const CVector2<double> q(p.x, p.y);
  auto placed = [&p](const CVector2<double>& v) {
    CStrokePoint s = p;
    s.x = v.x;
    s.y = v.y;
    return s;
  };
  CVector2<double> v = Next(p.x, p.y, loop);
  // The first step is kept even if it moves away from p, so every input point yields at least one
  // stroke point.
  out.push_back(placed(v));
  double d = (q - v).Length();
  // Each step strictly closer, so the walk ends after at most one pass over the path.
  for (;;) {
    // Next has already moved the index when the step proves no closer. Restoring it lets the
    // following input point go on from the last vertex emitted.
    const int kept = index;
    v = Next(p.x, p.y, loop);
    const double d2 = (q - v).Length();
    if (d <= d2) {
      index = kept;
      break;
    }
    out.push_back(placed(v));
    d = d2;
  }
  const size_t m = out.size();
  if (m >= 2) {
    auto mix = [](double a, double b, double t) { return a + (b - a) * t; };
    for (size_t i = 0; i < m; ++i) {
      // t starts at 0 and stops short of 1: four vertices get 0, 0.25, 0.5 and 0.75, so the first
      // carries prev's values. A single vertex keeps p's own.
      const double t = double(i) / double(m);
      CStrokePoint& s = out[i];
      s.pressure = mix(prev.pressure, p.pressure, t);
      s.altitude = mix(prev.altitude, p.altitude, t);
      s.extra = mix(prev.extra, p.extra, t);
      s.speed = mix(prev.speed, p.speed, t);
      s.azimuth = CStylusParam::AzimuthInterpolate(prev.azimuth, p.azimuth, t);
    }
  }
}

}  // namespace kelm
