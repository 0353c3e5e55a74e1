// The compositor's depth pairs of the rectangle blit: a plain destination must end up exactly as
// a tiled destination of the same depth given the same blits (masks included), and a plain
// source exactly as a tiled source of the same pixels.
#include <gtest/gtest.h>

#include <random>

#include "kelm/pixel/blt_rect.h"
#include "tests/kelm/pixel/blt_rect_fixture.h"

namespace kelm {
namespace {

using namespace blt_rect_test;

void RandomMask(CImageTile16& m, std::mt19937& rng) {
  m.Resize(260, 230);
  FillRandom(m, rng);
}

struct Blit {
  int dx, dy, sx, sy, w, h;
};
const Blit kBlits[] = {{0, 0, 0, 0, 300, 300}, {-30, 17, 5, 0, 200, 150}, {140, 129, -20, 40, 300, 90},
                       {299, 0, 0, 0, 10, 10}, {310, 0, 0, 0, 10, 10}};

// Plain D against tiled D, from a tiled source S, through a two-entry mask list.
template <class D, class S>
void PlainEqualsTiled(TBltType type, uint64_t seed) {
  using DP = TImagePixel<D>;
  std::mt19937 rng{uint32_t(seed)};
  CImageTile<S, 128> src;
  src.Resize(290, 270);
  FillRandom(src, rng);
  CImageTile<D, 128> tiled;
  tiled.Resize(300, 300);
  FillRandom(tiled, rng);
  D plain;
  ToPlain(tiled, plain);
  CImageTile16 m1, m2;
  RandomMask(m1, rng);
  RandomMask(m2, rng);
  CBltRectMask list;
  list.masks.push_back({&m1, 3, -7});
  list.masks.push_back({&m2, -40, 12});
  for (const Blit& b : kBlits) {
    CBltInfo<DP> a, c;
    a.type = c.type = type;
    a.cacheSlot = 3;
    if constexpr (std::is_same_v<DP, TBpp64>) {
      a.color = c.color = TBpp64::FromValue(0xFFFF123456789ABCull);
      a.opacity = c.opacity = 40000;
    } else {
      a.color = c.color = TBpp32::FromValue(0xFF3366CCu);
      a.opacity = c.opacity = 170;
    }
    const bool ra = BltRect(&a, plain, b.dx, b.dy, src, b.sx, b.sy, b.w, b.h, &list);
    const bool rc = BltRect(&c, tiled, b.dx, b.dy, src, b.sx, b.sy, b.w, b.h, &list);
    EXPECT_EQ(ra, rc) << b.dx;
    EXPECT_EQ(ra, b.dx < 300) << b.dx;
  }
  EXPECT_EQ(Snapshot(plain), Snapshot(tiled)) << BltKernelName(type);
}

TEST(BltRectPairs, PlainDestinationsEqualTiledOnes) {
  for (const TBltType t : {BLT_COPY, BLT_NORMAL_DA, BLT_MUL_DA, BLT_SCREEN}) {
    PlainEqualsTiled<CImage64, CImage32>(t, 1 + t);
    PlainEqualsTiled<CImage64, CImage64>(t, 2 + t);
    PlainEqualsTiled<CImage64, CImage8>(t, 3 + t);
    PlainEqualsTiled<CImage64, CImage1>(t, 4 + t);
    PlainEqualsTiled<CImage32, CImage64>(t, 5 + t);
    PlainEqualsTiled<CImage32, CImage1>(t, 6 + t);
  }
}

// A plain source against a tiled source of the same pixels, into D.
template <class D, class S>
void PlainSourceEqualsTiled(TBltType type, uint64_t seed) {
  using DP = TImagePixel<D>;
  std::mt19937 rng{uint32_t(seed)};
  CImageTile<S, 128> tiledSrc;
  tiledSrc.Resize(290, 270);
  FillRandom(tiledSrc, rng);
  S plainSrc;
  ToPlain(tiledSrc, plainSrc);
  D a, c;
  if constexpr (kIsTiledImage<D>) {
    a.Resize(300, 300);
    FillRandom(a, rng);
    c.Resize(300, 300);
    c.CopyAligned(0, 0, a);
  } else {
    a.Resize(300, 300);
    FillRandomPlain(a, rng);
    c.Copy(a);
  }
  for (const Blit& b : kBlits) {
    CBltInfo<DP> ia, ic;
    ia.type = ic.type = type;
    ia.cacheSlot = ic.cacheSlot = 7;
    EXPECT_EQ(BltRect(&ia, a, b.dx, b.dy, plainSrc, b.sx, b.sy, b.w, b.h),
              BltRect(&ic, c, b.dx, b.dy, tiledSrc, b.sx, b.sy, b.w, b.h));
  }
  EXPECT_EQ(Snapshot(a), Snapshot(c)) << BltKernelName(type);
}

TEST(BltRectPairs, PlainSourcesEqualTiledOnes) {
  for (const TBltType t : {BLT_COPY, BLT_OR, BLT_NORMAL_DA}) {
    PlainSourceEqualsTiled<CImageTile64, CImage64>(t, 10 + t);
    PlainSourceEqualsTiled<CImage64, CImage64>(t, 11 + t);
  }
  // Deep plain sources into the shallower plain images of the debug dumps and thumbnails.
  for (const TBltType t : {BLT_COPY, BLT_NORMAL_DA, BLT_MUL_DA}) {
    PlainSourceEqualsTiled<CImage32, CImage64>(t, 20 + t);
    PlainSourceEqualsTiled<CImage8, CImage16>(t, 30 + t);
  }
  // 32 into 8 bits: the copy stores density, the bucket kernel its map.
  for (const TBltType t : {BLT_COPY, BLT_BUCKET}) PlainSourceEqualsTiled<CImageTile8, CImage32>(t, 12 + t);
}

}  // namespace
}  // namespace kelm
