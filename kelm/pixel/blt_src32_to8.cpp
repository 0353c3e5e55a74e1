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

namespace {

// The boundary test of the bucket mask for a tolerance of 2 to 255 (see CBlt32::Bucket). Every
// intermediate fits 16 bits (255·255 + 255 at most), so the loop runs on 16-bit lanes.
struct BucketTest {
  uint16_t tol, limit, ra, rb, rg, rr;
};

__attribute__((always_inline)) inline void BucketRowBody(const BucketTest& t, TBpp8* dst, const TBpp32* src,
                                                         int count) {
  // Div255 in 16-bit arithmetic, so that the loop keeps 16-bit lanes.
  auto div255 = [](uint16_t v) { return uint16_t((v + ((v + 1) >> 8) + 1) >> 8); };
  auto absDiff = [](uint16_t x, uint16_t y) { return uint16_t(x > y ? x - y : y - x); };
  for (int i = 0; i < count; ++i) {
    const TBpp32 s = src[i];
    const uint16_t e = div255(uint16_t(255 * s.a));
    const uint16_t white = uint16_t(255 * (255 - e));
    const uint16_t b = div255(uint16_t(white + s.b * e));
    const uint16_t g = div255(uint16_t(white + s.g * e));
    const uint16_t r = div255(uint16_t(white + s.r * e));
    const uint16_t diff = uint16_t(absDiff(b, t.rb) + absDiff(g, t.rg) + absDiff(r, t.rr));
    const bool boundary = (absDiff(s.a, t.ra) > t.tol) | (diff > t.limit);
    dst[i].v = uint8_t(boundary ? 255 : 0);
  }
}

void BucketRowPlain(const BucketTest& t, TBpp8* dst, const TBpp32* src, int count) {
  BucketRowBody(t, dst, src, count);
}

__attribute__((target("avx2"))) void BucketRowAvx2(const BucketTest& t, TBpp8* dst, const TBpp32* src,
                                                   int count) {
  BucketRowBody(t, dst, src, count);
}

using BucketRowFn = void (*)(const BucketTest&, TBpp8*, const TBpp32*, int);

// 0 where the pixel belongs to the region of the reference colour, 255 at a boundary.
// Tolerance 1 or less: exact match of all four bytes. Above: an alpha further than tol apart is a
// boundary; otherwise both are composited over white and compared by the sum of the colour
// differences against 3·tol (equal pixels composite alike, so they match). The row is tested
// without branches, so that it runs on vectors: the composite over white is PixelSet's own
// formula, which also gives white at alpha 0 and the colour itself at alpha 255. A tolerance of
// 255 or more marks nothing, as neither difference can exceed it.
template <BucketRowFn Row>
void BucketWith(const CBltInfo<TBpp8>* info, TBpp8* dst, const TBpp32* src, int count) {
  const TBpp32 ref = info->bucketColor;
  if (info->bucketTolerance <= 1) {
    const uint32_t want = ref.Value();
    for (int i = 0; i < count; ++i) dst[i].v = src[i].Value() == want ? 0 : 255;
    return;
  }
  const uint16_t tol = uint16_t(info->bucketTolerance < 255 ? info->bucketTolerance : 255);
  const TBpp32 refWhite = OverWhite(ref);
  const BucketTest t{tol, uint16_t(3 * tol), ref.a, refWhite.b, refWhite.g, refWhite.r};
  Row(t, dst, src, count);
}

}  // namespace

std::vector<CBlt32::BucketForm> CBlt32::BucketForms() {
  std::vector<BucketForm> forms{{"16-bit lanes", BucketWith<BucketRowPlain>}};
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) forms.push_back({"avx2", BucketWith<BucketRowAvx2>});
  return forms;
}

void CBlt32::Bucket(const Info8* info, TBpp8* dst, const TBpp32* src, int count) {
  static const BucketFn fn = BucketForms().back().fn;
  fn(info, dst, src, count);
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
