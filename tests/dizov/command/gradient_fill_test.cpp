// The gradient tool's commit: the colours each target depth receives before the start and past
// the end, the canvas positions of a moved layer, the selection's weights, one undo step that
// undo and redo replay, the refusals, a cancel that leaves layer, edit copy and history alone,
// the gradient map into density layers and masks, and tile jobs equal to the serial drawing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "dizov/command/command_install.h"
#include "dizov/command/gradient_fill.h"
#include "dizov/input/command_table.h"
#include "dizov/model/layer_mask.h"
#include "dizov/model/select.h"
#include "kelm/base/progress.h"
#include "kelm/base/run.h"
#include "kelm/base/sys.h"
#include "kelm/fill/grad_map.h"
#include "kelm/image/pixel_convert.h"
#include "tests/dizov/command/panel_doc.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

using panel_test::PanelDoc;
using panel_test::PanelState;
using panel_test::TakePanels;
namespace cmd = command;

constexpr TBpp32 kGradFore{10, 20, 200, 255};   // b, g, r, a
constexpr TBpp32 kGradBack{240, 130, 30, 255};

void GradColours(PanelDoc& d, int mode, int type = 0, int spread = 0) {
  d.Control().SetColor(kGradFore);
  d.Control().SetColorBG(kGradBack);
  d.Control().gradColor = mode;
  d.Control().gradType = type;
  d.Control().gradSpread = spread;
}

uint8_t GradDensityOf(TBpp32 c) { return uint8_t(255 - ARGB2Y(c)); }

// The target pixel at a layer (or mask) position, as one number.
uint64_t GradPixel(CDizovLayer& l, bool mask, int x, int y) {
  if (mask) return l.Mask()->image.PixelGet(x, y).v;
  if (l.Is64Bpp()) return l.img64.PixelGet(x, y).Value();
  if (l.Is32Bpp()) return l.img32.PixelGet(x, y).Value();
  if (l.Is8Bpp()) return l.img8.PixelGet(x, y).v;
  return l.img1.PixelGet(x, y).v;
}

struct GradDepthCase {
  std::string what;
  TLayerType kind;
  bool mask;
  uint64_t before, after;  // pixel before the start and past the end of a linear pad drag
};

// A horizontal drag from x = 40 to x = 140 across a 200 x 60 layer: fore to background pads to
// the foreground before the start and to the background past the end, at every depth.
TEST(GradientFill, TwoColourEndsByDepth) {
  const uint16_t foreMask = uint16_t(GradDensityOf(kGradFore) * 257), backMask = uint16_t(GradDensityOf(kGradBack) * 257);
  const GradDepthCase cases[] = {
      {"colour", LAYER_32BPP, false, kGradFore.Value(), kGradBack.Value()},
      {"deep colour", LAYER_64BPP, false, Bpp64(kGradFore).Value(), Bpp64(kGradBack).Value()},
      {"density", LAYER_8BPP, false, GradDensityOf(kGradFore), GradDensityOf(kGradBack)},
      {"mask of a colour layer", LAYER_32BPP, true, foreMask, backMask},
      {"mask of a folder", LAYER_FOLDER, true, foreMask, backMask},
  };
  for (const GradDepthCase& c : cases) {
    SCOPED_TRACE(c.what);
    PanelDoc d(200, 60, {{LAYER_32BPP}, {c.kind}});
    GradColours(d, 0);
    CDizovLayer& l = *d.Active();
    if (c.mask) {
      l.CreateMask();
      d.e->UpdateCopyLM();
    }
    const PanelState before = TakePanels(*d.e);
    cmd::EventFillGrad(d.ev, 40, 10, 140, 10, nullptr);
    ASSERT_EQ(d.Steps(), 1);
    EXPECT_EQ(d.LastCaption(), "Gradation");
    EXPECT_EQ(GradPixel(l, c.mask, 5, 30), c.before);
    EXPECT_EQ(GradPixel(l, c.mask, 190, 50), c.after);
    EXPECT_NE(GradPixel(l, c.mask, 90, 30), c.before);
    const PanelState after = TakePanels(*d.e);
    d.UndoStep();
    EXPECT_TRUE(TakePanels(*d.e) == before);
    d.RedoStep();
    EXPECT_TRUE(TakePanels(*d.e) == after);
  }
}

// On a 1-bit layer black to white is a dither: all dots before the start, none past the end.
TEST(GradientFill, OneBitLayerIsDithered) {
  PanelDoc d(200, 60, {{LAYER_1BPP}});
  GradColours(d, 0);
  d.Control().SetColor(TBpp32{0, 0, 0, 255});
  d.Control().SetColorBG(TBpp32{255, 255, 255, 255});
  cmd::EventFillGrad(d.ev, 40, 10, 140, 10, nullptr);
  ASSERT_EQ(d.Steps(), 1);
  int set = 0, clear = 0, middle = 0;
  for (int y = 0; y < 60; ++y) {
    set += d.Active()->img1.PixelGet(10, y).v;
    clear += d.Active()->img1.PixelGet(180, y).v;
    middle += d.Active()->img1.PixelGet(90, y).v;
  }
  EXPECT_EQ(set, 60);
  EXPECT_EQ(clear, 0);
  EXPECT_GT(middle, 5);
  EXPECT_LT(middle, 55);
}

// A moved layer gets its gradient at the same canvas positions as an unmoved one, for every kind
// and spread and every colour mode.
TEST(GradientFill, MovedLayerKeepsCanvasPositions) {
  for (int type = 0; type < 2; ++type) {
    for (int spread = 0; spread < 3; ++spread) {
      for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(std::to_string(type) + " " + std::to_string(spread) + " " + std::to_string(mode));
        std::vector<uint32_t> results[2];
        for (int moved = 0; moved < 2; ++moved) {
          PanelDoc d(150, 100, {{LAYER_32BPP}});
          GradColours(d, mode, type, spread);
          d.Active()->SetOffset(moved ? -30 : 0, moved ? -20 : 0);
          d.Active()->Resize(220, 160);
          d.e->UpdateCopy();
          cmd::EventFillGrad(d.ev, 50, 40, 80, 60, nullptr);
          ASSERT_EQ(d.Steps(), 1);
          results[moved] = panel_test::CanvasPixels32(*d.Active(), 150, 100);
        }
        // The same canvas pixel, within one step of the ramp: the linear position is fixed
        // point and its rounding follows the layer's coordinates.
        int far = 0;
        for (size_t i = 0; i < results[0].size(); ++i) {
          const TBpp32 a = TBpp32::FromValue(uint32_t(results[0][i])), b = TBpp32::FromValue(uint32_t(results[1][i]));
          for (int k = 0; k < 4; ++k) {
            const int ca = k == 0 ? a.b : k == 1 ? a.g : k == 2 ? a.r : a.a;
            const int cb = k == 0 ? b.b : k == 1 ? b.g : k == 2 ? b.r : b.a;
            if (std::abs(ca - cb) > 2 && ++far < 4) ADD_FAILURE() << i << " channel " << k << ": " << ca << " " << cb;
          }
        }
        EXPECT_EQ(far, 0);
      }
    }
  }
}

// Outside the selection nothing changes; a half-selected pixel takes the colour of the full run
// at half its alpha (over a transparent layer).
TEST(GradientFill, SelectionWeights) {
  std::vector<uint32_t> full;
  {
    PanelDoc d(128, 64, {{LAYER_32BPP}});
    GradColours(d, 0);
    cmd::EventFillGrad(d.ev, 0, 0, 128, 0, nullptr);
    full = panel_test::CanvasPixels32(*d.Active(), 128, 64);
  }
  PanelDoc d(128, 64, {{LAYER_32BPP}});
  GradColours(d, 0);
  CImageTile<CImage8, 128>& sel = d.e->CurrentSelect()->mask;
  for (int y = 10; y < 30; ++y)
    for (int x = 20; x < 100; ++x) sel.PixelSet(x, y, TBpp8{uint8_t(x < 60 ? 255 : 128)});
  cmd::EventFillGrad(d.ev, 0, 0, 128, 0, nullptr);
  ASSERT_EQ(d.Steps(), 1);
  const std::vector<uint32_t> got = panel_test::CanvasPixels32(*d.Active(), 128, 64);
  int wrong = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 128; ++x) {
      const size_t i = size_t(y * 128 + x);
      uint64_t want = 0;
      if (y >= 10 && y < 30 && x >= 20 && x < 100) {
        TBpp32 c = TBpp32::FromValue(uint32_t(full[i]));
        if (x >= 60) c.a = uint8_t(Div255(uint32_t(c.a) * 128));
        want = c.Value();
      }
      if (got[i] != want && ++wrong < 4) ADD_FAILURE() << x << "," << y << " " << got[i] << " " << want;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(GradientFill, ProtectAlphaKeepsTransparentPixels) {
  PanelDoc d(128, 64, {{LAYER_32BPP}});
  GradColours(d, 1);
  CDizovLayer& l = *d.Active();
  for (int x = 0; x < 128; ++x) l.img32.PixelSet(x, 5, TBpp32{1, 2, 3, 255});
  l.SetProtectAlpha(true);
  d.e->UpdateCopy();
  cmd::EventFillGrad(d.ev, 0, 0, 128, 0, nullptr);
  ASSERT_EQ(d.Steps(), 1);
  EXPECT_EQ(l.img32.PixelGet(3, 6).a, 0);
  EXPECT_EQ(l.img32.PixelGet(3, 5).a, 255);
  EXPECT_NE(l.img32.PixelGet(3, 5).Value(), (TBpp32{1, 2, 3, 255}).Value());
}

struct GradRefusal {
  std::string what;
  TLayerType kind;
  std::function<void(PanelDoc&)> setup;
  double x2 = 90;
};

TEST(GradientFill, RefusalsChangeNothing) {
  const GradRefusal cases[] = {
      {"a click without a drag", LAYER_32BPP, nullptr, 10},
      {"a hidden layer", LAYER_32BPP, [](PanelDoc& d) { d.Active()->SetVisible(false); }},
      {"a locked layer", LAYER_32BPP, [](PanelDoc& d) { d.Active()->SetLocked(true); }},
      {"a busy context", LAYER_32BPP, [](PanelDoc& d) { d.ev->busy = true; }},
      {"a 16-bit density layer", LAYER_16BPP, nullptr},
      {"a vector layer", LAYER_VECTOR, nullptr},
      {"a folder", LAYER_FOLDER, nullptr},
  };
  for (const GradRefusal& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool map : {false, true}) {
      PanelDoc d(100, 50, {{c.kind}});
      GradColours(d, 0);
      d.Control().gradMap32.MakeRainbow();
      if (c.setup) c.setup(d);
      const PanelState before = TakePanels(*d.e);
      (map ? cmd::EventFillGrad2 : cmd::EventFillGrad)(d.ev, 10, 10, c.x2, 10, nullptr);
      EXPECT_EQ(d.Steps(), 0);
      EXPECT_TRUE(TakePanels(*d.e) == before);
    }
  }
}

int gradCancelCalls = 0;
double gradCancelPercent = 0;
// Goes on until half is reported, then cancels. Every report makes the next one due at once, so
// that the time between reports does not decide where the drawing stops.
bool GradCancelAtHalf(CCallbackInfo info) {
  ++gradCancelCalls;
  gradCancelPercent = info.percent;
  CCallbackInfo::gLastCallbacked = NTick() - 1000;
  return info.percent < 50;
}

// A cancel halfway through the rows or tiles leaves the layer, its edit copy and the history as
// they were, at every depth the edit copy serves, drawn row by row or by tile jobs.
TEST(GradientFill, CancelLeavesEverything) {
  for (TLayerType kind : {LAYER_32BPP, LAYER_64BPP, LAYER_8BPP, LAYER_1BPP}) {
    for (bool threads : {false, true}) {
      SCOPED_TRACE(std::to_string(int(kind)) + (threads ? " threads" : ""));
      // One thread: the calling thread runs the tile jobs and hears the callback.
      testing_threads::ThreadLimit limit(1);
      NSetMultiThread(threads);
      PanelDoc d(700, 300, {{kind}});
      GradColours(d, 0);
      CDizovLayer& l = *d.Active();
      if (kind == LAYER_32BPP) {
        for (int x = 0; x < 700; ++x) l.img32.PixelSet(x, 7, TBpp32{9, 8, 7, 255});
        d.e->UpdateCopy();
      }
      const PanelState before = TakePanels(*d.e);
      gradCancelCalls = 0;
      CCallbackInfo::gLastCallbacked = NTick() - 1000;  // the first report is due
      cmd::EventFillGrad(d.ev, 0, 0, 700, 300, GradCancelAtHalf);
      EXPECT_GT(gradCancelCalls, 2);
      EXPECT_GE(gradCancelPercent, 50);
      EXPECT_LT(gradCancelPercent, 75);
      EXPECT_EQ(d.Steps(), 0);
      EXPECT_TRUE(TakePanels(*d.e) == before);
      EXPECT_FALSE(d.ev->busy);
      if (kind == LAYER_32BPP) {
        for (int y = 0; y < 300; y += 7)
          for (int x = 0; x < 700; x += 5) ASSERT_EQ(d.e->copy32.PixelGet(x, y).Value(), l.img32.PixelGet(x, y).Value());
      }
    }
  }
}

// The map into a colour layer, a density layer and a mask. The mask moves toward the map's
// density by the map's alpha: m = ((65535 - Y)·a + (65535 - a)·m) / 65535, Y the 16-bit luma.
TEST(GradientFill, GradientMapByTarget) {
  for (int target = 0; target < 3; ++target) {
    SCOPED_TRACE(target);
    PanelDoc d(160, 40, {{target == 1 ? LAYER_8BPP : LAYER_32BPP}});
    CDizovControl& c = d.Control();
    c.gradMap32.MakeRainbow();
    c.gradMap64.MakeLinear({TBpp64{1000, 30000, 60000, 65535}});  // one stop: alpha falls to 0
    c.gradMap32.type = GRAD_LINEAR;
    c.gradMap32.spread = GRAD_REPEAT;
    c.gradMap32.antiAlias = false;
    CDizovLayer& l = *d.Active();
    if (target == 2) {
      l.CreateMask();
      for (int x = 0; x < 160; ++x)
        for (int y = 0; y < 40; ++y) l.Mask()->image.PixelSet(x, y, TBpp16{uint16_t(x * 400)});
      d.e->UpdateCopyLM();
    }
    const PanelState before = TakePanels(*d.e);
    const std::vector<uint16_t> maskBefore = [&] {
      std::vector<uint16_t> v;
      if (target == 2)
        for (int x = 0; x < 160; ++x) v.push_back(l.Mask()->image.PixelGet(x, 20).v);
      return v;
    }();
    cmd::EventFillGrad2(d.ev, 0, 0, 160, 0, nullptr);
    ASSERT_EQ(d.Steps(), 1);
    EXPECT_EQ(d.LastCaption(), "Gradation2");
    // The map drawn alone, for the expected values.
    CGradParam p;
    p.Set(0, 0, 160, 0, GRAD_LINEAR, GRAD_REPEAT);
    p.antiAlias = false;
    CImageTile<CImage32, 128> pic32;
    pic32.Resize(160, 40);
    CImageTile<CImage64, 128> pic64;
    pic64.Resize(160, 40);
    const NRECT whole(0, 0, 160, 40);
    ASSERT_TRUE(DrawGradMapTile(pic32, static_cast<const CImageTile<CImage8, 128>*>(nullptr), &whole, 0, 0, &p, &c.gradMap32, nullptr));
    ASSERT_TRUE(DrawGradMapTile(pic64, static_cast<const CImageTile<CImage8, 128>*>(nullptr), &whole, 0, 0, &p, &c.gradMap64, nullptr));
    for (int x = 0; x < 160; x += 3) {
      if (target == 0) {
        EXPECT_EQ(l.img32.PixelGet(x, 20).Value(), pic32.PixelGet(x, 20).Value()) << x;
      } else if (target == 1) {
        EXPECT_EQ(l.img8.PixelGet(x, 20).v, GradDensityOf(pic32.PixelGet(x, 20))) << x;
      } else {
        const TBpp64 g = pic64.PixelGet(x, 20);
        const uint64_t y = (19595ull * g.r + 38469ull * g.g + 7471ull * g.b) / 65535;
        const uint64_t m = maskBefore[size_t(x)];
        const uint64_t want = ((65535 - y) * g.a + (65535 - g.a) * m) / 65535;
        EXPECT_EQ(l.Mask()->image.PixelGet(x, 20).v, want) << x;
      }
    }
    const PanelState after = TakePanels(*d.e);
    d.UndoStep();
    EXPECT_TRUE(TakePanels(*d.e) == before);
    d.RedoStep();
    EXPECT_TRUE(TakePanels(*d.e) == after);
  }
}

TEST(GradientFill, RowsAreInstalled) {
  InstallDizovCommands();
  EXPECT_TRUE(kelm::EventFillGrad.Installed());
  EXPECT_TRUE(kelm::EventFillGrad2.Installed());
  PanelDoc d(64, 64, {{LAYER_32BPP}});
  GradColours(d, 0);
  kelm::EventFillGrad(d.ev, 0, 0, 64, 64, nullptr);
  d.Control().gradMap32.MakeRainbow();
  kelm::EventFillGrad2(d.ev, 0, 0, 64, 0, nullptr);
  EXPECT_EQ(d.Steps(), 2);
}

// Tile jobs at thread limits 1, 2 and 16 draw what the serial drawing does, at every depth, for
// both kinds and the three spreads, through a selection.
TEST(GradientFillThreads, TileJobsEqualTheSerialDrawing) {
  for (TLayerType kind : {LAYER_32BPP, LAYER_64BPP, LAYER_8BPP}) {
    PanelDoc d(260, 140, {{kind}});
    CImageTile<CImage8, 128>& sel = d.e->CurrentSelect()->mask;
    for (int y = 0; y < 140; ++y)
      for (int x = 0; x < 260; ++x) sel.PixelSet(x, y, TBpp8{uint8_t((x * 7 + y * 3) % 256)});
    CDizovLayer& l = *d.Active();
    for (int type = 0; type < 2; ++type) {
      for (int spread = 0; spread < 3; ++spread) {
        SCOPED_TRACE(std::to_string(int(kind)) + " " + std::to_string(type) + " " + std::to_string(spread));
        GradColours(d, spread % 3, type, spread);
        std::vector<uint64_t> serial;
        for (int limit : {0, 1, 2, 16}) {
          testing_threads::ThreadLimit threads(limit == 0 ? 1 : limit);
          NSetMultiThread(limit != 0);
          l.img64.Clear();
          l.img32.Clear();
          l.img8.Clear();
          d.e->UpdateCopy();
          const int steps = d.Steps();
          cmd::EventFillGrad(d.ev, 60, 30, 170, 140, nullptr);
          ASSERT_EQ(d.Steps(), steps + 1);
          std::vector<uint64_t> got;
          for (int y = 0; y < 140; ++y)
            for (int x = 0; x < 260; ++x) got.push_back(GradPixel(l, false, x, y));
          if (limit == 0) {
            serial = got;
          } else {
            EXPECT_EQ(got, serial) << "limit " << limit;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace kelm
