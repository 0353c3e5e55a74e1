// Nearest-neighbour stretch of a 32-bit row onto a 32-bit run: destination pixel i reads source
// pixel (start + i·step) >> 16, 16.16 fixed point with an arithmetic shift. The caller keeps
// those indices inside the source row.
#include "kelm/pixel/blt_src32.h"

namespace kelm {
namespace {

// The position is taken in 64 bits: i·step may leave the int range where the sum does not.
inline const TBpp32& Sample(const TBpp32* src, int start, int step, int i) {
  return src[(int64_t{start} + int64_t{i} * step) >> 16];
}

}  // namespace

void CBltStr32::Copy(const Info*, TBpp32* dst, const TBpp32* srcRow, int count, int start,
                     int step) {
  for (int i = 0; i < count; ++i) dst[i] = Sample(srcRow, start, step, i);
}

// PixelSet for every sample with alpha != 0; unlike the Normal row kernel it also paints onto
// fully transparent destination pixels. Linear light is not read.
void CBltStr32::Normal(const Info* info, TBpp32* dst, const TBpp32* srcRow, int count, int start,
                       int step) {
  const unsigned char op = info->opacity;
  for (int i = 0; i < count; ++i) {
    const TBpp32& s = Sample(srcRow, start, step, i);
    if (s.a != 0) PixelSet(dst + i, &s, op);
  }
}

// dA = 0: the sample, with alpha ((op + 1)·sA) >> 8 below full opacity (this rounding, not
// div255); an opaque sample at full opacity: the sample; else PixelSet onto opaque pixels and
// PixelSetDA onto the others.
void CBltStr32::NormalDA(const Info* info, TBpp32* dst, const TBpp32* srcRow, int count, int start,
                         int step) {
  const uint32_t op = info->opacity;
  for (int i = 0; i < count; ++i) {
    const TBpp32& s = Sample(srcRow, start, step, i);
    if (s.a == 0) continue;
    TBpp32* d = dst + i;
    if (d->a == 0) {
      *d = s;
      if (op != 255) d->a = uint8_t(((op + 1) * s.a) >> 8);
    } else if (s.a == 255 && op == 255) {
      *d = s;
    } else if (d->a == 255) {
      PixelSet(d, &s, uint8_t(op));
    } else {
      PixelSetDA(d, &s, uint8_t(op));
    }
  }
}

constinit const TBltKernelTable<CBltStrRow<TBpp32>::Func> CBltStrRow<TBpp32>::kernels = [] {
  TBltKernelTable<CBltStrRow<TBpp32>::Func> t;
  t.at[BLT_COPY] = &CBltStr32::Copy;
  t.at[BLT_NORMAL] = &CBltStr32::Normal;
  t.at[BLT_NORMAL_DA] = &CBltStr32::NormalDA;
  return t;
}();

}  // namespace kelm
