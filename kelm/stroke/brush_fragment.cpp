/*
 * Tracks which pixels dabs touch, so that callers know what to refresh. Each dab gathers its own
 * rectangle in update as it is rendered, and AddUpdate passes that on; GetRect instead estimates
 * the area of a whole dab list from centres and radii alone.
 */
#include "kelm/stroke/brush_fragment.h"

#include <algorithm>
#include <climits>

#include "kelm/base/dirty_rect.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/stroke/brush_info.h"

namespace kelm {

CDizovBrushUpdateInfo::CDizovBrushUpdateInfo(const CBrushInfo* info) {
  if (info == nullptr) return;
  size = info->Size();
  opacity = info->opacity;
}

uint8_t CDizovBrushUpdateInfo::ColorFore8() const { return uint8_t(255 - ARGB2Y(colorFore)); }
uint8_t CDizovBrushUpdateInfo::ColorBG8() const { return uint8_t(255 - ARGB2Y(colorBG)); }

// With cx = 10.6 and r = 3.5 the square starts at 5 and is 11 wide, covering 5..15 around a dab
// spanning 7.1..14.1. The margin of 2 absorbs the truncation.
void CDizovBrushFragment::Update(double cx, double cy, double r) {
  const NRECT s(int(cx - r - 2), int(cy - r - 2), int(2 * r + 4), int(2 * r + 4));
  update.Add(&s);
}

namespace {

struct PointBounds {
  // Starts inverted, so the first point sets both ends; a box still inverted in AddTo received no
  // points and adds nothing.
  int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
  void Add(const CVector2<double>& p, int dx, int dy) {
    const int x = int(p.x) + dx, y = int(p.y) + dy;
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  void AddTo(NRECT* update) const {
    if (x0 > x1) return;
    // The point box spans x0..x1 inclusive; grown by 2 on every side.
    const NRECT r(x0 - 2, y0 - 2, x1 - x0 + 5, y1 - y0 + 5);
    update->Add(&r);
  }
};

}  // namespace

void CDizovBrushFragment::UpdatePoints(const std::vector<CVector2<double>>& points, int dx,
                                       int dy) {
  PointBounds b;
  for (const auto& p : points) b.Add(p, dx, dy);
  b.AddTo(&update);
}

void CDizovBrushFragment::UpdatePoints(const std::vector<std::vector<CVector2<double>>>& lines,
                                       int dx, int dy) {
  PointBounds b;
  for (const auto& line : lines)
    for (const auto& p : line) b.Add(p, dx, dy);
  b.AddTo(&update);
}

void CDizovBrushFragment::AddUpdate(CDirtyRect* d) const {
  if (d != nullptr && !update.IsNull()) d->Add(&update);
}

void CDizovBrushFragment::GetRect(const std::vector<CDizovBrushFragment>& list, CDirtyRect* dirty,
                                  NRECT* rect) {
  if (dirty != nullptr) dirty->Clear();
  if (rect != nullptr) rect->SetNull();
  // Reads x, y and radius, not update, so dabs that were never rendered count too. Radius 4.7 at x
  // = 20.3 gives g = 6 and covers 14..26.
  for (const CDizovBrushFragment& f : list) {
    const int g = int(f.radius) + 2;
    NRECT r(int(f.x), int(f.y), 1, 1);
    r.Extend(g, g);
    if (dirty != nullptr) dirty->Add(&r);
    if (rect != nullptr) rect->Add(&r);
  }
}

}  // namespace kelm
