// Strokes of every renderer on every layer depth leave the same layer whatever fresh image memory
// holds (tests/support/fresh_pattern.h): the stroke work images, the save buffers and the
// particle and roller tips never hand unwritten pixels to the layer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kelm/base/random.h"
#include "kelm/image/img_8.h"
#include "tests/dizov/brush/brush_mixing_test_util.h"
#include "tests/dizov/brush/brush_stroke_test_util.h"
#include "tests/support/fresh_pattern.h"

namespace kelm {
namespace {

using stroke_test::StrokeRig;

// Renderers of the table below that change the layer at least, whatever its depth (11 to 19 do).
constexpr int kFreshDrawing = 10;

// One stroke drawn as it arrives and closed whole, everything built inside the scenario (the
// tips' derived images too): the layer afterwards, and whether the stroke changed it.
std::pair<std::vector<uint64_t>, bool> FreshStrokeLayer(int kind, TBrushType type, double size) {
  NRandSeed(31);
  // Odd tip sizes: their scaled and rotated copies fall between whole pixels.
  auto tips = mixing_test::Tips({TBpp32{0, 0, 200, 255}, TBpp32{30, 160, 0, 255}}, 13, 11);
  CImage8 tone(9, 7);
  for (int y = 0; y < tone.Height(); ++y) {
    for (int x = 0; x < tone.Width(); ++x) tone.PixelSet(x, y, TBpp8{uint8_t((x * 40 + y * 17) & 255)});
  }
  // Away from the tile grid, with a layer offset, so edge cells and clipped dabs occur.
  StrokeRig rig(301, 203, kind, 3, 2);
  mixing_test::UseTips(rig.info, tips.get());
  rig.Type(type, size);
  rig.brush.SetSeed(7);
  rig.brush.SetStampPattern(nullptr, &tone, nullptr);
  rig.update.colorFore = TBpp32{40, 90, 220, 255};
  rig.update.colorBG = TBpp32{250, 240, 10, 255};
  rig.update.opacity = 0.8;
  rig.Line(20, 30, 290, 190, 7);
  rig.PointByPoint();
  rig.Whole();
  return {rig.Layer(), rig.Layer() != rig.Copy()};
}

TEST(DizovBrushFreshPattern, StrokesOfEveryRendererOnEveryDepth) {
  struct Case {
    TBrushType type;
    double size;
  };
  const Case cases[] = {
      {BRUSH_PEN, 17},         {BRUSH_AIR, 23},     {BRUSH_WC, 19},
      {BRUSH_ERASE, 15},       {BRUSH_DOT_AA, 9},   {BRUSH_EDGE, 21},
      {BRUSH_EDGE2, 21},       {BRUSH_BLUR, 19},    {BRUSH_FINGER, 17},
      {BRUSH_MIX, 17},         {BRUSH_BITMAP, 25},  {BRUSH_BITMAP_WC, 25},
      {BRUSH_SCATTER, 27},     {BRUSH_SCATTER_WC, 27}, {BRUSH_SCATTER_MIX, 27},
      {BRUSH_STAMP, 15},       {BRUSH_PATTERN, 15}, {BRUSH_ROLLER, 21},
      {BRUSH_UNIFIED, 19},
  };
  for (int kind = 1; kind <= 5; ++kind) {
    int changed = 0;
    for (const Case& c : cases) {
      const std::string what = "brush type " + std::to_string(int(c.type)) + " on layer kind " +
                               std::to_string(kind);
      changed += fresh_pattern::SameUnderEveryPattern(
                     [&] { return FreshStrokeLayer(kind, c.type, c.size); }, what)
                     .second;
    }
    // The comparison means something only where strokes draw.
    EXPECT_GE(changed, kFreshDrawing) << "layer kind " << kind;
  }
}

}  // namespace
}  // namespace kelm
