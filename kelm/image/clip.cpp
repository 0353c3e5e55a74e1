/*
 * Trims blits, fills and line segments in place and reports whether anything is left. Blits work
 * in whole pixels and stretched blits in doubles; both shift the other side along with a cut at
 * the left or top, so that source and destination pixels stay paired. Lines are cut either by
 * slope along one axis or by crossing them with all four edges. Nothing is kept between calls.
 */
#include "kelm/image/clip.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "kelm/base/line.h"

namespace kelm {

void SetClipBltInfo(TClipBltInfo* info, int sx, int sy, int width, int height, int dx, int dy) {
  info->sx = sx;
  info->sy = sy;
  info->width = width;
  info->height = height;
  info->dx = dx;
  info->dy = dy;
}

bool ClipBltInfo(const TClipSize* source, const TClipSize* destination, TClipBltInfo* info) {
  // 64-bit throughout: the record holds caller values that may sit near the int limits, and
  // their sums must neither overflow nor wrap into a false "inside".
  int64_t sx = info->sx, sy = info->sy, w = info->width, h = info->height;
  int64_t dx = info->dx, dy = info->dy;
  const int64_t srcW = source->width, srcH = source->height;
  const int64_t dstW = destination->width, dstH = destination->height;

  // A source rectangle that ends exactly at 0 passes this test; the cut below then makes its width
  // or height 0 and the result false.
  if (dx + w <= 0 || dy + h <= 0 || dx >= dstW || dy >= dstH || sx >= srcW || sy >= srcH ||
      sx + w < 0 || sy + h < 0)
    return false;

  // The far source ends are cut first, while sx and sy are still the caller's. With srcW 100, sx =
  // -10, w = 200 and dx = 5, w becomes 110, then the left cut gives sx = 0, w = 100, dx = 15.
  if (sx + w >= srcW) w = srcW - sx;
  if (sy + h >= srcH) h = srcH - sy;
  if (sx < 0) {
    dx -= sx;
    w += sx;
    sx = 0;
  }
  if (sy < 0) {
    dy -= sy;
    h += sy;
    sy = 0;
  }
  // Leaves sx + w as it was, so the source end fixed above still holds.
  if (dx < 0) {
    sx -= dx;
    w += dx;
    dx = 0;
  }
  if (dy < 0) {
    sy -= dy;
    h += dy;
    dy = 0;
  }
  if (dx + w > dstW) w = dstW - dx;
  if (dy + h > dstH) h = dstH - dy;

  // Whenever the result is true every value lies within the two images, so it fits an int.
  info->sx = static_cast<int>(sx);
  info->sy = static_cast<int>(sy);
  info->width = static_cast<int>(w);
  info->height = static_cast<int>(h);
  info->dx = static_cast<int>(dx);
  info->dy = static_cast<int>(dy);
  return w > 0 && h > 0;
}

bool ClipFillInfo(const TClipSize* size, TClipFillInfo* rect) {
  const int64_t x = rect->x, y = rect->y, w = rect->width, h = rect->height;
  if (w <= 0 || h <= 0 || x >= size->width || y >= size->height || x + w <= 0 || y + h <= 0)
    return false;
  if (rect->x < 0) {
    // Since x + w > 0 was tested, the width stays positive: x = -3 with width 10 becomes x = 0
    // with width 7.
    rect->width = static_cast<int>(x + w);
    rect->x = 0;
  }
  if (rect->y < 0) {
    rect->height = static_cast<int>(y + h);
    rect->y = 0;
  }
  // Summed in 64 bits, because x plus a width near the int limit would overflow.
  if (int64_t{rect->x} + rect->width > size->width) rect->width = size->width - rect->x;
  if (int64_t{rect->y} + rect->height > size->height) rect->height = size->height - rect->y;
  return true;
}

bool ClipBltStrInfo(const TClipSize* source, const TClipSize* destination, TClipBltStrInfo* info) {
  double& sx = info->sx;
  double& sy = info->sy;
  double& sw = info->sw;
  double& sh = info->sh;
  double& dx = info->dx;
  double& dy = info->dy;
  double& dw = info->dw;
  double& dh = info->dh;
  const double srcW = source->width, srcH = source->height;
  const double dstW = destination->width, dstH = destination->height;

  if (dw <= 0 || dh <= 0) return false;

  // Fixed before any cut, so trimming never changes the scale. With sw = 50 and dw = 100 the step
  // is 0.5, and sx = -10 costs 20 destination pixels at the left.
  const double kx = sw / dw;
  if (sx < 0) {
    const double t = -sx / kx;
    dx += t;
    dw -= t;
    sx = 0;
  }
  const double ky = sh / dh;
  if (sy < 0) {
    const double t = -sy / ky;
    dy += t;
    dh -= t;
    sy = 0;
  }
  if (dx < 0) {
    sx -= kx * dx;
    sw += kx * dx;
    dw += dx;
    dx = 0;
  }
  if (dy < 0) {
    sy -= ky * dy;
    sh += ky * dy;
    dh += dy;
    dy = 0;
  }
  if (dx + dw > dstW) dw = dstW - dx;
  if (dy + dh > dstH) dh = dstH - dy;
  // The source end follows from dw and the step, not from sw. With srcW 100, kx 0.5, sx 80 and dw
  // 60 it is 110, so the excess of 10 takes 20 off dw.
  if (kx * dw + sx > srcW) dw -= (kx * dw + sx - srcW) / kx;
  if (ky * dh + sy > srcH) dh -= (ky * dh + sy - srcH) / ky;
  dw = std::ceil(dw);
  dh = std::ceil(dh);

  if (dx + dw <= 0 || dh <= 0 || dw <= 0 || dy >= dstH || dx >= dstW || dh + dy <= 0 || sw <= 0 ||
      sh <= 0)
    return false;

  info->stepX = kx;
  info->stepY = ky;

  // Start the source at the whole destination pixel that the drawing begins with.
  sx -= (dx - std::trunc(dx)) * kx;
  sy -= (dy - std::trunc(dy)) * ky;
  // Stepping back can pass the source start: sx = 0, dx = 2.5 and kx = 2 give -1, raised to 0.
  if (sx < 0) sx = 0;
  if (sy < 0) sy = 0;
  return true;
}

bool ClipLine(double& x1, double& y1, double& x2, double& y2, const NRECT* rect, bool* swapped,
              bool* xMajor) {
  *swapped = false;
  *xMajor = true;
  const double left = rect->x, top = rect->y;
  const double right = left + rect->width, bottom = top + rect->height;
  if ((x1 < left && x2 < left) || (y1 < top && y2 < top) || (x1 > right && x2 > right) ||
      (y1 > bottom && y2 > bottom))
    return false;

  if (std::fabs(x1 - x2) > std::fabs(y1 - y2)) {
    if (x1 > x2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
      *swapped = true;
    }
    const double s = x1 == x2 ? 0 : (y2 - y1) / (x2 - x1);
    // From (-10, 0) to (30, 20) with left 0, s is 0.5 and the first end moves to (0, 5).
    if (x1 < left) {
      y1 += (left - x1) * s;
      x1 = left;
    }
    if (x2 > right) {
      y2 -= s * (x2 - right);
      x2 = right;
    }
  } else {
    *xMajor = false;
    if (y1 > y2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
      *swapped = true;
    }
    // Equal y values reach this branch only with equal x values, a single point; 0 avoids dividing
    // 0 by 0.
    const double v = y1 == y2 ? 0 : (x2 - x1) / (y2 - y1);
    if (y1 < top) {
      x1 += (top - y1) * v;
      y1 = top;
    }
    if (y2 > bottom) {
      x2 -= v * (y2 - bottom);
      y2 = bottom;
    }
  }
  return true;
}

bool ClipLine(double& x1, double& y1, double& x2, double& y2, const NRECT* rect) {
  bool swapped, xMajor;
  return ClipLine(x1, y1, x2, y2, rect, &swapped, &xMajor);
}

bool ClipLine2(double& x1, double& y1, double& x2, double& y2, const NRECT* rect) {
  const double left = rect->x, top = rect->y;
  const double right = left + rect->width, bottom = top + rect->height;
  if ((x1 < left && x2 < left) || (y1 < top && y2 < top) || (x1 > right && x2 > right) ||
      (y1 > bottom && y2 > bottom))
    return false;

  // Truncation is done in doubles: it matches the integer pixel test for every in-range
  // coordinate and stays defined for huge ones.
  auto inside = [&](double x, double y) {
    const double tx = std::trunc(x), ty = std::trunc(y);
    return left <= tx && tx < right && top <= ty && ty < bottom;
  };
  if (inside(x1, y1) && inside(x2, y2)) return true;

  enum Side { kTop, kBottom, kLeft, kRight };
  const CLine edges[4] = {CLine(left, top, right, top), CLine(left, bottom, right, bottom),
                          CLine(left, top, left, bottom), CLine(right, top, right, bottom)};
  for (int side = kTop; side <= kRight; ++side) {
    // Rebuilt for each edge, since an earlier edge may have moved an end.
    const CLine segment(x1, y1, x2, y2);
    CVector2<double> p;
    if (!edges[side].Cross(&segment, &p)) continue;
    auto moves = [&](double x, double y) {
      switch (side) {
        case kTop: return y < p.y;
        case kBottom: return y > p.y;
        case kLeft: return x < p.x;
        default: return x > p.x;
      }
    };
    if (moves(x1, y1)) x1 = p.x, y1 = p.y;
    if (moves(x2, y2)) x2 = p.x, y2 = p.y;
  }

  // Drops a remainder that lies along one edge. A segment with both ends inside has already
  // returned, so one lying wholly in the left column or top row is kept.
  auto both = [](double a, double b, double v) { return std::trunc(a) == v && std::trunc(b) == v; };
  if (both(x1, x2, left) || both(x1, x2, right) || both(y1, y2, top) || both(y1, y2, bottom))
    return false;
  return true;
}

}  // namespace kelm
