/*
 * Collects pen samples into a stroke, interpolates between them and reshapes the pressure along
 * the whole stroke. Add smooths each sample over smoothWindow and stores the result in points,
 * which the measuring and interpolating methods read. GetInterpolate takes the spline or the
 * linear route according to catmullRom. ApplyPostProcess reads its fade and ink settings from a
 * CStrokePP and rewrites the pressures in place, so a second call would start from already changed
 * values.
 */
#include "kelm/stroke/stroke.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kelm/base/math_bezier.h"
#include "kelm/base/math_catmull.h"
#include "kelm/base/random.h"

namespace kelm {

namespace {

double Clamp(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

double Dist(double x0, double y0, double x1, double y1) {
  const double dx = x1 - x0, dy = y1 - y0;
  return std::sqrt(dx * dx + dy * dy);
}

double Dist(const CStrokePoint& a, const CStrokePoint& b) { return Dist(a.x, a.y, b.x, b.y); }

double Lerp(double a, double b, double t) { return a + (b - a) * t; }

// a.time + (b.time - a.time) * t with the difference taken unsigned and the product truncated.
// A product that does not fit (times running backwards, t outside 0..1) saturates instead of
// overflowing the conversion.
uint64_t LerpTime(uint64_t a, uint64_t b, double t) {
  const double d = double(b - a) * t;
  // Zero, negative and NaN products end here, before the conversion to an integer.
  if (!(d > 0)) return a;
  // The constant is 2^64, the first double too large for uint64_t. The sum wraps back to b, so the
  // saturated result is the end time.
  if (d >= 18446744073709551616.0) return a + (b - a);
  return a + uint64_t(d);
}

// The fields every interpolation shares: azimuth round the circle and time.
void InterpolateCommon(const CStrokePoint& a, const CStrokePoint& b, double t, CStrokePoint* out) {
  out->altitude = Lerp(a.altitude, b.altitude, t);
  out->speed = Lerp(a.speed, b.speed, t);
  out->azimuth = CStylusParam::AzimuthInterpolate(a.azimuth, b.azimuth, t);
  out->time = LerpTime(a.time, b.time, t);
}

}  // namespace

// ---- CStylusParam ----

void CStylusParam::Force() {
  pressure = Clamp(pressure, 0, 1);
  altitude = Clamp(altitude, -1, 1);
  azimuth = Clamp(azimuth, 0, 1);
  extra = Clamp(extra, 0, 1);
}

double CStylusParam::AzimuthInterpolate(double a, double b, double t) {
  if (std::fabs(a - b) <= 0.5) return a + (b - a) * t;
  // More than half a turn apart, the smaller value gets a full turn added so that the path goes
  // the short way. From 0.9 to 0.1, end becomes 1.1: t 0.25 gives 0.95, and t 0.75 gives 1.05,
  // returned as 0.05.
  double start = a, end = b;
  if (a < b) {
    start = a + 1;
  } else {
    end = b + 1;
  }
  const double r = start + (end - start) * t;
  return r < 1.0 ? r : r - 1.0;
}

// ---- CStrokePoint ----

CStrokePoint::CStrokePoint(double x_, double y_, const CStylusParam& s, uint64_t time_)
    : x(x_), y(y_), pressure(s.pressure), altitude(s.altitude), azimuth(s.azimuth),
      extra(s.extra), time(time_) {
  Force();
}

CStrokePoint::CStrokePoint(double x_, double y_, double p, double alt, uint64_t time_)
    : x(x_), y(y_), pressure(Clamp(p, 0, 1)), altitude(Clamp(alt, -1, 1)), time(time_) {}

CStrokePoint::CStrokePoint(double x_, double y_, double p) : x(x_), y(y_), pressure(Clamp(p, 0, 1)) {}

void CStrokePoint::Force() {
  pressure = Clamp(pressure, 0, 1);
  altitude = Clamp(altitude, -1, 1);
  azimuth = Clamp(azimuth, 0, 1);
  extra = Clamp(extra, 0, 1);
  speed = Clamp(speed, 0, 1);
}

void CStrokePoint::SetXYP(double x_, double y_, double p) {
  x = x_;
  y = y_;
  pressure = p;
  Force();
}

// ---- CStrokePP ----

void CStrokePP::Clear() {
  SetMul(1, 1);
  fadeInLen = fadeOutLen = 0;
  fadeFunc = FADE_SMOOTH;
  SetInkPool(0, 0, 0, 0, 0, 0, INK_DROP);
}

void CStrokePP::SetFadeInOut(double in, double out, TFadeFunction func) {
  in = Clamp(in, 0, 1);
  out = Clamp(out, 0, 1);
  const double sum = in + out;
  // Fades that would overlap shrink in proportion until they just meet: 0.8 and 0.4 become about
  // 0.67 and 0.33. The sum is taken first, so changing one value does not disturb the ratio.
  if (sum > 1) {
    in /= sum;
    out /= sum;
  }
  fadeInLen = in;
  fadeOutLen = out;
  fadeFunc = func;
}

void CStrokePP::SetInkPool(double inLen, double inAdd, double inRandom, double outLen,
                           double outAdd, double outRandom, TInkFunction func) {
  // Both lengths are fractions of the stroke length, which ApplyPostProcess multiplies in. Nothing
  // is clamped here, unlike in SetFadeInOut.
  inkPoolInLen = inLen;
  inkPoolInAdd = inAdd;
  inkPoolInRandom = inRandom;
  inkPoolOutLen = outLen;
  inkPoolOutAdd = outAdd;
  inkPoolOutRandom = outRandom;
  inkFunc = func;
}

void CStrokePP::SetFadeInOutPreset() {
  SetMul(1.0, 1.0);
  fadeInLen = 0.5;
  fadeOutLen = 0.5;
  fadeFunc = FADE_SMOOTH;
  SetInkPool(0, 0, 0, 0, 0, 0, INK_DROP);
}

void CStrokePP::SetInkPoolPreset() {
  SetMul(0.8, 0.6);
  fadeInLen = fadeOutLen = 0;
  fadeFunc = FADE_SMOOTH;
  SetInkPool(0.15, 0.3, 0, 0.15, 0.3, 0, INK_DROP);
}

void CStrokePP::SetDrawingLetterPreset() {
  SetMul(0.8, 0.6);
  fadeInLen = fadeOutLen = 0;
  fadeFunc = FADE_SMOOTH;
  SetInkPool(0.75, 0.4, 0, 0.15, 0.2, 0, INK_LINEAR);
}

// g is the position along the stroke as a fraction of its length. The result rises from 0 over
// fadeInLen, stays at 1 and falls back to 0 over fadeOutLen. With fadeInLen 0.5 and g 0.25, e is
// 0.5, which gives 0.5 for a linear fade and about 0.71 for a smooth one.
double CStrokePP::Envelope(double g) const {
  const auto shape = [this](double e) {
    return fadeFunc == FADE_SMOOTH ? std::sin(e * std::numbers::pi / 2) : e;
  };
  double e = 1;
  if (fadeInLen != 0 && g < fadeInLen) e = shape(g / fadeInLen);
  if (fadeOutLen != 0 && g > 1 - fadeOutLen) e = shape(1 - (g - (1 - fadeOutLen)) / fadeOutLen);
  return e;
}

double CStrokePP::GetFade(double g, double scale) const { return Clamp(Envelope(g) * scale, 0, 1); }

std::string CStrokePP::FadeFunction2Str(TFadeFunction f) {
  return f == FADE_SMOOTH ? "smooth" : "linear";
}

CStrokePP::TFadeFunction CStrokePP::Str2FadeFunction(const std::string& s) {
  // An unknown word gives no error and reads as linear; Str2InkFunction treats words other than
  // "drop" the same way.
  return s == "smooth" ? FADE_SMOOTH : FADE_LINEAR;
}

std::string CStrokePP::InkFunction2Str(TInkFunction f) { return f == INK_DROP ? "drop" : "linear"; }

CStrokePP::TInkFunction CStrokePP::Str2InkFunction(const std::string& s) {
  return s == "drop" ? INK_DROP : INK_LINEAR;
}

// ---- CStroke ----

void CStroke::Copy(const CStroke* other) {
  if (other == nullptr || other == this) return;
  points = other->points;
  catmullRom = other->catmullRom;
  correction = other->correction;
}

bool CStroke::Add(CStrokePoint p, CStrokePoint& out) {
  const int n = correction;
  if (n > 0) {
    // The first sample fills the window with copies of itself; a window that ran over drops
    // its oldest sample. The erase moves at most n samples and keeps the capacity.
    do {
      // The window stores p before it is averaged, so smoothing does not feed on its own results.
      // With n 3, the first sample is pushed three times, the second makes four entries, and from
      // the third on one is erased per call, so the average settles at four samples.
      smoothWindow.push_back(p);
    } while (smoothWindow.size() < size_t(n));
    if (smoothWindow.size() > size_t(n) + 1) smoothWindow.erase(smoothWindow.begin());
    double sx = 0, sy = 0, sp = 0;
    for (const CStrokePoint& w : smoothWindow) {
      sx += w.x;
      sy += w.y;
      sp += w.pressure;
    }
    // Only position and pressure can be averaged, each under its own switch; time and the other
    // fields remain those of the newest sample.
    const double count = double(smoothWindow.size());
    if (smoothCoord) {
      p.x = sx / count;
      p.y = sy / count;
    }
    if (smoothPressure) p.pressure = sp / count;
  }
  points.push_back(p);
  out = p;
  return true;
}

bool CStroke::Add(CStrokePoint p) {
  CStrokePoint out;
  return Add(p, out);
}

void CStroke::Clear() {
  points.clear();
  // Without this, the first averages of the next stroke would still contain samples of the old
  // one.
  smoothWindow.clear();
}

// Squared distances give the same order as real ones and save the root. An empty stroke returns
// -1, and on a tie the lowest index wins.
int CStroke::NearestIndex(const CVector2<double>& pos) const {
  int best = -1;
  double bestD = 0;
  for (int i = 0; i < Num(); ++i) {
    const double dx = points[size_t(i)].x - pos.x, dy = points[size_t(i)].y - pos.y;
    const double d = dx * dx + dy * dy;
    if (best < 0 || d < bestD) {
      best = i;
      bestD = d;
    }
  }
  return best;
}

double CStroke::Length() const {
  double sum = 0;
  for (size_t i = 1; i < points.size(); ++i) sum += Dist(points[i - 1], points[i]);
  return sum;
}

double CStroke::AvePressure() const {
  double sum = 0;
  for (const CStrokePoint& p : points) sum += p.pressure;
  // Needs at least one point, since the count is the divisor; ApplyPostProcess calls it with two
  // or more.
  return sum / double(points.size());
}

double CStroke::MaxPressure() const {
  double m = 0;
  // The first point seeds m, so the initial 0 is the answer just for an empty stroke.
  for (size_t i = 0; i < points.size(); ++i) m = i == 0 ? points[i].pressure : std::max(m, points[i].pressure);
  return m;
}

double CStroke::DistanceLinear(int i) const { return Dist(GetClampPos(i), GetClampPos(i + 1)); }

double CStroke::DistanceCatmullRom(int i, int steps) const {
  // The spline needs points i - 1 to i + 2. The first and last segments lack a neighbour and use
  // the straight distance; with five points, only segments 1 and 2 are measured along the curve.
  if (i < 1 || i + 2 >= Num()) return DistanceLinear(i);
  if (steps <= 0) return 0;  // one sample or none: no chord
  const CStrokePoint &p0 = points[size_t(i - 1)], &p1 = points[size_t(i)],
                     &p2 = points[size_t(i + 1)], &p3 = points[size_t(i + 2)];
  double sum = 0, px = p1.x, py = p1.y;
  // Adds up straight chords between samples of the curve, so more steps come closer to its true
  // length. The last step has t exactly 1.
  for (int k = 1; k <= steps; ++k) {
    const double t = double(k) / steps;
    const double x = CCatmullRom::Interp(p0.x, p1.x, p2.x, p3.x, t);
    const double y = CCatmullRom::Interp(p0.y, p1.y, p2.y, p3.y, t);
    sum += Dist(px, py, x, y);
    px = x;
    py = y;
  }
  return sum;
}

double CStroke::DistanceBezier(int i, int steps) const {
  if (i < 1 || i + 2 >= Num()) return DistanceLinear(i);
  if (steps <= 0) return 0;
  const CVector2<double> v[4] = {{points[size_t(i - 1)].x, points[size_t(i - 1)].y},
                                 {points[size_t(i)].x, points[size_t(i)].y},
                                 {points[size_t(i + 1)].x, points[size_t(i + 1)].y},
                                 {points[size_t(i + 2)].x, points[size_t(i + 2)].y}};
  CBezier bx, by;
  PointsToBezier(&v[0], &v[1], &v[2], &v[3], &bx, &by, 0.2);
  return BezierLength(&bx, &by, steps);
}

double CStroke::SumDistance(const std::vector<CVector2<double>>& polyline) const {
  double sum = 0;
  for (size_t i = 1; i < polyline.size(); ++i) {
    sum += Dist(polyline[i - 1].x, polyline[i - 1].y, polyline[i].x, polyline[i].y);
  }
  return sum;
}

bool CStroke::GetInterpolate(int i, double t, CStrokePoint* out, double* length) const {
  return catmullRom ? GetInterpolateCatmullRom(i, t, out, length)
                    : GetInterpolateLinear(i, t, out, length);
}

bool CStroke::GetInterpolateLinear(int i, double t, CStrokePoint* out, double* length) const {
  const CStrokePoint& a = GetClampPos(i);
  const CStrokePoint& b = GetClampPos(i + 1);
  out->x = Lerp(a.x, b.x, t);
  out->y = Lerp(a.y, b.y, t);
  out->pressure = Lerp(a.pressure, b.pressure, t);
  InterpolateCommon(a, b, t, out);
  // This is the length of the whole segment and does not depend on t.
  if (length != nullptr) *length = Dist(a, b);
  return true;
}

bool CStroke::GetInterpolateCatmullRom(int i, double t, CStrokePoint* out, double* length) const {
  const CStrokePoint& p0 = GetClampPos(i - 1);
  const CStrokePoint& p1 = GetClampPos(i);
  const CStrokePoint& p2 = GetClampPos(i + 1);
  const CStrokePoint& p3 = GetClampPos(i + 2);
  out->x = CCatmullRom::Interp(p0.x, p1.x, p2.x, p3.x, t);
  out->y = CCatmullRom::Interp(p0.y, p1.y, p2.y, p3.y, t);
  out->pressure = CCatmullRom::Interp(p0.pressure, p1.pressure, p2.pressure, p3.pressure, t);
  InterpolateCommon(p1, p2, t, out);
  // For an end segment this is the straight distance, although the position above still comes from
  // the spline.
  if (length != nullptr) *length = DistanceCatmullRom(i, 4);
  return true;
}

bool CStroke::GetInterpolateBezier(int i, double t, CStrokePoint* out, double* length) const {
  const CStrokePoint& p0 = GetClampPos(i - 1);
  const CStrokePoint& p1 = GetClampPos(i);
  const CStrokePoint& p2 = GetClampPos(i + 1);
  const CStrokePoint& p3 = GetClampPos(i + 2);
  const CVector2<double> v[4] = {{p0.x, p0.y}, {p1.x, p1.y}, {p2.x, p2.y}, {p3.x, p3.y}};
  CBezier bx, by;
  PointsToBezier(&v[0], &v[1], &v[2], &v[3], &bx, &by, 0.2);
  out->x = bx.GetPos(t);
  out->y = by.GetPos(t);
  // Pressure is linear here, unlike in the Catmull-Rom version, so for t in 0..1 it stays between
  // the values of the two points.
  out->pressure = Lerp(p1.pressure, p2.pressure, t);
  InterpolateCommon(p1, p2, t, out);
  if (length != nullptr) *length = DistanceBezier(i, 4);
  return true;
}

void CStroke::ApplyPostProcess(const CStrokePP* pp) {
  const int n = Num();
  if (pp == nullptr || n < 2) return;
  const double L = Length();
  // L is a divisor below, so a stroke whose points all coincide is left as it was.
  if (L == 0) return;

  // The mean must be read before the loop scales the pressures, because it decides which
  // multiplier applies. M then becomes the peak after scaling.
  const double mul = AvePressure() < 0.75 ? pp->stylusMul : pp->fingerMul;
  double M = 0;
  for (CStrokePoint& p : points) {
    p.pressure *= mul;
    M = std::max(M, p.pressure);
  }

  // g of point j is the length up to point j - 1, so points 0 and 1 both sit at 0.
  if (n >= 5 && (pp->fadeInLen != 0 || pp->fadeOutLen != 0)) {
    // Strokes of fewer than five points skip this fade but still get the multiplier above and the
    // ink below.
    double before = 0, upTo = 0;
    for (int j = 0; j < n; ++j) {
      if (j >= 1) {
        // before trails upTo by one point. For five points 10 apart, before runs 0, 0, 10, 20, 30
        // and L is 40, so the last point is shaped at g 0.75.
        before = upTo;
        upTo += Dist(points[size_t(j - 1)], points[size_t(j)]);
      }
      // The fade replaces the recorded pressure instead of scaling it: a point with envelope 0.5
      // and M 0.8 gets 0.4, whatever it had before.
      points[size_t(j)].pressure = Clamp(pp->Envelope(before / L) * M, 0, 1);
    }
  }

  if (pp->inkPoolInLen != 0 || pp->inkPoolOutLen != 0) {
    // One draw for each end, made once per stroke, so all points of an end share the same amount
    // of added ink.
    const double u1 = FRand();
    const double u2 = FRand();
    const double aIn = pp->inkPoolInAdd + pp->inkPoolInRandom * u1;
    const double aOut = pp->inkPoolOutAdd + pp->inkPoolOutRandom * u2;
    const double lenIn = pp->inkPoolInLen * L;
    const double lenOut = pp->inkPoolOutLen * L;
    const auto s = [pp](double c) {
      // Both forms run from 0 to 1. The drop form is flat at both ends: c 0.25 gives about 0.16
      // instead of 0.25, while 0.5 stays 0.5.
      return pp->inkFunc == CStrokePP::INK_DROP ? (3 - 2 * c) * c * c : c;
    };
    double d = 0;
    for (int j = 0; j < n; ++j) {
      if (j >= 1) d += Dist(points[size_t(j - 1)], points[size_t(j)]);
      CStrokePoint& p = points[size_t(j)];
      // With L 200, inkPoolInLen 0.15 and aIn 0.3, lenIn is 30: the first point gains 0.3, a point
      // at 15 gains 0.15, and from 30 on nothing is added. A length of 0 fails the comparison, so
      // it is never a divisor. Where both zones overlap, a point gets both additions.
      if (d < lenIn) p.pressure += (1 - s(d / lenIn)) * aIn;
      if (d > L - lenOut) p.pressure += (1 - s((L - d) / lenOut)) * aOut;
    }
  }

  double top = 0;
  for (const CStrokePoint& p : points) top = std::max(top, p.pressure);
  // Added ink can push pressures above 1. Dividing all of them by the peak keeps their
  // proportions, which clamping would flatten: a peak of 1.2 becomes 1 and 0.6 becomes 0.5.
  if (top > 1.0) {
    for (CStrokePoint& p : points) p.pressure /= top;
  }
}

}  // namespace kelm
