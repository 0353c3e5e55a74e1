// 32-bit sources onto 8-bit rows: darkness times alpha, the alpha alone, and the boundary mask
// of the bucket fill.
#include <cstdlib>

#include "kelm/pixel/blt_src32.h"

namespace kelm {
namespace {

// The coverage that Normal and Sub paint with: sA, or div255(op·sA) below full opacity.
inline uint8_t Coverage(uint32_t a, uint32_t op) { return uint8_t(op == 255 ? a : Div255(op * a)); }

// s composited over opaque white at full opacity (PixelSet keeps white's alpha).
inline TBpp32 OverWhite(const TBpp32& s) {
  TBpp32 w = TBpp32::FromValue(0xFFFFFFFFu);
  PixelSet(&w, &s, 255);
  return w;
}

}  // namespace

// d = div255(sA·(255 - Y)).
void CBlt32::Copy(const Info8*, TBpp8* dst, const TBpp32* src, int count) {
  for (int i = 0; i < count; ++i) dst[i].v = uint8_t(blt32::Ink(src[i]));
}

void CBlt32::CopyA(const Info8*, TBpp8* dst, const TBpp32* src, int count) {
  for (int i = 0; i < count; ++i) dst[i].v = src[i].a;
}

// The darkness 255 - Y painted with the single-channel PixelSet at the source's coverage.
void CBlt32::Normal(const Info8* info, TBpp8* dst, const TBpp32* src, int count) {
  const uint32_t op = info->opacity;
  for (int i = 0; i < count; ++i) {
    const TBpp8 ink{uint8_t(255 - ARGB2Y(src[i]))};
    PixelSet(dst + i, &ink, Coverage(src[i].a, op));
  }
}

void CBlt32::Sub(const Info8* info, TBpp8* dst, const TBpp32* src, int count) {
  const uint32_t op = info->opacity;
  for (int i = 0; i < count; ++i) {
    const TBpp8 ink{uint8_t(255 - ARGB2Y(src[i]))};
    PixelSetSub(dst + i, &ink, Coverage(src[i].a, op));
  }
}

// 0 where the pixel belongs to the region of the reference colour, 255 at a boundary.
// Tolerance 1 or less: exact match of all four bytes. Above: equal pixels match; an alpha
// further than tol apart is a boundary; otherwise both are composited over white and compared
// by the sum of the colour differences against 3·tol.
void CBlt32::Bucket(const Info8* info, TBpp8* dst, const TBpp32* src, int count) {
  const TBpp32 ref = info->bucketColor;
  const int32_t tol = info->bucketTolerance;
  if (tol <= 1) {
    for (int i = 0; i < count; ++i) dst[i].v = src[i] == ref ? 0 : 255;
    return;
  }
  const TBpp32 refWhite = OverWhite(ref);
  const int64_t limit = 3 * int64_t{tol};
  for (int i = 0; i < count; ++i) {
    const TBpp32 s = src[i];
    if (s == ref) {
      dst[i].v = 0;
      continue;
    }
    if (std::abs(int(s.a) - int(ref.a)) > tol) {
      dst[i].v = 255;
      continue;
    }
    const TBpp32 sw = OverWhite(s);
    const int diff =
        std::abs(sw.b - refWhite.b) + std::abs(sw.g - refWhite.g) + std::abs(sw.r - refWhite.r);
    dst[i].v = diff > limit ? 255 : 0;
  }
}

constinit const TBltKernelTable<CBltPair<TBpp32, TBpp8>::Func> CBltPair<TBpp32, TBpp8>::kernels =
    [] {
      TBltKernelTable<CBltPair<TBpp32, TBpp8>::Func> t;
      t.at[BLT_COPY] = &CBlt32::Copy;
      t.at[BLT_NORMAL] = &CBlt32::Normal;
      t.at[BLT_SUB] = &CBlt32::Sub;
      t.at[BLT_BUCKET] = &CBlt32::Bucket;
      t.at[BLT_COPY_A] = &CBlt32::CopyA;
      return t;
    }();

}  // namespace kelm
