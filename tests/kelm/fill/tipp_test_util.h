// Helpers shared by the pipeline's tests.
#pragma once

#include <cmath>

#include "kelm/pixel/texmap.h"

namespace kelm::tipp_test {

// The source rectangle (0, 0, w, h) turned by angle and zoomed about its centre, which lands on
// (cx, cy).
inline CTexmapVertex Turned(double cx, double cy, double w, double h, double angle, double zoom) {
  CTexmapVertex q;
  const double cs = std::cos(angle) * zoom, sn = std::sin(angle) * zoom;
  const double c[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  for (const auto& p : c) {
    const double a = p[0] - w / 2, b = p[1] - h / 2;
    q.Add(cx + cs * a - sn * b, cy + sn * a + cs * b, p[0], p[1]);
  }
  return q;
}

}  // namespace kelm::tipp_test
