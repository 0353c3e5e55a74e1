// Stylus samples, strokes and stroke post-processing.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "kelm/base/math_catmull.h"
#include "kelm/base/random.h"
#include "kelm/stroke/stroke.h"

// Counts the allocations of the calling thread, so that a test can tell that a call made none.
namespace {
thread_local long gAllocations = 0;
}

void* operator new(std::size_t n) {
  ++gAllocations;
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
// The non-throwing form too (tiled images allocate tiles with it), so that every delete above
// frees memory this file's allocators gave out.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  ++gAllocations;
  return std::malloc(n == 0 ? 1 : n);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace kelm;

CStroke MakeStroke(std::initializer_list<CStrokePoint> pts, bool catmull = true) {
  CStroke s;
  s.catmullRom = catmull;
  for (const CStrokePoint& p : pts) s.Add(p);
  return s;
}

TEST(StrokePoint, ClampsStylusValuesButNotPosition) {
  struct C {
    CStrokePoint p;
    double pressure, altitude;
  } cases[] = {
      {CStrokePoint(1e9, -1e9, 1.7), 1.0, 1.0},
      {CStrokePoint(0, 0, -0.2), 0.0, 1.0},
      {CStrokePoint(0, 0, 0.5, -3, 7), 0.5, -1.0},
      {CStrokePoint(0, 0, CStylusParam(2.0), 9), 1.0, 1.0},
  };
  for (const C& c : cases) {
    EXPECT_EQ(c.p.pressure, c.pressure);
    EXPECT_EQ(c.p.altitude, c.altitude);
    EXPECT_EQ(c.p.azimuth, 0.25);
    EXPECT_EQ(c.p.speed, 0);
  }
  EXPECT_EQ(cases[0].p.x, 1e9);
  EXPECT_EQ(cases[2].p.time, 7u);
  // The stylus record itself keeps what it was given.
  EXPECT_EQ(CStylusParam(2.0).pressure, 2.0);
  CStrokePoint p;
  p.azimuth = 3;
  p.speed = -1;
  p.extra = 5;
  p.SetXYP(4, 5, 9);
  EXPECT_EQ(p.pressure, 1);
  EXPECT_EQ(p.azimuth, 1);
  EXPECT_EQ(p.speed, 0);
  EXPECT_EQ(p.extra, 1);
}

TEST(Stroke, SmoothingAveragesCoordinatesAndPressureAsSwitched) {
  // With correction 0 the points are the raw samples.
  CStroke raw;
  CStrokePoint out;
  raw.Add(CStrokePoint(3, 4, 0.2), out);
  raw.Add(CStrokePoint(9, 8, 0.6), out);
  EXPECT_EQ(raw.Data(1)->x, 9);
  EXPECT_EQ(out.pressure, 0.6);

  // Only the pressure is smoothed; the other fields stay the raw sample's.
  CStroke s;
  s.correction = 1;
  s.SetSmoothCoord(false);
  CStrokePoint a(0, 0, 0.2), b(10, 0, 0.6);
  b.altitude = 0.5;
  s.Add(a);
  s.Add(b, out);
  EXPECT_EQ(out.x, 10);
  EXPECT_NEAR(out.pressure, 0.4, 1e-12);
  EXPECT_EQ(out.altitude, 0.5);

  // After Clear the window starts afresh from the next sample.
  s.Clear();
  EXPECT_EQ(s.Num(), 0);
  s.Add(CStrokePoint(0, 0, 1.0), out);
  EXPECT_EQ(out.pressure, 1.0);
}

TEST(Stroke, CopyKeepsTargetSmoothing) {
  CStroke src = MakeStroke({CStrokePoint(1, 1, 1), CStrokePoint(2, 2, 1)});
  src.correction = 3;
  src.catmullRom = false;
  CStroke dst;
  dst.SetSmoothCoord(false);
  dst.smoothWindow.push_back(CStrokePoint(7, 7, 1));
  dst.Copy(&src);
  EXPECT_EQ(dst.Num(), 2);
  EXPECT_EQ(dst.correction, 3);
  EXPECT_FALSE(dst.catmullRom);
  EXPECT_FALSE(dst.smoothCoord);
  EXPECT_EQ(dst.smoothWindow.size(), 1u);
}

TEST(Stroke, Queries) {
  const CStroke empty;
  EXPECT_TRUE(std::isnan(empty.AvePressure()));
  EXPECT_EQ(empty.MaxPressure(), 0);
  EXPECT_EQ(empty.Length(), 0);
  EXPECT_EQ(empty.NearestIndex({0, 0}), -1);
  EXPECT_EQ(empty.LastPoint().pressure, 1.0);

  const CStroke s = MakeStroke({CStrokePoint(0, 0, 0.2), CStrokePoint(3, 4, 0.8), CStrokePoint(6, 0, 0.5)});
  EXPECT_EQ(s.Length(), 10);
  EXPECT_NEAR(s.AvePressure(), 0.5, 1e-12);
  EXPECT_EQ(s.MaxPressure(), 0.8);
  EXPECT_EQ(s.DistanceLinear(0), 5);
  EXPECT_EQ(s.DistanceLinear(7), 0);  // both ends clamp to the last point
  EXPECT_EQ(s.GetClampPos(-4).x, 0);
  EXPECT_EQ(s.GetClampPosP(9)->x, 6);
  EXPECT_EQ(s.LastPoint().x, 6);
  // (0, 0) and (6, 0) are both 3 away from (3, 0): the lower index wins.
  EXPECT_EQ(s.NearestIndex({3, 0}), 0);
  EXPECT_EQ(s.NearestIndex({5, 1}), 2);
  EXPECT_EQ(s.SumDistance({{0, 0}, {3, 4}, {3, 5}}), 6);
  EXPECT_EQ(s.SumDistance({{1, 1}}), 0);
}

// The neighbours of the first and the last segment repeat the end point; anything read out of
// range would move these values.
TEST(Stroke, CatmullRomAtBothEndsMatchesClosedForm) {
  const CStroke s = MakeStroke({CStrokePoint(0, 0, 0.1), CStrokePoint(10, 5, 0.9),
                                CStrokePoint(20, -5, 0.3), CStrokePoint(35, 0, 1.0)});
  const int last = s.Num() - 2;
  const struct {
    int i;
    int p0, p1, p2, p3;
  } segs[] = {{0, 0, 0, 1, 2}, {1, 0, 1, 2, 3}, {last, 1, 2, 3, 3}};
  for (const auto& g : segs) {
    for (double t : {0.0, 0.3, 0.75, 1.0}) {
      CStrokePoint out;
      out.extra = 0.42;
      double len = -1;
      ASSERT_TRUE(s.GetInterpolate(g.i, t, &out, &len));
      const CStrokePoint *a = s.Data(g.p0), *b = s.Data(g.p1), *c = s.Data(g.p2), *d = s.Data(g.p3);
      // p1 + m1 t + (3 p2 - 3 p1 - 2 m1 - m2) t^2 + (2 p1 - 2 p2 + m1 + m2) t^3
      const auto cr = [t](double p0, double p1, double p2, double p3) {
        const double m1 = (p2 - p0) / 2, m2 = (p3 - p1) / 2;
        return p1 + m1 * t + (3 * p2 - 3 * p1 - 2 * m1 - m2) * t * t +
               (2 * p1 - 2 * p2 + m1 + m2) * t * t * t;
      };
      EXPECT_NEAR(out.x, cr(a->x, b->x, c->x, d->x), 1e-9) << g.i << " " << t;
      EXPECT_NEAR(out.y, cr(a->y, b->y, c->y, d->y), 1e-9) << g.i << " " << t;
      EXPECT_NEAR(out.pressure, cr(a->pressure, b->pressure, c->pressure, d->pressure), 1e-9);
      EXPECT_EQ(out.extra, 0.42);
      // End segments measure straight; inner ones along five samples of the curve.
      if (g.i == 1) {
        double sum = 0;
        for (int k = 1; k <= 4; ++k) {
          const double t0 = (k - 1) / 4.0, t1 = k / 4.0;
          const double x0 = CCatmullRom::Interp(a->x, b->x, c->x, d->x, t0);
          const double y0 = CCatmullRom::Interp(a->y, b->y, c->y, d->y, t0);
          const double x1 = CCatmullRom::Interp(a->x, b->x, c->x, d->x, t1);
          const double y1 = CCatmullRom::Interp(a->y, b->y, c->y, d->y, t1);
          sum += std::hypot(x1 - x0, y1 - y0);
        }
        EXPECT_NEAR(len, sum, 1e-9);
      } else {
        EXPECT_EQ(len, s.DistanceLinear(g.i));
      }
    }
  }
  // Pressure is not clamped: an overshooting curve leaves 0..1.
  const CStroke sharp = MakeStroke({CStrokePoint(0, 0, 0.0), CStrokePoint(1, 0, 1.0),
                                    CStrokePoint(2, 0, 1.0), CStrokePoint(3, 0, 0.0)});
  CStrokePoint out;
  sharp.GetInterpolate(1, 0.5, &out, nullptr);
  EXPECT_GT(out.pressure, 1.0);
  EXPECT_EQ(sharp.DistanceCatmullRom(1, -1), 0);
}

TEST(Stroke, LinearAndBezierInterpolation) {
  CStrokePoint a(0, 0, 0.2), b(10, 20, 0.6);
  a.time = 100;
  b.time = 103;
  a.azimuth = 0.9;
  b.azimuth = 0.1;
  a.speed = 0.5;
  const CStroke s = MakeStroke({a, b}, false);
  CStrokePoint out;
  double len = 0;
  s.GetInterpolate(0, 0.5, &out, &len);
  EXPECT_EQ(out.x, 5);
  EXPECT_EQ(out.y, 10);
  EXPECT_NEAR(out.pressure, 0.4, 1e-12);
  EXPECT_NEAR(out.azimuth, 0.0, 1e-12);
  EXPECT_EQ(out.speed, 0.25);
  EXPECT_EQ(out.time, 101u);  // 100 + trunc(3 * 0.5)
  EXPECT_NEAR(len, std::hypot(10, 20), 1e-12);

  // Times that run backwards wrap as unsigned and must not overflow the conversion.
  CStrokePoint c = a;
  c.time = 50;
  const CStroke back = MakeStroke({a, c}, false);
  back.GetInterpolate(0, 1.0, &out, nullptr);
  EXPECT_EQ(out.time, 50u);

  // Bezier: handles 0.2 of the neighbour chords, linear pressure.
  const CStroke q = MakeStroke({CStrokePoint(0, 0, 0.0), CStrokePoint(10, 0, 0.2),
                                CStrokePoint(20, 10, 0.4), CStrokePoint(30, 10, 1.0)});
  q.GetInterpolateBezier(1, 0.5, &out, &len);
  // b0 = 10, b1 = 10 + 0.2 * 20, b2 = 20 - 0.2 * 20, b3 = 20 at t = 0.5.
  EXPECT_NEAR(out.x, (10 + 3 * 14 + 3 * 16 + 20) / 8.0, 1e-12);
  EXPECT_NEAR(out.pressure, 0.3, 1e-12);
  EXPECT_NEAR(len, q.DistanceBezier(1, 4), 1e-12);
  EXPECT_GT(len, std::hypot(10, 10));
}

TEST(Stroke, AddAndInterpolateDoNotAllocatePerCall) {
  CStroke s;
  s.correction = 4;
  const long before = gAllocations;
  for (int i = 0; i < 4096; ++i) s.Add(CStrokePoint(i, i % 7, 0.5));
  // Only the two lists grow, geometrically.
  EXPECT_LT(gAllocations - before, 40);
  CStrokePoint out;
  double len;
  const long mid = gAllocations;
  for (int i = 0; i < 4095; ++i) {
    s.GetInterpolate(i, 0.5, &out, &len);
    s.GetInterpolateLinear(i, 0.5, &out, &len);
    s.GetInterpolateBezier(i, 0.5, &out, &len);
  }
  EXPECT_EQ(gAllocations, mid);
}

TEST(StrokePP, PresetsAndKeywords) {
  struct P {
    void (CStrokePP::*set)();
    double v[11];
    CStrokePP::TFadeFunction fade;
    CStrokePP::TInkFunction ink;
  } presets[] = {
      {&CStrokePP::SetFadeInOutPreset, {1, 1, 0.5, 0.5, 0, 0, 0, 0, 0, 0}, CStrokePP::FADE_SMOOTH, CStrokePP::INK_DROP},
      {&CStrokePP::SetInkPoolPreset, {0.8, 0.6, 0, 0, 0.15, 0.3, 0, 0.15, 0.3, 0}, CStrokePP::FADE_SMOOTH, CStrokePP::INK_DROP},
      {&CStrokePP::SetDrawingLetterPreset, {0.8, 0.6, 0, 0, 0.75, 0.4, 0, 0.15, 0.2, 0}, CStrokePP::FADE_SMOOTH, CStrokePP::INK_LINEAR},
  };
  for (const P& p : presets) {
    CStrokePP pp;
    pp.enabled = true;
    pp.inkFunc = CStrokePP::TInkFunction(7);
    (pp.*p.set)();
    const double got[] = {pp.stylusMul, pp.fingerMul, pp.fadeInLen, pp.fadeOutLen,
                          pp.inkPoolInLen, pp.inkPoolInAdd, pp.inkPoolInRandom,
                          pp.inkPoolOutLen, pp.inkPoolOutAdd, pp.inkPoolOutRandom};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(got[i], p.v[i]) << i;
    EXPECT_EQ(pp.fadeFunc, p.fade);
    EXPECT_EQ(pp.inkFunc, p.ink);
    EXPECT_TRUE(pp.enabled);
  }
  CStrokePP pp;
  pp.SetInkPoolPreset();
  pp.enabled = true;
  pp.Clear();
  EXPECT_TRUE(pp.enabled);
  EXPECT_EQ(pp.stylusMul, 1);
  EXPECT_EQ(pp.fadeInLen, 0);
  EXPECT_EQ(pp.inkPoolInAdd, 0);

  EXPECT_EQ(CStrokePP::Str2FadeFunction(CStrokePP::FadeFunction2Str(CStrokePP::FADE_SMOOTH)), CStrokePP::FADE_SMOOTH);
  EXPECT_EQ(CStrokePP::Str2FadeFunction(CStrokePP::FadeFunction2Str(CStrokePP::FADE_LINEAR)), CStrokePP::FADE_LINEAR);
  EXPECT_EQ(CStrokePP::Str2InkFunction(CStrokePP::InkFunction2Str(CStrokePP::INK_DROP)), CStrokePP::INK_DROP);
  EXPECT_EQ(CStrokePP::Str2InkFunction(CStrokePP::InkFunction2Str(CStrokePP::INK_LINEAR)), CStrokePP::INK_LINEAR);
  EXPECT_EQ(CStrokePP::Str2FadeFunction("Smooth"), CStrokePP::FADE_LINEAR);
  EXPECT_EQ(CStrokePP::Str2InkFunction("Drop"), CStrokePP::INK_LINEAR);
  EXPECT_EQ(CStrokePP::FadeFunction2Str(CStrokePP::TFadeFunction(7)), "linear");
  EXPECT_EQ(CStrokePP::InkFunction2Str(CStrokePP::TInkFunction(7)), "linear");
}

// Post-processing of a straight stroke along x, so that every polyline length is exact.
CStroke Line(std::initializer_list<double> pressures) {
  CStroke s;
  double x = 0;
  for (double p : pressures) {
    s.Add(CStrokePoint(x, 0, p));
    x += 10;
  }
  return s;
}

std::vector<double> Pressures(const CStroke& s) {
  std::vector<double> v;
  for (int i = 0; i < s.Num(); ++i) v.push_back(s.Data(i)->pressure);
  return v;
}

TEST(StrokePP, MultiplierFadeAndInkPool) {
  CStrokePP pp;
  pp.Clear();
  pp.SetMul(0.5, 0.25);
  // Average below 0.75 takes stylusMul; exactly 0.75 takes fingerMul.
  CStroke a = Line({0.5, 0.5, 0.5});
  a.ApplyPostProcess(&pp);
  EXPECT_EQ(Pressures(a), (std::vector<double>{0.25, 0.25, 0.25}));
  CStroke b = Line({0.75, 0.75});
  b.ApplyPostProcess(&pp);
  EXPECT_EQ(Pressures(b), (std::vector<double>{0.1875, 0.1875}));

  // Fade on five points: g = 0, 0, 0.25, 0.5, 0.75 of a 40-long stroke; linear, 0.5 each way.
  CStrokePP fade;
  fade.Clear();
  fade.SetFadeInOut(0.5, 0.5, CStrokePP::FADE_LINEAR);
  CStroke f = Line({0.2, 0.8, 0.4, 0.4, 0.4});
  f.ApplyPostProcess(&fade);
  const std::vector<double> pf = Pressures(f);
  const double expect[] = {0, 0, 0.5 * 0.8, 1.0 * 0.8, 0.5 * 0.8};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(pf[size_t(i)], expect[i], 1e-12) << i;

  // Four points: multiplier and ink pool apply, the fade does not.
  CStrokePP ink;
  ink.Clear();
  ink.SetFadeInOut(0.5, 0.5, CStrokePP::FADE_LINEAR);
  ink.SetInkPool(0.5, 0.2, 0.1, 0.5, 0.4, 0.3, CStrokePP::INK_DROP);
  NRandSeed(1234);
  const double u1 = FRand(), u2 = FRand();
  NRandSeed(1234);
  CStroke k = Line({0.1, 0.1, 0.1, 0.1});
  k.ApplyPostProcess(&ink);
  const double L = 30, aIn = 0.2 + 0.1 * u1, aOut = 0.4 + 0.3 * u2;
  const auto s = [](double c) { return (3 - 2 * c) * c * c; };
  const std::vector<double> pk = Pressures(k);
  for (int j = 0; j < 4; ++j) {
    const double d = 10.0 * j;
    double p = 0.1;
    if (d < 15) p += (1 - s(d / 15)) * aIn;
    if (d > L - 15) p += (1 - s((L - d) / 15)) * aOut;
    EXPECT_NEAR(pk[size_t(j)], p, 1e-12) << j;
  }

  // Normalisation divides by the largest pressure once it passes 1.
  CStrokePP big;
  big.Clear();
  big.SetMul(4, 4);
  CStroke n = Line({0.5, 0.25});
  n.ApplyPostProcess(&big);
  EXPECT_EQ(Pressures(n), (std::vector<double>{1.0, 0.5}));

  // Fewer than two points, or no length, change nothing.
  CStroke same;
  same.Add(CStrokePoint(5, 5, 0.3));
  same.Add(CStrokePoint(5, 5, 0.3));
  same.ApplyPostProcess(&big);
  EXPECT_EQ(Pressures(same), (std::vector<double>{0.3, 0.3}));
}

}  // namespace
