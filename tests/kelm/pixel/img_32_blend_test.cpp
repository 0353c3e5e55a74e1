// The 32-bit image members that blend: pixel writes, averages, kernel blits and fills, lines,
// circles and filters. Cases that need a row kernel not yet supplied by its family are skipped
// with a message and run unchanged once the kernel exists.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "kelm/image/img_32.h"
#include "kelm/pixel/blend_table.h"
#include "kelm/pixel/blt_dispatch.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/pixel_blend.h"
#include "tests/kelm/image/img_grid.h"

namespace kelm {
namespace {

using testing_grid::FromRows;
using testing_grid::Grid;
using testing_grid::Legend;
using testing_grid::Rows;

TBpp32 C(uint32_t v) { return TBpp32::FromValue(v); }

constexpr uint32_t kInk = 0xFF102030u;
const Legend kLegend = {{'.', 0}, {'#', kInk}, {'a', 0xFF0000AAu}, {'b', 0xFF0000BBu},
                        {'c', 0xFF0000CCu}, {'d', 0xFF0000DDu}};

bool HasBltKernel(TBltType type) {
  CBltInfo<TBpp32> info;
  info.type = type;
  return GetBltFunc(&info, static_cast<const TBpp32*>(nullptr)) != nullptr;
}
bool HasFillKernel(TBltType type) {
  CBltInfo<TBpp32> info;
  info.type = type;
  return GetFillFunc(&info) != nullptr;
}
bool HasStrKernel(TBltType type) {
  CBltInfo<TBpp32> info;
  info.type = type;
  return GetBltStrFunc<TBpp32>(&info) != nullptr;
}
#define REQUIRE_KERNEL(present, what) \
  if (!(present)) GTEST_SKIP() << what << " not supplied by its kernel family yet"

// ---- Pixel writes ----

enum class Write { Set, DA, PA, Add, Mix };

TEST(Image32Blend, PixelWrites) {
  struct Case {
    Write op;
    uint32_t pixel, colour;
    unsigned char o;
    uint32_t expect;
  } cases[] = {
      // c over p at opacity o, p's alpha kept
      {Write::Set, 0x00000000u, 0xFFFFFFFFu, 128, 0x00808080u},
      {Write::Set, 0xFF000000u, 0x00FFFFFFu, 255, 0xFF000000u},
      // destination alpha
      {Write::DA, 0x00000000u, 0xFF123456u, 128, 0x80123456u},
      {Write::DA, 0x00000000u, 0x80ABCDEFu, 255, 0x80ABCDEFu},
      {Write::DA, 0x40010203u, 0xFFABCDEFu, 255, 0xFFABCDEFu},
      {Write::DA, 0xFF000000u, 0xFFFFFFFFu, 128, 0xFF808080u},  // opaque p: plain blend
      // half black under half white: A = 48896, channels 255 * 32640 / 48896 = 170, alpha 191
      {Write::DA, 0x80000000u, 0x80FFFFFFu, 255, 0xBFAAAAAAu},
      // only painted pixels change
      {Write::PA, 0x00123456u, 0xFFFFFFFFu, 255, 0x00123456u},
      {Write::PA, 0x40000000u, 0xFFFFFFFFu, 255, 0x40FFFFFFu},
      // add: mix(200, min(255, 200 + 100), 128) = 227
      {Write::Add, 0xFFC8C8C8u, 0xFF646464u, 128, 0xFFE3E3E3u},
      // mix: colour and alpha toward c
      {Write::Mix, 0x00000000u, 0x80ABCDEFu, 255, 0x80ABCDEFu},
      {Write::Mix, 0x00000000u, 0xFFABCDEFu, 128, 0x80ABCDEFu},
      {Write::Mix, 0xFF000000u, 0xFFFFFFFFu, 128, 0xFF808080u},
      {Write::Mix, 0xFF123456u, 0x00000000u, 128, 0x7F123456u},  // erases toward transparent
      {Write::Mix, 0x80123456u, 0xFFFFFFFFu, 0, 0x80123456u},
  };
  for (const Case& c : cases) {
    CImage32 img(2, 2);
    img.Fill(C(c.pixel));
    const CImage32 before(img);
    auto write = [&](int x, int y) {
      switch (c.op) {
        case Write::Set: img.PixelSet(x, y, C(c.colour), c.o); break;
        case Write::DA: img.PixelSetDA(x, y, C(c.colour), c.o); break;
        case Write::PA: img.PixelSetPA(x, y, C(c.colour), c.o); break;
        case Write::Add: img.PixelSetAdd(x, y, C(c.colour), c.o); break;
        case Write::Mix: img.PixelSetMix(x, y, C(c.colour), c.o); break;
      }
    };
    for (auto [x, y] : {std::pair{-1, 0}, {2, 0}, {0, -1}, {0, 2}, {INT_MIN, INT_MAX}}) write(x, y);
    EXPECT_TRUE(img.IsSame(&before)) << "write outside, op " << int(c.op);
    write(1, 1);
    EXPECT_EQ(img.PixelGet(1, 1).Value(), c.expect)
        << "op " << int(c.op) << std::hex << " pixel " << c.pixel << " colour " << c.colour
        << std::dec << " o " << int(c.o);
    EXPECT_EQ(img.PixelGet(0, 0).Value(), c.pixel);
  }
}

// ---- 2 x 2 averages ----

TEST(Image32Blend, AveragesAtEdges) {
  CImage32 img(3, 2);
  img.PixelSet(0, 0, C(0xFF000000u));
  img.PixelSet(1, 0, C(0xFF000004u));
  img.PixelSet(0, 1, C(0xFF000008u));
  img.PixelSet(1, 1, C(0xFF00000Cu));
  img.PixelSet(2, 0, C(0xFF0000F0u));
  img.PixelSet(2, 1, C(0x00000000u));
  EXPECT_EQ(img.PixelGetAverage2x2(0, 0).Value(), 0xFF000006u);
  EXPECT_EQ(img.PixelGetAverage2x2NC(0, 0).Value(), 0xFF000006u);
  EXPECT_EQ(img.PixelGetAverage2x2Clamp(0, 0).Value(), 0xFF000006u);
  // (1, 0): the transparent pixel weighs nothing in colour and a quarter in alpha
  const TBpp32 block[4] = {C(0xFF000004u), C(0xFF0000F0u), C(0xFF00000Cu), C(0)};
  EXPECT_EQ(img.PixelGetAverage2x2(1, 0), PixelGetAverage2x2(block, 2));
  // At the right edge the block is incomplete: 0, but the clamped read gives the edge pixel.
  EXPECT_EQ(img.PixelGetAverage2x2(2, 0).Value(), 0u);
  EXPECT_EQ(img.PixelGetAverage2x2Clamp(2, 0).Value(), 0xFF0000F0u);
  EXPECT_EQ(img.PixelGetAverage2x2Clamp(2, 9).Value(), 0u);  // (2, 1) is transparent black
  EXPECT_EQ(img.PixelGetAverage2x2Clamp(0, 1).Value(), 0xFF000008u);
  EXPECT_EQ(img.PixelGetAverage2x2Clamp(INT_MAX, INT_MAX).Value(), 0u);
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {0, 1}, {INT_MIN, 0}, {INT_MAX, 0}}) {
    EXPECT_EQ(img.PixelGetAverage2x2(x, y).Value(), 0u) << x << "," << y;
  }
  EXPECT_EQ(img.PixelGetAverage2x2Clamp(-1, 0).Value(), 0u);
}

// ---- Gradient, vertical lines and anti-aliased vertical lines (per-pixel formulas only) ----

TEST(Image32Blend, VerticalGradient) {
  CImage32 one(3, 1);
  one.Fill(C(0xFF000000u), C(0xFFFFFFFFu));
  EXPECT_TRUE(one.IsFlat(C(0xFF000000u)));
  CImage32 four(2, 4);
  four.Fill(C(0xFF000000u), C(0xFFFFFFFFu));  // opacities 0, 63, 127, 191
  const uint32_t rows[] = {0xFF000000u, 0xFF3F3F3Fu, 0xFF7F7F7Fu, 0xFFBFBFBFu};
  for (int y = 0; y < 4; ++y) {
    EXPECT_EQ(four.PixelGet(0, y).Value(), rows[y]) << y;
    EXPECT_EQ(four.PixelGet(1, y).Value(), rows[y]) << y;
  }
  CImage32 two(1, 2);
  two.Fill(C(0x40000000u), C(0xFFFFFFFFu));  // top's alpha is kept
  EXPECT_EQ(two.PixelGet(0, 1).Value(), 0x407F7F7Fu);
}

TEST(Image32Blend, VerticalLine) {
  struct Case {
    int x, y1, y2;
    bool ok;
    std::vector<std::string> expect;
  } cases[] = {
      {1, 5, -3, true, {".#.", ".#.", ".#.", ".#."}},
      {0, 1, 2, true, {"...", "#..", "#..", "..."}},
      {2, 3, 3, true, {"...", "...", "...", "..#"}},
      {3, 0, 3, false, {"...", "...", "...", "..."}},
      {-1, 0, 3, false, {"...", "...", "...", "..."}},
      {1, -5, -1, false, {"...", "...", "...", "..."}},
      {1, 4, INT_MAX, false, {"...", "...", "...", "..."}},
      {1, INT_MIN, INT_MAX, true, {".#.", ".#.", ".#.", ".#."}},
  };
  for (const Case& c : cases) {
    CImage32 img(3, 4);
    img.Fill(C(0));
    EXPECT_EQ(img.DrawYLine(c.x, c.y1, c.y2, C(kInk), 255), c.ok) << c.x << " " << c.y1;
    EXPECT_EQ(Grid(img, kLegend), Rows(c.expect)) << c.x << " " << c.y1 << ".." << c.y2;
  }
  // Opaque pixels take the plain blend, others the destination-alpha one.
  CImage32 img(1, 2);
  img.PixelSet(0, 0, C(0xFF000000u));
  img.PixelSet(0, 1, C(0x80000000u));
  img.DrawYLine(0, 0, 1, C(0x80FFFFFFu), 255);
  EXPECT_EQ(img.PixelGet(0, 0).Value(), 0xFF808080u);
  EXPECT_EQ(img.PixelGet(0, 1).Value(), 0xBFAAAAAAu);
}

// Many vertical lines in one pass down the image write what DrawYLine writes line after line:
// repeated and neighbouring columns, columns off the image, see-through colours and opacities,
// over opaque, see-through and clear pixels, rows reversed or cut by the image.
TEST(Image32Blend, VerticalLinesInOnePassEqualLineByLine) {
  const CImage32::TYLine lines[] = {
      {3, C(0xFF000000u), 96},  {4, C(0xFFFFFFFFu), 96}, {3, C(0x80FF0000u), 200},
      {-1, C(0xFF00FF00u), 255}, {9, C(0x40102030u), 17}, {0, C(0xFF0000FFu), 255},
      {10, C(0xFF00FF00u), 255}, {6, C(0x00FFFFFFu), 255}, {9, C(0xC0405060u), 255}};
  struct Span {
    int y1, y2;
  };
  for (const Span r : {Span{0, 7}, Span{6, 2}, Span{-3, 4}, Span{5, 12}, Span{8, 9}, Span{-2, -1}}) {
    SCOPED_TRACE(::testing::Message() << r.y1 << ".." << r.y2);
    CImage32 want(10, 8), got(10, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 10; ++x) {
        const uint32_t alpha = y < 3 ? 0xFF000000u : y < 6 ? 0x7F000000u : 0;
        want.PixelSetNC(x, y, C(alpha | uint32_t(x * 20 + y * 7) << 8 | uint32_t(y * 30)));
      }
    got.Copy(want);
    bool any = false;
    for (const auto& l : lines) any = want.DrawYLine(l.x, r.y1, r.y2, l.c, l.o) || any;
    EXPECT_EQ(got.DrawYLines(lines, std::size(lines), r.y1, r.y2), any);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 10; ++x)
        ASSERT_EQ(got.PixelGet(x, y).Value(), want.PixelGet(x, y).Value()) << x << "," << y;
  }
}

// Lines in neighbouring columns next to each other in the list go two pixels at a time; every
// kind of line (leaving opaque pixels alone, copying, blending) and every mix of opaque and
// see-through neighbours must still write what DrawYLine writes line after line.
TEST(Image32Blend, NeighbouringVerticalLinesEqualLineByLine) {
  std::mt19937 rng(7);
  const uint32_t colours[] = {0xFF000000u, 0xFFFFFFFFu, 0x00FFFFFFu, 0x80FF2040u, 0xFF3060A0u};
  const unsigned char opacities[] = {0, 1, 64, 128, 254, 255};
  for (int round = 0; round < 40; ++round) {
    std::vector<CImage32::TYLine> lines;
    for (int i = 0; i < 30; ++i) {
      const int x = int(rng() % 24) - 2;
      const auto pick = [&] {
        return CImage32::TYLine{0, C(colours[rng() % std::size(colours)]),
                                opacities[rng() % std::size(opacities)]};
      };
      CImage32::TYLine a = pick(), b = pick();
      a.x = x, b.x = x + 1;
      lines.push_back(a);
      if (rng() % 4 != 0) lines.push_back(b);
    }
    CImage32 want(20, 6), got(20, 6);
    const uint32_t alphas[] = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0x7F000000u, 0};
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 20; ++x) want.PixelSetNC(x, y, C(alphas[rng() % 5] | (rng() & 0xFFFFFFu)));
    got.Copy(want);
    for (const auto& l : lines) want.DrawYLine(l.x, 0, 5, l.c, l.o);
    ASSERT_TRUE(got.DrawYLines(lines.data(), lines.size(), 0, 5));
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 20; ++x)
        ASSERT_EQ(got.PixelGet(x, y).Value(), want.PixelGet(x, y).Value()) << round << ": " << x << "," << y;
  }
}

TEST(Image32Blend, VerticalLineAntiAliased) {
  // Coverage per row 0..7 drawn onto transparent pixels: alpha Div255(255 * k) = k.
  struct Case {
    double y1, y2;
    unsigned char o;
    std::vector<int> alpha;  // -1: untouched
  } cases[] = {
      {2.25, 2.75, 255, {-1, -1, 127, -1, -1, -1, -1, -1}},
      {2.5, 5.5, 255, {-1, -1, 128, 255, 255, 127, -1, -1}},
      {5.5, 2.5, 255, {-1, -1, 128, 255, 255, 127, -1, -1}},
      {-0.5, 3.2, 255, {255, 255, 255, 51, -1, -1, -1, -1}},
      {2.5, 5.5, 128, {-1, -1, 64, 128, 128, 63, -1, -1}},
      {6.5, 100.0, 255, {-1, -1, -1, -1, -1, -1, 128, 255}},
      {-1e300, 1e300, 200, {200, 200, 200, 200, 200, 200, 200, 200}},
      {-3.5, -0.25, 255, {-1, -1, -1, -1, -1, -1, -1, -1}},  // wholly above: false
  };
  for (const Case& c : cases) {
    CImage32 img(3, 8);
    img.Fill(C(0));
    const bool drawn = c.y2 >= 0 || c.y1 >= 0;
    EXPECT_EQ(img.DrawYLineAA(1, c.y1, c.y2, C(kInk), c.o), drawn);
    for (int y = 0; y < 8; ++y) {
      const uint32_t expect =
          c.alpha[y] < 0 ? 0u : (kInk & 0x00FFFFFFu) | uint32_t(c.alpha[y]) << 24;
      EXPECT_EQ(img.PixelGet(1, y).Value(), expect) << c.y1 << ".." << c.y2 << " row " << y;
      EXPECT_EQ(img.PixelGet(0, y).Value(), 0u);
    }
  }
  CImage32 img(3, 8);
  EXPECT_FALSE(img.DrawYLineAA(3, 0, 5, C(kInk), 255));
  EXPECT_FALSE(img.DrawYLineAA(-1, 0, 5, C(kInk), 255));
  EXPECT_FALSE(img.DrawYLineAA(0, 8.0, 9.0, C(kInk), 255));
  EXPECT_FALSE(img.DrawYLineAA(0, std::nan(""), 3.0, C(kInk), 255));
}

// ---- Filters ----

TEST(Image32Blend, FilterKinds) {
  struct Case {
    int kind;
    uint32_t pixel, colour, expect;
  } cases[] = {
      {FILTER_AND, 0x12345678u, 0xFF00FF00u, 0x12005600u},
      {FILTER_OR, 0x12345678u, 0xFF000000u, 0xFF345678u},
      {FILTER_XOR, 0x12345678u, 0xFF00FF00u, 0xED34A978u},
      {FILTER_NOT, 0x12345678u, 0u, 0xEDCBA987u},
      {FILTER_THRESHOLD, 0x7F123456u, 0u, 0x00123456u},
      {FILTER_THRESHOLD, 0x80123456u, 0u, 0xFF123456u},
      {FILTER_FLATTEN, 0x80000000u, 0xFFFFFFFFu, 0xFF7F7F7Fu},  // half black onto white
      {FILTER_FLATTEN, 0x00123456u, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {FILTER_FLATTEN, 0xFF123456u, 0x40FFFFFFu, 0x40123456u},  // c's alpha
      {FILTER_DARK_TO_ALPHA, 0xFF000000u, 0x00FF0000u, 0xFFFF0000u},  // 255 * 256 >> 8
      {FILTER_DARK_TO_ALPHA, 0xFFFFFFFFu, 0x00FF0000u, 0x00FF0000u},
      {FILTER_DARK_TO_ALPHA, 0x7F000000u, 0x000000FFu, 0x7F0000FFu},  // 255 * 128 >> 8
      {FILTER_DARK_TO_ALPHA, 0xFFFF0000u, 0x00000000u, 0xB3000000u},  // (255 - 76) * 256 >> 8
      {FILTER_GREY, 0x80FF0000u, 0u, 0x804C4C4Cu},                    // luma of red: 76
      {FILTER_GREY, 0x12FFFFFFu, 0u, 0x12FFFFFFu},
      {FILTER_MEAN_TO_ALPHA, 0x005A3C1Eu, 0x00ABCDEFu, 0xC3ABCDEFu},  // 255 - 60
      {FILTER_MEAN_TO_ALPHA, 0xFF000001u, 0xFF000000u, 0xFF000000u},  // 1 / 3 = 0
      {9, 0x12345678u, 0xFFFFFFFFu, 0x12345678u},
      {-1, 0x12345678u, 0xFFFFFFFFu, 0x12345678u},
  };
  for (const Case& c : cases) {
    CImage32 img(1, 1);
    img.PixelSet(0, 0, C(c.pixel));
    EXPECT_TRUE(img.Filter(TFilterType(c.kind), C(c.colour))) << c.kind;
    EXPECT_EQ(img.PixelGet(0, 0).Value(), c.expect)
        << "kind " << c.kind << std::hex << " pixel " << c.pixel;
  }
}

TEST(Image32Blend, FilterClipsToTheImage) {
  CImage32 img = FromRows({"...", "...", "..."}, kLegend);
  EXPECT_TRUE(img.Filter(1, 1, 5, 5, FILTER_OR, C(kInk)));
  EXPECT_EQ(Grid(img, kLegend), Rows({"...", ".##", ".##"}));
  EXPECT_TRUE(img.Filter(-4, -4, 5, 5, TFilterType(42), C(kInk)));  // unknown: unchanged, true
  EXPECT_FALSE(img.Filter(3, 0, 1, 1, FILTER_NOT, C(0)));
  EXPECT_FALSE(img.Filter(0, 0, 0, 3, TFilterType(42), C(0)));
  EXPECT_EQ(Grid(img, kLegend), Rows({"...", ".##", ".##"}));
}

// ---- Through row kernels ----

TEST(Image32Blend, CircleRejectsBeforeDrawing) {
  CImage32 img(8, 8);
  img.Fill(C(0));
  EXPECT_FALSE(img.FillCircle(4, 4, 0, C(kInk), 255, false));
  EXPECT_FALSE(img.FillCircle(4, 4, -1, C(kInk), 255, true));
  EXPECT_FALSE(img.FillCircle(-3, 4, 2.5, C(kInk), 255, false));  // cx + r < 0
  EXPECT_FALSE(img.FillCircle(4, -3, 2.5, C(kInk), 255, false));
  EXPECT_FALSE(img.FillCircle(11, 4, 2.5, C(kInk), 255, false));  // cx - r > width
  EXPECT_FALSE(img.FillCircle(4, 11, 2.5, C(kInk), 255, true));
  EXPECT_FALSE(img.FillCircle(4, 4, std::nan(""), C(kInk), 255, true));
  EXPECT_TRUE(img.IsFlat(C(0)));
  // Lines that miss the image report it without touching a kernel.
  EXPECT_FALSE(img.DrawXLine(0, 5, -1, C(kInk), 255));
  EXPECT_FALSE(img.DrawXLine(-9, -1, 0, C(kInk), 255));
  EXPECT_FALSE(img.DrawXLine(8, 20, 0, C(kInk), 255));
  EXPECT_FALSE(img.DrawXLineAA(0, 5, 8, C(kInk), 255));
  EXPECT_FALSE(img.Fill(8, 0, 2, 2, C(kInk), 255));
}

TEST(Image32Blend, HorizontalLineAndCircle) {
  REQUIRE_KERNEL(HasFillKernel(BLT_NORMAL_DA), "32-bit fill kernel NormalDA");
  CImage32 img(8, 4);
  img.Fill(C(0));
  EXPECT_TRUE(img.DrawXLine(5, -3, 0, C(kInk), 255));
  EXPECT_TRUE(img.DrawXLine(6, 100, 2, C(kInk), 255));
  EXPECT_TRUE(img.DrawXLine(INT_MIN, INT_MAX, 3, C(kInk), 255));
  EXPECT_EQ(Grid(img, kLegend), Rows({"######..", "........", "......##", "########"}));

  CImage32 disc(8, 8);
  disc.Fill(C(0));
  // Rows 1..5 at their integer y: half-widths 0, sqrt 3, 2, sqrt 3, 0.
  EXPECT_TRUE(disc.FillCircle(3, 3, 2, C(kInk), 255, false));
  EXPECT_EQ(Grid(disc, kLegend), Rows({"........", "........", ".####...", ".#####..",
                                       ".####...", "........", "........", "........"}));
  CImage32 big(4, 3);
  big.Fill(C(0));
  EXPECT_TRUE(big.FillCircle(2, 1, 1e9, C(kInk), 255, false));  // rows limited to the image
  EXPECT_TRUE(big.IsFlat(C(kInk)));
}

// Destination-alpha fills of long rows (the vector rows take eight opaque pixels at a time)
// against the rule pixel by pixel: PixelSet onto opaque pixels, PixelSetDA onto partly
// transparent ones, the colour with alpha div255(op C.A) onto clear ones; rows with runs of
// opaque pixels broken at every position of a block, colours and opacities of every kind.
TEST(Image32Blend, DestinationAlphaFillMatchesTheRulePixelByPixel) {
  REQUIRE_KERNEL(HasFillKernel(BLT_NORMAL_DA), "32-bit fill kernel NormalDA");
  const uint32_t colours[] = {0xFF000000u, 0xFFFFFFFFu, 0xFF0000FFu, 0x80FF8040u, 0x01020304u,
                              0x00FFFFFFu, 0xC0123456u};
  const unsigned char opacities[] = {0, 1, 64, 96, 254, 255};
  constexpr int kW = 53;
  for (uint32_t colour : colours)
    for (unsigned char o : opacities) {
      SCOPED_TRACE(::testing::Message() << std::hex << colour << std::dec << " op " << int(o));
      CImage32 got(kW, 9), want(kW, 9);
      for (int y = 0; y < 9; ++y)
        for (int x = 0; x < kW; ++x) {
          // Row y breaks the opaque run at every (y + 3)-th pixel with another alpha.
          const uint32_t a = (x % (y + 3) == y % 3) ? (y % 2 == 0 ? 0x7Fu : 0u) : 0xFFu;
          got.PixelSetNC(x, y, C(a << 24 | uint32_t(x * 4 + y) << 8 | uint32_t(200 - x)));
        }
      want.Copy(got);
      const TBpp32 c = C(colour);
      for (int y = 0; y < 9; ++y)
        for (int x = 1; x < kW - 1; ++x) {
          TBpp32* d = want.PixelAddress(x, y);
          if (d->a == 255) {
            PixelSet(d, &c, o);
          } else if (d->a != 0) {
            PixelSetDA(d, &c, o);
          } else {
            *d = c;
            if (o != 255) d->a = uint8_t(Div255(uint32_t(c.a) * o));
          }
        }
      EXPECT_TRUE(got.Fill(1, 0, kW - 2, 9, c, o));
      for (int y = 0; y < 9; ++y)
        for (int x = 0; x < kW; ++x)
          ASSERT_EQ(got.PixelGet(x, y).Value(), want.PixelGet(x, y).Value()) << x << "," << y;
    }
}

TEST(Image32Blend, FillsThroughTheRecord) {
  REQUIRE_KERNEL(HasFillKernel(BLT_NORMAL_DA), "32-bit fill kernel NormalDA");
  CImage32 img(4, 3);
  img.Fill(C(0));
  EXPECT_TRUE(img.Fill(-1, 1, 3, 9, C(kInk), 255));
  EXPECT_EQ(Grid(img, kLegend), Rows({"....", "##..", "##.."}));
  const NRECT r(3, 0, 1, 1);
  EXPECT_TRUE(img.Fill(&r, C(kInk), 255));
  EXPECT_EQ(Grid(img, kLegend), Rows({"...#", "##..", "##.."}));
  // Half opacity onto transparent pixels: the colour with alpha Div255(255 * 128).
  CImage32 half(2, 1);
  half.Fill(C(0));
  EXPECT_TRUE(half.Fill(C(kInk), 128));
  EXPECT_TRUE(half.IsFlat(C((kInk & 0x00FFFFFFu) | 0x80000000u)));

  REQUIRE_KERNEL(HasFillKernel(BLT_COPY), "32-bit fill kernel Copy");
  CBltInfo<TBpp32> info;
  info.color = C(0xFF0000AAu);
  CImage32 rec(3, 2);
  rec.Fill(C(0));
  EXPECT_TRUE(rec.Fill(&info, 1, -1, 5, 2));
  EXPECT_EQ(Grid(rec, kLegend), Rows({".aa", "..."}));
  EXPECT_FALSE(rec.Fill(&info, 0, 2, 3, 3));
  EXPECT_TRUE(rec.Fill(&info));
  EXPECT_TRUE(rec.IsFlat(C(0xFF0000AAu)));
}

TEST(Image32Blend, HorizontalLineAntiAliased) {
  REQUIRE_KERNEL(CFillRow<TBpp32>::spanAA != nullptr, "32-bit anti-aliased span fill");
  CImage32 img(6, 2);
  img.Fill(C(0));
  EXPECT_TRUE(img.DrawXLineAA(3.0, 1.0, 1, C(kInk), 255));  // ends ordered; pixel 3 covers 0
  EXPECT_EQ(img.PixelGet(1, 1).Value(), kInk);
  EXPECT_EQ(img.PixelGet(2, 1).Value(), kInk);
  EXPECT_EQ(img.PixelGet(0, 1).Value(), 0u);
  EXPECT_EQ(img.PixelGet(4, 1).Value(), 0u);
  EXPECT_EQ(img.PixelGet(1, 0).Value(), 0u);
}

// The record's copy kernel and the kernel-free copy blit must agree on every clipping case.
TEST(Image32Blend, KernelBlitMatchesPlainCopy) {
  CImage32 src = FromRows({"abc", "dab"}, kLegend);
  struct Case {
    int dx, dy, sx, sy, w, h;
  } cases[] = {{0, 0, 0, 0, 3, 2},   {2, 1, 0, 0, 3, 2},  {-1, -1, 0, 0, 3, 2},
               {0, 0, -1, 0, 3, 2},  {1, 0, 1, 1, 9, 9},  {4, 0, 0, 0, 3, 2},
               {0, 0, 0, 0, 0, 2},   {INT_MIN, 0, 0, 0, INT_MAX, 2}};
  for (const Case& c : cases) {
    CImage32 plain(4, 3), kernel(4, 3);
    plain.Fill(C(0));
    kernel.Fill(C(0));
    const CBltInfo<TBpp32> info;
    const bool a = plain.Blt(c.dx, c.dy, &src, c.sx, c.sy, c.w, c.h);
    const bool b = kernel.Blt(&info, c.dx, c.dy, &src, c.sx, c.sy, c.w, c.h);
    EXPECT_EQ(a, b) << c.dx << "," << c.dy;
    if (HasBltKernel(BLT_COPY)) {
      EXPECT_TRUE(kernel.IsSame(&plain)) << c.dx << "," << c.dy;
    }
  }
  REQUIRE_KERNEL(HasBltKernel(BLT_COPY), "32-bit blit kernel Copy");
  CImage32 dst(4, 3);
  dst.Fill(C(0));
  const CBltInfo<TBpp32> info;
  const NRECT r(1, 0, 2, 2);
  EXPECT_TRUE(dst.Blt(&info, &src, &r));
  EXPECT_EQ(Grid(dst, kLegend), Rows({".bc.", ".ab.", "...."}));
  EXPECT_TRUE(dst.Blt(&info, 2, 2, &src));
  EXPECT_EQ(Grid(dst, kLegend), Rows({".bc.", ".ab.", "..ab"}));
}

TEST(Image32Blend, StretchedBlit) {
  const CImage32 src = FromRows({"ab", "cd"}, kLegend);
  CImage32 dst(4, 4);
  dst.Fill(C(0));
  const CBltInfo<TBpp32> info;
  EXPECT_FALSE(dst.BltStr(&info, 4, 0, 2, 2, &src, 0, 0, 2, 2));
  EXPECT_FALSE(dst.BltStr(&info, 0, 0, 0, 2, &src, 0, 0, 2, 2));
  REQUIRE_KERNEL(HasStrKernel(BLT_COPY), "32-bit stretch kernel Copy");
  EXPECT_TRUE(dst.BltStr(&src));  // 2 x 2 onto 4 x 4
  EXPECT_EQ(Grid(dst, kLegend), Rows({"aabb", "aabb", "ccdd", "ccdd"}));
  dst.Fill(C(0));
  EXPECT_TRUE(dst.BltStr(-1, 1, 4, 2, &src));  // the left column of the stretch falls off
  EXPECT_EQ(Grid(dst, kLegend), Rows({"....", "abb.", "cdd.", "...."}));
  dst.Fill(C(0));
  EXPECT_TRUE(dst.BltStr(&info, 0, 0, 2, 1, &src, 0, 1, 2, 1));
  EXPECT_EQ(Grid(dst, kLegend), Rows({"cd..", "....", "....", "...."}));
}

// Bands of rows of one stretch, drawn apart and in any order, give the whole stretch: whole and
// fractional scales, shrinking, destinations and source rectangles that clipping cuts.
TEST(Image32Blend, StretchRowBandsEqualTheWholeStretch) {
  REQUIRE_KERNEL(HasStrKernel(BLT_COPY), "32-bit stretch kernel Copy");
  CImage32 src(13, 11);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 13; ++x)
      src.PixelSetNC(x, y, TBpp32::FromValue(0xFF000000u | uint32_t(y * 13 + x)));
  struct Case {
    int dx, dy, dw, dh, sx, sy, sw, sh;
  };
  const Case cases[] = {{0, 0, 52, 44, 0, 0, 13, 11},   {-5, -7, 64, 64, 2, 3, 4, 4},
                        {3, 2, 37, 29, 1, 1, 12, 10},   {0, 5, 20, 9, 0, 0, 13, 11},
                        {-3, 30, 70, 40, -2, 4, 9, 9},  {1, -20, 9, 70, 5, 0, 3, 11}};
  const CBltInfo<TBpp32> info;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dx << "," << c.dy << " " << c.dw << "x" << c.dh);
    CImage32 want(48, 40), got(48, 40);
    want.Fill(C(0));
    got.Fill(C(0));
    ASSERT_TRUE(want.BltStr(&info, c.dx, c.dy, c.dw, c.dh, &src, c.sx, c.sy, c.sw, c.sh));
    for (int band : {1, 3, 7, 64}) {
      got.Fill(C(0));
      // Bottom band first: no band may depend on the rows drawn before it.
      for (int top = 39 - (39 % band); top >= -band; top -= band)
        got.BltStrRows(&info, c.dx, c.dy, c.dw, c.dh, &src, c.sx, c.sy, c.sw, c.sh, top,
                       top + band);
      int differ = 0;
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 48; ++x) differ += got.PixelGet(x, y) != want.PixelGet(x, y);
      EXPECT_EQ(differ, 0) << "band " << band;
    }
  }
}

// Rounding in the clip can put the last sample of a row at the source width. The stretch must
// take the edge pixel there and never read the pixel after the row (here: the sentinel row).
TEST(Image32Blend, StretchNeverSamplesPastTheSourceRow) {
  REQUIRE_KERNEL(HasStrKernel(BLT_COPY), "32-bit stretch kernel Copy");
  const CBltInfo<TBpp32> info;
  const TBpp32 sentinel = TBpp32::FromValue(0xFFABCDEFu);
  for (int sw = 1; sw <= 6; ++sw) {
    CImage32 src(sw, 2);
    for (int x = 0; x < sw; ++x) {
      src.PixelSetNC(x, 0, TBpp32::FromValue(0xFF000000u | uint32_t(x + 1)));
      src.PixelSetNC(x, 1, sentinel);
    }
    for (int dw = 1; dw <= 17; ++dw) {
      for (int dx = -9; dx <= 3; ++dx) {
        for (int sx = -3; sx < sw; ++sx) {
          for (int rw = 1; rw <= 2 * sw + 2; ++rw) {  // the source rectangle may pass the edge
            CImage32 dst(16, 1);
            dst.Fill(TBpp32{});
            dst.BltStr(&info, dx, 0, dw, 1, &src, sx, 0, rw, 1);
            for (int x = 0; x < dst.Width(); ++x) {
              const uint32_t v = dst.PixelGet(x, 0).Value();
              ASSERT_TRUE(v == 0 || (v >= 0xFF000001u && v <= 0xFF000000u + uint32_t(sw)))
                  << "sw " << sw << " dw " << dw << " dx " << dx << " sx " << sx << " rw " << rw
                  << " x " << x << " got " << std::hex << v;
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace kelm
