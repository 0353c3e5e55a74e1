/*
 * Checks the 64-bit image on tiny bitmaps whose results can be worked out by hand: displacement
 * extremes, bitwise filters, single-pixel access and subclass addressing. Pixels are built from
 * raw values with Img64C, or from two signed halves with Field, and mostly read back through
 * Value(), so one comparison covers all 64 bits. The table-driven tests build a new image for each
 * case, so no case depends on an earlier one. The last test uses a subclass that shifts rows and
 * compares the raw block with what the inherited operations report.
 */
#include "kelm/image/img_64.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

namespace kelm {
namespace {

TBpp64 Img64C(uint64_t v) { return TBpp64::FromValue(v); }

// A displacement pixel: x in the low half, y in the high half.
TBpp64 Field(int32_t x, int32_t y) {
  // Going through uint32_t stops sign extension: Field(-5, 2) gives 0x00000002FFFFFFFB, whereas
  // widening -5 directly would set the whole upper half and destroy y.
  return Img64C(uint64_t(uint32_t(x)) | uint64_t(uint32_t(y)) << 32);
}

// ---- Displacement fields ----

TEST(Image64Field, ExtremesOfTheTwoHalves) {
  struct Case {
    std::vector<std::pair<int32_t, int32_t>> pixels;
    // ax and ay are the largest magnitudes, the rest signed extremes: x values -5 and 3 give ax 5,
    // minX -5 and maxX 3.
    int ax, ay, minX, maxX, minY, maxY;
  } cases[] = {
      {{{-5, 2}, {3, -7}}, 5, 7, -5, 3, -7, 2},
      {{{0, 0}, {0, 0}}, 0, 0, 0, 0, 0, 0},
      {{{65536, -65536}, {-1, 1}}, 65536, 65536, -1, 65536, -65536, 1},
      {{{INT32_MAX, 1}, {-3, INT32_MAX}}, INT_MAX, INT_MAX, -3, INT32_MAX, 1, INT32_MAX},
      // |-2^31| does not fit an int: it saturates.
      {{{INT32_MIN, 4}, {5, INT32_MIN}}, INT_MAX, INT_MAX, INT32_MIN, 5, INT32_MIN, 4},
  };
  for (const Case& c : cases) {
    CImage64 img(int(c.pixels.size()), 1);
    for (size_t i = 0; i < c.pixels.size(); ++i)
      img.PixelSet(int(i), 0, Field(c.pixels[i].first, c.pixels[i].second));
    int ax = -1, ay = -1, x0 = 1, x1 = 1, y0 = 1, y1 = 1;
    img.AbsMaxFxFy(ax, ay);
    img.MinMaxFxFy(x0, x1, y0, y1);
    EXPECT_EQ(ax, c.ax);
    EXPECT_EQ(ay, c.ay);
    EXPECT_EQ(x0, c.minX);
    EXPECT_EQ(x1, c.maxX);
    EXPECT_EQ(y0, c.minY);
    EXPECT_EQ(y1, c.maxY);
  }
  CImage64 empty(2, 2);
  empty.Free();
  // All six start nonzero, so the OR below is 0 only if both calls write zeros for an image
  // without pixels.
  int ax = -1, ay = -1, x0 = 1, x1 = 1, y0 = 1, y1 = 1;
  empty.AbsMaxFxFy(ax, ay);
  empty.MinMaxFxFy(x0, x1, y0, y1);
  EXPECT_EQ(ax | ay | x0 | x1 | y0 | y1, 0);
}

// ---- Filter ----

TEST(Image64Filter, BitwiseKindsOnly) {
  const uint64_t p = 0xFFFF123480000001ull, c = 0x0F0F0F0F0F0F0F0Full;
  struct Case {
    TFilterType kind;
    uint64_t expect;
  } cases[] = {
      {FILTER_AND, p & c}, {FILTER_OR, p | c},        {FILTER_XOR, p ^ c},
      {FILTER_NOT, ~p},    {FILTER_THRESHOLD, p},     {FILTER_GREY, p},
      {FILTER_MEAN_TO_ALPHA, p}, {TFilterType(-1), p},
  };
  for (const Case& k : cases) {
    CImage64 img(3, 2);
    img.Fill(Img64C(7));
    img.PixelSet(1, 1, Img64C(p));
    // The 5 by 5 rectangle is clipped to the image, leaving (1, 1) and (2, 1). The result is true
    // even for kinds that leave the pixels as they are.
    EXPECT_TRUE(img.Filter(1, 1, 5, 5, k.kind, Img64C(c))) << int(k.kind);
    EXPECT_EQ(img.PixelGet(1, 1).Value(), k.expect) << int(k.kind);
    EXPECT_EQ(img.PixelGet(0, 1).Value(), 7u);  // outside the rectangle
    EXPECT_EQ(img.PixelGet(1, 0).Value(), 7u);
    // Nothing is left after clipping here: column 3 is past the width, and a height of 1 from row
    // -1 ends before row 0.
    EXPECT_FALSE(img.Filter(3, 0, 1, 1, k.kind, Img64C(c)));
    EXPECT_FALSE(img.Filter(0, -1, 3, 1, k.kind, Img64C(c)));
  }
}

// ---- Pixels ----

TEST(Image64Pixel, ZeroFilledReadsCleanColourAndNoOps) {
  CImage64 img(3, 1);
  img.PixelSet(0, 0, Img64C(0x0000FFFF12345678ull));  // alpha 0
  img.PixelSet(1, 0, Img64C(0x0001000000000000ull));
  img.PixelSetNC(2, 0, Img64C(0xFFFF000100020003ull));
  EXPECT_EQ(img.PixelGet(0, 0).Value(), 0x0000FFFF12345678ull);
  // Alpha is the top 16 bits. At alpha 0 this read gives 0 although the stored colour stays, while
  // an alpha of 1 is enough to return the pixel whole.
  EXPECT_EQ(img.PixelGetZF(0, 0).Value(), 0u);
  EXPECT_EQ(img.PixelGetZF(1, 0).Value(), 0x0001000000000000ull);
  EXPECT_EQ(img.PixelGetZF(5, 0).Value(), 0u);
  TBpp64 c = Img64C(0x0000AAAABBBBCCCCull);
  CImage64::GetCleanColor(&c);
  EXPECT_EQ(c.Value(), 0u);
  // Keep-the-larger and keep-the-smaller without opacity do nothing to colour pixels.
  img.PixelSetAbove(2, 0, Img64C(~0ull));
  img.PixelSetBelow(2, 0, Img64C(0));
  EXPECT_EQ(img.PixelGet(2, 0).Value(), 0xFFFF000100020003ull);
  // Applies the same rule to the stored pixels, so the plain read of (0, 0) now gives 0 too.
  img.CleanColor();
  EXPECT_EQ(img.PixelGet(0, 0).Value(), 0u);
  EXPECT_EQ(img.PixelGet(1, 0).Value(), 0x0001000000000000ull);
  // The callback gets the stored pixel, the colour and the opacity: 5 + 10 = 15. The next call
  // aims at column 3, outside the image, so its callback must not clear b.
  img.PixelSetBlend([](TBpp64* d, const TBpp64* s, unsigned short o) { d->b = uint16_t(s->b + o); },
                    2, 0, Img64C(5), 10);
  EXPECT_EQ(img.PixelGet(2, 0).b, 15);
  img.PixelSetBlend([](TBpp64* d, const TBpp64*, unsigned short) { d->b = 0; }, 3, 0, Img64C(5),
                    10);
  EXPECT_EQ(img.PixelGet(2, 0).b, 15);
  EXPECT_EQ(img.PixelAddressNC(1, 0), img.PixelAddress(1, 0));
}

// Size and addressing are virtual, as on the 32-bit image: an image that keeps its pixels
// elsewhere overrides them, and the inherited pixel and row operations follow.
class CShiftedImage64 : public CImage64 {
 public:
  using CImage64::CImage64;
  // Counts only calls made after construction, since a base constructor cannot reach this
  // override.
  int resizes = 0;
  bool Resize(int width, int height) override {
    ++resizes;
    return CImage64::Resize(width, height);
  }
  // Row y of the image is stored in row y + 1 of the block, so that a bypass shows.
  TBpp64* PixelAddress(int x, int y) override {
    // The last image row has no row below it and yields null, so a block of three rows offers two
    // usable ones.
    return y + 1 < Height() ? CImage64::PixelAddress(x, y + 1) : nullptr;
  }
  const TBpp64* PixelAddress(int x, int y) const override {
    // Must map rows exactly as the overload above, or reads would miss what writes stored.
    return y + 1 < Height() ? CImage64::PixelAddress(x, y + 1) : nullptr;
  }
};

TEST(Image64Pixel, OperationsGoThroughTheVirtualAddressing) {
  CShiftedImage64 img(2, 3);
  img.Fill(Img64C(0));
  img.PixelSet(1, 0, Img64C(9));
  // With width 2, pixel (1, 0) lands in block row 1, at index 1 * 2 + 1 = 3.
  EXPECT_EQ(img.Pixels()[3].Value(), 9u);  // stored one row down
  EXPECT_EQ(img.PixelGet(1, 0).Value(), 9u);
  EXPECT_EQ(img.CacheMT(0, 0), img.Pixels() + 2);
  EXPECT_TRUE(img.Fill(0, 1, 2, 1, Img64C(4)));
  EXPECT_EQ(img.Pixels()[4].Value(), 4u);
  CImage64 src(1, 1);
  src.PixelSet(0, 0, Img64C(77));
  EXPECT_TRUE(img.Copy(src));
  EXPECT_EQ(img.resizes, 1);
}

}  // namespace
}  // namespace kelm
