// The steps that reach into layers' pixels: burning in a mask and cutting copied layers to the
// selection.
#include "dizov/model/select.h"
#include "engine_fixture.h"

namespace kelm::engine_test {
namespace {

TBpp32 Opaque(uint32_t v) { return TBpp32::FromValue(0xFF000000u | v); }

void PaintAll(CDizovLayer* l) {
  for (int y = 0; y < l->img32.Height(); ++y)
    for (int x = 0; x < l->img32.Width(); ++x) l->img32.PixelSet(x, y, Opaque(uint32_t(x * 3 + y * 1000)));
  l->OnUpdate();
}

TEST(EngineLayerPixels, ApplyingTheMaskBurnsItIn) {
  Doc d(200, 100);
  d.Build({{LAYER_32BPP}});
  PaintAll(d.L(0));
  d.engine.AddLayerLM();
  d.L(0)->Mask()->image.PixelSet(5, 5, TBpp16{65535});
  d.engine.ApplyLayerLM();
  EXPECT_FALSE(d.L(0)->HasMask());
  EXPECT_EQ(d.L(0)->img32.PixelGet(5, 5).a, 0);
  EXPECT_EQ(d.L(0)->img32.PixelGet(6, 5).a, 255);
  EXPECT_TRUE(d.engine.copyLM.ColoredRect().IsNull());
}

TEST(EngineLayerPixels, CopiedLayersAreCutToTheSelection) {
  Doc d(200, 100);
  d.Build({{LAYER_32BPP}, {LAYER_32BPP}});
  PaintAll(d.L(0));
  PaintAll(d.L(1));
  d.engine.AddSelected({0});
  CDizovSelect* s = d.engine.CurrentSelect();
  for (int y = 5; y < 15; ++y)
    for (int x = 5; x < 15; ++x) s->mask.PixelSet(x, y, TBpp8{255});
  CDizovEngine part(d.param);
  part.CopySelected(d.engine);
  ASSERT_EQ(part.LayerNum(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(part.LayerAt(i)->img32.PixelGet(7, 7), d.L(i)->img32.PixelGet(7, 7));
    EXPECT_EQ(part.LayerAt(i)->img32.PixelGet(20, 7).a, 0);
  }
}

}  // namespace
}  // namespace kelm::engine_test
