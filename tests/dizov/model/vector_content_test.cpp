// Content of text and 3D objects and the thumbnail sizes of every kind.
#include <gtest/gtest.h>

#include <cstdlib>

#include "dizov/model/vector_object.h"
#include "kelm/base/dizov_globals.h"
#include "vector_fixture.h"

namespace kelm {
namespace {

using VectorContentDoc = testing_vector::Doc;

// Text renders see only the fonts of the test configuration.
const bool kFontsConfSet = [] {
  // Runs while the program's static objects are initialised, before any test draws text; the last
  // argument replaces a value already in the environment.
  setenv("FONTCONFIG_FILE", VELMIO_FONTS_CONF, 1);
  return true;
}();

// A one-bit mask is chosen when smoothing is off, edgePixel is 0 and there is no rotation; any one
// of these makes the text a 32-bit picture. The second row shows that edgePixel2 alone does not.
TEST(VectorContent, TextTakesAMaskOnlyWhenPlain) {
  ASSERT_TRUE(kFontsConfSet);
  VectorContentDoc doc(800, 600, 300);
  const struct {
    bool aa;
    int edge, edge2;
    double rot;
    int bpp;
  } kRows[] = {{false, 0, 0, 0, 1}, {false, 0, 3, 0, 1}, {true, 0, 0, 0, 32},
               {false, 2, 0, 0, 32}, {false, 0, 0, 0.1, 32}};
  for (const auto& r : kRows) {
    auto v = doc.Make();
    v->SetText(L"Ab");
    // SetText leaves 32 bits in place; UpdateText makes the choice later.
    EXPECT_EQ(v->bpp, 32);
    v->text.AddLine(L"Ab");
    v->text.cs = 12;
    v->text.edgePixel = r.edge;
    v->text.edgePixel2 = r.edge2;
    v->text.rotRad = r.rot;
    v->prop.aa = r.aa;
    v->prop.color = TBpp32::FromValue(0xFF112233u);
    // UpdateText sets the width and height from the drawn text but must leave this position alone.
    v->rect.x = 17;
    v->rect.y = -4;
    v->UpdateText();
    EXPECT_EQ(v->bpp, r.bpp) << r.aa << r.edge << r.edge2 << r.rot;
    EXPECT_EQ(v->ThumbBpp(), r.bpp == 32 ? 32 : 8);
    EXPECT_EQ(v->prop.type, VECTOR_TEXT);
    EXPECT_EQ(v->rect.x, 17);
    EXPECT_EQ(v->rect.y, -4);
    int w = 0, h = 0;
    if (r.bpp == 1) {
      CImage1 mask;
      // Drawn again at the document's 300 dpi to learn the size the rectangle should have.
      v->text.UpdateImage(&mask, 300);
      w = mask.Width(), h = mask.Height();
    } else {
      // In the picture case the colour has been carried from the property block into the text.
      EXPECT_EQ(v->text.color.Value(), 0xFF112233u);
      CImage32 pic;
      v->text.UpdateImage(&pic, 300);
      w = pic.Width(), h = pic.Height();
    }
    EXPECT_EQ(v->rect.width, w);
    EXPECT_EQ(v->rect.height, h);
  }
}

TEST(VectorContent, ThreeDShowsWhiteAndOnlyFor3D) {
  VectorContentDoc doc(100, 100);
  auto rect = doc.Make();
  rect->SetRect(0, 0, 10, 10);
  rect->Update3D();
  // On an object of another kind Update3D does nothing, so its picture stays without size.
  EXPECT_EQ(rect->image32.Width(), 0);
  auto cube = doc.Make();
  cube->Set3D(L"c");
  cube->rect.width = 30;
  cube->rect.height = 20;
  cube->Update3D();
  EXPECT_EQ(cube->image32.Width(), 30);
  EXPECT_EQ(cube->image32.ColoredRectDetail(), NRECT(0, 0, 30, 20));
  EXPECT_EQ(cube->image32.PixelGet(29, 19).Value(), 0xFFFFFFFFu);
}

TEST(VectorContent, ThumbnailSizes) {
  // A global setting; the sizes below are those for a magnification of 1.
  CDizov::SetUIMag(1.0);
  VectorContentDoc doc(400, 300);
  auto page = doc.Make();
  page->SetComic(L"p");
  EXPECT_EQ(page->thumb32.Width(), 28);
  EXPECT_EQ(page->thumb32.Height(), 40);
  // Changing the field does not resize the thumbnail; ResizeThumb has to follow. An open spread is
  // wider than tall, so the long side of 40 moves to the width.
  page->prop.comic.open = true;
  page->ResizeThumb();
  EXPECT_EQ(page->thumb32.Width(), 40);
  EXPECT_EQ(page->thumb32.Height(), 28);
  EXPECT_EQ(page->thumb8.Width(), 40);
  auto rect = doc.Make();
  rect->SetRect(0, 0, 100, 50);
  rect->ResizeThumb();
  EXPECT_EQ(rect->thumb32.Width(), 40);
  EXPECT_EQ(rect->thumb32.Height(), 20);
  EXPECT_EQ(rect->thumb32.PixelGet(0, 0).Value(), 0xFFFFFFFFu);
  auto img = doc.Make();
  CImage8 grey(30, 60);
  grey.Fill(TBpp8{200});
  img->SetImg8(&grey, VECTOR_IMAGE);
  EXPECT_EQ(img->ThumbBpp(), 8);
  // 30 x 60 is scaled to a height of 40, which gives a width of 20.
  EXPECT_EQ(img->thumb8.Width(), 20);
  EXPECT_EQ(img->thumb8.Height(), 40);
  EXPECT_EQ(img->thumb8.PixelGet(10, 20).v, 200);
}

}  // namespace
}  // namespace kelm
