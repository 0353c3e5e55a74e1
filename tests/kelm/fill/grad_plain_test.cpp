// The gradient drawings into plain 32-bit images (the interface previews) against the tiled
// drawings of the same gradient: pixel for pixel the same inside the rectangle, through the same
// tiled 8-bit mask, over the same background.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "kelm/fill/fill_grad.h"
#include "kelm/fill/grad_map.h"

namespace kelm {
namespace {

using GradPlainMask = CImageTile<CImage8>;
using GradPlainTiled = CImageTile<CImage32>;

// A half-transparent noisy background, so that blending with and without keepAlpha differs.
void GradPlainBackground(CImage32& plain, GradPlainTiled& tiled, int w, int h, uint32_t seed) {
  plain.Resize(w, h);
  tiled.Resize(w, h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TBpp32 c{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng() % 3 == 0 ? 0 : rng())};
      plain.PixelSet(x, y, c);
      tiled.PixelSet(x, y, c);
    }
}

// Zeros in a ring and a stripe, values elsewhere; smaller than the image so that its edge counts.
void GradPlainMaskFill(GradPlainMask& m, int w, int h) {
  m.Resize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) m.PixelSet(x, y, TBpp8{uint8_t((x / 7 + y / 5) % 4 == 0 ? 0 : 40 + (x * 3 + y) % 200)});
}

int GradPlainDiff(const CImage32& plain, const GradPlainTiled& tiled, const NRECT& r) {
  int diff = 0;
  for (int y = r.y; y < r.Bottom(); ++y)
    for (int x = r.x; x < r.Right(); ++x) diff += !(plain.PixelGet(x, y) == tiled.PixelGet(x, y));
  return diff;
}

struct GradPlainCase {
  TGradType type;
  TGradSpread spread;
  bool antiAlias, keepAlpha, masked;
  int maskOfsX, maskOfsY;
};

const GradPlainMask* const kGradPlainNoMask = nullptr;

const GradPlainCase kGradPlainCases[] = {
    {GRAD_LINEAR, GRAD_PAD, true, false, false, 0, 0},   {GRAD_LINEAR, GRAD_REPEAT, false, true, true, 3, -4},
    {GRAD_RADIAL, GRAD_REFLECT, true, false, true, -9, 2}, {GRAD_RADIAL, GRAD_PAD, false, false, false, 0, 0},
    {GRAD_CONIC, GRAD_PAD, true, true, true, 0, 0},      {GRAD_CONIC, GRAD_REPEAT, false, false, true, 5, 5},
};

TEST(GradPlain, MapEqualsTheTiledMapInsideTheRectangle) {
  CGradMap<TBpp32> map;
  map.MakeRainbow();
  GradPlainMask mask;
  GradPlainMaskFill(mask, 150, 120);
  const NRECT rects[] = {NRECT(0, 0, 170, 140), NRECT(-20, 13, 90, 200), NRECT(40, 30, 200, 60)};
  for (const GradPlainCase& c : kGradPlainCases) {
    for (const NRECT& r : rects) {
      CImage32 plain;
      GradPlainTiled tiled;
      GradPlainBackground(plain, tiled, 170, 140, 11);
      CGradParam g;
      g.Set(30.5, 20, 120, 95.25, c.type, c.spread);
      g.antiAlias = c.antiAlias;
      g.keepAlpha = c.keepAlpha;
      const GradPlainMask* m = c.masked ? &mask : nullptr;
      ASSERT_TRUE(DrawGradMap(plain, m, &r, c.maskOfsX, c.maskOfsY, &g, &map, nullptr));
      ASSERT_TRUE(DrawGradMapTile(tiled, m, &r, c.maskOfsX, c.maskOfsY, &g, &map, nullptr));
      const NRECT all(0, 0, 170, 140);
      EXPECT_EQ(GradPlainDiff(plain, tiled, NRECT::And(&r, &all)), 0)
          << "type " << c.type << " spread " << c.spread << " rect x " << r.x;
    }
  }
}

TEST(GradPlain, MapWithoutATableOrWithCoincidentPoints) {
  CImage32 img;
  img.Resize(20, 10);
  img.Fill(TBpp32{10, 20, 30, 255});
  const NRECT r(2, 1, 5, 4);
  CGradParam g;
  g.Set(0, 0, 19, 0, GRAD_LINEAR, GRAD_PAD);
  // Coincident points refuse before anything is made or drawn.
  CGradParam flat = g;
  flat.Set(5, 5, 5, 5, GRAD_LINEAR, GRAD_PAD);
  CGradMap<TBpp32> empty;
  EXPECT_FALSE(DrawGradMap(img, kGradPlainNoMask, &r, 0, 0, &flat, &empty, nullptr));
  EXPECT_TRUE(empty.colors.empty());
  // A table never made becomes 65536 transparent entries, drawn through the destination-alpha
  // write: transparent black over the picture leaves it as it was (a copying write would clear).
  ASSERT_TRUE(DrawGradMap(img, kGradPlainNoMask, &r, 0, 0, &g, &empty, nullptr));
  EXPECT_EQ(empty.colors.size(), size_t(65536));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(img.PixelGet(x, y), (TBpp32{10, 20, 30, 255})) << x << "," << y;
}

TEST(GradPlain, TwoColoursThroughATiledMaskEqualTheTiledDrawing) {
  GradPlainMask mask;
  GradPlainMaskFill(mask, 140, 150);
  const TBpp32 fore{200, 30, 90, 255}, back{10, 220, 60, 128};
  for (const GradPlainCase& c : kGradPlainCases) {
    for (TGradColor mode : {GRADCOLOR_AB, GRADCOLOR_A_OUT, GRADCOLOR_A_IN, GRADCOLOR_MAP}) {
      CImage32 plain;
      GradPlainTiled tiled;
      GradPlainBackground(plain, tiled, 160, 130, 5);
      CGradParam g;
      g.Set(20, 100, 130.5, 10, c.type, c.spread);
      g.keepAlpha = c.keepAlpha;
      NRECT r(-5, 7, 150, 130);
      const GradPlainMask* m = c.masked ? &mask : nullptr;
      ASSERT_TRUE(DrawGrad(plain, const_cast<GradPlainMask*>(m), &r, c.maskOfsX, c.maskOfsY, &g, fore, back, mode, nullptr));
      ASSERT_TRUE(DrawGrad(tiled, const_cast<GradPlainMask*>(m), &r, c.maskOfsX, c.maskOfsY, &g, fore, back, mode, nullptr));
      EXPECT_EQ(GradPlainDiff(plain, tiled, NRECT(0, 0, 160, 130)), 0)
          << "type " << c.type << " spread " << c.spread << " mode " << mode;
    }
  }
}

}  // namespace
}  // namespace kelm
