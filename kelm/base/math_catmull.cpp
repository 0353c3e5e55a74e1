#include "kelm/base/math_catmull.h"

#include <cmath>

#include "kelm/base/math_points.h"

namespace kelm {
namespace {

// Truncation to a count in [lo, kMaxSubdiv]; non-numbers and values below lo give lo.
int ToCount(double v, int lo) {
  if (!(v >= lo)) return lo;
  if (v >= CCatmullRom::kMaxSubdiv) return CCatmullRom::kMaxSubdiv;
  return static_cast<int>(v);
}

}  // namespace

// Cubic Hermite form with the tangents m1 = (p2 - p0) / 2 at p1 and m2 = (p3 - p1) / 2 at p2.
double CCatmullRom::Interp(double p0, double p1, double p2, double p3, double t) {
  const double m1 = 0.5 * (p2 - p0);
  const double m2 = 0.5 * (p3 - p1);
  const double t2 = t * t;
  const double t3 = t2 * t;
  return p1 + m1 * t + (3 * p2 - 3 * p1 - 2 * m1 - m2) * t2 + (2 * p1 - 2 * p2 + m1 + m2) * t3;
}

CVector2<double> CCatmullRom::Interp(const CVector2<double>& p0, const CVector2<double>& p1,
                                     const CVector2<double>& p2, const CVector2<double>& p3,
                                     double t) {
  return {Interp(p0.x, p1.x, p2.x, p3.x, t), Interp(p0.y, p1.y, p2.y, p3.y, t)};
}

bool CCatmullRom::GetPosClamp(const Points& pts, int i, double t, double* x, double* y) {
  const CVector2<double> p = Interp(CPoints::ClampPoint(pts, i - 1), CPoints::ClampPoint(pts, i),
                                    CPoints::ClampPoint(pts, i + 1), CPoints::ClampPoint(pts, i + 2), t);
  *x = p.x, *y = p.y;
  return true;
}

bool CCatmullRom::GetPosPredict(const Points& pts, int i, double t, double* x, double* y) {
  const CVector2<double> p =
      Interp(CPoints::PredictPoint(pts, i - 1), CPoints::PredictPoint(pts, i),
             CPoints::PredictPoint(pts, i + 1), CPoints::PredictPoint(pts, i + 2), t);
  *x = p.x, *y = p.y;
  return true;
}

int CCatmullRom::SubdivNum(double len) {
  if (len > 30) return ToCount(len / 5, 0);
  if (len > 15) return ToCount(len * 0.5, 0);
  if (len >= 2) return 5;
  return 1;
}

void CCatmullRom::CreateStroke(const Points& in, Points& out, double step) {
  out.clear();
  const int n = static_cast<int>(in.size());
  if (n < 2) return;
  for (int i = 0; i + 1 < n; ++i) {
    const CVector2<double> p0 = CPoints::PredictPoint(in, i - 1);
    const CVector2<double>& p1 = in[i];
    const CVector2<double>& p2 = in[i + 1];
    const CVector2<double> p3 = CPoints::PredictPoint(in, i + 2);

    static constexpr double kLengthT[5] = {0.2, 0.4, 0.6, 0.8, 1.0};
    double len = 0;
    CVector2<double> prev = Interp(p0, p1, p2, p3, 0.0);
    for (double t : kLengthT) {
      const CVector2<double> cur = Interp(p0, p1, p2, p3, t);
      len += (cur - prev).Length();
      prev = cur;
    }
    // Coinciding ends make no segment: with distinct neighbours the spline between them would
    // be a small loop, drawn wherever a pen rested on one spot.
    if (len == 0 || p1 == p2) continue;

    int count = SubdivNum(len);
    if (step != 0) {
      const double c = len / step;
      // (int)(c) + 1, so a c just below 0 still gives one sample.
      if (!(c > -2)) count = 0;
      else count = c >= kMaxSubdiv ? kMaxSubdiv : static_cast<int>(c) + 1;
    }
    if (count <= 0) continue;
    const double d = 1.0 / count;
    for (int j = 0; j < count; ++j) out.push_back(Interp(p0, p1, p2, p3, j * d));
  }
  out.push_back(in[n - 1]);
}

}  // namespace kelm
