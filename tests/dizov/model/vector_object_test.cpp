// Set-up, copy and measures of vector objects, with the worked values of their edge cases.
#include <gtest/gtest.h>

#include "dizov/model/vector_object.h"
#include "kelm/threed/objects3d_list.h"
#include "vector_fixture.h"

namespace kelm {
namespace {

using VectorObjectDoc = testing_vector::Doc;
using Pts = CDizovVector::Points;

// The setters turn real arguments into whole numbers by dropping the fraction, and the frame
// setter also turns negative sizes into positive ones.
TEST(VectorObject, SettersTruncateAndNormalise) {
  VectorObjectDoc doc(1000, 800);
  auto v = doc.Make();
  v->SetRect(-0.5, 1.9, 10.9, 10.9);
  EXPECT_EQ(v->rect, NRECT(0, 1, 10, 10));  // toward zero, not floor
  EXPECT_EQ(v->prop.type, VECTOR_RECT);
  v->SetFrameRect(100, 50, -40, -20, 3.7);
  // Negative sizes move the origin: 100 - 40 = 60 and 50 - 20 = 30, with the sizes then positive.
  EXPECT_EQ(v->rect, NRECT(60, 30, 40, 20));
  EXPECT_EQ(v->prop.lineWidth, 3);
  EXPECT_EQ(v->prop.type, VECTOR_FRAME_RECT);
  v->SetPolygon({{1, 2}, {3, 4}, {5, 0}}, true, 0.5);
  v->SetOffset(7, 7);  // a polygon is not placed by its rectangle
  EXPECT_EQ(v->rect, NRECT(60, 30, 40, 20));
  EXPECT_TRUE(v->prop.round);
  EXPECT_EQ(v->prop.roundRate, 0.5);
  v->SetStroke({{1, 2, 0.5}}, 4.9, 0.25, false);
  EXPECT_EQ(v->prop.lineWidth, 4);
  EXPECT_EQ(v->prop.strokeParam, 0.25);
  EXPECT_FALSE(v->prop.strokeFlag);
  // Huge or undefined sizes are held to the int range rather than converted undefinedly.
  v->SetRect(1e300, -1e300, std::nan(""), 5);
  // Too large or too small values end at the limits of int, and a NaN becomes 0.
  EXPECT_EQ(v->rect, NRECT(INT32_MAX, INT32_MIN, 0, 5));
}

TEST(VectorObject, RegionRectWorkedValues) {
  VectorObjectDoc doc(640, 480, 600);
  const Pts box{{0, 0}, {100, 0}, {100, 40}, {0, 40}};
  struct Row {
    const char* what;
    void (*make)(CDizovVector&, const Pts&);
    NRECT want;
  };
  // The box from (0, 0) to (100, 40) counts both ends and measures 101 x 41. Rounding adds 101 / 8
  // = 12 and 41 / 8 = 5 on each side, giving 125 x 51; a line of width 3 adds 3 on each side,
  // giving 107 x 47. Without points the result is one pixel at the origin and the line width is
  // not added.
  const Row kRows[] = {
      {"rounded polygon grows by an eighth",
       [](CDizovVector& v, const Pts& p) { v.SetPolygon(p, true, 1); }, {-12, -5, 125, 51}},
      {"plain polygon is the inclusive union",
       [](CDizovVector& v, const Pts& p) { v.SetPolygon(p, false, 1); }, {0, 0, 101, 41}},
      {"line grows by its width",
       [](CDizovVector& v, const Pts& p) { v.SetLine(p, false, 1, 3); }, {-3, -3, 107, 47}},
      {"frame does not grow", [](CDizovVector& v, const Pts& p) { v.SetFrame(p, 9); },
       {0, 0, 101, 41}},
      {"line without points", [](CDizovVector& v, const Pts&) { v.SetLine({}, false, 1, 5); },
       {0, 0, 1, 1}},
      {"frame without points", [](CDizovVector& v, const Pts&) { v.SetFrame({}, 5); },
       {0, 0, 1, 1}},
      {"stroke grows by its width",
       [](CDizovVector& v, const Pts&) { v.SetStroke({{10, 10, 0}, {20, 5, 0}}, 2, 0, true); },
       {8, 3, 15, 10}},
      {"zero-size rectangle keeps a pixel",
       [](CDizovVector& v, const Pts&) { v.SetRect(5, 6, 0, 7); }, {5, 6, 1, 7}},
      {"comic page is the canvas", [](CDizovVector& v, const Pts&) { v.prop.type = VECTOR_COMIC; },
       {0, 0, 640, 480}},
  };
  for (const Row& r : kRows) {
    auto v = doc.Make();
    r.make(*v, box);
    EXPECT_EQ(v->RegionRect(), r.want) << r.what;
  }
}

TEST(VectorObject, ImageMeasuresUseTheRealDpiRatio) {
  VectorObjectDoc doc(1000, 1000, 600);
  auto v = doc.Make();
  CImage32 img(100, 50);
  img.Fill(TBpp32{});
  v->SetImg32(&img, VECTOR_IMAGE);
  EXPECT_EQ(v->rect, NRECT(0, 0, 100, 50));
  v->prop.dpi = 300;
  v->prop.repeatx = 2;
  // 600 / 300 doubles the picture and repeatx doubles the width once more: 100 x 2 x 2 = 400, and
  // 50 x 2 = 100.
  EXPECT_EQ(v->RegionRect(), NRECT(0, 0, 400, 100));
  v->prop.dpi = 350;  // 600 / 350 is not whole: the ratio stays real
  v->prop.repeatx = 1;
  // 100 x 600 / 350 is 171.4 and 50 x 600 / 350 is 85.7, both truncated. The vertex below keeps
  // the fraction.
  EXPECT_EQ(v->RegionRect(), NRECT(0, 0, 171, 85));
  EXPECT_EQ(v->RectVertexRect(), NRECT(0, 0, 171, 85));
  EXPECT_DOUBLE_EQ(v->RectVertex(4).x, 100 * 600.0 / 350);
  // A file can hold dpi 0: measured as 1, and a measure past the int range saturates.
  v->prop.dpi = 0;
  EXPECT_EQ(v->RegionRect().width, 60000);
  v->prop.zoomx = 1e9;
  EXPECT_EQ(v->RegionRect().width, INT32_MAX);
}

TEST(VectorObject, HandlesAndCentre) {
  VectorObjectDoc doc(100, 100);
  auto v = doc.Make();
  v->SetRect(10, 20, 30, 40);
  // The handles run clockwise from the top left corner, with corners at even indices and the
  // middles of the sides at odd ones. An index outside 0 to 7 gives (0, 0).
  const double want[8][2] = {{10, 20}, {25, 20}, {40, 20}, {40, 40},
                             {40, 60}, {25, 60}, {10, 60}, {10, 40}};
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(v->RectVertex(k), CVector2<double>(want[k][0], want[k][1])) << k;
  }
  EXPECT_EQ(v->RectVertex(8), CVector2<double>(0, 0));
  EXPECT_EQ(v->RectVertex(-1), CVector2<double>(0, 0));
  double cx, cy;
  v->SetRect(10, 20, 31, 41);
  v->RegionCenter(&cx, &cy);
  EXPECT_EQ(cx, 25);  // 31 / 2 = 15 in integers
  EXPECT_EQ(cy, 40);
  // Nine cached handles (the first again at the end) give nine midpoints more.
  v->GetVectorCache(v->cache);
  ASSERT_EQ(v->cache.anchors.size(), 9u);
  const Pts a = v->Anchor2();
  ASSERT_EQ(a.size(), 18u);
  // The ninth cached handle repeats the first, so the midpoint that closes the ring is that same
  // point.
  EXPECT_EQ(a.back(), v->cache.anchors.front());
  // Handles use the real half width: the middle of the top side is at 10 + 15.5 = 25.5, and
  // halfway from 10 to it is 17.75. RegionCenter above halves in integers.
  EXPECT_EQ(a[9], CVector2<double>(17.75, 20));
  v->cache.anchors.clear();
  EXPECT_TRUE(v->Anchor2().empty());
}

TEST(VectorObject, CopyOwnsItsContent) {
  VectorObjectDoc doc(200, 100);
  auto src = doc.Make();
  src->Set3D(L"scene");
  EXPECT_EQ(src->rect, NRECT(0, 0, 640, 480));
  ASSERT_NE(src->objects, nullptr);
  src->objects->Add();
  src->scene.distance = 4;
  VectorObjectDoc other(10, 10);
  CDizovVector copy;
  EXPECT_TRUE(copy.Copy(src.get(), &other.core));
  EXPECT_EQ(copy.core, &other.core);
  ASSERT_NE(copy.objects, nullptr);
  EXPECT_NE(copy.objects, src->objects);
  // The scene has to refer to the copy's own object list; a pointer to the source's list would
  // dangle after the reset below.
  EXPECT_EQ(copy.scene.Objects(), copy.objects);
  EXPECT_EQ(copy.scene.distance, 4);
  // The source is destroyed before the copy's list is read, which shows that the copy does not
  // share it.
  src.reset();
  EXPECT_EQ(copy.objects->Num(), 1);

  auto img = doc.Make();
  CImageTile<CImage32, 128> pic;
  pic.Resize(300, 130);
  // The last pixel lies in the third column and second row of cells, so the copy has to carry more
  // than the first tile.
  pic.PixelSet(299, 129, TBpp32::FromValue(0xFF123456u));
  img->SetImg32(pic, VECTOR_IMAGE);
  const uint8_t bytes[] = {1, 2, 3};
  img->SetImg32Data(bytes, 3, L"a.png");
  img->rot = 0.5;
  // Called after SetImg32, so the copy is expected to have this position together with the
  // picture's size.
  img->SetOffset(4, 5);
  CDizovVector c2;
  c2.Copy(img.get(), &doc.core);
  EXPECT_EQ(c2.bpp, 32);
  EXPECT_EQ(c2.rect, NRECT(4, 5, 300, 130));
  EXPECT_EQ(c2.rot, 0.5);
  EXPECT_EQ(c2.image32.PixelGet(299, 129).Value(), 0xFF123456u);
  EXPECT_EQ(c2.mipmap32.levels[1]->Width(), 150);
  EXPECT_EQ(c2.mipmap32.levels[1]->Height(), 66);  // 65 is odd and becomes 66
  EXPECT_EQ(c2.data.size(), 3u);
  EXPECT_EQ(c2.dataName, L"a.png");
  EXPECT_EQ(c2.thumb32.Width(), img->thumb32.Width());
}

}  // namespace
}  // namespace kelm
