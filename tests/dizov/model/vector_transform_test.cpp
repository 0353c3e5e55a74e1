// Moves, rotations, snapping, resampling, centring and the canvas turns of vector objects.
#include <gtest/gtest.h>

#include <cmath>

#include "dizov/model/brush_engine_link.h"
#include "dizov/model/vector_object.h"
#include "vector_fixture.h"

namespace kelm {
namespace {

using VectorTransformDoc = testing_vector::Doc;
using Pts = CDizovVector::Points;

enum class Turn { kRight, kLeft, kHalf, kMirror, kUpsideDown };
void Apply(CDizovVector& v, Turn t) {
  switch (t) {
    case Turn::kRight: v.RotRight(); break;
    case Turn::kLeft: v.RotLeft(); break;
    case Turn::kHalf: v.Rot180(); break;
    case Turn::kMirror: v.Mirror(); break;
    case Turn::kUpsideDown: v.UpsideDown(); break;
  }
}

// A quarter turn swaps the axes and measures one of them from the far edge. Right gives x = 800 -
// 50 = 750 and y = the old x, 100; left gives x = the old y, 50, and y = 1000 - 100 = 900. A
// rectangle must also subtract its own extent so that the stored corner is again the top-left one:
// right gives 800 - 20 - 40 = 740, with the sides swapped to 40 x 30.
TEST(VectorTransform, TurnMapsOfPointsAndRectangles) {
  // Canvas 1000 x 800; the point (100, 50) and the rectangle (10, 20, 30, 40).
  const struct {
    Turn t;
    double px, py;
    NRECT r;
  } kRows[] = {{Turn::kRight, 750, 100, {740, 10, 40, 30}},
               {Turn::kLeft, 50, 900, {20, 960, 40, 30}},
               {Turn::kHalf, 900, 750, {960, 740, 30, 40}},
               {Turn::kMirror, 900, 50, {960, 20, 30, 40}},
               {Turn::kUpsideDown, 100, 750, {10, 740, 30, 40}}};
  for (const auto& k : kRows) {
    // New objects for each row, so a turn starts from the table's coordinates and not from the
    // previous row's result.
    VectorTransformDoc doc(1000, 800);
    auto poly = doc.Make();
    poly->SetPolygon({{100, 50}}, false, 1);
    auto stroke = doc.Make();
    stroke->SetStroke({{100, 50, 0.75}}, 1, 0, true);
    auto rect = doc.Make();
    rect->SetRect(10, 20, 30, 40);
    // Nonzero, like the stroke's third value 0.75, so that a turn which reset or adjusted either
    // of them would show. Turns move positions only.
    rect->rot = 0.25;
    Apply(*poly, k.t);
    Apply(*stroke, k.t);
    Apply(*rect, k.t);
    EXPECT_EQ(poly->points[0], CVector2<double>(k.px, k.py)) << int(k.t);
    EXPECT_EQ(stroke->strokePoints[0].x, k.px);
    EXPECT_EQ(stroke->strokePoints[0].y, k.py);
    EXPECT_EQ(stroke->strokePoints[0].p, 0.75);
    EXPECT_EQ(rect->rect, k.r) << int(k.t);
    EXPECT_EQ(rect->rot, 0.25);
  }
}

TEST(VectorTransform, ImagesTurnTheirPictureAndPlaceByDisplayedSize) {
  VectorTransformDoc doc(1000, 600, 600);
  auto v = doc.Make();
  CImage32 pic(100, 50);
  pic.Fill(TBpp32::FromValue(0xFF000000u));
  // One red corner in a black picture reveals the orientation, which a plain fill would hide.
  pic.PixelSet(0, 0, TBpp32::FromValue(0xFFFF0000u));
  v->SetImg32(&pic, VECTOR_IMAGE);
  // 600 / 300 = 2, so 100 pixels cover 200 on the canvas and the mirror places them at 1000 - 200
  // = 800. Using the raw width would give 900.
  v->prop.dpi = 300;  // shown twice as large
  v->Mirror();
  EXPECT_EQ(v->rect.x, 800);
  EXPECT_EQ(v->image32.PixelGet(99, 0).Value(), 0xFFFF0000u);
  EXPECT_EQ(v->mipmap32.levels[1]->Width(), 50);
  // 300 by 600 is a ratio of one half: placed by the real ratio, as it is measured and drawn.
  auto w = doc.Make();
  w->SetImg32(&pic, VECTOR_IMAGE);
  w->prop.dpi = 1200;
  w->Mirror();
  EXPECT_EQ(w->rect.x, 950);
  w->RotRight();
  EXPECT_EQ(w->rect, NRECT(575, 950, 50, 100));  // int(600 - 50 x 0.5)
  EXPECT_EQ(w->image32.Width(), 50);
  // The mirror took red from (0, 0) to (99, 0), and the right turn maps (x, y) to (49 - y, x). The
  // rectangle holds the raw 50 x 100 size even though its position comes from the displayed size.
  EXPECT_EQ(w->image32.PixelGet(49, 99).Value(), 0xFFFF0000u);
  EXPECT_EQ(w->thumb32.Width(), 20);  // rebuilt from the turned picture
}

TEST(VectorTransform, OtherKindsTurnTheirThumbnailsOnly) {
  VectorTransformDoc doc(400, 300);
  auto text = doc.Make();
  CImage32 pic(30, 10);
  pic.Fill(TBpp32::FromValue(0xFF00FF00u));
  text->SetImg32(&pic, VECTOR_TEXT);
  const int tw = text->thumb32.Width(), th = text->thumb32.Height();
  text->RotRight();
  EXPECT_EQ(text->image32.Width(), 30);  // the rendered text stays unturned
  EXPECT_EQ(text->thumb32.Width(), th);
  EXPECT_EQ(text->thumb32.Height(), tw);
  // The raw height of 10 is subtracted from the canvas height: 300 - 0 - 10 = 290. The rectangle
  // swaps its sides although the picture does not.
  EXPECT_EQ(text->rect, NRECT(290, 0, 10, 30));
  auto page = doc.Make();
  page->SetComic(L"p");
  page->RotLeft();
  EXPECT_EQ(page->thumb32.Width(), 40);
  EXPECT_EQ(page->thumb32.Height(), 28);
}

TEST(VectorTransform, ResampleMoveCentreAndRotate) {
  VectorTransformDoc doc(100, 80);
  auto poly = doc.Make();
  poly->SetPolygon({{10, 10}, {20, 30}}, false, 1);
  poly->prop.lineWidth = 3;
  // With true the shape grows in place: (10, 10) stays and (20, 30) becomes 10 + 10 x 2, 10 + 20 x
  // 2. With false, below, coordinates scale from the canvas origin.
  poly->Resample(2, 2, true);
  EXPECT_EQ(poly->points, (Pts{{10, 10}, {30, 50}}));
  EXPECT_EQ(poly->prop.lineWidth, 3);  // polygons keep theirs
  poly->SetPolygon({{10, 10}, {20, 30}}, false, 1);
  poly->Resample(2, 2, false);
  EXPECT_EQ(poly->points, (Pts{{20, 20}, {40, 60}}));
  auto frame = doc.Make();
  frame->SetFrame({{0, 0}, {4, 0}, {4, 4}}, 3);
  // A frame's line width follows the mean of both factors, (2 + 1) / 2 = 1.5, and 4.5 is
  // truncated.
  frame->Resample(2, 1, false);
  EXPECT_EQ(frame->prop.lineWidth, 4);  // int(1.5 x 3)
  auto rect = doc.Make();
  rect->SetRect(7, 9, 11, 13);
  // Position and size are each truncated: 10.5, 4.5, 16.5 and 6.5 lose their halves.
  rect->Resample(1.5, 0.5, false);
  EXPECT_EQ(rect->rect, NRECT(10, 4, 16, 6));
  auto img = doc.Make();
  CImage32 pic(8, 6);
  pic.Fill(TBpp32{});
  img->SetImg32(&pic, VECTOR_IMAGE);
  img->SetOffset(10, 10);
  // Images are not resampled here: the pixel size stays 8 x 6 and the factors go into the zoom.
  img->Resample(0.5, 2, true);
  EXPECT_EQ(img->rect, NRECT(10, 10, 8, 6));
  EXPECT_EQ(img->prop.zoomx, 0.5);
  EXPECT_EQ(img->prop.zoomy, 2);

  rect->SetRect(0, 0, 5, 7);
  rect->MoveCenter();
  EXPECT_EQ(rect->rect, NRECT(48, 37, 5, 7));  // int(50 - 2), int(40 - 3)
  // Points are centred by their mean, not their bounding box: three points averaging (50, 40) sum
  // to 150 and 120.
  poly->SetPolygon({{0, 0}, {10, 0}, {10, 20}}, false, 1);
  poly->MoveCenter();
  EXPECT_DOUBLE_EQ(poly->points[0].x + poly->points[1].x + poly->points[2].x, 150);
  EXPECT_DOUBLE_EQ(poly->points[0].y + poly->points[1].y + poly->points[2].y, 120);
  // With no points there is no mean or anchor to work from, so these calls must leave the object
  // alone, line width included.
  auto empty = doc.Make();
  empty->SetLine({}, false, 1, 3);
  empty->Resample(2, 2, true);
  empty->MoveCenter();
  empty->AddRoting(1, 5, 5);
  EXPECT_TRUE(empty->points.empty());
  EXPECT_EQ(empty->prop.lineWidth, 3);
  auto page = doc.Make();
  page->SetComic(L"p");
  EXPECT_FALSE(page->CanMoveCenter());
}

TEST(VectorTransform, AddRotingTurnsPointsOnly) {
  VectorTransformDoc doc(100, 100);
  auto line = doc.Make();
  line->SetLine({{20, 10}}, false, 1, 1);
  line->AddRoting(M_PI / 2, 10, 10);  // a quarter turn clockwise on screen about (10, 10)
  EXPECT_NEAR(line->points[0].x, 10, 1e-12);
  EXPECT_NEAR(line->points[0].y, 20, 1e-12);
  auto rect = doc.Make();
  rect->SetRect(1, 2, 3, 4);
  rect->AddRoting(1, 0, 0);
  EXPECT_EQ(rect->rect, NRECT(1, 2, 3, 4));
  EXPECT_EQ(rect->rot, 0);
}

class HalfSnap : public IDizovBrushEngine {
 public:
  CDizovBrush* Create() override { return nullptr; }
  void Destroy(CDizovBrush*) override {}
  // Rounds to the nearest ten and adds scale and mode to x, so the result shows whether those
  // arguments arrived.
  void SnapShape(const CDizovAlign*, const CDizovGrid*, double scale, int w, int, int mode,
                 double x, double y, double* ox, double* oy) override {
    *ox = std::round(x / 10) * 10 + scale + mode + w * 0;
    *oy = std::round(y / 10) * 10;
  }
};

TEST(VectorTransform, SnapGoesThroughTheBrushEngine) {
  VectorTransformDoc doc(100, 100);
  auto rect = doc.Make();
  rect->SetRect(13, 27, 5, 5);
  auto poly = doc.Make();
  poly->SetPolygon({{13.5, 27.5}}, false, 1);
  rect->SnapOffset(nullptr, nullptr, 0.5, 0);  // unregistered: unchanged
  EXPECT_EQ(rect->rect, NRECT(13, 27, 5, 5));
  HalfSnap snap;
  // The engine is registered by address and lives on this stack frame, so it must be unregistered
  // before the test returns. Otherwise later snaps would call a destroyed object.
  RegisterDizovBrushEngine(&snap);
  rect->SnapOffset(nullptr, nullptr, 0.5, 0);
  poly->SnapOffset(nullptr, nullptr, 0.5, 0);
  RegisterDizovBrushEngine(nullptr);
  EXPECT_EQ(rect->rect, NRECT(10, 30, 5, 5));  // 10.5 truncated
  EXPECT_EQ(poly->points[0], CVector2<double>(10.5, 30));
}

}  // namespace
}  // namespace kelm
