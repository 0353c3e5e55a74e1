// 64-bit sources into 64-bit rows.
#include <cstring>

#include "kelm/pixel/blt_erase64.h"
#include "kelm/pixel/blt_mode_table.h"
#include "kelm/pixel/blt_src64.h"
#include "kelm/pixel/blt_src64_chain.h"

namespace kelm {

using namespace blt64;

void CBlt64::Copy(const Rec64*, TBpp64* d, const TBpp64* s, int n) {
  if (n <= 0) return;
  std::memcpy(static_cast<void*>(d), s, size_t(n) * sizeof(TBpp64));
}

void CBlt64::Or(const Rec64*, TBpp64* d, const TBpp64* s, int n) {
  for (int i = 0; i < n; ++i) d[i].SetValue(d[i].Value() | s[i].Value());
}

// A transparent destination is left alone: Normal keeps the destination alpha, and colour under
// alpha 0 is not shown.
void CBlt64::Normal(const Rec64* info, TBpp64* d, const TBpp64* s, int n) {
  if (n <= 0) return;
  const Lin16 g = Lin16::For(info->linear);
  ForChained(info, s, n, [&](int i, uint32_t a) {
    if (d[i].a != 0) blt64::Normal(d + i, s[i], a, g);
  });
}

void CBlt64::NormalDAScalar(const Rec64* info, TBpp64* d, const TBpp64* s, int n) {
  if (n <= 0) return;
  const Lin16 g = Lin16::For(info->linear);
  ForChained(info, s, n, [&](int i, uint32_t a) { Over(d + i, s[i], a, g); });
}

// Erase by the source alpha, as 32-bit rows erase: b = sA (times the opacity below full);
// a full b clears the alpha, otherwise it drops by b to no less than 0. Colour stays.
void CBlt64::SubAlpha(const Rec64* info, TBpp64* d, const TBpp64* s, int n) {
  const uint32_t op = info->opacity;
  for (int i = 0; i < n; ++i) {
    if (s[i].a == 0) continue;
    blt_erase64::Lower(d + i, blt_erase64::Amount(s[i].a, op));
  }
}

// The stencil: the same with b = 65535 - sA for sA != 65535, erasing where the source is empty.
void CBlt64::SubAlpha_I(const Rec64* info, TBpp64* d, const TBpp64* s, int n) {
  const uint32_t op = info->opacity;
  for (int i = 0; i < n; ++i) {
    if (s[i].a == 65535) continue;
    blt_erase64::Lower(d + i, blt_erase64::Amount(65535u - s[i].a, op));
  }
}

// Proportional erase: dA = dA - div65535(a·dA), a the chained alpha.
void CBlt64::SubAlpha2(const Rec64* info, TBpp64* d, const TBpp64* s, int n) {
  if (n <= 0) return;
  ForChained(info, s, n, [&](int i, uint32_t a) {
    d[i].a = uint16_t(d[i].a - Div65535(uint64_t{a} * d[i].a));
  });
}

// Every pixel, transparent ones included: mixing moves paint even where the dab is empty.
void CBlt64::Mix(const Rec64* info, TBpp64* d, const TBpp64* s, int n) {
  const uint64_t m = info->opacity;
  for (int i = 0; i < n; ++i) PixelSetMix_Inline(d + i, s + i, m);
}

void CBlt64::Blend(Pixel64 f, const Rec64* info, TBpp64* d, const TBpp64* s, int n) {
  BlendRow(f, info, d, s, n);
}

void CBlt64::BlendDA(Pixel64 fDA, Pixel64 f, const Rec64* info, TBpp64* d, const TBpp64* s, int n) {
  BlendDARow(fDA, f, info, d, s, n);
}

namespace {

// The mode kernels: the wrappers with their per-pixel functions bound at compile time.
struct TModeRows64 {
  template <CBlt64::Pixel64 F>
  static void Blend(const CBltInfo<TBpp64>* info, TBpp64* d, const TBpp64* s, int n) {
    BlendRow([](TBpp64* p, const TBpp64* q, unsigned short a) { F(p, q, a); }, info, d, s, n);
  }
  template <CBlt64::Pixel64 FDA, CBlt64::Pixel64 F>
  static void BlendDA(const CBltInfo<TBpp64>* info, TBpp64* d, const TBpp64* s, int n) {
    BlendDARow([](TBpp64* p, const TBpp64* q, unsigned short a) { FDA(p, q, a); },
               [](TBpp64* p, const TBpp64* q, unsigned short a) { F(p, q, a); }, info, d, s, n);
  }
};

}  // namespace

// Inverse (27, 51) has no 16-bit formula of its own: the 8-bit inverse scaled to 16 bits
// (PixelSetInv / PixelSetInvDA on 64-bit pixels) stands in, so the kinds invert as they do on
// 8-bit channels instead of doing nothing.
constinit const TBltKernelTable<CBltPair<TBpp64, TBpp64>::Func> CBltPair<TBpp64, TBpp64>::kernels = [] {
  using Fn = CBlt64::Fn64;
  TBltKernelTable<Fn> t;
  t.at[BLT_COPY] = static_cast<Fn>(&CBlt64::Copy);
  t.at[BLT_OR] = static_cast<Fn>(&CBlt64::Or);
  t.at[BLT_NORMAL] = static_cast<Fn>(&CBlt64::Normal);
  t.at[BLT_NORMAL_DA] = static_cast<Fn>(&CBlt64::NormalDA);
  t.at[BLT_SUB_ALPHA] = static_cast<Fn>(&CBlt64::SubAlpha);
  t.at[BLT_SUB_ALPHA_I] = static_cast<Fn>(&CBlt64::SubAlpha_I);
  t.at[BLT_SUB_ALPHA2] = static_cast<Fn>(&CBlt64::SubAlpha2);
  t.at[BLT_MIX] = static_cast<Fn>(&CBlt64::Mix);
  SetBltBlendModes<TModeRows64>(t);
  return t;
}();

}  // namespace kelm
