// One coordinate of a cubic Bezier segment, and the free functions on a pair of them.
#pragma once

#include "kelm/base/vector2.h"

namespace kelm {

struct CBezier {
  double p0 = 0;  // value at t = 0
  double p1 = 0;  // first control value
  double p2 = 0;  // second control value
  double p3 = 0;  // value at t = 1

  CBezier() = default;
  CBezier(double a, double b, double c, double d) : p0(a), p1(b), p2(c), p3(d) {}

  void SetParams(double start, double c1, double c2, double end) {
    p0 = start, p1 = c1, p2 = c2, p3 = end;
  }
  // A straight line keeps its controls on its ends; exact comparison.
  bool IsLinear() const { return p0 == p1 && p2 == p3; }
  // (1-t)^3 p0 + 3t(1-t)^2 p1 + 3t^2(1-t) p2 + t^3 p3
  double GetPos(double t) const {
    const double s = 1 - t;
    return s * s * s * p0 + 3 * t * s * s * p1 + 3 * t * t * s * p2 + t * t * t * p3;
  }
  void Move(double d) {
    p0 += d, p1 += d, p2 += d, p3 += d;
  }
  void Mul(double k) {
    p0 *= k, p1 *= k, p2 *= k, p3 *= k;
  }
};

// Length of the segment (x, y) as a polyline of `steps` chords, the parameter advancing by
// repeated addition of 1 / steps; 0 when steps <= 0.
double BezierLength(const CBezier* x, const CBezier* y, int steps);

// The segment from p1 to p2 with handles factor * (p2 - p0) and factor * (p3 - p1); factor 1/6
// gives the uniform Catmull-Rom segment.
void PointsToBezier(const CVector2<double>* p0, const CVector2<double>* p1,
                    const CVector2<double>* p2, const CVector2<double>* p3, CBezier* outX,
                    CBezier* outY, double factor);

}  // namespace kelm
