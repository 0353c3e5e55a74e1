// Making the lookup tables of a gradient map: worked entries of 32- and 64-bit tables (colour
// sources, alpha, flat segments, the ramp's end, entries below the first anchor, hue, repeat),
// the six curves, the byte tables, and anchors from outside data (positions and opacities out of
// range, tables of the wrong size, ramps without a segment).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "kelm/fill/grad_map_maker.h"
#include "kelm/fill/grad_map_table.h"
#include "tests/kelm/fill/grad_map_test_util.h"

namespace {

using namespace kelm;
using M = CGradMapMaker;

using velmio::testing_grad::A;
using velmio::testing_grad::W;

// Anchors go in exactly as listed, so a case can hand over falling, coinciding or NaN positions. A
// hue of 0 and a repeat of 1 leave the ramp as its anchors give it.
M Maker(const std::vector<M::Anchor>& anchors, int hue = 0, int repeat = 1) {
  M m;
  for (const M::Anchor& a : anchors) m.AddAnchor(a);
  m.SetHue(hue);
  m.SetRepeat(repeat);
  return m;
}

// Both stored words are black, so the white end of this ramp can only come from the bg argument of
// Make, not from the anchor's own word.
const uint32_t kBlack = 0xFF000000u, kMapMakeWhite = 0xFFFFFFFFu;
const std::vector<M::Anchor> kForeToBg = {A(0, M::fore, kBlack, 1), A(1, M::bg, kBlack, 1)};

// One expected table entry: its index in 0..65535 and the whole word, with alpha in the top byte.
struct Entry {
  int index;
  uint32_t word;
};

// Each row builds its own maker and table and checks only the entries where a rule shows: segment
// starts, the last entry before one, the middle and the end.
TEST(GradMapMake, WorkedEntries32) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<M::Anchor> anchors;
    // The two colours given to Make. Only anchors whose source is fore or bg take them up; spec
    // anchors ignore them.
    uint32_t fore, bg;
    int hue, repeat;
    std::vector<Entry> entries;
  };
  // Positions scale by 65535 and truncate: 0.25 starts at entry 16383, 0.5 at 32767, 0.75 at
  // 49151. Channels truncate too: entry 32767 of black to white is 255 * 32767 / 65535 = 127.498,
  // so 0x7F. With alpha falling from 255 to 0 the same entry is 255 - 127 = 128, or 0x80. Repeat 2
  // makes copies of 65535 / 2 = 32767 entries, so entry 16384 reads as 32768 of the plain ramp.
  // Repeat 32 makes copies of 2047, which fill 65504 entries and leave 32 over.
  const Case cases[] = {
      {"black to white ends at 254",
       kForeToBg,
       kBlack,
       kMapMakeWhite,
       0,
       1,
       {{0, 0xFF000000},
        {1, 0xFF000000},
        {257, 0xFF010101},
        {32767, 0xFF7F7F7F},
        {65534, 0xFFFEFEFE},
        {65535, 0xFFFEFEFE}}},
      {"fore and bg give their colour, alpha from the anchor",
       {A(0, M::fore, 0, 0.5), A(1, M::fore, 0, 0.5)},
       0x12345678,
       kMapMakeWhite,
       0,
       1,
       {{0, 0x7F345678}, {40000, 0x7F345678}, {65535, 0x7F345678}}},
      {"spec alpha is own alpha times alpha",
       {A(0, M::spec, 0xC8102030, 0.5), A(1, M::spec, 0xC8102030, 0.5)},
       kBlack,
       kMapMakeWhite,
       0,
       1,
       {{0, 0x64102030}, {65535, 0x64102030}}},
      {"any other source is the stored word",
       {A(0, M::ColorType(7), 0x80112233, 0.1), A(1, M::ColorType(-1), 0x80112233, 0)},
       kBlack,
       kMapMakeWhite,
       0,
       1,
       {{0, 0x80112233}, {65535, 0x80112233}}},
      {"alpha difference is signed and truncated",
       {A(0, M::fore, 0, 1), A(1, M::bg, 0, 0)},
       kBlack,
       kMapMakeWhite,
       0,
       1,
       {{0, 0xFF000000}, {32767, 0x807F7F7F}, {65535, 0x01FEFEFE}}},
      {"a flat segment holds its start colour, alpha included",
       {A(0, M::spec, 0x40102030, 1, M::flat), A(0.5, M::spec, kMapMakeWhite, 1),
        A(1, M::spec, kBlack, 1)},
       kBlack,
       kMapMakeWhite,
       0,
       1,
       {{0, 0x40102030},
        {32766, 0x40102030},
        {32767, 0xFFFFFFFF},
        {65534, 0xFF010101},
        {65535, 0xFF010101}}},
      {"below the first anchor: its stored word",
       {A(0.25, M::fore, 0xFF000000, 1), A(1, M::bg, 0, 1)},
       0xFF123456,
       kMapMakeWhite,
       0,
       1,
       {{0, 0xFF000000}, {16382, 0xFF000000}, {16383, 0xFF123456}}},
      {"hue 180 turns red into cyan",
       {A(0, M::spec, 0xFFFF0000, 1), A(1, M::spec, 0xFFFF0000, 1)},
       kBlack,
       kMapMakeWhite,
       180,
       1,
       {{0, 0xFF00FFFF}, {65535, 0xFF00FFFF}}},
      {"hue leaves alpha alone",
       {A(0, M::spec, 0x80FF0000, 1), A(1, M::spec, 0x80FF0000, 1)},
       kBlack,
       kMapMakeWhite,
       120,
       1,
       {{0, 0x8000FF00}}},
      {"hue leaves greys alone",
       kForeToBg,
       kBlack,
       kMapMakeWhite,
       90,
       1,
       {{0, 0xFF000000}, {32767, 0xFF7F7F7F}, {65535, 0xFFFEFEFE}}},
      {"repeat 2 folds the ramp",
       kForeToBg,
       kBlack,
       kMapMakeWhite,
       0,
       2,
       {{0, 0xFF000000},
        {1, 0xFF000000},
        {16384, 0xFF7F7F7F},
        {32766, 0xFFFEFEFE},
        {32767, 0xFF000000},
        {65533, 0xFFFEFEFE},
        {65534, 0xFFFEFEFE},
        {65535, 0xFFFEFEFE}}},
      {"repeat 32: the last 32 entries keep theirs",
       kForeToBg,
       kBlack,
       kMapMakeWhite,
       0,
       32,
       {{1000, 0xFF7C7C7C},
        {2046, 0xFFFEFEFE},
        {2047, 0xFF000000},
        {3047, 0xFF7C7C7C},
        {65503, 0xFFFEFEFE},
        {65504, 0xFFFEFEFE},
        {65535, 0xFFFEFEFE}}},
      {"no anchor: the grey ramp",
       {},
       kBlack,
       kMapMakeWhite,
       0,
       1,
       {{0, 0xFF000000},
        {257, 0xFF000000},
        {258, 0xFF010101},
        {32768, 0xFF7F7F7F},
        {65535, 0xFFFEFEFE}}},
      {"one anchor: the grey ramp, folded by repeat",
       {A(0.5, M::spec, 0xFF0000FF, 1)},
       kBlack,
       kMapMakeWhite,
       0,
       2,
       {{0, 0xFF000000}, {32766, 0xFFFEFEFE}, {32767, 0xFF000000}}},
      // Outside data: positions and opacities beyond 0..1 are held there, NaN as 0.
      {"positions beyond the ends",
       {A(-0.5, M::fore, 0, 1), A(1.5, M::bg, 0, 1)},
       kBlack,
       kMapMakeWhite,
       0,
       1,
       {{0, 0xFF000000}, {32767, 0xFF7F7F7F}, {65535, 0xFFFEFEFE}}},
      {"NaN position",
       {A(nan, M::fore, 0, 1), A(1, M::bg, 0, 1)},
       kBlack,
       kMapMakeWhite,
       0,
       1,
       {{0, 0xFF000000}, {32767, 0xFF7F7F7F}}},
      {"opacities beyond 0..1",
       {A(0, M::fore, 0, 2.0), A(0.5, M::spec, 0xFF0000FF, 3.0), A(0.75, M::bg, 0, -1),
        A(1, M::bg, 0, nan)},
       kBlack,
       kMapMakeWhite,
       0,
       1,
       {{0, 0xFF000000}, {32767, 0xFF0000FF}, {49151, 0x00FFFFFF}, {65535, 0x00FFFFFF}}},
      // Ramps that were never closed and have no segment of positive length.
      {"all anchors at one place",
       {A(0.5, M::fore, 0xFF000000, 1), A(0.5, M::bg, 0, 1)},
       0xFFFF0000,
       0xFF0000FF,
       0,
       1,
       {{0, 0xFF000000}, {32766, 0xFF000000}, {32767, 0xFF0000FF}, {65535, 0xFF0000FF}}},
      {"positions falling",
       {A(0.75, M::fore, 0xFF000000, 1), A(0.25, M::bg, 0, 0.5)},
       0xFFFF0000,
       0xFF0000FF,
       0,
       1,
       {{49150, 0xFF000000}, {49151, 0x7F0000FF}, {65535, 0x7F0000FF}}},
  };
  for (const Case& c : cases) {
    const M m = Maker(c.anchors, c.hue, c.repeat);
    CGradMap<TBpp32> t;
    m.Make(&t, W(c.fore), W(c.bg));
    // Stops the test here, since the entries below index up to 65535 without a bounds check.
    ASSERT_EQ(t.colors.size(), 65536u) << c.what;
    for (const Entry& e : c.entries) {
      EXPECT_EQ(t.colors[size_t(e.index)].Value(), e.word)
          << c.what << ", entry " << e.index << std::hex << ": "
          << t.colors[size_t(e.index)].Value();
    }
  }
}

// Checks every entry of the plain ramp by formula, then uses those two tables as the reference for
// repeat counts and for tables that already held something.
TEST(GradMapMake, WholeRampsAndRepeatClamp) {
  CGradMap<TBpp32> t8;
  CGradMap<TBpp64> t16;
  const M ramp = Maker(kForeToBg);
  ramp.Make(&t8, W(kBlack), W(kMapMakeWhite));
  ramp.Make(&t16, W(kBlack), W(kMapMakeWhite));
  // Entry 65535 is left out because it repeats entry 65534: the formula would give 255 there,
  // while the table holds 254.
  for (int i = 0; i < 65535; ++i) {
    // The product 0x010101 * v puts v in all three colour bytes; v stays below 256, so no byte
    // carries into the next. At i = 257 the division is exact, 65535 / 65535, and the level steps
    // to 1.
    ASSERT_EQ(t8.colors[size_t(i)].Value(), 0xFF000000u | 0x010101u * uint32_t(255 * i / 65535))
        << i;
    // Sixteen-bit channels have as many steps as the ramp, so each level equals its index.
    ASSERT_EQ(t16.colors[size_t(i)], (TBpp64{uint16_t(i), uint16_t(i), uint16_t(i), 65535})) << i;
  }
  EXPECT_EQ(t16.colors[65535].r, 65534);

  // Repeat counts are held in 1..32.
  const std::vector<uint32_t> plain = [&] {
    // Plain words, so that this table can be compared with what the lambda below returns.
    std::vector<uint32_t> v;
    for (const TBpp32& c : t8.colors) v.push_back(c.Value());
    return v;
  }();
  auto words = [](int repeat) {
    CGradMap<TBpp32> t;
    Maker(kForeToBg, 0, repeat).Make(&t, W(kBlack), W(kMapMakeWhite));
    std::vector<uint32_t> v;
    for (const TBpp32& c : t.colors) v.push_back(c.Value());
    return v;
  };
  EXPECT_EQ(words(0), plain);
  EXPECT_EQ(words(-7), plain);
  // Equality alone would also hold if the limit were lower than 32; the difference between 31 and
  // 32 on the next line shows that 32 itself is reached.
  EXPECT_EQ(words(100), words(32));
  EXPECT_NE(words(31), words(32));

  // A table of any other size is made whole; one made before is made over.
  for (size_t size : {size_t{0}, size_t{10}, size_t{70000}}) {
    CGradMap<TBpp32> other;
    // The filler is a colour the ramp never has, so an entry left over from before would break the
    // comparison, whether the table started empty, short or too long.
    other.colors.assign(size, W(0x12345678));
    ramp.Make(&other, W(kBlack), W(kMapMakeWhite));
    ASSERT_EQ(other.colors.size(), 65536u) << size;
    EXPECT_TRUE(other.colors == t8.colors) << size;
  }
  CGradMap<TBpp64> again = t16;
  // Spec anchors do not read fore and bg, so zeros will do. The table starts as a finished black
  // to white ramp, and its last entry must turn green.
  Maker({A(0, M::spec, 0xFF00FF00, 1), A(1, M::spec, 0xFF00FF00, 1)}).Make(&again, W(0), W(0));
  EXPECT_EQ(again.colors[65535], Bpp64(W(0xFF00FF00)));
}

TEST(GradMapMake, WorkedEntries64) {
  struct Entry64 {
    int index;
    TBpp64 c;
  };
  // Takes channels in reading order r, g, b, a, while TBpp64 is initialised as b, g, r, a.
  auto C = [](int r, int g, int b, int a) {
    return TBpp64{uint16_t(b), uint16_t(g), uint16_t(r), uint16_t(a)};
  };
  struct Case {
    const char* what;
    std::vector<M::Anchor> anchors;
    uint32_t fore;
    int hue;
    std::vector<Entry64> entries;
  };
  // Colour bytes widen by 257: 0x10 becomes 0x1010, and 3 becomes 771. Alpha is worked out at 16
  // bits: opacity 0.5 gives 65535 * 0.5 = 32767, where widening the 8-bit 127 would give 32639.
  // For the spec anchor, 200 * 257 * 0.5 = 25700.
  const Case cases[] = {
      {"fore alpha 0.5", {A(0, M::fore, 0, 0.5), A(1, M::fore, 0, 0.5)}, 0xFF102030, 0,
       {{0, C(0x1010, 0x2020, 0x3030, 32767)}, {65535, C(0x1010, 0x2020, 0x3030, 32767)}}},
      {"spec alpha 200 x 257 x 0.5",
       {A(0, M::spec, 0xC8FF0000, 0.5), A(1, M::spec, 0xC8FF0000, 0.5)}, kBlack, 0,
       {{0, C(65535, 0, 0, 25700)}}},
      {"other source: the widened word",
       {A(0, M::ColorType(3), 0x80010203, 0), A(1, M::ColorType(3), 0x80010203, 0)}, kBlack, 0,
       {{100, C(257, 514, 771, 0x8080)}}},
      {"no hue shift on 64-bit tables",
       {A(0, M::spec, 0xFFFF0000, 1), A(1, M::spec, 0xFFFF0000, 1)}, kBlack, 180,
       {{0, C(65535, 0, 0, 65535)}, {65535, C(65535, 0, 0, 65535)}}},
      {"below the first anchor: its widened word",
       {A(0.5, M::fore, 0x80FFFFFF, 1), A(1, M::bg, 0, 1)}, 0xFF000000, 0,
       {{0, C(65535, 65535, 65535, 0x8080)}, {32767, C(0, 0, 0, 65535)}}},
      {"no anchor: the grey ramp", {}, kBlack, 0,
       {{0, C(0, 0, 0, 65535)}, {32768, C(32767, 32767, 32767, 65535)},
        {65535, C(65534, 65534, 65534, 65535)}}},
  };
  for (const Case& c : cases) {
    CGradMap<TBpp64> t;
    Maker(c.anchors, c.hue).Make(&t, W(c.fore), W(kMapMakeWhite));
    ASSERT_EQ(t.colors.size(), 65536u) << c.what;
    for (const Entry64& e : c.entries) {
      EXPECT_EQ(t.colors[size_t(e.index)], e.c)
          << c.what << ", entry " << e.index << std::hex << ": "
          << t.colors[size_t(e.index)].Value();
    }
  }
}

TEST(GradMapMake, Curves) {
  // Needs no anchors: Interpolate takes the curve from the anchor passed in and rewrites the
  // position in place.
  const M m;
  struct Case {
    M::Interp curve;
    double at25, at75;  // exact binary values
    uint8_t entry1, entry3;
  };
  // The entries are the curve values times 255, truncated: smooth at 0.25 is 3/16 - 1/32 =
  // 0.15625, and 39.84 becomes 39. smooth50 lies halfway between linear and smooth: (0.25 +
  // 0.15625) / 2 = 0.203125, giving 51. A curve value outside the enum, here 9, acts as linear.
  const Case cases[] = {
      {M::flat, 0, 0, 0, 0},
      {M::linear, 0.25, 0.75, 63, 191},
      {M::smooth50, 0.203125, 0.796875, 51, 203},
      {M::smooth, 0.15625, 0.84375, 39, 215},
      {M::cubic, 0.0625, 0.9375, 15, 239},
      {M::quint, 0.015625, 0.984375, 3, 251},
      {M::Interp(9), 0.25, 0.75, 63, 191},
  };
  for (const Case& c : cases) {
    const M::Anchor a = A(0, M::spec, kBlack, 1, c.curve);
    for (double t : {0.0, 0.25, 0.75}) {
      // A fresh copy each time, because the call overwrites it. Every curve maps 0 to 0, and flat
      // maps all three positions to 0.
      double u = t;
      m.Interpolate(a, u);
      EXPECT_EQ(u, t == 0 ? 0 : (t == 0.25 ? c.at25 : c.at75)) << c.curve << " at " << t;
    }
    // A segment of four entries: t = 0.25 at entry 1 and 0.75 at entry 3, shaped by the start
    // anchor's curve, not the end anchor's.
    const M ramp = Maker({a, A(4.5 / 65535, M::spec, kMapMakeWhite, 1, M::flat),
                          A(1, M::spec, kMapMakeWhite, 1, M::flat)});
    // The end anchor at 4.5 / 65535 scales back to about 4.5 and truncates to 4; the extra half
    // keeps a rounding error in the division from landing it on entry 3.
    CGradMap<TBpp32> t;
    ramp.Make(&t, W(0), W(0));
    EXPECT_EQ(t.colors[1].r, c.entry1) << c.curve;
    EXPECT_EQ(t.colors[3].g, c.entry3) << c.curve;
    EXPECT_EQ(t.colors[4].Value(), kMapMakeWhite) << c.curve;
  }
  // The second halves of cubic and quint meet their first halves at 0.5.
  for (M::Interp curve : {M::cubic, M::quint, M::smooth, M::smooth50}) {
    double u = 0.5;
    m.Interpolate(A(0, M::spec, 0, 1, curve), u);
    EXPECT_EQ(u, 0.5) << curve;
  }
}

TEST(GradMapMake, ByteTablesApplyOnlyWhenBothAreGiven) {
  // invert and falling hold the same values; one serves as an output table and the other as an
  // input table.
  std::vector<uint8_t> identity(256), invert(256), half(256), falling(256);
  for (int c = 0; c < 256; ++c) {
    identity[size_t(c)] = uint8_t(c);
    invert[size_t(c)] = uint8_t(255 - c);
    half[size_t(c)] = uint8_t(c / 2);
    falling[size_t(c)] = uint8_t(255 - c);
  }
  const M ramp = Maker(kForeToBg);
  auto make = [&](const uint8_t* in, const uint8_t* out) {
    CGradMap<TBpp32> t;
    ramp.Make(&t, W(kBlack), W(kMapMakeWhite), in, out);
    return t.colors;
  };
  const std::vector<TBpp32> plain = make(nullptr, nullptr);
  EXPECT_TRUE(make(identity.data(), nullptr) == plain);
  // Applied alone, the inverting table would turn the ramp around, so equality shows that a single
  // table is ignored.
  EXPECT_TRUE(make(nullptr, invert.data()) == plain);
  EXPECT_TRUE(make(identity.data(), identity.data()) == plain);

  struct Case {
    const char* what;
    const std::vector<uint8_t>& in;
    const std::vector<uint8_t>& out;
    std::vector<Entry> entries;
  };
  // The half table shows the order of steps. Halving the anchors first gives a ramp from 0 to 127,
  // whose entry 65534 is 126.998, so 0x7E; halving the finished level 254 would give 0x7F. Falling
  // input runs from 255 down: entry 32767 is 255 - 127 = 128. Alpha stays 0xFF under inverting
  // tables, so they act on the colour channels only.
  const Case cases[] = {
      {"output table after interpolation", identity, invert,
       {{0, 0xFFFFFFFF}, {32767, 0xFF808080}, {65535, 0xFF010101}}},
      {"input table before interpolation", half, identity,
       {{0, 0xFF000000}, {32767, 0xFF3F3F3F}, {65534, 0xFF7E7E7E}}},
      {"falling input: signed difference truncated toward zero", falling, identity,
       {{0, 0xFFFFFFFF}, {32767, 0xFF808080}, {65535, 0xFF010101}}},
  };
  for (const Case& c : cases) {
    const std::vector<TBpp32> t = make(c.in.data(), c.out.data());
    for (const Entry& e : c.entries) {
      EXPECT_EQ(t[size_t(e.index)].Value(), e.word) << c.what << ", entry " << e.index;
    }
  }

  // 16-bit tables: 65536 entries, only the low 16 bits of an output entry count.
  std::vector<uint64_t> in16(65536), out16(65536);
  for (uint64_t c = 0; c < 65536; ++c) {
    in16[c] = c;
    // The marker sits wholly above bit 15, so it cannot alter the inverted value, and it must not
    // show up in the 16-bit channels.
    out16[c] = (65535 - c) | 0xABCD0000ull;
  }
  CGradMap<TBpp64> t;
  ramp.Make(&t, W(kBlack), W(kMapMakeWhite), in16.data(), out16.data());
  // With the identity as input, the level before the output table is the index itself, so each
  // result is 65535 - i.
  for (int i : {0, 1, 300, 65534}) {
    EXPECT_EQ(t.colors[size_t(i)].g, 65535 - i) << i;
    EXPECT_EQ(t.colors[size_t(i)].a, 65535) << i;
  }
  CGradMap<TBpp64> alone;
  // The 64-bit path has the same rule: without an output table the plain ramp remains, and entry
  // 300 holds 300.
  ramp.Make(&alone, W(kBlack), W(kMapMakeWhite), in16.data(), nullptr);
  EXPECT_EQ(alone.colors[300].g, 300);
}

}  // namespace
