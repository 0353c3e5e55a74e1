// The mixing write of colour pixels: colour and alpha both move toward the paint, so that
// mixing with a transparent colour erases. One template serves 8- and 16-bit channels.
#pragma once

#include <cstdint>

#include "kelm/image/pixel_types.h"

namespace kelm {

namespace mix_detail {
template <class Px>
struct Depth;
template <>
struct Depth<TBpp32> {
  using W = uint32_t;  // every product below stays under 2^17 before its division
  static constexpr W M = 255;
  static W Div(W t) { return Div255(t); }
};
template <>
struct Depth<TBpp64> {
  using W = uint64_t;
  static constexpr W M = 65535;
  static W Div(W t) { return Div65535(t); }
};
}  // namespace mix_detail

// With A = p.alpha, M the channel maximum and divM the truncating division by M:
//   A = 0: p = c, and p.alpha = divM(c.alpha * o) unless o = M.
//   sa = divM(c.alpha * o); outA = divM(A * M + c.alpha * o - A * sa) (c over p); nothing when 0.
//   k = divM(A * (M - sa)); each differing colour channel = (p * k + c * sa) / outA, truncated.
//   p.alpha = divM(c.alpha * o + A * (M - o)): linear in o between A and c.alpha.
template <class Px>
inline void PixelSetMixInline(Px* p, const Px& c, typename mix_detail::Depth<Px>::W o) {
  using K = mix_detail::Depth<Px>;
  using W = typename K::W;
  using Ch = decltype(p->a);
  const W A = p->a;
  if (A == 0) {
    *p = c;
    if (o != K::M) p->a = static_cast<Ch>(K::Div(W{c.a} * o));
    return;
  }
  const W sa = K::Div(W{c.a} * o);
  const W outA = K::Div(A * K::M + W{c.a} * o - A * sa);
  if (outA == 0) return;
  const W k = K::Div(A * (K::M - sa));
  if (p->r != c.r) p->r = static_cast<Ch>((W{p->r} * k + W{c.r} * sa) / outA);
  if (p->g != c.g) p->g = static_cast<Ch>((W{p->g} * k + W{c.g} * sa) / outA);
  if (p->b != c.b) p->b = static_cast<Ch>((W{p->b} * k + W{c.b} * sa) / outA);
  p->a = static_cast<Ch>(K::Div(W{c.a} * o + A * (K::M - o)));
}

}  // namespace kelm
