#include "kelm/fill/fill_grad.h"

#include <cmath>

namespace kelm {

// The linear position of pixel (x, y) is ((x - x1)·cos θ + (y - y1)·sin θ) / L: 0 at the start,
// 1 at the end. Its three 16.16 coefficients are truncated separately, as the stored results of
// the row and the tile drawers must agree.
bool GradSetup(const CGradParam& g, TGradSetup* s) {
  const double dx = g.x2 - g.x1, dy = g.y2 - g.y1;
  const double f = dx * dx + dy * dy;
  if (f == 0 || !std::isfinite(f)) return false;
  const double len = std::sqrt(f);
  const double theta = std::atan2(dy, dx);
  const double c = std::cos(theta), sn = std::sin(theta);
  s->x1 = g.x1;
  s->y1 = g.y1;
  s->lengthSq = f;
  s->length = len;
  s->stepX = grad_detail::TruncClamp32(65536.0 * c / len);
  s->stepY = grad_detail::TruncClamp32(65536.0 * sn / len);
  s->base = grad_detail::TruncClamp32(-65536.0 * (g.x1 * c + g.y1 * sn) / len);
  s->startX = grad_detail::TruncClamp32(g.x1);
  s->startY = grad_detail::TruncClamp32(g.y1);
  s->lengthSqInt = grad_detail::TruncClamp64(f);
  return true;
}

KELM_GRAD_INSTANCES()

}  // namespace kelm
