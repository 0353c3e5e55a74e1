// Fills of 32-bit rows with the record's colour C: by type (Fill) and over a real span with
// fractional end coverage (FillAA). Linear light is not read.
#include <cmath>
#include <cstring>

#include "kelm/pixel/blt_src32.h"

namespace kelm {

void CFill32::Copy(const Info* info, TBpp32* row, int start, int count) {
  if (count <= 0) return;
  // Whole 64-byte blocks of the colour: fixed-size copies become wide stores, where the
  // pixel-by-pixel struct assignment stays four bytes at a time.
  constexpr int kBlock = 16;
  TBpp32 block[kBlock];
  for (TBpp32& p : block) p = info->color;
  void* out = row + start;
  int i = 0;
  for (; i + kBlock <= count; i += kBlock) {
    std::memcpy(static_cast<char*>(out) + size_t(i) * 4, static_cast<const void*>(block),
                sizeof block);
  }
  std::memcpy(static_cast<char*>(out) + size_t(i) * 4, static_cast<const void*>(block),
              size_t(count - i) * 4);
}

void CFill32::Normal(const Info* info, TBpp32* row, int start, int count) {
  Blend<PixelSet>(info, row, start, count);
}

// C whole when it is opaque at full opacity; else PixelSet onto opaque pixels, PixelSetDA onto
// partly transparent ones, and C with alpha div255(op·C.A) onto transparent ones.
void CFill32::NormalDA(const Info* info, TBpp32* row, int start, int count) {
  const TBpp32 c = info->color;
  const unsigned char op = info->opacity;
  if (c.a == 255 && op == 255) {
    Copy(info, row, start, count);
    return;
  }
  BlendDA<PixelSetDA, PixelSet>(info, row, start, count);
}

// No shortcut for an opaque colour at full opacity: the modes change the colour even then.
void CFill32::AddDA(const Info* info, TBpp32* row, int start, int count) {
  BlendDA<PixelSetAddDA, PixelSetAdd>(info, row, start, count);
}
void CFill32::SubDA(const Info* info, TBpp32* row, int start, int count) {
  BlendDA<PixelSetSubDA, PixelSetSub>(info, row, start, count);
}
void CFill32::MulDA(const Info* info, TBpp32* row, int start, int count) {
  BlendDA<PixelSetMulDA, PixelSetMul>(info, row, start, count);
}

// C over [lo, hi] of a row of width pixels; the end pixels take the covered fraction of the
// opacity (trunc(frac·255)), where the pixel index of each end is taken before clamping to the
// row. PixelSet onto opaque pixels, PixelSetDA onto the others.
void CFill32::FillAA(const Info* info, TBpp32* row, int width, double x0, double x1) {
  if (row == nullptr || std::isnan(x0) || std::isnan(x1)) return;
  double lo = x0 < x1 ? x0 : x1;
  double hi = x0 < x1 ? x1 : x0;
  if (hi < 0 || lo >= width) return;
  // Truncation toward zero before clamping. An end beyond the row only has to differ from
  // every pixel index (and from the other end), so it is held as -1 or width instead of a
  // value that an int could not take.
  const int64_t iLo = lo <= -1 ? -1 : int64_t(lo);
  const int64_t iHi = hi >= width ? int64_t{width} : int64_t(hi);
  if (hi >= width) hi = width - 1;
  if (lo < 0) lo = 0;
  const int first = int(lo);
  const TBpp32 c = info->color;
  const uint32_t op = info->opacity;
  auto frac = [](double v) { return v - std::trunc(v); };
  if (iLo == iHi) {
    const uint32_t cover = uint32_t((frac(hi) - frac(lo)) * 255.0);
    PixelSetDA(row + first, &c, uint8_t(Div255(cover * op)));
    return;
  }
  const int last = int(hi);
  const uint32_t loCover = 255u - uint32_t(frac(lo) * 255.0);
  const uint32_t hiCover = uint32_t(frac(hi) * 255.0);
  for (int k = first; k <= last; ++k) {
    uint32_t m = op;
    if (k == iLo) m = Div255(loCover * op);
    if (k == iHi) m = Div255(hiCover * op);
    if (row[k].a == 255) {
      PixelSet(row + k, &c, uint8_t(m));
    } else {
      PixelSetDA(row + k, &c, uint8_t(m));
    }
  }
}

constinit const TBltKernelTable<CFillRow<TBpp32>::Func> CFillRow<TBpp32>::kernels = [] {
  TBltKernelTable<CFillRow<TBpp32>::Func> t;
  t.at[BLT_COPY] = &CFill32::Copy;
  t.at[BLT_NORMAL] = &CFill32::Normal;
  t.at[BLT_NORMAL_DA] = &CFill32::NormalDA;
  t.at[BLT_ADD_DA] = &CFill32::AddDA;
  t.at[BLT_SUB_DA] = &CFill32::SubDA;
  t.at[BLT_MUL_DA] = &CFill32::MulDA;
  return t;
}();
constinit const TFillAAFunc<TBpp32> CFillRow<TBpp32>::spanAA = &CFill32::FillAA;

}  // namespace kelm
