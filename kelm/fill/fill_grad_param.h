// The geometry of a gradient, shared by the two-colour gradients, the gradient-map drawing and
// their previews: two points in the destination's pixel coordinates, a kind and a spread.
#pragma once

#include <cstdint>

namespace kelm {

enum TGradType : int32_t {
  GRAD_LINEAR = 0,
  GRAD_RADIAL = 1,
  GRAD_CONIC = 2,
};

// What happens beyond the end point.
enum TGradSpread : int32_t {
  GRAD_PAD = 0,
  GRAD_REPEAT = 1,
  GRAD_REFLECT = 2,
};

// How the two colours of a two-colour gradient are used.
enum TGradColor : int32_t {
  GRADCOLOR_AB = 0,        // colour A at the start to colour B at the end
  GRADCOLOR_A_OUT = 1,     // colour A fading to transparent
  GRADCOLOR_A_IN = 2,      // transparent to colour A
  GRADCOLOR_MAP = 3,       // drawn by the gradient-map drawing only
};

struct CGradParam {
  CGradParam() = default;

  // The points, kind and spread; the two flags stay.
  void Set(double ax1, double ay1, double ax2, double ay2, TGradType aType, TGradSpread aSpread) {
    x1 = ax1;
    y1 = ay1;
    x2 = ax2;
    y2 = ay2;
    type = aType;
    spread = aSpread;
  }

  double x1 = 100.0;
  double y1 = 100.0;
  double x2 = 200.0;
  double y2 = 150.0;
  TGradType type = GRAD_LINEAR;
  TGradSpread spread = GRAD_PAD;
  bool antiAlias = true;   // read only by the gradient-map drawing
  bool keepAlpha = false;  // keep the destination's alpha, draw only within its coloured area
};

}  // namespace kelm
