// The layer's content sub-objects: effect, overlay, vector objects and pen strokes are sized
// with the layer, copied with it, and refreshed by its updates.
#include <gtest/gtest.h>

#include <random>

#include "dizov/model/layer.h"
#include "layer_test_util.h"

namespace kelm {
namespace {

using layer_test::Doc;
using layer_test::ExpectSameLevels;
using layer_test::ExpectSamePixels;
using layer_test::PaintLayer;

void ExpectSize(const CImageTile<CImage32, 128>& t, int w, int h, const char* what) {
  EXPECT_EQ(t.Width(), w) << what;
  EXPECT_EQ(t.Height(), h) << what;
}

TEST(LayerContent, OverlayAndEffectAreSizedWithTheLayer) {
  Doc doc(300, 200);
  CDizovLayer layer;
  EXPECT_EQ(layer.Pen().parent, &layer);
  EXPECT_FALSE(layer.UseEffect());
  layer.Initialize(LAYER_32BPP, 300, 200, &doc.core);
  ExpectSize(layer.Overlay().image, 300, 200, "overlay");
  ExpectSize(layer.Effect().image32, 300, 200, "effect 32");
  EXPECT_EQ(layer.Effect().image64.Width(), 300);
  EXPECT_EQ(layer.Effect().edgeDensity.Height(), 200);
  EXPECT_EQ(layer.Effect().mipmap32.levels[3]->Width(), 38);  // trunc(37.5) made even
  EXPECT_EQ(layer.Overlay().mipmap.levels[1]->Height(), 100);

  EXPECT_TRUE(layer.Resize(130, 70));
  ExpectSize(layer.Overlay().image, 130, 70, "overlay after Resize");
  ExpectSize(layer.Effect().image32, 130, 70, "effect after Resize");

  // AfterResize: the caller gave the image a new size; overlay and effect follow the given one.
  layer.img32.Resize(500, 260);
  layer.AfterResize(500, 260);
  ExpectSize(layer.Overlay().image, 500, 260, "overlay after AfterResize");
  ExpectSize(layer.Effect().image32, 500, 260, "effect after AfterResize");
  EXPECT_EQ(layer.Effect().mipmap64.levels[1]->Width(), 250);

  layer.Effect().SetType(CDizovLayerEffect::EFFECT_WC_EDGE2);
  EXPECT_TRUE(layer.UseEffect());
}

// Each sub-object's own content goes with CopyProp only for its kind: the effect settings always,
// vector objects for kind 7, pen strokes for kind 9; the overlay with the full copy.
TEST(LayerContent, CopyPropCopiesEffectObjectsAndStrokes) {
  Doc doc(300, 200);
  CDizovLayer src;
  src.Initialize(LAYER_VECTOR, 300, 200, &doc.core);
  src.Effect().SetProp({CDizovLayerEffect::EFFECT_WC_EDGE, 7, 99, true});
  const double rects[][4] = {{10, 10, 40, 30}, {100, 50, 20, 80}, {-5, 150, 60, 70}};
  for (const auto& r : rects) {
    CDizovVector* v = src.Vector().List().add(-1);
    v->core = &doc.core;
    v->SetRect(r[0], r[1], r[2], r[3]);
  }
  src.Vector().Object(1)->SetEllipse(100, 50, 20, 80);
  src.Vector().Select({0, 2});
  src.Vector().SetCount(12);

  CDizovLayer dst;
  dst.Initialize(LAYER_32BPP, 300, 200, &doc.core);
  CDizovVector* stale = dst.Vector().List().add(-1);
  stale->core = &doc.core;
  stale->SetRect(1, 1, 5, 5);
  dst.CopyProp(src, &doc.core);

  const auto p = dst.Effect().Prop();
  EXPECT_EQ(p.type, CDizovLayerEffect::EFFECT_WC_EDGE);
  EXPECT_EQ(p.wcPixel, 7);
  EXPECT_EQ(p.wcAlpha, 99);
  EXPECT_TRUE(p.wcIgnoreEdge);
  ASSERT_EQ(dst.Vector().Num(), 3);
  ASSERT_EQ(dst.Vector().List().sel.num, 3);
  for (int i = 0; i < 3; ++i) {
    const CDizovVector* a = src.Vector().Object(i);
    const CDizovVector* b = dst.Vector().Object(i);
    EXPECT_NE(a, b);
    EXPECT_EQ(b->prop.type, a->prop.type) << i;
    EXPECT_EQ(b->RegionRect(), a->RegionRect()) << i;
    EXPECT_EQ(b->core, &doc.core);
    EXPECT_EQ(dst.Vector().Selected(i), src.Vector().Selected(i)) << i;
  }
  // The current object is a selected one (the flags are adjusted after the copy).
  EXPECT_TRUE(dst.Vector().Selected(dst.Vector().List().index));

  // A copy onto itself keeps the objects.
  dst.CopyProp(dst, &doc.core);
  EXPECT_EQ(dst.Vector().Num(), 3);

  // Pen strokes: the object list, with points, for kind 9 only.
  CDizovLayer pen;
  pen.Initialize(LAYER_PEN, 300, 200, &doc.core);
  for (int i = 0; i < 4; ++i) {
    CBrushStroke s;
    CStrokePoint pt;
    pt.x = 10.0 * i, pt.y = 20;
    s.points.push_back(pt);
    pen.Pen().Add(s, nullptr, CDizovBrushUpdateInfo());
  }
  CDizovLayer penCopy;
  penCopy.CopyProp(pen, &doc.core);
  ASSERT_EQ(penCopy.Pen().objects.size(), 4u);
  EXPECT_EQ(penCopy.Pen().objects[3].stroke.points.at(0).x, 30.0);
  EXPECT_EQ(penCopy.Pen().parent, &penCopy);
  CDizovLayer raster;
  raster.Initialize(LAYER_32BPP, 300, 200, &doc.core);
  raster.Pen().objects.clear();
  pen.SetType(LAYER_32BPP);
  raster.CopyProp(pen, &doc.core);
  EXPECT_TRUE(raster.Pen().objects.empty());
}

// Copy recomputes the effect of kinds 5, 4 and 9 from the copied pixels and takes the overlay
// when the source has materials.
TEST(LayerContent, CopyRecomputesTheEffectAndTakesTheOverlay) {
  Doc doc(300, 200);
  for (TLayerType kind : {LAYER_64BPP, LAYER_32BPP, LAYER_PEN}) {
    SCOPED_TRACE(kind);
    std::mt19937 rng(5 + kind);
    CDizovLayer src;
    src.Initialize(kind, 300, 200, &doc.core);
    src.Effect().SetType(CDizovLayerEffect::EFFECT_WC_EDGE);
    PaintLayer(src, NRECT(20, 30, 150, 90), rng, true);
    PaintLayer(src, NRECT(200, 10, 40, 40), rng, false);
    CImage32 picture(20, 10);
    picture.Fill(TBpp32::FromValue(0xFF3366CCu));
    CDizovLayerOverlayProp place;
    place.SetImg(150, 100, 2, 1, 0.3);
    src.Overlay().AddImg(picture, place, true);
    src.OnUpdate();

    CDizovLayer dst;
    dst.Initialize(LAYER_32BPP, 300, 200, &doc.core);
    dst.Copy(src, &doc.core);
    ASSERT_EQ(dst.Overlay().Count(), 1);
    ExpectSamePixels(dst.Overlay().image, src.Overlay().image, "overlay");
    if (kind == LAYER_64BPP) {
      ExpectSamePixels(dst.Effect().image64, src.Effect().image64, "effect 64");
      ExpectSameLevels(dst.Effect().mipmap64, src.Effect().mipmap64, "effect levels 64");
    } else {
      ExpectSamePixels(dst.Effect().image32, src.Effect().image32, "effect 32");
      ExpectSameLevels(dst.Effect().mipmap32, src.Effect().mipmap32, "effect levels 32");
    }
    ExpectSamePixels(dst.Effect().edgeDensity, src.Effect().edgeDensity, "edge density");
  }
  // Without materials in the source the target's overlay stays.
  CDizovLayer plain, target;
  plain.Initialize(LAYER_32BPP, 300, 200, &doc.core);
  target.Initialize(LAYER_32BPP, 300, 200, &doc.core);
  CDizovLayerOverlayProp frame;
  frame.SetFrameRect(10, 10, 60, 50, 2);
  target.Overlay().AddFrame(frame, true, true);
  target.Copy(plain, &doc.core);
  EXPECT_EQ(target.Overlay().Count(), 1);
}

// Update3D redraws every 3D object of a vector layer; other kinds leave their objects alone.
TEST(LayerContent, Update3DRedrawsEveryObjectOfAVectorLayer) {
  Doc doc(300, 200);
  for (TLayerType kind : {LAYER_VECTOR, LAYER_32BPP}) {
    CDizovLayer layer;
    layer.Initialize(kind, 300, 200, &doc.core);
    const int sides[][2] = {{30, 20}, {7, 40}};
    for (const auto& side : sides) {
      CDizovVector* v = layer.Vector().List().add(-1);
      v->core = &doc.core;
      v->Set3D(L"scene");
      v->rect.width = side[0];
      v->rect.height = side[1];
    }
    layer.Update3D();
    for (int i = 0; i < 2; ++i) {
      const CDizovVector* v = layer.Vector().Object(i);
      EXPECT_EQ(v->image32.Width(), kind == LAYER_VECTOR ? sides[i][0] : 0) << kind << " " << i;
      EXPECT_EQ(v->image32.Height(), kind == LAYER_VECTOR ? sides[i][1] : 0) << kind << " " << i;
    }
  }
}

TEST(LayerContent, PendingMoveInWholePixels) {
  Doc doc;
  CDizovLayer layer;
  layer.Initialize(LAYER_VECTOR, 300, 200, &doc.core);
  const struct {
    double x, y;
    bool lock;
    int ix, iy;
  } cases[] = {
      {3, -7, true, 0, -7},     {3, -7, false, 3, -7},  {2.5, 2.5, true, 3, 3},
      {-2.5, 0.49, false, -2, 0}, {-2.51, -0.5, false, -3, 0}, {10, 1, true, 10, 0},
  };
  for (const auto& c : cases) {
    layer.Prop().movingX = c.x;
    layer.Prop().movingY = c.y;
    doc.core.SetMoveShift(c.lock);
    EXPECT_EQ(layer.MovingX_Int(), c.ix) << c.x << "," << c.y << " lock " << c.lock;
    EXPECT_EQ(layer.MovingY_Int(), c.iy) << c.x << "," << c.y << " lock " << c.lock;
  }
}

// Clearing a layer empties the effect's caches with its levels; type 0 leaves them alone.
TEST(LayerContent, ClearAndTypeZeroEffect) {
  Doc doc(300, 200);
  CDizovLayer layer;
  layer.Initialize(LAYER_32BPP, 300, 200, &doc.core);
  std::mt19937 rng(2);
  PaintLayer(layer, NRECT(10, 10, 100, 80), rng, true);
  layer.Effect().SetType(CDizovLayerEffect::EFFECT_WC_EDGE);
  layer.OnUpdate(true);
  ASSERT_FALSE(layer.Effect().image32.ColoredRect().IsNull());
  layer.Effect().SetType(CDizovLayerEffect::EFFECT_NONE);
  layer.img32.Clear();
  layer.OnUpdate(true);
  EXPECT_FALSE(layer.Effect().image32.ColoredRect().IsNull());  // type 0: untouched
  layer.Effect().SetType(CDizovLayerEffect::EFFECT_WC_EDGE);
  layer.OnUpdateClear();
  EXPECT_TRUE(layer.Effect().image32.ColoredRect().IsNull());
  EXPECT_TRUE(layer.Effect().edgeDensity.ColoredRect().IsNull());
}

}  // namespace
}  // namespace kelm
