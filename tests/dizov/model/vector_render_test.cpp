// Drawing vector objects into tiled targets: blocks, polygon fills with their rule and
// anti-aliasing, frames with their margin guides, images from the chosen mipmap level, text and
// 3D visibility, comic pages and their icon, and the shape thumbnails.
#include <gtest/gtest.h>

#include <cmath>

#include "dizov/model/vector_object.h"
#include "kelm/base/numeric.h"
#include "vector_fixture.h"

namespace kelm {
namespace {

using testing_vector::At;
using VectorRenderDoc = testing_vector::Doc;
using Tile32 = CImageTile<CImage32, 128>;

constexpr uint32_t kRed = 0xFFFF0000u;

void VectorRenderTarget(Tile32& t, int w, int h, uint32_t fill = 0) {
  t.Resize(w, h);
  if (fill != 0) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) t.PixelSet(x, y, TBpp32::FromValue(fill));
  }
}

// Pixels whose alpha lies strictly between 0 and 255: traces of anti-aliasing.
int Partial(const Tile32& t) {
  int n = 0;
  for (int y = 0; y < t.Height(); ++y)
    for (int x = 0; x < t.Width(); ++x) {
      const int a = t.PixelGet(x, y).a;
      n += a != 0 && a != 255;
    }
  return n;
}

TEST(VectorRender, LevelChoiceTable) {
  const struct {
    double g;
    int level;
    double s;
  } kRows[] = {{2.0, 0, 2.0},        {0.75, 0, 0.75},     {0.5, 1, 1.0},
               {0.3, 1, 0.6},        {0.25, 2, 1.0},      {0.2, 2, 0.8},
               {1.0 / 512, 9, 1.0},  {1.5 / 1024, 9, 0.75}, {1.0 / 1024, -1, 1.0},
               {0.0, -1, 1.0},       {-1.0, -1, 1.0}};
  for (const auto& r : kRows) {
    double s = -7;
    EXPECT_EQ(VectorImageLevel(r.g, &s), r.level) << r.g;
    EXPECT_DOUBLE_EQ(s, r.s) << r.g;
  }
}

TEST(VectorRender, OpaqueRectangleIsABlockCopyTranslucentBlends) {
  VectorRenderDoc doc(100, 100);
  auto v = doc.Make();
  v->SetRect(10, 5, 10, 10);
  v->prop.color = TBpp32::FromValue(0xFF204080u);
  CRenderVectorInfo info;
  // Target corner (10.4, 5.6), size 9.8 x 9.5: floor of the corner, ceil of the size.
  info.scaleX = 0.98;
  info.scaleY = 0.95;
  info.originX = 0.6;
  info.originY = 0.85;
  info.aa = LAYER_AA_ON;  // a block is never anti-aliased
  Tile32 t;
  VectorRenderTarget(t, 40, 30, 0x80FFFFFFu);
  v->RenderObject(&t, &info, 0);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool in = x >= 10 && x <= 19 && y >= 5 && y <= 14;
      ASSERT_EQ(At(t, x, y), in ? 0xFF204080u : 0x80FFFFFFu) << x << "," << y;
    }
  v->prop.alpha = 128;
  Tile32 u;
  VectorRenderTarget(u, 40, 30, 0xFFFFFFFFu);
  v->RenderObject(&u, &info, 0);
  const TBpp32 p = u.PixelGet(12, 8);
  EXPECT_EQ(p.a, 255);
  EXPECT_NEAR(p.r, (0x20 * 128 + 255 * 127) / 255, 1);
  EXPECT_NEAR(p.b, (0x80 * 128 + 255 * 127) / 255, 1);
}

TEST(VectorRender, AntiAliasingFollowsLayerThenObject) {
  VectorRenderDoc doc(64, 64);
  const struct {
    bool objectAA;
    TLayerAA layer;
    bool partial;
  } kRows[] = {{false, LAYER_AA_OBJECT, false}, {true, LAYER_AA_OBJECT, true},
               {false, LAYER_AA_ON, true},      {true, LAYER_AA_OFF, false}};
  for (const auto& r : kRows) {
    auto v = doc.Make();
    v->SetEllipse(4.5, 6.25, 40.3, 30.7);
    v->prop.aa = r.objectAA;
    CRenderVectorInfo info;
    info.aa = r.layer;
    Tile32 t;
    VectorRenderTarget(t, 64, 64);
    v->RenderObject(&t, &info, 0);
    EXPECT_EQ(Partial(t) > 0, r.partial) << r.objectAA << " " << int(r.layer);
    EXPECT_EQ(At(t, 24, 21), 0xFF000000u);
  }
}

TEST(VectorRender, PolygonRuleDecidesTheOverlap) {
  VectorRenderDoc doc(64, 64);
  // The square traced twice: winding number 2 inside.
  const CDizovVector::Points twice{{10, 10}, {30, 10}, {30, 30}, {10, 30},
                                   {10, 10}, {30, 10}, {30, 30}, {10, 30}};
  for (bool oddEven : {false, true}) {
    auto v = doc.Make();
    v->SetPolygon(twice, false, 1);
    v->prop.oddEven = oddEven;
    Tile32 t;
    VectorRenderTarget(t, 64, 64);
    CRenderVectorInfo info;
    v->RenderObject(&t, &info, 0);
    EXPECT_EQ(At(t, 20, 20), oddEven ? 0u : 0xFF000000u);
  }
}

TEST(VectorRender, FrameRectangleStaysCrispAndShowsMarginGuides) {
  VectorRenderDoc doc(200, 150);
  doc.system.frameMarginUnit = 1;  // pixels
  doc.system.frameMarginX = 5;
  doc.system.frameMarginY = 7;
  auto v = doc.Make();
  v->SetFrameRect(40, 30, 100, 80, 6);
  v->prop.color = TBpp32::FromValue(0xFF0000FFu);
  CRenderVectorInfo info;
  info.aa = LAYER_AA_ON;
  Tile32 t;
  VectorRenderTarget(t, 200, 150);
  v->RenderObject(&t, &info, 0);
  EXPECT_EQ(Partial(t), 0);
  EXPECT_EQ(At(t, 40, 70), 0xFF0000FFu);  // the ring, inward from the panel edge
  EXPECT_EQ(At(t, 45, 70), 0xFF0000FFu);
  EXPECT_EQ(At(t, 46, 70), 0u);          // the panel's inside stays empty
  EXPECT_EQ(At(t, 39, 70), 0u);

  info.aa = LAYER_AA_OBJECT;
  info.showFrameMargin = true;
  info.frameVertex = 0;  // no vertex lines on an axis-aligned panel
  Tile32 m;
  VectorRenderTarget(m, 200, 150);
  v->RenderObject(&m, &info, 0);
  // Red lines across the whole target at X - 1, X, X + W - 1, X + W.
  for (int x : {39, 40, 139, 140}) {
    EXPECT_GT(m.PixelGet(x, 2).r, 0) << x;
    EXPECT_GT(m.PixelGet(x, 148).r, 0) << x;
  }
  for (int y : {29, 30, 109, 110}) EXPECT_GT(m.PixelGet(190, y).r, 0) << y;
  EXPECT_EQ(At(m, 41, 2), 0u);
  // The tinted margin: the panel grown by 5 and 7, red at 48 over nothing.
  EXPECT_EQ(At(m, 36, 24), 0x30FF0000u);
  EXPECT_EQ(At(m, 34, 24), 0u);
  EXPECT_EQ(At(m, 36, 22), 0u);
}

TEST(VectorRender, MarginInMillimetres) {
  // 2 mm and 6 mm at 600 dpi: int(47.24) + 1 = 48 and int(141.73) + 1 = 142 pixels.
  VectorRenderDoc doc(500, 500, 600);
  auto v = doc.Make();
  v->SetFrameRect(200, 200, 100, 100, 2);
  CRenderVectorInfo info;
  info.showFrameMargin = true;
  Tile32 t;
  VectorRenderTarget(t, 500, 500);
  v->RenderObject(&t, &info, 0);
  EXPECT_EQ(At(t, 152, 60), 0x30FF0000u);
  EXPECT_EQ(At(t, 151, 60), 0u);
  EXPECT_EQ(At(t, 152, 57), 0u);
  EXPECT_EQ(At(t, 347, 441), 0x30FF0000u);
  EXPECT_EQ(At(t, 348, 441), 0u);
}

TEST(VectorRender, SlantedFrameShowsTheVertexCross) {
  VectorRenderDoc doc(200, 200);
  doc.system.frameMarginUnit = 1;
  doc.system.frameMarginX = 4;
  doc.system.frameMarginY = 4;
  auto v = doc.Make();
  v->SetFrame({{50, 40}, {150, 50}, {140, 150}, {40, 140}}, 4);
  CRenderVectorInfo info;
  info.showFrameMargin = true;
  info.frameVertex = 1;
  Tile32 t;
  VectorRenderTarget(t, 200, 200);
  v->RenderObject(&t, &info, 0);
  v->GetVectorCache(v->cache, &info);
  const CVector2<double> p = v->cache.contours[1][1];
  const int vx = int(p.x + 0.5), vy = int(p.y + 0.5);
  EXPECT_GT(t.PixelGet(vx, 2).r, 0);
  EXPECT_GT(t.PixelGet(vx + 1, 197).r, 0);
  EXPECT_GT(t.PixelGet(2, vy).r, 0);
  EXPECT_GT(t.PixelGet(197, vy + 1).r, 0);
  // Without two contours there are no guides at all.
  auto none = doc.Make();
  none->SetFrame({}, 4);
  Tile32 e;
  VectorRenderTarget(e, 200, 200);
  none->RenderObject(&e, &info, 0);
  EXPECT_EQ(e.ColoredRect(), NRECT());
}

// A 256 x 256 picture whose pixels differ everywhere.
CImage32 VectorRenderPicture(int w, int h) {
  CImage32 img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.PixelSet(x, y, TBpp32::FromValue(0xFF000000u | uint32_t(x * 0x010203 + y * 0x030102)));
  return img;
}

TEST(VectorRender, ImagesComeFromTheChosenLevel) {
  VectorRenderDoc doc(512, 512, 600);
  auto v = doc.Make();
  const CImage32 pic = VectorRenderPicture(256, 256);
  v->SetImg32(&pic, VECTOR_IMAGE);
  v->SetOffset(10, 20);
  // Display scale 0.5: level 1 at scale 1, blitted pixel for pixel.
  CRenderVectorInfo info;
  info.scaleX = info.scaleY = 0.5;
  Tile32 t;
  VectorRenderTarget(t, 300, 300);
  v->RenderObject(&t, &info, 0);
  const Tile32& l1 = *v->mipmap32.levels[1];
  for (int y = 0; y < 128; y += 7)
    for (int x = 0; x < 128; x += 5) ASSERT_EQ(At(t, 5 + x, 10 + y), At(l1, x, y)) << x << "," << y;
  EXPECT_EQ(At(t, 4, 10), 0u);
  EXPECT_EQ(At(t, 133, 10), 0u);
  // Scale 0.3: level 1 at 0.6, texture-mapped over floor(0.6 x 128) = 76 pixels.
  info.scaleX = info.scaleY = 0.3;
  Tile32 u;
  VectorRenderTarget(u, 300, 300);
  v->RenderObject(&u, &info, 0);
  const NRECT drawn = u.ColoredRectDetail();
  EXPECT_EQ(drawn, NRECT(3, 6, 76, 76));
  // Repeats lay copies side by side at the displayed size; document dpi / dpi enters the scale.
  v->prop.repeatx = 2;
  v->prop.dpi = 1200;  // ratio 0.5
  info.scaleX = info.scaleY = 1.0;
  Tile32 w;
  VectorRenderTarget(w, 400, 300);
  v->RenderObject(&w, &info, 0);
  EXPECT_EQ(w.ColoredRectDetail(), NRECT(10, 20, 256, 128));
  EXPECT_EQ(At(w, 10 + 128, 20), At(l1, 0, 0));
}

TEST(VectorRender, CoverageImagesPaintTheColourAtTheirOwnSize) {
  VectorRenderDoc doc(512, 512, 600);
  for (const int depth : {8, 1}) {
    auto v = doc.Make();
    if (depth == 8) {
      CImage8 m(100, 60);
      m.Fill(TBpp8{255});
      v->SetImg8(&m, VECTOR_IMAGE);
    } else {
      CImage1 m(100, 60);
      m.Fill(TBpp1{1});
      v->SetImg1(&m, VECTOR_IMAGE);
    }
    v->prop.color = TBpp32::FromValue(0xFF00FF00u);
    CRenderVectorInfo info;
    const struct {
      double scale;
      NRECT want;
    } kRows[] = {{0.75, {0, 0, 100, 60}}, {0.4, {0, 0, 50, 30}}};
    for (const auto& r : kRows) {
      info.scaleX = info.scaleY = r.scale;
      Tile32 t;
      VectorRenderTarget(t, 200, 200);
      v->RenderObject(&t, &info, 0);
      EXPECT_EQ(t.ColoredRectDetail(), r.want) << depth << " " << r.scale;
      EXPECT_EQ(At(t, 1, 1), 0xFF00FF00u) << depth;
    }
  }
}

TEST(VectorRender, HiddenTextAnd3DAndStrokes) {
  VectorRenderDoc doc(800, 600);
  auto text = doc.Make();
  CImage32 pic = VectorRenderPicture(20, 10);
  text->SetImg32(&pic, VECTOR_TEXT);
  auto cube = doc.Make();
  cube->Set3D(L"c");
  cube->Update3D();
  auto stroke = doc.Make();
  stroke->SetStroke({{1, 1, 0}, {50, 50, 0}}, 5, 0, true);
  CRenderVectorInfo info;
  Tile32 t;
  VectorRenderTarget(t, 800, 600);
  stroke->RenderObject(&t, &info, 0);
  EXPECT_EQ(t.ColoredRect(), NRECT());
  info.hideText = info.hideGuides = true;
  text->RenderObject(&t, &info, 0);
  cube->RenderObject(&t, &info, 0);
  EXPECT_EQ(t.ColoredRect(), NRECT());
  info.hideText = info.hideGuides = false;
  text->RenderObject(&t, &info, 0);
  EXPECT_EQ(At(t, 19, 9), pic.PixelGet(19, 9).Value());
  cube->SetOffset(100, 50);
  cube->RenderObject(&t, &info, 0);
  EXPECT_EQ(t.ColoredRectDetail(), NRECT(0, 0, 740, 530));
  EXPECT_EQ(At(t, 739, 529), 0xFFFFFFFFu);  // the stand-in scene draws nothing: white
}

TEST(VectorRender, ComicPageMarksAndGuides) {
  // B4 at 600 dpi, drawn at a tenth: finished width 25.7 cm, bleed 0.5 cm, marks 2 cm.
  const int W = 7000, H = 10000;
  VectorRenderDoc doc(W, H, 600);
  auto page = doc.Make();
  page->SetComic(L"page");
  CRenderVectorInfo info;
  info.scaleX = info.scaleY = 0.1;
  const double px = 600 / 2.54 * 0.1;  // target pixels per centimetre
  const double cx = W * 0.1 * 0.5, cy = H * 0.1 * 0.5;
  const double B = 0.5 * px, L = 2.0 * px;
  const double X0 = cx - 25.7 * 0.5 * px - B, Y0 = cy - 36.4 * 0.5 * px - B;
  EXPECT_NEAR(X0, 350 - 303.54 - 11.81, 0.01);
  for (bool hide : {false, true}) {
    info.hideGuides = hide;
    Tile32 t;
    VectorRenderTarget(t, 700, 1000);
    page->RenderObject(&t, &info, 0);
    // The top-left corner mark runs up from the bleed corner; three pixels wide.
    for (int dx : {-1, 0, 1}) EXPECT_EQ(At(t, int(X0) + dx, int(Y0 - L / 2)), 0xFF000000u);
    EXPECT_EQ(At(t, int(X0) + 2, int(Y0 - L / 2)), 0u);
    // The centre marks above and to the left.
    EXPECT_EQ(At(t, int(cx), int(Y0 - L / 2)), 0xFF000000u);
    EXPECT_EQ(At(t, int(X0 - L / 2), int(cy)), 0xFF000000u);
    // The inner frame guide, 21.2 cm wide, in translucent blue unless hidden.
    const int gx = int(cx - 21.2 * px * 0.5);
    const uint32_t guide = At(t, gx, int(cy) + 40);
    EXPECT_EQ(guide, hide ? 0u : 0x600040FFu) << hide;
  }
}

TEST(VectorRender, ComicSpreadSitsEitherSideOfTheSpine) {
  VectorRenderDoc doc(1000, 600, 254);  // 100 pixels per centimetre
  auto page = doc.Make();
  page->SetComic(L"spread");
  page->prop.comic.outerWidth = 3;
  page->prop.comic.outerHeight = 4;
  page->prop.comic.innerWidth = 2;
  page->prop.comic.innerHeight = 3;
  page->prop.comic.open = true;
  page->prop.comic.openOffset = 0;
  CRenderVectorInfo info;
  Tile32 t;
  VectorRenderTarget(t, 1000, 600);
  page->RenderObject(&t, &info, 0);
  // Finished pages edge to edge at x = 500: the left page's outline ends on 499 with its outer
  // ring on 500, the right page's the other way round, so both columns are blue twice over.
  for (int x : {499, 500}) {
    const TBpp32 p = t.PixelGet(x, 300);
    EXPECT_EQ(p.Value() & 0xFFFFFFu, 0x0040FFu) << x;
    EXPECT_GT(p.a, 0x60) << x;
  }
  EXPECT_EQ(At(t, 498, 300), 0u);
  EXPECT_EQ(At(t, 501, 300), 0u);
  // No centre marks at the spine, but one above each page centre.
  EXPECT_EQ(At(t, 500, 20), 0u);
  EXPECT_EQ(At(t, 350, 20), 0xFF000000u);
  EXPECT_EQ(At(t, 650, 20), 0xFF000000u);
}

TEST(VectorRender, PageIconBoxes) {
  VectorRenderDoc doc(10, 10);
  auto page = doc.Make();
  page->SetComic(L"p");
  CImage32 icon(28, 40);
  page->DrawComicIcon(&icon);
  const uint32_t line = 0xFFBFBFBFu, white = 0xFFFFFFFFu;
  const struct {
    int x, y;
    uint32_t want;
  } kPixels[] = {{4, 4, line},  {23, 4, line}, {23, 35, line}, {4, 35, line}, {8, 8, line},
                 {19, 31, line}, {5, 5, white}, {24, 4, white}, {9, 9, white}, {20, 31, white}};
  for (const auto& p : kPixels) EXPECT_EQ(icon.PixelGet(p.x, p.y).Value(), p.want) << p.x << "," << p.y;
}

TEST(VectorRender, ShapeThumbnailRegion) {
  VectorRenderDoc doc(500, 500);
  auto v = doc.Make();
  v->SetRect(10, 10, 100, 50);
  CImage32 t32(48, 24);
  CImage8 t8(48, 24);
  t8.Fill(TBpp8{7});
  ASSERT_TRUE(v->UpdateThumb(&t32, &t8));
  // Region (-2, 4, 124, 62) scaled by 48 / 124 and 24 / 62.
  const double sx = 48.0 / 124, sy = 24.0 / 62;
  const int x0 = int(std::floor(12 * sx)), y0 = int(std::floor(6 * sy));
  EXPECT_EQ(t32.PixelGet(x0, y0).Value(), 0xFF000000u);
  EXPECT_EQ(t32.PixelGet(x0 - 1, y0).Value(), 0u);
  EXPECT_EQ(t32.PixelGet(x0, y0 - 1).Value(), 0u);
  EXPECT_EQ(t8.PixelGet(0, 0).v, 7);  // shapes leave the 8-bit thumbnail alone
  auto empty = doc.Make();
  empty->SetPolygon({}, false, 1);
  CImage32 e32(40, 40);
  e32.Fill(TBpp32::FromValue(0xFFFFFFFFu));
  empty->UpdateThumb(&e32, &t8);
  EXPECT_EQ(e32.PixelGet(20, 20).Value(), 0u);
}

}  // namespace
}  // namespace kelm
