/*
 * Straightens dragged lines and fills the records for mask display and filter preview, keeping no
 * state of its own. The snapping calls all end in SnapStraightClient, with image points converted
 * to client coordinates and back around it. The view is used without a null check once snapping is
 * on.
 */
#include "dizov/view/view_snap.h"

#include <cmath>

#include "dizov/engine/engine.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/select.h"
#include "dizov/view/view.h"
#include "dizov/view/view_filter.h"
#include "dizov/view/view_floating.h"
#include "kelm/filter/filter_info.h"
#include "kelm/base/numeric.h"
#include "kelm/pixel/blt_info.h"

namespace kelm {

void SnapStraightClient(double x0, double y0, double& x1, double& y1) {
  const double dx = x1 - x0, dy = y1 - y0;
  const double a = Deg(Atan3(dy, dx));
  const double sq = dx * dx + dy * dy;
  const double d = sq > 0 ? std::sqrt(sq) : 0.0;
  // The range covers signed angles as well as angles from 0 to 360. From (0, 0), the end (100, 5)
  // lies at about 2.9 degrees and moves to about (100.1, 0), while (100, 20) at 11.3 degrees
  // stays.
  for (int t = -360; t <= 360; t += 45) {
    if (std::fabs(a - t) < 5) {
      const double r = t * (3.141592653589793 / 180.0);
      x1 = x0 + d * std::cos(r);
      y1 = y0 + d * std::sin(r);
      return;
    }
  }
}

void SnapStraightImage(CDizovView* view, double x0, double y0, double& x1, double& y1) {
  double cx0, cy0, cx1, cy1;
  view->ImageToClient(x0, y0, &cx0, &cy0);
  view->ImageToClient(x1, y1, &cx1, &cy1);
  // Snapping between the two conversions makes the line straight in the window even when the view
  // is rotated.
  SnapStraightClient(cx0, cy0, cx1, cy1);
  view->ClientToImage(cx1, cy1, &x1, &y1);
}

void ShiftSnap(bool on, CDizovView* view, double x0, double y0, double& x1, double& y1) {
  if (on) SnapStraightImage(view, x0, y0, x1, y1);
}

void ShiftSnap(bool on, CDizovView* view, int x0, int y0, int& x1, int& y1) {
  if (!on) return;
  double fx = x1, fy = y1;
  SnapStraightImage(view, x0, y0, fx, fy);
  x1 = int(fx);
  y1 = int(fy);
}

void NoShiftSnap(bool on, CDizovView* view, int x0, int y0, int& x1, int& y1) {
  ShiftSnap(!on, view, x0, y0, x1, y1);
}

void SetMaskBltInfo(CBltInfo<TBpp32>& info, const CDizovSystem* system, bool selectColor,
                    bool quickMask) {
  if (selectColor) {
    info.type = BLT_NORMAL_I;
    info.color = system->selectColor;
    info.opacity = system->selectColorAlpha;
  }
  // This comes second so that its values replace those of the selection colour when both flags are
  // set.
  if (quickMask) {
    info.type = BLT_NORMAL;
    info.color = system->quickMaskColor;
    info.opacity = system->quickMaskAlpha;
  }
}

bool ShowSelectRegion(const CDizovViewFloating* floating) {
  // No floating selection counts as no transform, so the region shows.
  return floating == nullptr || !floating->TransformMode();
}

void SetFilterInfoPreview(CDizovView* view, CDizovLayer* layer, CFilterInfo* info) {
  CDizovViewFilter* filter = view->Filter();
  const NRECT rect = filter->ShownMipmapRect(layer, 0);
  const CDizovSelect* sel = view->Core()->CurrentSelect();
  // A selection whose mask has no allocated tile is treated like no selection, and the filter gets
  // a null mask.
  info->mask = sel != nullptr && HasAllocatedTile(sel->mask) ? filter->selectMask : nullptr;
  info->rect = rect;
  filter->MaskOfs(&info->ofsX, &info->ofsY);
}

}  // namespace kelm
