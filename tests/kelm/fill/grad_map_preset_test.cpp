// The ready-made gradient maps: every builder gives a closed map equal to its default, with its
// kind, spread, repeat and anchors; worked tables of the foreground ramps, stripes and pastel
// bands; the random maps ordered by luminance over many seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "kelm/base/random.h"
#include "kelm/fill/grad_map_preset.h"
#include "kelm/fill/grad_map_table.h"
#include "kelm/image/pixel_convert.h"

namespace {

using namespace kelm;
using M = CGradMapMaker;
using P = CGradMapPreset;

TBpp32 MapPresetW(uint32_t v) { return TBpp32::FromValue(v); }

// One row of expectations for a builder. The words are what the anchors store, so for fore and bg
// anchors they are the fixed 0xFF000000, not the colour that Make will paint.
struct Builder {
  const char* what;
  std::function<M(const std::wstring&)> build;
  TGradType type;
  TGradSpread spread;
  int repeat;
  int anchors;
  M::ColorType firstType;
  // A firstWord of 0 switches off both word checks; Random uses it because its colours depend on
  // the generator.
  uint32_t firstWord, lastWord;  // after closing
};

// The table is built on the first call and then shared by reference, so the tests must not depend
// on changing it.
const std::vector<Builder>& Builders() {
  static const std::vector<Builder> builders = {
      {"ForeBG", P::ForeBG, GRAD_LINEAR, GRAD_PAD, 1, 2, M::fore, 0xFF000000, 0xFF000000},
      {"ForeBG2", P::ForeBG2, GRAD_LINEAR, GRAD_PAD, 1, 2, M::fore, 0xFF000000, 0xFF000000},
      {"BGFore", P::BGFore, GRAD_LINEAR, GRAD_PAD, 1, 2, M::bg, 0xFF000000, 0xFF000000},
      {"BGFore2", P::BGFore2, GRAD_LINEAR, GRAD_PAD, 1, 2, M::bg, 0xFF000000, 0xFF000000},
      {"ForeTrans", P::ForeTrans, GRAD_LINEAR, GRAD_PAD, 1, 2, M::fore, 0xFF000000, 0xFF000000},
      {"BarberPole", P::BarberPole, GRAD_LINEAR, GRAD_REPEAT, 1, 5, M::spec, 0xFFE00000,
       0xFFFFFFFF},
      {"BarberPole2", P::BarberPole2, GRAD_LINEAR, GRAD_REPEAT, 1, 5, M::spec, 0xFFE00000,
       0xFFFFFFFF},
      {"Stripe", P::Stripe, GRAD_LINEAR, GRAD_REPEAT, 1, 3, M::fore, 0xFF000000, 0xFF000000},
      {"Stripe2", P::Stripe2, GRAD_LINEAR, GRAD_REPEAT, 1, 3, M::fore, 0xFF000000, 0xFF000000},
      {"Stripe3", P::Stripe3, GRAD_LINEAR, GRAD_REPEAT, 1, 3, M::fore, 0xFF000000, 0xFF000000},
      {"Stripe4", P::Stripe4, GRAD_LINEAR, GRAD_REPEAT, 1, 3, M::fore, 0xFF000000, 0xFF000000},
      {"StripeB", P::StripeB, GRAD_LINEAR, GRAD_REPEAT, 1, 3, M::fore, 0xFF000000, 0xFF000000},
      {"StripeB2", P::StripeB2, GRAD_LINEAR, GRAD_REPEAT, 1, 3, M::fore, 0xFF000000, 0xFF000000},
      {"StripeB3", P::StripeB3, GRAD_LINEAR, GRAD_REPEAT, 1, 3, M::fore, 0xFF000000, 0xFF000000},
      {"StripeB4", P::StripeB4, GRAD_LINEAR, GRAD_REPEAT, 1, 3, M::fore, 0xFF000000, 0xFF000000},
      {"Spectrum", P::Spectrum, GRAD_LINEAR, GRAD_PAD, 1, 6, M::spec, 0xFFFF00FF, 0xFFFF0000},
      {"Spectrum2", P::Spectrum2, GRAD_LINEAR, GRAD_REPEAT, 1, 7, M::spec, 0xFFFF00FF, 0xFFFF0000},
      {"Linear3",
       [](const std::wstring& n) {
         // Linear3 also needs three colours, so the lambda fixes them to fit the one-argument
         // signature. The first and last reappear as the row's expected words.
         return P::Linear3(n, MapPresetW(0xFF492A05), MapPresetW(0xFF5EA98C),
                           MapPresetW(0xFFCCFBF2));
       },
       GRAD_LINEAR, GRAD_PAD, 1, 3, M::spec, 0xFF492A05, 0xFFCCFBF2},
      {"TransForeTrans", P::TransForeTrans, GRAD_LINEAR, GRAD_PAD, 1, 3, M::fore, 0xFF000000,
       0xFF000000},
      {"TransForeTrans2", P::TransForeTrans2, GRAD_LINEAR, GRAD_PAD, 1, 3, M::fore, 0xFF000000,
       0xFF000000},
      {"Sky", P::Sky, GRAD_LINEAR, GRAD_PAD, 1, 3, M::spec, 0xFF0298E8, 0xFFB3E3FB},
      {"Sky2", P::Sky2, GRAD_LINEAR, GRAD_PAD, 1, 5, M::spec, 0xFFF1D5E6, 0xFF736DB0},
      {"Sky3", P::Sky3, GRAD_LINEAR, GRAD_PAD, 1, 5, M::spec, 0xFF7FA0B3, 0xFF91A6A9},
      {"Sky4", P::Sky4, GRAD_LINEAR, GRAD_PAD, 1, 5, M::spec, 0xFF9AA5AE, 0xFFAF9F90},
      {"Sky5", P::Sky5, GRAD_LINEAR, GRAD_PAD, 1, 6, M::spec, 0xFFBEC9CB, 0xFFE48C4C},
      {"Sky6", P::Sky6, GRAD_LINEAR, GRAD_PAD, 1, 5, M::spec, 0xFF191E29, 0xFF6C7065},
      {"Sky7", P::Sky7, GRAD_LINEAR, GRAD_PAD, 1, 3, M::spec, 0xFFFF6E7F, 0xFF762BFD},
      {"PastelStripe", P::PastelStripe, GRAD_LINEAR, GRAD_REPEAT, 1, 5, M::spec, 0xFFC8A6D8,
       0xFFFFE70F},
      {"PastelStripe2", P::PastelStripe2, GRAD_RADIAL, GRAD_REPEAT, 1, 5, M::spec, 0xFFC8A6D8,
       0xFFFFE70F},
      {"PastelStripe3", P::PastelStripe3, GRAD_CONIC, GRAD_REPEAT, 10, 5, M::spec, 0xFFC8A6D8,
       0xFFFFE70F},
      {"PastelStripe4", P::PastelStripe4, GRAD_CONIC, GRAD_REPEAT, 5, 5, M::spec, 0xFFC8A6D8,
       0xFFC8A6D8},
      {"Random", P::Random, GRAD_LINEAR, GRAD_PAD, 1, 3, M::spec, 0, 0},
  };
  return builders;
}

TEST(GradMapPreset, EveryBuilderGivesAClosedSavedMap) {
  // Ties the table to its size: adding or dropping a row means changing this number too.
  ASSERT_EQ(Builders().size(), 32u);
  for (const Builder& b : Builders()) {
    const M m = b.build(L"Name \U0001F3A8");
    EXPECT_EQ(m.GetName(), L"Name \U0001F3A8") << b.what;
    EXPECT_EQ(m.GetType(), b.type) << b.what;
    EXPECT_EQ(m.GetSpread(), b.spread) << b.what;
    EXPECT_EQ(m.GetRepeat(), b.repeat) << b.what;
    EXPECT_TRUE(m.GetAA()) << b.what;
    EXPECT_EQ(m.GetHue(), 0) << b.what;
    // Must stop the test on a mismatch, because the lines below dereference the anchor at
    // b.anchors - 1.
    ASSERT_EQ(m.AnchorNum(), b.anchors) << b.what;
    EXPECT_EQ(m.GetAnchor(0)->position, 0.0) << b.what;
    EXPECT_EQ(m.GetAnchor(b.anchors - 1)->position, 1.0) << b.what;
    EXPECT_EQ(m.GetAnchor(0)->colorType, b.firstType) << b.what;
    if (b.firstWord != 0) {
      EXPECT_EQ(m.GetAnchor(0)->color.Value(), b.firstWord) << b.what;
      EXPECT_EQ(m.GetAnchor(b.anchors - 1)->color.Value(), b.lastWord) << b.what;
    }
    for (int i = 0; i < m.AnchorNum(); ++i) {
      const M::Anchor& a = *m.GetAnchor(i);
      EXPECT_TRUE(a.colorType == M::fore || a.colorType == M::bg || a.colorType == M::spec);
      if (a.colorType != M::spec) {
        EXPECT_EQ(a.color.Value(), 0xFF000000u) << b.what << i;
      }
      // Strictly increasing, so two anchors at one position would fail. The first anchor has no
      // predecessor to compare with.
      if (i > 0) {
        EXPECT_LT(m.GetAnchor(i - 1)->position, a.position) << b.what << i;
      }
    }
    EXPECT_TRUE(m.HasDefault()) << b.what;
    // Holds only if the builder saved its default after its last edit. With no change pending,
    // both buttons must be off even though a default exists.
    EXPECT_FALSE(m.Changed()) << b.what;
    EXPECT_FALSE(m.RevertButtonEnabled()) << b.what;
    EXPECT_FALSE(m.DefaultButtonEnabled()) << b.what;
    CGradMap<TBpp32> t;
    CGradMap<TBpp64> t16;
    m.Make(&t, MapPresetW(0xFF102030), MapPresetW(0xFFF0E0D0));
    m.Make(&t16, MapPresetW(0xFF102030), MapPresetW(0xFFF0E0D0));
    EXPECT_EQ(t.colors.size(), 65536u) << b.what;
    EXPECT_EQ(t16.colors.size(), 65536u) << b.what;
  }
}

TEST(GradMapPreset, PositionsAreTheNearestDoubles) {
  // The temporary map lives until the end of the full expression, so the pointer into it may be
  // used here but not stored for later.
  EXPECT_EQ(P::Stripe2(L"").GetAnchor(1)->position, 0.34);
  EXPECT_EQ(P::Stripe4(L"").GetAnchor(1)->position, 0.1);
  EXPECT_EQ(P::StripeB3(L"").GetAnchor(1)->position, 0.25);
  EXPECT_EQ(P::Sky5(L"").GetAnchor(4)->position, 0.875);
  const M spectrum = P::Spectrum(L""), spectrum2 = P::Spectrum2(L"");
  // Six anchors leave five steps of 0.2, with inner indices 1 to 4. The product matters in an
  // exact comparison: 3 * 0.2 is not the same double as 0.6.
  for (int k = 1; k < 5; ++k) EXPECT_EQ(spectrum.GetAnchor(k)->position, k * 0.2) << k;
  // Seven anchors leave six steps, so the inner indices run from 1 to 5.
  for (int k = 1; k < 6; ++k) EXPECT_EQ(spectrum2.GetAnchor(k)->position, k * (1.0 / 6)) << k;
  // The middle of StripeB is transparent foreground; of BarberPole2 transparent white.
  EXPECT_EQ(P::StripeB2(L"").GetAnchor(1)->alpha, 0.0);
  EXPECT_EQ(P::BarberPole2(L"").GetAnchor(1)->alpha, 0.0);
  EXPECT_EQ(P::BarberPole(L"").GetAnchor(1)->alpha, 1.0);
  EXPECT_EQ(P::PastelStripe4(L"").GetAnchor(2)->interp, M::quint);
  EXPECT_EQ(P::ForeBG2(L"").GetAnchor(1)->interp, M::smooth50);
}

TEST(GradMapPreset, WorkedTables) {
  const TBpp32 black = MapPresetW(0xFF000000), white = MapPresetW(0xFFFFFFFF),
               fore = MapPresetW(0xFF3366CC);
  CGradMap<TBpp32> t;

  // ForeBG with black and white: the black-to-white ramp, ending at 254.
  P::ForeBG(L"").Make(&t, black, white);
  // The level is rounded down: entry 1000 gives 255000 / 65535 = 3, so 0xFF030303. Multiplying by
  // 0x010101 copies a level of at most 255 into the three colour bytes without a carry.
  for (int i : {0, 1000, 32767, 65534}) {
    EXPECT_EQ(t.colors[size_t(i)].Value(), 0xFF000000u | 0x010101u * uint32_t(255 * i / 65535));
  }
  EXPECT_EQ(t.colors[65535].Value(), 0xFFFEFEFEu);

  // ForeTrans: the fore colour throughout, alpha falling from 255 to 1.
  P::ForeTrans(L"").Make(&t, fore, white);
  for (int i = 0; i < 65536; ++i) {
    ASSERT_EQ(t.colors[size_t(i)].Value() & 0xFFFFFFu, 0x3366CCu) << i;
    // The last entry repeats entry 65534, hence the min: 255 * 65534 / 65535 is 254 and alpha ends
    // at 1, whereas 65535 itself would give 0. Entry 257 is the first to drop, to 254.
    ASSERT_EQ(t.colors[size_t(i)].a, 255 - 255 * std::min(i, 65534) / 65535) << i;
  }
  EXPECT_EQ(t.colors[0].a, 255);
  EXPECT_EQ(t.colors[65534].a, 1);
  EXPECT_EQ(t.colors[65535].a, 1);

  // Stripe: fore up to 32766, bg from 32767, all opaque.
  P::Stripe(L"").Make(&t, fore, white);
  // ASSERT ends the test at the first wrong entry instead of reporting thousands of them.
  for (int i = 0; i < 65536; ++i) {
    ASSERT_EQ(t.colors[size_t(i)], i < 32767 ? fore : white) << i;
  }
  // StripeB: a transparent band of the fore colour instead.
  P::StripeB(L"").Make(&t, fore, white);
  // Alpha 0 comes from the anchor, while the colour bytes stay those of the foreground; they are
  // not cleared to black.
  EXPECT_EQ(t.colors[40000].Value(), 0x003366CCu);

  // PastelStripe3: ten repeats of the four bands. Period p covers p * 6553 .. + 6552; inside it
  // entry k shows copy[10 k], whose bands change at 16383, 32767 and 49151.
  P::PastelStripe3(L"").Make(&t, black, white);
  const uint32_t bands[4] = {0xFFC8A6D8, 0xFFFF51B8, 0xFF6AD6FF, 0xFFFFE70F};
  // Ten periods of 6553 entries cover 0 to 65529. The six entries left over belong to no full
  // period, so the last one is checked separately after the loop.
  for (int p = 0; p < 10; ++p) {
    for (int k : {0, 1638, 1639, 3276, 3277, 4915, 4916, 6552}) {
      // Adds up the boundaries passed. The values of k sit on both sides of each: 1638 gives
      // 16380, still band 0, and 1639 gives 16390, band 1; likewise 3276 and 3277, 4915 and 4916.
      const int band = (10 * k >= 16383) + (10 * k >= 32767) + (10 * k >= 49151);
      EXPECT_EQ(t.colors[size_t(p * 6553 + k)].Value(), bands[band]) << p << " " << k;
    }
  }
  EXPECT_EQ(t.colors[65535].Value(), 0xFFFFE70Fu);

  // Spectrum2 repeats magenta at both ends of its flat bands; the closing copy is not visible.
  P::Spectrum2(L"").Make(&t, black, white);
  EXPECT_EQ(t.colors[0].Value(), 0xFFFF00FFu);
  EXPECT_EQ(t.colors[65535].Value(), 0xFFFF0000u);
}

TEST(GradMapPreset, RandomIsOrderedByLuminanceOverManySeeds) {
  for (uint64_t seed = 0; seed < 1000; ++seed) {
    NRandSeed(seed);
    const M m = P::Random(L"r");
    // Seeding again with the same value replays the sequence, so the draws below match those
    // inside Random. This relies on Random taking its three colours first and in this order; an
    // extra draw before or between them would break the comparison.
    NRandSeed(seed);
    // A braced list evaluates its elements from left to right, so drawn holds the colours in
    // drawing order. Arguments of an ordinary function call would give no such guarantee.
    std::vector<uint32_t> drawn = {Bpp32Random().Value(), Bpp32Random().Value(),
                                   Bpp32Random().Value()};
    ASSERT_EQ(m.AnchorNum(), 3);
    std::vector<uint32_t> got;
    for (int i = 0; i < 3; ++i) {
      const M::Anchor& a = *m.GetAnchor(i);
      ASSERT_EQ(a.colorType, M::spec);
      ASSERT_EQ(a.color.a, 255) << seed;
      // 0, 0.5 and 1 are exact in binary, so plain equality is enough.
      ASSERT_EQ(a.position, i * 0.5);
      got.push_back(a.color.Value());
    }
    // Not strict, since two drawn colours may have equal luminance.
    ASSERT_LE(ARGB2Y(MapPresetW(got[0])), ARGB2Y(MapPresetW(got[1]))) << seed;
    ASSERT_LE(ARGB2Y(MapPresetW(got[1])), ARGB2Y(MapPresetW(got[2]))) << seed;
    // The same three colours that were drawn; equal luminances keep their drawing order.
    std::vector<uint32_t> sorted = drawn;
    // Stability matters for ties: a plain sort could swap two colours of equal luminance and the
    // exact comparison below would then fail for some seeds.
    std::stable_sort(sorted.begin(), sorted.end(), [](uint32_t a, uint32_t b) {
      return ARGB2Y(MapPresetW(a)) < ARGB2Y(MapPresetW(b));
    });
    ASSERT_EQ(got, sorted) << seed;
  }
}

}  // namespace
