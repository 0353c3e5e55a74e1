// Pen input on its way to the brush engine: the stylus values of one sample, the samples of one
// stroke (smoothed as they arrive, interpolated between for each dab), and the settings that
// reshape the pressures of a finished stroke.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kelm/base/vector2.h"

namespace kelm {

struct CStylusParam {
  double pressure = 1.0;  // 0..1
  double altitude = 1.0;  // -1..1; 1 stands perpendicular to the tablet
  double azimuth = 0.25;  // 0..1, one full turn = 1
  double extra = 0;       // 0..1; no input fills it, it only travels

  CStylusParam() = default;
  // Stores the pressure as given.
  explicit CStylusParam(double p) : pressure(p) {}

  void Init() { *this = CStylusParam(); }
  void Force();
  // From a to b at t along the shorter way round the circle.
  static double AzimuthInterpolate(double a, double b, double t);
};

struct CStrokePoint {
  double x = 0;  // canvas pixels; never clamped
  double y = 0;
  double pressure = 1.0;  // 0..1
  double altitude = 1.0;  // -1..1
  double azimuth = 0.25;  // 0..1
  double extra = 0;       // 0..1
  uint64_t time = 0;      // millisecond tick
  double speed = 0;       // 0..1

  CStrokePoint() = default;
  // Stylus values clamped into range; speed 0.
  CStrokePoint(double x, double y, const CStylusParam& stylus, uint64_t time);
  CStrokePoint(double x, double y, double pressure, double altitude, uint64_t time);
  CStrokePoint(double x, double y, double pressure);

  void Force();
  void SetXYP(double x, double y, double pressure);
  bool SamePos(const CStrokePoint& o) const { return x == o.x && y == o.y; }
};

class CStrokePP {
 public:
  enum TFadeFunction : int32_t { FADE_LINEAR = 0, FADE_SMOOTH = 1 };
  enum TInkFunction : int32_t { INK_LINEAR = 0, INK_DROP = 1 };

  bool enabled = false;
  double stylusMul = 1.0;  // average pressure below 0.75
  double fingerMul = 1.0;  // average pressure 0.75 or more
  double fadeInLen = 0.5;  // fractions of the stroke's length
  double fadeOutLen = 0.5;
  TFadeFunction fadeFunc = FADE_SMOOTH;
  double inkPoolInLen = 0;
  double inkPoolInAdd = 0;
  double inkPoolInRandom = 0;
  double inkPoolOutLen = 0;
  double inkPoolOutAdd = 0;
  double inkPoolOutRandom = 0;
  TInkFunction inkFunc = INK_DROP;

  // Everything but enabled.
  void Clear();
  void SetMul(double stylus, double finger) { stylusMul = stylus, fingerMul = finger; }
  // Both lengths clamped to 0..1 and scaled down together when their sum passes 1.
  void SetFadeInOut(double in, double out, TFadeFunction func);
  void SetInkPool(double inLen, double inAdd, double inRandom, double outLen, double outAdd,
                  double outRandom, TInkFunction func);
  void SetFadeInOutPreset();
  void SetInkPoolPreset();
  void SetDrawingLetterPreset();

  // The fade envelope at position g (0..1 along the stroke) times scale, clamped to 0..1.
  double GetFade(double g, double scale) const;
  double Envelope(double g) const;

  static std::string FadeFunction2Str(TFadeFunction f);
  static TFadeFunction Str2FadeFunction(const std::string& s);
  static std::string InkFunction2Str(TInkFunction f);
  static TInkFunction Str2InkFunction(const std::string& s);
};

class CStroke {
 public:
  CStroke() = default;

  // points, catmullRom and correction; the smoothing window and flags stay.
  void Copy(const CStroke* other);

  // Smooths p over the correction window, appends it and copies the stored point to out.
  bool Add(CStrokePoint p, CStrokePoint& out);
  bool Add(CStrokePoint p);
  void Clear();

  int Num() const { return int(points.size()); }
  CStrokePoint* Data() { return points.data(); }
  const CStrokePoint* Data() const { return points.data(); }
  CStrokePoint* Data(int i) { return &points[size_t(i)]; }
  const CStrokePoint* Data(int i) const { return &points[size_t(i)]; }
  // Point i with i clamped to 0..Num() - 1; the stroke must not be empty.
  const CStrokePoint& GetClampPos(int i) const { return *GetClampPosP(i); }
  CStrokePoint* GetClampPosP(int i) { return &points[size_t(ClampIndex(i))]; }
  const CStrokePoint* GetClampPosP(int i) const { return &points[size_t(ClampIndex(i))]; }
  CStrokePoint LastPoint() const { return points.empty() ? CStrokePoint() : points.back(); }
  int NearestIndex(const CVector2<double>& pos) const;

  double Length() const;
  // NaN for an empty stroke (0 / 0).
  double AvePressure() const;
  double MaxPressure() const;
  double DistanceLinear(int i) const;
  double DistanceCatmullRom(int i, int steps) const;
  double DistanceBezier(int i, int steps) const;
  double SumDistance(const std::vector<CVector2<double>>& polyline) const;

  // The point at fraction t between points i and i + 1 (neighbours clamped into the stroke),
  // along Catmull-Rom or straight lines as catmullRom says, and the segment's length. extra is
  // left as out had it. The stroke must not be empty. Always true.
  bool GetInterpolate(int i, double t, CStrokePoint* out, double* length) const;
  bool GetInterpolateLinear(int i, double t, CStrokePoint* out, double* length) const;
  bool GetInterpolateCatmullRom(int i, double t, CStrokePoint* out, double* length) const;
  bool GetInterpolateBezier(int i, double t, CStrokePoint* out, double* length) const;

  void ApplyPostProcess(const CStrokePP* pp);

  void SetSmoothCoord(bool on) { smoothCoord = on; }
  void SetSmoothPressure(bool on) { smoothPressure = on; }

  std::vector<CStrokePoint> smoothWindow;  // the latest raw samples
  int32_t correction = 0;                  // earlier samples averaged with each new one
  std::vector<CStrokePoint> points;
  bool catmullRom = true;
  bool smoothCoord = true;
  bool smoothPressure = true;

 private:
  int ClampIndex(int i) const { return i < 0 ? 0 : (i >= Num() ? Num() - 1 : i); }
};

}  // namespace kelm
