// The per-pixel writes of the dab kernels that the compositing library does not already have:
// over-compositing of a 32-bit colour with an opacity, the mixing write of 64-bit dabs (colour and
// alpha move together toward the dab), and the liquify displacement update.
#pragma once

#include <cstdint>

#include "kelm/fill/fill_circle_info.h"
#include "kelm/image/img_64.h"
#include "kelm/pixel/blend_table.h"

namespace kelm {

// Straight-alpha over of s onto p at opacity a (0..255), with w = sA * a and k = R8(w):
//   p transparent:          p = s, alpha R8(sA * a) unless a is 255
//   a and sA full:          p = s
//   p opaque:               p = R8(p * (255 - k) + s * k), alpha stays 255
//   otherwise:              n = w + 255 pA - k pA; p = (s w + p (255 - k) pA) / n, alpha R8(n)
inline void PixelSetFastDA_Inline(TBpp32* p, const TBpp32& s, int a) {
  using circle_detail::R8;
  const uint32_t ua = uint32_t(a);
  if (p->a == 0) {
    *p = s;
    if (ua != 255) p->a = uint8_t(R8(uint32_t(s.a) * ua));
    return;
  }
  if (ua == 255 && s.a == 255) {
    *p = s;
    return;
  }
  if (p->a == 255) {
    const uint32_t k = R8(uint32_t(s.a) * ua);
    p->b = uint8_t(R8(p->b * (255 - k) + s.b * k));
    p->g = uint8_t(R8(p->g * (255 - k) + s.g * k));
    p->r = uint8_t(R8(p->r * (255 - k) + s.r * k));
    return;
  }
  const uint32_t w = uint32_t(s.a) * ua;
  const uint32_t k = R8(w);
  const uint32_t pa = p->a;
  const uint32_t n = w + 255 * pa - k * pa;
  if (n == 0) return;
  const uint32_t f = (255 - k) * pa;
  // Equal channels are left alone: the quotient would give them back.
  if (p->b != s.b) p->b = uint8_t((s.b * w + p->b * f) / n);
  if (p->g != s.g) p->g = uint8_t((s.g * w + p->g * f) / n);
  if (p->r != s.r) p->r = uint8_t((s.r * w + p->r * f) / n);
  p->a = uint8_t(R8(n));
}

// The terms the 64-bit mixing writes share, for a colour alpha cA at opacity v onto p:
// a = R16(cA v), na = the new alpha R16(cA v + 65535 pA - a pA) rounded as written, and the
// destination weight f = R16((65535 - a) pA).
//
// The channels are (c a + p f) / na, truncated. Every R16 here is the exact truncated quotient
// by 65535 (its arguments stay below 65535 * 65537), and floor((A + B) / k) >= floor(A / k) +
// floor(B / k), so na >= a + f: the numerator is at most 65535 na and the quotient at most
// 65535. It is taken as n (1 / na) + 2^-20 in double precision: the two roundings put n (1 / na)
// within 65535 * 2^-52 < 2^-35 of n / na, and the sum rounds by at most 2^-37. An integer
// quotient k thus comes out in (k, k + 2^-19); any other lies at least 1 / na >= 2^-16 below the
// next integer, which the estimate stays under. Truncated, it is the integer quotient, with one
// division per pixel instead of a 64-bit division per channel.
struct CMixTerms64 {
  uint64_t a, na, f;
  CMixTerms64(const TBpp64& p, uint64_t ca, uint64_t v) {
    using circle_detail::R16;
    const uint64_t pa = p.a;
    a = R16(ca * v);
    const uint64_t u = ca * v + 1 + 65535 * pa - a * pa;
    na = ((u >> 16) + u) >> 16;
    f = R16((65535 - a) * pa);
  }
  // B, G and R of p become (c a + p f) / na, but those equal to c's (na >= 1).
  void Blend(TBpp64* p, uint64_t cb, uint64_t cg, uint64_t cr) const {
    const double inv = 1.0 / double(int64_t(na));
    auto q = [&](uint64_t c, uint64_t d) {
      return uint16_t(int64_t(double(int64_t(c * a + d * f)) * inv + 0x1p-20));
    };
    if (p->b != cb) p->b = q(cb, p->b);
    if (p->g != cg) p->g = q(cg, p->g);
    if (p->r != cr) p->r = q(cr, p->r);
  }
};

// Mixing write at opacity v (0..65535): alpha moves linearly toward c's alpha, so a transparent
// colour lowers it.
//   p transparent: p = c, alpha R16(cA v) unless v is full
//   na = 0:        unchanged
//   otherwise:     p = (c a + p f) / na, alpha R16(cA v + pA (65535 - v))
inline void PixelSetMix64(TBpp64* p, const TBpp64& c, uint64_t v) {
  using circle_detail::R16;
  if (p->a == 0) {
    *p = c;
    if (v != 65535) p->a = uint16_t(R16(c.a * v));
    return;
  }
  const CMixTerms64 t(*p, c.a, v);
  if (t.na == 0) return;
  t.Blend(p, c.b, c.g, c.r);
  p->a = uint16_t(R16(c.a * v + uint64_t{p->a} * (65535 - v)));
}

// Source blend: the mixing write with the source pixel as the colour, and no special case for a
// transparent destination; keepAlpha leaves the alpha.
inline void PixelSetSource64(TBpp64* p, const TBpp64& s, uint64_t v, bool keepAlpha) {
  using circle_detail::R16;
  const CMixTerms64 t(*p, s.a, v);
  if (t.na == 0) return;
  t.Blend(p, s.b, s.g, s.r);
  if (!keepAlpha) p->a = uint16_t(R16(s.a * v + uint64_t{p->a} * (65535 - v)));
}

// The liquify update of one displacement pixel d (dx in the low, dy in the high 32 bits, both
// 16.16 fixed point; the absolute source position is P * 65536 + D). The pixel's source
// position moves v / k of the way toward the position the field holds at the sample point S
// that the type chooses. Types above 4 leave d unchanged. A push dab of integer radius 0 is
// taken as radius 1.
void PixelSetLiquify_Inline(const CTiledImage64* field, TBpp64* d, TLiquifyType type, int x,
                            int cx, int y, int cy, int radius, int v, int strength, int dirX,
                            int dirY);
// The same rule reading the field through a window (0 outside it).
void PixelSetLiquify_Inline(const CLiquifyWindow& window, TBpp64* d, TLiquifyType type, int x,
                            int cx, int y, int cy, int radius, int v, int strength, int dirX,
                            int dirY);

}  // namespace kelm
