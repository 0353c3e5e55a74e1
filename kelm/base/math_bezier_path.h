// A path of cubic Bezier segments grouped into subpaths, built PDF-style (m, l, c, v, y), from
// SVG path data, or from points as a smooth closed shape or open stroke; transformed and
// flattened into polylines.
#pragma once

#include <string>
#include <vector>

#include "kelm/base/math_bezier.h"
#include "kelm/base/rect.h"
#include "kelm/base/vector2.h"

namespace kelm {

class CBezierPath {
 public:
  using Points = std::vector<CVector2<double>>;

  // Upper bound of flattening steps per segment, so that absurd coordinates (read from a brush
  // file or a script) cannot ask for billions of points.
  static constexpr int kMaxSubdiv = 1 << 20;

  enum TSVGCommand {
    kSvgNone = 0,         // A, a and every letter not below
    kSvgMove = 1,         // M m: 2 numbers
    kSvgLine = 2,         // L l: 2
    kSvgHLine = 3,        // H h: 1
    kSvgVLine = 4,        // V v: 1
    kSvgCubic = 5,        // C c: 6
    kSvgSmoothCubic = 6,  // S s: 4
    kSvgQuad = 7,         // Q q: 4
    kSvgSmoothQuad = 8,   // T t: 2
    kSvgClose = 9,        // Z z: 0
  };

  CBezierPath() = default;

  // Building. Every appended segment starts at the current point; the first one after a move
  // (or on a new path) opens a subpath.
  void Clear();
  void SetM(double x, double y);
  void AddL(double x, double y);
  void AddC(double x1, double y1, double x2, double y2, double x, double y);
  void AddV(double x2, double y2, double x, double y);  // first control at the current point
  void AddY(double x1, double y1, double x, double y);  // second control at the end point
  void AddSide();                                       // an all-zero segment
  // Sets the segment count (new ones zero); the subpath markers stay as they are.
  void Resize(int n);
  // Closed smooth curve through pts (at least three), handles 0.35 * tension * chord long.
  void CreateShape(const Points& pts, double tension);
  // Open smooth curve through pts (at least two), handles 0.3 * tension * chord long.
  void CreateStroke(const Points& pts, double tension);

  // Queries.
  int Num() const { return static_cast<int>(x_.size()); }
  const CBezier* X(int i) const { return Valid(i) ? &x_[i] : nullptr; }
  const CBezier* Y(int i) const { return Valid(i) ? &y_[i] : nullptr; }
  CBezier* X(int i) { return Valid(i) ? &x_[i] : nullptr; }
  CBezier* Y(int i) { return Valid(i) ? &y_[i] : nullptr; }
  bool GetPos(int i, double t, double* x, double* y) const;
  double Length(int i, int steps) const;
  bool ManyPath() const;
  int SubdivNum(int i) const;
  void PushVertex(int i, Points& out) const;
  void ExportVertex(Points& out) const;
  void ExportVertex(std::vector<Points>& out) const;
  FRECT Rect() const;

  // State of the builder.
  const std::vector<int>& Markers() const { return markers_; }
  bool NewSubpath() const { return newPath_; }
  CVector2<double> SubpathStart() const { return {startX_, startY_}; }
  CVector2<double> Current() const { return {curX_, curY_}; }

  // Transforms, on the segments only (the subpath start and current point stay).
  void Move(double dx, double dy);
  void Mul(double sx, double sy);
  void Rotate(double angle);
  void MoveCenter();
  void Fit(double x, double y, double w, double h);

  // SVG path data. Replaces the path; true when every token was understood. Arcs and
  // exponents are not understood: the reading stops there, keeping the segments made so far.
  bool SVG_Path(const std::string& data);
  static void SVG_Parse(const std::string& data, std::vector<std::string>& tokens);
  static bool SVG_Command(const std::string& token, TSVGCommand& command, bool& relative);
  bool SVG_CheckNum(TSVGCommand command, bool relative, std::vector<double>& numbers);
  static bool IsAlphabet(char c);
  static bool IsNumber(char c, bool first, int& dots);

  void SVG_M(double x, double y);
  void SVG_m(double x, double y);
  void SVG_L(double x, double y);
  void SVG_l(double x, double y);
  void SVG_H(double x);
  void SVG_h(double x);
  void SVG_V(double y);
  void SVG_v(double y);
  void SVG_C(double x1, double y1, double x2, double y2, double x, double y);
  void SVG_c(double x1, double y1, double x2, double y2, double x, double y);
  void SVG_S(double x2, double y2, double x, double y);
  void SVG_s(double x2, double y2, double x, double y);
  void SVG_Q(double x1, double y1, double x, double y);
  void SVG_q(double x1, double y1, double x, double y);
  void SVG_T(double x, double y);
  void SVG_t(double x, double y);
  void SVG_Z();

 private:
  bool Valid(int i) const { return i >= 0 && i < Num(); }
  void Append(const CBezier& x, const CBezier& y);
  // The mirror of the last segment's second control point about the current point (the
  // current point itself when there is no segment), for S and T.
  CVector2<double> Reflection() const;

  bool newPath_ = true;
  double startX_ = 0, startY_ = 0;
  double curX_ = 0, curY_ = 0;
  std::vector<CBezier> x_;
  std::vector<CBezier> y_;
  std::vector<int> markers_;
};

}  // namespace kelm
