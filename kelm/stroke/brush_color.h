// Colour changes a brush makes to its paint colour: a fixed hue, lightness and saturation
// offset, and a random variation per dab, each in the HCL or the HSL colour space.
#pragma once

#include <cstdint>

#include "kelm/image/pixel_types.h"

namespace kelm {

class CBrushColorOfs {
 public:
  enum TColorSpace : int32_t { SPACE_HCL = 0, SPACE_HSL = 1 };

  void Clear() { hue = light = sat = 0; }
  bool IsDefault() const { return colorSpace == 0 && hue == 0 && light == 0 && sat == 0; }
  // Shifts the colour in place; alpha is left alone.
  void Apply(TBpp64& c) const;

  int32_t colorSpace = SPACE_HCL;
  int32_t hue = 0;    // degrees
  int32_t light = 0;  // percent, -100..100
  int32_t sat = 0;    // percent, -100..100
};

class CBrushColorJitter {
 public:
  void Clear() { hue = light = sat = alpha = 0; }
  bool IsDefault() const {
    return colorSpace == 0 && hue == 0 && light == 0 && sat == 0 && alpha == 0;
  }
  // Hue, lightness and saturation varied by three random numbers in 0..1, in that order.
  void Apply(TBpp64& c, double rHue, double rLight, double rSat) const;
  void ApplyHCL(TBpp64& c, double rHue, double rLight, double rSat) const;
  void ApplyHLS(TBpp64& c, double rHue, double rLight, double rSat) const;
  // alpha in 0..65535.
  void ApplyAlpha(int& a, double r) const;
  // v becomes a point, chosen by r, of the window amount / 100 wide around v, slid inside 0..1.
  void ApplyJitterLS(float& v, int amount, double r) const;

  int32_t colorSpace = CBrushColorOfs::SPACE_HCL;
  int32_t hue = 0;    // percent, 0..100 (100 spreads over +-180 degrees)
  int32_t light = 0;  // percent
  int32_t sat = 0;    // percent
  int32_t alpha = 0;  // percent
};

}  // namespace kelm
