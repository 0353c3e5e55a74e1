/*
 * Pins the pixel helpers to hand-worked values, and checks the luma and the 64-bit sum against
 * plain integer division over random input. C32 and C64 build pixels from one packed number with
 * alpha in the top bits, then red, green and blue, so expected values can be read straight from
 * the hex. The sum classes work as accumulators: Add takes one sample by pointer, and Average
 * divides the totals gathered so far. The random engines start from constant seeds, so a failing
 * run can be repeated.
 */
#include "kelm/image/pixel_convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "kelm/base/random.h"
#include "kelm/image/pixel_sum.h"

namespace kelm {
namespace {

TBpp32 C32(uint32_t v) { return TBpp32::FromValue(v); }
TBpp64 C64(uint64_t v) { return TBpp64::FromValue(v); }

TEST(PixelDepth, WideningAndNarrowing) {
  // Widening repeats the byte in both halves: 200 becomes 200 * 257 = 51400. Narrowing keeps the
  // high byte, so the round trip gives v back.
  for (int v = 0; v < 256; ++v) ASSERT_EQ(Bpp8(Bpp16(TBpp8{uint8_t(v)})).v, v);
  EXPECT_EQ(Bpp16(TBpp8{200}).v, 51400);
  EXPECT_EQ(Bpp8(TBpp16{0x80FF}).v, 0x80);
  EXPECT_EQ(Bpp64(C32(0xFF8001FFu)).Value(), 0xFFFF80800101FFFFull);
  EXPECT_EQ(Bpp32(C64(0xFFFF80800101FFFFull)).Value(), 0xFF8001FFu);
  EXPECT_EQ(Bpp32(C64(0x12FF34FF56FF78FFull)).Value(), 0x12345678u);  // high bytes, no rounding
}

TEST(PixelGrey, LumaOfPrimariesAndAgainstRealDivision) {
  // The weights 19595, 38469 and 7471 add up to 65535, so white gives exactly 255. Results are
  // cut, not rounded: pure green is 255 * 38469 / 65535 = 149.7, expected as 149. Alpha plays no
  // part, as clear white still gives 255.
  struct Case {
    uint32_t c;
    int y;
  } cases[] = {{0xFFFFFFFFu, 255}, {0xFF00FF00u, 149}, {0xFFFF0000u, 76}, {0xFF0000FFu, 29},
               {0xFF000000u, 0},   {0x00FFFFFFu, 255}, {0x12808080u, 128}};
  for (const Case& c : cases) {
    EXPECT_EQ(ARGB2Y(C32(c.c)), c.y) << std::hex << c.c;
    const TBpp32 p = C32(c.c);
    EXPECT_EQ(ARGB2Y(&p), c.y);
  }
  // Truncating luma over random colours, 8 and 16 bits, against plain division.
  std::mt19937 rng(3);
  for (int i = 0; i < 100000; ++i) {
    const TBpp32 c = C32(rng());
    const uint32_t t = 19595u * c.r + 38469u * c.g + 7471u * c.b;
    ASSERT_EQ(ARGB2Y(c), t / 65535);
    const TBpp64 w = C64(uint64_t(rng()) << 32 | rng());
    const uint64_t t64 = 19595ull * w.r + 38469ull * w.g + 7471ull * w.b;
    ASSERT_EQ(ARGB2Y(w), t64 / 65535);
    ASSERT_EQ(ARGB2Y(&w), t64 / 65535);
  }
  EXPECT_EQ(ARGB2Y(C64(0xFFFFFFFFFFFFFFFFull)), 65535);
  EXPECT_EQ(ARGB2Y(Bpp64(C32(0xFF00FF00u))), 38469);
}

TEST(PixelGrey, PlainGreyAndLightness) {
  EXPECT_EQ(ARGB2Y2(C32(0xFF010203u)), 2);
  EXPECT_EQ(ARGB2Y2(C32(0x00FFFFFEu)), 254);  // 764 / 3, alpha ignored
  const TBpp32 p = C32(0xFF0A0B0Du);
  EXPECT_EQ(ARGB2Y2(&p), 11);
  EXPECT_EQ(ARGB2Y2(C64(0xFFFFFFFFFFFFFFFEull)), 65534);  // no 16-bit overflow in the sum
  const TBpp64 w = C64(0x0000000100020004ull);
  EXPECT_EQ(ARGB2Y2(&w), 2);

  // Lightness is the mean of the largest and smallest channels, cut to an integer; the middle one
  // has no effect. For 0x00FE0001 that is (254 + 0) / 2 = 127.
  EXPECT_EQ(ARGB2L(C32(0xFF10FF20u)), (0xFF + 0x10) >> 1);
  EXPECT_EQ(ARGB2L(C32(0x00FE0001u)), 127);
  EXPECT_EQ(ARGB2L(C32(0xFF404040u)), 0x40);
}

TEST(PixelOrder, SwapRedAndBlue) {
  TBpp32 c = C32(0x80112233u);
  RGB2BGR(c);
  EXPECT_EQ(c.Value(), 0x80332211u);
  RGB2BGR(&c);
  EXPECT_EQ(c.Value(), 0x80112233u);
  uint32_t w = 0x00112233u;
  RGB2BGR(&w);
  EXPECT_EQ(w, 0x00332211u);
  // The integer form must also carry a non-zero top byte through, and a second swap must undo the
  // first.
  w = 0xAB112233u;
  RGB2BGR(&w);
  RGB2BGR(&w);
  EXPECT_EQ(w, 0xAB112233u);
}

TEST(PixelDistance, AllFormsOnEdgeCases) {
  // Squared red, green and blue differences are added and alpha is ignored: 3 * 255 * 255 =
  // 195075, though the alphas are 255 apart too.
  EXPECT_EQ(Distance(C32(0xFF000000u), C32(0x00FFFFFFu)), 195075);
  EXPECT_EQ(Distance(C32(0xFF102030u), C32(0x00132010u)), 9 + 0 + 1024);
  EXPECT_EQ(Distance(TBpp8{3}, TBpp8{250}), 247);
  EXPECT_EQ(Distance(TBpp8{250}, TBpp8{3}), 247);
  EXPECT_EQ(Distance(TBpp1{1}, TBpp1{3}), 0);  // only bit 0 counts
  EXPECT_EQ(Distance(TBpp1{2}, TBpp1{1}), 255);
  EXPECT_EQ(Distance(C32(0xFFFFFFFFu), TBpp8{0}), 0);

  // The rows fit a sum of channel differences divided by three, capped at 255 and raised to 1 when
  // the counted channels differ at all. m counts alpha and m3 does not: 0xFF102030 against
  // 0xF0132010 differs by 15, 3, 0 and 32, so m is 50 / 3 = 16 and m3 is 35 / 3 = 11.
  struct Case {
    uint32_t a, b;
    int m, m3;
  } cases[] = {
      {0xFF000000u, 0xFF000000u, 0, 0},     {0xFF000000u, 0xFF000001u, 1, 1},
      {0xFF000000u, 0xFE000000u, 1, 0},     {0xFF000000u, 0x00FFFFFFu, 255, 255},
      {0xFF000000u, 0xFFFFFFFFu, 255, 255}, {0x00000000u, 0x00FFFF00u, 170, 170},
      {0xFF102030u, 0xF0132010u, 16, 11},   {0x80808080u, 0x7F7F7F7Fu, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DistanceM(C32(c.a), C32(c.b)), c.m) << std::hex << c.a << " " << c.b;
    EXPECT_EQ(DistanceM(C32(c.b), C32(c.a)), c.m);
    EXPECT_EQ(DistanceM3(C32(c.a), C32(c.b)), c.m3) << std::hex << c.a << " " << c.b;
  }
  EXPECT_EQ(DistanceM(TBpp8{10}, TBpp8{255}), 245);
  EXPECT_EQ(DistanceM(TBpp1{1}, TBpp1{0}), 255);
  EXPECT_EQ(DistanceM(TBpp1{3}, TBpp1{1}), 0);
}

TEST(PixelFilter, AntiAliasFlagsToFilters) {
  EXPECT_EQ(AA2PGF_BL(true), PGF_Bilinear);
  EXPECT_EQ(AA2PGF_BL(false), PGF_Nearest);
  EXPECT_EQ(AA2PGF_BC(true), PGF_Bicubic);
  EXPECT_EQ(AA2PGF_BC(false), PGF_Nearest);
  // Pins the enumerator's number, so reordering the filters fails here.
  EXPECT_EQ(int(PGF_Bicubic), 2);
}

TEST(PixelColors, RandomColoursTakeRedGreenBlueInDrawOrder) {
  NRandSeed(77);
  // Declarators in one statement are initialised left to right, so these are the draws in order,
  // to be replayed after reseeding.
  const int r = NRand(), g = NRand(), b = NRand();
  const int r2 = NRand(), g2 = NRand(), b2 = NRand();
  NRandSeed(77);
  const TBpp32 c = Bpp32Random();
  EXPECT_EQ(c.r, r & 0xFF);
  EXPECT_EQ(c.g, g & 0xFF);
  EXPECT_EQ(c.b, b & 0xFF);
  EXPECT_EQ(c.a, 255);
  // Continues the same sequence without a new seed, so it also proves that Bpp32Random used
  // exactly three draws and none for alpha. The 16-bit channels take the draws unmasked.
  const TBpp64 w = Bpp64Random();
  EXPECT_EQ(w.r, r2);
  EXPECT_EQ(w.g, g2);
  EXPECT_EQ(w.b, b2);
  EXPECT_EQ(w.a, 65535);

  EXPECT_EQ(UIColorHighlight().Value(), 0xFF80C4F7u);
  EXPECT_EQ(UIColorHighlight2().Value(), 0xFFC8E3F3u);
  EXPECT_EQ(UIColorHighlight3().Value(), 0xFF3399FFu);
}

TEST(PixelSum, EmptyAndTransparentAverageToZero) {
  EXPECT_EQ(CBpp32Sum().Average().Value(), 0u);
  EXPECT_EQ(CBpp64Sum().Average().Value(), 0u);
  EXPECT_EQ(CBpp16Sum().Average().v, 0);
  EXPECT_EQ(CBpp8Sum().Average().v, 0);
  EXPECT_EQ(CBpp1Sum().Average().v, 0);

  CBpp32Sum s32;
  CBpp64Sum s64;
  CBpp8Sum s8;
  CBpp16Sum s16;
  CBpp1Sum s1;
  // Here the sample count is 5 but the alpha total is 0, a different zero divisor from the empty
  // sums above. The white colour of the clear samples must not show in the result.
  const TBpp32 clear32 = C32(0x00FFFFFFu);
  const TBpp64 clear64 = C64(0x0000FFFFFFFFFFFFull);
  const TBpp8 zero8{0};
  const TBpp16 zero16{0};
  const TBpp1 zero1{0};
  for (int i = 0; i < 5; ++i) {
    s32.Add(&clear32);
    s64.Add(&clear64);
    s8.Add(&zero8);
    s16.Add(&zero16);
    s1.Add(&zero1);
  }
  EXPECT_EQ(s32.Average().Value(), 0u);
  EXPECT_EQ(s64.Average().Value(), 0u);
  EXPECT_EQ(s8.Average().v, 0);
  EXPECT_EQ(s16.Average().v, 0);
  EXPECT_EQ(s1.Average().v, 0);
}

TEST(PixelSum, ColourIsAlphaWeightedAlphaIsOverAllSamples) {
  CBpp32Sum s;
  const TBpp32 red = C32(0xFFFF0000u), clear = C32(0x0000FF00u);
  s.Add(&red);
  s.Add(&clear);
  // Red is 255 * 255 / 255 = 255, as the clear sample has no weight and its green vanishes. Alpha
  // is divided by both samples: 255 / 2 = 127, or 0x7F.
  EXPECT_EQ(s.Average().Value(), 0x7FFF0000u);

  // Half-transparent blue counts half as much as opaque white in the colour.
  CBpp32Sum w;
  const TBpp32 white = C32(0xFFFFFFFFu), blue = C32(0x7F0000FFu);
  w.Add(&white);
  w.Add(&blue);
  const TBpp32 avg = w.Average();
  // Only white holds red, yet both alphas divide it: 65025 / 382 = 170.
  EXPECT_EQ(avg.r, 255 * 255 / (255 + 127));
  EXPECT_EQ(avg.b, 255);
  EXPECT_EQ(avg.a, (255 + 127) / 2);

  CBpp64Sum s64;
  const TBpp64 red64 = C64(0xFFFFFFFF00000000ull), clear64 = C64(0x000000000000FFFFull);
  s64.Add(&red64);
  s64.Add(&clear64);
  EXPECT_EQ(s64.Average().Value(), 0x7FFFFFFF00000000ull);
}

TEST(PixelSum, ManyOpaqueSamplesDoNotWrap) {
  // 100,000 opaque 8-bit samples: blue x alpha passes 2^32 after about 66,000.
  CBpp32Sum s32;
  CBpp64Sum s64;
  CBpp16Sum s16;
  CBpp8Sum s8;
  const TBpp32 c32 = C32(0xFFFEFDFCu);
  // At 16 bits a single blue x alpha product is already close to 2^32, so the second sample passes
  // it.
  const TBpp64 c64 = C64(0xFFFFFEFEFDFDFCFCull);
  const TBpp16 v16{0xFFFF};
  const TBpp8 v8{0xFF};
  for (int i = 0; i < 100000; ++i) {
    s32.Add(&c32);
    s64.Add(&c64);
    s16.Add(&v16);
    s8.Add(&v8);
  }
  EXPECT_EQ(s32.Average().Value(), 0xFFFEFDFCu);
  EXPECT_EQ(s64.Average().Value(), 0xFFFFFEFEFDFDFCFCull);
  EXPECT_EQ(s16.Average().v, 0xFFFF);
  EXPECT_EQ(s8.Average().v, 0xFF);

  // Mixed random samples: the averages equal exact integer arithmetic.
  std::mt19937 rng(11);
  CBpp64Sum m;
  // Exact reference totals: 100,000 products of at most 65535 * 65535 stay far below 2^64. Colour
  // is divided by the alpha total, alpha by the sample count.
  uint64_t sb = 0, sa = 0;
  for (int i = 0; i < 100000; ++i) {
    const TBpp64 p = C64(uint64_t(rng()) << 32 | rng());
    m.Add(&p);
    sb += uint64_t(p.b) * p.a;
    sa += p.a;
  }
  EXPECT_EQ(m.Average().b, sb / sa);
  EXPECT_EQ(m.Average().a, sa / 100000);
}

TEST(PixelSum, SingleChannelMeansAndOneBitOr) {
  CBpp8Sum s8;
  CBpp16Sum s16;
  for (int v : {10, 0, 20, 31}) {
    const TBpp8 p{uint8_t(v)};
    const TBpp16 q{uint16_t(v * 1000)};
    s8.Add(&p);
    s16.Add(&q);
  }
  EXPECT_EQ(s8.Average().v, 15);  // 61 / 4, zeros counted
  EXPECT_EQ(s16.Average().v, 15250);

  CBpp1Sum s1;
  const TBpp1 set{1}, clear{0};
  // One set pixel among ten must give 1, where a truncated mean would give 0. It goes in first, so
  // later clear samples must not reset it.
  s1.Add(&set);
  for (int i = 0; i < 9; ++i) s1.Add(&clear);
  EXPECT_EQ(s1.Average().v, 1);
}

}  // namespace
}  // namespace kelm
