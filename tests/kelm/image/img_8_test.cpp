/*
 * Checks the 8-bit image against small tables of expected bytes: conditional writes, wrapped and
 * 2x2 reads, filters, and whole-image scans, scaling and mirroring. FromValues turns a row-by-row
 * list into an image and Img8Values turns an image back into such a list, so many results are
 * compared as plain vectors. Both helpers rely on PixelSet and PixelGet, so a fault in those would
 * show up across the tests. Cases favour edges: rounding, saturation, coordinates at the limits of
 * int, and rectangles partly outside the image.
 */
#include "kelm/image/img_8.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace kelm {
namespace {

TBpp8 Img8V(int v) { return TBpp8{uint8_t(v)}; }

// The list must hold at least w * h entries, as its size is not checked. Entry 4 of a 3-wide image
// goes to (4 % 3, 4 / 3) = (1, 1).
CImage8 FromValues(int w, int h, const std::vector<int>& values) {
  CImage8 img(w, h);
  for (int i = 0; i < w * h; ++i) img.PixelSet(i % w, i / w, Img8V(values[size_t(i)]));
  return img;
}

std::vector<int> Img8Values(const CImage8& img) {
  std::vector<int> out;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) out.push_back(img.PixelGet(x, y).v);
  return out;
}

// ---- Keep-the-larger and keep-the-smaller ----

TEST(Image8Pixel, AboveAndBelow) {
  struct Case {
    // The value v is first scaled by the opacity o, and the pixel is replaced only if the scaled
    // value is larger. Opacity 0 scales 255 down to 0, so a pixel of 10 stays.
    int pixel, v, o;
    int expect;
  } above[] = {
      {99, 200, 128, 100},   // Div255(25600) = 100 is above 99
      {101, 200, 128, 101},  // but not above 101
      {100, 200, 128, 100},
      {0, 255, 255, 255},    {255, 255, 254, 255}, {10, 255, 0, 10},  {0, 1, 255, 1},
      {0, 254, 1, 0},        // Div255(254) = 0
  };
  for (const Case& c : above) {
    CImage8 img(1, 1);
    img.PixelSet(0, 0, Img8V(c.pixel));
    img.PixelSetAbove(0, 0, Img8V(c.v), uint8_t(c.o));
    EXPECT_EQ(img.PixelGet(0, 0).v, c.expect) << c.pixel << " " << c.v << " " << c.o;
  }
  CImage8 img(2, 1);
  img.PixelSet(0, 0, Img8V(50));
  img.PixelSet(1, 0, Img8V(50));
  // Without an opacity the values are compared as they are: 49 does not replace 50, but 51 does.
  img.PixelSetAbove(0, 0, Img8V(49));
  img.PixelSetAbove(1, 0, Img8V(51));
  EXPECT_EQ(Img8Values(img), (std::vector<int>{50, 51}));
  // The smaller value wins here, so 49 replaces 50, while 52 leaves 51 alone.
  img.PixelSetBelow(0, 0, Img8V(49));
  img.PixelSetBelow(1, 0, Img8V(52));
  EXPECT_EQ(Img8Values(img), (std::vector<int>{49, 51}));
  img.PixelSetNC(1, 0, Img8V(7));
  EXPECT_EQ(img.PixelGet(1, 0).v, 7);
  EXPECT_EQ(img.PixelGetZF(1, 0).v, 7);
  EXPECT_EQ(img.PixelGetZF(0, 0).v, 49);  // no alpha, nothing is transparent
}

// ---- Reads ----

TEST(Image8Pixel, LoopWrapsWithAndWithoutPowerOfTwo) {
  struct Case {
    // ex and ey are the wrapped, non-negative coordinates. For INT_MIN the C++ remainder by 3 is
    // -2 and by 5 is -3, so the size must be added back to reach 1 and 2.
    int w, h, x, y, ex, ey;
  } cases[] = {
      {3, 5, -1, -1, 2, 4}, {8, 8, -1, -1, 7, 7},  {3, 5, 7, 12, 1, 2},
      {8, 4, 17, -5, 1, 3}, {3, 5, INT_MIN, INT_MIN, 1, 2}, {8, 8, INT_MIN, INT_MAX, 0, 7},
  };
  for (const Case& c : cases) {
    CImage8 img(c.w, c.h);
    // Each pixel encodes its own position as y * 16 + x. This is unique for widths up to 16, and
    // the largest value here, 7 * 16 + 7 = 119, fits a byte.
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) img.PixelSet(x, y, Img8V(y * 16 + x));
    EXPECT_EQ(img.PixelGetLoop(c.x, c.y).v, c.ey * 16 + c.ex) << c.x << "," << c.y;
  }
}

TEST(Image8Pixel, TwoByTwoReadsAtEdges) {
  const CImage8 img = FromValues(3, 2, {1, 2, 3, 4, 5, 6});
  struct Case {
    int x, y;
    // a and b are the pixels at x and x + 1 of row y, c and d those below them. Positions outside
    // the image read as 0, so (2, 0) gives 3, 0, 6, 0. At INT_MAX a plain x + 1 would overflow.
    int a, b, c, d;
  } cases[] = {
      {0, 0, 1, 2, 4, 5}, {1, 0, 2, 3, 5, 6}, {2, 0, 3, 0, 6, 0},
      {-1, -1, 0, 0, 0, 1}, {1, 1, 5, 6, 0, 0}, {INT_MAX, INT_MAX, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    TBpp8 a, b, cc, d;
    img.PixelGet2x2(c.x, c.y, a, b, cc, d);
    EXPECT_EQ(a.v, c.a) << c.x << "," << c.y;
    EXPECT_EQ(b.v, c.b) << c.x << "," << c.y;
    EXPECT_EQ(cc.v, c.c) << c.x << "," << c.y;
    EXPECT_EQ(d.v, c.d) << c.x << "," << c.y;
  }
  TBpp8 a, b, c, d;
  // This variant is used only where all four pixels exist: columns 1 and 2, rows 0 and 1.
  img.PixelGet2x2NC(1, 0, a, b, c, d);
  EXPECT_EQ(a.v + b.v + c.v + d.v, 2 + 3 + 5 + 6);
}

// ---- Filters ----

TEST(Image8Filter, KindsOnARectangle) {
  struct Case {
    TFilterType kind;
    int v;
    std::vector<int> expect;  // of the pixels 127, 128, 0x5A, 255 in the rectangle
  } cases[] = {
      {FILTER_AND, 0x0F, {0x0F, 0x00, 0x0A, 0x0F}},
      {FILTER_OR, 0x81, {0xFF, 0x81, 0xDB, 0xFF}},
      {FILTER_XOR, 0xFF, {128, 127, 0xA5, 0}},
      {FILTER_NOT, 0, {128, 127, 0xA5, 0}},
      {FILTER_THRESHOLD, 0, {0, 255, 0, 255}},  // 127 to 0, 128 to 255
      {FILTER_FLATTEN, 9, {127, 128, 0x5A, 255}},
      {TFilterType(99), 9, {127, 128, 0x5A, 255}},
  };
  for (const Case& c : cases) {
    // Row 1 repeats the first three pixels of the strip below, so both calls can share one
    // expectation.
    CImage8 img = FromValues(3, 2, {1, 2, 3, 127, 128, 0x5A});
    img.PixelSet(0, 0, Img8V(255));  // outside the rectangle below
    CImage8 rect = FromValues(4, 1, {127, 128, 0x5A, 255});
    EXPECT_TRUE(rect.Filter(c.kind, Img8V(c.v)));
    EXPECT_EQ(Img8Values(rect), c.expect) << int(c.kind);
    // On a clipped rectangle only its pixels change.
    EXPECT_TRUE(img.Filter(-2, 1, 5, 9, c.kind, Img8V(c.v)));
    // Columns -2 to 2 clip to the full width and the rows clip to row 1, so got[0] and got[1] must
    // keep their values.
    const std::vector<int> got = Img8Values(img);
    EXPECT_EQ(got[0], 255) << int(c.kind);
    EXPECT_EQ(got[1], 2);
    EXPECT_EQ(std::vector<int>(got.begin() + 3, got.end()),
              std::vector<int>(c.expect.begin(), c.expect.begin() + 3))
        << int(c.kind);
    EXPECT_FALSE(img.Filter(3, 0, 1, 1, c.kind, Img8V(c.v)));
  }
}

// ---- Whole image ----

TEST(Image8Whole, FlatNullMinMax) {
  CImage8 img = FromValues(2, 1, {7, 3});
  // 99 is neither extreme of the image, so stale outputs would be noticed.
  TBpp8 lo{99}, hi{99};
  img.MinMax(&lo, &hi);
  EXPECT_EQ(lo.v, 3);
  EXPECT_EQ(hi.v, 7);
  EXPECT_FALSE(img.IsFlat());
  EXPECT_FALSE(img.IsNull());
  img.Fill(Img8V(0));
  // Flat means that all pixels are equal, null that they are all 0. An image filled with 200 is
  // therefore flat but not null.
  EXPECT_TRUE(img.IsFlat());
  EXPECT_TRUE(img.IsNull());
  img.MinMax(&lo, &hi);
  EXPECT_EQ(lo.v, 0);
  EXPECT_EQ(hi.v, 0);
  img.Fill(Img8V(200));
  EXPECT_TRUE(img.IsFlat());
  EXPECT_FALSE(img.IsNull());
  // The minimum sits in the centre and the maximum in the last pixel, so a scan that stops early
  // or skips the middle row fails.
  const CImage8 big = FromValues(3, 3, {9, 9, 9, 9, 0, 9, 9, 9, 255});
  big.MinMax(&lo, &hi);
  EXPECT_EQ(lo.v, 0);
  EXPECT_EQ(hi.v, 255);
}

TEST(Image8Whole, MulTruncatesAndSaturates) {
  struct Case {
    // Products lose their fraction and stop at 255: 0.5 * 255 = 127.5 gives 127, and 2 * 128 = 256
    // gives 255.
    double k;
    std::vector<int> expect;  // of 0, 1, 100, 128, 255
  } cases[] = {
      {1.0, {0, 1, 100, 128, 255}},   {0.0, {0, 0, 0, 0, 0}},
      {0.5, {0, 0, 50, 64, 127}},     {2.0, {0, 2, 200, 255, 255}},
      {1.999, {0, 1, 199, 255, 255}}, {1e300, {0, 255, 255, 255, 255}},
      {std::numeric_limits<double>::infinity(), {0, 255, 255, 255, 255}},
      // Outside the domain of the operation: nothing changes.
      {-1.0, {0, 1, 100, 128, 255}},
      {std::nan(""), {0, 1, 100, 128, 255}},
  };
  for (const Case& c : cases) {
    CImage8 img = FromValues(5, 1, {0, 1, 100, 128, 255});
    // With an infinite factor a zero pixel must still give 0, although 0 * infinity is NaN in
    // floating point.
    img.Mul(c.k);
    EXPECT_EQ(Img8Values(img), c.expect) << c.k;
  }
}

TEST(Image8Whole, Mirror) {
  CImage8 img = FromValues(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  img.InvertX();
  EXPECT_EQ(Img8Values(img), (std::vector<int>{3, 2, 1, 6, 5, 4, 9, 8, 7}));
  // Works on the already mirrored image, so the two together reverse the whole list. With three
  // rows the middle one, 6 5 4, stays in place.
  img.InvertY();
  EXPECT_EQ(Img8Values(img), (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
  // An even height has no middle row, so both rows must change places.
  CImage8 even = FromValues(2, 2, {1, 2, 3, 4});
  even.InvertY();
  EXPECT_EQ(Img8Values(even), (std::vector<int>{3, 4, 1, 2}));
}

}  // namespace
}  // namespace kelm
