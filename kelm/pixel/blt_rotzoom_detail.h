// Set-up arithmetic shared by the rotate-zoom blits: the normalised and clipped rectangle, 16.16
// truncation of doubles, and the run of a row whose samples fall inside the source.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "kelm/base/numeric.h"

namespace kelm::rotzoom_detail {

// The rectangle (x, y, w, h) with negative sides turned into their normalised form, clipped to
// 0 .. width - 1 x 0 .. height - 1; false when nothing is left. In 64 bits, so that no side
// (INT_MIN included) overflows on the way.
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};
inline bool NormaliseClip(int x, int y, int w, int h, int width, int height, Rect* out) {
  int64_t x0 = int64_t{x} + std::min(w, 0), y0 = int64_t{y} + std::min(h, 0);
  int64_t x1 = x0 + std::abs(int64_t{w}), y1 = y0 + std::abs(int64_t{h});
  x0 = std::max<int64_t>(x0, 0);
  y0 = std::max<int64_t>(y0, 0);
  x1 = std::min<int64_t>(x1, width);
  y1 = std::min<int64_t>(y1, height);
  if (x1 <= x0 || y1 <= y0) return false;
  *out = Rect{int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
  return true;
}

// trunc(v) toward zero as a 16.16 step: values beyond int32 saturate and NaN gives 0, where a
// plain conversion would be undefined.
inline int64_t FixStep(double v) {
  if (!(v == v)) return 0;
  constexpr double kMax = 2147483647.0, kMin = -2147483648.0;
  if (v >= kMax) return std::numeric_limits<int32_t>::max();
  if (v <= kMin) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// The same for a 16.16 position, which may pass int32 (it is kept in 64 bits); saturating at
// 2^46 keeps every later sum of a position and (at most 2^31) steps inside int64.
inline int64_t FixPos(double v) {
  if (!(v == v)) return 0;
  constexpr double kLimit = 70368744177664.0;  // 2^46
  if (v >= kLimit) return int64_t{1} << 46;
  if (v <= -kLimit) return -(int64_t{1} << 46);
  return static_cast<int64_t>(v);
}

// A 64-bit position handed to a sampler that takes int32: far-off positions stay far off.
inline int32_t Sat32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Narrows [*first, *last] to the i for which lo <= p0 + i * step <= hi.
inline void Narrow(int64_t p0, int64_t step, int64_t lo, int64_t hi, int64_t* first,
                   int64_t* last) {
  if (step == 0) {
    if (p0 < lo || p0 > hi) *last = *first - 1;
    return;
  }
  int64_t a, b;
  if (step > 0) {
    a = CeilDiv(lo - p0, step);
    b = FloorDiv(hi - p0, step);
  } else {
    a = CeilDiv(hi - p0, step);
    b = FloorDiv(lo - p0, step);
  }
  *first = std::max(*first, a);
  *last = std::min(*last, b);
}

// The pixels i of a row of n, at 16.16 position (px + i dx, py + i dy), whose integer parts lie
// in 0 .. maxX and 0 .. maxY: i in [*first, *last] (empty when *last < *first). The row's
// inner loop then needs no test per pixel.
inline void InsideRun(int64_t px, int64_t py, int64_t dx, int64_t dy, int64_t maxX,
                      int64_t maxY, int n, int64_t* first, int64_t* last) {
  *first = 0;
  *last = int64_t{n} - 1;
  if (maxX < 0 || maxY < 0) {
    *last = -1;
    return;
  }
  Narrow(px, dx, 0, (maxX + 1) * 65536 - 1, first, last);
  Narrow(py, dy, 0, (maxY + 1) * 65536 - 1, first, last);
}

}  // namespace kelm::rotzoom_detail
