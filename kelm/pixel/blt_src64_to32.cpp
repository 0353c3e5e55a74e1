// 64-bit sources into 32-bit rows: every source channel narrows to its high byte (no rounding);
// the alpha chain runs at 16 bits with the record's 8-bit opacity.
#include "kelm/pixel/blt_mode_table.h"
#include "kelm/pixel/blt_src64.h"
#include "kelm/pixel/blt_src64_chain.h"

namespace kelm {

using namespace blt64;

void CBlt64::Copy(const Rec32*, TBpp32* d, const TBpp64* s, int n) {
  for (int i = 0; i < n; ++i) d[i] = Bpp32(s[i]);
}

// Only a transparent source skips a pixel: the destination alpha is not tested here.
void CBlt64::Normal(const Rec32* info, TBpp32* d, const TBpp64* s, int n) {
  if (n <= 0) return;
  const Lin8 g = Lin8::For(info->linear);
  ForChained(info, s, n, [&](int i, uint32_t a) { blt64::Normal(d + i, s[i], a, g); });
}

void CBlt64::NormalDA(const Rec32* info, TBpp32* d, const TBpp64* s, int n) {
  if (n <= 0) return;
  const Lin8 g = Lin8::For(info->linear);
  ForChained(info, s, n, [&](int i, uint32_t a) { Over(d + i, s[i], a, g); });
}

namespace {

// e scaled by the opacity unless it is full.
inline uint32_t ByOpacity64To32(uint32_t e, uint32_t op) { return op == 255 ? e : Div255(e * op); }

}  // namespace

// dA = dA - s, or 0 when s >= dA; s the source alpha's high byte times the opacity.
void CBlt64::SubAlpha(const Rec32* info, TBpp32* d, const TBpp64* s, int n) {
  const uint32_t op = info->opacity;
  for (int i = 0; i < n; ++i) {
    uint32_t e = s[i].a >> 8;
    if (e == 0) continue;
    e = ByOpacity64To32(e, op);
    d[i].a = e >= d[i].a ? 0 : uint8_t(d[i].a - e);
  }
}

// The same by the inverse source alpha: erase where the source is empty.
void CBlt64::SubAlpha_I(const Rec32* info, TBpp32* d, const TBpp64* s, int n) {
  const uint32_t op = info->opacity;
  for (int i = 0; i < n; ++i) {
    const uint32_t sa = s[i].a >> 8;
    if (sa == 255) continue;
    const uint32_t e = ByOpacity64To32(255 - sa, op);
    d[i].a = e >= d[i].a ? 0 : uint8_t(d[i].a - e);
  }
}

// Proportional erase: dA = dA - div255((a >> 8)·dA), a the chained alpha.
void CBlt64::SubAlpha2(const Rec32* info, TBpp32* d, const TBpp64* s, int n) {
  if (n <= 0) return;
  ForChained(info, s, n, [&](int i, uint32_t a) {
    d[i].a = uint8_t(d[i].a - Div255((a >> 8) * d[i].a));
  });
}

// Proportional erase by the inverse source alpha; e = 255 clears the alpha.
void CBlt64::SubAlpha2_I(const Rec32* info, TBpp32* d, const TBpp64* s, int n) {
  const uint32_t op = info->opacity;
  for (int i = 0; i < n; ++i) {
    const uint32_t sa = s[i].a >> 8;
    if (sa == 255) continue;
    const uint32_t e = ByOpacity64To32(255 - sa, op);
    d[i].a = uint8_t(d[i].a - Div255(e * d[i].a));
  }
}

void CBlt64::Blend(Pixel32 f, const Rec32* info, TBpp32* d, const TBpp64* s, int n) {
  BlendRow(f, info, d, s, n);
}

void CBlt64::BlendDA(Pixel32 fDA, Pixel32 f, const Rec32* info, TBpp32* d, const TBpp64* s, int n) {
  BlendDARow(fDA, f, info, d, s, n);
}

namespace {

// The mode kernels, with their per-pixel functions bound at compile time.
struct TModeRows32 {
  template <CBlt64::Pixel32 F>
  static void Blend(const CBltInfo<TBpp32>* info, TBpp32* d, const TBpp64* s, int n) {
    BlendRow([](TBpp32* p, const TBpp32* q, unsigned char a) { F(p, q, a); }, info, d, s, n);
  }
  template <CBlt64::Pixel32 FDA, CBlt64::Pixel32 F>
  static void BlendDA(const CBltInfo<TBpp32>* info, TBpp32* d, const TBpp64* s, int n) {
    BlendDARow([](TBpp32* p, const TBpp32* q, unsigned char a) { FDA(p, q, a); },
               [](TBpp32* p, const TBpp32* q, unsigned char a) { F(p, q, a); }, info, d, s, n);
  }
};

}  // namespace

// Inverse (27) uses the 8-bit inverse, the same plain function InvDA (51) uses on opaque pixels.
constinit const TBltKernelTable<CBltPair<TBpp64, TBpp32>::Func> CBltPair<TBpp64, TBpp32>::kernels = [] {
  using Fn = CBlt64::Fn32;
  TBltKernelTable<Fn> t;
  t.at[BLT_COPY] = static_cast<Fn>(&CBlt64::Copy);
  t.at[BLT_NORMAL] = static_cast<Fn>(&CBlt64::Normal);
  t.at[BLT_NORMAL_DA] = static_cast<Fn>(&CBlt64::NormalDA);
  t.at[BLT_SUB_ALPHA] = static_cast<Fn>(&CBlt64::SubAlpha);
  t.at[BLT_SUB_ALPHA_I] = static_cast<Fn>(&CBlt64::SubAlpha_I);
  t.at[BLT_SUB_ALPHA2] = static_cast<Fn>(&CBlt64::SubAlpha2);
  t.at[BLT_SUB_ALPHA2_I] = static_cast<Fn>(&CBlt64::SubAlpha2_I);
  SetBltBlendModes<TModeRows32>(t);
  return t;
}();

}  // namespace kelm
