/*
 * Pins down the arithmetic of 16-bit pixels: writes that keep the larger or smaller value, the
 * filter kinds and the solid fills. V builds a pixel from an int, and Values flattens an image so
 * that one comparison covers all its pixels. Expected numbers are written out by hand, except in
 * the widening test, which takes the 8-bit image as its reference and so relies on CImage8 being
 * right.
 */
#include "kelm/image/img_16.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kelm/image/img_8.h"
#include "kelm/image/pixel_types.h"

namespace kelm {
namespace {

TBpp16 V(int v) { return TBpp16{uint16_t(v)}; }

// Goes row by row, so pixel (x, y) lands at index y * Width() + x; expected lists must use that
// order.
std::vector<int> Values(const CImage16& img) {
  std::vector<int> out;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) out.push_back(img.PixelGet(x, y).v);
  return out;
}

TEST(Image16Pixel, AboveAndBelow) {
  struct Case {
    int pixel, v, o;
    int expect;
  } above[] = {
      {0, 65535, 32768, 32768},     // Div65535(65535 * 32768)
      {32769, 65535, 32768, 32769}, // not above
      {100, 60000, 65535, 60000},   {60001, 60000, 65535, 60001},
      {5, 65535, 0, 5},             {0, 65534, 1, 0},  // Div65535(65534) = 0
      {0, 1000, 40000, 610},        // trunc(1000 * 40000 / 65535)
  };
  for (const Case& c : above) {
    CImage16 img(1, 1);
    img.PixelSet(0, 0, V(c.pixel));
    // The value is scaled by the opacity first, and that product competes with the pixel: 60000 at
    // full opacity beats 100 but not 60001.
    img.PixelSetAbove(0, 0, V(c.v), uint16_t(c.o));
    EXPECT_EQ(img.PixelGet(0, 0).v, c.expect) << c.pixel << " " << c.v << " " << c.o;
  }
  CImage16 img(2, 1);
  img.Fill(V(40000));
  img.PixelSetAbove(0, 0, V(39999));
  img.PixelSetAbove(1, 0, V(40001));
  EXPECT_EQ(Values(img), (std::vector<int>{40000, 40001}));
  // 1 is below 40000 and replaces it; 65535 is not below 40001, so that pixel stays.
  img.PixelSetBelow(0, 0, V(1));
  img.PixelSetBelow(1, 0, V(65535));
  EXPECT_EQ(Values(img), (std::vector<int>{1, 40001}));
}

TEST(Image16Filter, KindsOnTheWholeValue) {
  struct Case {
    TFilterType kind;
    int v;
    std::vector<int> expect;  // of 32767, 32768, 0x1234, 65535
  } cases[] = {
      {FILTER_AND, 0x00FF, {0x00FF, 0x0000, 0x0034, 0x00FF}},
      {FILTER_OR, 0x8001, {0xFFFF, 0x8001, 0x9235, 0xFFFF}},
      {FILTER_XOR, 0xFFFF, {32768, 32767, 0xEDCB, 0}},
      {FILTER_NOT, 0, {32768, 32767, 0xEDCB, 0}},
      {FILTER_THRESHOLD, 0, {0, 65535, 0, 65535}},
      {FILTER_GREY, 0, {32767, 32768, 0x1234, 65535}},
  };
  for (const Case& c : cases) {
    CImage16 img(4, 1);
    // 32767 and 32768 sit on either side of the point where the threshold switches from 0 to
    // 65535.
    const int in[] = {32767, 32768, 0x1234, 65535};
    for (int x = 0; x < 4; ++x) img.PixelSet(x, 0, V(in[x]));
    EXPECT_TRUE(img.Filter(c.kind, V(c.v)));
    EXPECT_EQ(Values(img), c.expect) << int(c.kind);
    // Row 1 lies outside a one-row image, so there is nothing to filter and the call reports
    // false.
    EXPECT_FALSE(img.Filter(0, 1, 4, 1, c.kind, V(c.v)));
  }
}

// Widening by 257 repeats the byte, so bitwise kinds and the threshold commute with it: the
// 16-bit filter of a widened image narrows back to the 8-bit filter, for every 8-bit value.
TEST(Image16Filter, AgreesWithTheEightBitImageThroughWidening) {
  for (TFilterType kind : {FILTER_AND, FILTER_OR, FILTER_XOR, FILTER_NOT, FILTER_THRESHOLD}) {
    for (int arg : {0x00, 0x5A, 0x80, 0xFF}) {
      CImage8 narrow(256, 1);
      CImage16 wide(256, 1);
      for (int v = 0; v < 256; ++v) {
        narrow.PixelSet(v, 0, TBpp8{uint8_t(v)});
        // The byte 0x7F widens to 0x7F7F = 32639 and 0x80 to 0x8080 = 32896, so they stay on
        // opposite sides of 32768.
        wide.PixelSet(v, 0, Bpp16(TBpp8{uint8_t(v)}));
      }
      narrow.Filter(kind, TBpp8{uint8_t(arg)});
      wide.Filter(kind, Bpp16(TBpp8{uint8_t(arg)}));
      for (int v = 0; v < 256; ++v) {
        ASSERT_EQ(wide.PixelGet(v, 0), Bpp16(narrow.PixelGet(v, 0)))
            << "kind " << int(kind) << " arg " << arg << " value " << v;
        ASSERT_EQ(Bpp8(wide.PixelGet(v, 0)), narrow.PixelGet(v, 0));
      }
    }
  }
}

TEST(Image16Fill, SolidValues) {
  CImage16 img(5, 3);
  img.Fill(V(0xBEEF));
  EXPECT_TRUE(img.IsFlat(V(0xBEEF)));
  // The fill without opacity writes the value itself (the normal blend at full opacity).
  EXPECT_TRUE(img.Fill(3, 1, 9, 9, V(7)));
  EXPECT_EQ(Values(img), (std::vector<int>{0xBEEF, 0xBEEF, 0xBEEF, 0xBEEF, 0xBEEF,  //
                                           0xBEEF, 0xBEEF, 0xBEEF, 7, 7,                //
                                           0xBEEF, 0xBEEF, 0xBEEF, 7, 7}));
  EXPECT_EQ(img.PixelGetZF(4, 2).v, 7);
}

}  // namespace
}  // namespace kelm
