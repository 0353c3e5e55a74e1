// Tip materials, material sets and vector tips.
#include <gtest/gtest.h>

#include <algorithm>

#include "kelm/image/img_32.h"
#include "kelm/stroke/stroke_material.h"
#include "kelm/stroke/stroke_path.h"

namespace {

using namespace kelm;

CImage32 Filled(int w, int h, uint32_t argb) {
  CImage32 img(w, h);
  img.Fill(TBpp32::FromValue(argb));
  return img;
}

TEST(StrokeMaterial, PictureDensityAndBothPyramids) {
  const CStrokeMaterial fresh;
  EXPECT_EQ(fresh.image.Width(), 1);
  EXPECT_FALSE(fresh.hasAlpha);
  EXPECT_EQ(fresh.density.PixelGet(0, 0).v, 0);
  EXPECT_EQ(fresh.densityMipmap.levels[10]->Width(), 1);

  CImage32 img = Filled(9, 5, 0xFF000000);
  CStrokeMaterial m;
  m.Set(&img, L"/tips/a.png", 3);
  EXPECT_EQ(m.file, L"/tips/a.png");
  EXPECT_EQ(m.layerIndex, 3);
  EXPECT_FALSE(m.hasAlpha);
  EXPECT_EQ(m.density.Width(), 9);
  EXPECT_EQ(m.density.PixelGet(4, 2).v, 255);
  // Both chains round up: 9 x 5 gives 5 x 3, 3 x 2, 2 x 1, 1 x 1 ...
  const int sides[][2] = {{5, 3}, {3, 2}, {2, 1}, {1, 1}, {1, 1}};
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(m.imageMipmap.levels[k]->Width(), sides[k - 1][0]) << k;
    EXPECT_EQ(m.imageMipmap.levels[k]->Height(), sides[k - 1][1]) << k;
    EXPECT_EQ(m.densityMipmap.levels[k]->Width(), sides[k - 1][0]) << k;
    EXPECT_EQ(m.densityMipmap.levels[k]->Height(), sides[k - 1][1]) << k;
  }
  // An opaque level keeps the colour; the density level the density.
  EXPECT_EQ(m.imageMipmap.levels[1]->PixelGet(0, 0).Value(), 0xFF000000u);
  EXPECT_EQ(m.densityMipmap.levels[1]->PixelGet(0, 0).v, 255);
  EXPECT_EQ(m.imageMipmap.levels[0], &m.image);

  // One pixel with alpha 254 sets hasAlpha; half-transparent black over white is mid density.
  img.PixelSet(2, 2, TBpp32::FromValue(0xFE000000));
  img.PixelSet(3, 3, TBpp32::FromValue(0x80000000));
  m.Set(&img, 0);
  EXPECT_TRUE(m.hasAlpha);
  EXPECT_EQ(m.file, L"");
  EXPECT_EQ(m.density.PixelGet(2, 2).v, 254);
  EXPECT_EQ(m.density.PixelGet(3, 3).v, 128);
  // Pure white and fully transparent paint nothing.
  const CImage32 white = Filled(2, 2, 0xFFFFFFFF), clear = Filled(2, 2, 0x00123456);
  m.Set(&white, 0);
  EXPECT_EQ(m.density.PixelGet(1, 1).v, 0);
  m.Set(&clear, 0);
  EXPECT_EQ(m.density.PixelGet(1, 1).v, 0);
}

TEST(StrokeMaterialMulti, SlotsSelectionAndRelativeSize) {
  CStrokeMaterialMulti m;
  EXPECT_EQ(m.Num(), 1);
  CStrokeMaterial* slot0 = m.SM(0);
  ASSERT_NE(slot0, nullptr);
  for (int i : {-5, 0, 7, 63, 64, 1000}) EXPECT_EQ(m.SM(i), slot0) << i;

  const CImage32 a = Filled(100, 50, 0xFF000000), b = Filled(40, 80, 0xFF000000),
                 c = Filled(20, 20, 0xFF000000);
  m.Set(&a, 0, 0);
  m.Set(&b, 1, 0);
  m.Set(&c, 2, 0);
  m.Set(&c, 64, 0);
  m.Set(&c, -1, 0);
  EXPECT_EQ(m.Num(), 3);
  EXPECT_EQ(m.GetZ(1), 0.8);
  EXPECT_EQ(m.GetZ(5), 1.0);   // empty slot
  EXPECT_EQ(m.GetZ(64), 1.0);  // outside
  double z = 0;
  EXPECT_EQ(m.SM_Old(5, &z), m.SM(2));  // 5 mod 3
  EXPECT_EQ(z, 0.2);
  EXPECT_EQ(m.SM_Old(-4, &z), m.SM(0));  // negative remainder
  EXPECT_EQ(m.SM_Unified(4, &z, 3), m.SM(1));
  EXPECT_EQ(z, 0.8);
  EXPECT_EQ(m.SM_Unified(4, &z, 0), m.SM(0));  // no tips: slot 0, no division

  // Slots 0, 1 and 5: index 5 modulo 3 is 2, an empty slot, which falls back to slot 0.
  CStrokeMaterialMulti gaps;
  gaps.Set(&a, 0, 0);
  gaps.Set(&b, 1, 0);
  gaps.Set(&c, 5, 0);
  EXPECT_EQ(gaps.SM_Old(5, &z), gaps.SM(0));
  EXPECT_EQ(z, 1.0);

  // Clear keeps slot 0 and its picture.
  m.Clear();
  EXPECT_EQ(m.Num(), 1);
  EXPECT_EQ(m.SM(0)->image.Width(), 100);
  EXPECT_EQ(m.SM(1), m.SM(0));
}

TEST(StrokePath, ParseFitAndReset) {
  CStrokePath p;
  EXPECT_FALSE(p.Enabled());
  EXPECT_EQ(p.SVGPath(), CStrokePath::PathDefault());
  p.Set();
  ASSERT_TRUE(p.Enabled());

  for (const std::string& svg : {CStrokePath::PathDefault(), CStrokePath::PathRect(),
                                 CStrokePath::PathDiamond(), CStrokePath::PathHeart()}) {
    p.Set(svg);
    ASSERT_TRUE(p.Enabled()) << svg;
    const FRECT r = p.BezierPath().Rect();
    // Centred on the origin, larger side 1.
    // Curves are measured on their flattened outline, which depends a little on the scale.
    EXPECT_NEAR(r.x + r.width / 2, 0, 1e-4) << svg;
    EXPECT_NEAR(r.y + r.height / 2, 0, 1e-4) << svg;
    EXPECT_NEAR(std::max(r.width, r.height), 1.0, 1e-4) << svg;
  }
  EXPECT_FALSE(p.BezierPath().ManyPath());  // the heart is one closed subpath

  p.SetRule(CPolygonInfo::RULE_NON_ZERO);
  p.Set("not path data");
  EXPECT_FALSE(p.Enabled());
  p.Clear();
  EXPECT_FALSE(p.Enabled());
  EXPECT_EQ(p.SVGPath(), "");
  EXPECT_EQ(p.BezierPath().Num(), 0);
  EXPECT_EQ(p.Rule(), CPolygonInfo::RULE_NON_ZERO);
  p.Set();  // empty data: nothing
  EXPECT_FALSE(p.Enabled());
  p.SetDefault(false);
  EXPECT_FALSE(p.Enabled());
  EXPECT_EQ(p.SVGPath(), CStrokePath::PathDefault());
  p.SetDefault(true);
  EXPECT_TRUE(p.Enabled());
}

}  // namespace
