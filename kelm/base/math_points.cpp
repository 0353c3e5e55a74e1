/*
 * Answers geometric questions about point lists and reshapes them: reading beyond the ends,
 * orientation, convexity, containment, thinning and growing. Orientation and convexity both rest
 * on the sign of the cross product at each corner, with indices wrapped by modulo so that the list
 * closes without a repeated first point. Growing a polygon moves its edges as lines first and only
 * then intersects neighbours to recover the corners.
 */
#include "kelm/base/math_points.h"

#include <cmath>

#include "kelm/base/geom.h"
#include "kelm/base/line.h"

namespace kelm {
namespace {

// Positive for a clockwise turn on screen (y down) at a on the way p -> a -> c.
inline double Turn(const CVector2<double>& p, const CVector2<double>& a, const CVector2<double>& c) {
  return (a.x - p.x) * (c.y - a.y) - (a.y - p.y) * (c.x - a.x);
}

}  // namespace

CVector2<double> CPoints::PredictPoint(const Points& pts, int index) {
  const int n = static_cast<int>(pts.size());
  if (n == 0) return {};
  if (index >= 0 && index < n) return pts[index];
  CVector2<double> a, b, c;
  if (index < 0) {
    if (n <= 2) return pts[0];
    a = pts[0], b = pts[1], c = pts[2];
  } else {
    if (n <= 2) return pts[n - 1];
    a = pts[n - 1], b = pts[n - 2], c = pts[n - 3];
  }
  const double a1 = Angle(&b, &c);
  const double a2 = Angle(&a, &b);
  // Repeats the last change of direction: edge angles of 0.1 and 0.3 radians continue at 0.5. A
  // jump of a full turn between the two angles does no harm, since cosine and sine ignore it.
  const double heading = a2 + (a2 - a1);
  const double len = 0.25 * (a - b).Length();
  return {a.x + len * std::cos(heading), a.y + len * std::sin(heading)};
}

CVector2<double> CPoints::ClampPoint(const Points& pts, int index) {
  const int n = static_cast<int>(pts.size());
  if (n == 0) return {};
  if (index < 0) return pts[0];
  if (index >= n) return pts[n - 1];
  return pts[index];
}

int CPoints::ClockWise(const Points& pts) {
  const size_t n = pts.size();
  if (n < 3) return 0;
  // Turns are counted, not weighted by size, so a few opposite corners do not change the answer: a
  // clockwise L shape has five turns one way and one the other, giving 4 and the result -1.
  long long count = 0;
  for (size_t i = 0; i < n; ++i) {
    const double t = Turn(pts[i], pts[(i + 1) % n], pts[(i + 2) % n]);
    if (t > 0) ++count;
    else if (t < 0) --count;
  }
  return count > 0 ? -1 : (count < 0 ? 1 : 0);
}

int CPoints::Convex(const Points& pts) {
  const size_t n = pts.size();
  if (n < 3) return 0;
  bool neg = false, pos = false;
  for (size_t i = 1; i <= n; ++i) {
    const double t = Turn(pts[i - 1], pts[i % n], pts[(i + 1) % n]);
    if (t < 0) neg = true;
    else if (t > 0) pos = true;
    if (neg && pos) return -1;
  }
  return (neg || pos) ? 1 : 0;
}

int CPoints::InsideOutside(const Points& pts, double x, double y) {
  const size_t n = pts.size();
  if (n < 3) return 0;
  double prev = 0;
  for (size_t i = 0; i < n; ++i) {
    const CVector2<double>& p = pts[i];
    const CVector2<double>& q = pts[(i + 1) % n];
    // The sign tells on which side of the edge's line the point lies. Only a change of sign
    // between edges is tested, so either winding works.
    const double s = (q.x - p.x) * (y - q.y) - (q.y - p.y) * (x - q.x);
    if (i > 0 && s * prev < 0) return -1;
    prev = s;
  }
  return 1;
}

FRECT CPoints::MaxRect(const Points& pts) {
  FRECT r;
  for (const auto& p : pts) r.Add(p.x, p.y);
  return r;
}

void CPoints::Cull(Points& pts, double distance) {
  const size_t n = pts.size();
  if (n < 3) return;
  // Compacted in place: pts[kept - 1] is always the last kept point.
  size_t kept = 1;
  // The kept index never passes i, so no unread point is overwritten. With distance 2, points at x
  // = 0, 1, 2, 3 become 0, 2, 3: the last stays although it is close.
  for (size_t i = 1; i + 1 < n; ++i) {
    if ((pts[i] - pts[kept - 1]).Length() >= distance) pts[kept++] = pts[i];
  }
  pts[kept++] = pts[n - 1];
  pts.resize(kept);
}

int CPoints::SameCoord(const Points& pts, const CVector2<double>& p) {
  for (size_t i = 0; i < pts.size(); ++i) {
    if (pts[i].x == p.x && pts[i].y == p.y) return static_cast<int>(i);
  }
  return -1;
}

int CPoints::NearestIndex(const Points& pts, double x, double y, double* distance) {
  if (pts.empty()) {
    *distance = 0;
    return 0;
  }
  size_t best = 0;
  double bestSq = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const double dx = pts[i].x - x, dy = pts[i].y - y;
    const double sq = dx * dx + dy * dy;
    if (i == 0 || sq < bestSq) best = i, bestSq = sq;
  }
  *distance = std::sqrt(bestSq);
  return static_cast<int>(best);
}

bool CPoints::ExtendPoints(const Points& pts, Points& out, int dx, int dy) {
  const size_t n = pts.size();
  CVector2<double> c;
  for (const auto& p : pts) c += p;
  if (n > 0) c.x /= static_cast<double>(n), c.y /= static_cast<double>(n);
  std::vector<CLine> lines(n);
  for (size_t i = 0; i < n; ++i) {
    CVector2<double> p = pts[i];
    CVector2<double> q = pts[(i + 1) % n];
    // For the square (0, 0), (10, 0), (10, 10), (0, 10) with dx = dy = 2, the top edge moves to y
    // = -2 and the right edge to x = 12, so out[0] is (12, -2).
    if (std::fabs(p.x - q.x) >= std::fabs(p.y - q.y)) {
      const double shift = c.y > (p.y + q.y) * 0.5 ? -dy : dy;
      p.y += shift, q.y += shift;
    } else {
      const double shift = c.x > (p.x + q.x) * 0.5 ? -dx : dx;
      p.x += shift, q.x += shift;
    }
    lines[i].Set(&p, &q);
  }
  // pts is not read from here on, so out is resized only after all edges have been taken from it.
  out.resize(n);
  for (size_t i = 0; i < n; ++i) {
    if (!lines[i].Cross(&lines[(i + 1) % n], &out[i])) return false;
  }
  return true;
}

}  // namespace kelm
