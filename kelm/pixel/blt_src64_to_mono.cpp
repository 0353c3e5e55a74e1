// 64-bit sources into single-channel density rows: black is full ink, so the density of a
// pixel is 65535 minus its 16-bit luma.
#include "kelm/pixel/blt_src64.h"
#include "kelm/pixel/blt_src64_chain.h"

namespace kelm {

using namespace blt64;

void CBlt64::Copy(const Rec16*, TBpp16* d, const TBpp64* s, int n) {
  for (int i = 0; i < n; ++i) d[i].v = uint16_t(Ink(s[i]));
}

// d = div65535(dens·e + (65535 - e)·d), e = op·sA / 65535; a transparent source gives e = 0
// and so leaves d as it is through the formula. No texture.
void CBlt64::NormalDA(const Rec16* info, TBpp16* d, const TBpp64* s, int n) {
  const uint64_t op = info->opacity;
  for (int i = 0; i < n; ++i) {
    const uint64_t e = s[i].a == 65535 ? op : Div65535(op * s[i].a);
    d[i].v = uint16_t(Div65535(uint64_t{Density(s[i])} * e + (65535 - e) * d[i].v));
  }
}

void CBlt64::Copy(const Rec8*, TBpp8* d, const TBpp64* s, int n) {
  for (int i = 0; i < n; ++i) d[i].v = uint8_t(Ink(s[i]) >> 8);
}

// w = a >> 8 (a the chained alpha); d = div255((dens >> 8)·w + d·(255 - w)).
void CBlt64::Normal(const Rec8* info, TBpp8* d, const TBpp64* s, int n) {
  if (n <= 0) return;
  ForChained(info, s, n, [&](int i, uint32_t a) {
    const uint32_t w = a >> 8;
    d[i].v = uint8_t(Div255((Density(s[i]) >> 8) * w + d[i].v * (255 - w)));
  });
}

namespace {

// The ink of a source pixel times the opacity, in 8 bits.
inline uint32_t Ink8(const TBpp64& s, uint32_t op) {
  uint32_t dens = Ink(s);
  if (op != 255) dens = Div255(op * dens);
  return dens >> 8;
}

}  // namespace

// d = d - ink, or 0 when the ink reaches d.
void CBlt64::Sub(const Rec8* info, TBpp8* d, const TBpp64* s, int n) {
  const uint32_t op = info->opacity;
  for (int i = 0; i < n; ++i) {
    const uint32_t k = Ink8(s[i], op);
    d[i].v = k >= d[i].v ? 0 : uint8_t(d[i].v - k);
  }
}

// The same by the missing ink: a source without density clears d.
void CBlt64::Sub_I(const Rec8* info, TBpp8* d, const TBpp64* s, int n) {
  const uint32_t op = info->opacity;
  for (int i = 0; i < n; ++i) {
    const uint32_t k = 255 - Ink8(s[i], op);
    d[i].v = k >= d[i].v ? 0 : uint8_t(d[i].v - k);
  }
}

constinit const TBltKernelTable<CBltPair<TBpp64, TBpp16>::Func> CBltPair<TBpp64, TBpp16>::kernels = [] {
  using Fn = CBlt64::Fn16;
  TBltKernelTable<Fn> t;
  t.at[BLT_COPY] = static_cast<Fn>(&CBlt64::Copy);
  t.at[BLT_NORMAL_DA] = static_cast<Fn>(&CBlt64::NormalDA);
  return t;
}();

constinit const TBltKernelTable<CBltPair<TBpp64, TBpp8>::Func> CBltPair<TBpp64, TBpp8>::kernels = [] {
  using Fn = CBlt64::Fn8;
  TBltKernelTable<Fn> t;
  t.at[BLT_COPY] = static_cast<Fn>(&CBlt64::Copy);
  t.at[BLT_NORMAL] = static_cast<Fn>(&CBlt64::Normal);
  t.at[BLT_SUB] = static_cast<Fn>(&CBlt64::Sub);
  t.at[BLT_SUB_I] = static_cast<Fn>(&CBlt64::Sub_I);
  return t;
}();

}  // namespace kelm
