// The rotate-and-zoom transform as one quad: the source rectangle scaled by zoomX, zoomY, turned
// by rot (clockwise on screen for a positive angle in y-down pixel space) about its centre and
// placed with that centre on (centerX, centerY); flips exchange source coordinates between the
// corners, so the outline keeps its order. The quad is drawn with Texmap, directly or through
// the tile-parallel pipeline (kelm/fill/tipp.h). Dst and Src name the kernel instance the
// caller draws with; Export is the same in every instance.
#pragma once

#include <cmath>
#include <utility>

#include "kelm/pixel/texmap.h"

namespace kelm {

// A rotate-zoom as the pen layer applies it to its points: a point p becomes
// centre + offset + R(angle)·((p - centre) scaled by zoom). Filled by the caller, no logic.
template <class T>
struct CRotZoomParam {
  T centerX = 0;
  T centerY = 0;
  T zoomX = 1;
  T zoomY = 1;
  T rot = 0;  // radians
  T offsetX = 0;
  T offsetY = 0;
};

template <class Dst, class Src>
struct CRotZoomTransform {
  double centerX = 0;
  double centerY = 0;
  double rot = 0;  // radians
  double zoomX = 1;
  double zoomY = 1;
  bool flipX = false;
  bool flipY = false;

  // Appends the corners of the source rectangle (x, y, w, h) in the order top-left, top-right,
  // bottom-right, bottom-left of the source, each with its source position. The corner list
  // holds at most four: one that already holds some keeps them and takes what still fits.
  void Export(double x, double y, double w, double h, CTexmapVertex& out) const {
    const double hw = w * 0.5, hh = h * 0.5;
    const double c = std::cos(rot), s = std::sin(rot);
    const double ox[4] = {-hw, hw, hw, -hw};
    const double oy[4] = {-hh, -hh, hh, hh};
    double uL = x, uR = x + w, vT = y, vB = y + h;
    if (flipX) std::swap(uL, uR);
    if (flipY) std::swap(vT, vB);
    const double us[4] = {uL, uR, uR, uL};
    const double vs[4] = {vT, vT, vB, vB};
    for (int i = 0; i < 4; ++i) {
      const double px = ox[i] * zoomX, py = oy[i] * zoomY;
      out.Add(centerX + c * px - s * py, centerY + s * px + c * py, us[i], vs[i]);
    }
  }
};

}  // namespace kelm
