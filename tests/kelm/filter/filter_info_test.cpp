#include "kelm/filter/filter_info.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kelm/filter/merge_mask.h"
#include "kelm/image/img_1.h"

namespace kelm {
namespace {

using InfoMask = CImageTile<CImage8, 128>;
using InfoTiled8 = CImageTile<CImage8, 128>;
using InfoTiled16 = CImageTile<CImage16, 128>;
using InfoTiled32 = CImageTile<CImage32, 128>;
using InfoTiled64 = CImageTile<CImage64, 128>;

TEST(FilterInfo, DefaultIsEmpty) {
  const CFilterInfo info;
  EXPECT_EQ(info.callback, nullptr);
  EXPECT_EQ(info.mask, nullptr);
  EXPECT_EQ(info.ofsX, 0);
  EXPECT_EQ(info.ofsY, 0);
  EXPECT_TRUE(info.rect.IsNull());
}

// A mask is kept only when one of its cells holds a tile; its rectangle is the mask's coloured
// cells moved by the offset, not clipped to the image.
TEST(FilterInfo, SetKeepsOnlyMasksWithTiles) {
  CImageTile<CImage32, 128> image;
  ASSERT_TRUE(image.Resize(150, 90));
  InfoMask uniform;
  ASSERT_TRUE(uniform.Resize(300, 200));
  for (int r = 0; r < uniform.Rows(); ++r) {
    for (int c = 0; c < uniform.Columns(); ++c) uniform.SetTileColor(c, r, TBpp8{255});
  }
  CFilterInfo whole;
  whole.Set(image, 5, 6, uniform, nullptr);
  EXPECT_EQ(whole.mask, nullptr);
  EXPECT_EQ(whole.rect, NRECT(0, 0, 150, 90));
  EXPECT_EQ(whole.ofsX, 5);
  EXPECT_EQ(whole.ofsY, 6);

  InfoMask one;
  ASSERT_TRUE(one.Resize(256, 128));
  one.PixelSet(200, 10, TBpp8{9});  // the only tile: cell (1, 0)
  CFilterInfo info;
  info.Set(image, 100, 0, one, nullptr);
  EXPECT_EQ(info.mask, &one);
  EXPECT_EQ(info.rect, NRECT(28, 0, 128, 128));  // wider than the 150-pixel image allows

  // The other image depths fill it the same way.
  CImageTile<CImage1, 128> bits;
  ASSERT_TRUE(bits.Resize(10, 10));
  CFilterInfo onBits;
  onBits.Set(bits, -28, 0, one, nullptr);
  EXPECT_EQ(onBits.rect, NRECT(156, 0, 128, 128));
}

bool InfoTestCallback(CCallbackInfo) { return true; }

TEST(FilterInfo, SetWithoutMaskKeepsMaskAndOffsets) {
  InfoMask mask;
  ASSERT_TRUE(mask.Resize(8, 8));
  CFilterInfo info;
  info.mask = &mask;
  info.ofsX = 3;
  info.ofsY = -4;
  info.rect = NRECT(1, 1, 2, 2);
  CImage32 plain(40, 30);
  info.Set(plain, InfoTestCallback);
  EXPECT_EQ(info.rect, NRECT(0, 0, 40, 30));
  EXPECT_EQ(info.mask, &mask);
  EXPECT_EQ(info.ofsX, 3);
  EXPECT_EQ(info.ofsY, -4);
  EXPECT_EQ(info.callback, &InfoTestCallback);
}

TEST(FilterInfo, SetRectIntersects) {
  struct Case {
    NRECT start, with, want;
  };
  const Case cases[] = {
      {NRECT(0, 0, 100, 100), NRECT(50, -10, 100, 30), NRECT(50, 0, 50, 20)},
      {NRECT(0, 0, 100, 100), NRECT(100, 0, 5, 5), NRECT()},  // touching only: all zero
      {NRECT(10, 10, 5, 5), NRECT(-50, -50, 20, 20), NRECT()},
  };
  for (const Case& c : cases) {
    CFilterInfo info;
    info.rect = c.start;
    info.SetRect(&c.with);
    EXPECT_EQ(info.rect, c.want);
  }
  CFilterInfo info;
  info.rect = NRECT(1, 2, 3, 4);
  info.SetRect(nullptr);
  EXPECT_EQ(info.rect, NRECT(1, 2, 3, 4));
}

TEST(FilterInfo, FilterRangeCoversRectWithMargin) {
  struct Case {
    NRECT rect;
    int column, row, columns, rows;
  };
  const Case cases[] = {
      {NRECT(0, 0, 256, 256), 0, 0, 4, 4},
      {NRECT(130, -5, 100, 10), 1, 0, 3, 3},
      {NRECT(), 0, 0, 2, 2},
      {NRECT(-300, 1000, 1, 129), -2, 7, 3, 4},  // truncation toward zero
  };
  for (const Case& c : cases) {
    int column = -9, row = -9, columns = -9, rows = -9;
    GetFilterRange(&c.rect, column, row, columns, rows);
    EXPECT_EQ(column, c.column);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(columns, c.columns);
    EXPECT_EQ(rows, c.rows);
  }
}

// The merged pixel at (1, 1) of 4 x 4 images, the mask 4 x 4 with m at (1, 1), offset (ox, oy).
template <class I>
typename I::PixelType MergeAt(typename I::PixelType f, typename I::PixelType o, uint8_t m, int ox = 0, int oy = 0) {
  I target, filtered;
  InfoMask mask;
  target.Resize(4, 4);
  filtered.Resize(4, 4);
  mask.Resize(4, 4);
  target.PixelSet(1, 1, o);
  filtered.PixelSet(1, 1, f);
  mask.PixelSet(1 + ox, 1 + oy, TBpp8{m});
  CFilterInfo info;
  info.Set(target, ox, oy, mask, nullptr);
  if (info.mask == nullptr) info.mask = &mask;  // m = 0 leaves the mask without a tile
  const uint64_t before = target.Counter(0).count;
  MergeWithMask(&info, target, filtered);
  if (!(f == o) && m != 0 && ox == 0 && oy == 0) {
    EXPECT_GT(target.Counter(0).count, before);
  }
  return target.PixelGet(1, 1);
}

TEST(MergeWithMask, ColourPixels) {
  struct Case {
    uint32_t f, o;
    uint8_t m;
    uint32_t want;
  };
  const Case cases[] = {
      {0x00000000u, 0xFF102030u, 255, 0x00000000u},  // m = 255 copies, transparent or not
      {0x80C08040u, 0x00FFFFFFu, 128, 0x40C08040u},  // O transparent: F's colour, alpha R(128 Fa)
      {0xFF000000u, 0xFFFFFFFFu, 128, 0xFF7F7F7Fu},
      {0xFF10FF30u, 0xFF1000A0u, 77, 0xFF104D7Eu},   // equal red kept
      {0xFF10FF30u, 0xFF1000A0u, 0, 0xFF1000A0u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MergeAt<InfoTiled32>(TBpp32::FromValue(c.f), TBpp32::FromValue(c.o), c.m).Value(),
              c.want)
        << std::hex << c.f << " " << c.o << " " << int(c.m);
  }
}

// 16-bit channels under a partial mask: R(255 v) would be v - 1 for most v, so equal channels
// (an opaque alpha above all) keep their value.
TEST(MergeWithMask, SixteenBitChannelsKeepEqualValues) {
  const TBpp64 f{0, 1000, 65535, 65535}, o{65535, 50000, 65535, 65535};
  const TBpp64 got = MergeAt<InfoTiled64>(f, o, 128);
  EXPECT_EQ(got.a, 65535);
  EXPECT_EQ(got.r, 65535);
  EXPECT_EQ(got.b, 32638);  // R(127 * 65535)
  EXPECT_EQ(got.g, 25403);  // R(128 * 1000 + 127 * 50000)
  const TBpp64 clear = MergeAt<InfoTiled64>(TBpp64{}, o, 255);
  EXPECT_EQ(clear.Value(), 0u);

  struct Case {
    uint16_t f, o;
    uint8_t m;
    uint16_t want;
  };
  const Case cases[] = {{65535, 65535, 128, 65535}, {30000, 30000, 1, 30000}, {0, 65535, 128, 32638},
                        {65535, 0, 128, 32895}, {7, 9, 0, 9}};
  for (const Case& c : cases) {
    EXPECT_EQ(MergeAt<InfoTiled16>(TBpp16{c.f}, TBpp16{c.o}, c.m).v, c.want) << c.f << " " << c.o;
  }
  EXPECT_EQ(MergeAt<InfoTiled8>(TBpp8{0}, TBpp8{255}, 128).v, 127);
  EXPECT_EQ(MergeAt<InfoTiled8>(TBpp8{200}, TBpp8{10}, 128).v, 105);
}

// Mask positions outside the mask leave their pixels alone, and so does an empty rectangle.
TEST(MergeWithMask, OutsideMaskOrRectangleUnchanged) {
  const TBpp32 f = TBpp32::FromValue(0xFF0000FFu), o = TBpp32::FromValue(0xFF00FF00u);
  EXPECT_EQ(MergeAt<InfoTiled32>(f, o, 255, 3, 0).Value(), o.Value());   // mask x 4
  EXPECT_EQ(MergeAt<InfoTiled32>(f, o, 255, 0, -2).Value(), o.Value());  // mask y -1
  CImageTile<CImage32, 128> target, filtered;
  InfoMask mask;
  target.Resize(4, 4);
  filtered.Resize(4, 4);
  mask.Resize(4, 4);
  filtered.PixelSet(1, 1, f);
  mask.PixelSet(1, 1, TBpp8{255});
  CFilterInfo info;
  info.Set(target, 0, 0, mask, nullptr);
  const NRECT away(10, 10, 4, 4);
  info.SetRect(&away);
  MergeWithMask(&info, target, filtered);
  EXPECT_EQ(target.PixelGet(1, 1).Value(), 0u);
}

}  // namespace
}  // namespace kelm
