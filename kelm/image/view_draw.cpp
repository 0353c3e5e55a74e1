/*
 * Queues pixels, lines and ellipses in one program-wide command set, which ViewDrawCommand hands
 * out. Line, Rect and Ellipse add each shape twice, in white and in black one pixel apart. Rect
 * goes through Pixel and Polygon through Line, so every shape ends up in the same three lists.
 */
#include "kelm/image/view_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "kelm/base/rect.h"

namespace kelm {

namespace {

CViewDrawCommand& Current() {
  static CViewDrawCommand set;
  return set;
}

CViewDrawCommand& Saved() {
  static CViewDrawCommand set;
  return set;
}

// Truncation toward zero that stays defined for NaN and values past int32.
int TruncInt(double v) {
  // NaN would pass through clamp unchanged, and converting it to int is undefined.
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<int32_t>::min();
  constexpr double hi = std::numeric_limits<int32_t>::max();
  return static_cast<int>(std::clamp(std::trunc(v), lo, hi));
}

}  // namespace

CViewDrawCommand* ViewDrawCommand() { return &Current(); }

void ViewDrawCommandClear() { Current().Clear(); }

// There is one saved set, not a stack: a second push overwrites the first, and a pop leaves the
// saved lists in place.
void ViewDrawCommandPush() {
  CViewDrawCommand& s = Saved();
  const CViewDrawCommand& c = Current();
  s.pixels = c.pixels;
  s.lines = c.lines;
  s.ellipses = c.ellipses;
}

void ViewDrawCommandPop() {
  CViewDrawCommand& c = Current();
  const CViewDrawCommand& s = Saved();
  c.pixels = s.pixels;
  c.lines = s.lines;
  c.ellipses = s.ellipses;
}

void CViewDraw::Pixel(int x, int y, TBpp32 color) { Current().pixels.push_back({x, y, color}); }

void CViewDraw::Line(int x0, int y0, int x1, int y1) {
  auto& lines = Current().lines;
  // Widened first, since the difference of two ints may not fit an int. With dx 10 and dy 3 the
  // white copy moves down; steep lines and exact diagonals move it right.
  const int64_t dx = std::llabs(int64_t{x0} - x1), dy = std::llabs(int64_t{y0} - y1);
  if (dy < dx) {
    lines.push_back({x0, Wrap32Add(y0, 1), x1, Wrap32Add(y1, 1), kWhite});
  } else {
    lines.push_back({Wrap32Add(x0, 1), y0, Wrap32Add(x1, 1), y1, kWhite});
  }
  lines.push_back({x0, y0, x1, y1, kBlack});
}

void CViewDraw::Rect(int x, int y, int w, int h) {
  NRECT::Adjust(x, y, w, h);
  // The whole white outline is queued before the black one. Both ends count, so w = 2 gives 3
  // pixels a side, and the 64-bit counters let the loops end even at the largest int.
  for (const int o : {1, 0}) {
    const TBpp32 c = o == 1 ? kWhite : kBlack;
    if (w >= 0) {
      for (int64_t i = 0; i <= w; ++i) Pixel(int(x + o + i), y + o, c);
      for (int64_t i = 0; i <= w; ++i) Pixel(int(x + o + i), int(int64_t{y} + o + h), c);
    }
    if (h >= 0) {
      for (int64_t j = 0; j <= h; ++j) Pixel(x + o, int(y + o + j), c);
      for (int64_t j = 0; j <= h; ++j) Pixel(int(int64_t{x} + o + w), int(y + o + j), c);
    }
  }
}

void CViewDraw::Ellipse(int x0, int y0, int x1, int y1) {
  const int left = std::min(x0, x1), right = std::max(x0, x1);
  const int top = std::min(y0, y1), bottom = std::max(y0, y1);
  if (right == left || bottom == top) return;
  auto& e = Current().ellipses;
  e.push_back({left, top, right, bottom, kWhite});
  e.push_back({Wrap32Add(left, 1), Wrap32Add(top, 1), Wrap32Add(right, 1), Wrap32Add(bottom, 1),
               kBlack});
}

void CViewDraw::Polygon(const std::vector<CVector2<double>>& points) {
  // Joins neighbours only, so a closed outline must repeat its first point; fewer than two points
  // queue nothing.
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    Line(TruncInt(points[i].x), TruncInt(points[i].y), TruncInt(points[i + 1].x),
         TruncInt(points[i + 1].y));
  }
}

}  // namespace kelm
