// Soft circular dabs weight each pixel by its distance from the dab's centre. The falloff curves
// are evaluated once per table entry, never per pixel: a pixel at squared distance D2 from the
// centre reads entry steps * D2 / r2 (integer arithmetic) of the table.
#pragma once

#include <cstdint>

namespace kelm {

class CDistanceTable {
 public:
  // Narrow falloff at normalised distance d (0 centre, 1 rim); negative past the rim.
  static double Gauss(double d, double power);
  // Wide falloff, the same shape with a larger spread.
  static double Gauss2(double d, double power);
  // A block of TableCount(r) weights in 0..scale allocated with malloc, or null when r is not a
  // number or above kMaxRadius; the caller releases it with free().
  // kind 0: Gauss, 1: Gauss2, other: linear ramp.
  static uint64_t* CreateGaussTable(double r, int scale, int kind, double power);
  // trunc((max(0.25, r) + 5) * 4), for r up to kMaxRadius.
  static int64_t TableCount(double r);

  // Largest radius whose square still fits the int32 the kernels compare distances with.
  static constexpr double kMaxRadius = 46340.0;
};

// The falloff table of one dab with its centre and radius. Row kernels read the integer centre,
// radiusInt, radiusSq and the table.
class CAirBrushTable {
 public:
  CAirBrushTable() = default;
  CAirBrushTable(const CAirBrushTable&) = delete;
  CAirBrushTable& operator=(const CAirBrushTable&) = delete;
  ~CAirBrushTable() { Clear(); }

  // Builds the table for radius r (full weight scale, curve kind, power); the previous table is
  // released first. A refused radius leaves no table (kernels then apply no falloff).
  void Create(double r, int scale, int kind, double power);
  void SetCenter(double x, double y);
  // Releases the table and resets the fields (steps stays as it was).
  void Clear();

  double centerX = 0.0, centerY = 0.0;
  int32_t centerIX = 0, centerIY = 0;
  double radius = 1.0;
  int32_t radiusInt = 1;
  int32_t radiusSq = 1;
  uint64_t* table = nullptr;
  int32_t count = 0;  // entries of the table (0 without one)
  int32_t steps = 0;
  double power = 1.0;
};

}  // namespace kelm
