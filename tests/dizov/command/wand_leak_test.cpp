// CDizovWandLeak: the canvas density at exact colour match with the selection as walls, the
// layer density in layer coordinates with the wand tolerance (materials counted on 32-bit
// layers only), and the gap-closing wand fills.
#include <gtest/gtest.h>

#include <cmath>

#include "dizov/command/dizov_wand_leak.h"
#include "dizov/model/layer_mask.h"
#include "dizov/model/layer_overlay.h"
#include "dizov/model/select.h"
#include "tests/dizov/command/command_doc.h"

namespace kelm {
namespace {

using namespace command_test;

constexpr int kWandLeakW = 300, kWandLeakH = 200;

// Density 0 means the pixel matches the seed and 255 means a wall. The wand tolerance of 100 would
// let a one-step difference through, so 255 at (40, 40) shows that the control's value isn't used.
TEST(WandCanvasDensity, ExactMatchWhateverTheWandToleranceAndTheSelectionAsWalls) {
  CommandDoc d(kWandLeakW, kWandLeakH, {{LAYER_32BPP}});
  d.Control().selectWandTole = 100;
  Paint(d.L(0)->img32, NRECT(0, 0, kWandLeakW, kWandLeakH), C32(0xFF808080u));
  d.L(0)->img32.PixelSet(40, 40, C32(0xFF808081u));  // one step off the seed colour
  T8& sel = d.engine.CurrentSelect()->mask;
  sel.PixelSet(60, 60, TBpp8{255});
  // A partly selected pixel over matching colour: its mask value comes through as density 100 and
  // isn't raised to 255.
  sel.PixelSet(61, 60, TBpp8{100});
  struct Case {
    bool selectionRef;
    int at40, at60, at61;
  };
  for (const Case& c : {Case{false, 255, 0, 0}, Case{true, 255, 255, 100}}) {
    SCOPED_TRACE(c.selectionRef);
    T8 density;
    density.Resize(kWandLeakW, kWandLeakH);
    CDizovWandLeak::GetCanvasDensity(&d.engine, density, 10, 10, c.selectionRef);
    EXPECT_EQ(density.PixelGet(40, 40).v, c.at40);
    EXPECT_EQ(density.PixelGet(60, 60).v, c.at60);
    EXPECT_EQ(density.PixelGet(61, 60).v, c.at61);
    EXPECT_EQ(density.PixelGet(200, 100).v, 0);
    EXPECT_EQ(density.Tile(2, 1), nullptr) << "optimised: uniform tiles are flat";
  }
}

// The seed is (5, 5) on the plain area. On the 8-bit layer the pixel is 5 off: tolerance 5 still
// matches and tolerance 4 doesn't, so the limit itself is included.
TEST(WandLayerDensity, LayerCoordinatesTheWandToleranceAndMaterialsOn32BitsOnly) {
  struct Case {
    TLayerType kind;
    int tolerance;
    int nearSeed;  // density at the pixel 5 values off in each channel
    int material;  // density under the material
  };
  const Case cases[] = {
      {LAYER_32BPP, 2, 255, 255}, {LAYER_32BPP, 5, 0, 255},
      {LAYER_64BPP, 2, 255, 0},   {LAYER_8BPP, 5, 0, 0},
      {LAYER_8BPP, 4, 255, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.kind) << " tol " << c.tolerance);
    CommandDoc d(kWandLeakW, kWandLeakH, {{c.kind}});
    CDizovLayer* l = d.Active();
    // The offset makes canvas and layer coordinates differ: canvas (200, 150) becomes layer (72,
    // 22). With no offset, a mix-up of the two would go unnoticed.
    l->SetOffset(128, 128);
    if (c.kind == LAYER_32BPP) {
      Paint(l->img32, NRECT(0, 0, kWandLeakW, kWandLeakH), C32(0xFF808080u));
      l->img32.PixelSet(20, 20, C32(0xFF858585u));  // 15 off in the colour sum
    } else if (c.kind == LAYER_64BPP) {
      Paint(l->img64, NRECT(0, 0, kWandLeakW, kWandLeakH), Bpp64(C32(0xFF808080u)));
      l->img64.PixelSet(20, 20, Bpp64(C32(0xFF858585u)));
    } else {
      Paint(l->img8, NRECT(0, 0, kWandLeakW, kWandLeakH), TBpp8{100});
      l->img8.PixelSet(20, 20, TBpp8{105});
    }
    // A material with an opaque black pixel at canvas (200, 150), layer (72, 22).
    CImage32 picture;
    picture.Resize(4, 4);
    picture.Fill(TBpp32{});
    // The transparent picture only makes the overlay exist. The pixel that counts is written
    // straight into the overlay's image afterwards, once that has been resized to the canvas size.
    l->Overlay().AddImg(picture, CDizovLayerOverlayProp{}, false);
    l->Overlay().image.Resize(kWandLeakW, kWandLeakH);
    l->Overlay().image.PixelSet(200, 150, C32(0xFF000000u));
    ASSERT_TRUE(l->Overlay().Exists());
    T8 density;
    density.Resize(l->Width(), l->Height());
    CDizovWandLeak::GetLayerDensity(l, density, 5, 5, c.tolerance);
    EXPECT_EQ(density.PixelGet(20, 20).v, c.nearSeed);
    EXPECT_EQ(density.PixelGet(72, 22).v, c.material);
    // The seed's plain neighbour must read 0 in each case, so a density filled with 255 throughout
    // can't pass.
    EXPECT_EQ(density.PixelGet(6, 5).v, 0);
  }
}

TEST(WandFill, GapClosingOnTheCanvasAndOnTheLayer) {
  // A black ring with a 3-pixel gap, in the only layer.
  for (const int gap : {0, 4}) {
    SCOPED_TRACE(gap);
    CommandDoc d(kWandLeakW, kWandLeakH, {{LAYER_32BPP}});
    d.Control().selectWandLeak = gap;
    Paint(d.L(0)->img32, NRECT(0, 0, kWandLeakW, kWandLeakH), C32(0xFFFFFFFFu));
    for (int y = 0; y < kWandLeakH; ++y) {
      for (int x = 0; x < kWandLeakW; ++x) {
        // Pixels less than 1 away from a circle of radius 50 around (100, 100) are black. The next
        // condition spares rows 99 to 101 on the right half, so (150, 100), at distance 50, stays
        // white and opens the ring.
        const bool ring = std::abs(std::hypot(x - 100, y - 100) - 50) < 1.0;
        if (ring && !(x > 100 && std::abs(y - 100) <= 1)) {
          d.L(0)->img32.PixelSet(x, y, C32(0xFF000000u));
        }
      }
    }
    T8 canvas;
    canvas.Resize(kWandLeakW, kWandLeakH);
    EXPECT_EQ(CDizovWandLeak::GetCanvas(&d.ev, 100, 100, canvas, false), gap > 0);
    T8 layer;
    layer.Resize(kWandLeakW, kWandLeakH);
    EXPECT_EQ(CDizovWandLeak::GetLayer(&d.ev, 100, 100, d.L(0), nullptr, layer), gap > 0);
    // Both regions must agree at three points: the seed inside the ring, (200, 100) straight out
    // through the gap, where a leaking fill would arrive, and a far corner.
    for (const T8* region : {&canvas, &layer}) {
      EXPECT_EQ(region->PixelGet(100, 100).v, gap > 0 ? 255 : 0);
      EXPECT_EQ(region->PixelGet(200, 100).v, 0) << "the gap is closed";
      EXPECT_EQ(region->PixelGet(5, 5).v, 0);
    }
  }
}

}  // namespace
}  // namespace kelm
