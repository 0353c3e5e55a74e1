/*
 * Stores the grid spacing with a separate pair of values for each unit, so changing the unit keeps
 * the spacings of the others. The SetGrid methods choose a unit and pass both values through the
 * single setters, which clamp them.
 */
#include "dizov/model/dizov_grid.h"

#include <algorithm>

#include "kelm/base/numeric.h"

namespace kelm {

void CDizovGrid::SetGridPixel(int x, int y) {
  unit = UNIT_PIXEL;
  SetPixelX(x);
  SetPixelY(y);
}
void CDizovGrid::SetGridCm(double x, double y) {
  unit = UNIT_CM;
  SetCmX(x);
  SetCmY(y);
}
void CDizovGrid::SetGridMm(double x, double y) {
  unit = UNIT_MM;
  SetMmX(x);
  SetMmY(y);
}
void CDizovGrid::SetGridDiv(int x, int y) {
  unit = UNIT_DIV;
  SetDivX(x);
  SetDivY(y);
}
void CDizovGrid::SetGridInch(double x, double y) {
  unit = UNIT_INCH;
  SetInchX(x);
  SetInchY(y);
}

// Out-of-range values are moved to the nearest limit, not refused: 3 becomes 5 and 2000 becomes
// 1000.
void CDizovGrid::SetPixelX(int v) { pixelX = std::clamp(v, kPixelMin, kPixelMax); }
void CDizovGrid::SetPixelY(int v) { pixelY = std::clamp(v, kPixelMin, kPixelMax); }
void CDizovGrid::SetCmX(double v) { cmX = std::clamp(v, kCmMin, kCmMax); }
void CDizovGrid::SetCmY(double v) { cmY = std::clamp(v, kCmMin, kCmMax); }
void CDizovGrid::SetMmX(double v) { mmX = std::clamp(v, kMmMin, kMmMax); }
void CDizovGrid::SetMmY(double v) { mmY = std::clamp(v, kMmMin, kMmMax); }
void CDizovGrid::SetInchX(double v) { inchX = std::clamp(v, kInchMin, kInchMax); }
void CDizovGrid::SetInchY(double v) { inchY = std::clamp(v, kInchMin, kInchMax); }
void CDizovGrid::SetDivX(int v) { divX = std::clamp(v, kDivMin, kDivMax); }
void CDizovGrid::SetDivY(int v) { divY = std::clamp(v, kDivMin, kDivMax); }
void CDizovGrid::SetSubdiv(int v) { subdiv = std::clamp(v, kSubdivMin, kSubdivMax); }

bool CDizovGrid::ShowMiliGrid(double zoom, int dpi) const {
  const double x = cmX, y = cmY;
  // Exact comparison is fine here, as 1.0 has an exact double form and clamping leaves it
  // unchanged.
  if (x != 1.0 || y != 1.0) return false;
  // At 100 screen pixels per centimetre, millimetre lines stand 10 apart. At 600 dpi a centimetre
  // is about 236 pixels, so zoom 0.5 passes with 118 and 0.4 fails with 94.
  return Cm2Pixel(std::min(x, y), dpi) * zoom >= 100.0;
}

}  // namespace kelm
