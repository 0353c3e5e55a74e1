// The canvas grid settings shared by every document: shown or not, unit, spacing per unit,
// subdivisions and the pixel grid at high zoom. Setters keep each spacing in its range.
#pragma once

#include <cstdint>

#include "kelm/base/relaxed.h"

namespace kelm {

class CDizovGrid {
 public:
  enum TUnit : int32_t { UNIT_PIXEL = 0, UNIT_CM = 1, UNIT_MM = 2, UNIT_DIV = 3, UNIT_INCH = 4 };

  static constexpr int kPixelMin = 5, kPixelMax = 1000;
  static constexpr double kCmMin = 0.1, kCmMax = 100;
  static constexpr double kMmMin = 1, kMmMax = 1000;
  static constexpr double kInchMin = 0.1, kInchMax = 100;
  static constexpr int kDivMin = 1, kDivMax = 100;
  static constexpr int kSubdivMin = 1, kSubdivMax = 10;

  CDizovGrid() = default;

  bool Enabled() const { return enabled; }
  TUnit Unit() const { return unit; }
  int PixelX() const { return pixelX; }
  int PixelY() const { return pixelY; }
  double CmX() const { return cmX; }
  double CmY() const { return cmY; }
  double MmX() const { return mmX; }
  double MmY() const { return mmY; }
  double InchX() const { return inchX; }
  double InchY() const { return inchY; }
  int DivX() const { return divX; }
  int DivY() const { return divY; }
  int Subdiv() const { return subdiv; }
  bool PixelGrid() const { return pixelGrid; }
  int PixelGridUnit() const { return pixelGridUnit; }
  double PixelGridZoom() const { return pixelGridZoom; }
  bool UnitPixel() const { return unit == UNIT_PIXEL; }
  bool UnitCm() const { return unit == UNIT_CM; }
  bool UnitMm() const { return unit == UNIT_MM; }
  bool UnitDiv() const { return unit == UNIT_DIV; }
  bool UnitInch() const { return unit == UNIT_INCH; }

  void SetEnabled(bool on) { enabled = on; }
  void SetUnit(TUnit u) { unit = u; }
  void SetPixelGrid(bool on) { pixelGrid = on; }
  void SetPixelGridUnit(int n) { pixelGridUnit = n; }
  void SetPixelGridZoom(double z) { pixelGridZoom = z; }

  // Unit and spacing together.
  void SetGridPixel(int x, int y);
  void SetGridCm(double x, double y);
  void SetGridMm(double x, double y);
  void SetGridDiv(int x, int y);
  void SetGridInch(double x, double y);

  // One spacing; the unit stays.
  void SetPixelX(int v);
  void SetPixelY(int v);
  void SetCmX(double v);
  void SetCmY(double v);
  void SetMmX(double v);
  void SetMmY(double v);
  void SetInchX(double v);
  void SetInchY(double v);
  void SetDivX(int v);
  void SetDivY(int v);
  void SetSubdiv(int v);

  // A centimetre grid of 1 x 1 cm spanning at least 100 screen pixels at this zoom and dpi: the
  // view then adds millimetre lines.
  bool ShowMiliGrid(double zoom, int dpi) const;

  CRelaxed<TUnit> unit{UNIT_CM};
  CRelaxed<bool> enabled{true};
  CRelaxed<int32_t> pixelX{100}, pixelY{100};
  CRelaxed<double> cmX{1.0}, cmY{1.0};
  CRelaxed<double> mmX{10.0}, mmY{10.0};
  CRelaxed<double> inchX{1.0}, inchY{1.0};
  CRelaxed<int32_t> divX{2}, divY{2};
  CRelaxed<int32_t> subdiv{1};
  CRelaxed<bool> pixelGrid{true};
  CRelaxed<int32_t> pixelGridUnit{8};
  CRelaxed<double> pixelGridZoom{6.0};
};

}  // namespace kelm
