// CDizovBucketLeak::GetLayerDensity: the layer's pixels judged in canvas coordinates, moved by
// whole tiles when the layer is offset; materials composited into 32-bit layers only; the 1-bit
// rule without tolerance; the mask's 16-bit values while the mask is edited (also the wand's).
#include <gtest/gtest.h>

#include "dizov/command/dizov_wand_leak.h"
#include "dizov/model/layer_mask.h"
#include "dizov/model/layer_overlay.h"
#include "kelm/fill/dizov_bucket_leak.h"
#include "kelm/image/pixel_convert.h"
#include "tests/dizov/command/command_doc.h"

namespace kelm {
namespace {

using namespace command_test;

constexpr int kLayerDensityW = 300, kLayerDensityH = 200;

TEST(BucketLayerDensity, DepthsOffsetsAndMaterials) {
  struct Case {
    const char* what;
    TLayerType kind;
    bool offset;     // the layer at (128, 128)
    int tolerance;
    int offSeed;     // density at the painted pixel 5 off in each channel (layer (20, 20))
    int material;    // density under the material, canvas (200, 150)
  };
  const Case cases[] = {
      {"32, aligned", LAYER_32BPP, false, 5, 0, 255},
      {"32, aligned, tolerance 2", LAYER_32BPP, false, 2, 255, 255},
      {"32, offset", LAYER_32BPP, true, 5, 0, 255},
      {"64: no materials", LAYER_64BPP, false, 5, 255, 0},
      {"64, offset", LAYER_64BPP, true, 2, 255, 0},
      {"8", LAYER_8BPP, false, 5, 0, 0},
      {"8, offset, tolerance 4", LAYER_8BPP, true, 4, 255, 0},
      {"1 ignores the tolerance", LAYER_1BPP, false, 200, 255, 0},
      {"1, offset", LAYER_1BPP, true, 200, 255, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CommandDoc d(kLayerDensityW, kLayerDensityH, {{c.kind}});
    CDizovLayer* l = d.Active();
    const NRECT all(0, 0, kLayerDensityW, kLayerDensityH);
    if (c.kind == LAYER_32BPP) {
      Paint(l->img32, all, C32(0xFF808080u));
      l->img32.PixelSet(20, 20, C32(0xFF858585u));
    } else if (c.kind == LAYER_64BPP) {
      Paint(l->img64, all, Bpp64(C32(0xFF808080u)));
      l->img64.PixelSet(20, 20, Bpp64(C32(0xFF858585u)));
    } else if (c.kind == LAYER_8BPP) {
      Paint(l->img8, all, TBpp8{100});
      l->img8.PixelSet(20, 20, TBpp8{105});
    } else {
      Paint(l->img1, all, TBpp1{1});
      l->img1.PixelSet(20, 20, TBpp1{0});
    }
    CImage32 picture;
    picture.Resize(4, 4);
    picture.Fill(TBpp32{});
    l->Overlay().AddImg(picture, CDizovLayerOverlayProp{}, false);
    l->Overlay().image.Resize(kLayerDensityW, kLayerDensityH);
    l->Overlay().image.PixelSet(200, 150, C32(0xFF000000u));
    const int o = c.offset ? 128 : 0;
    l->SetOffset(o, o);
    T8 density;
    density.Resize(kLayerDensityW, kLayerDensityH);
    CDizovBucketLeak::GetLayerDensity(l, density, o + 5, o + 5, c.tolerance);
    EXPECT_EQ(density.PixelGet(o + 20, o + 20).v, c.offSeed);
    EXPECT_EQ(density.PixelGet(o + 21, o + 20).v, 0);
    EXPECT_EQ(density.PixelGet(200, 150).v, c.material);
    if (c.offset) {
      EXPECT_EQ(density.PixelGet(100, 100).v, 255)
          << "left of the moved layer: nothing, which breaks from the painted seed";
    }
  }
}

// The bucket's density (canvas-sized) and the wand's (in layer coordinates) alike.
TEST(BucketLayerDensity, TheEditedMaskIsJudgedBy256PerToleranceStep) {
  using TDensity = void (*)(CDizovLayer*, T8&, int, int, int);
  for (const TDensity density : {TDensity(&CDizovBucketLeak::GetLayerDensity),
                                 TDensity(&CDizovWandLeak::GetLayerDensity)}) {
    CommandDoc d(kLayerDensityW, kLayerDensityH, {{LAYER_32BPP}});
    CDizovLayer* l = d.Active();
    l->CreateMask();
    Paint(l->Mask()->image, NRECT(0, 0, kLayerDensityW, kLayerDensityH), TBpp16{30000});
    l->Mask()->image.PixelSet(50, 50, TBpp16{30256});
    l->Mask()->image.PixelSet(51, 50, TBpp16{30257});
    Paint(l->img32, NRECT(0, 0, 100, 100), C32(0xFF000000u));  // not looked at
    T8 out;
    out.Resize(kLayerDensityW, kLayerDensityH);
    density(l, out, 5, 5, 1);
    EXPECT_EQ(out.PixelGet(50, 50).v, 0);
    EXPECT_EQ(out.PixelGet(51, 50).v, 255);
    EXPECT_EQ(out.PixelGet(20, 20).v, 0);
  }
}

}  // namespace
}  // namespace kelm
