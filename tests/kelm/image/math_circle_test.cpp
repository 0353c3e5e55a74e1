/*
 * Checks the circle helpers in two halves: edge lists and the membership test against tables, then
 * disc sampling on tiled images against slow per-pixel loops. RandomImage mixes flat and tiled
 * cells, the Oracle functions visit each pixel through InDisc, and CompareAverages and
 * CompareExists put the same random discs to both sides. The generators start from constant seeds,
 * so a failure repeats from the seed it prints. The fixed pictures at the end cover image borders,
 * extreme radii and sums beyond 32 bits.
 */
#include "kelm/image/math_circle.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <vector>

#include "kelm/image/math_circle_sample.h"

namespace kelm {
namespace {

// Both lists hold a left and a right point for each row from -r to r, 2 * (2r + 1) in all: 10 for
// radius 2. The end rows have no width and give the same point twice; a negative radius gives
// nothing.
TEST(CircleMisc, EdgeLists) {
  struct Case {
    int r;
    std::vector<NPOS> edge;
  } cases[] = {
      {-1, {}},
      {0, {{0, 0}, {0, 0}}},
      {2, {{0, -2}, {0, -2}, {-1, -1}, {1, -1}, {-2, 0}, {2, 0}, {-1, 1}, {1, 1}, {0, 2}, {0, 2}}},
      {3, {{0, -3}, {0, -3}, {-2, -2}, {2, -2}, {-2, -1}, {2, -1}, {-3, 0}, {3, 0},
           {-2, 1}, {2, 1}, {-2, 2}, {2, 2}, {0, 3}, {0, 3}}},
  };
  for (const Case& c : cases) {
    std::vector<NPOS> list{{7, 7}};  // appended to, not emptied
    CCircleMisc::GetCircleEdge(list, c.r);
    ASSERT_EQ(list.size(), c.edge.size() + 1) << "r " << c.r;
    EXPECT_EQ(list[0], (NPOS{7, 7}));
    for (size_t i = 0; i < c.edge.size(); ++i) EXPECT_EQ(list[i + 1], c.edge[i]) << "r " << c.r;

    std::vector<CVector2<double>> aa;
    CCircleMisc::GetCircleEdgeAA(aa, c.r);
    ASSERT_EQ(aa.size(), c.edge.size()) << "r " << c.r;
    for (size_t i = 0; i < aa.size(); ++i) {
      const double dy = c.edge[i].y;
      const double w = std::sqrt(double(c.r) * c.r - dy * dy);
      EXPECT_EQ(aa[i].y, dy);
      EXPECT_EQ(aa[i].x, i % 2 == 0 ? -w : w);
      // Truncation goes towards zero on both sides: for radius 2 at row -1, -1.73 becomes -1 and
      // 1.73 becomes 1. Rounding down would move the left point one pixel out.
      EXPECT_EQ(std::trunc(aa[i].x), double(c.edge[i].x));
    }
  }
  std::vector<CVector2<double>> aa;
  CCircleMisc::GetCircleEdgeAA(aa, 2);
  EXPECT_DOUBLE_EQ(aa[3].x, std::sqrt(3.0));
}

// The left and right ends of a row count as inside, but a point r rows above or below the centre
// does not, so radius 0 leaves out even its own centre.
TEST(CircleMisc, IsInsideCircle) {
  struct Case {
    int cx, cy, r, x, y;
    bool inside;
  } cases[] = {
      {0, 0, 2, 1, 1, true},
      {0, 0, 2, 2, 0, true},
      {0, 0, 2, 0, 2, false},  // the top and bottom rows are left out
      {0, 0, 2, 0, -2, false},
      {0, 0, 2, 2, 1, false},
      {0, 0, 2, -2, 0, true},
      {0, 0, 2, -3, 0, false},
      {0, 0, 2, 0, 3, false},
      {0, 0, 0, 0, 0, false},
      {10, 20, 5, 14, 23, true},  // 16 + 9 < 25
      {10, 20, 5, 14, 24, false},
      // Far coordinates: no overflow, and the square root is exact where a double would round
      // r^2 - 1 up to r^2.
      {INT_MAX, 0, 2, INT_MAX, 0, true},
      {0, 0, INT_MAX, -INT_MAX, 0, true},
      {0, 0, INT_MAX, INT_MIN, 0, false},
      {0, 0, INT_MAX, INT_MAX - 1, 1, true},
      {0, 0, INT_MAX, INT_MAX, 1, false},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CCircleMisc::IsInsideCircle(c.cx, c.cy, c.r, c.x, c.y), c.inside)
        << c.cx << "," << c.cy << " r " << c.r << " at " << c.x << "," << c.y;
  }
}

// ---- Sampling ----

template <class T>
using Tiled = CImageTile<T, 128>;

// The value reads alpha, red, green, blue from the top byte down, so 0xFFFF0000 is opaque red.
TBpp32 Px32(uint32_t v) { return TBpp32::FromValue(v); }

// Has no general body, so a pixel type without a specialisation below does not build.
template <class P>
P RandomPixel(std::mt19937& rng);
template <>
TBpp8 RandomPixel(std::mt19937& rng) {
  return TBpp8{uint8_t(rng() % 3 == 0 ? 0 : rng())};
}
template <>
TBpp16 RandomPixel(std::mt19937& rng) {
  return TBpp16{uint16_t(rng() % 3 == 0 ? 0 : rng())};
}
template <>
TBpp32 RandomPixel(std::mt19937& rng) {
  const uint32_t k = rng() % 4;
  // A quarter each: transparent but still coloured, opaque, all zero, and any alpha. The first
  // kind must add nothing to the colour sums yet still count when alpha is averaged.
  TBpp32 p = Px32(rng());
  if (k == 0) p.a = 0;
  if (k == 1) p.a = 255;
  if (k == 2) p = TBpp32{};
  return p;
}
template <>
TBpp64 RandomPixel(std::mt19937& rng) {
  const uint32_t k = rng() % 4;
  TBpp64 p = TBpp64::FromValue(uint64_t(rng()) << 32 | rng());
  if (k == 0) p.a = 0;
  if (k == 1) p.a = 65535;
  if (k == 2) p = TBpp64{};
  return p;
}

// Cells flat 0, flat in a random colour, or tiled with random pixels (on a flat 0 cell and
// mostly zero when sparse).
template <class T>
void RandomImage(Tiled<T>& image, int w, int h, std::mt19937& rng, bool sparse) {
  using P = typename T::Pixel;
  ASSERT_TRUE(image.Resize(w, h));
  for (int r = 0; r < image.Rows(); ++r) {
    for (int c = 0; c < image.Columns(); ++c) {
      const uint32_t kind = rng() % 3;
      if (kind == 0) continue;
      // A new tile starts in its cell's colour. A sparse one must start at zero, because about 299
      // of 300 pixels keep that start and a set colour would make nearly every disc over it a hit.
      image.SetTileColor(c, r, sparse && kind == 2 ? P{} : RandomPixel<P>(rng));
      if (kind == 1) continue;
      ASSERT_NE(image.TileAlloc(c, r), nullptr);
      // The last row and column of cells may be partial: at width 200 the second column ends at x
      // = 199, not 255.
      for (int y = r * 128; y < std::min(h, r * 128 + 128); ++y) {
        for (int x = c * 128; x < std::min(w, c * 128 + 128); ++x) {
          if (!sparse || rng() % 300 == 0) image.PixelSet(x, y, RandomPixel<P>(rng));
        }
      }
    }
  }
}

// The border counts in every direction: for radius 2 both (2, 0) and (0, 2) are in, though
// IsInsideCircle rejects the second.
bool InDisc(int64_t x, int64_t y, int cx, int cy, int r) {
  const int64_t dx = x - cx, dy = y - cy;
  return dx * dx + dy * dy <= int64_t{r} * r;
}

// The average over the pixels whose centre lies in the disc, summed plainly in 64 bits.
TBpp32 OracleAverage(const Tiled<CImage32>& image, int cx, int cy, int r) {
  // InDisc squares r and so loses its sign: without this line -3 would act like 3, and 0 would
  // take the centre pixel.
  if (r <= 0) return TBpp32{};
  uint64_t b = 0, g = 0, red = 0, a = 0, n = 0;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      if (!InDisc(x, y, cx, cy, r)) continue;
      const TBpp32 p = image.PixelGet(x, y);
      b += uint64_t(p.b) * p.a, g += uint64_t(p.g) * p.a, red += uint64_t(p.r) * p.a;
      a += p.a, ++n;
    }
  }
  // Colours are divided by the alpha sum, alpha by the pixel count. An opaque pixel of red 200
  // beside a transparent one gives red 200 and alpha 255 / 2 = 127. With no alpha at all the
  // colour division would be by zero.
  if (a == 0 || n == 0) return TBpp32{};
  return TBpp32{uint8_t(b / a), uint8_t(g / a), uint8_t(red / a), uint8_t(a / n)};
}

TBpp64 OracleAverage(const Tiled<CImage64>& image, int cx, int cy, int r) {
  if (r <= 0) return TBpp64{};
  uint64_t b = 0, g = 0, red = 0, a = 0, n = 0;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      if (!InDisc(x, y, cx, cy, r)) continue;
      const TBpp64 p = image.PixelGet(x, y);
      // One product can reach 65535 * 65535, just under 2^32. The random images have at most 349 x
      // 289 pixels, so 64 bits hold the sums with ample room.
      b += uint64_t(p.b) * p.a, g += uint64_t(p.g) * p.a, red += uint64_t(p.r) * p.a;
      a += p.a, ++n;
    }
  }
  if (a == 0 || n == 0) return TBpp64{};
  return TBpp64{uint16_t(b / a), uint16_t(g / a), uint16_t(red / a), uint16_t(a / n)};
}

// Without alpha each pixel weighs the same, so zeros pull the mean down: 0 and 90 give 45.
template <class T>
typename T::Pixel OracleValueAverage(const Tiled<T>& image, int cx, int cy, int r) {
  using P = typename T::Pixel;
  if (r <= 0) return P{};
  uint64_t sum = 0, n = 0;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      if (!InDisc(x, y, cx, cy, r)) continue;
      sum += image.PixelGet(x, y).v, ++n;
    }
  }
  if (n == 0) return P{};
  return P{static_cast<decltype(P{}.v)>(sum / n)};
}
TBpp16 OracleAverage(const Tiled<CImage16>& image, int cx, int cy, int r) {
  return OracleValueAverage(image, cx, cy, r);
}
TBpp8 OracleAverage(const Tiled<CImage8>& image, int cx, int cy, int r) {
  return OracleValueAverage(image, cx, cy, r);
}

uint64_t MathCircleRaw(TBpp16 p) { return p.v; }
// The whole value is tested, so a pixel with only alpha set, or with colour but no alpha, counts
// as present.
uint64_t MathCircleRaw(TBpp64 p) { return p.Value(); }

template <class T>
bool OracleExists(const Tiled<T>& image, int cx, int cy, int r) {
  if (r <= 0) return false;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      if (InDisc(x, y, cx, cy, r) && MathCircleRaw(image.PixelGet(x, y)) != 0) return true;
    }
  }
  return false;
}

template <class T>
void CompareAverages(uint32_t seed) {
  std::mt19937 rng(seed);
  Tiled<T> image;
  const int w = 200 + int(rng() % 150), h = 140 + int(rng() % 150);
  RandomImage(image, w, h, rng, false);
  for (int i = 0; i < 120; ++i) {
    // The remainder is taken unsigned and cast afterwards, so the centre runs from -60 to w + 59
    // and some discs lie partly or wholly outside.
    const int cx = int(rng() % uint32_t(w + 120)) - 60;
    const int cy = int(rng() % uint32_t(h + 120)) - 60;
    // From -3 to 176: empty discs as well as ones wide enough to cover a whole 128-pixel cell.
    const int r = int(rng() % 180) - 3;
    const auto expected = OracleAverage(image, cx, cy, r);
    ASSERT_EQ(GetCircleAverage(image, cx, cy, r), expected)
        << "seed " << seed << " centre " << cx << "," << cy << " r " << r;
  }
}

TEST(CircleSample, AverageMatchesBruteForceOnRandomTiledImages) {
  // The size is drawn first from a fresh generator, so one seed gives all four depths the same
  // width and height.
  for (uint32_t seed : {1u, 2u}) {
    CompareAverages<CImage32>(seed);
    CompareAverages<CImage64>(seed);
    CompareAverages<CImage16>(seed);
    CompareAverages<CImage8>(seed);
  }
}

template <class T>
void CompareExists(uint32_t seed) {
  std::mt19937 rng(seed);
  Tiled<T> image;
  const int w = 200 + int(rng() % 150), h = 140 + int(rng() % 150);
  // Few set pixels, so that both answers occur often.
  RandomImage(image, w, h, rng, true);
  int found = 0;
  for (int i = 0; i < 150; ++i) {
    const int cx = int(rng() % uint32_t(w + 40)) - 20;
    const int cy = int(rng() % uint32_t(h + 40)) - 20;
    const int r = int(rng() % 24) - 2;
    const bool expected = OracleExists(image, cx, cy, r);
    found += expected;
    ASSERT_EQ(GetCircleExists(image, cx, cy, r), expected)
        << "seed " << seed << " centre " << cx << "," << cy << " r " << r;
  }
  // Of the 150 discs at least 6 must hit and 6 must miss; otherwise a constant answer could pass
  // the comparison.
  EXPECT_GT(found, 5);
  EXPECT_LT(found, 145);
}

TEST(CircleSample, ExistsMatchesBruteForceOnRandomTiledImages) {
  for (uint32_t seed : {3u, 4u, 5u}) {
    CompareExists<CImage64>(seed);
    CompareExists<CImage16>(seed);
  }
}

TEST(CircleSample, HalfRedDiscAveragesToRedWithPartialAlpha) {
  Tiled<CImage32> image;
  ASSERT_TRUE(image.Resize(40, 40));
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 20; ++x) image.PixelSet(x, y, Px32(0xFFFF0000u));
  }
  // r = 5: 81 pixels, of which 35 lie left of the centre column.
  EXPECT_EQ(GetCircleAverage(image, 20, 20, 5), (TBpp32{0, 0, 255, 255 * 35 / 81}));
}

TEST(CircleSample, OnlyPixelsInsideTheImageCount) {
  Tiled<CImage8> grey;
  ASSERT_TRUE(grey.Resize(10, 10));
  grey.SetTileColor(0, 0, TBpp8{90});
  grey.PixelSet(0, 0, TBpp8{30});
  // (0, 0), (1, 0) and (0, 1) are inside; (-1, 0) and (0, -1) are not counted.
  EXPECT_EQ(GetCircleAverage(grey, 0, 0, 1), TBpp8{70});
  // This disc ends at x = -1, one column short of the image, so no pixel is counted and the answer
  // is zero.
  EXPECT_EQ(GetCircleAverage(grey, -5, 3, 4), TBpp8{0});
  EXPECT_EQ(GetCircleAverage(grey, 3, 3, 0), TBpp8{0});
  EXPECT_EQ(GetCircleAverage(grey, 3, 3, -2), TBpp8{0});
  // A radius far beyond the image averages the whole image, without walking the plane.
  EXPECT_EQ(GetCircleAverage(grey, 5, 5, INT_MAX), TBpp8{uint8_t((99 * 90 + 30) / 100)});
  // INT_MIN + INT_MAX is -1, so this disc also stops one column short, while cy + r does not fit
  // in an int.
  EXPECT_EQ(GetCircleAverage(grey, INT_MIN, INT_MAX, INT_MAX), TBpp8{0});

  Tiled<CImage32> empty;
  ASSERT_TRUE(empty.Resize(0, 0));
  EXPECT_EQ(GetCircleAverage(empty, 0, 0, 5), TBpp32{});
}

TEST(CircleSample, OneBitImagesAverageToZero) {
  Tiled<CImage1> mask;
  ASSERT_TRUE(mask.Resize(64, 64));
  mask.SetTileColor(0, 0, TBpp1{1});
  // Every pixel is set, so a plain mean would be 1, yet this depth is expected to give 0.
  EXPECT_EQ(GetCircleAverage(mask, 10, 10, 5), TBpp1{0});
  EXPECT_EQ(GetCircleAverage(mask, 10, 10, 0), TBpp1{0});
}

TEST(CircleSample, ExistsSeesFlatCellsAndStopsAtTheDiscEdge) {
  Tiled<CImage64> deep;
  ASSERT_TRUE(deep.Resize(300, 300));
  EXPECT_FALSE(GetCircleExists(deep, 150, 150, 200));
  deep.SetTileColor(2, 2, TBpp64{0, 0, 0, 1});  // only alpha set, in a cell without a tile
  // Cell (2, 2) starts at (256, 256), whose squared distance from this centre is 2, within 4.
  EXPECT_TRUE(GetCircleExists(deep, 255, 255, 2));
  EXPECT_FALSE(GetCircleExists(deep, 255, 255, 0));
  EXPECT_FALSE(GetCircleExists(deep, 100, 100, 5));

  Tiled<CImage16> grey;
  ASSERT_TRUE(grey.Resize(300, 300));
  grey.PixelSet(13, 10, TBpp16{1});
  // The pixel gave its cell a tile, so the checks below read stored pixels, where those above met
  // flat cells.
  EXPECT_TRUE(grey.Tile(0, 0) != nullptr);
  EXPECT_TRUE(GetCircleExists(grey, 10, 10, 3));   // (3, 0) lies on the disc
  EXPECT_FALSE(GetCircleExists(grey, 10, 11, 3));  // (3, -1): 9 + 1 > 9
  EXPECT_FALSE(GetCircleExists(grey, 10, 13, 3));  // (3, -3)
  // The sampled disc keeps its bottom row, which the membership test leaves out.
  EXPECT_TRUE(GetCircleExists(grey, 13, 7, 3));
  EXPECT_FALSE(CCircleMisc::IsInsideCircle(13, 7, 3, 13, 10));
}

// Big discs: the alpha-weighted sums pass 2^32 after about 66,000 opaque 8-bit pixels, and after
// a single opaque 16-bit pixel.
TEST(CircleSample, LargeDiscsDoNotOverflowTheSums) {
  Tiled<CImage32> colour;
  ASSERT_TRUE(colour.Resize(600, 600));
  for (int r = 0; r < colour.Rows(); ++r) {
    for (int c = 0; c < colour.Columns(); ++c) {
      colour.SetTileColor(c, r, Px32(0xFFFFFEFDu));
      if ((r + c) % 2 == 0) {
        ASSERT_NE(colour.TileAlloc(c, r), nullptr);  // tiled and flat cells
      }
    }
  }
  // Some 264,000 opaque pixels make each colour sum about 1.7 * 10^10, four times 2^32. The
  // picture is uniform, so the average must return its colour exactly, and the three differing
  // channels would show a swap.
  EXPECT_EQ(GetCircleAverage(colour, 300, 300, 290), Px32(0xFFFFFEFDu));

  Tiled<CImage64> deep;
  ASSERT_TRUE(deep.Resize(300, 300));
  const TBpp64 c{65535, 32768, 1, 65535};
  for (int r = 0; r < deep.Rows(); ++r) {
    for (int k = 0; k < deep.Columns(); ++k) deep.SetTileColor(k, r, c);
  }
  // One tiled cell among eight flat ones, holding the same colour, so both kinds must add up
  // alike.
  ASSERT_NE(deep.TileAlloc(1, 1), nullptr);
  EXPECT_EQ(GetCircleAverage(deep, 150, 150, 140), c);
  EXPECT_EQ(GetCircleAverage(deep, 150, 150, INT_MAX), c);
}

}  // namespace
}  // namespace kelm
