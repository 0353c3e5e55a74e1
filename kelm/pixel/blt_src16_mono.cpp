// 16-bit sources into single-channel rows (16-, 8- and 1-bit) and the fills of 16-bit rows.
#include <algorithm>

#include "kelm/base/bit_ops.h"
#include "kelm/pixel/blend_table.h"
#include "kelm/pixel/blt_src16.h"
#include "kelm/pixel/blt_src64_chain.h"

namespace kelm {

using blt64::ForChained;

// ---- Into 16-bit rows ----

void CBlt16::Copy(const Rec16*, TBpp16* d, const TBpp16* s, int n) {
  if (n > 0) std::copy_n(s, n, d);
}

void CBlt16::Or(const Rec16*, TBpp16* d, const TBpp16* s, int n) {
  for (int i = 0; i < n; ++i) d[i].v = uint16_t(d[i].v | s[i].v);
}

// v = div65535(v·op) below full opacity; d = c at full v, else div65535(v·c + (65535 - v)·d).
// No texture.
void CBlt16::Normal(const Rec16* info, TBpp16* d, const TBpp16* s, int n) {
  const uint64_t op = info->opacity, c = info->color.v;
  for (int i = 0; i < n; ++i) {
    uint64_t v = s[i].v;
    if (v == 0) continue;
    if (op != 65535) v = Div65535(v * op);
    d[i].v = v == 65535 ? uint16_t(c) : uint16_t(Div65535(v * c + (65535 - v) * d[i].v));
  }
}

// Every pixel: d = d - v·op / 65535, or 0. No texture.
void CBlt16::Sub(const Rec16* info, TBpp16* d, const TBpp16* s, int n) {
  const uint64_t op = info->opacity;
  for (int i = 0; i < n; ++i) {
    uint64_t v = s[i].v;
    if (op != 65535) v = Div65535(v * op);
    d[i].v = v < d[i].v ? uint16_t(d[i].v - v) : 0;
  }
}

// Proportional: d = d - div65535(v·d), v the coverage.
void CBlt16::Sub2(const Rec16* info, TBpp16* d, const TBpp16* s, int n) {
  if (n <= 0) return;
  ForChained(info, s, n, [&](int i, uint32_t v) { d[i].v = uint16_t(d[i].v - Div65535(uint64_t{v} * d[i].v)); });
}

// ---- Into 8-bit rows ----

void CBlt16::Copy(const Rec8*, TBpp8* d, const TBpp16* s, int n) {
  for (int i = 0; i < n; ++i) d[i] = Bpp8(s[i]);
}

// d = c at full coverage, else div255(c·a + d·(255 - a)) with a = v >> 8.
void CBlt16::Normal(const Rec8* info, TBpp8* d, const TBpp16* s, int n) {
  if (n <= 0) return;
  const uint32_t c = info->color.v;
  ForChained(info, s, n, [&](int i, uint32_t v) {
    const uint32_t a = v >> 8;
    d[i].v = v == 65535 ? uint8_t(c) : uint8_t(Div255(c * a + d[i].v * (255 - a)));
  });
}

void CBlt16::Sub(const Rec8* info, TBpp8* d, const TBpp16* s, int n) {
  if (n <= 0) return;
  ForChained(info, s, n, [&](int i, uint32_t v) {
    const uint32_t a = v >> 8;
    d[i].v = a <= d[i].v ? uint8_t(d[i].v - a) : 0;
  });
}

void CBlt16::Sub2(const Rec8* info, TBpp8* d, const TBpp16* s, int n) {
  if (n <= 0) return;
  ForChained(info, s, n, [&](int i, uint32_t v) { d[i].v = uint8_t(d[i].v - Div255((v >> 8) * d[i].v)); });
}

// ---- Into 1-bit rows ----

namespace {

inline void SetBit(TBpp1* row, int p) { row[p >> 3].v = uint8_t(row[p >> 3].v | BitFlags().bit[p & 7]); }
inline void ClearBit(TBpp1* row, int p) { row[p >> 3].v = uint8_t(row[p >> 3].v & ~BitFlags().bit[p & 7]); }

}  // namespace

// Sets the bit where the coverage is at least half (32768).
void CBlt16::Or(const Rec1* info, TBpp1* row, int pos, const TBpp16* s, int n) {
  if (n <= 0) return;
  ForChained(info, s, n, [&](int i, uint32_t v) {
    if (v >= 32768) SetBit(row, pos + i);
  });
}

// Clears the bit where the coverage is at least half.
void CBlt16::Sub(const Rec1* info, TBpp1* row, int pos, const TBpp16* s, int n) {
  if (n <= 0) return;
  ForChained(info, s, n, [&](int i, uint32_t v) {
    if (v >= 32768) ClearBit(row, pos + i);
  });
}

// Clears the bit where the source is below half, 0 included; no opacity, no texture.
void CBlt16::Sub_I(const Rec1*, TBpp1* row, int pos, const TBpp16* s, int n) {
  for (int i = 0; i < n; ++i) {
    if (s[i].v < 32768) ClearBit(row, pos + i);
  }
}

// ---- Fills of 16-bit rows ----

void CFill16::Copy(const Rec* info, TBpp16* row, int x, int n) {
  if (n > 0) std::fill_n(row + x, n, info->color);
}

void CFill16::Normal(const Rec* info, TBpp16* row, int x, int n) {
  const uint32_t op = info->opacity, c = info->color.v;
  for (int i = 0; i < n; ++i) {
    TBpp16& p = row[x + i];
    p.v = op == 65535 ? uint16_t(c) : uint16_t(Div65535(c * op + p.v * (65535 - op)));
  }
}

// Raise-only: never lowers a pixel.
void CFill16::Above(const Rec* info, TBpp16* row, int x, int n) {
  const uint32_t op = info->opacity, c = info->color.v;
  const uint16_t v = op == 65535 ? uint16_t(c) : uint16_t(Div65535(c * op));
  for (int i = 0; i < n; ++i) row[x + i].v = std::max(row[x + i].v, v);
}

// iLo, iHi the ends' pixels before clamping: a span cut at the right edge paints its last pixel
// at full weight, one that starts a whole pixel or more left of 0 paints pixel 0 at full weight.
void CFill16::SpanAA(const Rec* info, TBpp16* row, int width, double x0, double x1) {
  double lo = std::min(x0, x1), hi = std::max(x0, x1);
  // A row without pixels has nothing to paint (clamping would land on pixel 0 of it).
  if (width <= 0 || !(hi >= 0) || !(lo < width)) return;
  const int iLo = int(lo), iHi = int(hi);
  if (hi >= width) hi = width - 1;
  const double start = std::max(0.0, lo);
  const int iStart = int(start);
  const double fracStart = start - iStart, fracHi = hi - int(hi);
  const uint32_t op = info->opacity;
  const TBpp16 c = info->color;
  if (iLo == iHi) {
    const uint32_t a = Div255(uint32_t(int((fracHi - fracStart) * 255.0)) * op);
    PixelSet(row + iStart, &c, uint16_t(a));
    return;
  }
  const int iEnd = int(hi);
  for (int i = iStart; i <= iEnd; ++i) {
    uint32_t a = op;
    if (i == iLo) a = Div255((255 - uint32_t(fracStart * 255.0)) * op);
    if (i == iHi) a = Div255(uint32_t(fracHi * 255.0) * op);
    PixelSet(row + i, &c, uint16_t(a));
  }
}

// ---- Kernel tables ----

constinit const TBltKernelTable<CBltPair<TBpp16, TBpp16>::Func> CBltPair<TBpp16, TBpp16>::kernels = [] {
  using Fn = CBlt16::Fn16;
  TBltKernelTable<Fn> t;
  t.at[BLT_COPY] = static_cast<Fn>(&CBlt16::Copy);
  t.at[BLT_OR] = static_cast<Fn>(&CBlt16::Or);
  t.at[BLT_NORMAL] = static_cast<Fn>(&CBlt16::Normal);
  t.at[BLT_SUB] = static_cast<Fn>(&CBlt16::Sub);
  t.at[BLT_SUB2] = static_cast<Fn>(&CBlt16::Sub2);
  return t;
}();

constinit const TBltKernelTable<CBltPair<TBpp16, TBpp8>::Func> CBltPair<TBpp16, TBpp8>::kernels = [] {
  using Fn = CBlt16::Fn8;
  TBltKernelTable<Fn> t;
  t.at[BLT_COPY] = static_cast<Fn>(&CBlt16::Copy);
  t.at[BLT_NORMAL] = static_cast<Fn>(&CBlt16::Normal);
  t.at[BLT_SUB] = static_cast<Fn>(&CBlt16::Sub);
  t.at[BLT_SUB2] = static_cast<Fn>(&CBlt16::Sub2);
  return t;
}();

// Dot paints like Or and DotErase erases like Sub.
constinit const TBltKernelTable<CBltPair<TBpp16, TBpp1>::Func> CBltPair<TBpp16, TBpp1>::kernels = [] {
  using Fn = CBlt16::Fn1;
  TBltKernelTable<Fn> t;
  t.at[BLT_OR] = static_cast<Fn>(&CBlt16::Or);
  t.at[BLT_SUB] = static_cast<Fn>(&CBlt16::Sub);
  t.at[BLT_SUB_I] = static_cast<Fn>(&CBlt16::Sub_I);
  t.at[BLT_DOT] = static_cast<Fn>(&CBlt16::Or);
  t.at[BLT_DOT_ERASE] = static_cast<Fn>(&CBlt16::Sub);
  return t;
}();

constinit const TBltKernelTable<CFillRow<TBpp16>::Func> CFillRow<TBpp16>::kernels = [] {
  TBltKernelTable<TFillFunc<TBpp16>> t;
  t.at[BLT_COPY] = &CFill16::Copy;
  t.at[BLT_NORMAL] = &CFill16::Normal;
  t.at[BLT_ABOVE] = &CFill16::Above;
  return t;
}();
constinit const TFillAAFunc<TBpp16> CFillRow<TBpp16>::spanAA = &CFill16::SpanAA;

}  // namespace kelm
