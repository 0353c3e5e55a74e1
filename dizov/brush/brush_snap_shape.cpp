// Snapping single points to the canvas shape. The ruler model sits below the model's grid
// settings, so these members of CDizovAlign are defined here, where both are seen.
#include <cmath>

#include "dizov/brush/brush_engine_link.h"
#include "dizov/model/dizov_grid.h"
#include "kelm/base/numeric.h"
#include "kelm/stroke/dizov_align.h"

namespace kelm {

// Each enabled unit snaps the original x and y and overwrites the result, so with several enabled
// the last one tested wins. With none, the outputs stay as the caller set them.
void CDizovAlign::SnapGrid(const CDizovGrid* grid, double zoom, int width, int height, int dpi,
                           double x, double y, double* outX, double* outY) const {
  if (grid == nullptr) return;
  auto snap = [&](double sx, double sy) {
    *outX = SnapPx(x, sx, false);
    *outY = SnapPx(y, sy, false);
  };
  // A cell of 32 pixels with 4 subdivisions snaps every 8. The test also keeps the division away
  // from zero.
  if (grid->UnitPixel() && grid->Subdiv() > 0) {
    snap(double(grid->PixelX()) / grid->Subdiv(), double(grid->PixelY()) / grid->Subdiv());
  }
  if (grid->UnitCm()) {
    // While the fine grid is shown at this zoom, a cell of 1 cm snaps every 0.1 cm.
    const double f = grid->ShowMiliGrid(zoom, dpi) ? 0.1 : 1.0;
    snap(Cm2Pixel(grid->CmX() * f, dpi), Cm2Pixel(grid->CmY() * f, dpi));
  }
  if (grid->UnitMm()) snap(Mm2Pixel(grid->MmX(), dpi), Mm2Pixel(grid->MmY(), dpi));
  if (grid->UnitDiv() && grid->DivX() > 0 && grid->DivY() > 0) {
    snap(double(width) / grid->DivX(), double(height) / grid->DivY());
  }
}

void CDizovAlign::SnapShape(const CDizovGrid* grid, double zoom, int width, int height, int dpi,
                            double x, double y, double* outX, double* outY) const {
  // Without a grid object the outputs are left untouched, even for the centimetre and millimetre
  // shapes.
  if (grid == nullptr) return;
  *outX = std::floor(x + 0.5);
  *outY = std::floor(y + 0.5);
  // Whole pixels are the default set above. Grid steps can be fractional (1000 pixels in 3 parts),
  // so the grid result is rounded again.
  if (ShapeGrid() && grid->Enabled()) {
    SnapGrid(grid, zoom, width, height, dpi, x, y, outX, outY);
    *outX = std::floor(*outX + 0.5);
    *outY = std::floor(*outY + 0.5);
  } else if (ShapeCm() || ShapeMm()) {
    const double step = Cm2Pixel(ShapeCm() ? 1.0 : 0.1, dpi);
    *outX = SnapPx(x, step, true);
    *outY = SnapPx(y, step, true);
  }
}

void CDizovBrushEngineLink::SnapShape(const CDizovAlign* align, const CDizovGrid* grid,
                                      double scale, int width, int height, int dpi, double x,
                                      double y, double* outX, double* outY) {
  *outX = x;
  *outY = y;
  // The outputs already hold x and y, so a missing ruler or grid returns the point unchanged.
  if (align != nullptr) align->SnapShape(grid, scale, width, height, dpi, x, y, outX, outY);
}

bool CDizovBrushEngineLink::Brush3D(const CDizovAlign* align) const {
  return align != nullptr && align->Brush3D();
}

}  // namespace kelm
