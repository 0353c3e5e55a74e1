// The per-tile kernels and the tile classification of the tiled circle fill. Fills with 16 jobs
// or more run on threads, hence the suite names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "circle_test_util.h"
#include "kelm/fill/fill_circle_pixel.h"
#include "kelm/fill/fill_circle_tiled.h"

namespace kelm {
namespace {

using circle_test::Dab;
using circle_test::Dump;

CFillCircleTiledParam TileParam(double x, double y, double r) {
  CFillCircleTiledParam p;
  p.x = x;
  p.y = y;
  p.r = r;
  p.clip = NRECT(0, 0, 128, 128);
  return p;
}

std::vector<uint8_t> Bytes8(const CImage8& t) {
  std::vector<uint8_t> v(128 * 128);
  std::memcpy(v.data(), t.Pixels(), v.size());
  return v;
}

TEST(CircleTileKernel, DispatchByRadiusAndWhole) {
  auto dab = Dab(TBpp8{255}, 255);
  for (double r : {49.9, 50.0}) {
    CImage8 a(128, 128), b(128, 128);
    a.Fill(TBpp8{0});
    b.Fill(TBpp8{0});
    const auto prm = TileParam(64.2, 63.7, r);
    CFillCircleTiledUtil::Fill(&dab, &a, prm);
    if (r >= 50.0) {
      CFillCircleTiledUtil::FillLarge(&dab, &b, prm);
    } else {
      CFillCircleTiledUtil::FillSmall(&dab, &b, prm);
    }
    EXPECT_TRUE(Bytes8(a) == Bytes8(b)) << r;
  }
  // `whole` fills the tile flat whatever the radius.
  CImage8 t(128, 128);
  t.Fill(TBpp8{10});
  auto prm = TileParam(0, 0, 1);
  prm.whole = 1;
  auto half = Dab(TBpp8{255}, 128);
  CFillCircleTiledUtil::Fill(&half, &t, prm);
  for (uint8_t v : Bytes8(t)) ASSERT_EQ(v, 132);  // (255 * 128 + 10 * 127) / 255
  // 1-bit tiles are never changed.
  CImage1 bits(128, 128);
  std::memset(static_cast<void*>(bits.Pixels()), 0, size_t(bits.BytesPerRow()) * 128);
  auto bdab = Dab(TBpp1{1}, 255);
  CFillCircleTiledUtil::Fill(&bdab, &bits, TileParam(64, 64, 30));
  for (int i = 0; i < bits.BytesPerRow() * 128; ++i) ASSERT_EQ(bits.Pixels()[i].v, 0);
}

TEST(CircleTileKernel, SmallHardDabsAreBinary) {
  auto dab = Dab(TBpp8{255}, 200);
  dab.aa = false;
  dab.softEdge = 3;  // no effect without aa
  CImage8 t(128, 128);
  t.Fill(TBpp8{0});
  CFillCircleTiledUtil::FillSmall(&dab, &t, TileParam(10.3, 10.6, 2.7));
  int painted = 0;
  for (uint8_t v : Bytes8(t)) {
    ASSERT_TRUE(v == 0 || v == 200);
    painted += v != 0;
  }
  EXPECT_GT(painted, 15);
  auto plain = dab;
  plain.softEdge = 0;
  CImage8 u(128, 128);
  u.Fill(TBpp8{0});
  CFillCircleTiledUtil::FillSmall(&plain, &u, TileParam(10.3, 10.6, 2.7));
  EXPECT_TRUE(Bytes8(t) == Bytes8(u));
}

TEST(CircleTileKernel, MaskAndTexture) {
  auto dab = Dab(TBpp8{255}, 255);
  for (double r : {20.0, 60.0}) {
    // A missing mask tile with flat value 0 makes every value 0: nothing changes.
    CImage8 t(128, 128);
    t.Fill(TBpp8{77});
    auto prm = TileParam(64, 64, r);
    prm.maskFlat = 0;
    CFillCircleTiledUtil::Fill(&dab, &t, prm);
    for (uint8_t v : Bytes8(t)) ASSERT_EQ(v, 77);
    // A mask tile value 0 leaves its pixel alone.
    CImage8 m(128, 128);
    m.Fill(TBpp8{255});
    m.PixelSet(64, 64, TBpp8{0});
    prm.maskFlat = 255;
    prm.maskTile = &m;
    CFillCircleTiledUtil::Fill(&dab, &t, prm);
    EXPECT_EQ(t.PixelGet(64, 64).v, 77);
    EXPECT_EQ(t.PixelGet(63, 64).v, 255);
    // "sub" with a white texture subtracts nothing; with black at full strength everything.
    CImage8 white(3, 3), black(3, 3);
    white.Fill(TBpp8{255});
    black.Fill(TBpp8{0});
    CImage8 a(128, 128), b(128, 128);
    a.Fill(TBpp8{0});
    b.Fill(TBpp8{0});
    auto p2 = TileParam(64, 64, r);
    p2.textureOp = 1;
    p2.texture = &white;
    CFillCircleTiledUtil::Fill(&dab, &a, p2);
    CFillCircleTiledUtil::Fill(&dab, &b, TileParam(64, 64, r));
    EXPECT_TRUE(Bytes8(a) == Bytes8(b));
    p2.texture = &black;
    CImage8 c(128, 128);
    c.Fill(TBpp8{0});
    CFillCircleTiledUtil::Fill(&dab, &c, p2);
    for (uint8_t v : Bytes8(c)) ASSERT_EQ(v, 0);
  }
}

TEST(CircleTileKernel, SixtyFourBitAboveAndLockAlpha) {
  auto dab = Dab(TBpp64{60000, 30000, 1000, 65535}, 40000);
  dab.above = true;
  CImage64 t(128, 128);
  t.Fill(TBpp64{0, 0, 0, 50000});
  t.PixelSet(60, 60, TBpp64{0, 0, 0, 20000});
  CFillCircleTiledUtil::FillLarge(&dab, &t, TileParam(64, 64, 60));
  EXPECT_EQ(t.PixelGet(60, 60).a, 40000);  // raised to v
  EXPECT_EQ(t.PixelGet(61, 60).a, 50000);  // kept: already above v
  EXPECT_NE(t.PixelGet(61, 60).b, 0);      // but the colour moved
  auto lock = Dab(TBpp64{60000, 30000, 1000, 65535}, 65535);
  lock.lockAlpha = true;
  CImage64 u(128, 128);
  u.Fill(TBpp64{5, 5, 5, 1234});
  CFillCircleTiledUtil::FillLarge(&lock, &u, TileParam(64, 64, 60));
  EXPECT_EQ(u.PixelGet(64, 64).a, 1234);
  EXPECT_EQ(u.PixelGet(64, 64).b, 60000);
}

TEST(CircleTileKernel, LiquifyAndSource) {
  CImageTile<CImage64, 128> field;
  ASSERT_TRUE(field.Resize(256, 256));
  auto dab = Dab(TBpp64{}, 65535);
  dab.liquify = &field;
  dab.liquifyStrength = 100;
  // A type past the last leaves the displacement unchanged.
  dab.liquifyType = TLiquifyType(7);
  CImage64 d(128, 128);
  d.Fill(TBpp64::FromValue(0x0001000200030004ull));
  CFillCircleTiledUtil::FillLarge(&dab, &d, TileParam(64, 64, 60));
  EXPECT_EQ(d.PixelGet(64, 64).Value(), 0x0001000200030004ull);
  // Expansion at full weight moves a pixel's source toward the centre.
  dab.liquifyType = LIQUIFY_EXPANSION;
  d.Fill(TBpp64{});
  CFillCircleTiledUtil::FillLarge(&dab, &d, TileParam(64, 64, 60));
  const uint64_t v = d.PixelGet(84, 64).Value();
  const int32_t dx = int32_t(uint32_t(v)), dy = int32_t(uint32_t(v >> 32));
  EXPECT_LT(dx, 0);
  EXPECT_EQ(dy, 0);
  // The direct update: sample points outside the field read zero displacement.
  TBpp64 p{};
  PixelSetLiquify_Inline(&field, &p, LIQUIFY_CONTRACTION, 0, 100, 0, 100, 50, 65535, 100, 0, 0);
  EXPECT_NE(p.Value(), 0u);

  // Source mode blends the source image's pixels, positioned by sourceX/Y at the centre.
  CImageTile<CImage64, 128> src;
  ASSERT_TRUE(src.Resize(200, 200));
  src.SetTileColor(0, 0, TBpp64{100, 200, 300, 65535});
  src.SetTileColor(1, 0, TBpp64{100, 200, 300, 65535});
  auto sdab = Dab(TBpp64{}, 65535);
  sdab.source = &src;
  sdab.sourceX = 20;
  sdab.sourceY = 20;
  CImage64 e(128, 128);
  e.Fill(TBpp64{0, 0, 0, 65535});
  CFillCircleTiledUtil::FillLarge(&sdab, &e, TileParam(64, 64, 60));
  EXPECT_EQ(e.PixelGet(64, 64).Value(), (TBpp64{100, 200, 300, 65535}).Value());
}

// The 64-bit mixing and source writes against their rule with a 64-bit division per channel:
// destination and colour alphas, and opacities, at and next to 0, the middle and full scale,
// and at random; channels at random, at the extremes and equal to the colour's.
TEST(CircleTileKernel, MixingWritesMatchTheirDividingRule) {
  using circle_detail::R16;
  auto rule = [](TBpp64 p, const TBpp64& c, uint64_t v, int mode) {
    // mode 0: mixing write; 1: source write; 2: source write keeping the alpha.
    if (mode == 0 && p.a == 0) {
      p = c;
      if (v != 65535) p.a = uint16_t(R16(c.a * v));
      return p;
    }
    const uint64_t pa = p.a, a = R16(c.a * v);
    const uint64_t u = c.a * v + 1 + 65535 * pa - a * pa;
    const uint64_t na = ((u >> 16) + u) >> 16, f = R16((65535 - a) * pa);
    if (na == 0) return p;
    if (p.b != c.b) p.b = uint16_t((c.b * a + p.b * f) / na);
    if (p.g != c.g) p.g = uint16_t((c.g * a + p.g * f) / na);
    if (p.r != c.r) p.r = uint16_t((c.r * a + p.r * f) / na);
    if (mode != 2) p.a = uint16_t(R16(c.a * v + pa * (65535 - v)));
    return p;
  };
  std::mt19937 rng(76);
  auto any = [&] { return uint16_t(rng()); };
  const uint16_t edges[] = {0, 1, 2, 32767, 32768, 65534, 65535};
  auto level = [&] { return rng() % 3 == 0 ? any() : edges[rng() % 7]; };
  auto channel = [&](uint16_t c) {
    switch (rng() % 4) {
      case 0: return c;
      case 1: return edges[rng() % 7];
      default: return any();
    }
  };
  int checked = 0;
  for (int i = 0; i < 400000; ++i) {
    const TBpp64 c{any(), any(), any(), level()};
    const TBpp64 p{channel(c.b), channel(c.g), channel(c.r), level()};
    const uint64_t v = level();
    for (int mode = 0; mode < 3; ++mode) {
      TBpp64 got = p;
      if (mode == 0) {
        PixelSetMix64(&got, c, v);
      } else {
        PixelSetSource64(&got, c, v, mode == 2);
      }
      const TBpp64 want = rule(p, c, v, mode);
      ASSERT_EQ(got.Value(), want.Value())
          << "mode " << mode << " p " << p.b << "," << p.g << "," << p.r << "," << p.a << " c "
          << c.b << "," << c.g << "," << c.r << "," << c.a << " v " << v;
      ++checked;
    }
  }
  EXPECT_EQ(checked, 1200000);
}

TEST(CircleTileKernel, FastDAWorkedValues) {
  TBpp32 p{};
  PixelSetFastDA_Inline(&p, TBpp32{10, 20, 30, 200}, 128);
  EXPECT_EQ(p.Value(), (TBpp32{10, 20, 30, 100}).Value());  // R8(200 * 128) = 100
  p = TBpp32{0, 0, 0, 255};
  PixelSetFastDA_Inline(&p, TBpp32{255, 255, 255, 255}, 128);
  EXPECT_EQ(p.Value(), (TBpp32{128, 128, 128, 255}).Value());
  p = TBpp32{0, 0, 0, 100};
  PixelSetFastDA_Inline(&p, TBpp32{255, 0, 0, 255}, 255);
  EXPECT_EQ(p.Value(), (TBpp32{255, 0, 0, 255}).Value());
  p = TBpp32{200, 0, 0, 100};
  PixelSetFastDA_Inline(&p, TBpp32{0, 0, 0, 100}, 255);
  // n = 25500 + 25500 - 100 * 100 = 41000; b = 200 * 155 * 100 / 41000 = 75; a = R8(n) = 160
  EXPECT_EQ(p.Value(), (TBpp32{75, 0, 0, 160}).Value());
}

TEST(CircleTiledFillThreads, RefusalsAndProbes) {
  CImageTile<CImage32, 128> img;
  ASSERT_TRUE(img.Resize(300, 300));
  auto dab = Dab(TBpp32::FromValue(0xFF0000FFu), 255);
  CFillCircleTiledResult res;
  res.jobTiles = 5;
  EXPECT_FALSE(FillCircleTiled(&dab, &img, CCirclePos{50, 50, 0}, CMaskTexture8{}, res));
  EXPECT_EQ(res.jobTiles, 0);
  EXPECT_FALSE(FillCircleTiled(&dab, &img, CCirclePos{-50, 50, 10}, CMaskTexture8{}, res));
  EXPECT_EQ(res.coveredTiles, 0);
  EXPECT_TRUE(circle_test::TileCells(img).empty());
  // Inside one tile without reaching a corner: the centre probe still fills it.
  ASSERT_TRUE(FillCircleTiled(&dab, &img, CCirclePos{60.5, 60.5, 5}, CMaskTexture8{}, res));
  EXPECT_EQ(res.jobTiles, 1);
  EXPECT_EQ(img.PixelGet(60, 60).Value(), 0xFF0000FFu);
  EXPECT_TRUE(res.parallel);
  EXPECT_EQ(res.threads, 0);
}

TEST(CircleTiledFillThreads, OpaqueInteriorStaysFlatAndMaskDropsJobs) {
  CImageTile<CImage32, 128> img;
  ASSERT_TRUE(img.Resize(1024, 1024));
  auto dab = Dab(TBpp32::FromValue(0xFF204080u), 255);
  CFillCircleTiledResult res;
  ASSERT_TRUE(FillCircleTiled(&dab, &img, CCirclePos{512, 512, 300}, CMaskTexture8{}, res));
  EXPECT_EQ(res.coveredTiles, 36);  // the box 212 .. 812 meets cells 1 .. 6
  EXPECT_GT(res.flatTiles, 0);
  EXPECT_EQ(res.flatTiles + res.jobTiles + res.skippedTiles, res.coveredTiles);
  EXPECT_EQ(img.Tile(4, 4), nullptr);
  EXPECT_EQ(img.Color(4, 4).Value(), 0xFF204080u);

  // A mask cell flat 0 allocates nothing there; the dab is clipped by the mask cell by cell.
  CImageTile<CImage32, 128> b;
  ASSERT_TRUE(b.Resize(1024, 1024));
  CTiledImage8 mask;
  ASSERT_TRUE(mask.Resize(1024, 1024));
  mask.SetTileColor(1, 4, TBpp8{255});  // a rim cell: its tile is a job
  mask.SetTileColor(2, 4, TBpp8{255});  // an inner cell: stays flat
  CMaskTexture8 mt;
  mt.mask = &mask;
  ASSERT_TRUE(FillCircleTiled(&dab, &b, CCirclePos{512, 512, 300}, mt, res));
  EXPECT_EQ(circle_test::TileCells(b), std::vector<int>{1 + 4 * 8});
  EXPECT_EQ(b.Color(2, 4).Value(), 0xFF204080u);
}

TEST(CircleTiledFillThreads, ReadingATileCountsAsAChange) {
  CImageTile<CImage32, 128> img;
  ASSERT_TRUE(img.Resize(512, 512));
  img.TileAlloc(1, 1);
  img.TileAlloc(3, 3);
  const uint64_t inside = img.Counter(1 + 4).count, away = img.Counter(3 + 12).count;
  auto dab = Dab(TBpp32::FromValue(0xFFFFFFFFu), 255);
  dab.alpha = 0;  // changes no pixel
  CFillCircleTiledResult res;
  ASSERT_TRUE(FillCircleTiled(&dab, &img, CCirclePos{190, 190, 60}, CMaskTexture8{}, res));
  EXPECT_GT(img.Counter(1 + 4).count, inside);
  EXPECT_EQ(img.Counter(3 + 12).count, away);
}

// Whether a tile that the dab reaches only near one of its four extreme points is classified
// away (which would lose a row of edge coverage): every tile in which the kernel paints a pixel
// must be reached, as a job with exactly the kernel's pixels or as a flat cell, for rims that
// end just past a tile edge in each direction.
TEST(CircleTiledFillThreads, ExtremePointTilesAreNotSkipped) {
  auto dab = Dab(TBpp8{255}, 255);
  for (double r : {4.25, 60.5, 200.9}) {
    for (double f : {0.02, 0.97, 1.02, 1.5}) {
      // Top rim at 256 + f, left rim at 256 + f; bottom and right rims likewise near 640.
      const CCirclePos positions[] = {{448.0 + 7.3, 256.0 + f + r, r},
                                      {256.0 + f + r, 448.0 - 5.1, r},
                                      {448.0 + 3.9, 640.0 - f - r, r},
                                      {640.0 - f - r, 448.0 + 2.2, r}};
      for (const CCirclePos& pos : positions) {
        CImageTile<CImage8, 128> tiled;
        ASSERT_TRUE(tiled.Resize(896, 896));
        CFillCircleTiledResult res;
        ASSERT_TRUE(FillCircleTiled(&dab, &tiled, pos, CMaskTexture8{}, res));
        for (int ty = 0; ty < 7; ++ty) {
          for (int tx = 0; tx < 7; ++tx) {
            auto prm = TileParam(pos.x, pos.y, pos.r);
            prm.tileX = tx * 128;
            prm.tileY = ty * 128;
            CImage8 alone(128, 128);
            alone.Fill(TBpp8{0});
            CFillCircleTiledUtil::Fill(&dab, &alone, prm);
            const auto want = Bytes8(alone);
            const bool painted = std::any_of(want.begin(), want.end(), [](uint8_t v) { return v; });
            if (const CImage8* t = tiled.Tile(tx, ty)) {
              EXPECT_TRUE(Bytes8(*t) == want) << "tile " << tx << "," << ty << " r " << r;
            } else if (painted) {
              EXPECT_NE(tiled.Color(tx, ty).v, 0)
                  << "skipped tile " << tx << "," << ty << " at " << pos.x << "," << pos.y
                  << " r " << r;
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace kelm

namespace kelm {
namespace {

// A tile is flat when its four corners are inside the dab, a corner inside when the rounded
// square root of its squared distance is below the radius. Radii at that root and one step
// either side of it, for the farthest corner of tile (1, 1) at whole and fractional offsets,
// must classify the tile as the root says (r * r against the squared distance disagrees with it
// at some of them).
TEST(CircleTiledCorners, CornersAtTheRadiusFollowTheRoundedRoot) {
  auto dab = Dab(TBpp8{255}, 255);
  const double offsets[] = {0.0, 1.0, 3.0, 0.5, 0.25, 7.125, 13.0, 0.1, 2.7, 21.37};
  int flat = 0, notFlat = 0;
  for (double a : offsets) {
    for (double b : offsets) {
      const double x = 192.0 + a, y = 192.0 - b;
      const double fx = 128.0 - x, fy = 256.0 - y;  // the farthest corner, (128, 256)
      const double s = std::sqrt(fx * fx + fy * fy);
      for (double r : {s, std::nextafter(s, 0.0), std::nextafter(s, 1e9)}) {
        bool all = true;
        for (int k = 0; k < 4; ++k) {
          const double dx = double(128 + (k & 1) * 128) - x, dy = double(128 + (k >> 1) * 128) - y;
          const double d2 = dx * dx + dy * dy;
          all = all && (d2 > 0.0 ? std::sqrt(d2) : 0.0) < r;
        }
        CImageTile<CImage8, 128> img;
        ASSERT_TRUE(img.Resize(512, 512));
        CFillCircleTiledResult res;
        ASSERT_TRUE(FillCircleTiled(&dab, &img, CCirclePos{x, y, r}, CMaskTexture8{}, res));
        EXPECT_EQ(res.flatTiles, all ? 1 : 0) << "at " << a << "," << b << " r " << r;
        EXPECT_EQ(img.Tile(1, 1) == nullptr, all) << "at " << a << "," << b << " r " << r;
        (all ? flat : notFlat) += 1;
      }
    }
  }
  EXPECT_GT(flat, 50);
  EXPECT_GT(notFlat, 50);
}

}  // namespace
}  // namespace kelm
