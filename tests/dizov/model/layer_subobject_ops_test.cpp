// Whole-layer operations on the content of vector, pen and effect layers: moving and turning
// objects, view images under an effect, movability and the memory they hold.
#include <gtest/gtest.h>

#include "layer_ops_fixture.h"

namespace {

using kelm::CDizovLayer;
using kelm::CDizovVector;
using kelm::NRECT;
using kelm::layer_test::Doc;
using kelm::layer_test::MakeLayer;

// Rectangles of 10 x 10 at x = 20 i, the second one selected.
void AddRects(CDizovLayer& layer, Doc& doc, int n) {
  for (int i = 0; i < n; ++i) {
    CDizovVector* v = layer.Vector().list.add(-1);
    v->core = &doc.core;
    v->SetRect(20 * i, 0, 10, 10);
    v->prop.type = i == 1 ? kelm::VECTOR_POLYGON : kelm::VECTOR_RECT;  // polygons may turn
  }
  layer.Vector().Select({1});
}

TEST(DizovLayerContentOps, VectorLayerMovesObjectsNotOffsets) {
  Doc doc(300, 200);
  auto layer = MakeLayer(doc, kelm::LAYER_VECTOR);
  AddRects(*layer, doc, 2);
  layer->UpdateVectorBuffer();
  layer->MoveLayer(5, 5);
  EXPECT_EQ(layer->OfsX(), 0);
  EXPECT_EQ(layer->OfsY(), 0);
  EXPECT_EQ(layer->Vector().Object(0)->rect.x, 5);
  EXPECT_EQ(layer->Vector().Object(0)->rect.y, 5);
  // The buffer is the rendering of the moved objects.
  const kelm::CImageTile<kelm::CImage32, 128> moved(&layer->img32);
  layer->UpdateVectorBuffer();
  kelm::layer_test::ExpectSamePixels(layer->img32, moved, "re-rendered");
  EXPECT_EQ(layer->BoundRect(), layer->ColoredRectLayer());
}

TEST(DizovLayerContentOps, TurningAndMovability) {
  Doc doc(300, 200);
  auto layer = MakeLayer(doc, kelm::LAYER_VECTOR);
  EXPECT_FALSE(layer->Rotable());  // nothing selected
  EXPECT_FALSE(layer->Movable());
  AddRects(*layer, doc, 2);
  EXPECT_TRUE(layer->Rotable());
  EXPECT_TRUE(layer->Movable());
  layer->Vector().Object(1)->prop.visible = false;
  EXPECT_FALSE(layer->Movable());
  layer->Vector().Object(1)->prop.visible = true;
  layer->SetLocked(true);
  EXPECT_FALSE(layer->Rotable());
  EXPECT_FALSE(layer->Movable());
  layer->SetLocked(false);

  const auto before0 = layer->Vector().Object(0)->rotTotal;
  layer->AddRoting(0.25, 100, 100);
  layer->AddRoting(0.5, 100, 100);
  EXPECT_DOUBLE_EQ(layer->Vector().Object(1)->rotTotal, 0.75);
  EXPECT_EQ(layer->Vector().Object(0)->rotTotal, before0);

  // Other kinds ignore the turn and are never rotable.
  auto raster = MakeLayer(doc, kelm::LAYER_32BPP);
  raster->AddRoting(1, 0, 0);
  EXPECT_FALSE(raster->Rotable());
  EXPECT_FALSE(raster->Processing());
}

TEST(DizovLayerContentOps, EffectDecidesTheViewImages) {
  Doc doc(300, 200);
  auto layer = MakeLayer(doc, kelm::LAYER_32BPP);
  layer->Effect().SetType(kelm::CDizovLayerEffect::EFFECT_WC_EDGE);
  EXPECT_EQ(layer->Img32View(0), &layer->Effect().image32);
  EXPECT_EQ(layer->Img32View(3), layer->Effect().mipmap32.levels[3]);
  EXPECT_EQ(layer->Img64View(0), &layer->Effect().image64);
  EXPECT_EQ(layer->Img32View(11), nullptr);
  EXPECT_EQ(layer->Img32View(-1), nullptr);

  // The effect's pixels count towards the layer's size.
  const uint64_t before = layer->Size();
  layer->Effect().image32.PixelSet(1, 1, kelm::TBpp32::FromValue(0xFF000001u));
  layer->Effect().edgeDensity.PixelSet(1, 1, kelm::TBpp8{1});
  EXPECT_EQ(layer->Size(), before + 65536 + 16384);
  EXPECT_GT(layer->SizeActual()[5], 65536u);
}

}  // namespace
