// Where the compositor puts things: an item whose top-left corner lies at canvas coordinate p
// lands at display pixel floor((p - origin) * scale) of a picture whose pixel 0 shows canvas
// coordinate origin.
#pragma once

#include <cmath>

namespace kelm::view_draw {

inline int DisplayPos(double p, double origin, double scale) {
  return static_cast<int>(std::floor((p - origin) * scale));
}

}  // namespace kelm::view_draw
