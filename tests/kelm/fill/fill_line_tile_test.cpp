// The span state and the span fill into tiles, and the circle fills built on them.
#include <gtest/gtest.h>

#include <cstring>

#include "circle_test_util.h"
#include "kelm/fill/dither_table.h"
#include "kelm/fill/fill_circle.h"
#include "kelm/fill/fill_line_tile.h"

namespace kelm {
namespace {

using circle_test::Dab;
using circle_test::Dump;

// Coordinates and radii are held in eighths of a pixel, so squared distances compare as whole
// numbers. Radius 2.5 becomes 20, giving rr8 = 400. inner8 squares the radius less 16 eighths, two
// pixels inside the rim: 20 - 16 = 4, giving 16. The small flag holds up to and including radius
// 3, and 3.0001 already clears it although its fixed-point values equal those of 3.0.
TEST(CircleSpanState, InitFixedPoint) {
  struct Case {
    double x, y, r;
    bool small;
    // The three are 64-bit because radius 6000 is 48000 eighths, whose square 2304000000 is above
    // the signed 32-bit maximum of 2147483647. For cx8, -0.3 is -2.4 eighths and floors to -3;
    // truncation would give -2 and shift centres left of the origin by one step.
    int64_t cx8, rr8, inner8;
    int32_t r4;
  };
  const Case cases[] = {
      {10.0, 10.0, 3.0, true, 80, 24 * 24, 8 * 8, 12},
      {10.0, 10.0, 3.0001, false, 80, 24 * 24, 8 * 8, 12},
      {10.0, 10.0, 2.0, true, 80, 16 * 16, 0, 8},
      {10.0, 10.0, 2.5, true, 80, 20 * 20, 4 * 4, 10},
      {-0.3, 1.0, 10.0, false, -3, 80 * 80, 64 * 64, 40},  // the centre floored, not truncated
      // Beyond radius 5792 the squared radius no longer fits 32 bits.
      {0.0, 0.0, 6000.0, false, 0, int64_t{48000} * 48000, int64_t{47984} * 47984, 24000},
  };
  for (const Case& c : cases) {
    auto dab = Dab(TBpp8{255}, 255);
    TClipFillInfo box{0, 0, 10, 10};
    CFillLineInfo<TBpp8> f;
    f.Init(&dab, &box, c.x, c.y, c.r);
    EXPECT_EQ(f.small, c.small) << c.r;
    EXPECT_EQ(f.cx8, c.cx8) << c.r;
    EXPECT_EQ(f.rr8, c.rr8) << c.r;
    EXPECT_EQ(f.inner8, c.inner8) << c.r;
    EXPECT_EQ(f.r4, c.r4) << c.r;
  }
}

// Init normalises what it takes from the dab: grid values below 1 become 1, while a valid step of
// 2 passes through unchanged.
TEST(CircleSpanState, InitCopiesRecordAndBuildsScaledTable) {
  auto dab = Dab(TBpp8{200}, 128);
  dab.sample = 0;         // read as 1
  dab.sampleStepX = -3;   // read as 1
  dab.sampleStepY = 2;
  dab.air = true;
  TClipFillInfo box{0, 0, 10, 10};
  CFillLineInfo<TBpp8> f;
  f.Init(&dab, &box, 4.6, 5.2, 10.0);
  EXPECT_EQ(f.sample, 1);
  EXPECT_EQ(f.sampleStepX, 1);
  EXPECT_EQ(f.sampleStepY, 2);
  // Integer division drops the remainder: 25600 / 255 gives a peak of 100.
  EXPECT_EQ(f.peak, 200 * 128 / 255);
  EXPECT_EQ(f.rN, 10);
  EXPECT_EQ(f.xN, 4);
  ASSERT_NE(f.airTable.table, nullptr);
  EXPECT_EQ(f.airTable.table[0], 128u);  // entries scaled to the dab's opacity

  // The 16-bit dab repeats the table check with an opacity that no 8-bit entry could hold, so
  // scaling to the wrong depth shows at once.
  CCircleInfo<TBpp16> wide = Dab(TBpp16{1000}, 40000);
  wide.air = true;
  CFillLineInfo<TBpp16> g;
  g.Init(&wide, &box, 0, 0, 10.0);
  EXPECT_EQ(g.airTable.table[0], 40000u);
}

// A grid of 0 or less used to divide by zero; it is read as 1 everywhere.
TEST(CircleSpanFill, NonPositiveGridReadAsOne) {
  for (int grid : {0, -4}) {
    // The two radii fall on either side of the small-dab limit of 3, so both sampling paths have
    // to accept the bad grid.
    for (double r : {2.5, 7.3}) {
      auto bad = Dab(TBpp8{255}, 255), good = Dab(TBpp8{255}, 255);
      bad.sample = grid;
      bad.sampleStepX = 0;
      good.sample = 1;
      CImageTile<CImage8, 128> a, b;
      ASSERT_TRUE(a.Resize(40, 40));
      ASSERT_TRUE(b.Resize(40, 40));
      CMaskTexture8 mt;
      ASSERT_TRUE(FillCircleTile(&bad, &a, CCirclePos{20.2, 19.7, r}, mt));
      ASSERT_TRUE(FillCircleTile(&good, &b, CCirclePos{20.2, 19.7, r}, mt));
      EXPECT_TRUE(Dump(a) == Dump(b));
      CImage8 p(40, 40), q(40, 40);
      // Both buffers start from the same zeros, since the byte comparison below also covers the
      // pixels the dab never reaches.
      p.Fill(TBpp8{0});
      q.Fill(TBpp8{0});
      ASSERT_TRUE(FillCircle(&bad, &p, CCirclePos{20.2, 19.7, r}));
      ASSERT_TRUE(FillCircle(&good, &q, CCirclePos{20.2, 19.7, r}));
      EXPECT_EQ(0, std::memcmp(p.Pixels(), q.Pixels(), 40 * 40));
    }
  }
}

// With 32-bit squares the radius 6000 wraps negative and nothing is painted.
TEST(CircleSpanFill, RadiusBeyond5792StaysExact) {
  // The rim lies at -5990 + 6000 = 10. Pixel 8 ends a full pixel before it and pixel 11 starts a
  // full pixel after it, so both have exact values; pixels 9 and 10 touch the rim and are left
  // unchecked.
  auto dab = Dab(TBpp8{255}, 255);
  CImageTile<CImage8, 128> img;
  ASSERT_TRUE(img.Resize(40, 8));
  CMaskTexture8 mt;
  // The rim crosses row 4 near x = 10.
  ASSERT_TRUE(FillCircleTile(&dab, &img, CCirclePos{-5990.0, 4.0, 6000.0}, mt));
  EXPECT_EQ(img.PixelGet(0, 4).v, 255);
  EXPECT_EQ(img.PixelGet(8, 4).v, 255);
  EXPECT_EQ(img.PixelGet(11, 4).v, 0);
}

TEST(CircleSpanFill, MaskCellsAndValues) {
  // Mask cells are 128 pixels wide, so this mask is a row of four: three flat cells and one with
  // its own pixels. The span therefore crosses both kinds of cell in a single call.
  CTiledImage8 mask;
  ASSERT_TRUE(mask.Resize(512, 128));
  mask.SetTileColor(0, 0, TBpp8{0});    // hides
  mask.SetTileColor(1, 0, TBpp8{128});  // halves
  mask.SetTileColor(2, 0, TBpp8{255});
  CImage8* t = mask.TileAlloc(3, 0);
  t->Fill(TBpp8{255});
  // Coordinates here are local to the cell: x 10 in cell 3 is image x 384 + 10 = 394.
  t->PixelSet(10, 60, TBpp8{0});
  auto dab = Dab(TBpp8{255}, 255);
  CCircleInfo<TBpp8>* d = &dab;
  CImageTile<CImage8, 128> img;
  ASSERT_TRUE(img.Resize(512, 128));
  CMaskTexture8 mt;
  mt.mask = &mask;
  TClipFillInfo box{0, 60, 512, 1};
  CFillLineInfo<TBpp8> f;
  f.Init(d, &box, 256.0, 60.5, 400.0);  // the whole row is inside
  // The calls go in the order Init, SetRow, FillLineTile. SetRow fixes the row and the mask
  // offsets, so it can be called again with another offset without repeating Init.
  f.SetRow(60, 0, 0);
  FillLineTile(&img, &mask, nullptr, f, 60);
  EXPECT_EQ(img.PixelGet(5, 60).v, 0);
  EXPECT_EQ(img.PixelGet(130, 60).v, 128);
  EXPECT_EQ(img.PixelGet(300, 60).v, 255);
  EXPECT_EQ(img.PixelGet(384 + 10, 60).v, 0);
  EXPECT_EQ(img.PixelGet(384 + 11, 60).v, 255);
  // A mask offset moves the lookup: x + 128 reads the halving cell.
  f.SetRow(60, 128, 0);
  // A fresh image is needed, because paint left by the first span would mix with the result of the
  // shifted lookup.
  CImageTile<CImage8, 128> img2;
  ASSERT_TRUE(img2.Resize(512, 128));
  FillLineTile(&img2, &mask, nullptr, f, 60);
  // x 5 reads the mask at 133, in the halving cell, and x 130 reads it at 258, in the full cell.
  EXPECT_EQ(img2.PixelGet(5, 60).v, 128);
  EXPECT_EQ(img2.PixelGet(130, 60).v, 255);
}

// A one-bit pixel cannot hold partial coverage, so the mask value decides between painting and
// leaving alone: 127 leaves the pixel, 128 paints it.
TEST(CircleSpanFill, OneBitMaskThresholdAndColour) {
  CTiledImage8 mask;
  ASSERT_TRUE(mask.Resize(16, 1));
  CImage8* t = mask.TileAlloc(0, 0);
  t->Fill(TBpp8{255});
  t->PixelSet(3, 0, TBpp8{127});
  t->PixelSet(4, 0, TBpp8{128});
  CImageTile<CImage1, 128> img;
  ASSERT_TRUE(img.Resize(16, 1));
  auto dab = Dab(TBpp1{1}, 255);
  TClipFillInfo box{0, 0, 16, 1};
  CFillLineInfo<TBpp1> f;
  f.Init(&dab, &box, 8.0, 0.5, 100.0);
  f.SetRow(0, 0, 0);
  FillLineTile(&img, &mask, nullptr, f, 0);
  EXPECT_EQ(img.PixelGet(3, 0).v, 0);
  EXPECT_EQ(img.PixelGet(4, 0).v, 1);
  EXPECT_EQ(img.PixelGet(12, 0).v, 1);
  dab.color = TBpp1{0};  // colour 0 clears
  // Init runs again because the span state holds values taken from the dab when it was called.
  f.Init(&dab, &box, 8.0, 0.5, 100.0);
  f.SetRow(0, 0, 0);
  // The image still holds the ones from the first span, so reading 0 at x 4 and 12 proves that
  // pixels were cleared and not merely skipped.
  FillLineTile(&img, nullptr, nullptr, f, 0);
  EXPECT_EQ(img.PixelGet(4, 0).v, 0);
  EXPECT_EQ(img.PixelGet(12, 0).v, 0);
}

TEST(CircleSpanFill, DitherThresholds) {
  CImageTile<CImage8, 128> full, none;
  ASSERT_TRUE(full.Resize(64, 64));
  ASSERT_TRUE(none.Resize(64, 64));
  CMaskTexture8 mt;
  auto dab = Dab(TBpp8{255}, 255);
  dab.dither = true;
  // The farthest image corner is about 45.3 from the centre, inside the 48 where the two-pixel rim
  // zone begins. No pixel has partial coverage, so the dither table alone decides the result.
  const CCirclePos pos{32, 32, 50};  // covers the image
  ASSERT_TRUE(FillCircleTile(&dab, &full, pos, mt));
  for (uint64_t v : Dump(full)) ASSERT_EQ(v, 255u);
  dab.alpha = 0;
  ASSERT_TRUE(FillCircleTile(&dab, &none, pos, mt));
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // The threshold test is inclusive: an entry of 0 passes even at opacity 0, so a fully
      // transparent dithered dab still paints those pixels.
      EXPECT_EQ(none.PixelGet(x, y).v, CDitherTable::Get(x, y) == 0 ? 255 : 0);
    }
  }
}

TEST(CircleSpanFill, AboveAndAccumulate) {
  CMaskTexture8 mt;
  const CCirclePos pos{30.3, 29.6, 20.0};
  {
    // 8-bit above: the peak is colour x alpha / 255; repeating a dab changes nothing.
    auto dab = Dab(TBpp8{200}, 128);
    dab.above = true;
    CImageTile<CImage8, 128> img;
    ASSERT_TRUE(img.Resize(64, 64));
    img.PixelSet(30, 30, TBpp8{150});  // above the peak of 100: never lowered
    ASSERT_TRUE(FillCircleTile(&dab, &img, pos, mt));
    // The dump includes the rim, so partly covered pixels must also stay put when the dab is
    // repeated.
    const auto once = Dump(img);
    ASSERT_TRUE(FillCircleTile(&dab, &img, pos, mt));
    EXPECT_TRUE(Dump(img) == once);
    EXPECT_EQ(img.PixelGet(30, 30).v, 150);
    EXPECT_EQ(img.PixelGet(29, 29).v, 100);
  }
  {
    // 16-bit above compares the opacity, not the colour.
    auto dab = Dab(TBpp16{0}, 30000);
    dab.above = true;
    CImageTile<CImage16, 128> img;
    ASSERT_TRUE(img.Resize(64, 64));
    ASSERT_TRUE(FillCircleTile(&dab, &img, pos, mt));
    // The colour is 0, so a comparison based on it would leave the pixel at 0; 30000 can only come
    // from the opacity.
    EXPECT_EQ(img.PixelGet(29, 29).v, 30000);
  }
  {
    // The union a + b - ab approaches full scale and never passes it.
    auto dab = Dab(TBpp8{255}, 200);
    dab.accumulate = true;
    CImageTile<CImage8, 128> img;
    ASSERT_TRUE(img.Resize(64, 64));
    int last = 0;
    for (int i = 0; i < 6; ++i) {
      ASSERT_TRUE(FillCircleTile(&dab, &img, pos, mt));
      const int v = img.PixelGet(29, 29).v;
      EXPECT_GE(v, last);
      EXPECT_LE(v, 255);
      last = v;
    }
    // At 200 of 255 the union runs 200, then about 243, then about 252, so the bound of 250 is
    // passed by the third of the six dabs.
    EXPECT_GE(last, 250);
  }
}

// Small dabs sub-sample every pixel of their box, large ones only the rim; a texture scales
// 8-, 16- and 64-bit spans and is ignored by 32-bit ones.
TEST(CircleSpanFill, TextureByDepth) {
  CImage8 tex(4, 4);
  // A uniform texture makes the expected value independent of which texel a pixel reads: 255 x 128
  // / 255 = 128 anywhere inside the dab.
  tex.Fill(TBpp8{128});
  CMaskTexture8 mt;
  mt.texture = &tex;
  const CCirclePos pos{30, 30, 20};
  {
    auto dab = Dab(TBpp8{255}, 255);
    CImageTile<CImage8, 128> img;
    ASSERT_TRUE(img.Resize(64, 64));
    ASSERT_TRUE(FillCircleTile(&dab, &img, pos, mt));
    EXPECT_EQ(img.PixelGet(30, 30).v, 128);
  }
  {
    auto dab = Dab(TBpp32::FromValue(0xFFFFFFFFu), 255);
    CImageTile<CImage32, 128> img;
    ASSERT_TRUE(img.Resize(64, 64));
    ASSERT_TRUE(FillCircleTile(&dab, &img, pos, mt));
    EXPECT_EQ(img.PixelGet(30, 30).Value(), 0xFFFFFFFFu);
  }
}

// Row 5 has its top edge on the centre line, so its half width is the full radius and it covers x
// 4 to 6, both ends included. Rows 4 and 6 have their top edges at distance 1, where the half
// width is 0, and such rows are not painted.
TEST(CircleFillSimple, RowsMeasuredAtTopEdge) {
  CImageTile<CImage1, 128> img;
  ASSERT_TRUE(img.Resize(12, 12));
  auto dab = Dab(TBpp1{1}, 255);
  ASSERT_TRUE(FillCircleSimple(&dab, &img, CCirclePos{5, 5, 1}));
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      EXPECT_EQ(img.PixelGet(x, y).v, (y == 5 && x >= 4 && x <= 6) ? 1 : 0) << x << "," << y;
    }
  }
  EXPECT_FALSE(FillCircleSimple(&dab, &img, CCirclePos{5, 5, 0}));
  EXPECT_FALSE(FillCircleSimple(&dab, &img, CCirclePos{-50, 5, 3}));
}

TEST(CircleFillPlain, RefusalsAndQuickTest) {
  CImage8 img(20, 20);
  img.Fill(TBpp8{0});
  auto dab = Dab(TBpp8{255}, 200);
  EXPECT_FALSE(FillCircle(&dab, &img, CCirclePos{10, 10, 0}));
  EXPECT_FALSE(FillCircle(&dab, &img, CCirclePos{10, 10, -2}));
  EXPECT_FALSE(FillCircle(&dab, &img, CCirclePos{-30, 10, 5}));
  // One scan after the three refusals checks that a false return also means the image was left
  // untouched.
  for (int i = 0; i < 400; ++i) ASSERT_EQ(img.Pixels()[i].v, 0);
  // This circle reaches from x -8 to 2, so part of it lands in the image; only a box wholly
  // outside is refused.
  EXPECT_TRUE(FillCircle(&dab, &img, CCirclePos{-3, 10, 5}));  // clipped
  // Radius 3.5: pixels with all four corners inside take the opacity without sampling.
  img.Fill(TBpp8{0});
  ASSERT_TRUE(FillCircle(&dab, &img, CCirclePos{10, 10, 3.5}));
  // The farthest corner of pixel (9, 9) is about 1.4 from the centre, well within 3.5, so it takes
  // the quick path.
  EXPECT_EQ(img.PixelGet(9, 9).v, 200);
  // Without anti-aliasing every pixel is 0 or the full opacity.
  dab.aa = false;
  img.Fill(TBpp8{0});
  ASSERT_TRUE(FillCircle(&dab, &img, CCirclePos{10.3, 9.8, 2.7}));
  for (int i = 0; i < 400; ++i) {
    const int v = img.Pixels()[i].v;
    EXPECT_TRUE(v == 0 || v == 200);
  }
}

TEST(CircleFillPlain, SixteenBitAboveNeverLowers) {
  CImage16 img(30, 30);
  img.Fill(TBpp16{0});
  img.PixelSet(15, 15, TBpp16{65000});
  auto dab = Dab(TBpp16{40000}, 65535);
  dab.above = true;
  ASSERT_TRUE(FillCircle16(&dab, &img, CCirclePos{15, 15, 8}));
  std::vector<uint16_t> a;
  for (int i = 0; i < 900; ++i) a.push_back(img.Pixels()[i].v);
  ASSERT_TRUE(FillCircle16(&dab, &img, CCirclePos{15, 15, 8}));
  for (int i = 0; i < 900; ++i) EXPECT_EQ(img.Pixels()[i].v, a[size_t(i)]);
  EXPECT_EQ(img.PixelGet(15, 15).v, 65000);
  // Unlike the tiled 16-bit span, this fill compares the colour scaled by opacity: it gives 40000
  // here, where comparing the opacity would give 65535.
  EXPECT_EQ(img.PixelGet(14, 14).v, 40000);
}

TEST(CircleFillPlain, TiledAndScreenMatchPlain) {
  auto dab = Dab(TBpp32::FromValue(0xC0804020u), 190);
  const CCirclePos pos{40.3, 37.9, 21.4};
  CImage32 plain(90, 80);
  plain.Fill(TBpp32::FromValue(0x80102030u));
  CImageViewWin32 view(90, 80);
  view.Fill(TBpp32::FromValue(0x80102030u));
  CImageTile<CImage32, 128> tiled;
  ASSERT_TRUE(tiled.Resize(90, 80));
  // The 90 by 80 image fits in one 128-pixel cell, so a single flat cell gives it the same
  // background as the two filled images.
  tiled.SetTileColor(0, 0, TBpp32::FromValue(0x80102030u));
  // The second pass blends over the result of the first, and the images are compared once after
  // both destination-alpha modes.
  for (bool da : {true, false}) {
    dab.destAlpha = da;
    ASSERT_TRUE(FillCircle(&dab, &plain, pos));
    ASSERT_TRUE(FillCircle(&dab, &view, pos));
    ASSERT_TRUE(FillCircle(&dab, &tiled, pos));
  }
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 90; ++x) {
      ASSERT_EQ(plain.PixelGet(x, y).Value(), view.PixelGet(x, y).Value());
      ASSERT_EQ(plain.PixelGet(x, y).Value(), tiled.PixelGet(x, y).Value());
    }
  }
  // Guards against an empty match: the three images would also agree if none of the fills had
  // painted.
  EXPECT_NE(plain.PixelGet(40, 38).Value(), 0x80102030u);
}

}  // namespace
}  // namespace kelm
