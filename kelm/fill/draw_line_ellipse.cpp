#include "kelm/fill/draw_line_ellipse.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelm {

namespace {

bool Touches(const CVector2<int>& a, const CVector2<int>& b) {
  return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1;
}

}  // namespace

void GetEllipsePoints(int cx, int cy, int rx, int ry, std::vector<CVector2<int>>& out) {
  out.clear();
  const double pi = std::numbers::pi;
  const int n = std::max(1, int(std::floor((double(rx) + ry) * 3.0 * pi)));
  for (int i = 0; i <= n; ++i) {
    const double a = 2.0 * pi * i / n;
    const CVector2<int> p{int(std::cos(a) * rx + cx + 0.5), int(std::sin(a) * ry + cy + 0.5)};
    if (!out.empty() && out.back().x == p.x && out.back().y == p.y) continue;
    // The step is under a pixel, so consecutive points touch; a point that also touches the one
    // before the last makes the last a corner pixel, which a thin outline leaves out.
    if (out.size() >= 2 && Touches(out[out.size() - 2], p)) {
      out.back() = p;
      continue;
    }
    out.push_back(p);
  }
  // The last angle comes back to the start.
  while (out.size() > 1 && out.back().x == out.front().x && out.back().y == out.front().y) {
    out.pop_back();
  }
}

template <class T>
void DrawLineEllipse(T* image, int cx, int cy, int rx, int ry, TBpp32 c, unsigned char alpha) {
  if (image == nullptr) return;
  std::vector<CVector2<int>> points;
  GetEllipsePoints(cx, cy, rx, ry, points);
  for (const CVector2<int>& p : points) image->PixelSetDA(p.x, p.y, c, alpha);
}

template void DrawLineEllipse<CImage32>(CImage32*, int, int, int, int, TBpp32, unsigned char);

}  // namespace kelm
