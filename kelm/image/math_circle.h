// Whole-pixel discs as kernels and pick-up use them. The disc of whole radius r around (cx, cy)
// holds (cx + dx, cy + dy) when |dy| <= r and |dx| <= w(dy) = trunc(sqrt(r^2 - dy^2)); its top
// and bottom rows hold the single pixel dx = 0. The membership test leaves those two rows out.
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/base/rect.h"
#include "kelm/base/vector2.h"

namespace kelm {

class CCircleMisc {
 public:
  CCircleMisc() = delete;

  // Whether (x, y) lies in the disc, without its rows dy = -r and dy = r.
  static bool IsInsideCircle(int cx, int cy, int r, int x, int y);

  // Appends, for every row dy from -r to r, the left edge (-w, dy) and then the right edge
  // (w, dy), relative to the centre. Nothing for r < 0; the list is not emptied first.
  static void GetCircleEdge(std::vector<NPOS>& list, int r);
  // The same with the edges untruncated.
  static void GetCircleEdgeAA(std::vector<CVector2<double>>& list, int r);
};

namespace circle_detail {
// w for s = r^2 - dy^2: the exact truncated square root (0 for s <= 0), also where a double
// square root alone would round up (s past 2^52).
int64_t HalfWidth(int64_t s);
}  // namespace circle_detail

}  // namespace kelm
