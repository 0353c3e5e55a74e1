// The infinite line through two points, with the constructions plane geometry needs: crossing,
// projection onto the segment, perpendicular foot, mirror image and parallel shift.
//
// Horizontal and vertical are exact comparisons of the two points' coordinates. Cross counts
// a line whose points coincide as horizontal; VerticalDistance and VerticalOpposite count it
// as vertical.
#pragma once

#include "kelm/base/vector2.h"

namespace kelm {

class CLine {
 public:
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;

  CLine() = default;
  explicit CLine(const CLine* l) : CLine(*l) {}
  CLine(const CVector2<double>* a, const CVector2<double>* b) { Set(a, b); }
  CLine(double ax, double ay, double bx, double by) { Set(ax, ay, bx, by); }

  void Set(const CLine* l) { *this = *l; }
  void Set(const CVector2<double>* a, const CVector2<double>* b) { Set(a->x, a->y, b->x, b->y); }
  void Set(double ax, double ay, double bx, double by) {
    x1 = ax, y1 = ay, x2 = bx, y2 = by;
  }

  // Crossing of the two infinite lines; false (out untouched) when they are parallel or
  // coincide.
  bool Cross(const CLine* other, CVector2<double>* out) const;
  // True when p projects onto the closed segment; a degenerate segment accepts every point.
  bool Between(const CVector2<double>* p) const;
  // Cross (other, out) that lands on the segment `segment`.
  bool CrossBetween(const CLine* other, const CLine* segment, CVector2<double>* out) const;
  // Distance from p to the line and the foot of the perpendicular. A degenerate line gives
  // the largest double.
  double VerticalDistance(const CVector2<double>* p, CVector2<double>* foot) const;
  // p mirrored across the line; a degenerate line mirrors through its point.
  void VerticalOpposite(const CVector2<double>* p, CVector2<double>* out) const;
  // Moves both points by d along the normal (the direction turned a quarter turn).
  void MoveParallel(double d);

  // The point of line ab at x, and at y. ab must not be vertical (resp. horizontal).
  static void CrossVertical(const CVector2<double>& a, const CVector2<double>& b, double x,
                            CVector2<double>& out);
  static void CrossHorizontal(const CVector2<double>& a, const CVector2<double>& b, double y,
                              CVector2<double>& out);
};

}  // namespace kelm
