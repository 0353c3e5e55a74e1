// Samplers and Stretch: hand-checked values of each sampler and stretch kind, the stretch row
// loops against the single-pixel samplers at every depth (plain and tiled), area cover against
// a double-precision box average and against Qt's smooth half-size scaling, sources wider than
// 32767 pixels, and the tile-parallel area cover against the serial one at several thread
// limits.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kelm/base/run.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_sample.h"
#include "kelm/image/img_stretch.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/img_view.h"
#include "tests/support/seeded_pixel.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

using Tile1 = CImageTile<CImage1, 128>;
using Tile8 = CImageTile<CImage8, 128>;
using Tile16 = CImageTile<CImage16, 128>;
using Tile32 = CImageTile<CImage32, 128>;
using Tile64 = CImageTile<CImage64, 128>;

uint32_t StretchHash(uint32_t v) { return velmio_test::SeededHash(v); }

// A pixel of every depth from a seed: smooth ramps plus noise, alpha varied where asked.
TBpp8 StretchMake(TBpp8*, uint32_t s, bool) { return TBpp8{uint8_t(StretchHash(s))}; }
TBpp16 StretchMake(TBpp16*, uint32_t s, bool) { return TBpp16{uint16_t(StretchHash(s))}; }
TBpp32 StretchMake(TBpp32*, uint32_t s, bool alpha) {
  TBpp32 p = TBpp32::FromValue(StretchHash(s));
  if (!alpha) p.a = 255;
  else if ((StretchHash(s + 7) & 3) == 0)
    p.a = 0;  // some fully transparent pixels
  return p;
}
TBpp64 StretchMake(TBpp64*, uint32_t s, bool alpha) {
  const uint32_t h = StretchHash(s), g = StretchHash(s ^ 0x5bd1e995U);
  TBpp64 p{uint16_t(h), uint16_t(h >> 16), uint16_t(g), uint16_t(g >> 16)};
  if (!alpha) p.a = 65535;
  else if ((g & 3) == 0) p.a = 0;
  return p;
}

template <class Image>
void Noise(Image& img, uint32_t seed, bool alpha = true) {
  using P = TSamplePixel<Image>;
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) {
      img.PixelSet(x, y,
                   StretchMake(static_cast<P*>(nullptr), seed + uint32_t(y * 7919 + x), alpha));
    }
  }
}

template <class P>
uint64_t Bits(P p) {
  uint64_t v = 0;
  std::memcpy(&v, &p, sizeof(P));
  return v;
}

// ---- Samplers ----

TEST(PixelGetAA, WeightsOfTheTwoByTwoBlock) {
  // Row 0: 0, 200; row 1: 100, 50. Expected values from the 8-bit weights worked by hand.
  CImage8 img(2, 2);
  img.PixelSet(0, 0, TBpp8{0});
  img.PixelSet(1, 0, TBpp8{200});
  img.PixelSet(0, 1, TBpp8{100});
  img.PixelSet(1, 1, TBpp8{50});
  struct Case {
    int x, y;
    bool ok;
    int v;
  } cases[] = {
      {0, 0, true, 0},                // w00 = 255
      {0x8000, 0, true, 100},         // fx 128: w00 127, w10 128 -> 25600 / 255
      {0, 0x8000, true, 50},          // fy 128: w00 127, w01 128 -> 12800 / 255
      {0xFF00, 0xFF00, true, 50},     // fx = fy = 255: w00 = w10 = w01 = 0, w11 = 255
      {-65536, 0, true, 0},           // column -1 mixes in the 0 outside
      {-0x8000, 0, true, 0},          // (-0.5, 0): pixel -1 (0) and pixel 0 (0)
      {-65537, 0, false, 0},          // column -2
      {-98304, 0, false, 0},          // (-1.5, 0)
      {2 << 16, 0, false, 0},         // column == width
      {0x18000, 0x8000, true, 61},    // (1.5, 0.5): 200 x 63 + 50 x 64 (others outside)
  };
  for (const Case& c : cases) {
    TBpp8 out{77};
    EXPECT_EQ(PixelGetAA(&img, c.x, c.y, out), c.ok) << c.x << "," << c.y;
    EXPECT_EQ(out.v, c.v) << c.x << "," << c.y;
  }
}

TEST(PixelGetAA, FourEqualSamplesComeBackUnchangedAtEveryDepth) {
  CImage8 i8(2, 2);
  i8.Fill(TBpp8{255});
  CImage16 i16(2, 2);
  i16.Fill(TBpp16{65535});
  CImage32 i32(2, 2);
  i32.Fill(TBpp32::FromValue(0x80102030u));
  CImage64 i64(2, 2);
  i64.Fill(TBpp64{1000, 2000, 3000, 65535});
  TBpp8 o8;
  TBpp16 o16;
  TBpp32 o32;
  TBpp64 o64;
  for (int f : {0x0000, 0x4000, 0x8080, 0xFFFF}) {
    ASSERT_TRUE(PixelGetAA(&i8, f, f, o8));
    ASSERT_TRUE(PixelGetAA(&i16, f, f, o16));
    ASSERT_TRUE(PixelGetAA(&i32, f, f, o32));
    ASSERT_TRUE(PixelGetAA(&i64, f, f, o64));
    EXPECT_EQ(o8.v, 255);
    EXPECT_EQ(o16.v, 65535);  // the Div255 expression would give 65534
    EXPECT_EQ(o32.Value(), 0x80102030u);
    EXPECT_EQ(o64, (TBpp64{1000, 2000, 3000, 65535}));
  }
}

TEST(PixelGetAA, ColourIsWeightedByAlpha) {
  CImage32 img(2, 1);
  img.PixelSet(0, 0, TBpp32::FromValue(0x00FFFFFFu));  // white, fully transparent
  img.PixelSet(1, 0, TBpp32::FromValue(0xFF000080u));  // opaque dark blue
  TBpp32 out;
  ASSERT_TRUE(PixelGetAA(&img, 0x8000, 0, out));
  // The transparent white adds no colour; alpha = Div255(255 x 128) = 128 (w10 = 128).
  EXPECT_EQ(out.Value(), 0x80000080u);

  // Four fully transparent pixels of different colours give transparent 0.
  CImage32 clear(2, 2);
  clear.PixelSet(0, 0, TBpp32::FromValue(0x00FF0000u));
  clear.PixelSet(1, 0, TBpp32::FromValue(0x0000FF00u));
  clear.PixelSet(0, 1, TBpp32::FromValue(0x000000FFu));
  clear.PixelSet(1, 1, TBpp32::FromValue(0x00123456u));
  ASSERT_TRUE(PixelGetAA(&clear, 0x8000, 0x8000, out));
  EXPECT_EQ(out.Value(), 0u);
}

// The 32-bit bilinear formula as written, one channel at a time: the reference for the lane
// and SSE2 forms the samplers and Stretch use.
TBpp32 BilinearReference(const TBpp32 p[4], uint32_t fx, uint32_t fy) {
  if (p[0] == p[1] && p[0] == p[2] && p[0] == p[3]) return p[0];
  const uint32_t w[4] = {((255 - fy) * (256 - fx)) >> 8, ((255 - fy) * (fx + 1)) >> 8,
                         ((256 - fx) * fy) >> 8, 0};
  const uint32_t w3 = 255 - w[0] - w[1] - w[2];
  uint64_t k = 0, b = 0, g = 0, r = 0;
  for (int i = 0; i < 4; ++i) {
    if (p[i].a == 0) continue;
    const uint64_t ki = uint64_t{p[i].a} * (i == 3 ? w3 : w[i]);
    k += ki;
    b += p[i].b * ki;
    g += p[i].g * ki;
    r += p[i].r * ki;
  }
  if (k == 0) return TBpp32{};
  return TBpp32{uint8_t(b / k), uint8_t(g / k), uint8_t(r / k), uint8_t(Div255(uint32_t(k)))};
}

TEST(PixelGetAA, MatchesTheScalarFormulaOnRandomBlocks) {
  // Blocks of one alpha (the lane path), of mixed alphas, with transparent pixels, and equal.
  CImage32 img(2, 2);
  for (uint32_t n = 0; n < 20000; ++n) {
    TBpp32 p[4];
    const uint32_t kind = n % 4;
    for (int i = 0; i < 4; ++i) {
      p[i] = TBpp32::FromValue(StretchHash(n * 4 + uint32_t(i)));
      if (kind == 0) p[i].a = uint8_t(StretchHash(n) | 1);
      if (kind == 1 && (StretchHash(n + 99) >> i & 1) != 0) p[i].a = 0;
      if (kind == 3) p[i] = p[0];
      img.PixelSet(i % 2, i / 2, p[i]);
    }
    const uint32_t fx = StretchHash(n ^ 0xABCDEFu) & 255, fy = StretchHash(n ^ 0x123456u) & 255;
    TBpp32 out;
    ASSERT_TRUE(PixelGetAA(&img, int(fx << 8), int(fy << 8), out));
    ASSERT_EQ(out.Value(), BilinearReference(p, fx, fy).Value()) << n;
  }
}

// Stretches src bilinearly to dw x dh and checks every pixel against the scalar formula at the
// 16.16 source positions the stretch steps through.
::testing::AssertionResult BilinearStretchMatchesReference(CImage32& src, int dw, int dh) {
  CImage32 dst(dw, dh);
  Stretch(&dst, &src, 0, 0, dw, dh, STRETCH_BILINEAR, nullptr);
  const int64_t sx = int64_t(double(src.Width() - 1) / double(dw - 1) * 65536.0);
  const int64_t sy = int64_t(double(src.Height() - 1) / double(dh - 1) * 65536.0);
  for (int y = 0; y < dh; ++y) {
    for (int x = 0; x < dw; ++x) {
      const int64_t px = x * sx, py = y * sy;
      const int ix = int(px >> 16), iy = int(py >> 16);
      const TBpp32 p[4] = {src.PixelGet(ix, iy), src.PixelGet(ix + 1, iy),
                           src.PixelGet(ix, iy + 1), src.PixelGet(ix + 1, iy + 1)};
      const uint32_t want =
          BilinearReference(p, uint32_t(px >> 8) & 255, uint32_t(py >> 8) & 255).Value();
      if (dst.PixelGet(x, y).Value() != want)
        return ::testing::AssertionFailure() << "at " << x << "," << y << ": " << std::hex
                                             << dst.PixelGet(x, y).Value() << " for " << want;
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(Stretch, BilinearRowsMatchTheScalarFormula) {
  // Opaque, half-transparent and mixed 8 x 8 patches, so rows switch between the paths.
  CImage32 src(97, 61);
  for (int y = 0; y < 61; ++y) {
    for (int x = 0; x < 97; ++x) {
      TBpp32 p = TBpp32::FromValue(StretchHash(uint32_t(y * 97 + x)));
      switch ((x / 8 + y / 8) % 3) {
        case 0: p.a = 255; break;
        case 1: p.a = 77; break;
        default: break;
      }
      src.PixelSet(x, y, p);
    }
  }
  EXPECT_TRUE(BilinearStretchMatchesReference(src, 53, 40));
}

// The row loop takes four or two destination pixels at a time where all their source alphas
// agree, and each pixel alone elsewhere: patches of one to three pixels make pairs straddle alpha changes,
// at down- and upscales (neighbouring pixels then share source columns) and odd widths.
TEST(Stretch, BilinearPairsMatchTheScalarFormula) {
  struct Case {
    int sw, sh, dw, dh, patch;
  };
  const Case cases[] = {{64, 9, 17, 5, 1}, {64, 9, 17, 5, 2}, {33, 7, 90, 11, 3},
                        {200, 4, 51, 3, 2}, {40, 5, 40 * 3 + 1, 4, 1}, {9, 9, 8, 8, 3},
                        // Wider patches and rows: blocks of four pixels with one alpha, and
                        // blocks that straddle a change.
                        {512, 6, 131, 5, 4}, {512, 6, 131, 5, 5}, {300, 5, 257, 4, 7},
                        {97, 5, 300, 4, 6}};
  for (const Case& c : cases) {
    CImage32 src(c.sw, c.sh);
    for (int y = 0; y < c.sh; ++y) {
      for (int x = 0; x < c.sw; ++x) {
        TBpp32 p = TBpp32::FromValue(StretchHash(uint32_t(y * c.sw + x) ^ uint32_t(c.patch << 20)));
        const uint32_t k = StretchHash(uint32_t(x / c.patch) * 31u + uint32_t(y)) % 4;
        p.a = k == 0 ? 255 : k == 1 ? 0 : k == 2 ? 130 : p.a;
        src.PixelSet(x, y, p);
      }
    }
    ASSERT_TRUE(BilinearStretchMatchesReference(src, c.dw, c.dh))
        << c.sw << "->" << c.dw << " patch " << c.patch;
  }
}

// Sixteen destination pixels a step take one test of all their 64 source alphas: pairs of rows
// of one alpha (opaque, part transparent, transparent, where the colours must not count), each
// row with one pixel of another alpha moved along it from case to case, so that every place a
// step reads (left or right of a pair, top or bottom row, first or last pixel of the step)
// holds the odd one somewhere, and rows without one; down- and upscales, rows that end in a
// part step.
TEST(Stretch, BilinearSixteenPixelStepsMatchTheScalarFormula) {
  struct Case {
    int sw, sh, dw, dh;
  };
  const Case cases[] = {{300, 24, 77, 12}, {64, 12, 250, 11}, {1000, 9, 259, 5}, {4096, 4, 1024, 3}};
  const uint8_t rowAlpha[] = {255, 77, 0, 255, 1};
  for (const Case& c : cases) {
    for (int shift = 0; shift < 6; ++shift) {
      CImage32 src(c.sw, c.sh);
      for (int y = 0; y < c.sh; ++y) {
        const uint8_t a = rowAlpha[size_t(y / 2) % std::size(rowAlpha)];
        const int odd = shift == 0 ? -1 : (y * 37 + shift * 11) % c.sw;
        for (int x = 0; x < c.sw; ++x) {
          TBpp32 p = TBpp32::FromValue(StretchHash(uint32_t(y * c.sw + x) ^ uint32_t(shift << 24)));
          p.a = x == odd ? uint8_t(a ^ 0x80) : a;
          src.PixelSet(x, y, p);
        }
      }
      ASSERT_TRUE(BilinearStretchMatchesReference(src, c.dw, c.dh))
          << c.sw << "->" << c.dw << " shift " << shift;
    }
  }
}

TEST(PixelGetAALoop, WrapsBothWays) {
  CImage32 img(3, 2);
  Noise(img, 5, false);
  TBpp32 a, b;
  // (-1, -1) wraps to (2, 1); its right and lower neighbours to column 0 and row 0.
  PixelGetAALoop(&img, -65536 + 0x4000, -65536 + 0x8000, a);
  CImage32 shifted(3, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) shifted.PixelSet(x, y, img.PixelGet((x + 2) % 3, (y + 1) % 2));
  }
  PixelGetAALoop(&shifted, 0x4000, 0x8000, b);
  EXPECT_EQ(a.Value(), b.Value());
  ASSERT_TRUE(PixelGetAA(&shifted, 0x4000, 0x8000, b));
  EXPECT_EQ(a.Value(), b.Value());
}

TEST(CBicubicFloat, Get4EndsClampAndEqualSamples) {
  // t = 0 is the sample at the integer position, t = 1 the next one.
  EXPECT_EQ(CBicubicFloat::Get4(TBpp8{10}, TBpp8{60}, TBpp8{90}, TBpp8{250}, 0.0f).v, 60);
  EXPECT_EQ(CBicubicFloat::Get4(TBpp8{10}, TBpp8{60}, TBpp8{90}, TBpp8{250}, 1.0f).v, 90);
  // A step from black to white overshoots in the cubic; the clamp keeps it within 0..255.
  for (int f = 0; f <= 255; f += 15) {
    const float t = float(f) / 255.0f;
    const TBpp8 lo = CBicubicFloat::Get4(TBpp8{0}, TBpp8{0}, TBpp8{0}, TBpp8{255}, t);
    const TBpp8 hi = CBicubicFloat::Get4(TBpp8{0}, TBpp8{255}, TBpp8{255}, TBpp8{255}, t);
    EXPECT_EQ(lo.v, 0) << f;  // undershoot clamped to the smallest sample
    EXPECT_EQ(hi.v, 255) << f;
    const TBpp16 w = CBicubicFloat::Get4(TBpp16{0}, TBpp16{0}, TBpp16{65535}, TBpp16{65535}, t);
    EXPECT_LE(w.v, 65535);
  }
  // Midway on an even ramp the kernel's weights are symmetric: 50 + 100 halves, +0.45 truncated.
  EXPECT_EQ(CBicubicFloat::Get4(TBpp8{0}, TBpp8{50}, TBpp8{100}, TBpp8{150}, 0.5f).v, 75);
  // Equal samples at every depth come back unchanged, alpha 0 included.
  const TBpp32 c = TBpp32::FromValue(0x00ABCDEFu);
  EXPECT_EQ(CBicubicFloat::Get4(c, c, c, c, 0.3f).Value(), c.Value());
  const TBpp64 d{1, 2, 3, 4};
  EXPECT_EQ(CBicubicFloat::Get4(d, d, d, d, 0.7f), d);
  // Opaque colour: plain weighted sums; a half-transparent neighbour lowers alpha within its
  // four samples' range.
  const TBpp32 k = TBpp32::FromValue(0xFF000000u), w32 = TBpp32::FromValue(0xFFFFFFFFu);
  const TBpp32 mid = CBicubicFloat::Get4(k, k, w32, w32, 0.5f);
  EXPECT_EQ(mid.a, 255);
  EXPECT_EQ(mid.r, mid.g);
  EXPECT_NEAR(mid.r, 128, 1);
  const TBpp32 half = TBpp32::FromValue(0x80FFFFFFu);
  const TBpp32 m2 = CBicubicFloat::Get4(w32, w32, half, half, 0.5f);
  EXPECT_GE(m2.a, 128);
  EXPECT_LE(m2.a, 255);
  EXPECT_EQ(m2.r, 255);
}

// The cubic weight of distance d, single precision, as the sampler forms it.
float BicubicOracleWeight(float d) {
  d = std::fabs(d);
  if (d <= 1.0f) return 1.25f * d * d * d - 2.25f * d * d + 1.0f;
  if (d <= 2.0f) return -0.75f * d * d * d + 3.75f * d * d - 6.0f * d + 3.0f;
  return 0.0f;
}

// Get4 of colour pixels with its sums taken exactly (long double holds a float weight times a
// 32-bit product), +0.45 truncated, then the alpha division and the clamp to the four samples.
template <class P>
P BicubicOracleColour(const P (&p)[4], float t) {
  using V = decltype(P{}.a);
  constexpr int64_t kMax = V(~V{0});
  if (p[0] == p[1] && p[0] == p[2] && p[0] == p[3]) return p[0];
  const float w[4] = {BicubicOracleWeight(1.0f + t), BicubicOracleWeight(t),
                      BicubicOracleWeight(1.0f - t), BicubicOracleWeight(2.0f - t)};
  auto round45 = [&](auto value) {
    long double s = 0;
    for (int i = 0; i < 4; ++i) s += (long double)w[i] * (long double)value(p[i]);
    return int64_t(s + 0.45L);
  };
  auto clamp = [&](int64_t v, auto channel) {
    int64_t lo = channel(p[0]), hi = lo;
    for (const P& q : p) {
      lo = std::min<int64_t>(lo, channel(q));
      hi = std::max<int64_t>(hi, channel(q));
    }
    return V(std::clamp(v, lo, hi));
  };
  const auto b = [](const P& q) { return int64_t(q.b); };
  const auto g = [](const P& q) { return int64_t(q.g); };
  const auto r = [](const P& q) { return int64_t(q.r); };
  const auto a = [](const P& q) { return int64_t(q.a); };
  P o;
  if (a(p[0]) == kMax && a(p[1]) == kMax && a(p[2]) == kMax && a(p[3]) == kMax) {
    o.b = clamp(round45(b), b);
    o.g = clamp(round45(g), g);
    o.r = clamp(round45(r), r);
    o.a = V(kMax);
    return o;
  }
  const int64_t alpha = round45(a);
  auto channel = [&](auto c) {
    int64_t v = round45([&](const P& q) { return c(q) * a(q); });
    if (alpha != 0) v /= alpha;
    return clamp(v, c);
  };
  o.b = channel(b);
  o.g = channel(g);
  o.r = channel(r);
  o.a = clamp(alpha, a);
  return o;
}

TEST(CBicubicFloat, SixteenBitColourRoundsLikeExactSums) {
  // Random rows of 64-bit pixels (a quarter fully opaque, a quarter nearly so, the rest of any
  // alpha) at random fractions. Colour x alpha reaches 2^32, past a float's 24 bits: sums in
  // single precision truncate to a neighbouring integer now and then.
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = StretchHash(seed + 0x9E3779B9u); };
  for (int i = 0; i < 50000; ++i) {
    const int kind = int(next() % 4);
    TBpp64 q[4];
    for (TBpp64& p : q) {
      const uint32_t u = next(), v = next();
      p = TBpp64{uint16_t(u), uint16_t(u >> 16), uint16_t(v),
                 kind == 0   ? uint16_t(65535)
                 : kind == 1 ? uint16_t(65535 - (v >> 30))
                             : uint16_t(v >> 16)};
    }
    const float t = float(next() & 255) / 255.0f;
    ASSERT_EQ(CBicubicFloat::Get4(q[0], q[1], q[2], q[3], t).Value(),
              BicubicOracleColour(q, t).Value())
        << "case " << i << " t " << t;
  }
  // A worked case: at t = 0 the weights are 0, 1, 0, 0 exactly, so the result is p1 itself,
  // which a float sum of 60000 x 65534 = 3932040000 (not a float) cannot give back.
  const TBpp64 p0{1, 2, 3, 100}, p1{60000, 60000, 60000, 65534}, p2{7, 8, 9, 300};
  const TBpp64 got = CBicubicFloat::Get4(p0, p1, p2, p0, 0.0f);
  EXPECT_EQ(got.Value(), p1.Value());
}

TEST(PixelGetBC, WrapReadsTheFarSide) {
  CImage8 img(4, 4);
  Noise(img, 9);
  TBpp8 wrapped, plain;
  // At (0, 0) the block reaches column and row -1: 0 without wrap, the far side with it.
  ASSERT_TRUE(PixelGetBC(&img, 0x4000, 0x4000, wrapped, true));
  ASSERT_TRUE(PixelGetBC(&img, 0x4000, 0x4000, plain, false));
  TBpp8 q[16], r[16];
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 4; ++i) {
      q[j * 4 + i] = img.PixelGet((i + 3) % 4, (j + 3) % 4);
      r[j * 4 + i] = img.PixelGet(i - 1, j - 1);
    }
  }
  auto bc = [](const TBpp8* b, float tx, float ty) {
    TBpp8 rows[4];
    for (int j = 0; j < 4; ++j) {
      rows[j] = CBicubicFloat::Get4(b[j * 4], b[j * 4 + 1], b[j * 4 + 2], b[j * 4 + 3], tx);
    }
    return CBicubicFloat::Get4(rows[0], rows[1], rows[2], rows[3], ty);
  };
  const float t = float(0x40) / 255.0f;
  EXPECT_EQ(wrapped.v, bc(q, t, t).v);
  EXPECT_EQ(plain.v, bc(r, t, t).v);
}

TEST(CoveredPixel, WorkedWeightsOfAFourByFourSourceHalved) {
  // Step 2.0: pixel (0, 0) weighs the 2 x 2 block fully and the pixels of column 2 and row 2,
  // where its box ends on a pixel boundary, with 255 each: 4 x 65025 + 5 x 255 = 261375.
  CImage8 img(4, 4);
  img.Fill(TBpp8{0});
  img.PixelSet(0, 0, TBpp8{255});
  TBpp8 out;
  CoveredPixel(&img, 2 << 16, 2 << 16, 0, 0, out);
  // Pixel (0, 0) is on the box's first row and column: Div255(255 x 65025) = 65024.
  EXPECT_EQ(out.v, 65024 * 255 / 261375);  // 63

  // Pixel (1, 1): its box runs to column and row 4, past the image. Cut at the edge, columns
  // and rows 2 and 3 are covered to their ends, so the four pixels weigh 65025 each. (Taking the
  // cut end's fraction 0 as coverage instead would weigh column and row 3 with 255 only, and the
  // last column and row of every exact halving would come from one source column and row.)
  img.Fill(TBpp8{0});
  img.PixelSet(2, 2, TBpp8{255});
  CoveredPixel(&img, 2 << 16, 2 << 16, 1, 1, out);
  EXPECT_EQ(out.v, 65024 * 255 / (4 * 65025));  // 63
  img.PixelSet(3, 3, TBpp8{255});
  CoveredPixel(&img, 2 << 16, 2 << 16, 1, 1, out);
  EXPECT_EQ(out.v, 2 * 65024 * 255 / (4 * 65025));  // 127
  img.PixelSet(3, 3, TBpp8{0});
  CoveredPixel(&img, 2 << 16, 2 << 16, 0, 0, out);
  EXPECT_EQ(out.v, 0);  // Div255(255 x 255) x 255 / 261375 truncates to 0
}

TEST(CoveredPixel, UniformAreasAreExact) {
  CImage32 c(9, 7);
  c.Fill(TBpp32::FromValue(0x80336699u));
  CImage16 s(9, 7);
  s.Fill(TBpp16{40000});
  CImage64 w(9, 7);
  w.Fill(TBpp64{100, 200, 65535, 3000});
  for (int64_t step : {int64_t{65536}, int64_t{100000}, int64_t{3} << 16, int64_t{200000}}) {
    TBpp32 o32;
    TBpp16 o16;
    TBpp64 o64;
    CoveredPixel(&c, step, step, 0, 0, o32);
    CoveredPixel(&s, step, step, 1, 1, o16);
    CoveredPixel(&w, step, step, 1, 0, o64);
    EXPECT_EQ(o32.Value(), 0x80336699u) << step;  // alpha exactly 128
    EXPECT_EQ(o16.v, 40000) << step;
    EXPECT_EQ(o64, (TBpp64{100, 200, 65535, 3000})) << step;
  }
}

TEST(CoveredPixel1, BitsToGreyLevels) {
  CImage1 bits(8, 8);
  bits.Fill(TBpp1{1});
  TBpp8 out;
  CoveredPixel1(&bits, 3 << 16, 3 << 16, 1, 1, out);
  EXPECT_EQ(out.v, 255);
  bits.Fill(TBpp1{0});
  CoveredPixel1(&bits, 3 << 16, 3 << 16, 1, 1, out);
  EXPECT_EQ(out.v, 0);
  // Half the columns set: an even split of the box's weight.
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; x += 2) bits.PixelSet(x, y, TBpp1{1});
  }
  CoveredPixel1(&bits, 2 << 16, 2 << 16, 1, 1, out);
  // Box columns and rows 2, 3 (full) and 4 (255 each): total 4 x 65025 + 5 x 255; set are
  // column 2 (65025 twice, 255 once) and column 4 (255 three times).
  EXPECT_EQ(out.v, (2 * 65025 + 4 * 255) * 255 / (4 * 65025 + 5 * 255));  // 127
  Tile1 tiled;
  ASSERT_TRUE(tiled.Resize(8, 8));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) tiled.PixelSet(x, y, bits.PixelGet(x, y));
  }
  TBpp8 fromTiles;
  CoveredPixel1(&tiled, 2 << 16, 2 << 16, 1, 1, fromTiles);
  EXPECT_EQ(fromTiles.v, out.v);
}

// ---- Stretch: hand-checked kinds ----

CImage8 Row8(std::initializer_list<int> v) {
  CImage8 img(int(v.size()), 1);
  int x = 0;
  for (int k : v) img.PixelSet(x++, 0, TBpp8{uint8_t(k)});
  return img;
}
std::vector<int> StretchValues(const CImage8& img) {
  std::vector<int> v;
  for (int x = 0; x < img.Width(); ++x) v.push_back(img.PixelGet(x, 0).v);
  return v;
}

TEST(Stretch, EachKindOnSmallRows) {
  struct Case {
    const char* name;
    std::vector<int> src;
    int width;
    TStretchType kind;
    std::vector<int> want;
  } cases[] = {
      // Ratio step 4/3 = 87381, centred: columns 0, 1, 3.
      {"nearest", {10, 20, 30, 40}, 3, STRETCH_NEAREST, {10, 20, 40}},
      // Corner step 1/2: column 1 at fraction 128 (127 x 0 + 128 x 255), column 2 on pixel 1.
      {"bilinear", {0, 255}, 3, STRETCH_BILINEAR, {0, 128, 255}},
      // Corner step 3/4 on a 5-wide row: the last column lands on the last source pixel.
      {"bicubic ends", {0, 40, 80, 120}, 5, STRETCH_BICUBIC, {0, -1, -1, -1, 120}},
      // Ratio step 2.5; the one row is the box's first and last. Box 0: columns 0, 1 and 2
      // at coverage 255, 255, 128, so F = 65025, 65025, 32640 and the contributions are the
      // Div255 expression of value x F: 0 + 7649 + 15359 = 23008; 23008 x 255 / 162690 = 36.
      // Box 1: columns 2 (127), 3, 4 (cut at the edge, full): 15239 + 22949 + 61199 = 99387;
      // 99387 x 255 / 162435 = 156.
      {"area cover", {0, 30, 120, 90, 240}, 2, STRETCH_AREA_COVER, {36, 156}},
      // Whole multiple: any kind replicates.
      {"doubling", {7, 9}, 4, STRETCH_BICUBIC, {7, 7, 9, 9}},
      {"equal", {1, 2, 3}, 3, STRETCH_AREA_COVER, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    CImage8 src(int(c.src.size()), 1);
    for (size_t i = 0; i < c.src.size(); ++i) src.PixelSet(int(i), 0, TBpp8{uint8_t(c.src[i])});
    CImage8 dst(c.width, 1);
    dst.Fill(TBpp8{222});
    EXPECT_TRUE(Stretch(&dst, &src, 0, 0, c.width, 1, c.kind, nullptr));
    const std::vector<int> got = StretchValues(dst);
    for (size_t i = 0; i < c.want.size(); ++i) {
      if (c.want[i] >= 0) {
        EXPECT_EQ(got[i], c.want[i]) << c.name << " column " << i;
      }
    }
  }
}

TEST(Stretch, WholeMultipleSwitchesToNearestOnlyWhenBothAxesAre) {
  CImage32 src(100, 50);
  Noise(src, 1);
  CImage32 bicubic(200, 100), nearest(200, 100);
  Stretch(&bicubic, &src, 0, 0, 200, 100, STRETCH_BICUBIC, nullptr);
  Stretch(&nearest, &src, 0, 0, 200, 100, STRETCH_NEAREST, nullptr);
  EXPECT_TRUE(bicubic.IsSame(&nearest));
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) ASSERT_EQ(nearest.PixelGet(x, y), src.PixelGet(x / 2, y / 2));
  }
  // 201 wide is no multiple: bicubic proper.
  CImage32 b2(201, 100), n2(201, 100);
  Stretch(&b2, &src, 0, 0, 201, 100, STRETCH_BICUBIC, nullptr);
  Stretch(&n2, &src, 0, 0, 201, 100, STRETCH_NEAREST, nullptr);
  EXPECT_FALSE(b2.IsSame(&n2));
  // Width a multiple, height not: the asked kind stays.
  CImage32 b3(200, 75), n3(200, 75);
  Stretch(&b3, &src, 0, 0, 200, 75, STRETCH_BILINEAR, nullptr);
  Stretch(&n3, &src, 0, 0, 200, 75, STRETCH_NEAREST, nullptr);
  EXPECT_FALSE(b3.IsSame(&n3));
}

TEST(Stretch, CornerStepsOfBilinear) {
  // 100 -> 150: step 99 / 149 of 65536 truncated = 43544; column 149 samples between source
  // columns 98 and 99 with fraction 255.
  CImage8 src(100, 1);
  for (int x = 0; x < 100; ++x) src.PixelSet(x, 0, TBpp8{uint8_t(x * 2)});
  CImage8 dst(150, 1);
  Stretch(&dst, &src, 0, 0, 150, 1, STRETCH_BILINEAR, nullptr);
  EXPECT_EQ(dst.PixelGet(0, 0).v, 0);
  EXPECT_EQ((149 * 43544) >> 16, 98);
  EXPECT_EQ(((149 * 43544) >> 8) & 255, 255);
  TBpp8 want;
  ASSERT_TRUE(PixelGetAA(&src, 149 * 43544, 0, want));
  EXPECT_EQ(dst.PixelGet(149, 0).v, want.v);
  EXPECT_EQ(want.v, 198);  // fraction 255: the right pixel weighs 255, the left 0

  // A destination one pixel wide has step 0: only column 0 is read, at fraction 0.
  CImage8 one(1, 1);
  CImage8 src2 = Row8({42, 99, 99});
  for (TStretchType kind : {STRETCH_BILINEAR, STRETCH_BICUBIC}) {
    one.Fill(TBpp8{0});
    Stretch(&one, &src2, 0, 0, 1, 1, kind, nullptr);
    EXPECT_EQ(one.PixelGet(0, 0).v, 42) << kind;
  }
}

TEST(Stretch, UnknownKindsAndEmptyImagesWriteNothing) {
  CImage32 src(7, 5);
  Noise(src, 3);
  CImage32 dst(10, 9);
  dst.Fill(TBpp32::FromValue(0x12345678u));
  EXPECT_TRUE(Stretch(&dst, &src, 0, 0, 10, 9, TStretchType(5), nullptr));
  EXPECT_TRUE(dst.IsFlat(TBpp32::FromValue(0x12345678u)));
  // Kind 5 onto a whole multiple becomes nearest.
  CImage32 twice(14, 10);
  EXPECT_TRUE(Stretch(&twice, &src, 0, 0, 14, 10, TStretchType(5), nullptr));
  EXPECT_EQ(twice.PixelGet(13, 9), src.PixelGet(6, 4));

  // Empty source or destination: true, nothing written, no division by zero.
  Tile32 emptyTiled;
  ASSERT_TRUE(emptyTiled.Resize(0, 0));
  for (TStretchType kind : {STRETCH_NEAREST, STRETCH_BILINEAR, STRETCH_BICUBIC,
                            STRETCH_AREA_COVER}) {
    EXPECT_TRUE(Stretch(&dst, &emptyTiled, 0, 0, 10, 9, kind, nullptr));
    EXPECT_TRUE(dst.IsFlat(TBpp32::FromValue(0x12345678u)));
    Tile32 full;
    ASSERT_TRUE(full.Resize(5, 5));
    EXPECT_TRUE(Stretch(&emptyTiled, &full, 0, 0, 5, 5, kind, nullptr));
    EXPECT_TRUE(Stretch32Tile(&emptyTiled, &full, 0, 0, 5, 5, kind, nullptr));
    EXPECT_TRUE(Stretch32Tile(&full, &emptyTiled, 0, 0, 5, 5, kind, nullptr));
    EXPECT_EQ(full.Count(), 1);
    EXPECT_EQ(full.Tile(0, 0), nullptr);
  }
  CImage32 freed(4, 4);
  freed.Free();
  EXPECT_TRUE(Stretch(&dst, &freed, 0, 0, 10, 9, STRETCH_AREA_COVER, nullptr));
  EXPECT_TRUE(dst.IsFlat(TBpp32::FromValue(0x12345678u)));
  EXPECT_TRUE(Stretch(&freed, &src, 0, 0, 4, 4, STRETCH_AREA_COVER, nullptr));
}

TEST(Stretch, TheRectangleOnlySelectsPixelsAndIsClipped) {
  CImage32 src(37, 23);
  Noise(src, 4);
  for (TStretchType kind : {STRETCH_NEAREST, STRETCH_BILINEAR, STRETCH_BICUBIC,
                            STRETCH_AREA_COVER}) {
    CImage32 whole(29, 31), part(29, 31);
    Stretch(&whole, &src, 0, 0, 29, 31, kind, nullptr);
    part.Fill(TBpp32::FromValue(0xDEADBEEFu));
    // x = -5 clips the width by the overhang: columns 0 .. 9; rows 20 .. 30 (clipped at 31).
    Stretch(&part, &src, -5, 20, 15, 100, kind, nullptr);
    for (int y = 0; y < 31; ++y) {
      for (int x = 0; x < 29; ++x) {
        const bool inside = x < 10 && y >= 20;
        ASSERT_EQ(part.PixelGet(x, y).Value(),
                  inside ? whole.PixelGet(x, y).Value() : 0xDEADBEEFu)
            << kind << " " << x << "," << y;
      }
    }
  }
}

bool Refuse(CCallbackInfo) { return false; }

TEST(Stretch, ACallbackThatRefusesDoesNotStopIt) {
  CImage8 src(300, 300);
  Noise(src, 6);
  CImage8 a(170, 130), b(170, 130);
  a.Fill(TBpp8{1});
  EXPECT_TRUE(Stretch(&a, &src, 0, 0, 170, 130, STRETCH_AREA_COVER, &Refuse));
  Stretch(&b, &src, 0, 0, 170, 130, STRETCH_AREA_COVER, nullptr);
  for (int y = 0; y < 130; ++y) {
    for (int x = 0; x < 170; ++x) ASSERT_EQ(a.PixelGet(x, y), b.PixelGet(x, y));
  }
}

// ---- Stretch against the single-pixel samplers, every depth, plain and tiled ----

template <class Image>
void Sized(Image& img, int w, int h) {
  ASSERT_TRUE(img.Resize(w, h));
}

template <class Pair>
class StretchDepth : public ::testing::Test {};

template <class D, class S>
struct Pair {
  using Dst = D;
  using Src = S;
};
using Pairs = ::testing::Types<Pair<CImage32, CImage32>, Pair<CImage32, CImageViewWin32>,
                               Pair<CImage32, Tile32>, Pair<Tile32, Tile32>,
                               Pair<CImage8, CImage8>, Pair<CImage8, Tile8>, Pair<Tile8, Tile8>,
                               Pair<CImage16, CImage16>, Pair<CImage16, Tile16>,
                               Pair<Tile16, Tile16>, Pair<CImage64, CImage64>,
                               Pair<CImage64, Tile64>, Pair<Tile64, Tile64>>;
TYPED_TEST_SUITE(StretchDepth, Pairs);

template <class Image>
TSamplePixel<Image> Sample(const Image* src, int kind, int64_t sx, int64_t sy, int X, int Y,
                           bool* write) {
  TSamplePixel<Image> v{};
  *write = true;
  switch (kind) {
    case STRETCH_NEAREST:
      return src->PixelGet(int((sx / 2 + X * sx) >> 16), int((Y * sy + sy / 2) >> 16));
    case STRETCH_BILINEAR:
      *write = PixelGetAA(src, X * sx, Y * sy, v);
      return v;
    case STRETCH_BICUBIC:
      PixelGetBC(src, X * sx, Y * sy, v, false);
      return v;
    default:
      CoveredPixel(src, sx, sy, X, Y, v);
      return v;
  }
}

TYPED_TEST(StretchDepth, RowLoopsEqualTheSamplers) {
  using Dst = typename TypeParam::Dst;
  using Src = typename TypeParam::Src;
  using P = TSamplePixel<Dst>;
  Src src;
  Sized(src, 203, 141);  // two tiles across, with a part tile
  Noise(src, 11);
  struct Size {
    int w, h;
  } sizes[] = {{67, 45}, {150, 170}, {406, 141}, {19, 283}};
  for (const Size& s : sizes) {
    for (int kind = 0; kind < 4; ++kind) {
      Dst dst;
      Sized(dst, s.w, s.h);
      const P mark = StretchMake(static_cast<P*>(nullptr), 999, true);
      for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) dst.PixelSet(x, y, mark);
      }
      ASSERT_TRUE(Stretch(&dst, &src, 0, 0, s.w, s.h, TStretchType(kind), nullptr));
      const bool multiple = s.w % 203 == 0 && s.h % 141 == 0;
      const int k = multiple ? 0 : kind;
      const bool ratio = k == 0 || k == 3;
      const int64_t sx = ratio ? int64_t(203.0 / s.w * 65536.0) : int64_t(202.0 / (s.w - 1) * 65536.0);
      const int64_t sy = ratio ? int64_t(141.0 / s.h * 65536.0) : int64_t(140.0 / (s.h - 1) * 65536.0);
      for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) {
          bool write = true;
          const P want = Sample(&src, k, sx, sy, x, y, &write);
          ASSERT_EQ(Bits(dst.PixelGet(x, y)), Bits(write ? want : mark))
              << "kind " << kind << " size " << s.w << "x" << s.h << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(Stretch, TiledAndPlainAgree) {
  CImage32 plain(300, 260);
  Noise(plain, 21);
  Tile32 tiled;
  ASSERT_TRUE(tiled.Resize(300, 260));
  for (int y = 0; y < 260; ++y) {
    for (int x = 0; x < 300; ++x) tiled.PixelSet(x, y, plain.PixelGet(x, y));
  }
  // One flat cell reads as its colour.
  tiled.SetTileColor(1, 1, TBpp32::FromValue(0xC0405060u));
  plain.Fill(128, 128, 128, 128, TBpp32::FromValue(0xC0405060u));
  for (int kind = 0; kind < 4; ++kind) {
    CImage32 a(111, 97), b(111, 97);
    Tile32 c;
    ASSERT_TRUE(c.Resize(111, 97));
    Stretch(&a, &plain, 0, 0, 111, 97, TStretchType(kind), nullptr);
    Stretch(&b, &tiled, 0, 0, 111, 97, TStretchType(kind), nullptr);
    Stretch(&c, &tiled, 0, 0, 111, 97, TStretchType(kind), nullptr);
    for (int y = 0; y < 97; ++y) {
      for (int x = 0; x < 111; ++x) {
        ASSERT_EQ(a.PixelGet(x, y), b.PixelGet(x, y)) << kind;
        ASSERT_EQ(a.PixelGet(x, y), c.PixelGet(x, y)) << kind;
      }
    }
  }
}

// ---- Area cover against outside references ----

// The exact area average of the box of destination pixel (X, Y) at the same truncated steps.
double BoxAverage(const CImage8& src, int64_t sx, int64_t sy, int X, int Y) {
  const double x0 = double(X * sx) / 65536.0, x1 = double((X + 1) * sx) / 65536.0;
  const double y0 = double(Y * sy) / 65536.0, y1 = double((Y + 1) * sy) / 65536.0;
  double sum = 0, area = 0;
  for (int y = int(std::floor(y0)); y < int(std::ceil(y1)) && y < src.Height(); ++y) {
    const double h = std::min(y1, y + 1.0) - std::max(y0, double(y));
    for (int x = int(std::floor(x0)); x < int(std::ceil(x1)) && x < src.Width(); ++x) {
      const double w = std::min(x1, x + 1.0) - std::max(x0, double(x));
      sum += w * h * src.PixelGet(x, y).v;
      area += w * h;
    }
  }
  return sum / area;
}

TEST(StretchAreaCover, WithinOneOfTheExactBoxAverage) {
  CImage8 src(500, 400);
  // Smooth content with texture: the box edges weigh 8-bit coverages, so neighbours that jump
  // by 255 could move a result by more than the truncation alone.
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 500; ++x) {
      src.PixelSet(x, y,
                   TBpp8{uint8_t(128 + 100 * std::sin(x * 0.05) * std::cos(y * 0.07) +
                                 (StretchHash(uint32_t(x * 131 + y)) & 15))});
    }
  }
  struct Size {
    int w, h;
  } sizes[] = {{250, 200}, {185, 148}, {37, 29}, {7, 5}, {333, 399}};
  for (const Size& s : sizes) {
    CImage8 dst(s.w, s.h);
    Stretch(&dst, &src, 0, 0, s.w, s.h, STRETCH_AREA_COVER, nullptr);
    const int64_t sx = int64_t(500.0 / s.w * 65536.0), sy = int64_t(400.0 / s.h * 65536.0);
    double worst = 0;
    for (int y = 0; y < s.h; ++y) {
      for (int x = 0; x < s.w; ++x) {
        worst = std::max(worst, std::fabs(dst.PixelGet(x, y).v - BoxAverage(src, sx, sy, x, y)));
      }
    }
    // Truncation gives up to 1; the 8-bit edge coverages (a box end rounds down to 1/256 and
    // the sliver past it weighs 1/255 of a pixel) add a few hundredths on textured content.
    EXPECT_LE(worst, 1.1) << s.w << "x" << s.h;
  }
}

TEST(StretchAreaCover, HalfSizeMatchesQtSmoothScaling) {
  constexpr int W = 320, H = 240;
  CImage32 src(W, H);
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const uint32_t n = StretchHash(uint32_t(y * W + x)) & 7;
      src.PixelSet(x, y, TBpp32{uint8_t((x * 250) / W + n / 2), uint8_t((y * 255) / H),
                                uint8_t(128 + 100 * std::sin((x + y) * 0.03) + n), 255});
    }
  }
  QImage q(W, H, QImage::Format_ARGB32);
  for (int y = 0; y < H; ++y) std::memcpy(q.scanLine(y), src.PixelAddress(0, y), W * 4);
  const QImage half = q.scaled(W / 2, H / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(half.width(), W / 2);
  CImage32 dst(W / 2, H / 2);
  Stretch(&dst, &src, 0, 0, W / 2, H / 2, STRETCH_AREA_COVER, nullptr);
  int worst = 0;
  for (int y = 0; y < H / 2; ++y) {
    const uint8_t* row = half.constScanLine(y);
    for (int x = 0; x < W / 2; ++x) {
      const TBpp32 p = dst.PixelGet(x, y);
      const uint8_t ours[4] = {p.b, p.g, p.r, p.a};
      for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(ours[c] - row[x * 4 + c]));
    }
  }
  EXPECT_LE(worst, 1);
}

// ---- Sources wider than 32767 pixels ----

TEST(Stretch, SourcesOf32768PixelsAndMore) {
  // 70000 -> 4: the ratio step is 17500 pixels, so X x step passes 2^31 from X = 2 on.
  constexpr int W = 70000;
  CImage8 src(W, 2);
  for (int x = 0; x < W; ++x) {
    src.PixelSet(x, 0, TBpp8{uint8_t(x / 17500 * 60)});
    src.PixelSet(x, 1, TBpp8{uint8_t(x / 17500 * 60)});
  }
  CImage8 dst(4, 1);
  Stretch(&dst, &src, 0, 0, 4, 1, STRETCH_AREA_COVER, nullptr);
  // Each box also weighs the first pixels of the next band a little (255 of 65025).
  const std::vector<int> cover = StretchValues(dst);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(cover[size_t(i)], 60 * i, 1) << i;
  Stretch(&dst, &src, 0, 0, 4, 1, STRETCH_NEAREST, nullptr);
  EXPECT_EQ(StretchValues(dst), (std::vector<int>{0, 60, 120, 180}));
  // Corner step 69999 / 3: the last column samples the last source pixel.
  Stretch(&dst, &src, 0, 0, 4, 1, STRETCH_BILINEAR, nullptr);
  EXPECT_EQ(dst.PixelGet(3, 0).v, 180);
  EXPECT_EQ(dst.PixelGet(2, 0).v, 120);
  Stretch(&dst, &src, 0, 0, 4, 1, STRETCH_BICUBIC, nullptr);
  EXPECT_EQ(dst.PixelGet(3, 0).v, 180);
  TBpp8 out;
  ASSERT_TRUE(PixelGetAA(&src, int64_t{50000} << 16, 0, out));
  EXPECT_EQ(out.v, 120);
  // A tiled source of the same width.
  Tile8 tiled;
  ASSERT_TRUE(tiled.Resize(W, 2));
  for (int x = 0; x < W; x += 128) tiled.SetTileColor(x / 128, 0, TBpp8{uint8_t(x / 17500 * 60)});
  CImage8 fromTiles(4, 1);
  Stretch(&fromTiles, &tiled, 0, 0, 4, 1, STRETCH_AREA_COVER, nullptr);
  CImage8 same(W, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < W; ++x) same.PixelSet(x, y, tiled.PixelGet(x, y));
  }
  Stretch(&dst, &same, 0, 0, 4, 1, STRETCH_AREA_COVER, nullptr);
  EXPECT_EQ(StretchValues(fromTiles), StretchValues(dst));
}

// ---- 1-bit ----

TEST(Stretch1, NearestBitsAndGreyLevels) {
  Tile1 src;
  ASSERT_TRUE(src.Resize(6, 4));
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) src.PixelSet(x, y, TBpp1{uint8_t((x + y) & 1)});
  }
  Tile1 big;
  ASSERT_TRUE(big.Resize(12, 8));
  EXPECT_TRUE(Stretch1(&big, &src, 0, 0, 12, 8, nullptr));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 12; ++x) ASSERT_EQ(big.PixelGet(x, y).v, src.PixelGet(x / 2, y / 2).v);
  }
  CImage8 grey(3, 2);
  EXPECT_TRUE(Stretch1to8(&grey, &src, 0, 0, 3, 2, STRETCH_AREA_COVER, nullptr));
  // A checkerboard halved: every box holds two set and two clear full pixels plus edge slivers.
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_NEAR(grey.PixelGet(x, y).v, 128, 2);
  }
  CImage8 nearest(12, 8);
  EXPECT_TRUE(Stretch1to8(&nearest, &src, 0, 0, 12, 8, STRETCH_BILINEAR, nullptr));
  EXPECT_EQ(nearest.PixelGet(2, 0).v, 255);
  EXPECT_EQ(nearest.PixelGet(0, 0).v, 0);
  CImage1 plainBits(6, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) plainBits.PixelSet(x, y, src.PixelGet(x, y));
  }
  CImage8 grey2(3, 2);
  Stretch1to8(&grey2, &plainBits, 0, 0, 3, 2, STRETCH_AREA_COVER, nullptr);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(grey2.PixelGet(x, y), grey.PixelGet(x, y));
  }
}

// ---- Tile-parallel area cover ----

using kelm::testing_threads::ThreadLimit;

template <class Tile>
class StretchTileThreads : public ::testing::Test {};
using TileDepths = ::testing::Types<Tile8, Tile16, Tile32, Tile64>;
TYPED_TEST_SUITE(StretchTileThreads, TileDepths);

template <class Tile>
bool StretchParallel(Tile* d, const Tile* s, int x, int y, int w, int h, TStretchType k) {
  if constexpr (std::is_same_v<Tile, Tile8>) return Stretch8Tile(d, s, x, y, w, h, k, nullptr);
  if constexpr (std::is_same_v<Tile, Tile16>) return Stretch16Tile(d, s, x, y, w, h, k, nullptr);
  if constexpr (std::is_same_v<Tile, Tile32>) return Stretch32Tile(d, s, x, y, w, h, k, nullptr);
  if constexpr (std::is_same_v<Tile, Tile64>) return Stretch64Tile(d, s, x, y, w, h, k, nullptr);
}

TYPED_TEST(StretchTileThreads, BitIdenticalToSerialAtEveryLimit) {
  using P = typename TypeParam::PixelType;
  // The bands of the tiles go to the workers however little work they hold.
  kelm::testing_threads::HandOutEveryBatch handOut;
  TypeParam src;
  ASSERT_TRUE(src.Resize(700, 530));
  Noise(src, 31);
  src.SetTileColor(2, 1, StretchMake(static_cast<P*>(nullptr), 5, true));
  TypeParam serial;
  ASSERT_TRUE(serial.Resize(389, 301));
  const P mark = StretchMake(static_cast<P*>(nullptr), 77, true);
  serial.SetTileColor(0, 0, mark);
  // A rectangle that starts and ends inside tiles.
  Stretch(&serial, &src, 40, 10, 300, 250, STRETCH_AREA_COVER, nullptr);
  for (int limit : {1, 2, 16}) {
    ThreadLimit guard(limit);
    TypeParam par;
    ASSERT_TRUE(par.Resize(389, 301));
    par.SetTileColor(0, 0, mark);
    EXPECT_TRUE(StretchParallel(&par, &src, 40, 10, 300, 250, STRETCH_AREA_COVER));
    for (int y = 0; y < 301; ++y) {
      for (int x = 0; x < 389; ++x) {
        ASSERT_EQ(Bits(par.PixelGet(x, y)), Bits(serial.PixelGet(x, y)))
            << "limit " << limit << " at " << x << "," << y;
      }
    }
    // Nothing outside the rectangle was written, even in the tiles it allocated.
    EXPECT_EQ(Bits(par.PixelGet(39, 10)), Bits(mark));
    EXPECT_EQ(Bits(par.PixelGet(40, 9)), Bits(mark));
    EXPECT_EQ(Bits(par.PixelGet(40, 10)), Bits(serial.PixelGet(40, 10)));
    EXPECT_EQ(par.PixelGet(340, 260), P{});
  }
}

TYPED_TEST(StretchTileThreads, OtherKindsSampleNearest) {
  TypeParam src;
  ASSERT_TRUE(src.Resize(300, 200));
  Noise(src, 41);
  TypeParam a, b;
  ASSERT_TRUE(a.Resize(170, 90));
  ASSERT_TRUE(b.Resize(170, 90));
  EXPECT_TRUE(StretchParallel(&a, &src, 0, 0, 170, 90, STRETCH_NEAREST));
  Stretch(&b, &src, 0, 0, 170, 90, STRETCH_NEAREST, nullptr);
  for (int y = 0; y < 90; ++y) {
    for (int x = 0; x < 170; ++x) ASSERT_EQ(Bits(a.PixelGet(x, y)), Bits(b.PixelGet(x, y)));
  }
  // Kinds 1 and 2 sample nearest with the corner steps, centred by half a step.
  EXPECT_TRUE(StretchParallel(&a, &src, 0, 0, 170, 90, STRETCH_BILINEAR));
  const int64_t sx = int64_t(299.0 / 169.0 * 65536.0), sy = int64_t(199.0 / 89.0 * 65536.0);
  for (int y = 0; y < 90; ++y) {
    for (int x = 0; x < 170; ++x) {
      ASSERT_EQ(Bits(a.PixelGet(x, y)), Bits(src.PixelGet(int((sx / 2 + x * sx) >> 16),
                                                          int((y * sy + sy / 2) >> 16))));
    }
  }
}

}  // namespace
}  // namespace kelm
