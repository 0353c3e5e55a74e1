// Uniform Catmull-Rom splines: evaluation, and dense smooth polylines through a list of points.
// Stateless.
#pragma once

#include <vector>

#include "kelm/base/vector2.h"

namespace kelm {

class CCatmullRom {
 public:
  using Points = std::vector<CVector2<double>>;

  // Upper bound of samples per segment, so that absurd coordinates cannot ask for billions of
  // points.
  static constexpr int kMaxSubdiv = 1 << 20;

  // Value between p1 (t = 0) and p2 (t = 1); t is not limited to [0, 1].
  static double Interp(double p0, double p1, double p2, double p3, double t);
  static CVector2<double> Interp(const CVector2<double>& p0, const CVector2<double>& p1,
                                 const CVector2<double>& p2, const CVector2<double>& p3,
                                 double t);

  // Segment i (from point i to i + 1) at t; neighbours past the ends repeat the end point
  // (Clamp) or are extrapolated (Predict). Always true.
  static bool GetPosClamp(const Points& pts, int segment, double t, double* x, double* y);
  static bool GetPosPredict(const Points& pts, int segment, double t, double* x, double* y);

  // Samples for a segment of the given length; the count drops above 30 (30 gives 15, 31
  // gives 6); kept so that curves sample as they always have.
  static int SubdivNum(double length);

  // out = samples of the spline through in, ending with in's last point; empty for fewer than
  // two points. Consecutive equal points add no segment. step 0 chooses the count by
  // SubdivNum, else (int)(length / step) + 1 per segment.
  static void CreateStroke(const Points& in, Points& out, double step);
  static void CreateStroke(const Points& in, Points& out) { CreateStroke(in, out, 0); }
};

}  // namespace kelm
