// The texture fill of the active layer: the whole layer or the selection covered, the pattern at
// the same canvas positions on a moved layer, the patterns painted in order, one step that undo
// and redo replay, and the layers and states it leaves alone.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dizov/command/layer_texture.h"
#include "dizov/model/layer_mask.h"
#include "dizov/model/select.h"
#include "kelm/filter/texture_fill.h"
#include "tests/dizov/command/panel_doc.h"

namespace kelm {
namespace {

using panel_test::PanelDoc;
using panel_test::PanelState;
using panel_test::TakePanels;
namespace cmd = command;
using TexTile32 = CImageTile<CImage32, 128>;
using TexTile8 = CImageTile<CImage8, 128>;

// A 5 x 3 pattern of distinct opaque colours.
void TexturePattern(TexTile32& p) {
  p.Resize(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) p.PixelSet(x, y, TBpp32{uint8_t(40 * x), uint8_t(80 * y), 7, 255});
}

TEST(LayerTexture, CoversTheWholeLayerAtCanvasPositions) {
  TexTile32 pattern;
  TexturePattern(pattern);
  for (double angle : {0.0, 0.4}) {
    std::vector<uint32_t> results[2];
    for (int moved = 0; moved < 2; ++moved) {
      SCOPED_TRACE(std::to_string(angle) + (moved ? " moved" : ""));
      PanelDoc d(90, 60, {{LAYER_32BPP}});
      CDizovLayer& l = *d.Active();
      if (moved) {
        l.SetOffset(-13, -7);
        l.Resize(120, 80);
      }
      CFilterTextureInfo info;
      info.angle = angle;
      info.zoom = 1.5;
      const PanelState before = TakePanels(*d.e);
      cmd::EventFillTexture(d.ev, &pattern, nullptr, nullptr, &info);
      ASSERT_EQ(d.Steps(), 1);
      EXPECT_EQ(d.LastCaption(), "Fill (Texture)");
      EXPECT_EQ(info.ofsX, l.OfsX());
      results[moved] = panel_test::CanvasPixels32(l, 90, 60);
      for (uint32_t v : results[moved]) ASSERT_EQ(v >> 24, 255u);
      const PanelState after = TakePanels(*d.e);
      d.UndoStep();
      EXPECT_TRUE(TakePanels(*d.e) == before);
      d.RedoStep();
      EXPECT_TRUE(TakePanels(*d.e) == after);
    }
    EXPECT_EQ(results[0], results[1]);
  }
}

// Unzoomed and unturned, canvas pixel (x, y) shows pattern pixel ((x + 2) mod 5, (y + 1) mod 3):
// the pattern's centre (2.5, 1.5) truncated lands on the canvas origin. The selection's weight is
// the opacity: over a transparent layer the pattern's colour with alpha div255(255 w) = w.
TEST(LayerTexture, OnlyTheSelectionIsPaintedAtItsWeight) {
  struct Band {
    int x0, x1;
    uint8_t weight;
  };
  const Band bands[] = {{10, 17, 255}, {17, 24, 128}, {24, 28, 1}, {28, 30, 254}};
  TexTile32 pattern;
  TexturePattern(pattern);
  PanelDoc d(60, 40, {{LAYER_32BPP}});
  TexTile8& sel = d.e->CurrentSelect()->mask;
  for (const Band& b : bands)
    for (int y = 5; y < 15; ++y)
      for (int x = b.x0; x < b.x1; ++x) sel.PixelSet(x, y, TBpp8{b.weight});
  CFilterTextureInfo info;
  cmd::EventFillTexture(d.ev, &pattern, nullptr, nullptr, &info);
  ASSERT_EQ(d.Steps(), 1);
  CDizovLayer& l = *d.Active();
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 60; ++x) {
      uint32_t want = 0;
      for (const Band& b : bands) {
        if (y >= 5 && y < 15 && x >= b.x0 && x < b.x1) {
          TBpp32 c = pattern.PixelGet((x + 2) % 5, (y + 1) % 3);
          c.a = b.weight;
          want = c.Value();
        }
      }
      ASSERT_EQ(l.img32.PixelGet(x, y).Value(), want) << x << "," << y;
    }
  }
}

// The colour pattern first, then the density pattern over it where that one has ink.
TEST(LayerTexture, PatternsPaintInOrder) {
  TexTile32 pattern;
  TexturePattern(pattern);
  TexTile8 ink;
  ink.Resize(5, 3);
  for (int x = 0; x < 5; ++x) ink.PixelSet(x, 0, TBpp8{255});
  PanelDoc d(40, 30, {{LAYER_32BPP}});
  CFilterTextureInfo info;
  cmd::EventFillTexture(d.ev, &pattern, &ink, nullptr, &info);
  ASSERT_EQ(d.Steps(), 1);
  CDizovLayer& l = *d.Active();
  // Pattern row 0 lies on canvas rows 2, 5, ...: the ink's rows.
  EXPECT_NE(l.img32.PixelGet(4, 2).Value(), pattern.PixelGet(1, 0).Value());
  EXPECT_EQ(l.img32.PixelGet(4, 3).Value(), pattern.PixelGet(1, 1).Value());
}

struct TextureCase {
  std::string what;
  TLayerType kind;
  std::function<void(PanelDoc&)> setup;
  bool paints;
};

TEST(LayerTexture, LayersAndStates) {
  const TextureCase cases[] = {
      {"density layer", LAYER_8BPP, nullptr, true},
      {"1-bit layer", LAYER_1BPP, nullptr, true},
      {"the mask being edited does not take it", LAYER_32BPP, [](PanelDoc& d) { d.Active()->CreateMask(); }, true},
      {"64-bit layer", LAYER_64BPP, nullptr, false},
      {"16-bit layer", LAYER_16BPP, nullptr, false},
      {"vector layer", LAYER_VECTOR, nullptr, false},
      {"hidden layer", LAYER_32BPP, [](PanelDoc& d) { d.Active()->SetVisible(false); }, false},
      {"locked layer", LAYER_32BPP, [](PanelDoc& d) { d.Active()->SetLocked(true); }, false},
      {"busy context", LAYER_32BPP, [](PanelDoc& d) { d.ev->busy = true; }, false},
  };
  TexTile8 ink;
  ink.Resize(2, 2);
  ink.PixelSet(0, 0, TBpp8{255});
  for (const TextureCase& c : cases) {
    SCOPED_TRACE(c.what);
    PanelDoc d(50, 40, {{c.kind}});
    if (c.setup) c.setup(d);
    const PanelState before = TakePanels(*d.e);
    CFilterTextureInfo info;
    cmd::EventFillTexture(d.ev, nullptr, &ink, nullptr, &info);
    EXPECT_EQ(d.Steps(), c.paints ? 1 : 0);
    EXPECT_EQ(TakePanels(*d.e) == before, !c.paints);
    if (c.paints && d.Active()->Mask() != nullptr) {
      EXPECT_EQ(d.Active()->Mask()->image.ColoredRect(), NRECT());
    }
  }
}

}  // namespace
}  // namespace kelm
