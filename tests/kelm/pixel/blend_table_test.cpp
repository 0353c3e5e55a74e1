/*
 * Compares the blend tables with worked entries and long double formulas, then pins down the pixel
 * helpers that average, mix, composite, blend and fill. The tables come from the process-wide
 * instance returned by BlendTable(), which these tests only read, and from a private CBlendTable
 * whose gamma is changed. The gamma averages take a to-linear and a from-linear table as
 * arguments, so their expected values are looked up in those same tables. Many expected numbers
 * depend on integer division rounding down, so a helper that rounds to nearest would miss them by
 * one.
 */
#include "kelm/pixel/blend_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using kelm::TBpp16;
using kelm::TBpp32;
using kelm::TBpp64;
using kelm::TBpp8;

// Entries are floored, not rounded: sqrtTable[64] is sqrt(64 / 255) · 255, about 127.7, stored as
// 127, and toLinear8[128] is about 73.7, stored as 73. Small inputs can therefore drop to 0, as
// toLinear8[5] does at about 0.2.
TEST(BlendTable, WorkedEntries) {
  const kelm::CBlendTable* t = kelm::BlendTable();
  struct Entry {
    const uint8_t* table;
    int index, want;
  };
  const Entry cases[] = {
      {t->sqrtTable, 0, 0},     {t->sqrtTable, 64, 127},   {t->sqrtTable, 128, 180},
      {t->sqrtTable, 255, 255}, {t->toLinear8, 1, 0},      {t->toLinear8, 5, 0},
      {t->toLinear8, 64, 21},   {t->toLinear8, 128, 73},   {t->toLinear8, 254, 253},
      {t->toLinear8, 255, 255}, {t->fromLinear8, 1, 11},   {t->fromLinear8, 128, 173},
      {t->fromLinear8, 255, 255}, {t->fromLinear8, 0, 0},
  };
  for (const Entry& e : cases) EXPECT_EQ(e.table[e.index], e.want) << "index " << e.index;
  EXPECT_EQ(t->toLinear16[32768], 18820u);
  EXPECT_EQ(t->fromLinear16[32768], 44590u);
  EXPECT_EQ(t->toLinear16[0], 0u);
  EXPECT_EQ(t->toLinear16[65535], 65535u);
  EXPECT_EQ(t->fromLinear16[65535], 65535u);
}

// The whole tables against the formulas, computed independently in long double; an entry may
// differ only where the double-precision product lands within rounding of an integer.
TEST(BlendTable, AllEntriesFollowTheFormulas) {
  const kelm::CBlendTable* t = kelm::BlendTable();
  // A mismatch with the floor is accepted only when the exact value lies within 1e-9 of an
  // integer, where double and long double can fall on opposite sides. At index 255 the exact value
  // is 255 itself, so a tiny error below it would floor to 254.
  auto check = [](uint64_t got, long double exact, int index) {
    const long double fl = std::floor(exact);
    if (got != uint64_t(fl)) {
      EXPECT_LT(std::fabs(exact - std::nearbyint(exact)), 1e-9L) << "index " << index;
    }
  };
  for (int i = 0; i < 256; ++i) {
    check(t->sqrtTable[i], std::sqrt(i / 255.0L) * 255.0L, i);
    check(t->toLinear8[i], std::pow(i / 255.0L, 1.8L) * 255.0L, i);
    check(t->fromLinear8[i], std::pow(i / 255.0L, 1.0L / 1.8L) * 255.0L, i);
  }
  // Steps of 7 end at index 65534, so entry 65535 is left to WorkedEntries.
  for (int j = 0; j < 65536; j += 7) {
    check(t->toLinear16[j], std::pow(j / 65535.0L, 1.8L) * 65535.0L, j);
    check(t->fromLinear16[j], std::pow(j / 65535.0L, 1.0L / 1.8L) * 65535.0L, j);
  }
}

// One table for the process; first use from many threads at once still builds it once.
TEST(BlendTableThreads, BuiltOnceUnderConcurrentFirstUse) {
  // Sized before the threads start, so each thread writes an element of its own and the vector
  // never reallocates under them.
  std::vector<const kelm::CBlendTable*> seen(8);
  std::vector<std::thread> threads;
  // The index is captured by value because the loop variable changes while the threads run.
  for (int i = 0; i < 8; ++i) threads.emplace_back([&seen, i] { seen[i] = kelm::BlendTable(); });
  // The joins must come before the reads of seen below; they make the threads' writes visible
  // here.
  for (auto& th : threads) th.join();
  for (const auto* p : seen) EXPECT_EQ(p, kelm::BlendTable());
}

// Gamma 1 turns the to-linear and from-linear tables into identities, in 8 and 16 bits alike. The
// square root table does not depend on gamma, and the shared instance must keep its own entries,
// hence the last check for 21.
TEST(BlendTable, PrivateInstanceCanChangeGamma) {
  kelm::CBlendTable t;
  t.SetGamma(1.0);
  for (int i : {0, 1, 77, 255}) EXPECT_EQ(t.toLinear8[i], i);
  EXPECT_EQ(t.fromLinear16[12345], 12345u);
  EXPECT_EQ(t.sqrtTable[64], 127);  // untouched
  EXPECT_EQ(kelm::BlendTable()->toLinear8[64], 21);
}

// ---- 2x2 averages ----

TEST(Average2x2, EightBitChannels) {
  struct Case {
    // The four pixels run left to right, then top to bottom. Braces list the channels as b, g, r,
    // a.
    TBpp32 p[4];
    TBpp32 want;
  };
  const Case cases[] = {
      // Transparent: 0 whatever the colours.
      {{{9, 9, 9, 0}, {200, 1, 5, 0}, {3, 3, 3, 0}, {255, 255, 255, 0}}, {0, 0, 0, 0}},
      // Opaque: plain floor mean, alpha 255.
      {{{0, 10, 255, 255}, {1, 10, 255, 255}, {1, 11, 254, 255}, {1, 11, 254, 255}},
       {0, 10, 254, 255}},
      // One opaque white and three transparent: white, alpha 63.
      {{{255, 255, 255, 255}, {0, 0, 0, 0}, {9, 9, 9, 0}, {0, 0, 0, 0}}, {255, 255, 255, 63}},
      // Weighted: (100·200 + 200·100) / 300 = 133, alpha 75.
      {{{100, 0, 0, 200}, {200, 0, 0, 100}, {0, 0, 0, 0}, {0, 0, 0, 0}}, {133, 0, 0, 75}},
  };
  for (const Case& c : cases) {
    // Laid out as a 2x2 block inside a row of stride 3.
    const TBpp32 img[6] = {c.p[0], c.p[1], {}, c.p[2], c.p[3], {}};
    // The stride counts pixels: with 3 the block is img[0], img[1], img[3] and img[4]. The empty
    // pixels at 2 and 5 would change the result if the stride were ignored.
    EXPECT_EQ(kelm::PixelGetAverage2x2(img, 3), c.want);
  }
}

TEST(Average2x2, SixteenBitChannelsQuarterTheWeights) {
  // Alphas 1, 1, 1, 65535: alpha 16384, weights 0, 0, 0, 16383.
  const TBpp64 a[4] = {{65535, 0, 0, 1}, {65535, 0, 0, 1}, {65535, 0, 0, 1}, {40000, 65535, 0, 65535}};
  // Each weight is alpha / 4, so the three pixels of alpha 1 add nothing even though their b is
  // 65535. The divisor is the mean alpha 65538 / 4 = 16384, one more than the surviving weight,
  // which pulls b from 40000 down to 39997.
  const TBpp64 r = kelm::PixelGetAverage2x2(a, 2);
  EXPECT_EQ(r.a, 16384);
  EXPECT_EQ(r.b, 40000ull * 16383 / 16384);
  EXPECT_EQ(r.g, 65535ull * 16383 / 16384);
  const TBpp64 opaque[4] = {{1, 2, 3, 65535}, {2, 2, 3, 65535}, {2, 2, 3, 65535}, {2, 3, 3, 65535}};
  // An opaque block has to give the plain mean. Quartered weights would turn r into 12 · 16383 /
  // 65535 = 2 instead of 3.
  EXPECT_EQ(kelm::PixelGetAverage2x2(opaque, 2), (TBpp64{1, 2, 3, 65535}));
  const TBpp64 clear[4] = {{1, 2, 3, 0}, {2, 2, 3, 0}, {2, 2, 3, 0}, {2, 3, 3, 0}};
  EXPECT_EQ(kelm::PixelGetAverage2x2(clear, 2), TBpp64{});
  // Alphas summing to 1..3 give alpha 0 and hence 0.
  const TBpp64 faint[4] = {{1, 2, 3, 1}, {2, 2, 3, 1}, {2, 2, 3, 1}, {2, 3, 3, 0}};
  // The mean alpha is also the divisor, so the 3 / 4 = 0 here must be caught before any division.
  EXPECT_EQ(kelm::PixelGetAverage2x2(faint, 2), TBpp64{});
}

TEST(Average2x2, SingleChannelAndFast) {
  const TBpp8 g[4] = {{1}, {2}, {2}, {2}};
  // The sum is 7 and 7 / 4 floors to 1. The 16-bit sum below, 262139, no longer fits 16 bits and
  // floors to 65534.
  EXPECT_EQ(kelm::PixelGetAverage2x2(g, 2).v, 1);
  const TBpp16 h[4] = {{65535}, {65535}, {65535}, {65534}};
  EXPECT_EQ(kelm::PixelGetAverage2x2(h, 2).v, 65534);
  const TBpp32 p[4] = {{255, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
  // The fast form ignores alpha on input and writes full alpha: b is 255 / 4 = 63 although its
  // pixel is transparent.
  EXPECT_EQ(kelm::PixelGetAverage2x2Fast(p, 2), (TBpp32{63, 0, 0, 255}));
  const TBpp64 q[4] = {{65535, 3, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 9}};
  EXPECT_EQ(kelm::PixelGetAverage2x2Fast(q, 2), (TBpp64{16383, 0, 0, 65535}));
}

TEST(Average2x2, GammaThroughTheTables) {
  const kelm::CBlendTable* t = kelm::BlendTable();
  // Opaque black and white: fromLinear[(255 + 255 + 0 + 0) / 4] = fromLinear[127].
  const TBpp32 bw[4] = {{0, 0, 0, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}};
  const TBpp32 r = kelm::PixelGetAverage2x2Gamma(bw, 2, t->toLinear8, t->fromLinear8);
  EXPECT_EQ(r, (TBpp32{t->fromLinear8[127], t->fromLinear8[127], t->fromLinear8[127], 255}));
  // Weighted: one opaque 128 and one half-alpha 255: (73·255 + 255·128) / 383 = 133.
  const TBpp32 w[4] = {{128, 0, 0, 255}, {255, 0, 0, 128}, {0, 0, 0, 0}, {0, 0, 0, 0}};
  const TBpp32 rw = kelm::PixelGetAverage2x2Gamma(w, 2, t->toLinear8, t->fromLinear8);
  EXPECT_EQ(rw.b, t->fromLinear8[(73 * 255 + 255 * 128) / 383]);
  // Alpha is averaged directly and does not pass through the gamma tables: 383 / 4 = 95.
  EXPECT_EQ(rw.a, 383 / 4);
  const TBpp64 bw16[4] = {{0, 0, 0, 65535}, {65535, 0, 0, 65535}, {0, 0, 0, 65535}, {65535, 0, 0, 65535}};
  const TBpp64 r16 = kelm::PixelGetAverage2x2Gamma(bw16, 2, t->toLinear16, t->fromLinear16);
  EXPECT_EQ(r16.b, t->fromLinear16[65535 * 2 / 4]);
  EXPECT_EQ(r16.a, 65535);
  const TBpp64 w16[4] = {{32768, 0, 0, 40000}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
  const TBpp64 rw16 = kelm::PixelGetAverage2x2Gamma(w16, 2, t->toLinear16, t->fromLinear16);
  EXPECT_EQ(rw16.a, 10000);
  // One contributing pixel has weight 40000 / 4 = 10000 and the mean alpha is 10000 too, so its
  // linear value 18820 comes through unchanged.
  EXPECT_EQ(rw16.b, t->fromLinear16[18820 * 10000 / 10000]);
  const TBpp32 clear[4] = {};
  EXPECT_EQ(kelm::PixelGetAverage2x2Gamma(clear, 2, t->toLinear8, t->fromLinear8), TBpp32{});
}

// Colours are weighted by alpha and divided by the alpha sum, while the result's alpha is half
// that sum. For a and b below, b is 255 · 50 / 150 = 85 and alpha is 150 / 2 = 75. Two clear
// pixels have a sum of 0 and must give zero without dividing.
TEST(PixelMix, AlphaWeightedMean) {
  const TBpp32 opaque{10, 20, 30, 255}, clear{200, 200, 200, 0};
  EXPECT_EQ(kelm::PixelMix(&opaque, &clear), (TBpp32{10, 20, 30, 127}));
  EXPECT_EQ(kelm::PixelMix(&clear, &clear), TBpp32{});
  const TBpp32 a{0, 0, 0, 100}, b{255, 0, 0, 50};
  EXPECT_EQ(kelm::PixelMix(&a, &b), (TBpp32{85, 0, 0, 75}));
  const TBpp64 a16{0, 0, 0, 30000}, b16{65535, 0, 0, 10000};
  EXPECT_EQ(kelm::PixelMix(&a16, &b16), (TBpp64{16383, 0, 0, 20000}));
}

// ---- 16-bit composites ----

TEST(FastDA, CoverageCases) {
  const TBpp64 c{1000, 2000, 3000, 40000};
  // Full coverage, non-opaque colour, opaque destination: blends by c.A and keeps 65535.
  TBpp64 d{60000, 60000, 60000, 65535};
  kelm::PixelSetFastDA_Inline(&d, c, 65535);
  const uint64_t a = kelm::Div65535(40000ull * 65535);
  // The effective alpha is 40000, so b moves from 60000 to about 23989.
  EXPECT_EQ(d.b, kelm::Div65535(60000 * (65535 - a) + 1000 * a));
  EXPECT_EQ(d.a, 65535);
  // Transparent destination: c with alpha c.A.
  d = {9, 9, 9, 0};
  kelm::PixelSetFastDA_Inline(&d, c, 65535);
  EXPECT_EQ(d, c);
  // Transparent destination at partial coverage: alpha div65535(c.A·v).
  d = {9, 9, 9, 0};
  kelm::PixelSetFastDA_Inline(&d, c, 32768);
  // The alpha becomes 20000 while the colour is taken unscaled, since nothing lies beneath it to
  // mix with.
  EXPECT_EQ(d.a, kelm::Div65535(40000ull * 32768));
  EXPECT_EQ(d.r, 3000);
  // Opaque colour at full coverage replaces.
  const TBpp64 o{1, 2, 3, 65535};
  d = {9, 9, 9, 100};
  kelm::PixelSetFastDA_Inline(&d, o, 65535);
  EXPECT_EQ(d, o);
  // Partial: channels equal to the colour stay, alpha is the "over" alpha.
  d = {1000, 50000, 0, 30000};
  kelm::PixelSetFastDA_Inline(&d, c, 50000);
  const uint64_t aa = kelm::Div65535(40000ull * 50000);
  // The "over" alpha is a + d - a·d, here about 46548. It starts from the undivided product 40000
  // · 50000, so the fraction already dropped from aa is not lost again.
  const uint64_t n = kelm::Div65535(40000ull * 50000 + 65535ull * 30000 - aa * 30000);
  const uint64_t u = kelm::Div65535((65535 - aa) * 30000);
  EXPECT_EQ(d.b, 1000);
  // The weights u, about 16030, and aa, 30518, add up to about n, which makes this a weighted mean
  // near 18530.
  EXPECT_EQ(d.g, (50000 * u + 2000 * aa) / n);
  EXPECT_EQ(d.a, n);
}

TEST(Above, RaisesAlphaOnly) {
  const TBpp64 s{100, 200, 300, 50000};
  TBpp64 d{0, 0, 0, 0};
  kelm::PixelSetAbove(&d, &s, 1000);
  // On a clear destination the coverage itself becomes the alpha; the source alpha 50000 does not
  // scale it down.
  EXPECT_EQ(d, (TBpp64{100, 200, 300, 1000}));
  const TBpp64 s2{60000, 60000, 60000, 65535};
  kelm::PixelSetAbove(&d, &s2, 800);
  EXPECT_EQ(d.a, 1000);
  EXPECT_GT(d.b, 100);  // the colour still moves toward the source

  TBpp16 v{1000};
  const TBpp16 up{3000}, down{500};
  kelm::PixelSetAbove(&v, &up, 65535);
  // With one channel the value itself may only rise: 3000 replaces 1000, and 500 then leaves it
  // alone.
  EXPECT_EQ(v.v, 3000);
  kelm::PixelSetAbove(&v, &down, 65535);
  EXPECT_EQ(v.v, 3000);
  const TBpp16 full{65535};
  kelm::PixelSetAbove(&v, &full, 32768);
  // The blend lands near 34268. Blending 500 into that at half coverage would give about 17384, so
  // the next call changes nothing.
  EXPECT_EQ(v.v, kelm::Div65535(65535ull * 32768 + 3000ull * 32767));
  kelm::PixelSetAbove(&v, &down, 32768);  // would lower: unchanged
  EXPECT_EQ(v.v, kelm::Div65535(65535ull * 32768 + 3000ull * 32767));
}

TEST(SingleChannel, Blends) {
  TBpp16 d{1000};
  const TBpp16 s{65535};
  kelm::PixelSet(&d, &s, 0);
  EXPECT_EQ(d.v, 1000);
  kelm::PixelSet(&d, &s, 32768);
  // The sum is 2180217880, above the signed int range, so the operands have to be unsigned.
  EXPECT_EQ(d.v, (1000u * 32767 + 65535u * 32768) >> 16);  // divides by 65536
  kelm::PixelSet(&d, &s, 65535);
  // Full opacity must copy the source: the division by 65536 would give 65535 · 65535 >> 16 =
  // 65534.
  EXPECT_EQ(d.v, 65535);

  struct Case8 {
    // The field's type picks the 8-bit overload out of each overloaded name.
    void (*fn)(TBpp8*, const TBpp8*, uint8_t);
    uint8_t d, s, op, want;
  };
  const Case8 cases[] = {
      {kelm::PixelSet, 0, 255, 128, 128},  {kelm::PixelSet, 200, 0, 0, 200},
      {kelm::PixelSet, 10, 20, 255, 20},   {kelm::PixelSetAdd, 200, 100, 255, 255},
      {kelm::PixelSetAdd, 10, 100, 128, 60}, {kelm::PixelSetSub, 10, 100, 255, 0},
      {kelm::PixelSetSub, 200, 100, 128, 150},
  };
  for (const Case8& c : cases) {
    TBpp8 v{c.d};
    const TBpp8 src{c.s};
    c.fn(&v, &src, c.op);
    // Add and subtract scale the source first and then clamp: 200 + 100 stops at 255, 10 - 100 at
    // 0, and 10 + 100 · 128 / 255 gives 60.
    EXPECT_EQ(v.v, c.want) << int(c.d) << " " << int(c.s) << " " << int(c.op);
  }
}

TEST(SingleChannel, FullInk) {
  kelm::TBpp1 b1;
  TBpp8 b8;
  TBpp16 b16;
  TBpp32 b32;
  TBpp64 b64;
  kelm::PixelSetBlack(&b1);
  kelm::PixelSetBlack(&b8);
  kelm::PixelSetBlack(&b16);
  kelm::PixelSetBlack(&b32);
  kelm::PixelSetBlack(&b64);
  EXPECT_EQ(b1.v, 1);
  EXPECT_EQ(b8.v, 255);
  EXPECT_EQ(b16.v, 65535);
  // Black in the colour formats is zero colour with full alpha, and alpha sits in the top bits.
  EXPECT_EQ(b32.Value(), 0xFF000000u);
  EXPECT_EQ(b64.Value(), 0xFFFF000000000000ull);
}

TEST(FillTileLine, WholePixelsOnly) {
  uint8_t row[16];
  // 0xAB marks bytes the fill must not touch.
  auto reset = [&] { std::memset(row, 0xAB, sizeof row); };
  reset();
  // The length is in bytes: 7 bytes hold three 16-bit pixels, low byte first, and the odd seventh
  // byte stays as it was.
  kelm::FillTileLine(row, 7, TBpp16{0x1234});
  for (int i = 0; i < 6; i += 2) {
    EXPECT_EQ(row[i], 0x34);
    EXPECT_EQ(row[i + 1], 0x12);
  }
  EXPECT_EQ(row[6], 0xAB);
  reset();
  kelm::FillTileLine(row, 1, TBpp16{0x1234});
  EXPECT_EQ(row[0], 0xAB);
  reset();
  // A zero pixel clears all 7 bytes, the odd last one included, unlike the fill with 0x1234.
  kelm::FillTileLine(row, 7, TBpp16{0});
  for (int i = 0; i < 7; ++i) EXPECT_EQ(row[i], 0);
  EXPECT_EQ(row[7], 0xAB);
  reset();
  // 11 bytes hold two 32-bit pixels, so writing stops after byte 7.
  kelm::FillTileLine(row, 11, TBpp32::FromValue(0x11223344));
  EXPECT_EQ(row[4], 0x44);
  EXPECT_EQ(row[7], 0x11);
  EXPECT_EQ(row[8], 0xAB);
  reset();
  kelm::FillTileLine(row, 15, TBpp64::FromValue(0x0102030405060708ull));
  EXPECT_EQ(row[7], 0x01);
  EXPECT_EQ(row[8], 0xAB);
  reset();
  // Only the low bit of a 1-bit value counts: 3 fills with 255 and 2 fills with 0.
  kelm::FillTileLine(row, 3, kelm::TBpp1{3});
  EXPECT_EQ(row[2], 255);
  EXPECT_EQ(row[3], 0xAB);
  kelm::FillTileLine(row, 3, kelm::TBpp1{2});
  EXPECT_EQ(row[0], 0);
  kelm::FillTileLine(row, 5, TBpp8{7});
  EXPECT_EQ(row[4], 7);
  EXPECT_EQ(row[5], 0xAB);
  kelm::FillTileLine(row, -4, TBpp8{9});  // nothing for a negative length
  // There was no reset since the 8-bit fill, so 7 is that fill's value.
  EXPECT_EQ(row[0], 7);
}

}  // namespace
