#include "kelm/fill/fill_circle_pixel.h"

#include <cmath>

namespace kelm {

void PixelSetLiquify_Inline(const CTiledImage64* field, TBpp64* d, TLiquifyType type, int x,
                            int cx, int y, int cy, int radius, int v, int strength, int dirX,
                            int dirY) {
  int64_t sx, sy;
  switch (type) {
    case LIQUIFY_EXPANSION:
      sx = x + (int64_t{cx} - x) * 12 / 10;
      sy = y + (int64_t{cy} - y) * 12 / 10;
      break;
    case LIQUIFY_CONTRACTION:
      sx = x + (int64_t{x} - cx) * 12 / 10;
      sy = y + (int64_t{y} - cy) * 12 / 10;
      break;
    case LIQUIFY_PUSH:
      sx = x - (dirX >> 15);
      sy = y - (dirY >> 15);
      break;
    case LIQUIFY_ROTATE_RIGHT:
    case LIQUIFY_ROTATE_LEFT: {
      const double a = type == LIQUIFY_ROTATE_RIGHT ? -0.5 : 0.5;
      const double dx = double(x) - cx, dy = double(y) - cy;
      sx = cx + int64_t(dx * std::cos(a) - dy * std::sin(a));
      sy = cy + int64_t(dx * std::sin(a) + dy * std::cos(a));
      break;
    }
    default:
      return;
  }
  int64_t fdx = 0, fdy = 0;
  if (field != nullptr && sx >= 0 && sy >= 0 && sx < field->Width() && sy < field->Height()) {
    const uint64_t f = field->PixelGet(int(sx), int(sy)).Value();
    fdx = int32_t(uint32_t(f));
    fdy = int32_t(uint32_t(f >> 32));
  }
  const uint64_t cur = d->Value();
  const int64_t ddx = int32_t(uint32_t(cur)), ddy = int32_t(uint32_t(cur >> 32));
  const int64_t tx = sx * 65536 + fdx, ty = sy * 65536 + fdy;
  const int64_t ax = int64_t{x} * 65536 + ddx, ay = int64_t{y} * 65536 + ddy;
  int64_t k;
  if (type == LIQUIFY_ROTATE_RIGHT || type == LIQUIFY_ROTATE_LEFT) {
    k = ((int64_t{strength} * -1792) / 100) * 2000 + 4096000;
  } else {
    const int64_t k5 = ((int64_t{strength} * -1984) / 100) * 2000 + 4096000;
    if (type == LIQUIFY_CONTRACTION) {
      k = 5 * k5;
    } else if (type == LIQUIFY_PUSH) {
      // A dab of integer radius 0 pushes as radius 1.
      k = std::max<int64_t>(5 * k5 / std::max(radius, 1), v);
    } else {
      k = k5;
    }
  }
  // Strengths past the formula's range give no divisor: nothing moves.
  if (k == 0) return;
  const int64_t nx = int64_t{v} * (tx - ax) / k + ax - int64_t{x} * 65536;
  const int64_t ny = int64_t{v} * (ty - ay) / k + ay - int64_t{y} * 65536;
  d->SetValue(uint64_t(uint32_t(int32_t(nx))) | (uint64_t(uint32_t(int32_t(ny))) << 32));
}

}  // namespace kelm
