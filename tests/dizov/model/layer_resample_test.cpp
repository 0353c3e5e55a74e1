// Resampling, turning and trimming whole layers, with their masks and content.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "dizov/model/layer_raster.h"
#include "kelm/image/img_rotate.h"
#include "layer_ops_fixture.h"
#include "tests/support/thread_limit.h"

namespace {

using kelm::CDizovLayer;
using kelm::NRECT;
using kelm::TBpp32;
using kelm::layer_test::Doc;
using kelm::layer_test::MakeLayer;
using kelm::layer_test::PaintLayer;
using kelm::layer_test::Shown;
constexpr double kLayerResamplePi = std::numbers::pi;

// The canvas pixel of the layer's own image (0 outside it).
template <class Tiled>
auto CanvasPixel(const CDizovLayer& l, const Tiled& image, int x, int y) {
  return image.PixelGet(x - l.OfsX(), y - l.OfsY());
}

TEST(DizovLayerResample, HalfScaleWorkedValueAndRelaidOffsets) {
  for (bool direct : {true, false}) {
    SCOPED_TRACE(direct);
    Doc doc(873, 1002);
    CDizovLayer layer;
    layer.Initialize(kelm::LAYER_32BPP, 1001, 999, &doc.core);
    layer.SetOffset(-128, 3);
    const TBpp32 c = TBpp32::FromValue(0xFF203040u);
    for (int y = 100; y < 300; ++y)
      for (int x = 200; x < 400; ++x) layer.img32.PixelSet(x, y, c);
    layer.Resample(0.5, 0.5, direct, nullptr);
    // 500.5 x 499.5 round away from zero; overlay and effect take that size, or with the
    // staged form the larger of old and new.
    EXPECT_EQ(layer.Effect().image32.Width(), direct ? 501 : 1001);
    EXPECT_EQ(layer.Effect().image32.Height(), direct ? 500 : 999);
    // Scaled to (-64, 1), then re-laid onto the grid with the content where it was.
    EXPECT_EQ(layer.OfsX() % 128, 0);
    EXPECT_LE(layer.OfsX(), 0);
    EXPECT_EQ(layer.OfsY(), 0);
    // The block 200..400 x 100..300 of the image lands at half its place and size (area cover
    // at a step of 1001 / 501 may touch one more column and row).
    const NRECT on = layer.ColoredRectCanvasDetail();
    EXPECT_EQ(on.x, -64 + 100);
    EXPECT_EQ(on.y, 1 + 50);
    EXPECT_NEAR(on.width, 100, 1);
    EXPECT_NEAR(on.height, 100, 1);
    EXPECT_TRUE(CanvasPixel(layer, layer.img32, 40, 60) == c);
    EXPECT_TRUE(layer.IsEdited());
  }
}

// Every raster depth (16-bit too) with a mask: pixels scaled by area cover, the mask alike.
TEST(DizovLayerResample, EveryDepthWithMask) {
  for (kelm::TLayerType kind : kelm::layer_test::kRasterKinds) {
    SCOPED_TRACE(int(kind));
    Doc doc(256, 256);
    auto layer = MakeLayer(doc, kind);
    std::mt19937 rng{uint32_t(kind)};
    PaintLayer(*layer, NRECT(64, 64, 64, 64), rng, true);
    layer->CreateMask(kelm::CDizovLayerProp::OP_LAYER);
    layer->Mask()->image.PixelSet(10, 10, kelm::TBpp16{40000});
    layer->Resample(2, 2, true, nullptr);
    kelm::layer_raster::With(*layer, [&](auto& image, auto&, auto&) {
      EXPECT_EQ(Shown(CanvasPixel(*layer, image, 130, 130)), Shown(CanvasPixel(*layer, image, 250, 250)));
      EXPECT_NE(Shown(CanvasPixel(*layer, image, 130, 130)), 0u);
      EXPECT_EQ(Shown(CanvasPixel(*layer, image, 127, 130)), 0u);
      EXPECT_EQ(Shown(CanvasPixel(*layer, image, 256, 130)), 0u);
      EXPECT_EQ(layer->OfsX() % 128, 0);
    });
    const auto* m = layer->Mask();
    EXPECT_EQ(m->image.PixelGet(21 - m->OfsX(), 21 - m->OfsY()).v, 40000);
    EXPECT_EQ(m->image.PixelGet(22 - m->OfsX(), 21 - m->OfsY()).v, 0);
  }
  // Kinds without an image of their own size overlay and effect to the layer's size.
  Doc doc(300, 200);
  auto folder = MakeLayer(doc, kelm::LAYER_FOLDER);
  folder->Resample(0.5, 0.5, true, nullptr);
  EXPECT_EQ(folder->Effect().image32.Width(), 300);
  EXPECT_EQ(folder->Effect().image32.Height(), 200);
}

TEST(DizovLayerResample, TextAndVectorContent) {
  Doc doc(300, 200);
  auto text = MakeLayer(doc, kelm::LAYER_TEXT);
  text->Text().SetOffset(-7, 9);
  text->Resample(0.5, 0.5, true, nullptr);
  EXPECT_EQ(text->Text().OfsX(), -3);
  EXPECT_EQ(text->Text().OfsY(), 4);
  auto vec = MakeLayer(doc, kelm::LAYER_VECTOR);
  kelm::CDizovVector* v = vec->Vector().list.add(-1);
  v->core = &doc.core;
  v->SetRect(20, 20, 10, 10);
  vec->Resample(2, 2, true, nullptr);
  EXPECT_EQ(vec->img32.Width(), 600);
  EXPECT_EQ(v->rect.x, 40);
  vec->ResampleVector(0.5, 0.5, true, false);  // only selected: the new object is selected
  EXPECT_EQ(v->rect.x, 20);
}

// Quarter turns sample nearest and give the pixels of the plain quarter turns: the rotate-zoom
// kernel turns a positive angle to the left on the screen, a negative one to the right.
TEST(DizovLayerRotate, QuarterTurnsEqualThePlainTurns) {
  for (double angle : {kLayerResamplePi / 2, -kLayerResamplePi / 2}) {
    for (kelm::TLayerType kind : kelm::layer_test::kRasterKinds) {
      SCOPED_TRACE(testing::Message() << int(kind) << " " << angle);
      Doc doc(300, 200);
      auto layer = MakeLayer(doc, kind);
      std::mt19937 rng{9u + uint32_t(kind)};
      PaintLayer(*layer, NRECT(30, 20, 90, 70), rng, false);
      layer->Optimize();
      kelm::layer_raster::With(*layer, [&](auto& image, auto&, auto&) {
        using Tiled = std::remove_reference_t<decltype(image)>;
        Tiled want(&image), scratch;
        if (angle > 0) {
          kelm::RotLeftTile(want, scratch, nullptr);
        } else {
          kelm::RotRightTile(want, scratch, nullptr);
        }
        layer->Rotate(angle, kelm::PGF_Bicubic, nullptr);
        const NRECT a = image.ColoredRectDetail(), b = want.ColoredRectDetail();
        ASSERT_EQ(a.width, b.width);
        ASSERT_EQ(a.height, b.height);
        for (int y = 0; y < a.height; ++y)
          for (int x = 0; x < a.width; ++x)
            ASSERT_EQ(Shown(image.PixelGet(a.x + x, a.y + y)), Shown(want.PixelGet(b.x + x, b.y + y)))
                << x << "," << y;
        EXPECT_EQ(layer->OfsX() % 128, 0);
        EXPECT_EQ(layer->OfsY() % 128, 0);
      });
    }
  }
}

TEST(DizovLayerRotate, FilterAndGrowth) {
  struct Case {
    double angle;
    bool nearest;
  };
  const Case cases[] = {{kLayerResamplePi, true},
                        {-kLayerResamplePi, true},
                        {kLayerResamplePi / 2, true},
                        {-kLayerResamplePi / 2, true},
                        {kLayerResamplePi / 4, false}};
  for (const Case& k : cases) {
    Doc doc(300, 200);
    auto a = MakeLayer(doc, kelm::LAYER_32BPP);
    auto b = MakeLayer(doc, kelm::LAYER_32BPP);
    for (CDizovLayer* l : {a.get(), b.get()}) {
      std::mt19937 rng(4);
      PaintLayer(*l, NRECT(100, 50, 80, 60), rng, false);
    }
    a->Rotate(k.angle, kelm::PGF_Bicubic, nullptr);
    b->Rotate(k.angle, kelm::PGF_Nearest, nullptr);
    bool same = a->OfsX() == b->OfsX() && a->Width() == b->Width();
    for (int y = 0; same && y < a->img32.Height(); ++y)
      for (int x = 0; same && x < a->img32.Width(); ++x) same = a->img32.PixelGet(x, y) == b->img32.PixelGet(x, y);
    EXPECT_EQ(same, k.nearest) << k.angle;
  }
  // The turned bounding box plus 4 sizes overlay and effect: (300 + 200) / sqrt 2 + 4.
  Doc doc(300, 200);
  auto l = MakeLayer(doc, kelm::LAYER_8BPP);
  l->img8.PixelSet(150, 100, kelm::TBpp8{255});
  l->Rotate(kLayerResamplePi / 4, kelm::PGF_Bilinear, nullptr);
  EXPECT_EQ(l->Effect().image32.Width(), int(500 / std::sqrt(2.0) + 4));
  EXPECT_EQ(l->Effect().image32.Height(), int(500 / std::sqrt(2.0) + 4));
  // The centre stays on the canvas where it was.
  EXPECT_EQ(l->ColoredRectCanvasDetail().x / 4, 150 / 4);
}

TEST(DizovLayerRotate, TextAngleVectorAndMask) {
  struct Case {
    double rot, by, want;
  };
  const Case cases[] = {{3.0, -0.5, 3.5 - 2 * kLayerResamplePi},
                        {-3.0, 0.5, -3.5 + 2 * kLayerResamplePi},
                        {0.2, 0.1, 0.1},
                        {0, -20, 20 - 6 * kLayerResamplePi},
                        {1, kLayerResamplePi, 1 - kLayerResamplePi}};
  Doc doc(300, 200);
  for (const Case& k : cases) {
    auto text = MakeLayer(doc, kelm::LAYER_TEXT);
    text->Text().TB().rotRad = k.rot;
    text->Rotate(k.by, kelm::PGF_Nearest, nullptr);
    EXPECT_NEAR(text->Text().TB().rotRad, k.want, 1e-12) << k.rot << " by " << k.by;
    EXPECT_GE(text->Text().TB().rotRad, -kLayerResamplePi);
    EXPECT_LE(text->Text().TB().rotRad, kLayerResamplePi);
  }
  // A vector layer changes nothing, not even its mask.
  auto vec = MakeLayer(doc, kelm::LAYER_VECTOR);
  vec->CreateMask();
  vec->Mask()->image.PixelSet(5, 5, kelm::TBpp16{9});
  vec->Rotate(1.0, kelm::PGF_Nearest, nullptr);
  EXPECT_EQ(vec->Mask()->Width(), 300);
  EXPECT_EQ(vec->Mask()->image.PixelGet(5, 5).v, 9);
  // A pen layer turns only its mask.
  auto pen = MakeLayer(doc, kelm::LAYER_PEN);
  pen->CreateMask();
  pen->Mask()->image.PixelSet(5, 5, kelm::TBpp16{9});
  pen->Rotate(kLayerResamplePi, kelm::PGF_Nearest, nullptr);
  // The half turn about the centre, sampled as the rotate-zoom kernel does at pixel corners:
  // (5, 5) of 300 x 200 lands at (295, 195).
  const auto* m = pen->Mask();
  EXPECT_EQ(m->image.ColoredRectDetail(), NRECT(295 - m->OfsX(), 195 - m->OfsY(), 1, 1));
  EXPECT_EQ(m->OfsX() % 128, 0);
}

TEST(DizovLayerTrim, CropWorkedValueAndCounters) {
  for (kelm::TLayerType kind : kelm::layer_test::kRasterKinds) {
    SCOPED_TRACE(int(kind));
    Doc doc(400, 300);
    auto layer = MakeLayer(doc, kind);
    layer->MoveLayer(-1, -1);  // empty: canvas-sized at 0
    std::mt19937 rng(3);
    PaintLayer(*layer, NRECT(0, 0, 400, 300), rng, false);
    layer->MoveLayer(-10, -10);  // now at (-128, -128)
    ASSERT_EQ(layer->OfsX(), -128);
    kelm::layer_raster::With(*layer, [&](auto& image, auto&, auto&) {
      const auto former = CanvasPixel(*layer, image, 10, 20);
      const auto former2 = CanvasPixel(*layer, image, 309, 219);
      const unsigned long long m = layer->MaxTileEditCount();
      const NRECT r(10, 20, 300, 200);
      layer->Trim(&r, true);
      EXPECT_EQ(image.Width(), 300);
      EXPECT_EQ(image.Height(), 200);
      EXPECT_TRUE(layer->OfsOrigin());
      EXPECT_EQ(Shown(image.PixelGet(0, 0)), Shown(former));
      EXPECT_EQ(Shown(image.PixelGet(299, 199)), Shown(former2));
      for (int i = 0; i < image.Count(); ++i) EXPECT_EQ(image.Counter(i).count, m + 1) << i;
    });
  }
}

// Without crop the canvas shifts under layer and mask alike; nothing is lost.
TEST(DizovLayerTrim, ShiftKeepsEverything) {
  Doc doc(400, 300);
  auto layer = MakeLayer(doc, kelm::LAYER_16BPP);
  layer->img16.PixelSet(5, 5, kelm::TBpp16{1234});
  layer->CreateMask(kelm::CDizovLayerProp::OP_LAYER);
  layer->Prop().maskLinked = false;
  layer->Mask()->image.PixelSet(7, 7, kelm::TBpp16{99});
  const NRECT r(50, 60, 300, 200);
  layer->Trim(&r, false);
  EXPECT_EQ(CanvasPixel(*layer, layer->img16, 5 - 50, 5 - 60).v, 1234);
  EXPECT_EQ(layer->OfsX() % 128, 0);
  const auto* m = layer->Mask();
  EXPECT_EQ(m->image.PixelGet(7 - 50 - m->OfsX(), 7 - 60 - m->OfsY()).v, 99);

  auto text = MakeLayer(doc, kelm::LAYER_TEXT);
  text->Trim(&r, false);
  EXPECT_EQ(text->Text().OfsX(), -50);
  auto vec = MakeLayer(doc, kelm::LAYER_VECTOR);
  kelm::CDizovVector* v = vec->Vector().list.add(-1);
  v->core = &doc.core;
  v->SetRect(100, 100, 10, 10);
  vec->Trim(&r, false);
  EXPECT_EQ(v->rect.x, 50);
  EXPECT_EQ(vec->img32.Width(), 300);
  EXPECT_EQ(vec->Effect().image32.Width(), 300);
}

TEST(DizovLayerTrim, ThumbRectTruncates) {
  EXPECT_EQ(kelm::ThumbRect(NRECT(10, 15, 99, 101), 0.5), NRECT(5, 7, 49, 50));
  EXPECT_EQ(kelm::ThumbRect(NRECT(-3, 3, 3, 3), 0.5), NRECT(-1, 1, 1, 1));
}

}  // namespace

namespace {

// The tile-parallel area cover gives the serial bits at every thread limit.
TEST(DizovLayerResampleThreads, IdenticalAtEveryThreadLimit) {
  std::unique_ptr<CDizovLayer> got[3];
  std::unique_ptr<Doc> docs[3];
  const int limits[3] = {1, 2, 16};
  for (int i = 0; i < 3; ++i) {
    docs[i] = std::make_unique<Doc>(600, 400);
    got[i] = MakeLayer(*docs[i], kelm::LAYER_32BPP);
    std::mt19937 rng(21);
    PaintLayer(*got[i], NRECT(10, 10, 580, 380), rng, false);
    kelm::testing_threads::ThreadLimit limit(limits[i]);
    got[i]->Resample(0.37, 0.61, true, nullptr);
  }
  kelm::layer_test::ExpectSamePixels(got[1]->img32, got[0]->img32, "2 threads");
  kelm::layer_test::ExpectSamePixels(got[2]->img32, got[0]->img32, "16 threads");
}

}  // namespace
