// 16-bit sources into colour rows: the record's colour painted with the source value as
// coverage.
#include "kelm/base/target_clones.h"
#include "kelm/pixel/blt_mode_table.h"
#include "kelm/pixel/blt_src16.h"
#include "kelm/pixel/blt_src64.h"
#include "kelm/pixel/blt_src64_chain.h"
#include "kelm/pixel/blt_src8_over.h"
#include "kelm/pixel/pixel_blend.h"

namespace kelm {

using namespace blt64;

namespace {

// f(d, c, v) inside the linear round trip of d's and c's colour channels when asked.
template <class Px, class F, class W, class G>
inline void InLinear(F f, Px* d, Px c, W v, G g) {
  if (g.to == nullptr) {
    f(d, &c, v);
    return;
  }
  ToLinear(d, g.to);
  ToLinear(&c, g.to);
  f(d, &c, v);
  ToLinear(d, g.from);
}

// The colour with its alpha scaled by the opacity, once per call.
inline TBpp64 ScaledColour(const CBltInfo<TBpp64>* info) {
  TBpp64 c = info->color;
  c.a = uint16_t(Div65535(uint32_t(c.a) * info->opacity));  // fits 32 bits: see Div65535
  return c;
}
inline TBpp32 ScaledColour(const CBltInfo<TBpp32>* info) {
  TBpp32 c = info->color;
  c.a = uint8_t(uint32_t(c.a) * info->opacity / 255);
  return c;
}

// The coverages of the opaque-colour dab, div65535(s·op) (op below 65535), and which pixels
// have any. s·op < 2^32 and div65535 adds at most 65536 to it, so 32-bit lanes hold every step.
VELMIO_TARGET_CLONES("arch=x86-64-v4", "avx2", "default")
void OpaqueFront(const TBpp16* s, int m, uint32_t op, uint32_t* v, uint8_t* live) {
  for (int j = 0; j < m; ++j) live[j] = s[j].v != 0;
  if (op == 65535) {
    for (int j = 0; j < m; ++j) v[j] = s[j].v;
  } else {
    for (int j = 0; j < m; ++j) {
      const uint32_t x = uint32_t{s[j].v} * op;
      v[j] = (x + ((x + 1) >> 16) + 1) >> 16;
    }
  }
}

// Blend loop: f(d, c', v) for v != 0, v >> 8 into 8-bit channels. No texture; the opacity
// reaches the pixel through c''s alpha.
template <class Px, class F>
void BlendLoop(F f, const CBltInfo<Px>* info, Px* d, const TBpp16* s, int n) {
  if (n <= 0) return;
  constexpr bool k64 = sizeof(Px) == 8;
  const Px c = ScaledColour(info);
  if constexpr (k64) {
    const Lin16 g = Lin16::For(info->linear);
    for (int i = 0; i < n; ++i) {
      if (s[i].v != 0) InLinear(f, d + i, c, static_cast<unsigned short>(s[i].v), g);
    }
  } else {
    for (int i = 0; i < n; ++i) {
      if (s[i].v != 0) f(d + i, &c, static_cast<unsigned char>(s[i].v >> 8));
    }
  }
}

// DA loop: transparent pixels take c' with alpha div65535(c'.A·v) (c'.A when v is full);
// opaque ones f, the rest fDA.
template <class Px, class FDA, class F>
void BlendDALoop(FDA fDA, F f, const CBltInfo<Px>* info, Px* d, const TBpp16* s, int n) {
  if (n <= 0) return;
  constexpr bool k64 = sizeof(Px) == 8;
  constexpr uint32_t kFull = k64 ? 65535 : 255;
  const Px c = ScaledColour(info);
  [[maybe_unused]] const Lin16 g = Lin16::For(k64 && info->linear);
  for (int i = 0; i < n; ++i) {
    const uint32_t v = s[i].v;
    if (v == 0) continue;
    const uint32_t dA = d[i].a;
    if (dA == 0) {
      d[i] = c;
      if (v != 65535) d[i].a = decltype(c.a)(Div65535(uint32_t(c.a) * v));
    } else if constexpr (k64) {
      if (dA == kFull) {
        InLinear(f, d + i, c, static_cast<unsigned short>(v), g);
      } else {
        InLinear(fDA, d + i, c, static_cast<unsigned short>(v), g);
      }
    } else {
      const auto a8 = static_cast<unsigned char>(v >> 8);
      if (dA == kFull) {
        f(d + i, &c, a8);
      } else {
        fDA(d + i, &c, a8);
      }
    }
  }
}

// The mode kernels, with their per-pixel functions (opacity type Op) bound at compile time.
template <class Px, class Op>
struct TModeRows {
  using Pixel = void (*)(Px*, const Px*, Op);
  template <Pixel F>
  static void Blend(const CBltInfo<Px>* info, Px* d, const TBpp16* s, int n) {
    BlendLoop([](Px* p, const Px* q, Op a) { F(p, q, a); }, info, d, s, n);
  }
  template <Pixel FDA, Pixel F>
  static void BlendDA(const CBltInfo<Px>* info, Px* d, const TBpp16* s, int n) {
    BlendDALoop([](Px* p, const Px* q, Op a) { FDA(p, q, a); },
                [](Px* p, const Px* q, Op a) { F(p, q, a); }, info, d, s, n);
  }
};

}  // namespace

void CBlt16::Blend(Pixel64 f, const Rec64* info, TBpp64* d, const TBpp16* s, int n) {
  BlendLoop(f, info, d, s, n);
}
void CBlt16::BlendDA(Pixel64 fDA, Pixel64 f, const Rec64* info, TBpp64* d, const TBpp16* s, int n) {
  BlendDALoop(fDA, f, info, d, s, n);
}
void CBlt16::Blend(Pixel32 f, const Rec32* info, TBpp32* d, const TBpp16* s, int n) {
  BlendLoop(f, info, d, s, n);
}
void CBlt16::BlendDA(Pixel32 fDA, Pixel32 f, const Rec32* info, TBpp32* d, const TBpp16* s, int n) {
  BlendDALoop(fDA, f, info, d, s, n);
}

// ---- Into 64-bit rows ----

// Every pixel, v = 0 included, becomes the colour with alpha v.
void CBlt16::Copy(const Rec64* info, TBpp64* d, const TBpp16* s, int n) {
  TBpp64 c = info->color;
  for (int i = 0; i < n; ++i) {
    c.a = s[i].v;
    d[i] = c;
  }
}

// PixelSet with the coverage as opacity: it multiplies by the colour's own alpha and keeps the
// destination alpha.
void CBlt16::Normal(const Rec64* info, TBpp64* d, const TBpp16* s, int n) {
  if (n <= 0) return;
  const TBpp64 c = info->color;
  const Lin16 g = Lin16::For(info->linear);
  ForChained(info, s, n, [&](int i, uint32_t v) {
    InLinear([](TBpp64* p, const TBpp64* q, unsigned short w) { PixelSet(p, q, w); }, d + i, c,
             static_cast<unsigned short>(v), g);
  });
}

// Straight-alpha over of the colour at coverage v (A the destination alpha, cA the colour's):
//   A = 0: c with alpha v;  v = 65535: c with alpha 65535;  sa = div65535(v·cA);
//   A = 65535: c = div65535(d·(65535 - sa) + c·sa) (linear: FL[div65535(TL[d]·w + TL[c]·sa)]);
//   else newA = div65535(A·65535 + v·cA - A·sa) (nothing when 0), wd = div65535(A·(65535 - sa)),
//   c = (d·wd + c·sa) / newA where d != c (linear through the tables); alpha newA.
void CBlt16::NormalDA(const Rec64* info, TBpp64* d, const TBpp16* s, int n) {
  if (n <= 0) return;
  const TBpp64 c = info->color;
  const uint64_t cA = c.a;
  const Lin16 g = Lin16::For(info->linear);
  auto pixel = [&](int i, uint32_t v32) {
    TBpp64* p = d + i;
    const uint64_t A = p->a, v = v32;
    if (A == 0 || v == 65535) {
      *p = TBpp64{c.b, c.g, c.r, uint16_t(A == 0 ? v : 65535)};
      return;
    }
    const uint64_t sa = Div65535(v * cA);
    if (A == 65535) {
      blt64::Normal(p, c, sa, g);
      return;
    }
    const uint64_t newA = Div65535(A * 65535 + v * cA - A * sa);
    if (newA == 0) return;
    const uint64_t wd = Div65535(A * (65535 - sa));
    auto channel = [&](uint16_t& dc, uint16_t cc) {
      if (dc == cc) return;
      dc = g.to == nullptr ? uint16_t((dc * wd + cc * sa) / newA)
                           : uint16_t(g.from[(g.to[dc] * wd + g.to[cc] * sa) / newA]);
    };
    channel(p->b, c.b);
    channel(p->g, c.g);
    channel(p->r, c.r);
    p->a = uint16_t(newA);
  };
  // An opaque colour without linear light or texture (a stroke's colour) is the dab operation
  // of the 8-bit coverage rows: there sa = div65535(v·65535) = v never reaches 65535 below full
  // coverage, and every case above is its case. Its block form takes eight pixels at a time.
  if (cA == 65535 && g.to == nullptr && !info->texture) {
    const uint32_t op = info->opacity;
    constexpr int kChunk = 256;
    uint32_t v[kChunk];
    uint8_t live[kChunk];
    for (int k = 0; k < n; k += kChunk) {
      const int m = n - k < kChunk ? n - k : kChunk;
      OpaqueFront(s + k, m, op, v, live);
      const int done = blt8_detail::Over64Block(d + k, live, v, m, c);
      for (int j = done; j < m; ++j) {
        if (live[j]) pixel(k + j, v[j]);
      }
    }
    return;
  }
  ForChained(info, s, n, pixel);
}

// alpha = alpha - v, or 0; neither the opacity nor the texture plays a part.
void CBlt16::SubAlpha(const Rec64*, TBpp64* d, const TBpp16* s, int n) {
  for (int i = 0; i < n; ++i) {
    const uint32_t v = s[i].v;
    if (v != 0) d[i].a = v >= d[i].a ? 0 : uint16_t(d[i].a - v);
  }
}

void CBlt16::SubAlpha2(const Rec64* info, TBpp64* d, const TBpp16* s, int n) {
  if (n <= 0) return;
  ForChained(info, s, n, [&](int i, uint32_t v) {
    d[i].a = uint16_t(d[i].a - Div65535(uint64_t{d[i].a} * v));
  });
}

// ---- Into 32-bit rows ----

void CBlt16::Copy(const Rec32* info, TBpp32* d, const TBpp16* s, int n) {
  TBpp32 c = info->color;
  for (int i = 0; i < n; ++i) {
    c.a = uint8_t(s[i].v >> 8);
    d[i] = c;
  }
}

// a = v >> 8: a = 255 takes the colour, else c = div255(d·(255 - a) + c·a) (linear through the
// 8-bit tables). Neither alpha plays a part.
void CBlt16::Normal(const Rec32* info, TBpp32* d, const TBpp16* s, int n) {
  if (n <= 0) return;
  const TBpp32 c = info->color;
  const Lin8 g = Lin8::For(info->linear);
  ForChained(info, s, n, [&](int i, uint32_t v) {
    TBpp32* p = d + i;
    const uint32_t a = v >> 8;
    if (a == 255) {
      p->b = c.b;
      p->g = c.g;
      p->r = c.r;
      return;
    }
    const uint32_t w = 255 - a;
    if (g.to == nullptr) {
      p->b = uint8_t(Div255(p->b * w + c.b * a));
      p->g = uint8_t(Div255(p->g * w + c.g * a));
      p->r = uint8_t(Div255(p->r * w + c.r * a));
    } else {
      p->b = g.from[Div255(g.to[p->b] * w + g.to[c.b] * a)];
      p->g = g.from[Div255(g.to[p->g] * w + g.to[c.g] * a)];
      p->r = g.from[Div255(g.to[p->r] * w + g.to[c.r] * a)];
    }
  });
}

// The over in 8 bits: a = v >> 8, p = cA·a, sa = div255(p);
//   A = 255: c = div255(d·(255 - sa) + c·sa);
//   else n = 255·A + p - sa·A (nothing when 0), wd = (255 - sa)·A, c = (d·wd + c·p) / n where
//   d != c; alpha div255(n).
void CBlt16::NormalDA(const Rec32* info, TBpp32* d, const TBpp16* s, int n) {
  if (n <= 0) return;
  const TBpp32 c = info->color;
  const uint32_t cA = c.a;
  const Lin8 g = Lin8::For(info->linear);
  ForChained(info, s, n, [&](int i, uint32_t v) {
    TBpp32* px = d + i;
    const uint32_t A = px->a;
    if (A == 0 || v == 65535) {
      *px = TBpp32{c.b, c.g, c.r, uint8_t(A == 0 ? v >> 8 : 255)};
      return;
    }
    const uint32_t p = cA * (v >> 8), sa = Div255(p);
    if (A == 255) {
      const uint32_t w = 255 - sa;
      auto channel = [&](uint8_t& dc, uint32_t cc) {
        dc = g.to == nullptr ? uint8_t(Div255(dc * w + cc * sa)) : g.from[Div255(g.to[dc] * w + g.to[cc] * sa)];
      };
      channel(px->b, c.b);
      channel(px->g, c.g);
      channel(px->r, c.r);
      return;
    }
    const uint32_t nn = A * 255 + p - sa * A;
    if (nn == 0) return;
    const uint32_t wd = (255 - sa) * A;
    auto channel = [&](uint8_t& dc, uint32_t cc) {
      if (dc == cc) return;
      dc = g.to == nullptr ? uint8_t((dc * wd + cc * p) / nn) : g.from[(g.to[dc] * wd + g.to[cc] * p) / nn];
    };
    channel(px->b, c.b);
    channel(px->g, c.g);
    channel(px->r, c.r);
    px->a = uint8_t(Div255(nn));
  });
}

namespace {

inline uint32_t ByOpacity(uint32_t a, uint32_t op) { return op == 255 ? a : Div255(a * op); }

// Lowers the alpha by a; a full a, or one that reaches the alpha, clears the whole pixel.
inline void EraseBy(TBpp32* p, uint32_t a) {
  if (a == 255 || p->a <= a) {
    *p = TBpp32{};
  } else {
    p->a = uint8_t(p->a - a);
  }
}

}  // namespace

void CBlt16::SubAlpha(const Rec32* info, TBpp32* d, const TBpp16* s, int n) {
  for (int i = 0; i < n; ++i) {
    const uint32_t a = s[i].v >> 8;
    if (a != 0) EraseBy(d + i, ByOpacity(a, info->opacity));
  }
}

// Erase where the source is empty: v = 0 erases at the full opacity.
void CBlt16::SubAlpha_I(const Rec32* info, TBpp32* d, const TBpp16* s, int n) {
  for (int i = 0; i < n; ++i) {
    const uint32_t a = s[i].v >> 8;
    if (a != 255) EraseBy(d + i, ByOpacity(255 - a, info->opacity));
  }
}

void CBlt16::SubAlpha2(const Rec32* info, TBpp32* d, const TBpp16* s, int n) {
  if (n <= 0) return;
  ForChained(info, s, n, [&](int i, uint32_t v) { d[i].a = uint8_t(d[i].a - Div255((v >> 8) * d[i].a)); });
}

void CBlt16::SubAlpha2_I(const Rec32* info, TBpp32* d, const TBpp16* s, int n) {
  for (int i = 0; i < n; ++i) {
    const uint32_t v8 = s[i].v >> 8;
    if (v8 == 255) continue;
    const uint32_t a = ByOpacity(255 - v8, info->opacity);
    TBpp32* p = d + i;
    if (a == 255) {
      *p = TBpp32{};
    } else {
      p->a = uint8_t(p->a == 255 ? p->a - a : p->a - Div255(a * p->a));
    }
  }
}

// ---- Kernel tables ----

constinit const TBltKernelTable<CBltPair<TBpp16, TBpp64>::Func> CBltPair<TBpp16, TBpp64>::kernels = [] {
  using Fn = CBlt16::Fn64;
  TBltKernelTable<Fn> t;
  t.at[BLT_COPY] = static_cast<Fn>(&CBlt16::Copy);
  t.at[BLT_NORMAL] = static_cast<Fn>(&CBlt16::Normal);
  t.at[BLT_NORMAL_DA] = static_cast<Fn>(&CBlt16::NormalDA);
  t.at[BLT_SUB_ALPHA] = static_cast<Fn>(&CBlt16::SubAlpha);
  t.at[BLT_SUB_ALPHA2] = static_cast<Fn>(&CBlt16::SubAlpha2);
  SetBltBlendModes<TModeRows<TBpp64, unsigned short>>(t);
  return t;
}();

constinit const TBltKernelTable<CBltPair<TBpp16, TBpp32>::Func> CBltPair<TBpp16, TBpp32>::kernels = [] {
  using Fn = CBlt16::Fn32;
  TBltKernelTable<Fn> t;
  t.at[BLT_COPY] = static_cast<Fn>(&CBlt16::Copy);
  t.at[BLT_NORMAL] = static_cast<Fn>(&CBlt16::Normal);
  t.at[BLT_NORMAL_DA] = static_cast<Fn>(&CBlt16::NormalDA);
  t.at[BLT_SUB_ALPHA] = static_cast<Fn>(&CBlt16::SubAlpha);
  t.at[BLT_SUB_ALPHA_I] = static_cast<Fn>(&CBlt16::SubAlpha_I);
  t.at[BLT_SUB_ALPHA2] = static_cast<Fn>(&CBlt16::SubAlpha2);
  t.at[BLT_SUB_ALPHA2_I] = static_cast<Fn>(&CBlt16::SubAlpha2_I);
  SetBltBlendModes<TModeRows<TBpp32, unsigned char>>(t);
  return t;
}();

}  // namespace kelm
