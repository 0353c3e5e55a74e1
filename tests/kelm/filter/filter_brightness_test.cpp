// Brightness and contrast of plain 8-bit images.
#include <gtest/gtest.h>

#include <cstdint>

#include "kelm/filter/color_table.h"
#include "kelm/filter/filter_brightness.h"
#include "kelm/image/img_8.h"

namespace {

using kelm::CColorTable;
using kelm::CImage8;
using kelm::TBpp8;

// Each row is out = (in - 128) x factor + 128 + brightness, truncated and clamped. The factor is 1
// + 3c / 100 for positive contrast and 1 + c / 100 for negative: at -50, 255 gives 63.5 + 128 =
// 191.5, so 191.
TEST(FilterBrightness, TableValues) {
  const struct {
    int brightness, contrast, in, out;
  } cases[] = {
      {0, 0, 0, 0},       {0, 0, 200, 200},    {0, 0, 255, 255},
      {20, 0, 250, 255},  {-20, 0, 10, 0},     {-20, 0, 100, 80},
      {0, 100, 130, 136}, {0, 100, 127, 124},  {0, 100, 200, 255},  // distances times 4
      {0, -100, 0, 128},  {0, -100, 255, 128}, {7, -100, 3, 135},   // flat at 128 + brightness
      {0, -50, 0, 64},    {0, -50, 255, 191},
      // 1 + 3 * 10 / 100 is exactly 1.3, so 10 below the middle lands on 115, not 114.
      {0, 10, 118, 115},  {0, 10, 138, 141},   {5, 10, 118, 120},
      {-700, 100, 255, 0}, {300, -100, 0, 255},
  };
  for (const auto& c : cases) {
    uint8_t t[256];
    CColorTable::MakeBright(t, c.brightness, c.contrast);
    EXPECT_EQ(t[c.in], c.out) << c.brightness << " " << c.contrast << " " << c.in;
  }
  // Identity at 0, 0.
  uint8_t t[256];
  CColorTable::MakeBright(t, 0, 0);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(t[i], i);
}

// The image must match the table entry for entry, and two literal results anchor it, so that an
// error shared by filter and table would still show: 0 gives -512 + 138, clamped to 0, and 128
// gives 138.
TEST(FilterBrightness, AppliesToEveryPixel) {
  CImage8 img(3, 2);
  const uint8_t in[6] = {0, 60, 127, 128, 200, 255};
  for (int i = 0; i < 6; ++i) img.PixelSet(i % 3, i / 3, TBpp8{in[i]});
  kelm::FilterBrightness(&img, 10, 100);
  uint8_t t[256];
  CColorTable::MakeBright(t, 10, 100);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(img.PixelGet(i % 3, i / 3).v, t[in[i]]) << i;
  EXPECT_EQ(img.PixelGet(0, 0).v, 0);
  EXPECT_EQ(img.PixelGet(0, 1).v, 138);
  // A null image is accepted; the test passes if the call returns.
  kelm::FilterBrightness(nullptr, 1, 1);
}

}  // namespace
