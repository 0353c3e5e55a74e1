// The plain narrowing copies of kelm/image against the copy blit of the compositing kernels:
// 64-bit colour into 32 bits and 16-bit values into 8 bits, plain and tiled, must give the same
// pixels as BltRect with blit kind 0 at full opacity.
#include <gtest/gtest.h>

#include <random>

#include "blt_rect_fixture.h"
#include "kelm/image/img_depth.h"

namespace kelm::blt_rect_test {
namespace {

template <class D, class S>
void ExpectPlainLikeCopyBlit(uint32_t seed) {
  std::mt19937 rng(seed);
  S src(133, 131);
  FillRandomPlain(src, rng);
  D converted;
  ASSERT_TRUE(ConvertDepth(converted, src));
  ASSERT_EQ(converted.Width(), 133);
  ASSERT_EQ(converted.Height(), 131);
  D blitted(133, 131);
  blitted.Fill(TImagePixel<D>{});
  CBltInfo<TImagePixel<D>> copy;  // kind 0, full opacity, default settings
  ASSERT_TRUE(BltRect(&copy, blitted, 0, 0, src, 0, 0, 133, 131));
  EXPECT_EQ(Snapshot(converted), Snapshot(blitted));
}

TEST(ConvertDepth, PlainImagesNarrowLikeTheCopyBlit) {
  ExpectPlainLikeCopyBlit<CImage32, CImage64>(1);
  ExpectPlainLikeCopyBlit<CImage8, CImage16>(2);
}

template <class DT, class ST>
void ExpectTiledLikeCopyBlit(uint32_t seed) {
  std::mt19937 rng(seed);
  CImageTile<ST, 128> src;
  ASSERT_TRUE(src.Resize(300, 260));
  FillRandom(src, rng);
  CImageTile<DT, 128> converted;
  ASSERT_TRUE(ConvertDepth(converted, src));
  CImageTile<DT, 128> blitted;
  ASSERT_TRUE(blitted.Resize(300, 260));
  CBltInfo<typename DT::Pixel> copy;
  ASSERT_TRUE(BltRect(&copy, blitted, 0, 0, src, 0, 0, 300, 260));
  EXPECT_EQ(Snapshot(converted), Snapshot(blitted));
  // Flat cells stay flat: only the source's tiles are made.
  EXPECT_EQ(TileCount(converted), TileCount(src));
}

TEST(ConvertDepth, TiledImagesNarrowLikeTheCopyBlitAndKeepFlatCellsFlat) {
  ExpectTiledLikeCopyBlit<CImage32, CImage64>(3);
  ExpectTiledLikeCopyBlit<CImage8, CImage16>(4);
}

TEST(ConvertDepth, ChannelsKeepTheirHighByte) {
  CImage64 wide(2, 1);
  wide.PixelSet(0, 0, TBpp64::FromValue(0x80FF7F0100FFFF00ull));
  wide.PixelSet(1, 0, TBpp64::FromValue(0xFFFF000000000000ull));
  CImage32 narrow;
  ASSERT_TRUE(ConvertDepth(narrow, wide));
  EXPECT_EQ(narrow.PixelGet(0, 0).Value(), 0x807F00FFu);
  EXPECT_EQ(narrow.PixelGet(1, 0).Value(), 0xFF000000u);
  CImage16 deep(3, 1);
  deep.PixelSet(0, 0, TBpp16{0xFFFF});
  deep.PixelSet(1, 0, TBpp16{0x00FF});
  deep.PixelSet(2, 0, TBpp16{0x8000});
  CImage8 shallow;
  ASSERT_TRUE(ConvertDepth(shallow, deep));
  EXPECT_EQ(shallow.PixelGet(0, 0).v, 0xFF);
  EXPECT_EQ(shallow.PixelGet(1, 0).v, 0x00);
  EXPECT_EQ(shallow.PixelGet(2, 0).v, 0x80);
}

}  // namespace
}  // namespace kelm::blt_rect_test
