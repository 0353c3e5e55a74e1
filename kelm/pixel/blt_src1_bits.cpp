// 1-bit sources into single-channel and 1-bit rows, the fills of 1-bit rows and the stretched
// 1-bit row onto 32-bit pixels.
#include <algorithm>
#include <cmath>

#include "kelm/base/bit_ops.h"
#include "kelm/pixel/blt_src1.h"
#include "kelm/pixel/pixel_blend.h"

namespace kelm {

namespace {

inline bool BitAt(const TBpp1* row, int p) { return (row[p >> 3].v >> (p & 7)) & 1; }

// 1-bit rows are byte arrays: a TBpp1 is one byte.
inline uint8_t* Bytes(TBpp1* p) { return &p->v; }
inline const uint8_t* Bytes(const TBpp1* p) { return &p->v; }

inline void Combine(TBpp1* dst, int dstPos, const TBpp1* src, int srcPos, int n, TRop rop) {
  CBitOp::Copy(Bytes(src), srcPos, n, Bytes(dst), dstPos, rop);
}

}  // namespace

// ---- Into single-channel rows ----

void CBlt1::Copy(const Rec16*, TBpp16* dst, int dstPos, const TBpp1* src, int srcPos, int n) {
  TBpp16* d = dst + dstPos;
  for (int i = 0; i < n; ++i) d[i].v = BitAt(src, srcPos + i) ? 65535 : 0;
}

void CBlt1::Copy(const Rec8*, TBpp8* dst, int dstPos, const TBpp1* src, int srcPos, int n) {
  TBpp8* d = dst + dstPos;
  for (int i = 0; i < n; ++i) d[i].v = BitAt(src, srcPos + i) ? 255 : 0;
}

void CBlt1::Or(const Rec8*, TBpp8* dst, int dstPos, const TBpp1* src, int srcPos, int n) {
  TBpp8* d = dst + dstPos;
  for (int i = 0; i < n; ++i) {
    if (BitAt(src, srcPos + i)) d[i].v = 255;
  }
}

// ---- Into 1-bit rows: every bit of the run is combined, those whose source is clear too ----

void CBlt1::Copy(const Rec1*, TBpp1* dst, int dstPos, const TBpp1* src, int srcPos, int n) {
  Combine(dst, dstPos, src, srcPos, n, ROP_COPY);
}
void CBlt1::And(const Rec1*, TBpp1* dst, int dstPos, const TBpp1* src, int srcPos, int n) {
  Combine(dst, dstPos, src, srcPos, n, ROP_AND);
}
// Or serves Above too: raising a bit is setting it.
void CBlt1::Or(const Rec1*, TBpp1* dst, int dstPos, const TBpp1* src, int srcPos, int n) {
  Combine(dst, dstPos, src, srcPos, n, ROP_OR);
}
void CBlt1::Xor(const Rec1*, TBpp1* dst, int dstPos, const TBpp1* src, int srcPos, int n) {
  Combine(dst, dstPos, src, srcPos, n, ROP_XOR);
}
void CBlt1::Sub(const Rec1*, TBpp1* dst, int dstPos, const TBpp1* src, int srcPos, int n) {
  Combine(dst, dstPos, src, srcPos, n, ROP_ANDNOT);
}

// ---- Stretched row onto 32-bit pixels ----

namespace {

// Source positions accumulate in 32 bits (wrapping) and shift arithmetically.
template <class Body>
inline void ForStretched(const TBpp1* src, int n, int start, int step, Body&& body) {
  uint32_t x = uint32_t(start);
  for (int i = 0; i < n; ++i, x += uint32_t(step)) body(i, BitAt(src, int32_t(x) >> 16));
}

}  // namespace

// Set bits become opaque black, clear ones opaque white.
void CBlt1::StrCopy(const Rec32*, TBpp32* dst, const TBpp1* src, int n, int start, int step) {
  ForStretched(src, n, start, step, [&](int i, bool on) {
    dst[i] = on ? TBpp32{0, 0, 0, 255} : TBpp32{255, 255, 255, 255};
  });
}

void CBlt1::StrNormal(const Rec32* info, TBpp32* dst, const TBpp1* src, int n, int start, int step) {
  ForStretched(src, n, start, step, [&](int i, bool on) {
    if (on) PixelSet(dst + i, &info->color, info->opacity);
  });
}

void CBlt1::StrNormalDA(const Rec32* info, TBpp32* dst, const TBpp1* src, int n, int start, int step) {
  ForStretched(src, n, start, step, [&](int i, bool on) {
    if (on) PixelSetDA(dst + i, &info->color, info->opacity);
  });
}

// ---- Fills of 1-bit rows ----

void CFill1::Copy(const Rec* info, TBpp1* row, int x, int n) {
  CBitOp::Fill(Bytes(row), x, n, info->color.v & 1, ROP_COPY);
}
void CFill1::And(const Rec* info, TBpp1* row, int x, int n) {
  CBitOp::Fill(Bytes(row), x, n, info->color.v & 1, ROP_AND);
}
void CFill1::Or(const Rec* info, TBpp1* row, int x, int n) {
  CBitOp::Fill(Bytes(row), x, n, info->color.v & 1, ROP_OR);
}
void CFill1::Xor(const Rec* info, TBpp1* row, int x, int n) {
  CBitOp::Fill(Bytes(row), x, n, info->color.v & 1, ROP_XOR);
}

// The span's bits are trunc(lo) .. trunc(lo) + trunc(hi - lo + 1) - 1. They are clipped to
// 0 .. width - 1 like every other depth's span, so a span reaching past the row cannot write
// outside it.
void CFill1::SpanAA(const Rec* info, TBpp1* row, int width, double x0, double x1) {
  const double lo = std::min(x0, x1), hi = std::max(x0, x1);
  if (width <= 0 || !(hi >= lo)) return;  // also refuses NaN
  const double first = std::trunc(lo);
  const double last = first + std::trunc(hi - lo + 1.0);  // exclusive
  const double a = std::max(first, 0.0), b = std::min(last, double(width));
  if (!(a < b)) return;
  CBitOp::Fill(Bytes(row), int(a), int(b) - int(a), info->color.v & 1, ROP_COPY);
}

// ---- Kernel tables ----

constinit const TBltKernelTable<CBltPair<TBpp1, TBpp16>::Func> CBltPair<TBpp1, TBpp16>::kernels = [] {
  TBltKernelTable<CBlt1::Fn16> t;
  t.at[BLT_COPY] = static_cast<CBlt1::Fn16>(&CBlt1::Copy);
  return t;
}();

constinit const TBltKernelTable<CBltPair<TBpp1, TBpp8>::Func> CBltPair<TBpp1, TBpp8>::kernels = [] {
  using Fn = CBlt1::Fn8;
  TBltKernelTable<Fn> t;
  t.at[BLT_COPY] = static_cast<Fn>(&CBlt1::Copy);
  t.at[BLT_OR] = static_cast<Fn>(&CBlt1::Or);
  return t;
}();

constinit const TBltKernelTable<CBltPair<TBpp1, TBpp1>::Func> CBltPair<TBpp1, TBpp1>::kernels = [] {
  using Fn = CBlt1::Fn1;
  TBltKernelTable<Fn> t;
  t.at[BLT_COPY] = static_cast<Fn>(&CBlt1::Copy);
  t.at[BLT_AND] = static_cast<Fn>(&CBlt1::And);
  t.at[BLT_OR] = static_cast<Fn>(&CBlt1::Or);
  t.at[BLT_XOR] = static_cast<Fn>(&CBlt1::Xor);
  t.at[BLT_SUB] = static_cast<Fn>(&CBlt1::Sub);
  t.at[BLT_ABOVE] = static_cast<Fn>(&CBlt1::Or);
  return t;
}();

constinit const TBltKernelTable<CBltStrRow<TBpp1>::Func> CBltStrRow<TBpp1>::kernels = [] {
  TBltKernelTable<TBltStrFunc<TBpp1>> t;
  t.at[BLT_COPY] = &CBlt1::StrCopy;
  t.at[BLT_NORMAL] = &CBlt1::StrNormal;
  t.at[BLT_NORMAL_DA] = &CBlt1::StrNormalDA;
  return t;
}();

constinit const TBltKernelTable<CFillRow<TBpp1>::Func> CFillRow<TBpp1>::kernels = [] {
  TBltKernelTable<TFillFunc<TBpp1>> t;
  t.at[BLT_COPY] = &CFill1::Copy;
  t.at[BLT_AND] = &CFill1::And;
  t.at[BLT_OR] = &CFill1::Or;
  t.at[BLT_XOR] = &CFill1::Xor;
  return t;
}();
constinit const TFillAAFunc<TBpp1> CFillRow<TBpp1>::spanAA = &CFill1::SpanAA;

}  // namespace kelm
