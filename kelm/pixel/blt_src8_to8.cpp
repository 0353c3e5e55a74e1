// 8-bit coverage onto 8-bit mask, selection and grey rows.
#include "kelm/base/numeric.h"
#include "kelm/base/target_clones.h"
#include "kelm/pixel/blend_table.h"
#include "kelm/pixel/blt_src8.h"

namespace kelm {

namespace {

using namespace blt8_detail;
using Rec = CBltInfo<TBpp8>;

// div255(C·w + D·(255 - w))
inline uint8_t Paint8(uint32_t D, uint32_t C, uint32_t w) { return uint8_t(Div255(C * w + D * (255 - w))); }

// Div255 of t < 2^16 as the high half of a 16-bit product: floor(t / 255) =
// (t·0x8081) >> 23 for every such t, which vector units take as one multiply-high and a shift.
inline uint16_t Div255Hi(uint16_t t) { return uint16_t(uint16_t((uint32_t{t} * 0x8081u) >> 16) >> 7); }

// Normal without a texture, branch-free so that it runs in vector lanes: s = 0 gives w = 0 and
// div255(255·D) = D back, and s = 255 at O = 255 gives div255(255·C) = C, so neither case needs
// a test; every product and sum fits 16 bits. The plain form: the reference of the vector ones.
void NormalRow8Plain(uint8_t* d, const uint8_t* s, int n, uint32_t C, uint32_t op) {
  const uint16_t c = uint16_t(C), o = uint16_t(op);
  if (op == 255) {
    for (int i = 0; i < n; ++i) {
      const uint16_t w = s[i];
      d[i] = uint8_t(Div255Hi(uint16_t(c * w + d[i] * (255 - w))));
    }
  } else {
    for (int i = 0; i < n; ++i) {
      const uint16_t w = Div255Hi(uint16_t(o * s[i]));
      d[i] = uint8_t(Div255Hi(uint16_t(c * w + d[i] * (255 - w))));
    }
  }
}

// NormalRow8Plain on a row of pixels that all hold D.
void NormalFlatRow8Plain(uint8_t* d, const uint8_t* s, int n, uint32_t C, uint32_t op, uint32_t D) {
  const uint16_t c = uint16_t(C), o = uint16_t(op), v = uint16_t(D);
  for (int i = 0; i < n; ++i) {
    const uint16_t w = op == 255 ? uint16_t(s[i]) : Div255Hi(uint16_t(o * s[i]));
    d[i] = uint8_t(Div255Hi(uint16_t(c * w + v * (255 - w))));
  }
}

void NormalOnFlat(const Rec* info, TBpp8 layer, TBpp8* d, const TBpp8* s, int n) {
  if (n > 0) {
    NormalRow8().flat(reinterpret_cast<uint8_t*>(d), reinterpret_cast<const uint8_t*>(s), n, info->color.v,
                      info->opacity, layer.v);
  }
}

// max(0, D - s) on every pixel, the subtraction at full opacity without a texture: saturating
// byte subtraction in vector lanes.
VELMIO_TARGET_CLONES("arch=x86-64-v4", "avx2", "default")
void SubRow8(uint8_t* d, const uint8_t* s, int n) {
  for (int i = 0; i < n; ++i) d[i] = uint8_t(d[i] > s[i] ? d[i] - s[i] : 0);
}

}  // namespace

namespace blt8_detail {

TNormalRow8Form NormalRow8For(int level) {
  switch (level) {
    case 0: return {NormalRow8Plain, NormalFlatRow8Plain};
    case 1: return NormalRow8Avx2();
    default: return {};
  }
}

const TNormalRow8Form& NormalRow8() {
  static const TNormalRow8Form form = NormalRow8For(1).row != nullptr ? NormalRow8For(1) : NormalRow8For(0);
  return form;
}

}  // namespace blt8_detail

CBlt8::FnOnFlat8 CBlt8::OnFlatFunc(const Rec* info) {
  // The table's Normal and no texture: the flat form leaves out only the texture step.
  if (info == nullptr || info->texture != nullptr) return nullptr;
  if (GetBltFunc(info, static_cast<const TBpp8*>(nullptr)) != static_cast<Fn8>(&CBlt8::Normal)) return nullptr;
  return NormalOnFlat;
}

void CBlt8::Copy(const Rec*, TBpp8* d, const TBpp8* s, int n) {
  if (n > 0) NMemCpy(d, s, uint64_t(n));
}

void CBlt8::And(const Rec*, TBpp8* d, const TBpp8* s, int n) {
  for (int i = 0; i < n; ++i) d[i].v &= s[i].v;
}

void CBlt8::Or(const Rec*, TBpp8* d, const TBpp8* s, int n) {
  for (int i = 0; i < n; ++i) d[i].v |= s[i].v;
}

// D = div255(D·s), no opacity.
void CBlt8::Mul(const Rec*, TBpp8* d, const TBpp8* s, int n) {
  for (int i = 0; i < n; ++i) d[i].v = uint8_t(Div255(uint32_t{d[i].v} * s[i].v));
}

// v = s after the texture step; full coverage at full opacity writes C, otherwise
// w = v (O = 255) or div255(O·v) and D = div255(C·w + D·(255 - w)).
void CBlt8::Normal(const Rec* info, TBpp8* d, const TBpp8* s, int n) {
  const uint32_t C = info->color.v;
  const uint32_t op = info->opacity;
  WithCoverage(info, false, [&](auto cov) {
    if constexpr (!decltype(cov)::kHasTexture) {
      if (n > 0) NormalRow8().row(reinterpret_cast<uint8_t*>(d), reinterpret_cast<const uint8_t*>(s), n, C, op);
      return;
    }
    for (int i = 0; i < n; ++i, cov.Advance()) {
      if (s[i].v == 0) continue;
      const uint32_t v = cov.template Texture<1>(s[i].v);
      if (op == 255 && v == 255) {
        d[i].v = uint8_t(C);
        continue;
      }
      d[i].v = Paint8(d[i].v, C, op == 255 ? v : Div255(op * v));
    }
  });
}

// min(255, D + div255(s·O)) on every pixel.
void CBlt8::Add(const Rec* info, TBpp8* d, const TBpp8* s, int n) {
  const uint8_t op = info->opacity;
  for (int i = 0; i < n; ++i) PixelSetAdd(d + i, s + i, op);
}

void CBlt8::Sub(const Rec* info, TBpp8* d, const TBpp8* s, int n) {
  const uint32_t op = info->opacity;
  WithCoverage(info, false, [&](auto cov) {
    if constexpr (!decltype(cov)::kHasTexture) {
      // A pixel with s = 0 keeps D either way.
      if (op == 255) {
        if (n > 0) SubRow8(reinterpret_cast<uint8_t*>(d), reinterpret_cast<const uint8_t*>(s), n);
        return;
      }
    }
    for (int i = 0; i < n; ++i, cov.Advance()) {
      if (s[i].v == 0) continue;
      const uint32_t v = Front8(cov, s[i].v, op);
      d[i].v = uint8_t(d[i].v > v ? d[i].v - v : 0);
    }
  });
}

// Proportional erase: b = s·O, D = 0 at b = 255, else D - div255(b·D).
void CBlt8::Sub2(const Rec* info, TBpp8* d, const TBpp8* s, int n) {
  const uint32_t op = info->opacity;
  for (int i = 0; i < n; ++i) {
    if (s[i].v == 0) continue;
    uint32_t b = s[i].v;
    if (op != 255) b = Div255(b * op);
    d[i].v = uint8_t(b == 255 ? 0 : d[i].v - Div255(b * d[i].v));
  }
}

// max(0, D - div255((255 - s)·O)) on every pixel.
void CBlt8::Sub_I(const Rec* info, TBpp8* d, const TBpp8* s, int n) {
  const uint8_t op = info->opacity;
  for (int i = 0; i < n; ++i) {
    const TBpp8 inv{uint8_t(255 - s[i].v)};
    PixelSetSub(d + i, &inv, op);
  }
}

// Raise-only: b = div255(s·O + D·(255 - O)), kept when denser.
void CBlt8::Above(const Rec* info, TBpp8* d, const TBpp8* s, int n) {
  const uint32_t op = info->opacity;
  for (int i = 0; i < n; ++i) {
    const uint8_t b = Paint8(d[i].v, s[i].v, op);
    if (b > d[i].v) d[i].v = b;
  }
}

// Blends the source value in, except where it equals the key value.
void CBlt8::Key(const Rec* info, TBpp8* d, const TBpp8* s, int n) {
  const uint32_t op = info->opacity;
  const uint8_t key = info->keyColor.v;
  for (int i = 0; i < n; ++i) {
    if (s[i].v != key) d[i].v = Paint8(d[i].v, s[i].v, op);
  }
}

void CBlt8::Dot(const Rec* info, TBpp8* d, const TBpp8* s, int n) {
  const uint32_t C = info->color.v;
  const uint32_t op = info->opacity;
  for (int i = 0; i < n; ++i) {
    if (s[i].v >= 128) d[i].v = Paint8(d[i].v, C, op);
  }
}

void CBlt8::DotErase(const Rec* info, TBpp8* d, const TBpp8* s, int n) {
  const uint32_t op = info->opacity;
  for (int i = 0; i < n; ++i) {
    if (s[i].v >= 128) d[i].v = uint8_t(d[i].v > op ? d[i].v - op : 0);
  }
}

constinit const TBltKernelTable<CBltPair<TBpp8, TBpp8>::Func> CBltPair<TBpp8, TBpp8>::kernels = [] {
  using Fn = CBlt8::Fn8;
  TBltKernelTable<Fn> t;
  t.at[BLT_COPY] = static_cast<Fn>(&CBlt8::Copy);
  t.at[BLT_AND] = static_cast<Fn>(&CBlt8::And);
  t.at[BLT_OR] = static_cast<Fn>(&CBlt8::Or);
  t.at[BLT_NORMAL] = static_cast<Fn>(&CBlt8::Normal);
  t.at[BLT_ADD] = static_cast<Fn>(&CBlt8::Add);
  t.at[BLT_SUB] = static_cast<Fn>(&CBlt8::Sub);
  t.at[BLT_MUL] = static_cast<Fn>(&CBlt8::Mul);
  t.at[BLT_ABOVE] = static_cast<Fn>(&CBlt8::Above);
  t.at[BLT_SUB_I] = static_cast<Fn>(&CBlt8::Sub_I);
  t.at[BLT_SUB2] = static_cast<Fn>(&CBlt8::Sub2);
  t.at[BLT_KEY] = static_cast<Fn>(&CBlt8::Key);
  t.at[BLT_DOT] = static_cast<Fn>(&CBlt8::Dot);
  t.at[BLT_DOT_ERASE] = static_cast<Fn>(&CBlt8::DotErase);
  return t;
}();

}  // namespace kelm
