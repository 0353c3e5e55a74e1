// 1-bit sources into colour rows: the record's colour painted through the set bits.
#include "kelm/pixel/blt_erase64.h"
#include "kelm/pixel/blt_mode_table.h"
#include "kelm/pixel/blt_src1.h"
#include "kelm/pixel/pixel_blend.h"

namespace kelm {

namespace {

inline bool Color1BitAt(const TBpp1* row, int p) { return (row[p >> 3].v >> (p & 7)) & 1; }

// body(i) for every pixel of the run whose source bit is set.
template <class Body>
inline void ForEachOn(const TBpp1* src, int srcPos, int n, Body&& body) {
  for (int i = 0; i < n; ++i) {
    if (Color1BitAt(src, srcPos + i)) body(i);
  }
}

template <class Px, class F>
void BlendLoop(F f, const CBltInfo<Px>* info, Px* d, const TBpp1* src, int srcPos, int n) {
  const Px c = info->color;
  const auto o = info->opacity;
  ForEachOn(src, srcPos, n, [&](int i) { f(d + i, &c, o); });
}

// By the destination alpha: full, f; partial, fDA; 0, the colour with alpha = opacity (the
// colour's own alpha is not used there).
template <class Px, class FDA, class F>
void BlendDALoop(FDA fDA, F f, const CBltInfo<Px>* info, Px* d, const TBpp1* src, int srcPos, int n) {
  constexpr uint32_t kFull = sizeof(Px) == 8 ? 65535 : 255;
  const Px c = info->color;
  const auto o = info->opacity;
  ForEachOn(src, srcPos, n, [&](int i) {
    const uint32_t dA = d[i].a;
    if (dA == kFull) {
      f(d + i, &c, o);
    } else if (dA != 0) {
      fDA(d + i, &c, o);
    } else {
      d[i] = c;
      d[i].a = o;
    }
  });
}

// The mode kernels, with their per-pixel functions (opacity type Op) bound at compile time.
template <class Px, class Op>
struct TColor1ModeRows {
  using Pixel = void (*)(Px*, const Px*, Op);
  template <Pixel F>
  static void Blend(const CBltInfo<Px>* info, Px* d, int dp, const TBpp1* s, int sp, int n) {
    BlendLoop([](Px* p, const Px* q, Op o) { F(p, q, o); }, info, d + dp, s, sp, n);
  }
  template <Pixel FDA, Pixel F>
  static void BlendDA(const CBltInfo<Px>* info, Px* d, int dp, const TBpp1* s, int sp, int n) {
    BlendDALoop([](Px* p, const Px* q, Op o) { FDA(p, q, o); },
                [](Px* p, const Px* q, Op o) { F(p, q, o); }, info, d + dp, s, sp, n);
  }
};

// Normal of the 1-bit family: w = ((o + 1)·cA) >> 8, c = ((256 - w)·d + w·c) >> 8; the colour is
// copied when both cA and o are 255. The alpha is not written.
inline void NormalBy256(TBpp32* p, const TBpp32& c, uint32_t o) {
  if (c.a == 255 && o == 255) {
    p->b = c.b;
    p->g = c.g;
    p->r = c.r;
    return;
  }
  const uint32_t w = ((o + 1) * c.a) >> 8;
  p->b = uint8_t(((256 - w) * p->b + w * c.b) >> 8);
  p->g = uint8_t(((256 - w) * p->g + w * c.g) >> 8);
  p->r = uint8_t(((256 - w) * p->r + w * c.r) >> 8);
}

}  // namespace

void CBlt1::Blend(Pixel64 f, const Rec64* info, TBpp64* dst, int dstPos, const TBpp1* src, int srcPos, int n) {
  BlendLoop(f, info, dst + dstPos, src, srcPos, n);
}
void CBlt1::BlendDA(Pixel64 fDA, Pixel64 f, const Rec64* info, TBpp64* dst, int dstPos, const TBpp1* src,
                    int srcPos, int n) {
  BlendDALoop(fDA, f, info, dst + dstPos, src, srcPos, n);
}
void CBlt1::Blend(Pixel32 f, const Rec32* info, TBpp32* dst, int dstPos, const TBpp1* src, int srcPos, int n) {
  BlendLoop(f, info, dst + dstPos, src, srcPos, n);
}
void CBlt1::BlendDA(Pixel32 fDA, Pixel32 f, const Rec32* info, TBpp32* dst, int dstPos, const TBpp1* src,
                    int srcPos, int n) {
  BlendDALoop(fDA, f, info, dst + dstPos, src, srcPos, n);
}

// ---- Into 64-bit rows ----

void CBlt1::Normal(const Rec64* info, TBpp64* dst, int dstPos, const TBpp1* src, int srcPos, int n) {
  BlendLoop([](TBpp64* p, const TBpp64* c, unsigned short o) { PixelSet(p, c, o); }, info, dst + dstPos, src,
            srcPos, n);
}

// The straight-alpha over whatever the destination alpha.
void CBlt1::NormalDA(const Rec64* info, TBpp64* dst, int dstPos, const TBpp1* src, int srcPos, int n) {
  BlendLoop([](TBpp64* p, const TBpp64* c, unsigned short o) { PixelSetDA(p, c, o); }, info, dst + dstPos, src,
            srcPos, n);
}

// ---- Into 32-bit rows ----

// Every pixel of the run: the colour where the bit is set, transparent black elsewhere.
void CBlt1::Copy(const Rec32* info, TBpp32* dst, int dstPos, const TBpp1* src, int srcPos, int n) {
  TBpp32* d = dst + dstPos;
  for (int i = 0; i < n; ++i) d[i] = Color1BitAt(src, srcPos + i) ? info->color : TBpp32{};
}

void CBlt1::Or(const Rec32* info, TBpp32* dst, int dstPos, const TBpp1* src, int srcPos, int n) {
  TBpp32* d = dst + dstPos;
  ForEachOn(src, srcPos, n, [&](int i) { d[i] = info->color; });
}

// The complement of all 32 bits, alpha included; below full opacity through PixelSet, whose
// source alpha is then 255 - dA.
void CBlt1::Xor(const Rec32* info, TBpp32* dst, int dstPos, const TBpp1* src, int srcPos, int n) {
  TBpp32* d = dst + dstPos;
  const unsigned char o = info->opacity;
  ForEachOn(src, srcPos, n, [&](int i) {
    const TBpp32 inv = TBpp32::FromValue(~d[i].Value());
    if (o == 255) {
      d[i] = inv;
    } else {
      PixelSet(d + i, &inv, o);
    }
  });
}

// Transparent pixels are not painted.
void CBlt1::Normal(const Rec32* info, TBpp32* dst, int dstPos, const TBpp1* src, int srcPos, int n) {
  TBpp32* d = dst + dstPos;
  const TBpp32 c = info->color;
  const uint32_t o = info->opacity;
  ForEachOn(src, srcPos, n, [&](int i) {
    if (d[i].a != 0) NormalBy256(d + i, c, o);
  });
}

// Per colour channel k: w_k = floor((255 - c.k)·o / 255), d = d + (255 - 2d)·w_k / 255
// truncated toward zero: black at full opacity inverts, white leaves the channel.
void CBlt1::Inv(const Rec32* info, TBpp32* dst, int dstPos, const TBpp1* src, int srcPos, int n) {
  TBpp32* d = dst + dstPos;
  const TBpp32 c = info->color;
  const int32_t o = info->opacity;
  const int32_t wb = (255 - c.b) * o / 255, wg = (255 - c.g) * o / 255, wr = (255 - c.r) * o / 255;
  auto inv = [](uint8_t& ch, int32_t w) { ch = uint8_t(ch + (255 - 2 * int32_t(ch)) * w / 255); };
  ForEachOn(src, srcPos, n, [&](int i) {
    inv(d[i].b, wb);
    inv(d[i].g, wg);
    inv(d[i].r, wr);
  });
}

void CBlt1::NormalDA(const Rec32* info, TBpp32* dst, int dstPos, const TBpp1* src, int srcPos, int n) {
  TBpp32* d = dst + dstPos;
  const TBpp32 c = info->color;
  const uint32_t o = info->opacity;
  ForEachOn(src, srcPos, n, [&](int i) {
    TBpp32* p = d + i;
    if (p->a == 0) {
      *p = c;
      if (o != 255) p->a = uint8_t((c.a * (o + 1)) >> 8);
    } else if (c.a == 255 && o == 255) {
      *p = c;
    } else if (p->a == 255) {
      NormalBy256(p, c, o);
    } else {
      PixelSetDA(p, &c, static_cast<unsigned char>(o));
    }
  });
}

namespace {

inline void LowerAlpha(TBpp32* p, uint32_t o) { p->a = o == 255 || o >= p->a ? 0 : uint8_t(p->a - o); }

}  // namespace

void CBlt1::SubAlpha(const Rec32* info, TBpp32* dst, int dstPos, const TBpp1* src, int srcPos, int n) {
  TBpp32* d = dst + dstPos;
  ForEachOn(src, srcPos, n, [&](int i) { LowerAlpha(d + i, info->opacity); });
}

// The same on the pixels whose bit is clear.
void CBlt1::SubAlpha_I(const Rec32* info, TBpp32* dst, int dstPos, const TBpp1* src, int srcPos, int n) {
  TBpp32* d = dst + dstPos;
  for (int i = 0; i < n; ++i) {
    if (!Color1BitAt(src, srcPos + i)) LowerAlpha(d + i, info->opacity);
  }
}

// dA = dA - op on the pixels whose bit is set, or 0 when op >= dA.
void CBlt1::SubAlpha(const Rec64* info, TBpp64* dst, int dstPos, const TBpp1* src, int srcPos, int n) {
  TBpp64* d = dst + dstPos;
  ForEachOn(src, srcPos, n, [&](int i) { blt_erase64::Lower(d + i, info->opacity); });
}

// The same on the pixels whose bit is clear.
void CBlt1::SubAlpha_I(const Rec64* info, TBpp64* dst, int dstPos, const TBpp1* src, int srcPos, int n) {
  TBpp64* d = dst + dstPos;
  for (int i = 0; i < n; ++i) {
    if (!Color1BitAt(src, srcPos + i)) blt_erase64::Lower(d + i, info->opacity);
  }
}

// ---- Kernel tables ----

// Inv and InvDA into 64-bit rows use the 8-bit inverse scaled to 16 bits.
constinit const TBltKernelTable<CBltPair<TBpp1, TBpp64>::Func> CBltPair<TBpp1, TBpp64>::kernels = [] {
  using Fn = CBlt1::Fn64;
  TBltKernelTable<Fn> t;
  t.at[BLT_NORMAL] = static_cast<Fn>(&CBlt1::Normal);
  t.at[BLT_NORMAL_DA] = static_cast<Fn>(&CBlt1::NormalDA);
  t.at[BLT_SUB_ALPHA] = static_cast<Fn>(&CBlt1::SubAlpha);
  t.at[BLT_SUB_ALPHA_I] = static_cast<Fn>(&CBlt1::SubAlpha_I);
  SetBltBlendModes<TColor1ModeRows<TBpp64, unsigned short>>(t);
  return t;
}();

// Inv (27) has its own per-channel formula here; InvDA uses the 8-bit inverse pair.
constinit const TBltKernelTable<CBltPair<TBpp1, TBpp32>::Func> CBltPair<TBpp1, TBpp32>::kernels = [] {
  using Fn = CBlt1::Fn32;
  TBltKernelTable<Fn> t;
  t.at[BLT_COPY] = static_cast<Fn>(&CBlt1::Copy);
  t.at[BLT_OR] = static_cast<Fn>(&CBlt1::Or);
  t.at[BLT_XOR] = static_cast<Fn>(&CBlt1::Xor);
  t.at[BLT_NORMAL] = static_cast<Fn>(&CBlt1::Normal);
  t.at[BLT_NORMAL_DA] = static_cast<Fn>(&CBlt1::NormalDA);
  t.at[BLT_SUB_ALPHA] = static_cast<Fn>(&CBlt1::SubAlpha);
  t.at[BLT_SUB_ALPHA_I] = static_cast<Fn>(&CBlt1::SubAlpha_I);
  SetBltBlendModes<TColor1ModeRows<TBpp32, unsigned char>>(t);
  t.at[BLT_INV] = static_cast<Fn>(&CBlt1::Inv);
  return t;
}();

}  // namespace kelm
