/*
 * Collects monitor rectangles through an installed callback, which gets the list and calls
 * AddDisplay on it, and tests points against them.
 */
#include "kelm/win/display_list.h"

#include <atomic>

namespace kelm {

namespace {
std::atomic<CDisplayList::TEnumerate> gEnumerateDisplays{nullptr};
}  // namespace

CDisplayList::TEnumerate CDisplayList::SetEnumerate(TEnumerate enumerate) { return gEnumerateDisplays.exchange(enumerate); }

bool CDisplayList::ListUpDisplay() {
  rects_.clear();
  devices_.clear();
  const TEnumerate enumerate = gEnumerateDisplays.load();
  // Monitors added before the callback reports failure stay in the list and are still tested.
  return enumerate != nullptr && enumerate(this);
}

void CDisplayList::AddDisplay(const NRECT& rect, void* device) {
  rects_.push_back(rect);
  devices_.push_back(device);
}

bool CDisplayList::IsInsideDisplay(int x, int y) const {
  if (rects_.empty()) return true;
  for (const NRECT& r : rects_) {
    if (r.Inside(x, y)) return true;
  }
  return false;
}

}  // namespace kelm
