// Nearest-neighbour stretch of an 8-bit coverage row onto 32-bit pixels: destination pixel j
// reads source pixel (start + j·step) >> 16, 16.16 fixed point. The caller keeps those indices
// inside the source row.
#include "kelm/pixel/blt_src8.h"
#include "kelm/pixel/pixel_blend.h"

namespace kelm {

namespace {

using Rec = CBltInfo<TBpp32>;

// Positions are taken in 64 bits: the product j·step may leave the int range even where the
// sum does not.
inline uint32_t Sample8(const TBpp8* src, int start, int step, int j) {
  return src[(int64_t{start} + int64_t{j} * step) >> 16].v;
}

}  // namespace

// The colour with the source value as alpha, zero included.
void CBlt8::StrCopy(const Rec* info, TBpp32* d, const TBpp8* src, int n, int start, int step) {
  const uint32_t rgb = info->color.Value() & 0xFFFFFFu;
  for (int j = 0; j < n; ++j) d[j].SetValue(rgb | Sample8(src, start, step, j) << 24);
}

// m = div255(s·O): m = 255 writes C whole, otherwise the colour is blended keeping the alpha.
void CBlt8::StrNormal(const Rec* info, TBpp32* d, const TBpp8* src, int n, int start, int step) {
  const TBpp32 C = info->color;
  const uint32_t op = info->opacity;
  for (int j = 0; j < n; ++j) {
    const uint32_t s = Sample8(src, start, step, j);
    if (s == 0) continue;
    const uint32_t m = Div255(s * op);
    if (m == 255) {
      d[j] = C;
    } else {
      PixelSet(d + j, &C, uint8_t(m));
    }
  }
}

void CBlt8::StrNormalDA(const Rec* info, TBpp32* d, const TBpp8* src, int n, int start, int step) {
  const TBpp32 C = info->color;
  const uint32_t op = info->opacity;
  for (int j = 0; j < n; ++j) {
    const uint32_t s = Sample8(src, start, step, j);
    if (s != 0) PixelSetDA(d + j, &C, uint8_t(Div255(s * op)));
  }
}

constinit const TBltKernelTable<CBltStrRow<TBpp8>::Func> CBltStrRow<TBpp8>::kernels = [] {
  TBltKernelTable<CBltStrRow<TBpp8>::Func> t;
  t.at[BLT_COPY] = &CBlt8::StrCopy;
  t.at[BLT_NORMAL] = &CBlt8::StrNormal;
  t.at[BLT_NORMAL_DA] = &CBlt8::StrNormalDA;
  return t;
}();

}  // namespace kelm
