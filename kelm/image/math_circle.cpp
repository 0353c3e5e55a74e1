/*
 * Each row offset dy gives s = r^2 - dy^2 in 64 bits, whose root is the half width: whole through
 * HalfWidth, or left as a double for the AA edges.
 */
#include "kelm/image/math_circle.h"

#include <cmath>

namespace kelm {

using circle_detail::HalfWidth;

int64_t circle_detail::HalfWidth(int64_t s) {
  if (s <= 0) return 0;
  // Only an estimate; the loops settle it so that w^2 <= s < (w + 1)^2.
  int64_t w = static_cast<int64_t>(std::sqrt(static_cast<double>(s)));
  // s < 2^63 keeps w below 2^32, so the squares stay inside int64.
  while (w > 0 && w * w > s) --w;
  while ((w + 1) * (w + 1) <= s) ++w;
  return w;
}

bool CCircleMisc::IsInsideCircle(int cx, int cy, int r, int x, int y) {
  const int64_t dy = int64_t{y} - cy;
  // Must precede the squaring: an unbounded dy nears 2^32, and its square overflows int64.
  if (dy < -int64_t{r} || dy > r) return false;
  const int64_t s = int64_t{r} * r - dy * dy;
  // Zero exactly at dy = -r and r, so radius 0 contains nothing.
  if (s <= 0) return false;
  const int64_t w = HalfWidth(s);
  return int64_t{cx} - w <= x && x <= int64_t{cx} + w;
}

void CCircleMisc::GetCircleEdge(std::vector<NPOS>& list, int r) {
  if (r < 0) return;
  list.reserve(list.size() + 2 * (static_cast<size_t>(r) * 2 + 1));
  for (int64_t dy = -int64_t{r}; dy <= r; ++dy) {
    const int32_t w = static_cast<int32_t>(HalfWidth(int64_t{r} * r - dy * dy));
    // For r = 5, dy = 3: s = 16, giving (-4, 3) and (4, 3). End rows push (0, dy) twice, keeping
    // two entries per row.
    list.push_back(NPOS{-w, static_cast<int32_t>(dy)});
    list.push_back(NPOS{w, static_cast<int32_t>(dy)});
  }
}

void CCircleMisc::GetCircleEdgeAA(std::vector<CVector2<double>>& list, int r) {
  if (r < 0) return;
  list.reserve(list.size() + 2 * (static_cast<size_t>(r) * 2 + 1));
  for (int64_t dy = -int64_t{r}; dy <= r; ++dy) {
    const int64_t s = int64_t{r} * r - dy * dy;
    const double w = s == 0 ? 0.0 : std::sqrt(static_cast<double>(s));
    list.emplace_back(-w, static_cast<double>(dy));
    list.emplace_back(w, static_cast<double>(dy));
  }
}

}  // namespace kelm
