/*
 * Measures how far a position lies from a point list, a chain of segments or a Bezier path, and
 * draws polylines into per-column y values. The searches are linear scans that carry the best
 * candidate so far and report it through out-parameters. The path search has two stages: a coarse
 * scan picks the segment, then a dense scan refines the parameter on that segment alone. The list
 * form of MappingEdgeY feeds the single-edge form in list order, so without keepMaximum a later
 * edge overwrites columns it shares with an earlier one.
 */
#include "kelm/base/math_nearest.h"

#include <cmath>

#include "kelm/base/line.h"

namespace kelm {
namespace {

// Upper bound of fine samples on one path segment.
constexpr int kMaxFineSamples = 1 << 22;

}  // namespace

double NearestVertex(const std::vector<CVector2<double>>& pts, double x, double y, int* index) {
  *index = 0;
  if (pts.empty()) return 0;
  double best = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const double dx = pts[i].x - x, dy = pts[i].y - y;
    const double sq = dx * dx + dy * dy;
    if (i == 0 || sq < best) best = sq, *index = static_cast<int>(i);
  }
  return std::sqrt(best);
}

// A result of 0 means either a point lying on a segment or no match at all, so callers must test
// segment for -1 before using the foot.
double NearestPos(const std::vector<CVector2<double>>& pts, bool closed, double x, double y,
                  int* segment, double* footX, double* footY) {
  *segment = -1;
  const size_t n = pts.size();
  if (n < 2) return 0;
  const size_t count = closed ? n : n - 1;
  const CVector2<double> p(x, y);
  double best = 0;
  CVector2<double> bestFoot;
  for (size_t i = 0; i < count; ++i) {
    const CLine line(&pts[i], &pts[(i + 1) % n]);
    if (!line.Between(&p)) continue;
    CVector2<double> foot;
    const double d = line.VerticalDistance(&p, &foot);
    if (*segment < 0 || d < best) {
      best = d;
      bestFoot = foot;
      *segment = static_cast<int>(i);
    }
  }
  if (*segment < 0) return 0;
  *footX = bestFoot.x;
  *footY = bestFoot.y;
  return best;
}

double NearestPos(const CBezierPath* path, double x, double y, int* segment, double* t) {
  *segment = 0;
  *t = 0;
  const int num = path->Num();
  if (num == 0) return 0;
  auto sq = [&](int i, double tt) {
    double px = 0, py = 0;  // GetPos leaves them alone for an invalid segment
    path->GetPos(i, tt, &px, &py);
    const double dx = px - x, dy = py - y;
    return dx * dx + dy * dy;
  };

  double best = 0;
  bool first = true;
  for (int i = 0; i < num; ++i) {
    for (int j = 0; j < 6; ++j) {
      const double tt = j / 6.0;
      const double d = sq(i, tt);
      if (first || d < best) {
        best = d;
        *segment = i;
        *t = tt;
        first = false;
      }
    }
  }

  // Fine pass: its t = 0 sample replaces the coarse best outright; only later samples that
  // beat it move t, so t stays coarse when none does.
  const double samples = 2 * path->Length(*segment, 16);
  // The cap is tested before the cast because converting a double beyond int range is undefined. A
  // length of 10.3 gives 20 samples; below 0.5 there are none and the coarse result stands.
  const int n = !(samples >= 0) ? 0 : (samples >= kMaxFineSamples ? kMaxFineSamples : static_cast<int>(samples));
  const int seg = *segment;
  for (int k = 0; k < n; ++k) {
    const double tt = static_cast<double>(k) / n;
    const double d = sq(seg, tt);
    if (k == 0) {
      best = d;
    } else if (d < best) {
      best = d;
      *t = tt;
    }
  }
  return std::sqrt(best);
}

void MappingEdgeY(const CVector2<double>& p, const CVector2<double>& q, double* table, int size,
                  bool keepMaximum) {
  // Written as negations so that non-numbers draw nothing.
  if (!(p.x >= 0) || !(q.x >= 0) || !(p.x < q.x) || !(p.x < size) || !(q.x < size)) return;
  // From p = (1.5, 10) to q = (4, 20) the slope is 4, the start moves to column 2 with y = 12, and
  // columns 2, 3 and 4 get 12, 16 and 20.
  const double slope = (q.y - p.y) / (q.x - p.x);
  double x = p.x;
  double y = p.y;
  const double f = x - std::floor(x);
  if (f != 0) {
    x += 1 - f;
    if (x >= q.x) return;
    y += (1 - f) * slope;
  }
  const int last = static_cast<int>(q.x);
  for (int c = static_cast<int>(x); c <= last; ++c) {
    if (!keepMaximum || y > table[c]) table[c] = y;
    y += slope;
  }
}

void MappingEdgeY(const std::vector<CVector2<double>>& pts, double* table, int size,
                  bool keepMaximum) {
  for (size_t i = 1; i < pts.size(); ++i) MappingEdgeY(pts[i - 1], pts[i], table, size, keepMaximum);
}

}  // namespace kelm
