// The clone-stamp and smudge dabs and the hard 16-bit span circle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "kelm/fill/fill_circle.h"
#include "kelm/image/img_tile.h"
#include "tests/kelm/fill/circle_test_util.h"

namespace kelm {
namespace {

using circle_test::Dab;
using Tiled8 = CImageTile<CImage8, 128>;
using Tiled16 = CImageTile<CImage16, 128>;
using Tiled1 = CImageTile<CImage1, 128>;

// Every cell flat in v.
template <class I, class P>
void Flat(I& img, P v) {
  for (int ty = 0; ty < img.Rows(); ++ty) {
    for (int tx = 0; tx < img.Columns(); ++tx) img.SetTileColor(tx, ty, v);
  }
}

// Whether all four corners of pixel (px, py) lie strictly inside the circle, in exact doubles.
bool CornersInside(int px, int py, double cx, double cy, double r) {
  for (int k = 0; k < 4; ++k) {
    const double dx = px + (k & 1) - cx, dy = py + (k >> 1) - cy;
    if (dx * dx + dy * dy >= r * r) return false;
  }
  return true;
}

bool AnyCornerInside(int px, int py, double cx, double cy, double r) {
  for (int k = 0; k < 4; ++k) {
    const double dx = px + (k & 1) - cx, dy = py + (k >> 1) - cy;
    if (dx * dx + dy * dy < r * r) return true;
  }
  return false;
}

// ---- FillCircleSimple, 16-bit ----

// Each row y spans trunc(x - s) .. trunc(x + s) with s = sqrt(r^2 - (y - cy)^2), measured at the
// row's top edge, clamped to the image.
TEST(FillCircleSimple16, SpansFollowTheRowTopEdge) {
  struct Case {
    double x, y, r;
  };
  const Case cases[] = {{20.5, 20.5, 7.3}, {3.2, 10.0, 9.0}, {38.9, 1.1, 12.0}, {20, 20, 0.6}};
  for (const Case& c : cases) {
    Tiled16 img;
    ASSERT_TRUE(img.Resize(40, 30));
    auto dab = Dab(TBpp16{40000}, 65535);
    ASSERT_TRUE(FillCircleSimple(&dab, &img, CCirclePos{c.x, c.y, c.r}));
    for (int y = 0; y < 30; ++y) {
      const double u = c.r * c.r - (y - c.y) * (y - c.y);
      int lo = 1, hi = 0;
      if (u > 0 && y >= std::floor(c.y - c.r) && y < std::ceil(c.y + c.r)) {
        lo = std::max(0, int(std::trunc(c.x - std::sqrt(u))));
        hi = std::min(39, int(std::trunc(c.x + std::sqrt(u))));
      }
      for (int x = 0; x < 40; ++x) {
        const uint16_t want = x >= lo && x <= hi ? 40000 : 0;
        ASSERT_EQ(img.PixelGet(x, y).v, want) << c.x << "," << c.y << "," << c.r << " @" << x
                                              << "," << y;
      }
    }
  }
}

TEST(FillCircleSimple16, AboveKeepsTheLargerOfPixelAndScaledColour) {
  Tiled16 img;
  ASSERT_TRUE(img.Resize(16, 16));
  img.PixelSet(8, 8, TBpp16{50000});
  img.PixelSet(9, 8, TBpp16{100});
  auto dab = Dab(TBpp16{65535}, 32768);
  dab.above = true;
  ASSERT_TRUE(FillCircleSimple(&dab, &img, CCirclePos{8, 8, 3}));
  EXPECT_EQ(img.PixelGet(8, 8).v, 50000);
  EXPECT_EQ(img.PixelGet(9, 8).v, 32768);  // 65535 * 32768 / 65535
  EXPECT_EQ(img.PixelGet(7, 8).v, 32768);
}

TEST(FillCircleSimple16, CentreLeftOfTheImage) {
  Tiled16 img;
  ASSERT_TRUE(img.Resize(16, 16));
  auto dab = Dab(TBpp16{65535}, 65535);
  // The box reaches the image but its only row, measured at its top edge, misses the circle:
  // still true, nothing drawn.
  EXPECT_TRUE(FillCircleSimple(&dab, &img, CCirclePos{-0.2, 8.5, 0.4}));
  EXPECT_EQ(circle_test::Sum(img), 0u);
  ASSERT_TRUE(FillCircleSimple(&dab, &img, CCirclePos{-2, 8, 4}));
  EXPECT_EQ(img.PixelGet(0, 8).v, 65535);  // clamped at column 0
  EXPECT_EQ(img.PixelGet(1, 8).v, 65535);  // trunc(-2 + 4) = 2 ends the span
  EXPECT_EQ(img.PixelGet(2, 8).v, 65535);
  EXPECT_EQ(img.PixelGet(3, 8).v, 0);
  EXPECT_FALSE(FillCircleSimple(&dab, &img, CCirclePos{8, 8, 0}));
}

// ---- FillCircleStamp ----

// A stamp whose source lies wholly outside the disc copies the source onto every pixel the disc
// covers fully (full opacity enters twice: 255 * 255 / 255 / 255 stays full).
TEST(FillCircleStamp, NonOverlappingOffsetCopiesTheSource) {
  Tiled8 img;
  ASSERT_TRUE(img.Resize(200, 120));
  for (int y = 0; y < 120; ++y) {
    for (int x = 100; x < 200; ++x) img.PixelSet(x, y, TBpp8{uint8_t((x * 7 + y * 13) & 255)});
  }
  auto dab = Dab(TBpp8{0}, 255);
  dab.sample = 4;
  const double cx = 40.3, cy = 50.6, r = 30.2;
  CMaskTexture8 mt;
  ASSERT_TRUE(FillCircleStamp(&dab, &img, CCirclePos{cx, cy, r}, mt, 110, 5));
  int checked = 0;
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 100; ++x) {
      const uint8_t got = img.PixelGet(x, y).v;
      if (CornersInside(x, y, cx, cy, r)) {
        ASSERT_EQ(got, uint8_t(((x + 110) * 7 + (y + 5) * 13) & 255)) << x << "," << y;
        ++checked;
      } else if (!AnyCornerInside(x, y, cx, cy, r) && (x + 1 < cx - r || x > cx + r)) {
        ASSERT_EQ(got, 0) << x << "," << y;
      }
    }
  }
  EXPECT_GT(checked, 2500);
}

// Source positions wrap around the image; an offset of exactly -width lands on the same column,
// and a position of exactly -width on column 0.
TEST(FillCircleStamp, OffsetsWrapAroundTheImage) {
  struct Case {
    int ofsX, ofsY;
    int wantX, wantY;  // source of pixel (5, 5)
  };
  const Case cases[] = {{-64, 0, 5, 5},  {-5, 0, 0, 5},   {-6, 0, 63, 5},  {59, 0, 0, 5},
                        {0, -40, 5, 5},  {0, -47, 5, 38}, {-128, 0, 5, 5}, {70, 3, 11, 8},
                        {-69, 0, 0, 5},  {0, -45, 5, 0}};
  for (const Case& c : cases) {
    Tiled8 img;
    ASSERT_TRUE(img.Resize(64, 40));
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 64; ++x) img.PixelSet(x, y, TBpp8{uint8_t(x + 64 * (y & 3))});
    }
    const uint8_t want = img.PixelGet(c.wantX, c.wantY).v;
    auto dab = Dab(TBpp8{0}, 255);
    dab.sample = 4;
    CMaskTexture8 mt;
    // Pixel (5, 5) lies wholly inside: it takes its source at full opacity. Every source used
    // lies outside the dab's box, so no earlier write of this dab is read.
    ASSERT_TRUE(FillCircleStamp(&dab, &img, CCirclePos{5.5, 5.5, 4}, mt, c.ofsX, c.ofsY));
    EXPECT_EQ(img.PixelGet(5, 5).v, want) << c.ofsX << "," << c.ofsY;
  }
}

// In 1/32 pixel the squared distances of a radius-1500 dab pass 2^32: the box corners must still
// count as outside.
TEST(FillCircleStamp, LargeRadiusKeepsBoxCornersOutside) {
  Tiled8 img;
  ASSERT_TRUE(img.Resize(3010, 3010));
  // Source everywhere 200; the stamp copies from (+1, +1).
  Flat(img, TBpp8{200});
  // Probes at the box corners and just outside the rim, 0 over a source of 200: any write to
  // them shows.
  const double c = 1505.0, r = 1500.0;
  const int probes[][2] = {{5, 5}, {3004, 5}, {5, 3004}, {3004, 3004}, {443, 443}, {2566, 2566}};
  for (const auto& p : probes) {
    img.PixelSet(p[0], p[1], TBpp8{0});
  }
  auto dab = Dab(TBpp8{0}, 255);
  dab.sample = 4;
  CMaskTexture8 mt;
  // Every pixel inside takes its lower-right neighbour: outside the rim nothing moves.
  ASSERT_TRUE(FillCircleStamp(&dab, &img, CCirclePos{c, c, r}, mt, 1, 1));
  for (const auto& p : probes) {
    ASSERT_FALSE(AnyCornerInside(p[0], p[1], c, c, r));
    EXPECT_EQ(img.PixelGet(p[0], p[1]).v, 0) << p[0] << "," << p[1];
  }
  EXPECT_EQ(img.PixelGet(1505, 1505).v, 200);
}

// One pass reads what it wrote: with the source one pixel to the left, the value left of the
// disc runs along the whole row (read from a snapshot it would move by one pixel only).
TEST(FillCircleStamp, ReadsItsOwnWritesInPlace) {
  Tiled8 img;
  ASSERT_TRUE(img.Resize(64, 64));
  for (int x = 0; x <= 22; ++x) img.PixelSet(x, 32, TBpp8{250});
  auto dab = Dab(TBpp8{0}, 255);
  dab.sample = 4;
  CMaskTexture8 mt;
  ASSERT_TRUE(FillCircleStamp(&dab, &img, CCirclePos{32, 32.5, 10}, mt, -1, 0));
  // Pixels 23..40 of row 32 lie wholly inside; 22 is partly inside and blends 250 over 250.
  for (int x = 22; x <= 40; ++x) EXPECT_EQ(img.PixelGet(x, 32).v, 250) << x;
}

TEST(FillCircleStamp, OneBitAndSoftAndMask) {
  Tiled1 img;
  ASSERT_TRUE(img.Resize(64, 64));
  for (int y = 0; y < 64; ++y) {
    for (int x = 40; x < 64; ++x) img.PixelSet(x, y, TBpp1{1});
  }
  Tiled8 mask;
  ASSERT_TRUE(mask.Resize(80, 80));
  // Read at pixel + (10, 5): open over image rows 0..19, closed from row 20 down.
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 80; ++x) mask.PixelSet(x, y, TBpp8{uint8_t(y - 5 < 20 ? 255 : 0)});
  }
  auto dab = Dab(TBpp1{0}, 255);
  dab.sample = 4;
  CMaskTexture8 mt;
  mt.mask = &mask;
  mt.maskOfsX = 10;
  mt.maskOfsY = 5;
  ASSERT_TRUE(FillCircleStamp(&dab, &img, CCirclePos{16, 20, 8}, mt, 32, 0));
  EXPECT_EQ(img.PixelGet(16, 15).v, 1);  // mask open: copied
  EXPECT_EQ(img.PixelGet(16, 24).v, 0);  // mask closed
  // Soft: a falloff table instead of the flat opacity; the centre is full, the rim fades.
  Tiled8 g;
  ASSERT_TRUE(g.Resize(64, 64));
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) g.PixelSet(x, y, TBpp8{uint8_t(x < 32 ? 0 : 255)});
  }
  auto soft = Dab(TBpp8{0}, 255);
  soft.air = true;
  soft.sample = 4;
  CMaskTexture8 none;
  ASSERT_TRUE(FillCircleStamp(&soft, &g, CCirclePos{16, 16, 10}, none, 32, 0));
  EXPECT_GT(g.PixelGet(16, 16).v, 200);
  EXPECT_LT(g.PixelGet(24, 16).v, g.PixelGet(18, 16).v);
  EXPECT_EQ(g.PixelGet(27, 16).v, 0);  // outside the rim
}

TEST(FillCircleStamp, RefusesAndGridBelowOne) {
  Tiled8 img;
  ASSERT_TRUE(img.Resize(32, 32));
  auto dab = Dab(TBpp8{0}, 255);
  CMaskTexture8 mt;
  EXPECT_FALSE(FillCircleStamp(&dab, &img, CCirclePos{10, 10, 0}, mt, 1, 1));
  EXPECT_FALSE(FillCircleStamp(&dab, &img, CCirclePos{-50, 10, 5}, mt, 1, 1));
  for (int g : {0, -3}) {
    dab.sample = g;
    dab.sampleStepX = 0;
    EXPECT_TRUE(FillCircleStamp(&dab, &img, CCirclePos{10, 10, 2.5}, mt, 1, 1));
  }
}

// ---- FillCircleFinger ----

// A vertical step edge at column E in the source; the dab's source centre lies d pixels left of
// its centre, so inside the hard disc the edge shows at E + d.
TEST(FillCircleFinger, MovesAStepEdgeByTheSourceOffset) {
  for (int d : {0, 3, 7, -4}) {
    Tiled16 src, dst;
    ASSERT_TRUE(src.Resize(120, 100));
    ASSERT_TRUE(dst.Resize(120, 100));
    const int E = 60;
    for (int y = 0; y < 100; ++y) {
      for (int x = E; x < 120; ++x) src.PixelSet(x, y, TBpp16{65535});
    }
    auto dab = Dab(TBpp16{0}, 65535);
    const double cx = 58.4, cy = 50.7, r = 25.0;
    CMaskTexture8 mt;
    ASSERT_TRUE(FillCircleFinger(&dab, &dst, CCirclePos{cx, cy, r}, mt, &src, 58 - d, 50));
    int checked = 0;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 120; ++x) {
        if (!CornersInside(x, y, cx, cy, r - 2.5)) continue;
        ASSERT_EQ(dst.PixelGet(x, y).v, x >= E + d ? 65535 : 0) << d << " @" << x << "," << y;
        ++checked;
      }
    }
    EXPECT_GT(checked, 1000);
    EXPECT_EQ(dst.PixelGet(10, 50).v, 0);  // outside the disc untouched
  }
}

// dst = ((65535 - a) dst + a s) rounded by (v + 1 + (v >> 16)) >> 16, per pixel.
TEST(FillCircleFinger, BlendRounding) {
  struct Case {
    uint16_t dst, src;
    uint16_t alpha;
  };
  const Case cases[] = {{0, 65535, 32768}, {65535, 0, 1}, {1000, 60000, 65535}, {12345, 54321, 777},
                        {65535, 65535, 30000}};
  for (const Case& c : cases) {
    Tiled16 src, dst;
    ASSERT_TRUE(src.Resize(40, 40));
    ASSERT_TRUE(dst.Resize(40, 40));
    Flat(src, TBpp16{c.src});
    Flat(dst, TBpp16{c.dst});
    auto dab = Dab(TBpp16{0}, c.alpha);
    CMaskTexture8 mt;
    ASSERT_TRUE(FillCircleFinger(&dab, &dst, CCirclePos{20, 20, 10}, mt, &src, 20, 20));
    const uint64_t v = (65535 - uint64_t{c.alpha}) * c.dst + uint64_t{c.alpha} * c.src;
    EXPECT_EQ(dst.PixelGet(20, 20).v, uint16_t((v + 1 + (v >> 16)) >> 16));
  }
}

TEST(FillCircleFinger, SourceClampsMaskAndRefusals) {
  Tiled16 src, dst;
  ASSERT_TRUE(src.Resize(10, 10));
  ASSERT_TRUE(dst.Resize(64, 64));
  src.PixelSet(0, 0, TBpp16{65535});
  auto dab = Dab(TBpp16{0}, 65535);
  CMaskTexture8 mt;
  // Every source position left of and above the source clamps to (0, 0).
  ASSERT_TRUE(FillCircleFinger(&dab, &dst, CCirclePos{30, 30, 6}, mt, &src, -100, -100));
  EXPECT_EQ(dst.PixelGet(30, 30).v, 65535);
  EXPECT_FALSE(FillCircleFinger(&dab, &dst, CCirclePos{30, 30, 6}, mt,
                                static_cast<const Tiled16*>(nullptr), 0, 0));
  EXPECT_FALSE(FillCircleFinger(&dab, &dst, CCirclePos{30, 30, 0}, mt, &src, 0, 0));
  // A mask of 128 weighs the opacity by (a + 1) * 128 >> 8.
  Tiled16 d2;
  ASSERT_TRUE(d2.Resize(64, 64));
  Tiled8 mask;
  ASSERT_TRUE(mask.Resize(64, 64));
  Flat(mask, TBpp8{128});
  mt.mask = &mask;
  Flat(src, TBpp16{65535});
  ASSERT_TRUE(FillCircleFinger(&dab, &d2, CCirclePos{30, 30, 6}, mt, &src, 0, 0));
  const uint64_t a = (65536u * 128) >> 8, v = a * 65535;
  EXPECT_EQ(d2.PixelGet(30, 30).v, uint16_t((v + 1 + (v >> 16)) >> 16));
  // Rows whose mask row lies outside the mask (py + 35 >= 64) stay as they are.
  mt.maskOfsY = 35;
  Tiled16 d3;
  ASSERT_TRUE(d3.Resize(64, 64));
  ASSERT_TRUE(FillCircleFinger(&dab, &d3, CCirclePos{30, 30, 6}, mt, &src, 0, 0));
  EXPECT_EQ(d3.PixelGet(30, 27).v, d2.PixelGet(30, 27).v);
  EXPECT_EQ(d3.PixelGet(30, 31).v, 0);
  dab.sample = 0;
  EXPECT_TRUE(FillCircleFinger(&dab, &d3, CCirclePos{30, 30, 2.5}, mt, &src, 0, 0));
}

// A destination, source and mask for the smudge comparison: cells owning noisy tiles, flat
// colours, flat 0 and empty, as `kind` picks (0: any, 1: all empty, 2: all flat 0 but noise).
void FingerScene(Tiled16& img, int w, int h, uint32_t seed, int kind) {
  ASSERT_TRUE(img.Resize(w, h));
  if (kind == 1) return;
  circle_test::Background(img, seed);
  if (kind == 2) {
    for (int ty = 0; ty < img.Rows(); ++ty) {
      for (int tx = 0; tx < img.Columns(); ++tx) {
        if (img.Tile(tx, ty) == nullptr) img.SetTileColor(tx, ty, TBpp16{0});
      }
    }
  }
}

// Seeded strokes of smudge dabs, hard and soft, anti-aliased or not, on every sub-sample grid
// and step, radii from under a pixel to past a tile, centres near and beyond the image's edges,
// sources offset so that they clamp on every side or the image itself, with and without masks:
// the pixels, which cells own tiles and every cell's change counter against the plain form. A
// run that starts or ends a pixel off, a corner limit off by one, a rim pixel's coverage
// miscounted, a source column clamped wrongly, a source read after its row was written, a cell
// made into a tile for a row of zeros (or not made for a non-zero one), or a change not counted
// fails.
TEST(FillCircleFinger, MatchesThePlainFormPixelsTilesAndCounters) {
  std::mt19937 rng(8086);
  auto real = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
  for (int stroke = 0; stroke < 80; ++stroke) {
    const int w = 130 + pick(160), h = 130 + pick(140);
    const uint32_t seed = rng();
    const int dstKind = pick(4) == 0 ? 1 + pick(2) : 0;
    const int srcKind = pick(4) == 0 ? 1 + pick(2) : 0;
    const bool own = pick(6) == 0;  // the image is its own source
    Tiled16 fast, plain, src;
    Tiled8 maskImg;
    FingerScene(fast, w, h, seed, dstKind);
    FingerScene(plain, w, h, seed, dstKind);
    FingerScene(src, w - pick(60), h - pick(60), seed + 1, srcKind);
    CMaskTexture8 mt;
    if (pick(5) == 0) {
      ASSERT_TRUE(maskImg.Resize(w + pick(40) - 20, h + pick(40) - 20));
      circle_test::Background(maskImg, seed + 2);
      mt.mask = &maskImg;
      mt.maskOfsX = pick(21) - 10;
      mt.maskOfsY = pick(21) - 10;
    }
    auto dab = Dab(TBpp16{0}, pick(4) == 0 ? 65535 : rng() % 65536);
    dab.air = pick(3) == 0;
    dab.airType = pick(3);
    dab.airPower = real(0.5, 3.0);
    dab.aa = pick(5) != 0;
    dab.sample = pick(3) == 0 ? pick(10) : 5;
    if (pick(6) == 0) (pick(2) == 0 ? dab.sampleStepX : dab.sampleStepY) = 2 + pick(3);
    const int kind = pick(8);
    const double r = kind == 0 ? real(0.3, 3.0) : kind == 1 ? real(60.0, 135.0) : real(3.0, 40.0);
    double x = real(-r, w + r), y = real(-r, h + r);
    for (int k = 0; k < 5; ++k) {
      const double px = x, py = y;
      x += real(-r, r) * 0.4;
      y += real(-r, r) * 0.4;
      const CCirclePos pos{x, y, r};
      int sx = int(px), sy = int(py);
      if (pick(4) == 0) {
        sx = pick(2 * w) - w / 2;
        sy = pick(2 * h) - h / 2;
      }
      const bool a = FillCircleFinger(&dab, &fast, pos, mt, own ? &fast : &src, sx, sy);
      const bool b = FillCircleFingerReference(&dab, &plain, pos, mt, own ? &plain : &src, sx, sy);
      ASSERT_EQ(a, b) << "stroke " << stroke << " dab " << k;
      ASSERT_TRUE(circle_test::Dump(fast) == circle_test::Dump(plain))
          << "stroke " << stroke << " dab " << k << " r " << r << " at " << x << "," << y
          << " air " << dab.air << " aa " << dab.aa << " grid " << dab.sample << " steps "
          << dab.sampleStepX << "," << dab.sampleStepY << " mask " << (mt.mask != nullptr)
          << " own " << own;
      ASSERT_EQ(circle_test::TileCells(fast), circle_test::TileCells(plain)) << "stroke " << stroke;
      for (int i = 0; i < fast.Count(); ++i) {
        ASSERT_EQ(fast.Counter(i).count, plain.Counter(i).count) << "stroke " << stroke << " cell " << i;
      }
    }
  }
}

}  // namespace
}  // namespace kelm
