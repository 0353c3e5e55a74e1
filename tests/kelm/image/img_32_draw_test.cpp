// Drawing on 32-bit images without kernels: solid fills, checkerboards, merging, premultiplied
// alpha and mirroring.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kelm/image/img_32.h"
#include "tests/kelm/image/img_grid.h"

namespace kelm {
namespace {

using testing_grid::FromRows;
using testing_grid::Grid;
using testing_grid::Legend;
using testing_grid::Rows;

TBpp32 C(uint32_t v) { return TBpp32::FromValue(v); }

constexpr uint32_t kX = 0xFFFFFFFFu;  // c1 of the checker tests: white
constexpr uint32_t kO = 0xFF808080u;  // c2: grey
const Legend kLegend = {{'.', 0}, {'#', 0xFF112233u}, {'x', kX}, {'o', kO}};

// ---- Solid fills ----

TEST(Image32Fill, RectangleBecomesTheColourClipped) {
  struct Case {
    int x, y, w, h;
    bool ok;
    std::vector<std::string> expect;
  } cases[] = {
      {1, 1, 2, 2, true, {".....", ".##..", ".##..", "....."}},
      {-2, -1, 4, 3, true, {"##...", "##...", ".....", "....."}},
      {3, 2, 10, 10, true, {".....", ".....", "...##", "...##"}},
      {-100, -100, INT_MAX, INT_MAX, true, {"#####", "#####", "#####", "#####"}},
      {5, 0, 1, 1, false, {".....", ".....", ".....", "....."}},
      {0, 4, 5, 1, false, {".....", ".....", ".....", "....."}},
      {-1, 0, 1, 4, false, {".....", ".....", ".....", "....."}},
      {0, 0, 0, 4, false, {".....", ".....", ".....", "....."}},
      {0, 0, 3, -1, false, {".....", ".....", ".....", "....."}},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX, false, {".....", ".....", ".....", "....."}},
  };
  for (const Case& c : cases) {
    CImage32 img(5, 4);
    img.Fill(C(0));
    EXPECT_EQ(img.Fill(c.x, c.y, c.w, c.h, C(0xFF112233u)), c.ok)
        << c.x << "," << c.y << " " << c.w << "x" << c.h;
    EXPECT_EQ(Grid(img, kLegend), Rows(c.expect))
        << c.x << "," << c.y << " " << c.w << "x" << c.h;
  }
  CImage32 img(5, 4);
  img.Fill(C(0));
  const NRECT r(4, 3, 2, 2);
  EXPECT_TRUE(img.Fill(&r, C(0xFF112233u)));
  EXPECT_EQ(Grid(img, kLegend), Rows({".....", ".....", ".....", "....#"}));
  EXPECT_FALSE(img.Fill(static_cast<const NRECT*>(nullptr), C(0xFF112233u)));
  img.Fill(C(0xFF112233u));
  EXPECT_TRUE(img.IsFlat(C(0xFF112233u)));
}

// ---- Checkerboards ----

TEST(Image32Checker, SquaresAndOffsets) {
  CImage32 img(16, 16);
  EXPECT_TRUE(img.FillChecker(C(kX), C(kO), 16));
  // White 8 x 8 at the top left, grey to its right and below.
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool white = (x < 8) == (y < 8);
      ASSERT_EQ(img.PixelGet(x, y).Value(), white ? kX : kO) << x << "," << y;
    }
  }
  EXPECT_TRUE(img.FillChecker(C(kX), C(kO), 16, 8, 0));
  EXPECT_EQ(img.PixelGet(0, 0).Value(), kO);
  EXPECT_EQ(img.PixelGet(8, 0).Value(), kX);
  EXPECT_EQ(img.PixelGet(0, 8).Value(), kX);
}

TEST(Image32Checker, NegativeOffsetAndRectangle) {
  CImage32 img(8, 8);
  EXPECT_TRUE(img.FillChecker(C(kX), C(kO), 4, 1, -1));
  // Squares of 2: the c1 square has its corner at (1, 3) modulo 4.
  EXPECT_EQ(Grid(img, kLegend), Rows({"oxxooxxo", "xooxxoox", "xooxxoox", "oxxooxxo",
                                      "oxxooxxo", "xooxxoox", "xooxxoox", "oxxooxxo"}));
  img.Fill(C(0));
  EXPECT_TRUE(img.FillChecker(2, 2, 3, 3, C(kX), C(kO), 4, 1, -1));
  EXPECT_EQ(Grid(img, kLegend), Rows({"........", "........", "..oxx...", "..xoo...",
                                      "..xoo...", "........", "........", "........"}));
  EXPECT_FALSE(img.FillChecker(8, 0, 3, 3, C(kX), C(kO), 4, 0, 0));
}

TEST(Image32Checker, ReplaceKeepsAlphaMergeComposites) {
  CImage32 img(2, 1);
  img.PixelSet(0, 0, C(0x40000000u));
  img.PixelSet(1, 0, C(0x00123456u));
  EXPECT_TRUE(img.ReplaceChecker(C(kX), C(kO), 4));
  EXPECT_EQ(img.PixelGet(0, 0).Value(), 0x40FFFFFFu);
  EXPECT_EQ(img.PixelGet(1, 0).Value(), 0x00FFFFFFu);

  // Merge: opaque stays, transparent takes the checker colour, the rest composites onto it.
  CImage32 m(4, 1);
  m.PixelSet(0, 0, C(0xFF010203u));
  m.PixelSet(1, 0, C(0x00ABCDEFu));
  m.PixelSet(2, 0, C(0x80000000u));  // over grey 0x80: Div255(128 * 127) = 63
  m.PixelSet(3, 0, C(0x80000000u));  // over white: 127
  EXPECT_TRUE(m.MergeChecker(C(kX), C(kO), 4, 2, 0));  // columns 0, 1 grey, 2, 3 white
  EXPECT_EQ(m.PixelGet(0, 0).Value(), 0xFF010203u);
  EXPECT_EQ(m.PixelGet(1, 0).Value(), kO);
  EXPECT_EQ(m.PixelGet(2, 0).Value(), 0xFF7F7F7Fu);
  m.PixelSet(2, 0, C(0x80000000u));
  EXPECT_TRUE(m.MergeChecker(C(kX), C(kO), 4));  // columns 0, 1 white, 2, 3 grey
  EXPECT_EQ(m.PixelGet(2, 0).Value(), 0xFF3F3F3Fu);
  EXPECT_EQ(m.PixelGet(3, 0).Value(), 0xFF7F7F7Fu);
}

TEST(Image32Merge, ColourBackground) {
  struct Case {
    uint32_t pixel, background, expect;
  } cases[] = {
      {0x00000000u, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {0x00123456u, 0x20FFFFFFu, 0x20FFFFFFu},  // all four bytes of the background
      {0x80000000u, 0xFFFFFFFFu, 0xFF7F7F7Fu},  // half-transparent black: grey 127
      {0xFF123456u, 0xFFFFFFFFu, 0xFF123456u},
      {0x01FFFFFFu, 0xFF000000u, 0xFF010101u},
      {0xFEFFFFFFu, 0xFF000000u, 0xFFFEFEFEu},
      {0x80FF0000u, 0xFF0000FFu, 0xFF80007Fu},  // Div255(255 * 128) = 128, Div255(255 * 127)
  };
  for (const Case& c : cases) {
    CImage32 img(1, 1);
    img.PixelSet(0, 0, C(c.pixel));
    EXPECT_TRUE(img.MergeColor(C(c.background)));
    EXPECT_EQ(img.PixelGet(0, 0).Value(), c.expect) << std::hex << c.pixel;
  }
  CImage32 img(3, 1);
  img.Fill(C(0));
  EXPECT_TRUE(img.MergeColor(1, 0, 5, 5, C(kX)));
  EXPECT_EQ(Grid(img, kLegend), Rows({".xx"}));
  EXPECT_FALSE(img.MergeColor(3, 0, 1, 1, C(kX)));
}

// ---- Premultiplied alpha ----

// Every (channel, alpha) pair: channel c in blue, 255 - c in green, c ^ 0x5A in red.
CImage32 AllPairs() {
  CImage32 img(256, 256);
  for (int a = 0; a < 256; ++a)
    for (int c = 0; c < 256; ++c) img.PixelSet(c, a, TBpp32{uint8_t(c), uint8_t(255 - c),
                                                            uint8_t(c ^ 0x5A), uint8_t(a)});
  return img;
}

TEST(Image32Premultiply, TruncatingProductOverEveryPair) {
  CImage32 img = AllPairs();
  img.DoPremultipliedAlpha();
  for (int a = 0; a < 256; ++a) {
    for (int c = 0; c < 256; ++c) {
      const TBpp32 p = img.PixelGet(c, a);
      const bool keep = a == 0 || a == 255;
      ASSERT_EQ(p.b, keep ? c : c * a / 255) << c << "," << a;
      ASSERT_EQ(p.g, keep ? 255 - c : (255 - c) * a / 255) << c << "," << a;
      ASSERT_EQ(p.r, keep ? (c ^ 0x5A) : (c ^ 0x5A) * a / 255) << c << "," << a;
      ASSERT_EQ(p.a, a);
    }
  }
}

// Pillow's RGBA -> RGBa conversion (Pillow 9.4, run once under /usr/bin/python3 and baked here):
// alpha, then the three input channels, then Pillow's three results.
struct PillowRow {
  int a, c1, c2, c3, p1, p2, p3;
};
constexpr PillowRow kPillowPremultiply[] = {
    {1, 0, 255, 0, 0, 1, 0},          {1, 1, 254, 0, 0, 1, 0},
    {1, 64, 191, 32, 0, 1, 0},        {1, 127, 128, 63, 0, 1, 0},
    {1, 128, 127, 64, 1, 0, 0},       {1, 200, 55, 100, 1, 0, 0},
    {1, 255, 0, 127, 1, 0, 0},        {64, 0, 255, 0, 0, 64, 0},
    {64, 1, 254, 0, 0, 64, 0},        {64, 64, 191, 32, 16, 48, 8},
    {64, 127, 128, 63, 32, 32, 16},   {64, 128, 127, 64, 32, 32, 16},
    {64, 200, 55, 100, 50, 14, 25},   {64, 255, 0, 127, 64, 0, 32},
    {127, 0, 255, 0, 0, 127, 0},      {127, 1, 254, 0, 0, 127, 0},
    {127, 64, 191, 32, 32, 95, 16},   {127, 127, 128, 63, 63, 64, 31},
    {127, 128, 127, 64, 64, 63, 32},  {127, 200, 55, 100, 100, 27, 50},
    {127, 255, 0, 127, 127, 0, 63},   {128, 0, 255, 0, 0, 128, 0},
    {128, 1, 254, 0, 1, 127, 0},      {128, 64, 191, 32, 32, 96, 16},
    {128, 127, 128, 63, 64, 64, 32},  {128, 128, 127, 64, 64, 64, 32},
    {128, 200, 55, 100, 100, 28, 50}, {128, 255, 0, 127, 128, 0, 64},
    {200, 0, 255, 0, 0, 200, 0},      {200, 1, 254, 0, 1, 199, 0},
    {200, 64, 191, 32, 50, 150, 25},  {200, 127, 128, 63, 100, 100, 49},
    {200, 128, 127, 64, 100, 100, 50}, {200, 200, 55, 100, 157, 43, 78},
    {200, 255, 0, 127, 200, 0, 100},  {254, 0, 255, 0, 0, 254, 0},
    {254, 1, 254, 0, 1, 253, 0},      {254, 64, 191, 32, 64, 190, 32},
    {254, 127, 128, 63, 127, 127, 63}, {254, 128, 127, 64, 127, 127, 64},
    {254, 200, 55, 100, 199, 55, 100}, {254, 255, 0, 127, 254, 0, 127},
};

// Pillow rounds c * a / 255 to nearest where we truncate; these (channel, alpha) pairs are the
// ones of the table where that makes Pillow one higher. Everywhere else the two agree.
const std::set<std::pair<int, int>> kPillowRoundsUp = {
    {1, 128},   {1, 200},   {1, 254},   {32, 127},  {32, 254},  {55, 64},   {55, 128},
    {55, 254},  {63, 64},   {63, 128},  {63, 254},  {64, 127},  {64, 254},  {100, 127},
    {100, 254}, {127, 64},  {127, 128}, {127, 200}, {127, 254}, {128, 1},   {128, 127},
    {191, 1},   {191, 64},  {191, 128}, {191, 200}, {200, 1},   {200, 127}, {200, 200},
    {254, 1},   {254, 64},  {254, 127},
};

TEST(Image32Premultiply, AgainstPillow) {
  CImage32 img(int(std::size(kPillowPremultiply)), 1);
  for (int i = 0; i < img.Width(); ++i) {
    const PillowRow& r = kPillowPremultiply[i];
    img.PixelSet(i, 0, TBpp32{uint8_t(r.c1), uint8_t(r.c2), uint8_t(r.c3), uint8_t(r.a)});
  }
  img.DoPremultipliedAlpha();
  for (int i = 0; i < img.Width(); ++i) {
    const PillowRow& r = kPillowPremultiply[i];
    const TBpp32 p = img.PixelGet(i, 0);
    const int ours[3] = {p.b, p.g, p.r};
    const int in[3] = {r.c1, r.c2, r.c3};
    const int pillow[3] = {r.p1, r.p2, r.p3};
    for (int k = 0; k < 3; ++k) {
      const int offset = kPillowRoundsUp.count({in[k], r.a}) ? 1 : 0;
      EXPECT_EQ(ours[k] + offset, pillow[k]) << "channel " << in[k] << " alpha " << r.a;
    }
  }
}

// Pillow's RGBa -> RGBA (baked the same way): alpha, premultiplied channel, Pillow's result,
// which is min(255, c * 255 / a) in integers.
struct PillowRevertRow {
  int a, c, p;
};
constexpr PillowRevertRow kPillowRevert[] = {
    {1, 0, 0},       {1, 1, 255},     {64, 0, 0},      {64, 1, 3},      {64, 32, 127},
    {64, 63, 251},   {64, 64, 255},   {127, 0, 0},     {127, 1, 2},     {127, 32, 64},
    {127, 63, 126},  {127, 64, 128},  {127, 100, 200}, {127, 127, 255}, {128, 0, 0},
    {128, 1, 1},     {128, 32, 63},   {128, 63, 125},  {128, 64, 127},  {128, 100, 199},
    {128, 127, 253}, {128, 128, 255}, {200, 0, 0},     {200, 1, 1},     {200, 32, 40},
    {200, 63, 80},   {200, 64, 81},   {200, 100, 127}, {200, 127, 161}, {200, 128, 163},
    {200, 199, 253}, {200, 200, 255}, {254, 0, 0},     {254, 1, 1},     {254, 32, 32},
    {254, 63, 63},   {254, 64, 64},   {254, 100, 100}, {254, 127, 127}, {254, 128, 128},
    {254, 199, 199}, {254, 200, 200}, {254, 254, 255},
};

// Where single precision lands just below an exact integer quotient, ours is one lower than
// Pillow's integer division: (alpha, channel) pairs. All three are a channel equal to its alpha
// (e.g. 64 / float(64 / 255) = 254.99998), so such a channel comes back as 254, not 255.
const std::set<std::pair<int, int>> kRevertFloatLow = {{1, 1}, {64, 64}, {128, 128}};

TEST(Image32Premultiply, RevertAgainstPillow) {
  CImage32 img(int(std::size(kPillowRevert)), 1);
  for (int i = 0; i < img.Width(); ++i) {
    const PillowRevertRow& r = kPillowRevert[i];
    img.PixelSet(i, 0, TBpp32{uint8_t(r.c), uint8_t(r.c), uint8_t(r.c), uint8_t(r.a)});
  }
  img.RevertPremultipliedAlpha();
  for (int i = 0; i < img.Width(); ++i) {
    const PillowRevertRow& r = kPillowRevert[i];
    const int offset = kRevertFloatLow.count({r.a, r.c}) ? 1 : 0;
    EXPECT_EQ(img.PixelGet(i, 0).b + offset, r.p) << "alpha " << r.a << " channel " << r.c;
  }
}

TEST(Image32Premultiply, RevertCapsAndRoundTrip) {
  CImage32 img = AllPairs();
  img.RevertPremultipliedAlpha();
  // Alpha 0 and 255 are left alone; a channel above its alpha is capped at 255.
  EXPECT_EQ(img.PixelGet(200, 0).b, 200);
  EXPECT_EQ(img.PixelGet(200, 255).b, 200);
  EXPECT_EQ(img.PixelGet(100, 64).b, 255);
  EXPECT_EQ(img.PixelGet(64, 128).b, 127);  // 64 / (128 / 255) = 127.49...

  // Premultiplying and reverting gives each channel back up to what the truncation lost:
  // never more than the input and at most ceil(255 / a) below it.
  CImage32 trip = AllPairs();
  const CImage32 original = AllPairs();
  trip.DoPremultipliedAlpha();
  trip.RevertPremultipliedAlpha();
  for (int a = 1; a < 255; ++a) {
    for (int c = 0; c < 256; ++c) {
      const int back = trip.PixelGet(c, a).b;
      ASSERT_LE(back, c) << c << "," << a;
      ASSERT_LE(c - back, (255 + a - 1) / a) << c << "," << a;
    }
  }
  for (int c = 0; c < 256; ++c) {
    ASSERT_EQ(trip.PixelGet(c, 0), original.PixelGet(c, 0));
    ASSERT_EQ(trip.PixelGet(c, 255), original.PixelGet(c, 255));
  }
}

// ---- Mirroring ----

TEST(Image32Mirror, InvertXAndY) {
  const Legend digits = {{'.', 0}, {'a', 0xFF0000AAu}, {'b', 0xFF0000BBu}, {'c', 0xFF0000CCu},
                         {'d', 0xFF0000DDu}, {'e', 0xFF0000EEu}};
  struct Case {
    std::vector<std::string> in, x, y;
  } cases[] = {
      {{"abc", "de."}, {"cba", ".ed"}, {"de.", "abc"}},
      {{"ab", "cd", "e."}, {"ba", "dc", ".e"}, {"e.", "cd", "ab"}},
      {{"a"}, {"a"}, {"a"}},
      {{"abcde"}, {"edcba"}, {"abcde"}},
  };
  for (const Case& c : cases) {
    CImage32 mx = FromRows(c.in, digits);
    mx.InvertX();
    EXPECT_EQ(Grid(mx, digits), Rows(c.x));
    CImage32 my = FromRows(c.in, digits);
    my.InvertY();
    EXPECT_EQ(Grid(my, digits), Rows(c.y));
  }
}

}  // namespace
}  // namespace kelm
