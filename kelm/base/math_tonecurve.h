// The tone curve: control points in the unit square from (0, 0) to (1, 1), joined by a
// Catmull-Rom curve and turned into lookup tables of 256 or 65536 output levels.
#pragma once

#include <memory>
#include <vector>

#include "kelm/base/vector2.h"

namespace kelm {

class CInputOutputCurve {
 public:
  using Points = std::vector<CVector2<double>>;

  CInputOutputCurve() { Clear(); }
  // Copies share the samples; no move, so no curve is ever left without them.
  CInputOutputCurve(const CInputOutputCurve&) = default;
  CInputOutputCurve& operator=(const CInputOutputCurve&) = default;

  // Back to the identity (0, 0), (1, 1).
  void Clear();
  // The control points become pts clamped into the unit square (the identity for fewer than
  // two points).
  void Clear(const Points& pts);
  // Sets the identity flag and rebuilds the sampled curve.
  void Edit();
  // Rebuilds the sampled curve from the current identity flag.
  void UpdateP2();
  // Clamps every control point into the unit square; no rebuild.
  void ForcePoints();
  void Invert();
  // Set and Add store the values as given; the caller keeps x increasing inside [0, 1].
  // Indices outside the list change nothing.
  void Set(double x, double y, int i);
  void Add(double x, double y, int i);  // before point i; i == count appends
  bool CanRemove(int i) const { return i > 0 && i < Count() - 1; }
  void Remove(int i);  // only points CanRemove accepts

  double VertexDistance(double x, double y, int* i) const;
  double LineDistance(double x, double y, int* i) const;

  void GetCurve8(std::vector<double>& table) const { GetCurve(table, 256); }
  void GetCurve16(std::vector<double>& table) const { GetCurve(table, 65536); }

  bool IsIdentity() const { return identity_; }
  int Count() const { return static_cast<int>(points_.size()); }
  const Points& ControlPoints() const { return points_; }
  const Points& SampledCurve() const { return *curve_; }

 private:
  void GetCurve(std::vector<double>& table, int n) const;

  bool identity_ = true;
  // Shared between copies: a brush record holds dozens of curves, most on the same two lines.
  std::shared_ptr<const Points> curve_;
  Points points_;
};

}  // namespace kelm
