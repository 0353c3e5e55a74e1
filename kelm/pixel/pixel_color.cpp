/*
 * Converts colours between RGB and integer HSV, float HSV and OKLab, works out one HLS channel and
 * tests pixels for grey. The functions share no state. Integer HSV truncates at each division, so
 * a round trip may drift: 255, 0, 128 becomes hue 3300, saturation 1000, value 255 and returns
 * with blue 127.
 */
#include "kelm/pixel/pixel_color.h"

#include <cmath>

namespace kelm {

bool RGB2HSV_INT(TBpp32 c, int* hue, int* saturation, int* value) {
  const int r = c.r, g = c.g, b = c.b;
  const int mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const int mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
  *value = mx;
  if (mx == 0) {
    *saturation = 0;
    *hue = 0;
    return true;
  }
  const int delta = mx - mn;
  *saturation = delta * 1000 / mx;
  // With mx at most 255, a delta of 1 already gives 3 per mille or more, so zero means delta is 0
  // and the divisions below must not run.
  if (*saturation == 0) {
    *hue = 0;
    return true;
  }
  int h;
  if (r == mx) {
    // Only this sector can go negative: g - b = -128 over a delta of 255 gives -50, which ends as
    // -300 + 3600 = 3300.
    h = (g - b) * 100 / delta;
  } else if (g == mx) {
    h = (b - r) * 100 / delta + 200;
  } else {
    h = (r - g) * 100 / delta + 400;
  }
  *hue = 6 * h + (h < 0 ? 3600 : 0);
  return true;
}

namespace {

// The six sectors of integer HSV; false for a hue outside 0..3600.
bool HsvToRgb(int hue, int saturation, int value, int* red, int* green, int* blue) {
  if (saturation == 0) {
    *red = *green = *blue = value;
    return true;
  }
  if (hue == 3600) hue = 0;
  const int k = hue / 600;
  // Division truncates toward zero, so hues -599 to -1 also give k = 0 and need the sign test.
  if (hue < 0 || k > 5) return false;
  // Percent of the way through the sector, 0 to 99. Hue 900, saturation 500, value 200 gives k =
  // 1, f = 50, p = 100, q = 150: the colour 150, 200, 100.
  const int f = hue / 6 - 100 * k;
  const int p = (1000 - saturation) * value / 1000;
  const int q = (1000 - 10 * f * saturation / 1000) * value / 1000;
  const int t = (1000 - (1000 - 10 * f) * saturation / 1000) * value / 1000;
  switch (k) {
    case 0: *red = value; *green = t; *blue = p; break;
    case 1: *red = q; *green = value; *blue = p; break;
    case 2: *red = p; *green = value; *blue = t; break;
    case 3: *red = p; *green = q; *blue = value; break;
    case 4: *red = t; *green = p; *blue = value; break;
    default: *red = value; *green = p; *blue = q; break;
  }
  return true;
}

}  // namespace

bool HSV2RGB_INT(int hue, int saturation, int value, TBpp32* c) {
  int r = 0, g = 0, b = 0;
  // A rejected hue leaves the zeros set above, which is how it becomes black.
  HsvToRgb(hue, saturation, value, &r, &g, &b);
  c->r = uint8_t(r);
  c->g = uint8_t(g);
  c->b = uint8_t(b);
  return true;
}

bool HSV2RGB_INT(int hue, int saturation, int value, int* red, int* green, int* blue) {
  *red = *green = *blue = 0;
  HsvToRgb(hue, saturation, value, red, green, blue);
  return true;
}

double HLSValue(float base, float peak, float hue) {
  if (hue > 360.0f) {
    hue -= 360.0f;
  } else if (hue < 0.0f) {
    hue += 360.0f;
  }
  // An exact 360 is not wrapped and reaches the last branch, giving base just as hue 0 does.
  float v;
  if (hue < 60.0f) {
    v = base + (peak - base) * hue / 60.0f;
  } else if (hue < 180.0f) {
    v = peak;
  } else if (hue < 240.0f) {
    v = base + (peak - base) * (240.0f - hue) / 60.0f;
  } else {
    v = base;
  }
  return v;
}

namespace OKLab {

Lab linear_srgb_to_oklab(RGB c) {
  const float l = 0.4122214708f * c.r + 0.5363325363f * c.g + 0.0514459929f * c.b;
  const float m = 0.2119034982f * c.r + 0.6806995451f * c.g + 0.1073969566f * c.b;
  const float s = 0.0883024619f * c.r + 0.2817188376f * c.g + 0.6299787005f * c.b;
  // powf, not cbrtf: in-gamut input never has a negative component.
  const float third = 1.0f / 3.0f;
  const float l_ = std::pow(l, third);
  const float m_ = std::pow(m, third);
  const float s_ = std::pow(s, third);
  return Lab{0.2104542553f * l_ + 0.7936177850f * m_ - 0.0040720468f * s_,
             1.9779984951f * l_ - 2.4285922050f * m_ + 0.4505937099f * s_,
             0.0259040371f * l_ + 0.7827717662f * m_ - 0.8086757660f * s_};
}

RGB oklab_to_linear_srgb(Lab c) {
  const float l_ = c.L + 0.3963377774f * c.a + 0.2158037573f * c.b;
  const float m_ = c.L - 0.1055613458f * c.a - 0.0638541728f * c.b;
  const float s_ = c.L - 0.0894841775f * c.a - 1.2914855480f * c.b;
  // Cubing undoes the cube root and keeps the sign. Nothing is clamped, so colours outside the
  // gamut can leave 0..1.
  const float l = l_ * l_ * l_;
  const float m = m_ * m_ * m_;
  const float s = s_ * s_ * s_;
  return RGB{4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s,
             -1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s,
             -0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s};
}

}  // namespace OKLab

bool IsGrayscale(const TBpp32* pixels, int count) {
  // An empty run counts as grey.
  for (int i = 0; i < count; ++i) {
    if (pixels[i].r != pixels[i].g || pixels[i].g != pixels[i].b) return false;
  }
  return true;
}

void HSV2RGB_F(float h6, float s, float v, float* r, float* g, float* b) {
  const int i = int(std::floor(h6));
  const float f = h6 - float(i);
  // As f goes from 0 to 1, q falls from v to p while t rises from p to v.
  const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i) {
    case 0: *r = v, *g = t, *b = p; break;
    case 1: *r = q, *g = v, *b = p; break;
    case 2: *r = p, *g = v, *b = t; break;
    case 3: *r = p, *g = q, *b = v; break;
    case 4: *r = t, *g = p, *b = v; break;
    default: *r = v, *g = p, *b = q; break;
  }
}

}  // namespace kelm
