// The plain 32-bit mipmap pyramid: one level from the level below.
#include "kelm/pixel/mipmap_plain.h"

#include <gtest/gtest.h>

namespace kelm {
namespace {

TEST(MipmapPlain, HalvesWithAveragesAndEdgeCopies) {
  CImage32 one(1, 1), out(1, 1);
  one.PixelSet(0, 0, TBpp32::FromValue(0xFF102030u));
  // A 1x1 level has no 2x2 block to average, so the single pixel keeps its colour and its alpha is
  // quartered: 255 / 4 = 63, or 0x3F.
  CMipmap32::CreateMipmap(&out, &one);
  EXPECT_EQ(out.PixelGet(0, 0).Value(), 0x3F102030u);

  CImage32 src(3, 3), half(2, 2);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) src.PixelSet(x, y, TBpp32{uint8_t(x * 40), uint8_t(y * 40), 9, 255});
  }
  CMipmap32::CreateMipmap(&half, &src);
  // Only half(0, 0) has a full 2x2 block in the 3x3 source. Level pixels in column or row 1 start
  // at source column or row 2, the last one, so they are plain copies.
  EXPECT_EQ(half.PixelGet(0, 0), src.PixelGetAverage2x2(0, 0));
  EXPECT_EQ(half.PixelGet(1, 0), src.PixelGet(2, 0));
  EXPECT_EQ(half.PixelGet(0, 1), src.PixelGet(0, 2));
  EXPECT_EQ(half.PixelGet(1, 1), src.PixelGet(2, 2));

  CImage32 clear(8, 8), level(4, 4);
  clear.Fill(TBpp32{});
  level.Fill(TBpp32::FromValue(0xFFFFFFFFu));
  CMipmap32::CreateMipmap(&level, &clear);
  // The level starts white, so a transparent source has to overwrite it.
  EXPECT_TRUE(level.IsFlat(TBpp32{}));
  CMipmap32::CreateMipmap(nullptr, &clear);
  CMipmap32::CreateMipmap(&level, nullptr);
}

TEST(MipmapPlain, OwnsTenLevels) {
  CMipmap32 m;
  EXPECT_EQ(m.levels[0], nullptr);
  for (int i = 1; i <= 10; ++i) ASSERT_NE(m.levels[i], nullptr);
  CImage32 base(64, 32);
  base.Fill(TBpp32::FromValue(0xFF808080u));
  m.levels[0] = &base;
  m.levels[1]->Resize(32, 16);
  CMipmap32::CreateMipmap(m.levels[1], m.levels[0]);
  EXPECT_TRUE(m.levels[1]->IsFlat(TBpp32::FromValue(0xFF808080u)));
  // The second call must cope with levels already null. Level 0 belongs to the caller and stays
  // set.
  m.FreeMipmap();
  m.FreeMipmap();
  EXPECT_EQ(m.levels[0], &base);
  EXPECT_EQ(m.levels[10], nullptr);
}

}  // namespace
}  // namespace kelm
