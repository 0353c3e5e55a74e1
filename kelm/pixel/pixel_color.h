// Conversions between RGB pixels and the colour models the program edits in: hue-chroma-luma
// (the HSL blend modes and colour filters), integer HSV, the HLS channel function and OKLab.
// HCL and OKLab are single precision on purpose: the blend modes convert twice per pixel, and
// the results must be the same bits on every machine (no FMA contraction, no fast-math).
#pragma once

#include <cstdint>

#include "kelm/image/pixel_types.h"

namespace kelm {

// Rec. 601-style luma weights, shared by every HCL function.
inline constexpr float kLumaR = 0.3f;
inline constexpr float kLumaG = 0.59f;
inline constexpr float kLumaB = 0.11f;

// r, g, b in 0..1 to hue (degrees, 0 <= hue < 360, or -1 for black, white and greys), chroma
// and luma in 0..1.
inline void RGB2HCL(float r, float g, float b, float* hue, float* chroma, float* luma) {
  // White and black are exact so that their luma is exactly 1 and 0.
  if (r == 1.0f && g == 1.0f && b == 1.0f) {
    *hue = -1.0f;
    *chroma = 0.0f;
    *luma = 1.0f;
    return;
  }
  if (r == 0.0f && g == 0.0f && b == 0.0f) {
    *hue = -1.0f;
    *chroma = 0.0f;
    *luma = 0.0f;
    return;
  }
  *luma = (kLumaR * r + kLumaG * g) + kLumaB * b;
  const float mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const float mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
  if (mx == mn) {
    *hue = -1.0f;
    *chroma = 0.0f;
    return;
  }
  const float c = mx - mn;
  // Red first, then green, then blue for the maximum. Adding 0 to the red sector changes no
  // bits, so one division serves all three and the selects need no branches.
  const bool redTop = r == mx, greenTop = !redTop && g == mx;
  const float num = redTop ? g - b : greenTop ? b - r : r - g;
  const float offset = redTop ? 0.0f : greenTop ? 120.0f : 240.0f;
  float h = num * 60.0f / c + offset;
  if (h < 0.0f) h += 360.0f;
  *hue = h;
  *chroma = c;
}

namespace hcl_detail {

// i / 255.0f for every byte, rounded exactly as the division at run time would be; the HSL
// blend modes convert two pixels per blended pixel, and a load is cheaper than a division.
struct ByteToUnit {
  float v[256];
  constexpr ByteToUnit() : v() {
    for (int i = 0; i < 256; ++i) v[i] = float(i) / 255.0f;
  }
};
inline constexpr ByteToUnit kByteToUnit{};

inline float Unit(uint8_t v) { return kByteToUnit.v[v]; }
inline float Unit(uint16_t v) { return v / 65535.0f; }

// The luma and the chroma that RGB2HCL gives for a pixel, alone and bit for bit the same, for
// callers that need only one of them.
template <class Px>
inline float LumaOf(const Px& p) {
  const float r = Unit(p.r), g = Unit(p.g), b = Unit(p.b);
  if (r == 1.0f && g == 1.0f && b == 1.0f) return 1.0f;
  return (kLumaR * r + kLumaG * g) + kLumaB * b;  // 0 for black, as the special case says
}

template <class Px>
inline float ChromaOf(const Px& p) {
  const float r = Unit(p.r), g = Unit(p.g), b = Unit(p.b);
  const float mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const float mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
  return mx - mn;  // 0 for black, white and greys, as the special cases say
}

}  // namespace hcl_detail

inline void RGB2HCL(const TBpp32& p, float* hue, float* chroma, float* luma) {
  using hcl_detail::Unit;
  RGB2HCL(Unit(p.r), Unit(p.g), Unit(p.b), hue, chroma, luma);
}

inline void RGB2HCL(const TBpp64& p, float* hue, float* chroma, float* luma) {
  using hcl_detail::Unit;
  RGB2HCL(Unit(p.r), Unit(p.g), Unit(p.b), hue, chroma, luma);
}

namespace hcl_detail {

// trunc(v) as an unsigned channel; values at or below zero (and NaN) give 0 instead of the
// undefined conversion of a negative float. Channel values are far below 2^31, so the cheap
// signed conversion serves; larger ones (out of contract) saturate.
inline uint64_t ToChannel(float v) {
  if (!(v > 0.0f)) return 0;
  return v < 2147483648.0f ? uint64_t(int32_t(v)) : uint64_t(INT32_MAX);
}

}  // namespace hcl_detail

// Hue, chroma, luma back to channels 0..max. A hue of -1 (or chroma 0) gives the grey of the
// luma; colours outside the RGB cube keep hue and luma and lose chroma.
inline void HCL2RGB(float hue, float chroma, float luma, uint64_t* red, uint64_t* green,
                    uint64_t* blue, uint64_t max) {
  const float fmax = float(max);
  if (hue == -1.0f || chroma == 0.0f) {
    *red = *green = *blue = hcl_detail::ToChannel(fmax * luma);
    return;
  }
  const float q = hue / 60.0f;
  // Also catches NaN and the hues at or beyond 360 (sector 6 and up) and at or below -60.
  if (!(q > -1.0f && q < 6.0f)) {
    *red = *green = *blue = 0;
    return;
  }
  const int k = int(q);  // truncates toward zero
  const float x = 1.0f - __builtin_fabsf((q - float(2 * (k / 2))) - 1.0f);

  // Which channel is largest (top), middle and smallest in each 60-degree sector.
  static constexpr uint8_t kTop[6] = {0, 1, 1, 2, 2, 0};  // 0 red, 1 green, 2 blue
  static constexpr uint8_t kMid[6] = {1, 0, 2, 1, 0, 2};
  static constexpr uint8_t kLow[6] = {2, 2, 0, 0, 1, 1};
  static constexpr float kWeight[3] = {kLumaR, kLumaG, kLumaB};
  const float wTop = kWeight[kTop[k]];
  const float wMid = kWeight[kMid[k]];

  const float m = luma - (wTop * chroma + wMid * (x * chroma));
  float top, mid, low;
  if (m < 0.0f) {
    // Largest chroma with the low channel at 0 for this luma.
    top = chroma + m / (wMid * x + wTop);
    mid = x * top;
    low = 0.0f;
  } else if (chroma + m > 1.0f) {
    // Largest chroma with the top channel at 1 for this luma.
    float den;
    if (k == 0 || k == 2 || k == 5) {
      const float oneMinusTop = 1.0f - wTop;
      den = oneMinusTop - x * wMid;
    } else {
      den = (1.0f - x * wMid) - wTop;
    }
    const float c2 = (1.0f - luma) / den;
    const float m2 = luma - (wTop * c2 + wMid * (x * c2));
    top = c2 + m2;
    mid = x * c2 + m2;
    low = m2;
  } else {
    top = chroma + m;
    mid = x * chroma + m;
    low = m;
  }
  uint64_t out[3];
  out[kTop[k]] = hcl_detail::ToChannel(top * fmax);
  out[kMid[k]] = hcl_detail::ToChannel(mid * fmax);
  out[kLow[k]] = hcl_detail::ToChannel(low * fmax);
  *red = out[0];
  *green = out[1];
  *blue = out[2];
}

// The pixel forms keep the low 8 or 16 bits of each result; alpha is left alone.
inline void HCL2RGB(float hue, float chroma, float luma, TBpp32& p) {
  uint64_t r, g, b;
  HCL2RGB(hue, chroma, luma, &r, &g, &b, 255);
  p.r = uint8_t(r);
  p.g = uint8_t(g);
  p.b = uint8_t(b);
}

inline void HCL2RGB(float hue, float chroma, float luma, TBpp64& p) {
  uint64_t r, g, b;
  HCL2RGB(hue, chroma, luma, &r, &g, &b, 65535);
  p.r = uint16_t(r);
  p.g = uint16_t(g);
  p.b = uint16_t(b);
}

// Integer HSV: hue in tenths of a degree (0..3599, steps of 6), saturation per mille, value
// 0..255. Always true.
bool RGB2HSV_INT(TBpp32 c, int* hue, int* saturation, int* value);

// Back from integer HSV (hue 3600 counts as 0; hues outside 0..3600 give black). Alpha is left
// alone. Always true.
bool HSV2RGB_INT(int hue, int saturation, int value, TBpp32* c);
bool HSV2RGB_INT(int hue, int saturation, int value, int* red, int* green, int* blue);

// Float HSV back to RGB by the sector formula: hue in sixths of the circle (0 <= h6 < 6; 6 or
// more takes the last sector), saturation and value 0..1.
void HSV2RGB_F(float h6, float s, float v, float* r, float* g, float* b);

// One channel of the classic HLS model: base and peak from lightness and saturation, hue in
// degrees (wrapped once into 0..360).
double HLSValue(float base, float peak, float hue);

namespace OKLab {

// Linear (not gamma-encoded) sRGB, 0..1.
struct RGB {
  float r, g, b;
};
struct Lab {
  float L, a, b;
};

Lab linear_srgb_to_oklab(RGB c);
RGB oklab_to_linear_srgb(Lab c);

}  // namespace OKLab

// Alpha is ignored by all four.
inline bool IsBlack(TBpp32 c) { return c.r == 0 && c.g == 0 && c.b == 0; }
inline bool IsWhite(TBpp32 c) { return c.r == 255 && c.g == 255 && c.b == 255; }
inline bool IsBH(TBpp32 c) { return IsBlack(c) || IsWhite(c); }
bool IsGrayscale(const TBpp32* pixels, int count);

}  // namespace kelm
