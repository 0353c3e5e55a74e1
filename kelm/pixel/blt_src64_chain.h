// The source-alpha chain the kernels of 64- and 16-bit sources share, and the row loops of the
// blend-mode wrappers of 64-bit sources. Private to blt_src64_*.cpp and blt_src16_*.cpp.
//
// The texture cursor is the one the coverage kernels of 8-bit sources read (blt_src8.h): the
// texture step is the same formula there, on the same 16-bit scale.
#pragma once

#include <cstdint>
#include <type_traits>

#include "kelm/pixel/blt_src64.h"
#include "kelm/pixel/blt_src8.h"

namespace kelm::blt64 {

using blt8_detail::WithCoverage;

// The weight of source alpha a (a != 0, the callers skip 0), records with a 16-bit opacity:
//   texture first: texture step; opacity != 65535: a = div65535(a·op); texture last: texture step.
template <class Cov>
inline uint32_t Chain16(const Cov& cov, uint32_t a, bool texFirst, uint32_t op) {
  if (texFirst) a = cov.template Texture<257>(a);
  if (op != 65535) a = uint32_t(Div65535(uint64_t{a} * op));
  if (!texFirst) a = cov.template Texture<257>(a);
  return a;
}

// The same for records with an 8-bit opacity: a = div255(a·op), a stays on the 16-bit scale.
template <class Cov>
inline uint32_t Chain8(const Cov& cov, uint32_t a, bool texFirst, uint32_t op) {
  if (texFirst) a = cov.template Texture<257>(a);
  if (op != 255) a = Div255(a * op);
  if (!texFirst) a = cov.template Texture<257>(a);
  return a;
}

// What the chain starts from: the alpha of a colour source, the value of a 16-bit one.
inline uint32_t SourceWeight(const TBpp64& p) { return p.a; }
inline uint32_t SourceWeight(const TBpp16& p) { return p.v; }

// Runs body(i, a) for every pixel whose source weight is not 0, a its chained weight; the
// texture cursor moves with every pixel, skipped ones included.
template <class Rec, class Src, class Body>
inline void ForChained(const Rec* info, const Src* s, int n, Body&& body) {
  const bool texFirst = info->textureFirst;
  const uint32_t op = info->opacity;
  WithCoverage(info, false, [&](auto cov) {
    for (int i = 0; i < n; ++i, cov.Advance()) {
      const uint32_t sa = SourceWeight(s[i]);
      if (sa == 0) continue;
      uint32_t a;
      if constexpr (sizeof(typename Rec::TChannel) == 2) {
        a = Chain16(cov, sa, texFirst, op);
      } else {
        a = Chain8(cov, sa, texFirst, op);
      }
      body(i, a);
    }
  });
}

// ---- Linear-light round trips of the colour channels ----

inline void ToLinear(TBpp64* p, const uint64_t* to) {
  p->b = uint16_t(to[p->b]);
  p->g = uint16_t(to[p->g]);
  p->r = uint16_t(to[p->r]);
}
inline void ToLinear(TBpp32* p, const uint8_t* to) {
  p->b = to[p->b];
  p->g = to[p->g];
  p->r = to[p->r];
}

// f(d, s', a) with s' the source with alpha full, inside the linear conversions when asked.
template <class F>
inline void ApplyMode(F f, TBpp64* d, TBpp64 sp, uint32_t a, Lin16 g) {
  sp.a = 65535;
  if (g.to == nullptr) {
    f(d, &sp, static_cast<unsigned short>(a));
    return;
  }
  ToLinear(d, g.to);
  ToLinear(&sp, g.to);
  f(d, &sp, static_cast<unsigned short>(a));
  ToLinear(d, g.from);
}
template <class F>
inline void ApplyMode(F f, TBpp32* d, const TBpp64& s, uint32_t a, Lin8 g) {
  TBpp32 s8{uint8_t(s.b >> 8), uint8_t(s.g >> 8), uint8_t(s.r >> 8), 255};
  const auto a8 = static_cast<unsigned char>(a >> 8);
  if (g.to == nullptr) {
    f(d, &s8, a8);
    return;
  }
  ToLinear(d, g.to);
  ToLinear(&s8, g.to);
  f(d, &s8, a8);
  ToLinear(d, g.from);
}

// ---- The two wrappers, f and fDA any callables of the per-pixel form ----

// Blend: f on every pixel with sA != 0; the destination alpha is f's business.
template <class Px, class Rec, class F>
inline void BlendRow(F f, const Rec* info, Px* d, const TBpp64* s, int n) {
  if (n <= 0) return;
  const auto g = std::conditional_t<sizeof(Px) == 8, Lin16, Lin8>::For(info->linear);
  ForChained(info, s, n, [&](int i, uint32_t a) { ApplyMode(f, d + i, s[i], a, g); });
}

// BlendDA: by the destination alpha, 0: the source with alpha a (no function, no linear);
// full: f; otherwise fDA.
template <class Px, class Rec, class FDA, class F>
inline void BlendDARow(FDA fDA, F f, const Rec* info, Px* d, const TBpp64* s, int n) {
  if (n <= 0) return;
  constexpr bool k64 = sizeof(Px) == 8;
  constexpr uint32_t kFull = k64 ? 65535 : 255;
  const auto g = std::conditional_t<k64, Lin16, Lin8>::For(info->linear);
  ForChained(info, s, n, [&](int i, uint32_t a) {
    const uint32_t dA = d[i].a;
    if (dA == 0) {
      if constexpr (k64) {
        d[i] = TBpp64{s[i].b, s[i].g, s[i].r, uint16_t(a)};
      } else {
        d[i] = TBpp32{uint8_t(s[i].b >> 8), uint8_t(s[i].g >> 8), uint8_t(s[i].r >> 8), uint8_t(a >> 8)};
      }
    } else if (dA == kFull) {
      ApplyMode(f, d + i, s[i], a, g);
    } else {
      ApplyMode(fDA, d + i, s[i], a, g);
    }
  });
}

}  // namespace kelm::blt64
