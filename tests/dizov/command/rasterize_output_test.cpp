// Rasterize for output: the result's size and where the composite lies in it for the canvas, the
// selection's box, crop marks and page sizes; the depths; the source left as it was.
#include <gtest/gtest.h>

#include <string>

#include "dizov/command/rasterize_output.h"
#include "dizov/model/comic_guide.h"
#include "dizov/model/select.h"
#include "tests/dizov/command/panel_doc.h"

namespace kelm {
namespace {

using panel_test::PanelDoc;
using panel_test::PanelState;
using panel_test::TakePanels;
namespace cmd = command;

// The channels are listed blue, green, red, alpha, so this is opaque red.
constexpr TBpp32 kRasterRed{0, 0, 255, 255};

// A 60 x 40 document at the given resolution on white, its layer red at (10, 12).
struct RasterDoc : PanelDoc {
  // The resolution matters because the frame sizes are in centimetres: the same guide gives
  // different pixel counts at 72 and 600 dpi.
  explicit RasterDoc(int dpi = 72) : PanelDoc(60, 40, {{LAYER_32BPP}}, dpi) {
    e->SetDpi(dpi);
    // With the checkerboard off and an opaque white background, a pixel next to the red one must
    // read 0xFFFFFFFF.
    e->checkerBG = false;
    e->bgColor = TBpp32{255, 255, 255, 255};
    Active()->img32.PixelSet(10, 12, kRasterRed);
    // The pixel was written straight into the image, so the layer is notified before anything is
    // composited.
    Active()->OnUpdate();
  }
};

// The landing point is negative when the frame is smaller than the canvas: a 30 pixel frame around
// 60 pixels gives (30 - 60) / 2 = -15.
struct RasterCase {
  std::string what;
  int dpi;
  int frame;
  bool spread;
  int width, height;  // of the 32-bit result
  int x, y;           // where canvas pixel (0, 0) lands
};

TEST(RasterizeOutput, CanvasAndFrames) {
  const RasterCase cases[] = {
      {"the canvas", 72, cmd::RASTERIZE_FRAME_NONE, false, 60, 40, 0, 0},
      // 2 cm at 600 dpi are 472.44 pixels.
      {"crop marks", 600, cmd::RASTERIZE_FRAME_CROP_MARKS, false, 60 + 944, 40 + 944, 472, 472},
      // 1 cm at 254 dpi is 100 pixels, 0.5 cm 50: the canvas centred, halves truncated.
      {"the outer page", 254, cmd::RASTERIZE_FRAME_OUTER, false, 100, 50, 20, 5},
      {"the inner page cuts the canvas off", 254, cmd::RASTERIZE_FRAME_INNER, false, 30, 20, -15, -10},
      {"a spread keeps the canvas", 254, cmd::RASTERIZE_FRAME_OUTER, true, 60, 40, 0, 0},
  };
  for (const RasterCase& c : cases) {
    SCOPED_TRACE(c.what);
    RasterDoc d(c.dpi);
    CDizovComicGuide& g = d.e->comicGuide;
    // The guide is filled in for each case, so the canvas and crop mark rows also show that its
    // sizes have no effect there.
    g.outerWidth = 1.0, g.outerHeight = 0.5, g.innerWidth = 0.3, g.innerHeight = 0.2;
    g.outerWidthUnit = g.outerHeightUnit = g.innerWidthUnit = g.innerHeightUnit = CDizovComicGuide::UNIT_CM;
    g.spread = c.spread;
    const PanelState before = TakePanels(*d.e);
    cmd::CRasterizeInfo info;
    info.frame = c.frame;
    cmd::EventRasterize(d.ev, &info);
    EXPECT_EQ(std::make_pair(info.image32.Width(), info.image32.Height()), std::make_pair(c.width, c.height));
    // The red pixel moves with the canvas: on the outer page (10, 12) lands at (30, 17). On the
    // inner page it would be at (-5, 2), outside the result, so only the size is checked.
    const int rx = c.x + 10, ry = c.y + 12;
    if (rx >= 0 && ry >= 0 && rx < c.width && ry < c.height) {
      EXPECT_EQ(info.image32.PixelGet(rx, ry).Value(), kRasterRed.Value());
      EXPECT_EQ(info.image32.PixelGet(rx + 1, ry).Value(), 0xFFFFFFFFu);
    }
    EXPECT_EQ(d.Steps(), 0);
    // Rasterizing writes to the info alone: no undo step, and the same snapshot and geometry as
    // before.
    EXPECT_TRUE(TakePanels(*d.e) == before);
  }
}

TEST(RasterizeOutput, SelectionBox) {
  RasterDoc d;
  CDizovSelect* s = d.e->CurrentSelect();
  // The row spans x 8 to 19 at y 12 and the single pixel below stretches the box to y 15, giving
  // 12 x 4 with its origin at (8, 12).
  for (int x = 8; x < 20; ++x) s->mask.PixelSet(x, 12, TBpp8{255});
  s->mask.PixelSet(8, 15, TBpp8{255});
  cmd::CRasterizeInfo info;
  info.frame = cmd::RASTERIZE_FRAME_CROP_MARKS;  // not applied to a box
  cmd::EventRasterize(d.ev, &info);
  ASSERT_EQ(std::make_pair(info.image32.Width(), info.image32.Height()), std::make_pair(12, 4));
  EXPECT_EQ(info.image32.PixelGet(2, 0).Value(), kRasterRed.Value());
  EXPECT_EQ(info.image32.PixelGet(3, 0).Value(), 0xFFFFFFFFu);
  // This is canvas (11, 13), inside the box but not selected, so it stays transparent instead of
  // taking the white background.
  EXPECT_EQ(info.image32.PixelGet(3, 1).a, 0);
  EXPECT_EQ(info.image32.PixelGet(0, 3).Value(), 0xFFFFFFFFu);
}

TEST(RasterizeOutput, Depths) {
  {
    RasterDoc d;
    cmd::CRasterizeInfo info;
    info.kind = LAYER_8BPP;
    cmd::EventRasterize(d.ev, &info);
    EXPECT_EQ(info.image32.Width(), 0);
    ASSERT_EQ(std::make_pair(info.image8.Width(), info.image8.Height()), std::make_pair(60, 40));
    // The 8-bit result holds inverted luminance: white becomes 0 and darker colours become larger
    // values.
    EXPECT_EQ(info.image8.PixelGet(10, 12).v, 255 - ARGB2Y(kRasterRed));
    EXPECT_EQ(info.image8.PixelGet(11, 12).v, 0);
  }
  {
    RasterDoc d;
    cmd::CRasterizeInfo info;
    info.kind = LAYER_1BPP;
    cmd::EventRasterize(d.ev, &info);
    EXPECT_EQ(info.image32.Width(), 0);
    EXPECT_EQ(info.image1.Width(), 60);
    EXPECT_EQ(info.image1.PixelGet(11, 12).v, 0);
  }
  {
    RasterDoc d;
    cmd::CRasterizeInfo info;
    info.kind = LAYER_64BPP;
    // Crop marks have no effect at this depth: at 72 dpi 2 cm is about 56 pixels a side, yet the
    // result stays 60 x 40.
    info.frame = cmd::RASTERIZE_FRAME_CROP_MARKS;
    cmd::EventRasterize(d.ev, &info);
    ASSERT_EQ(std::make_pair(info.image64.Width(), info.image64.Height()), std::make_pair(60, 40));
    EXPECT_EQ(info.image64.PixelGet(10, 12).Value(), Bpp64(kRasterRed).Value());
    EXPECT_EQ(info.image32.Width(), 0);
  }
}

// The receiver takes the source's resolution and guide sizes, but the guide is hidden only there;
// the source's stays visible.
TEST(RasterizeOutput, FinalizeHandsOverResolutionAndHiddenGuide) {
  RasterDoc d(350);
  d.e->comicGuide.visible = true;
  d.e->comicGuide.outerWidth = 18.2;
  PanelDoc receiver(10, 10, {{LAYER_32BPP}});
  cmd::EventRasterizeFinalize(d.ev, receiver.e);
  EXPECT_EQ(receiver.e->Dpi(), 350);
  EXPECT_EQ(receiver.e->comicGuide.outerWidth, 18.2);
  EXPECT_FALSE(receiver.e->comicGuide.visible);
  EXPECT_TRUE(d.e->comicGuide.visible);
}

}  // namespace
}  // namespace kelm
