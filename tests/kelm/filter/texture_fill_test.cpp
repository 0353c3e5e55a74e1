// The texture fill: the mapping at angle 0 and a quarter turn, placing once, hue shifts and the
// hue cache, the 8-bit target's density and the selection.
#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>

#include "kelm/filter/texture_fill.h"

namespace kelm {
namespace {

using TexImg32 = CImageTile<CImage32, 128>;
using TexImg8 = CImageTile<CImage8, 128>;

// Blue holds the column and green the row, so up to 256 x 256 each pixel is unique and a wrong
// mapping cannot match by chance.
void TexPattern(TexImg32& p, int w, int h) {
  p.Resize(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) p.PixelSet(x, y, TBpp32{uint8_t(x), uint8_t(y), uint8_t(x * 7 + y), 255});
  }
}

// The C++ remainder takes the sign of the dividend, so negative positions need the extra step: for
// -5 and 37 it is -5, then 32.
int TexMod(int v, int n) { return ((v % n) + n) % n; }

TEST(TextureFill, NearestMappingAtZeroAndQuarterTurn) {
  TexImg32 pattern;
  TexPattern(pattern, 37, 29);
  CDither dither;
  struct Case {
    double angle;
    int cx, cy;
  };
  const Case cases[] = {{0, 0, 0}, {0, 100, 50}, {std::numbers::pi / 2, 0, 0}};
  for (const Case& c : cases) {
    CFilterTextureInfo info;
    info.angle = c.angle;
    info.centerX = c.cx;
    info.centerY = c.cy;
    TexImg32 target;
    target.Resize(200, 140);
    FilterTexture32(&target, nullptr, nullptr, NRECT(0, 0, 200, 140), nullptr, &pattern, &info, dither);
    for (int y = 0; y < 140; y += 3) {
      for (int x = 0; x < 200; x += 5) {
        // The pattern's middle, 37 / 2 = 18 and 29 / 2 = 14, lands on the given centre. With
        // centre (100, 50), target (0, 0) reads column -82 mod 37 = 29 and row -36 mod 29 = 22.
        // After the quarter turn, going down the target moves right in the pattern and going right
        // moves up. That branch leaves the centre out, so it only suits a case centred on 0, 0.
        const int px = c.angle == 0 ? TexMod(x - c.cx + 18, 37) : TexMod(18 + y, 37);
        const int py = c.angle == 0 ? TexMod(y - c.cy + 14, 29) : TexMod(14 - x, 29);
        ASSERT_EQ(target.PixelGet(x, y), pattern.PixelGet(px, py)) << c.angle << " at " << x << "," << y;
      }
    }
  }
}

TEST(TextureFill, OnceLeavesTheRestAndTheSelectionHolds) {
  TexImg32 pattern;
  TexPattern(pattern, 10, 10);
  CDither dither;
  CFilterTextureInfo info;
  // The 10 x 10 pattern has its middle at 5, so a single copy centred on 20 covers 15 to 24 both
  // ways.
  info.repeat = false;
  info.centerX = 20;
  info.centerY = 20;
  TexImg8 mask;
  mask.Resize(60, 60);
  // The selection ends at column 21, inside the copy. Thus (23, 20) is held back by the mask
  // alone, while (14, 15) is selected and held back only by the edge of the copy.
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 22; ++x) mask.PixelSet(x, y, TBpp8{255});
  }
  TexImg32 target;
  target.Resize(40, 40);
  const TBpp32 blue{200, 0, 0, 255};
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) target.PixelSet(x, y, blue);
  }
  FilterTexture32(&target, nullptr, nullptr, NRECT(0, 0, 40, 40), &mask, &pattern, &info, dither);
  EXPECT_EQ(target.PixelGet(20, 20), pattern.PixelGet(5, 5));
  EXPECT_EQ(target.PixelGet(15, 15), pattern.PixelGet(0, 0));
  EXPECT_EQ(target.PixelGet(14, 15), blue) << "outside the single copy";
  EXPECT_EQ(target.PixelGet(23, 20), blue) << "outside the selection";
}

TEST(TextureFill, HueShiftAndCache) {
  struct Case {
    TBpp32 in;
    double hue;
    TBpp32 want;
  };
  // Pixels are given as B, G, R, A: red turned by 120 degrees becomes green, a grey has no hue to
  // turn and keeps its alpha, and a tiny shift vanishes in 8-bit rounding.
  const Case cases[] = {{TBpp32{0, 0, 255, 255}, 120, TBpp32{0, 255, 0, 255}},
                        {TBpp32{77, 77, 77, 90}, 200, TBpp32{77, 77, 77, 90}},
                        {TBpp32{0, 0, 255, 255}, 0.0001, TBpp32{0, 0, 255, 255}}};
  for (const Case& c : cases) EXPECT_EQ(FilterTextureHue(c.in, c.hue), c.want) << c.hue;

  CFilterTextureInfo info;
  info.hue = 75;
  TexImg32 big, small;
  // The sizes lie on either side of the limit: 256 x 256 = 65536 pixels count as slow, 255 x 257 =
  // 65535 do not.
  big.Resize(256, 256);
  EXPECT_TRUE(IsFillTextureSlow(&big, &info));
  TexPattern(small, 255, 257);
  EXPECT_FALSE(IsFillTextureSlow(&small, &info));
  // The cached fill equals shifting every pattern pixel and filling unshifted.
  TexImg32 shifted;
  shifted.Resize(255, 257);
  for (int y = 0; y < 257; ++y) {
    for (int x = 0; x < 255; ++x) shifted.PixelSet(x, y, FilterTextureHue(small.PixelGet(x, y), 75));
  }
  CDither dither;
  // The targets are larger than the pattern both ways, so the comparison also takes in repeated
  // copies.
  TexImg32 a, b;
  a.Resize(300, 280);
  b.Resize(300, 280);
  FilterTexture32(&a, nullptr, nullptr, NRECT(0, 0, 300, 280), nullptr, &small, &info, dither);
  CFilterTextureInfo plain;
  FilterTexture32(&b, nullptr, nullptr, NRECT(0, 0, 300, 280), nullptr, &shifted, &plain, dither);
  for (int y = 0; y < 280; y += 7) {
    for (int x = 0; x < 300; x += 3) ASSERT_EQ(a.PixelGet(x, y), b.PixelGet(x, y)) << x << "," << y;
  }
}

// Into an 8-bit target white paints density 0 and black 255, at alpha x fill opacity.
TEST(TextureFill, EightBitTargetDensity) {
  TexImg32 pattern;
  pattern.Resize(2, 1);
  pattern.PixelSet(0, 0, TBpp32{255, 255, 255, 255});
  pattern.PixelSet(1, 0, TBpp32{0, 0, 0, 128});
  CDither dither;
  CFilterTextureInfo info;
  TexImg8 target;
  target.Resize(4, 1);
  // A starting value of 100 makes the blend visible: black at alpha 128 gives (32640 + 12700) /
  // 255 = 177, and opaque white pulls the pixel down to 0.
  for (int x = 0; x < 4; ++x) target.PixelSet(x, 0, TBpp8{100});
  FilterTexture32(nullptr, &target, nullptr, NRECT(0, 0, 4, 1), nullptr, &pattern, &info, dither);
  // Target x 0 reads pattern column 1 (the centre lands on 0): black at alpha 128.
  EXPECT_EQ(target.PixelGet(0, 0).v, (255 * 128 + 100 * 127) / 255);
  EXPECT_EQ(target.PixelGet(1, 0).v, 0);
}

}  // namespace
}  // namespace kelm

namespace kelm {
namespace {

// A 1-bit target takes the dither's dot at the colour's density where the opacity reaches 128
// (set or cleared), and from an 8-bit pattern only sets bits.
TEST(TextureFill, OneBitTargetFollowsTheDither) {
  CDither dither;
  dither.SetType(DITHER_ORDER);
  CImageTile<CImage32, 128> grey;
  // With a single-pixel pattern every target pixel reads the same colour, so any variation in the
  // result comes from the dither.
  grey.Resize(1, 1);
  grey.PixelSet(0, 0, TBpp32{90, 90, 90, 255});
  CImageTile<CImage8, 128> cover;
  cover.Resize(1, 1);
  cover.PixelSet(0, 0, TBpp8{200});
  struct Case {
    int density;
    bool eight;
  };
  // Density 255 keeps the opaque grey at full opacity, and 127 falls just under the threshold, so
  // nothing may change.
  const Case cases[] = {{255, false}, {127, false}, {255, true}};
  for (const Case& c : cases) {
    CImageTile<CImage1, 128> target;
    target.Resize(16, 8);
    // Bits set beforehand on even columns of the first row tell a cleared pixel from one left
    // alone.
    for (int x = 0; x < 16; x += 2) target.PixelSet(x, 0, TBpp1{1});
    CFilterTextureInfo info;
    info.density = c.density;
    if (c.eight) {
      FilterTexture8(nullptr, nullptr, &target, NRECT(0, 0, 16, 8), nullptr, &cover, &info, dither);
    } else {
      FilterTexture32(nullptr, nullptr, &target, NRECT(0, 0, 16, 8), nullptr, &grey, &info, dither);
    }
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 16; ++x) {
        const bool before = y == 0 && x % 2 == 0;
        bool want = before;
        if (c.eight) {
          want = before || dither.Exists(x, y, 200);
        } else if (c.density >= 128) {
          // Darkness counts as density, so grey 90 is dithered at 165. The earlier bit plays no
          // part, because an empty dot clears it.
          want = dither.Exists(x, y, uint8_t(255 - 90));
        }
        EXPECT_EQ(target.PixelGet(x, y).v != 0, want) << c.density << " " << c.eight << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace kelm
