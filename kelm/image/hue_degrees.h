// The hue of the HSV and HLS models in single precision, shared by the colour filters and the
// colour window's numbers, which must agree to the bit.
#pragma once

namespace kelm {

// Hue in degrees, 0 to below 360, from unit channels whose maximum is mx and spread d > 0; red,
// green, blue tested in that order for the maximum.
inline float HsvHueOf(float r, float g, float b, float mx, float d) {
  float h;
  if (r == mx) {
    h = (g - b) / d;
  } else if (g == mx) {
    h = (b - r) / d + 2.0f;
  } else {
    h = (r - g) / d + 4.0f;
  }
  h *= 60.0f;
  if (h < 0.0f) h += 360.0f;
  return h;
}

}  // namespace kelm
