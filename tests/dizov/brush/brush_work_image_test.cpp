// Full strength through the stroke work image: 32-bit pixels are widened into the 64-bit work
// image by 256 (alpha 255 becomes 65280), and nothing is lost on the way: an opaque stroke at
// full pressure ends at full alpha and full colour, and a layer saved into the work image and
// written back unchanged is the layer it was.
#include <gtest/gtest.h>

#include <vector>

#include "tests/dizov/brush/brush_stroke_test_util.h"

namespace kelm {
namespace {

using stroke_test::StrokeRig;

constexpr TBpp32 kWorkFore{40, 110, 220, 255};  // B, G, R, A

// The pixel a full-strength stroke leaves, per layer kind: the colour itself (widened by 257
// on 64-bit layers), or the colour's full density on 8-bit layers.
uint64_t WorkFull(int kind) {
  switch (kind) {
    case 5: return Bpp64(kWorkFore).Value();
    case 4: return kWorkFore.Value();
    default: return 255;  // black: full density
  }
}

TEST(DizovBrushWorkImage, FullPressureStrokeEndsAtFullStrength) {
  struct Case {
    const char* name;
    int kind;
    TBrushType type;
  };
  // Watercolour through the 64-bit work image on the colour kinds (on 8-bit layers it picks up
  // the empty layer's zero density by design).
  const Case cases[] = {
      {"pen 8", 2, BRUSH_PEN},         {"pen 32", 4, BRUSH_PEN},
      {"pen 64", 5, BRUSH_PEN},        {"watercolour 32", 4, BRUSH_WC},
      {"watercolour 64", 5, BRUSH_WC}, {"unified 8", 2, BRUSH_UNIFIED},
      {"unified 32", 4, BRUSH_UNIFIED}, {"unified 64", 5, BRUSH_UNIFIED},
  };
  for (const Case& c : cases) {
    StrokeRig rig(160, 100, c.kind);
    // Onto an empty layer: nothing under the stroke to mix with.
    rig.l8.Clear(), rig.c8.Clear(), rig.l32.Clear(), rig.c32.Clear(), rig.l64.Clear(), rig.c64.Clear();
    rig.Type(c.type, 24);
    rig.info.opacity = 1.0;
    rig.update.opacity = 1.0;
    rig.update.colorFore = c.kind == 2 ? TBpp32{0, 0, 0, 255} : kWorkFore;
    rig.info.property.value[1] = 100;  // watercolour: nothing of the layer mixed in
    rig.Line(20, 50, 140, 50, 7);
    for (CStrokePoint& p : rig.stroke.points) p.pressure = 1.0;
    ASSERT_TRUE(rig.Whole()) << c.name;
    const std::vector<uint64_t> layer = rig.Layer();
    int full = 0;
    for (int x = 50; x < 110; ++x) full += layer[size_t(50 * 160 + x)] == WorkFull(c.kind);
    EXPECT_EQ(full, 60) << c.name << ": " << std::hex << layer[size_t(50 * 160 + 80)];
  }
}

// The 32-bit layer saved into the work image (every alpha and channel value, 255 included) and
// written back by the compositor of a brush that copies the work image: unchanged.
TEST(DizovBrushWorkImage, SavedLayerWrittenBackUnchanged) {
  StrokeRig rig(256, 256, 4);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      rig.l32.PixelSet(x, y, TBpp32{uint8_t(x), uint8_t(y), uint8_t(x ^ y), uint8_t(255 - (x + y) % 256)});
    }
  }
  const NRECT all(0, 0, 256, 256);
  rig.c32.Copy(rig.l32, &all);
  const std::vector<uint64_t> before = rig.Layer();
  rig.Type(BRUSH_FINGER, 10);
  rig.brush.ResizeStrokeDirty(256, 256, 128);
  rig.brush.AddDirtyDensity32(&all);
  // Widened by 256: alpha 255 is 65280 in the work image.
  EXPECT_EQ(rig.density.densU64[0].PixelGet(0, 0).a, 255 * 256);
  const TBpp32 p = rig.l32.PixelGet(7, 9);
  const TBpp64 wide{uint16_t(p.b * 256), uint16_t(p.g * 256), uint16_t(p.r * 256), uint16_t(p.a * 256)};
  EXPECT_EQ(rig.density.densU64[0].PixelGet(7, 9).Value(), wide.Value());
  rig.brush.UpdateBlt32(&rig.info, &rig.update, all);
  EXPECT_TRUE(rig.Layer() == before);
}

}  // namespace
}  // namespace kelm
