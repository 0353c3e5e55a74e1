// Materials overlay: placement, geometry, hit tests, pixel reads, composing and list edits.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dizov/model/layer_overlay.h"

namespace {

using kelm::CDizovLayerOverlay;
using kelm::CDizovLayerOverlayData;
using kelm::CDizovLayerOverlayProp;
using kelm::CImage32;
using kelm::NRECT;
using kelm::TBpp32;
using Vec = kelm::CVector2<double>;
constexpr double kPi = 3.14159265358979323846;

// A w x h picture whose pixel (u, v) is 0xFF00uuvv.
CImage32 Picture(int w, int h) {
  CImage32 p(w, h);
  // Each pixel names its own source position, so a test can tell which picture pixel was drawn.
  // This holds for sides up to 256; a larger v would spill into the byte of u.
  for (int v = 0; v < h; ++v)
    for (int u = 0; u < w; ++u) p.PixelSet(u, v, TBpp32::FromValue(0xFF000000u | uint32_t(u) << 8 | uint32_t(v)));
  return p;
}

// The position is where the picture's centre goes, not its corner, and rot is in radians.
CDizovLayerOverlayProp Img(double x, double y, double mx = 1, double my = 1, double rot = 0) {
  CDizovLayerOverlayProp p;
  p.SetImg(x, y, mx, my, rot);
  return p;
}

TEST(DizovLayerOverlay, PlacementDefaults) {
  const CDizovLayerOverlayProp p;
  EXPECT_EQ(p.mulx, 1.0);
  EXPECT_EQ(p.x1, 100);
  EXPECT_EQ(p.y1, 100);
  EXPECT_EQ(p.color.Value(), 0xFF000000u);
  EXPECT_EQ(p.fw, 1);
  CDizovLayerOverlayProp r;
  r.SetFrameRect(-1.7, 2.9, 10.2, 5.5, 3);
  // The size comes from the untruncated corners: 10.2 + 1.7 = 11.9 gives 11 and 5.5 - 2.9 = 2.6
  // gives 2. Subtracting truncated corners would give a height of 3.
  EXPECT_EQ(r.Rect(), NRECT(-1, 2, 11, 2));  // each value truncated toward zero
  EXPECT_EQ(r.fw, 3);
  CDizovLayerOverlay o;
  EXPECT_FALSE(o.Exists());
  EXPECT_TRUE(o.CanAddMaterial());
  EXPECT_FALSE(o.CanDeleteMaterial());
  EXPECT_FALSE(o.CanResetMul());
  // Starts at a value that is no valid answer here, to show that a miss writes -1 instead of
  // leaving the variable alone.
  int index = 7;
  EXPECT_EQ(o.GetPixel(1, 1, &index).Value(), 0u);
  EXPECT_EQ(index, -1);
}

TEST(DizovLayerOverlay, UnitPictureIsBlendedAtItsTopLeft) {
  CDizovLayerOverlay o;
  o.Resize(40, 40);
  o.AddImg(Picture(5, 4), Img(10.7, 20.2), true);
  // floor(10.7) - 5 / 2 = 8, floor(20.2) - 4 / 2 = 18.
  EXPECT_EQ(o.image.PixelGet(8, 18).Value(), 0xFF000000u);
  // The picture's last pixel, (4, 3), lands at (8 + 4, 18 + 3). The next two checks lie just
  // outside its left and right edges.
  EXPECT_EQ(o.image.PixelGet(12, 21).Value(), 0xFF000403u);
  EXPECT_EQ(o.image.PixelGet(7, 18).Value(), 0u);
  EXPECT_EQ(o.image.PixelGet(13, 18).Value(), 0u);
  // Level 1 is half size, so (5, 10) covers image pixels 10..11 by 20..21, inside the picture.
  // Adding with a redraw must fill the levels too.
  EXPECT_NE(o.mipmap.levels[1]->PixelGet(5, 10).a, 0);
  EXPECT_TRUE(o.Material(0)->IsNormal());
  // Counts the 32-bit tiles, 65536 bytes each, of the material's full picture and its ten levels.
  // The number of levels with a tile is not fixed here, only a minimum.
  uint64_t tiles = o.Material(0)->image.Tile(0, 0) != nullptr;
  for (int k = 1; k <= 10; ++k) tiles += o.Material(0)->mipmap.levels[k]->Tile(0, 0) != nullptr;
  EXPECT_GE(tiles, 3u);
  EXPECT_EQ(o.Material(0)->Size(), tiles * 65536u);
}

TEST(DizovLayerOverlay, MipmapLevelFromScale) {
  const struct {
    double m;
    int level;
    double scale;
  } cases[] = {{1.0, 0, 1},     {0.51, 0, 1},     {0.5, 1, 0.5},     {0.3, 1, 0.5},
               {0.25, 2, 0.25}, {0.2, 2, 0.25},   {0.0009, 10, 1.0 / 1024},
               {1.0 / 1024, 10, 1.0 / 1024}, {1.5 / 1024, 9, 1.0 / 512}};
  // The level chosen is the deepest whose scale is still at least m, so drawing from it only
  // shrinks. Equality takes the deeper level: 0.5 gives level 1 while 0.51 stays at 0, and 1.5 /
  // 1024 stops at 9 because 1 / 1024 would be too small.
  for (const auto& c : cases) {
    double s = 0;
    EXPECT_EQ(CDizovLayerOverlay::LevelFor(c.m, &s), c.level) << c.m;
    EXPECT_EQ(s, c.scale) << c.m;
  }
  // Drawn at 0.3 from level 1 at 0.6, and at 0.25 from level 2 at 1.0: a 64 x 64 picture covers
  // about 19 and 16 pixels across.
  for (double m : {0.3, 0.25}) {
    CDizovLayerOverlay o;
    o.Resize(100, 100);
    CImage32 red(64, 64);
    red.Fill(TBpp32::FromValue(0xFFFF0000));
    o.AddImg(red, Img(50, 50, m, m, 0.0001), true);
    int across = 0;
    // Row 50 runs through the picture's centre, so the opaque pixels on it measure the drawn
    // width.
    for (int x = 0; x < 100; ++x) across += o.image.PixelGet(x, 50).a != 0;
    EXPECT_NEAR(across, 64 * m, 1.5) << m;
  }
}

TEST(DizovLayerOverlay, GeometryOfMaterials) {
  CDizovLayerOverlay o;
  o.Resize(300, 300);
  o.AddImg(Picture(8, 8), Img(100, 100, 1, 4, kPi / 2), false);
  const CDizovLayerOverlayData& d = *o.Material(0);
  // Hit tests run the placement backwards. The offset (2, 3) from the centre turns back to (3,
  // -2), is divided by the scales (1, 4) to (3, -0.5), and half the size is added: (7, 3.5), which
  // reads row 4.
  const TBpp32 px = d.GetPixel(102, 103);
  EXPECT_EQ(px.Value(), 0xFF000704u);  // image pixel (7, 4)
  Vec c[4];
  d.GetCoordinate(&c[0], &c[1], &c[2], &c[3]);
  // (-4, -4) scaled to (-4, -16), turned a quarter: (16, -4) about (100, 100).
  EXPECT_NEAR(c[0].x, 116, 1e-9);
  EXPECT_NEAR(c[0].y, 96, 1e-9);
  EXPECT_NEAR(d.GetCenterCoordinate().x, 100, 1e-9);
  const auto eight = d.GetCoordinate8();
  ASSERT_EQ(eight.size(), 8u);
  EXPECT_NEAR(eight[1].x, 116, 1e-9);  // top middle (0, -4) -> (16, 0)
  EXPECT_NEAR(eight[1].y, 100, 1e-9);
  double mx = 0, my = 0;
  // Gives the scales that would bring the picture's edge to the point: 8 / 4 and 10 / 4, with 4
  // being half the picture's side. The material's quarter turn is not undone here; otherwise the
  // two results would be swapped.
  d.GetMul(108, 90, &mx, &my);
  EXPECT_EQ(mx, 2);
  EXPECT_EQ(my, 2.5);
  // The offset (10, 1) turns back and scales to (1, -2.5), within 4 of the centre. For (101, 110)
  // it becomes (10, -0.25), outside.
  EXPECT_TRUE(d.IsInside(110, 101));
  EXPECT_FALSE(d.IsInside(101, 110));

  CDizovLayerOverlayProp r;
  r.SetFrameRect(5.5, 3.2, 1.4, 7.5, 1);
  o.AddFrame(r, true, false);
  CDizovLayerOverlayData& f = *o.Material(1);
  // Align orders the corners and rounds them: x 5.5 and 1.4 become 1 and 6. Halves go away from
  // zero, so -2.5 below becomes -3.
  f.Align();
  EXPECT_EQ(f.x0, 1);
  EXPECT_EQ(f.y0, 3);
  EXPECT_EQ(f.x1, 6);
  EXPECT_EQ(f.y1, 8);
  f.SetFrameRectPos(-2.5, 2.5, 10, 20, 2);
  f.Align();
  EXPECT_EQ(f.x0, -3);
  EXPECT_EQ(f.y0, 3);
  EXPECT_EQ(f.GetBottomCoordinate().y, 20);
  EXPECT_EQ(f.GetBottomCoordinate().x, 10);  // (10, 20) comes before (-3, 20)
  // Index 3 is the middle of the right side, halfway between y = 3 and y = 20.
  EXPECT_EQ(f.GetCoordinate8()[3].y, 11.5);
  EXPECT_EQ(f.GetPixel(0, 5).Value(), 0u);  // frames never answer

  CDizovLayerOverlayProp poly;
  o.AddFrame(poly, false, false);
  CDizovLayerOverlayData& g = *o.Material(2);
  // Short and empty polygons: the points there are, (0, 0) for none.
  EXPECT_EQ(g.GetCenterCoordinate().x, 0);
  EXPECT_EQ(g.GetBottomCoordinate().y, 0);
  g.SetFramePolyPos({{1.5, 2}, {4, 9.4}}, 1);
  EXPECT_EQ(g.GetBottomCoordinate().y, 9.4);
  EXPECT_EQ(g.GetCenterCoordinate().x, 2.75);
  g.Align();
  EXPECT_EQ(g.points[0].x, 2);
  EXPECT_EQ(g.points[1].y, 9);
  EXPECT_TRUE(g.GetCoordinate8().empty());
  g.SetFramePolyPos({{0, 0}, {50, 0}, {50, 50}, {0, 50}}, 1);
  EXPECT_TRUE(g.IsInside(10, 10));
  EXPECT_TRUE(o.ExistsFrame());
  int index = -2;
  // Frames do count in this test, unlike in GetPixel, and index gives the material's place in the
  // list.
  EXPECT_TRUE(o.IsInside(10, 10, &index));
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(o.IsInside(200, 250, &index));
  EXPECT_EQ(index, -1);
}

TEST(DizovLayerOverlay, ListReadsAndEdits) {
  CDizovLayerOverlay o;
  o.Resize(60, 60);
  CImage32 a(10, 10), b(10, 10);
  a.Fill(TBpp32::FromValue(0xFF0000FF));
  b.Fill(TBpp32::FromValue(0xFF00FF00));
  b.PixelSet(5, 5, TBpp32{});  // a transparent hole over the lower picture
  o.AddImg(a, Img(20, 20), false);
  o.AddImg(b, Img(22, 22), true);
  int index = -1;
  // The second picture covers 17..26 on both axes, so (23, 23) reads its pixel (6, 6). Its hole at
  // (5, 5) lies at (22, 22), where the read goes on to the material below.
  EXPECT_EQ(o.GetPixel(23, 23, &index).Value(), 0xFF00FF00u);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(o.GetPixel(22, 22, &index).Value(), 0xFF0000FFu);  // through the hole
  EXPECT_EQ(index, 0);
  // The current material is the last one added; the reads above, which ended on index 0, did not
  // change it.
  EXPECT_EQ(o.materials.index, 1);
  EXPECT_TRUE(*o.materials.sel.items[1]);
  EXPECT_FALSE(*o.materials.sel.items[0]);
  // Insertion at an index moves the later ones up.
  CDizovLayerOverlayProp r;
  o.AddFrame(0, r, true, false);
  EXPECT_EQ(o.Material(0)->type, CDizovLayerOverlayData::TYPE_FRAME_RECT);
  EXPECT_EQ(o.Material(2)->image.PixelGet(0, 0).Value(), 0xFF00FF00u);
  EXPECT_EQ(o.materials.index, 0);
  // An index past the end appends, here as the fourth material.
  o.AddFrame(99, r, false, false);
  EXPECT_EQ(o.Count(), 4);
  EXPECT_EQ(o.Material(3)->type, CDizovLayerOverlayData::TYPE_FRAME_POLY);

  o.Material(1)->mulx = 2;
  // The reset queries look at the current material only, so it has to be pointed at the one just
  // scaled.
  o.materials.index = 1;
  EXPECT_TRUE(o.CanResetMul());
  EXPECT_FALSE(o.CanResetRot());

  CDizovLayerOverlay copy;
  copy.Copy(o);
  EXPECT_EQ(copy.Count(), 4);
  EXPECT_EQ(copy.image.Width(), 60);
  EXPECT_EQ(copy.Material(1)->mulx, 2);
  EXPECT_EQ(copy.Material(2)->image.PixelGet(1, 1).Value(), 0xFF00FF00u);
  EXPECT_EQ(copy.Size(), o.Size());

  // Trim moves everything and resizes; Resolution scales and rounds the size.
  copy.Trim(-5, 10, 80, 70);
  EXPECT_EQ(copy.Material(2)->x, 17);
  EXPECT_EQ(copy.Material(0)->y1, 110);
  EXPECT_EQ(copy.image.Height(), 70);
  CDizovLayerOverlay big;
  big.Resize(1001, 1001);
  big.AddImg(a, Img(100, 40, 1, 1), false);
  // 1001 * 0.5 = 500.5 rounds up to 501. Positions and scales are multiplied as well, so the
  // picture keeps its place relative to the image.
  big.Resolution(0.5, 0.5);
  EXPECT_EQ(big.image.Width(), 501);
  EXPECT_EQ(big.Material(0)->x, 50);
  EXPECT_EQ(big.Material(0)->mulx, 0.5);
  big.Resolution(1e-9, 1e-9);
  EXPECT_EQ(big.image.Width(), 1);  // held to 1..32760

  // Greying keeps alpha and frames.
  o.Convert8bpp();
  const TBpp32 g = o.Material(1)->image.PixelGet(0, 0);
  EXPECT_EQ(g.r, g.g);
  EXPECT_EQ(g.g, g.b);
  EXPECT_EQ(g.a, 255);
  // Clear empties the drawn image along with the list: (23, 23) was painted when the second
  // picture was added.
  o.Clear();
  EXPECT_FALSE(o.Exists());
  EXPECT_EQ(o.image.PixelGet(23, 23).Value(), 0u);
}

TEST(DizovLayerOverlay, FullListRefusesMore) {
  CDizovLayerOverlay o;
  CDizovLayerOverlayProp r;
  for (int i = 0; i < CDizovLayerOverlay::kMaxMaterials; ++i) o.AddFrame(r, true, false);
  EXPECT_FALSE(o.CanAddMaterial());
  // The refused frame is a polygon while the list holds rectangles, so the type check on the last
  // entry would notice a replacement that the count alone would miss.
  o.AddFrame(r, false, false);
  o.AddImg(CImage32(2, 2), Img(1, 1), false);
  EXPECT_EQ(o.Count(), 1024);
  EXPECT_EQ(o.Material(1023)->type, CDizovLayerOverlayData::TYPE_FRAME_RECT);
}

TEST(DizovLayerOverlay, FramesDrawTheirBand) {
  CDizovLayerOverlay o;
  o.Resize(40, 40);
  CDizovLayerOverlayProp r;
  r.SetFrameRect(10, 10, 30, 30, 1);
  r.color = TBpp32::FromValue(0xFF123456);
  o.AddFrame(r, true, true);
  // The band lies inside the rectangle and the far edges are exclusive: with corners 10 and 30 and
  // width 1, the sides are columns 10 and 29.
  EXPECT_EQ(o.image.PixelGet(10, 20).Value(), 0xFF123456u);
  EXPECT_EQ(o.image.PixelGet(20, 10).Value(), 0xFF123456u);
  EXPECT_EQ(o.image.PixelGet(29, 20).Value(), 0xFF123456u);
  EXPECT_EQ(o.image.PixelGet(11, 20).Value(), 0u);
  EXPECT_EQ(o.image.PixelGet(20, 20).Value(), 0u);
  EXPECT_EQ(o.image.PixelGet(9, 20).Value(), 0u);
  int index = 0;
  EXPECT_EQ(o.GetPixel(10, 20, &index).Value(), 0u);
  EXPECT_EQ(index, -1);
}

// Dragging redraws one level from the full pictures, and the next level from it.
TEST(DizovLayerOverlay, UpdateMovingDrawsOneLevel) {
  CDizovLayerOverlay o;
  o.Resize(256, 256);
  CImage32 red(40, 40);
  red.Fill(TBpp32::FromValue(0xFFFF0000));
  o.AddImg(red, Img(100, 100), true);
  // Moving the material changes only its placement; nothing is drawn until one of the update
  // calls.
  o.Material(0)->x = 160;
  o.UpdateMoving(0.3);  // level 1 at 0.5
  // Level 1 is at half scale, so (80, 50) is the new centre (160, 100) and (50, 50) the old one.
  // On level 2 the new centre is (40, 25).
  EXPECT_EQ(o.mipmap.levels[1]->PixelGet(80, 50).a, 255);
  EXPECT_EQ(o.mipmap.levels[1]->PixelGet(50, 50).a, 0);
  EXPECT_EQ(o.mipmap.levels[2]->PixelGet(40, 25).a, 255);
  EXPECT_EQ(o.image.PixelGet(100, 100).a, 255);  // level 0 not redrawn
  // A full Update has to follow the drag, as the full-size image still shows the picture at its
  // old place until then.
  o.Update();
  EXPECT_EQ(o.image.PixelGet(100, 100).a, 0);
}

}  // namespace
