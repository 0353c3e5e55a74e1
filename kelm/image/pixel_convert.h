// Grey values, distances, channel order, sampling-filter codes, random and interface colours
// of the pixel types.
#pragma once

#include <cstdint>

#include "kelm/image/pixel_types.h"

namespace kelm {

// ---- Grey values ----

// Luma: Div65535(19595 R + 38469 G + 7471 B); the weights sum to 65535, so at most 255.
// Alpha takes no part.
constexpr uint8_t ARGB2Y(const TBpp32& c) {
  return uint8_t(Div65535(19595u * c.r + 38469u * c.g + 7471u * c.b));
}
constexpr uint8_t ARGB2Y(const TBpp32* c) { return ARGB2Y(*c); }
// The same weights on 16-bit channels, in 64 bits: 0..65535.
constexpr uint16_t ARGB2Y(const TBpp64& c) {
  return uint16_t(Div65535(19595ull * c.r + 38469ull * c.g + 7471ull * c.b));
}
constexpr uint16_t ARGB2Y(const TBpp64* c) { return ARGB2Y(*c); }

// Plain grey: (B + G + R) / 3, truncated.
constexpr uint8_t ARGB2Y2(const TBpp32& c) { return uint8_t((c.b + c.g + c.r) / 3); }
constexpr uint8_t ARGB2Y2(const TBpp32* c) { return ARGB2Y2(*c); }
constexpr uint16_t ARGB2Y2(const TBpp64& c) { return uint16_t((uint32_t(c.b) + c.g + c.r) / 3); }
constexpr uint16_t ARGB2Y2(const TBpp64* c) { return ARGB2Y2(*c); }

// Lightness: (max + min of R, G, B) >> 1.
constexpr uint8_t ARGB2L(const TBpp32& c) {
  const int mx = c.r > c.g ? (c.r > c.b ? c.r : c.b) : (c.g > c.b ? c.g : c.b);
  const int mn = c.r < c.g ? (c.r < c.b ? c.r : c.b) : (c.g < c.b ? c.g : c.b);
  return uint8_t((mx + mn) >> 1);
}

// ---- Channel order ----

// Swaps blue and red in place (between the Windows COLORREF order and pixel order).
constexpr void RGB2BGR(TBpp32& c) {
  const uint8_t t = c.b;
  c.b = c.r;
  c.r = t;
}
constexpr void RGB2BGR(TBpp32* c) { RGB2BGR(*c); }
// Swaps bits 0..7 with bits 16..23, keeping bits 8..15 and 24..31.
constexpr void RGB2BGR(uint32_t* w) {
  *w = (*w & 0xFF00FF00u) | (*w & 0xFFu) << 16 | (*w >> 16 & 0xFFu);
}

// ---- Distances ----

// Squared RGB distance, alpha ignored: 0..195075.
constexpr int Distance(const TBpp32& a, const TBpp32& b) {
  const int dr = int(a.r) - b.r, dg = int(a.g) - b.g, db = int(a.b) - b.b;
  return dr * dr + dg * dg + db * db;
}
constexpr int Distance(const TBpp8& a, const TBpp8& b) { return a.v > b.v ? a.v - b.v : b.v - a.v; }
constexpr int Distance(const TBpp1& a, const TBpp1& b) { return (a.v & 1) == (b.v & 1) ? 0 : 255; }
constexpr int Distance(const TBpp32&, const TBpp8&) { return 0; }

namespace detail {
// 0 for no difference, else s / 3 raised to at least 1 and capped at 255.
constexpr int DistanceScale(int s) {
  if (s == 0) return 0;
  const int d = s / 3;
  return d == 0 ? 1 : d > 255 ? 255 : d;
}
constexpr int AbsDiff(int a, int b) { return a > b ? a - b : b - a; }
}  // namespace detail

// Sum of absolute channel differences including alpha, as 0..255; any difference gives >= 1.
constexpr int DistanceM(const TBpp32& a, const TBpp32& b) {
  return detail::DistanceScale(detail::AbsDiff(a.a, b.a) + detail::AbsDiff(a.r, b.r) +
                               detail::AbsDiff(a.g, b.g) + detail::AbsDiff(a.b, b.b));
}
constexpr int DistanceM(const TBpp8& a, const TBpp8& b) { return detail::AbsDiff(a.v, b.v); }
constexpr int DistanceM(const TBpp1& a, const TBpp1& b) { return ((a.v ^ b.v) & 1) ? 255 : 0; }
// The same without alpha.
constexpr int DistanceM3(const TBpp32& a, const TBpp32& b) {
  return detail::DistanceScale(detail::AbsDiff(a.r, b.r) + detail::AbsDiff(a.g, b.g) +
                               detail::AbsDiff(a.b, b.b));
}

// ---- Sampling filters ----

// The resampling filter of rotations, zooms and transforms.
enum TPixelGetFilter : int32_t {
  PGF_Nearest = 0,
  PGF_Bilinear = 1,
  PGF_Bicubic = 2,
};

constexpr TPixelGetFilter AA2PGF_BL(bool antiAlias) { return antiAlias ? PGF_Bilinear : PGF_Nearest; }
constexpr TPixelGetFilter AA2PGF_BC(bool antiAlias) { return antiAlias ? PGF_Bicubic : PGF_Nearest; }

// ---- Random and interface colours ----

// Opaque colours from three draws of the calling thread's NRand: red, then green, then blue
// (the low byte, or for 64 bits the low 16 bits, so those channels stay below 32768).
TBpp32 Bpp32Random();
TBpp64 Bpp64Random();

// Highlight colours of the custom-drawn panels.
constexpr TBpp32 UIColorHighlight() { return TBpp32::FromValue(0xFF80C4F7u); }
constexpr TBpp32 UIColorHighlight2() { return TBpp32::FromValue(0xFFC8E3F3u); }
constexpr TBpp32 UIColorHighlight3() { return TBpp32::FromValue(0xFF3399FFu); }

}  // namespace kelm
