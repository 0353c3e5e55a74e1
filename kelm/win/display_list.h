// The rectangles of the desktop's monitors, to test whether a stored window position is still on
// a screen. The platform layer fills the list; an empty list counts every point as inside.
#pragma once

#include <cstddef>
#include <vector>

#include "kelm/base/rect.h"

namespace kelm {

class CDisplayList {
 public:
  // The platform's enumeration of monitors; installed by the platform layer. It calls
  // AddDisplay for each monitor and returns false when it could not enumerate.
  using TEnumerate = bool (*)(CDisplayList* list);
  static TEnumerate SetEnumerate(TEnumerate enumerate);  // returns the one before

  // Clears the list and enumerates the monitors; false when no enumeration is installed or it
  // failed.
  bool ListUpDisplay();
  void AddDisplay(const NRECT& rect, void* device = nullptr);
  bool IsInsideDisplay(int x, int y) const;
  int Num() const { return int(rects_.size()); }
  const NRECT& Rect(int i) const { return rects_[size_t(i)]; }
  void* Device(int i) const { return devices_[size_t(i)]; }

 private:
  std::vector<NRECT> rects_;
  std::vector<void*> devices_;
};

}  // namespace kelm
