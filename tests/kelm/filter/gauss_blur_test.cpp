#include "kelm/filter/gauss_blur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "kelm/base/run.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

// The blur of rectangle r of img, without mask or progress.
template <class I>
void GaussRectBlur(I& img, const NRECT& r, double sigma) {
  CFilterInfo info;
  info.Set(img, nullptr);
  info.SetRect(&r);
  GaussBlurBox(&info, img, sigma);
}

using Tiled32 = CImageTile<CImage32, 128>;
using Tiled64 = CImageTile<CImage64, 128>;

constexpr uint32_t kWhite = 0xFFFFFFFFu;

template <class I>
std::vector<uint64_t> Pixels(const I& img) {
  std::vector<uint64_t> v;
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) v.push_back(img.PixelGet(x, y).Value());
  }
  return v;
}

// One opaque white pixel, sigma 1: the row pass gives alphas 13, 62, 104, 62, 13 (weights 64,
// 38, 8 over W = 156), the column pass a 5 x 5 spread with centre 42; colours stay white.
TEST(GaussBlur, OneWhitePixelSigmaOne) {
  Tiled32 img;
  ASSERT_TRUE(img.Resize(40, 40));
  img.PixelSet(20, 20, TBpp32::FromValue(kWhite));
  GaussRectBlur(img, NRECT(0, 0, 40, 40), 1.0);
  for (int j = -3; j <= 3; ++j) {
    for (int i = -3; i <= 3; ++i) {
      const TBpp32 p = img.PixelGet(20 + i, 20 + j);
      if (std::abs(i) <= 2 && std::abs(j) <= 2) {
        // The colour spreads 5 x 5 (the far corners with an alpha that truncates to 0).
        EXPECT_EQ(p.b, 255) << i << "," << j;
        EXPECT_EQ(p.g, 255) << i << "," << j;
        EXPECT_EQ(p.r, 255) << i << "," << j;
      } else {
        EXPECT_EQ(p.Value(), 0u) << i << "," << j;
      }
    }
  }
  EXPECT_EQ(img.PixelGet(20, 20).a, 42);  // 64 * 104 / 156
  EXPECT_EQ(img.PixelGet(21, 20).a, 25);  // 64 * 62 / 156
  EXPECT_EQ(img.PixelGet(20, 21).a, 25);  // 38 * 104 / 156
}

TEST(GaussBlur, RowPassValues) {
  // A one-row rectangle: only the row pass runs over it (the column range has one pixel).
  Tiled32 img;
  ASSERT_TRUE(img.Resize(40, 1));
  img.PixelSet(20, 0, TBpp32::FromValue(kWhite));
  GaussRectBlur(img, NRECT(0, 0, 40, 1), 1.0);
  const int want[5] = {13, 62, 104, 62, 13};
  for (int i = -2; i <= 2; ++i) EXPECT_EQ(img.PixelGet(20 + i, 0).a, want[i + 2]) << i;
}

// Transparent pixels do not darken colours, and an empty region stays exactly 0.
TEST(GaussBlur, TransparentNeighboursKeepColour) {
  for (double sigma : {2.0, 12.0}) {
    Tiled64 img;
    ASSERT_TRUE(img.Resize(120, 100));
    for (int y = 40; y < 60; ++y) {
      for (int x = 10; x < 50; ++x) img.PixelSet(x, y, TBpp64{1000, 20000, 40000, 65535});
    }
    GaussRectBlur(img, NRECT(0, 0, 120, 100), sigma);
    const TBpp64 edge = img.PixelGet(8, 50);
    EXPECT_GT(edge.a, 0) << sigma;
    EXPECT_EQ(edge.b, 1000);
    EXPECT_EQ(edge.g, 20000);
    EXPECT_EQ(edge.r, 40000);
    EXPECT_EQ(img.PixelGet(110, 5).Value(), 0u) << sigma;
  }
}

// Sigma below 9 uses the Gaussian table (support trunc(3 sigma), and its last weights are 0),
// from 9 on three box passes of radius trunc(sigma) per axis (support at most 3 r).
TEST(GaussBlur, TableOrBoxBySigma) {
  auto reach = [](double sigma) {
    Tiled32 img;
    img.Resize(101, 1);
    img.PixelSet(50, 0, TBpp32::FromValue(kWhite));
    GaussRectBlur(img, NRECT(0, 0, 101, 1), sigma);
    int far = 0;
    for (int x = 0; x < 101; ++x) {
      if (img.PixelGet(x, 0).a != 0) far = std::max(far, std::abs(x - 50));
    }
    return far;
  };
  EXPECT_LE(reach(8.99), 26);
  EXPECT_GT(reach(8.99), 9);
  EXPECT_LE(reach(9.0), 27);
  EXPECT_GT(reach(9.0), 9);
  EXPECT_EQ(reach(0.25), 0);
  Tiled32 img;
  ASSERT_TRUE(img.Resize(8, 8));
  img.PixelSet(3, 3, TBpp32::FromValue(0x00123456u));  // colour without alpha
  img.PixelSet(3, 4, TBpp32::FromValue(0x80FF0000u));
  // Sigma 0.25: one weight; pixels keep their value, but colour without alpha becomes 0.
  GaussRectBlur(img, NRECT(0, 0, 8, 8), 0.25);
  EXPECT_EQ(img.PixelGet(3, 3).Value(), 0u);
  EXPECT_EQ(img.PixelGet(3, 4).Value(), 0x80FF0000u);
  GaussRectBlur(img, NRECT(0, 0, 8, 8), 0.0);  // no blur
  EXPECT_EQ(img.PixelGet(3, 4).Value(), 0x80FF0000u);
}

// The rectangle form reads a margin around the rectangle: inside it, it equals blurring the
// whole source; the destination outside the rectangle's place is untouched.
TEST(GaussBlur, RectangleWithMarginMatchesWholeBlur) {
  for (double sigma : {1.5, 10.0}) {
    Tiled32 src, whole, dst;
    ASSERT_TRUE(src.Resize(200, 160) && whole.Resize(200, 160) && dst.Resize(300, 300));
    for (int y = 0; y < 160; ++y) {
      for (int x = 0; x < 200; ++x) {
        if ((x * 7 + y * 3) % 11 < 6) {
          const TBpp32 p = TBpp32::FromValue(0xFF000000u | uint32_t(x * 1237 + y * 4099));
          src.PixelSet(x, y, p);
          whole.PixelSet(x, y, p);
        }
      }
    }
    dst.PixelSet(0, 0, TBpp32::FromValue(0xFF00FF00u));
    GaussRectBlur(whole, NRECT(0, 0, 200, 160), sigma);
    const NRECT r(60, 50, 70, 40);
    GaussBlurBox(dst, 150, 200, src, &r, sigma);
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 70; ++x) {
        ASSERT_EQ(dst.PixelGet(150 + x, 200 + y).Value(), whole.PixelGet(60 + x, 50 + y).Value())
            << sigma << " @" << x << "," << y;
      }
    }
    EXPECT_EQ(dst.PixelGet(0, 0).Value(), 0xFF00FF00u);
    EXPECT_EQ(dst.PixelGet(149, 200).Value(), 0u);
    EXPECT_EQ(dst.PixelGet(150, 240).Value(), 0u);
    // Unchanged source.
    EXPECT_EQ(src.PixelGet(60, 51).Value(), 0xFF000000u | uint32_t(60 * 1237 + 51 * 4099));
  }
}

// 32 to 64 bits widens each channel by 257 before blurring: an even area stays its widened
// colour.
TEST(GaussBlur, WidensThirtyTwoToSixtyFour) {
  Tiled32 src;
  Tiled64 dst;
  ASSERT_TRUE(src.Resize(64, 64) && dst.Resize(64, 64));
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) src.PixelSet(x, y, TBpp32::FromValue(0xC0804020u));
  }
  const NRECT r(10, 10, 20, 20);
  GaussBlurBox(dst, 5, 6, src, &r, 3.0);
  EXPECT_EQ(dst.PixelGet(5, 6).Value(), Bpp64(TBpp32::FromValue(0xC0804020u)).Value());
  EXPECT_EQ(dst.PixelGet(24, 25).Value(), Bpp64(TBpp32::FromValue(0xC0804020u)).Value());
  EXPECT_EQ(dst.PixelGet(25, 6).Value(), 0u);
}

// One pass of a single channel straight from the rule: weights trunc(64 exp(-i^2 / 2 sigma^2))
// for |i| <= trunc(3 sigma) (capped at the longest side), cut off at the rectangle's ends and
// renormalised, 64-bit sums; lines outside the rectangle stay 0.
template <class I>
std::vector<uint64_t> GaussPassReference(const I& src, const NRECT& rect, double sigma, bool rows) {
  const int w = src.Width(), h = src.Height();
  const int n = int(std::min(3.0 * sigma, double(std::max(w, h))));
  std::vector<uint64_t> k(size_t(2 * n + 1));
  for (int i = -n; i <= n; ++i) k[size_t(i + n)] = uint64_t(64.0 * std::exp(-double(i) * i / (2.0 * sigma * sigma)));
  const int x0 = std::clamp(rect.x, 0, w), x1 = std::clamp(rect.x + rect.width, 0, w);
  const int y0 = std::clamp(rect.y, 0, h), y1 = std::clamp(rect.y + rect.height, 0, h);
  std::vector<uint64_t> out(size_t(w) * h, 0);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      uint64_t sum = 0, weight = 0;
      for (int i = -n; i <= n; ++i) {
        const int px = rows ? x + i : x, py = rows ? y : y + i;
        if (px < x0 || px >= x1 || py < y0 || py >= y1) continue;
        sum += k[size_t(i + n)] * src.PixelGet(px, py).v;
        weight += k[size_t(i + n)];
      }
      out[size_t(y) * w + x] = sum / weight;
    }
  }
  return out;
}

// Single-channel passes against the rule: random 8- and 16-bit values, lines shorter and longer
// than the kernel, rectangles cut inside the image, and a sigma whose sums pass 32 bits.
template <class I>
void GaussPassesAgreeWithRule(int w, int h, const NRECT& rect, double sigma, uint32_t seed) {
  I src;
  src.Resize(w, h);
  const uint32_t top = sizeof(typename I::PixelType) == 1 ? 256 : 65536;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      src.PixelSet(x, y, typename I::PixelType{decltype(typename I::PixelType{}.v)((seed >> 8) % top)});
    }
  }
  for (bool rows : {true, false}) {
    I dst;
    dst.Resize(w, h);
    CFilterInfo info;
    info.Set(src, nullptr);
    info.SetRect(&rect);
    if (rows) {
      GaussBlurX(&info, dst, src, sigma);
    } else {
      GaussBlurY(&info, dst, src, sigma);
    }
    const std::vector<uint64_t> want = GaussPassReference(src, rect, sigma, rows);
    int bad = 0;
    for (int y = 0; y < h && bad < 5; ++y) {
      for (int x = 0; x < w && bad < 5; ++x) {
        if (dst.PixelGet(x, y).v != want[size_t(y) * w + x]) {
          ++bad;
          ADD_FAILURE() << w << "x" << h << " sigma " << sigma << (rows ? " rows" : " columns") << " at " << x << ","
                        << y << ": " << dst.PixelGet(x, y).v << " want " << want[size_t(y) * w + x];
        }
      }
    }
  }
}

TEST(GaussBlur, SingleChannelPassesAgreeWithRule) {
  struct Case {
    int w, h;
    NRECT rect;
    double sigma;
  };
  const Case cases[] = {
      {300, 140, NRECT(0, 0, 300, 140), 2.0},   {300, 140, NRECT(17, 9, 250, 120), 5.3},
      {9, 7, NRECT(0, 0, 9, 7), 2.0},           // shorter than the kernel
      {13, 13, NRECT(0, 0, 13, 13), 2.0},       // exactly the kernel
      {200, 60, NRECT(-5, 3, 190, 80), 0.4},    // n = 1
      {260, 30, NRECT(0, 0, 260, 30), 30.0},    // long kernel, sums still in 32 bits
      {90, 20, NRECT(0, 0, 90, 20), 2000.0},    // sums past 32 bits at 16 bits
  };
  uint32_t seed = 3;
  for (const Case& c : cases) {
    GaussPassesAgreeWithRule<CImageTile<CImage8, 128>>(c.w, c.h, c.rect, c.sigma, ++seed);
    GaussPassesAgreeWithRule<CImageTile<CImage16, 128>>(c.w, c.h, c.rect, c.sigma, ++seed);
  }
}

// The column pass stores as column-by-column stores would, at every thread limit: a flat cell
// stays flat while the columns so far match its colour, every column from the first that does
// not (or every column, for an existing tile) counts one change, and columns that read all zero
// change nothing. Source and destination cells by column: 7 and 7 (the lower one a tile), 0 with
// one bright pixel at (130, 50), 5 with one at (300, 10), then zeros.
TEST(GaussBlur, ColumnPassKeepsFlatCellsAndCountsColumnStores) {
  using Tiled8 = CImageTile<CImage8, 128>;
  struct Cell {
    int c, r;
    bool tiled;
    uint64_t changes;
  };
  const Cell cells[] = {
      {0, 0, false, 0}, {0, 1, true, 128},  // all 7: flat stays flat, a tile counts every column
      {1, 0, true, 1},  {1, 1, false, 0},   // one column differs, the rest read zero
      {2, 0, true, 84}, {2, 1, false, 0},   // columns 300 .. 383 from the first that differs
      {3, 0, false, 0}, {4, 1, false, 0},
  };
  const uint8_t flats[] = {7, 0, 5, 0, 0};
  for (int threads : {1, 2, 4}) {
    testing_threads::ThreadLimit limit(threads);
    Tiled8 src, dst;
    src.Resize(640, 256);
    dst.Resize(640, 256);
    for (int c = 0; c < 5; ++c) {
      for (int r = 0; r < 2; ++r) {
        src.SetTileColor(c, r, TBpp8{flats[c]});
        dst.SetTileColor(c, r, TBpp8{flats[c]});
      }
    }
    src.PixelSet(130, 50, TBpp8{200});
    src.PixelSet(300, 10, TBpp8{200});
    dst.TileAlloc(0, 1);
    std::vector<uint64_t> before;
    for (const Cell& cell : cells) before.push_back(dst.Counter(cell.c + cell.r * dst.Columns()).count);
    CFilterInfo info;
    info.Set(src, nullptr);
    GaussBlurY(&info, dst, src, 2.0);
    for (size_t i = 0; i < std::size(cells); ++i) {
      const Cell& cell = cells[i];
      SCOPED_TRACE(testing::Message() << threads << " threads, cell " << cell.c << "," << cell.r);
      EXPECT_EQ(dst.Tile(cell.c, cell.r) != nullptr, cell.tiled);
      EXPECT_EQ(dst.Counter(cell.c + cell.r * dst.Columns()).count - before[i], cell.changes);
    }
    EXPECT_EQ(dst.PixelGet(5, 200).v, 7);
    EXPECT_EQ(dst.PixelGet(256, 0).v, 5);     // kept flat, then filled by the new tile
    EXPECT_GT(dst.PixelGet(300, 10).v, 5);
    EXPECT_EQ(dst.PixelGet(129, 50).v, 0);    // read all zero: left alone
    EXPECT_GT(dst.PixelGet(130, 50).v, 0);
  }
}

}  // namespace
}  // namespace kelm
