// Fills of 8-bit rows, and the anti-aliased span fill of their horizontal lines.
#include <cmath>

#include "kelm/base/numeric.h"
#include "kelm/pixel/blt_src8.h"

namespace kelm {

namespace {

using Rec = CBltInfo<TBpp8>;

// div255(C·m + D·(255 - m))
inline uint8_t FillPaint8(uint32_t D, uint32_t C, uint32_t m) { return uint8_t(Div255(C * m + D * (255 - m))); }

}  // namespace

void CFill8::Copy(const Rec* info, TBpp8* row, int x, int n) {
  if (n > 0) NMemSet(row + x, info->color.v, uint64_t(n));
}

void CFill8::Normal(const Rec* info, TBpp8* row, int x, int n) {
  const uint32_t op = info->opacity;
  if (op == 255) {
    Copy(info, row, x, n);
    return;
  }
  const uint32_t C = info->color.v;
  for (int i = 0; i < n; ++i) row[x + i].v = FillPaint8(row[x + i].v, C, op);
}

// Raise-only: D = max(D, c) with c = C at full opacity, else div255(O·C).
void CFill8::Above(const Rec* info, TBpp8* row, int x, int n) {
  const uint32_t op = info->opacity;
  const uint8_t c = op == 255 ? info->color.v : uint8_t(Div255(op * info->color.v));
  for (int i = 0; i < n; ++i) {
    if (row[x + i].v < c) row[x + i].v = c;
  }
}

// The end pixels are found from the span before it is clamped to the row, so a span that runs
// past an end of the row paints the row's end pixel fully.
void CFill8::SpanAA(const Rec* info, TBpp8* row, int width, double x0, double x1) {
  // A span with an end that is not a number covers nothing, nor does a row without pixels.
  if (width <= 0 || std::isnan(x0) || std::isnan(x1)) return;
  double lo = x0 < x1 ? x0 : x1;
  double hi = x0 < x1 ? x1 : x0;
  if (hi < 0 || lo >= width) return;
  const double iLo = std::trunc(lo);
  const double iHi = std::trunc(hi);
  if (hi >= width) hi = width - 1;
  if (lo < 0) lo = 0;
  const int start = int(lo);
  const uint32_t C = info->color.v;
  const uint32_t op = info->opacity;
  constexpr double K = 255.0;
  auto frac = [](double z) { return z - std::floor(z); };
  if (iLo == iHi) {
    const uint32_t m = Div255(uint32_t(std::floor((frac(hi) - frac(lo)) * K)) * op);
    row[start].v = FillPaint8(row[start].v, C, m);
    return;
  }
  const int last = int(std::floor(hi));
  for (int i = start; i <= last; ++i) {
    uint32_t m = op;
    if (i == iLo) m = Div255((255 - uint32_t(std::floor(frac(lo) * K))) * op);
    if (i == iHi) m = Div255(uint32_t(std::floor(frac(hi) * K)) * op);
    row[i].v = m == 255 ? uint8_t(C) : FillPaint8(row[i].v, C, m);
  }
}

constinit const TBltKernelTable<CFillRow<TBpp8>::Func> CFillRow<TBpp8>::kernels = [] {
  TBltKernelTable<CFillRow<TBpp8>::Func> t;
  t.at[BLT_COPY] = &CFill8::Copy;
  t.at[BLT_NORMAL] = &CFill8::Normal;
  t.at[BLT_ABOVE] = &CFill8::Above;
  return t;
}();
constinit const TFillAAFunc<TBpp8> CFillRow<TBpp8>::spanAA = &CFill8::SpanAA;

}  // namespace kelm
