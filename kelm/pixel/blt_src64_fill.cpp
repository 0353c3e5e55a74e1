// Fills of 64-bit rows and the anti-aliased span.
#include <algorithm>

#include "kelm/pixel/blt_src64.h"

namespace kelm {

using namespace blt64;

void CFill64::Copy(const Rec* info, TBpp64* row, int x, int n) {
  if (n <= 0) return;
  std::fill_n(row + x, n, info->color);
}

void CFill64::Normal(const Rec* info, TBpp64* row, int x, int n) {
  const unsigned short op = info->opacity;
  for (int i = 0; i < n; ++i) PixelSet(row + x + i, &info->color, op);
}

// The straight-alpha over with the colour as source: a = colour alpha (times the opacity below
// full); a transparent colour paints nothing.
void CFill64::NormalDA(const Rec* info, TBpp64* row, int x, int n) {
  const TBpp64 c = info->color;
  if (n <= 0 || c.a == 0) return;
  const uint64_t a = info->opacity == 65535 ? c.a : Div65535(uint64_t{c.a} * info->opacity);
  const Lin16 g = Lin16::For(info->linear);
  for (int i = 0; i < n; ++i) Over(row + x + i, c, a, g);
}

// lo, hi the ends; fl, fh their pixels taken before clamping, so a span cut at the right edge
// paints its last pixel at full weight and an integral hi gives its pixel weight 0.
void CFill64::SpanAA(const Rec* info, TBpp64* row, int width, double x0, double x1) {
  double lo = std::min(x0, x1), hi = std::max(x0, x1);
  // A row without pixels has nothing to paint (clamping would land on pixel 0 of it).
  if (width <= 0 || !(hi >= 0) || !(lo < width)) return;
  const int fl = int(lo), fh = int(hi);
  if (hi >= width) hi = width - 1;
  lo = std::max(lo, 0.0);
  const int start = int(lo);
  const double fracLo = lo - start, fracHi = hi - int(hi);
  const TBpp64 c = info->color;
  const uint32_t op = info->opacity;
  if (fl == fh) {
    const uint32_t cov = uint32_t((fracHi - fracLo) * 255);
    PixelSetDA(row + start, &c, static_cast<unsigned short>(Div255(cov * op)));
    return;
  }
  const int end = int(hi);
  for (int p = start; p <= end; ++p) {
    uint32_t w = op;
    if (p == fl) w = Div255((255 - uint32_t(fracLo * 255)) * op);
    if (p == fh) w = Div255(uint32_t(fracHi * 255) * op);
    if (row[p].a == 65535) {
      PixelSet(row + p, &c, static_cast<unsigned short>(w));
    } else {
      PixelSetDA(row + p, &c, static_cast<unsigned short>(w));
    }
  }
}

constinit const TBltKernelTable<CFillRow<TBpp64>::Func> CFillRow<TBpp64>::kernels = [] {
  TBltKernelTable<TFillFunc<TBpp64>> t;
  t.at[BLT_COPY] = &CFill64::Copy;
  t.at[BLT_NORMAL] = &CFill64::Normal;
  t.at[BLT_NORMAL_DA] = &CFill64::NormalDA;
  return t;
}();
constinit const TFillAAFunc<TBpp64> CFillRow<TBpp64>::spanAA = &CFill64::SpanAA;

}  // namespace kelm
