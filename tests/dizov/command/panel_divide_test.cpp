// Panel division: the pieces a click, a grid or a line leaves, with the gap from the environment
// or the tool's own margins, one undo step each (or none when refused) that undo and redo replay;
// random convex frames cut by random lines keep their area and the gap.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "dizov/command/command_install.h"
#include "dizov/command/panel_commands.h"
#include "dizov/input/command_table.h"
#include "tests/dizov/command/panel_doc.h"

namespace kelm {
namespace {

using panel_test::PanelDoc;
using panel_test::PanelState;
using panel_test::TakePanels;
namespace cmd = command;
using DividePoints = std::vector<CVector2<double>>;
using DivideBox = std::array<int, 4>;

// A frame rectangle object of line width 1 on the active vector layer, on top.
CDizovVector* AddFrameRect(PanelDoc& d, int x, int y, int w, int h, int lineWidth = 1) {
  // The index -1 appends, so objects stand in the list in the order they were added. The cases
  // below rely on this when they expect a certain index or a certain frame to be found first.
  CDizovVector* v = d.e->AddVector(d.Active(), -1);
  v->SetFrameRect(x, y, w, h, lineWidth);
  v->prop.name = L"koma";
  return v;
}

// Environment margins in pixels.
void EnvPixels(PanelDoc& d, int mx, int my) {
  d.Control().divideEnv = true;
  // Unit 1 counts the margins in pixels and 0 in millimetres. A millimetre case therefore calls
  // this helper first and sets the unit to 0 afterwards.
  d.System().frameMarginUnit = 1;
  d.System().frameMarginX = mx;
  d.System().frameMarginY = my;
}

// The tool's own margins, each in pixels (false) or millimetres (true).
void OwnMargins(PanelDoc& d, int mx, bool mmX, int my, bool mmY) {
  // With divideEnv off the tool's own values apply. X and Y carry separate units, so one case can
  // mix them: at 254 dpi, X = 1 mm and Y = 2 pixels give gaps of 10 and 2 pixels.
  d.Control().divideEnv = false;
  d.Control().divideValueX = mx;
  d.Control().divideUnitX = mmX ? 1 : 0;
  d.Control().divideValueY = my;
  d.Control().divideUnitY = mmY ? 1 : 0;
}

// Boxes come out in list order as x, y, width, height, with the topmost object last. Comparing the
// whole vector therefore checks the stacking of the pieces as well as their geometry.
std::vector<DivideBox> FrameBoxes(PanelDoc& d) {
  std::vector<DivideBox> out;
  const auto& list = d.Objects();
  for (int i = 0; i < list.num; ++i) {
    const NRECT& r = list.items[i]->rect;
    out.push_back({r.x, r.y, r.width, r.height});
  }
  return out;
}

// One table row: the document to build, its preparation, the command to run and the result
// expected. An empty caption turns the row into a refusal test, and check is then not called.
struct DivideCase {
  std::string what;
  std::vector<engine_test::LayerPlan> plan;
  std::function<void(PanelDoc&)> setup;
  std::function<bool(PanelDoc&)> run;
  std::string caption;  // empty: refused, no step, nothing changed
  std::function<void(PanelDoc&)> check = nullptr;
  int dpi = 72;
};

// Runs one row from setup to redo. Whole-state snapshots are compared, so a refused command that
// still altered something, or an undo that restored only part of the panels, fails even when the
// row has no check of its own.
void RunDivideCase(const DivideCase& c) {
  SCOPED_TRACE(c.what);
  PanelDoc d(400, 300, c.plan, c.dpi);
  // A row may leave setup null, as the raster layer row does. Calling an empty std::function would
  // throw.
  if (c.setup) c.setup(d);
  // The snapshot and the step count are taken after the setup, so that only the command's own
  // changes are measured.
  const PanelState before = TakePanels(*d.e);
  const int steps = d.Steps();
  const bool done = c.run(d);
  const PanelState after = TakePanels(*d.e);
  if (c.caption.empty()) {
    EXPECT_FALSE(done);
    EXPECT_EQ(d.Steps(), steps);
    EXPECT_TRUE(after == before);
    return;
  }
  EXPECT_TRUE(done);
  // This one is an ASSERT because the undo and redo below only make sense when exactly one step
  // was added. Otherwise they would replay something other than the division.
  ASSERT_EQ(d.Steps(), steps + 1);
  EXPECT_EQ(d.LastCaption(), c.caption);
  // The check reads the divided document, so it has to run before the undo takes the pieces away.
  if (c.check) c.check(d);
  d.UndoStep();
  EXPECT_TRUE(TakePanels(*d.e) == before) << "undo";
  d.RedoStep();
  EXPECT_TRUE(TakePanels(*d.e) == after) << "redo";
}

const std::vector<engine_test::LayerPlan> kVectorDoc = {{LAYER_32BPP}, {LAYER_VECTOR}};

// Rows at (50, 50) of a 100 x 100 frame at the origin, after the setup.
DivideCase ClickRows(std::string what, std::function<void(PanelDoc&)> margins, std::vector<DivideBox> boxes,
                     int dpi = 72) {
  // The lambdas capture margins and boxes by value because they run from RunDivideCase, long after
  // the parameters of this function are gone.
  return {std::move(what), kVectorDoc,
          [margins](PanelDoc& d) {
            margins(d);
            AddFrameRect(d, 0, 0, 100, 100);
          },
          [](PanelDoc& d) { return cmd::EventDivFrameRect(d.ev, 50, 50, true); }, "Div Frame",
          [boxes](PanelDoc& d) { EXPECT_EQ(FrameBoxes(d), boxes); }, dpi};
}

// A click splits at the clicked coordinate with half the gap on each side. An odd gap gives the
// extra pixel to the upper piece's side: with margin 9 at y = 50 the upper piece ends at 45 and
// the lower one starts at 54. With margin 7 the edges are 46 and 53.
TEST(PanelDivide, ClickSplit) {
  const DivideCase cases[] = {
      // The new piece goes in at the frame's place, below it.
      ClickRows("even margin", [](PanelDoc& d) { EnvPixels(d, 10, 10); }, {{0, 55, 100, 45}, {0, 0, 100, 45}}),
      ClickRows("odd margin: the gap stays 9", [](PanelDoc& d) { EnvPixels(d, 9, 9); },
                {{0, 54, 100, 46}, {0, 0, 100, 45}}),
      // 2 mm at 254 dpi is 20 pixels: no shrink for a converted margin.
      ClickRows("environment in millimetres", [](PanelDoc& d) {
        // Must come before the unit is set below, since EnvPixels itself switches the unit to
        // pixels.
        EnvPixels(d, 2, 2);
        d.System().frameMarginUnit = 0;
      }, {{0, 60, 100, 40}, {0, 0, 100, 40}}, 254),
      ClickRows("own margins in pixels", [](PanelDoc& d) { OwnMargins(d, 4, false, 7, false); },
                {{0, 53, 100, 47}, {0, 0, 100, 46}}),
      // The tool's millimetre switch holds for the click as for the line: 1 mm is 10 pixels.
      ClickRows("own margins in millimetres", [](PanelDoc& d) { OwnMargins(d, 1, true, 1, true); },
                {{0, 55, 100, 45}, {0, 0, 100, 45}}, 254),
      {"columns", kVectorDoc,
       [](PanelDoc& d) {
         // Different margins show which one a column split uses. X = 10 around x = 50 cuts the
         // frame's span 20 to 120 into 20 to 45 and 55 to 120, widths 25 and 65. The Y margin of 4
         // plays no part.
         EnvPixels(d, 10, 4);
         AddFrameRect(d, 20, 10, 100, 60, 2);
       },
       [](PanelDoc& d) { return cmd::EventDivFrameRect(d.ev, 50, 30, false); }, "Div Frame",
       [](PanelDoc& d) {
         EXPECT_EQ(FrameBoxes(d), (std::vector<DivideBox>{{55, 10, 65, 60}, {20, 10, 25, 60}}));
         // Item 0 is the piece the split created, so its line width and name show that it takes
         // over the properties of the divided frame.
         EXPECT_EQ(d.Objects().items[0]->prop.lineWidth, 2);
         EXPECT_EQ(d.Objects().items[0]->prop.name, L"koma");
       }},
      {"the first frame in list order under the point is split", kVectorDoc,
       [](PanelDoc& d) {
         // The point (20, 20) lies in both frames. The earlier one is cut at y = 20 into heights
         // 20 and 30 with no gap, while the later one, though on top, keeps its size and stays
         // last.
         EnvPixels(d, 0, 0);
         AddFrameRect(d, 0, 0, 50, 50);
         AddFrameRect(d, 10, 10, 100, 100);
       },
       [](PanelDoc& d) { return cmd::EventDivFrameRect(d.ev, 20, 20, true); }, "Div Frame",
       [](PanelDoc& d) {
         EXPECT_EQ(FrameBoxes(d), (std::vector<DivideBox>{{0, 20, 50, 30}, {0, 0, 50, 20}, {10, 10, 100, 100}}));
       }},
      {"a piece of exactly twice the line width is refused", kVectorDoc,
       [](PanelDoc& d) {
         // With no gap a click at y = 2 leaves an upper piece 2 pixels high, which equals twice
         // the line width of 1. A piece has to be larger than that, so the next case with 3 pixels
         // passes.
         EnvPixels(d, 0, 0);
         AddFrameRect(d, 0, 0, 100, 100);
       },
       [](PanelDoc& d) { return cmd::EventDivFrameRect(d.ev, 50, 2, true); }, ""},
      {"a piece of three pixels over a line width of one is accepted", kVectorDoc,
       [](PanelDoc& d) {
         EnvPixels(d, 0, 0);
         AddFrameRect(d, 0, 0, 100, 100);
       },
       [](PanelDoc& d) { return cmd::EventDivFrameRect(d.ev, 50, 3, true); }, "Div Frame",
       [](PanelDoc& d) { EXPECT_EQ(FrameBoxes(d), (std::vector<DivideBox>{{0, 3, 100, 97}, {0, 0, 100, 3}})); }},
      {"the half gap counts against the piece", kVectorDoc,
       [](PanelDoc& d) {
         // Half of the 10 pixel gap is taken from the 7 pixels left of the click. That leaves 2,
         // again no more than twice the line width, so the split is refused.
         EnvPixels(d, 10, 10);
         AddFrameRect(d, 0, 0, 100, 100);
       },
       [](PanelDoc& d) { return cmd::EventDivFrameRect(d.ev, 7, 50, false); }, ""},
      {"no frame under the point", kVectorDoc, [](PanelDoc& d) { AddFrameRect(d, 0, 0, 100, 100); },
       [](PanelDoc& d) { return cmd::EventDivFrameRect(d.ev, 150, 50, true); }, ""},
      {"a rectangle object is no frame", kVectorDoc,
       [](PanelDoc& d) { d.e->AddVector(d.Active(), -1)->SetRect(0, 0, 100, 100); },
       [](PanelDoc& d) { return cmd::EventDivFrameRect(d.ev, 50, 50, true); }, ""},
      {"a raster layer", {{LAYER_32BPP}}, nullptr,
       [](PanelDoc& d) { return cmd::EventDivFrameRect(d.ev, 50, 50, true); }, ""},
      {"a busy context", kVectorDoc,
       [](PanelDoc& d) {
         AddFrameRect(d, 0, 0, 100, 100);
         // The frame under the point could be divided otherwise, so the busy flag alone accounts
         // for the refusal.
         d.ev->busy = true;
       },
       [](PanelDoc& d) { return cmd::EventDivFrameRect(d.ev, 50, 50, true); }, ""},
      // A full list has no room for the second piece: the frame is left whole, no step.
      {"a full object list", kVectorDoc,
       [](PanelDoc& d) {
         // The frame to divide goes in first and the fillers lie away from the click. The point
         // thus still finds a frame, and only the missing slot stops the split.
         AddFrameRect(d, 0, 0, 100, 100);
         while (d.Objects().num < CDizovLayerVector::TList::kCapacity) AddFrameRect(d, 200, 200, 5, 5);
       },
       [](PanelDoc& d) { return cmd::EventDivFrameRect(d.ev, 50, 50, true); }, ""},
  };
  for (const DivideCase& c : cases) RunDivideCase(c);
}

// The query looks for frames only. Both objects contain (30, 30), but the plain rectangle at index
// 0 is passed over and index 1 is reported. At (5, 5) there is only the rectangle, so the answer
// is false with index -1.
TEST(PanelDivide, CanSplitReportsTheFrame) {
  PanelDoc d(200, 200, kVectorDoc);
  d.e->AddVector(d.Active(), -1)->SetRect(0, 0, 100, 100);
  AddFrameRect(d, 10, 10, 50, 50);
  // Starts at a value that neither call should report, so an index left unwritten would show.
  int k = 7;
  EXPECT_TRUE(cmd::CanEventDivFrameRect(d.ev, 30, 30, &k));
  EXPECT_EQ(k, 1);
  EXPECT_FALSE(cmd::CanEventDivFrameRect(d.ev, 5, 5, &k));
  EXPECT_EQ(k, -1);
}

TEST(PanelDivide, GridSplit) {
  // The arguments after the point are rows, columns, gap X and gap Y, then the unit. Cell sizes
  // round down and must reach one pixel: three columns with gaps of 9 in a width of 20 leave 2
  // pixels for three cells, which is refused. Two columns with a 10 pixel gap in a width of 100
  // get 45 each.
  const DivideCase cases[] = {
      {"2 x 3 cells of 93 x 95", kVectorDoc, [](PanelDoc& d) { AddFrameRect(d, 0, 0, 300, 200, 3); },
       [](PanelDoc& d) { return cmd::EventDivFrameRectN(d.ev, 10, 10, 2, 3, 10, 10, cmd::DIVIDE_UNIT_PIXEL); },
       "Div Frame (Vector)",
       [](PanelDoc& d) {
         // Sorted by y and then x, so that this comparison checks the cells' positions apart from
         // their list order. The order is looked at separately below.
         std::vector<DivideBox> boxes = FrameBoxes(d);
         std::sort(boxes.begin(), boxes.end(), [](const DivideBox& a, const DivideBox& b) {
           return std::make_pair(a[1], a[0]) < std::make_pair(b[1], b[0]);
         });
         // Width: (300 - 2 * 10) / 3 rounds down to 93. Height: (200 - 10) / 2 = 95. Columns start
         // every 103 pixels at 0, 103 and 206, so the last one ends at 299 and the pixel lost in
         // rounding stays empty at the right edge.
         EXPECT_EQ(boxes, (std::vector<DivideBox>{{0, 0, 93, 95}, {103, 0, 93, 95}, {206, 0, 93, 95},
                                                  {0, 105, 93, 95}, {103, 105, 93, 95}, {206, 105, 93, 95}}));
         // The divided frame is the first cell and stays on top of its copies.
         EXPECT_EQ(FrameBoxes(d).back(), (DivideBox{0, 0, 93, 95}));
         for (int i = 0; i < d.Objects().num; ++i) EXPECT_EQ(d.Objects().items[i]->prop.lineWidth, 3);
       }},
      // 1 mm at 254 dpi is 10 pixels.
      {"gaps in millimetres", kVectorDoc, [](PanelDoc& d) { AddFrameRect(d, 50, 40, 100, 100); },
       [](PanelDoc& d) { return cmd::EventDivFrameRectN(d.ev, 60, 60, 1, 2, 1, 1, cmd::DIVIDE_UNIT_MM); },
       "Div Frame (Vector)",
       [](PanelDoc& d) { EXPECT_EQ(FrameBoxes(d), (std::vector<DivideBox>{{105, 40, 45, 100}, {50, 40, 45, 100}})); },
       254},
      {"one cell keeps the frame", kVectorDoc, [](PanelDoc& d) { AddFrameRect(d, 0, 0, 100, 100); },
       [](PanelDoc& d) { return cmd::EventDivFrameRectN(d.ev, 5, 5, 1, 1, 3, 3, cmd::DIVIDE_UNIT_PIXEL); },
       "Div Frame (Vector)", [](PanelDoc& d) { EXPECT_EQ(FrameBoxes(d), (std::vector<DivideBox>{{0, 0, 100, 100}})); }},
      {"cells below one pixel", kVectorDoc, [](PanelDoc& d) { AddFrameRect(d, 0, 0, 20, 20); },
       [](PanelDoc& d) { return cmd::EventDivFrameRectN(d.ev, 5, 5, 1, 3, 9, 0, cmd::DIVIDE_UNIT_PIXEL); }, ""},
      {"no rows", kVectorDoc, [](PanelDoc& d) { AddFrameRect(d, 0, 0, 20, 20); },
       [](PanelDoc& d) { return cmd::EventDivFrameRectN(d.ev, 5, 5, 0, 3, 1, 1, cmd::DIVIDE_UNIT_PIXEL); }, ""},
      {"more cells than the list holds", kVectorDoc,
       [](PanelDoc& d) {
         // A 2 x 2 grid keeps the frame as one cell and needs three new slots. The loop leaves two
         // free, so the whole division is refused and no partial grid is made.
         AddFrameRect(d, 0, 0, 300, 300);
         while (d.Objects().num < CDizovLayerVector::TList::kCapacity - 2) AddFrameRect(d, 350, 250, 5, 5);
       },
       [](PanelDoc& d) { return cmd::EventDivFrameRectN(d.ev, 5, 5, 2, 2, 1, 1, cmd::DIVIDE_UNIT_PIXEL); }, ""},
      {"exactly as many cells as the list holds", kVectorDoc,
       [](PanelDoc& d) {
         // Three free slots are just enough for the three new cells of a 2 x 2 grid, which ends
         // with the list exactly full.
         AddFrameRect(d, 0, 0, 300, 300);
         while (d.Objects().num < CDizovLayerVector::TList::kCapacity - 3) AddFrameRect(d, 350, 250, 5, 5);
       },
       [](PanelDoc& d) { return cmd::EventDivFrameRectN(d.ev, 5, 5, 2, 2, 1, 1, cmd::DIVIDE_UNIT_PIXEL); },
       "Div Frame (Vector)",
       [](PanelDoc& d) { EXPECT_EQ(d.Objects().num, CDizovLayerVector::TList::kCapacity); }},
      // Materials take the tool's own margins, not the gaps given.
      {"a frame material", {{LAYER_32BPP}},
       [](PanelDoc& d) {
         // X is 4 pixels, and Y is 1 mm, which is 10 pixels at the 254 dpi of this case. The gaps
         // of 50 passed to the command would give quite different cells, so a mix-up would show.
         OwnMargins(d, 4, false, 1, true);
         CDizovLayerOverlayProp p;
         // Fractional corners show the rounding: the origin drops to (10, 20), and the extents
         // 100.2 and 59.8 become 100 and 59. The point (0, 0) passed to the command lies outside
         // this frame, and the division is still expected.
         p.SetFrameRect(10.7, 20.2, 110.9, 80, 3);
         p.color = TBpp32::FromValue(0xFF123456u);
         d.Overlay().AddFrame(p, true, true);
       },
       [](PanelDoc& d) { return cmd::EventDivFrameRectN(d.ev, 0, 0, 2, 2, 50, 50, cmd::DIVIDE_UNIT_PIXEL); },
       "Div Frame (Vector)",
       [](PanelDoc& d) {
         // (10, 20, 100, 59) with gaps 4 and 10: cells 48 x 24.
         std::vector<std::array<double, 4>> got;
         // As with objects, the first cell comes last in the list. Each cell must also keep the
         // frame type, line width and colour of the divided material.
         for (int i = 0; i < d.Overlay().Count(); ++i) {
           const CDizovLayerOverlayData& m = *d.Overlay().Material(i);
           got.push_back({m.x0, m.y0, m.x1, m.y1});
           EXPECT_EQ(m.type, CDizovLayerOverlayData::TYPE_FRAME_RECT);
           EXPECT_EQ(m.fw, 3);
           EXPECT_EQ(m.color.Value(), 0xFF123456u);
         }
         EXPECT_EQ(got, (std::vector<std::array<double, 4>>{
                            {62, 54, 110, 78}, {10, 54, 58, 78}, {62, 20, 110, 44}, {10, 20, 58, 44}}));
       },
       254},
      {"a picture material is not divided", {{LAYER_32BPP}},
       [](PanelDoc& d) {
         CImage32 img(4, 4);
         img.Fill(TBpp32{});
         d.Overlay().AddImg(img, CDizovLayerOverlayProp(), true);
       },
       [](PanelDoc& d) { return cmd::EventDivFrameRectN(d.ev, 0, 0, 2, 2, 1, 1, cmd::DIVIDE_UNIT_PIXEL); }, ""},
  };
  for (const DivideCase& c : cases) RunDivideCase(c);
}

// Each point within 1e-9 of the expected one.
void ExpectPoints(const DividePoints& got, const DividePoints& want) {
  // Sizes must agree before the loop indexes both vectors. The ASSERT leaves only this helper, so
  // the calling check carries on after a failure.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
  }
}

// A line offset by 4 at right angles meets an edge at 45 degrees 4 / sin 45 further along, about
// 5.657. The slanted case with a margin of 8 moves its crossing points by this much.
const double kDivideRoot = 4 * std::sqrt(2.0);  // a half gap of 4 along an edge at 45 degrees

// A cut parallel to a side leaves rectangles and takes the margin of the axis it separates: X for
// a vertical line, Y for a horizontal one. A slanted cut turns the frame into polygons. The line
// has to cross a frame completely, otherwise that frame stays as it is.
TEST(PanelDivide, LineSplitOfFrameObjects) {
  const DivideCase cases[] = {
      {"a vertical cut leaves exactly the margin", kVectorDoc,
       [](PanelDoc& d) {
         // The X margin of 7 is split 4 to the left and 3 to the right of x = 50. The pieces span
         // 10 to 46 and 53 to 110, which are the widths 36 and 57 expected below.
         EnvPixels(d, 7, 2);
         AddFrameRect(d, 10, 10, 100, 80);
       },
       [](PanelDoc& d) { return cmd::EventDivFrame(d.ev, 50, 0, 50, 100, false); }, "Div Frame",
       [](PanelDoc& d) {
         EXPECT_EQ(FrameBoxes(d), (std::vector<DivideBox>{{10, 10, 36, 80}, {53, 10, 57, 80}}));
         EXPECT_EQ(d.Objects().items[1]->prop.type, VECTOR_FRAME_RECT);
         EXPECT_EQ(d.Objects().items[1]->prop.name, L"koma");
       }},
      {"a horizontal cut, drawn right to left", kVectorDoc,
       [](PanelDoc& d) {
         // The Y margin of 10 puts the edges at 45 and 55, so both pieces are 35 high. The upper
         // piece still comes first although the line runs from right to left.
         EnvPixels(d, 3, 10);
         AddFrameRect(d, 10, 10, 100, 80);
       },
       [](PanelDoc& d) { return cmd::EventDivFrame(d.ev, 120, 50, 0, 50, false); }, "Div Frame",
       [](PanelDoc& d) { EXPECT_EQ(FrameBoxes(d), (std::vector<DivideBox>{{10, 10, 100, 35}, {10, 55, 100, 35}})); }},
      {"no margin with an odd margin overlaps by one", kVectorDoc,
       [](PanelDoc& d) {
         // The last argument of the command asks for no margin. With the odd margin of 7 the
         // expected pieces are 10 to 50 and 49 to 110, whose widths 40 and 61 add up to 101 for a
         // frame 100 wide.
         EnvPixels(d, 7, 2);
         AddFrameRect(d, 10, 10, 100, 80);
       },
       [](PanelDoc& d) { return cmd::EventDivFrame(d.ev, 50, 0, 50, 100, true); }, "Div Frame",
       [](PanelDoc& d) { EXPECT_EQ(FrameBoxes(d), (std::vector<DivideBox>{{10, 10, 40, 80}, {49, 10, 61, 80}})); }},
      {"the tool's own margins in millimetres", kVectorDoc,
       [](PanelDoc& d) {
         // Only X is in millimetres: 1 mm is 10 pixels at 254 dpi, giving edges at 45 and 55. The
         // Y value of 2 pixels has no effect on a vertical cut.
         OwnMargins(d, 1, true, 2, false);
         AddFrameRect(d, 10, 10, 100, 80);
       },
       [](PanelDoc& d) { return cmd::EventDivFrame(d.ev, 50, 0, 50, 100, false); }, "Div Frame",
       [](PanelDoc& d) { EXPECT_EQ(FrameBoxes(d), (std::vector<DivideBox>{{10, 10, 35, 80}, {55, 10, 55, 80}})); },
       254},
      {"a slanted cut gives two polygons", kVectorDoc,
       [](PanelDoc& d) {
         EnvPixels(d, 8, 8);
         AddFrameRect(d, 0, 0, 100, 100, 2);
       },
       [](PanelDoc& d) { return cmd::EventDivFrame(d.ev, 10, -10, 110, 90, false); }, "Div Frame",
       [](PanelDoc& d) {
         const auto& list = d.Objects();
         // Guards the indexing below, which would read past the pieces if the cut had not produced
         // two.
         ASSERT_EQ(list.num, 2);
         for (int i = 0; i < 2; ++i) {
           EXPECT_EQ(list.items[i]->prop.type, VECTOR_FRAME);
           EXPECT_EQ(list.items[i]->prop.lineWidth, 2);
         }
         // The line is y = x - 20 and meets the top edge at x = 20 and the right edge at y = 80.
         // Each piece draws back by r along both edges, so one is the triangle at the corner (100,
         // 0) and the other keeps the remaining three corners.
         const double r = kDivideRoot;
         ExpectPoints(list.items[0]->points, {{0, 0}, {20 - r, 0}, {100, 80 + r}, {100, 100}, {0, 100}});
         ExpectPoints(list.items[1]->points, {{20 + r, 0}, {100, 0}, {100, 80 - r}});
       }},
      {"two frames crossed: one step, pieces on top in order", kVectorDoc,
       [](PanelDoc& d) {
         // The line at x = 40 crosses the first two frames and misses the third. Half of the
         // margin of 4 gives edges at 38 and 42.
         EnvPixels(d, 4, 4);
         AddFrameRect(d, 0, 0, 100, 50);
         AddFrameRect(d, 0, 60, 100, 50);
         AddFrameRect(d, 200, 0, 50, 50);
       },
       [](PanelDoc& d) { return cmd::EventDivFrame(d.ev, 40, -5, 40, 120, false); }, "Div Frame",
       [](PanelDoc& d) {
         // The divided frames keep their places and their new pieces are appended after the
         // untouched frame. This differs from the click split, which inserts the new piece below
         // the divided one.
         EXPECT_EQ(FrameBoxes(d), (std::vector<DivideBox>{{0, 0, 38, 50}, {0, 60, 38, 50}, {200, 0, 50, 50},
                                                          {42, 0, 58, 50}, {42, 60, 58, 50}}));
       }},
      {"a line ending inside crosses once", kVectorDoc, [](PanelDoc& d) { AddFrameRect(d, 10, 10, 100, 80); },
       [](PanelDoc& d) { return cmd::EventDivFrame(d.ev, 50, 0, 50, 40, false); }, ""},
      {"a line of zero length", kVectorDoc, [](PanelDoc& d) { AddFrameRect(d, 10, 10, 100, 80); },
       [](PanelDoc& d) { return cmd::EventDivFrame(d.ev, 50, 50, 50, 50, false); }, ""},
      {"an offset line that misses an edge leaves the frame", kVectorDoc,
       [](PanelDoc& d) {
         // The line x + y = 5 cuts the corner, but each piece needs its own line offset by 10. One
         // of these is about x + y = -9.1, which never touches a frame starting at (0, 0), so no
         // second piece exists and the frame stays whole.
         EnvPixels(d, 20, 20);
         AddFrameRect(d, 0, 0, 100, 100);
       },
       [](PanelDoc& d) { return cmd::EventDivFrame(d.ev, -10, 15, 15, -10, false); }, ""},
      {"a busy context", kVectorDoc,
       [](PanelDoc& d) {
         AddFrameRect(d, 10, 10, 100, 80);
         d.ev->busy = true;
       },
       [](PanelDoc& d) { return cmd::EventDivFrame(d.ev, 50, 0, 50, 100, false); }, ""},
      {"no room for the new piece", kVectorDoc,
       [](PanelDoc& d) {
         AddFrameRect(d, 10, 10, 100, 80);
         while (d.Objects().num < CDizovLayerVector::TList::kCapacity) AddFrameRect(d, 300, 200, 5, 5);
       },
       [](PanelDoc& d) { return cmd::EventDivFrame(d.ev, 50, 0, 50, 100, false); }, ""},
  };
  for (const DivideCase& c : cases) RunDivideCase(c);
}

CDizovLayerOverlayData* AddMaterialRect(PanelDoc& d, double x0, double y0, double x1, double y1,
                                        bool update = true) {
  // The rectangle is given by two corners, unlike AddFrameRect, which takes a corner and a size.
  // The corners 10, 10, 110, 90 describe the same 100 x 80 area as the object cases above.
  CDizovLayerOverlayProp p;
  p.SetFrameRect(x0, y0, x1, y1, 2);
  p.color = TBpp32::FromValue(0xFF336699u);
  d.Overlay().AddFrame(p, true, update);
  return d.Overlay().Material(d.Overlay().Count() - 1);
}

// Corners are reported as they are stored, so the gap between neighbours is the next x0 minus the
// previous x1, with no width to add.
std::vector<std::array<double, 4>> MaterialCorners(PanelDoc& d) {
  std::vector<std::array<double, 4>> out;
  for (int i = 0; i < d.Overlay().Count(); ++i) {
    const CDizovLayerOverlayData& m = *d.Overlay().Material(i);
    out.push_back({m.x0, m.y0, m.x1, m.y1});
  }
  return out;
}

TEST(PanelDivide, LineSplitOfFrameMaterials) {
  // There is no vector layer here, so the cut is applied to the frame materials in the overlay and
  // the step has its own caption.
  const std::vector<engine_test::LayerPlan> raster = {{LAYER_8BPP}};
  const DivideCase cases[] = {
      // Materials take the tool's margins even while the environment's are switched on.
      {"a vertical cut with the tool's margin X", raster,
       [](PanelDoc& d) {
         // The environment's 20 pixels are a decoy: they would put the edges at 40 and 60, while
         // the tool's 7 gives the expected 46 and 53. The tool's values are set directly below
         // because OwnMargins would switch the environment off.
         EnvPixels(d, 20, 20);
         d.Control().divideValueX = 7;
         d.Control().divideUnitX = 0;
         AddMaterialRect(d, 10, 10, 110, 90);
       },
       [](PanelDoc& d) { return cmd::EventDivFrame(d.ev, 50, 0, 50, 100, false); }, "Div Frame (Material)",
       [](PanelDoc& d) {
         EXPECT_EQ(MaterialCorners(d), (std::vector<std::array<double, 4>>{{10, 10, 46, 90}, {53, 10, 110, 90}}));
         const CDizovLayerOverlayData& m = *d.Overlay().Material(1);
         EXPECT_EQ(m.type, CDizovLayerOverlayData::TYPE_FRAME_RECT);
         EXPECT_EQ(m.fw, 2);
         EXPECT_EQ(m.color.Value(), 0xFF336699u);
       }},
      {"the no-margin request does not reach materials", raster,
       [](PanelDoc& d) {
         // The horizontal cut takes the Y margin of 8, giving edges at 46 and 54. The command is
         // called with its no-margin argument set, yet the full gap is expected.
         OwnMargins(d, 4, false, 8, false);
         AddMaterialRect(d, 10, 10, 110, 90);
       },
       [](PanelDoc& d) { return cmd::EventDivFrame(d.ev, 0, 50, 120, 50, true); }, "Div Frame (Material)",
       [](PanelDoc& d) {
         EXPECT_EQ(MaterialCorners(d), (std::vector<std::array<double, 4>>{{10, 10, 110, 46}, {10, 54, 110, 90}}));
       }},
      {"a slanted cut gives two polygons on whole pixels", raster,
       [](PanelDoc& d) {
         // The unequal margins show that this slanted cut uses Y. Half of 8 shifts the crossings
         // by about 5.657, so 20 becomes 14.34 and 25.66, stored as 14 and 26. On the right edge
         // 80 becomes 86 and 74 in the same way.
         OwnMargins(d, 3, false, 8, false);
         AddMaterialRect(d, 0, 0, 100, 100);
       },
       [](PanelDoc& d) { return cmd::EventDivFrame(d.ev, 10, -10, 110, 90, false); }, "Div Frame (Material)",
       [](PanelDoc& d) {
         ASSERT_EQ(d.Overlay().Count(), 2);
         const CDizovLayerOverlayData& one = *d.Overlay().Material(0);
         const CDizovLayerOverlayData& two = *d.Overlay().Material(1);
         EXPECT_EQ(one.type, CDizovLayerOverlayData::TYPE_FRAME_POLY);
         EXPECT_EQ(two.type, CDizovLayerOverlayData::TYPE_FRAME_POLY);
         EXPECT_EQ(two.fw, 2);
         ExpectPoints(one.points, {{0, 0}, {14, 0}, {100, 86}, {100, 100}, {0, 100}});
         ExpectPoints(two.points, {{26, 0}, {100, 0}, {100, 74}});
       }},
      {"a polygon material", raster,
       [](PanelDoc& d) {
         OwnMargins(d, 6, false, 6, false);
         CDizovLayerOverlayProp p;
         // A square given as a polygon stays a polygon even when the cut is vertical, so the
         // pieces are compared by their points. Half of the margin of 6 puts the edges at 47 and
         // 53.
         p.SetFramePoly({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 1);
         d.Overlay().AddFrame(p, false, true);
       },
       [](PanelDoc& d) { return cmd::EventDivFrame(d.ev, 50, -1, 50, 101, false); }, "Div Frame (Material)",
       [](PanelDoc& d) {
         ExpectPoints(d.Overlay().Material(0)->points, {{0, 0}, {47, 0}, {47, 100}, {0, 100}});
         ExpectPoints(d.Overlay().Material(1)->points, {{53, 0}, {100, 0}, {100, 100}, {53, 100}});
       }},
      {"a picture material is not cut", raster,
       [](PanelDoc& d) {
         CImage32 img(40, 40);
         img.Fill(TBpp32{});
         CDizovLayerOverlayProp p;
         p.x = p.y = 50;
         d.Overlay().AddImg(img, p, true);
       },
       [](PanelDoc& d) { return cmd::EventDivFrame(d.ev, 50, 0, 50, 100, false); }, ""},
      {"no room for the new material", raster,
       [](PanelDoc& d) {
         // The frame to cut is added first, and the fillers lie off the line. The cut does reach a
         // frame, and only the full material list refuses it.
         AddMaterialRect(d, 10, 10, 110, 90);
         while (d.Overlay().Count() < CDizovLayerOverlay::kMaxMaterials) AddMaterialRect(d, 300, 200, 305, 205, false);
       },
       [](PanelDoc& d) { return cmd::EventDivFrame(d.ev, 50, 0, 50, 100, false); }, ""},
  };
  for (const DivideCase& c : cases) RunDivideCase(c);
}

// ---- Random convex frames ----

double DivideArea(const DividePoints& p) {
  // Shoelace sum over the edges, with the modulo closing the outline. The absolute value makes the
  // winding direction irrelevant. A square of side 100 sums to 20000 and gives 10000, and an empty
  // polygon gives 0.
  double a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const CVector2<double>& u = p[i];
    const CVector2<double>& v = p[(i + 1) % p.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return std::fabs(a) * 0.5;
}

// The part of a convex polygon where n·p lies within [lo, hi] (two half-plane clips).
DividePoints DivideClip(const DividePoints& poly, CVector2<double> n, double lo, double hi) {
  // Keeps the side where sign * (n·p - bound) is not negative. With sign -1 the same code clips
  // against an upper bound.
  auto clip = [&](const DividePoints& in, double sign, double bound) {
    DividePoints out;
    for (size_t i = 0; i < in.size(); ++i) {
      const CVector2<double>& a = in[i];
      const CVector2<double>& b = in[(i + 1) % in.size()];
      const double da = sign * (n.Dot(a) - bound), db = sign * (n.Dot(b) - bound);
      if (da >= 0) out.push_back(a);
      // Exactly one end of the edge is inside, so da - db cannot be zero. With da = 3 and db = -1
      // the crossing lies at t = 0.75 from a to b.
      if ((da >= 0) != (db >= 0)) {
        const double t = da / (da - db);
        out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
      }
    }
    return out;
  };
  // The lower bound is applied first and the upper one to what remains. If the first clip leaves
  // nothing, the second loop does not run and the result is empty, with area 0.
  return clip(clip(poly, 1, lo), -1, hi);
}

// Convex frames (polygons and rectangles) cut by random slanted lines: the two pieces and the
// strip of the gap centred on the line make up the frame, and the pieces stand the margin apart.
TEST(PanelDivide, RandomConvexFramesKeepAreaAndGap) {
  // The fixed seed makes a failing round repeatable with the same standard library. The
  // distribution's algorithm is left to the library, so the exact frames may differ between
  // platforms.
  std::mt19937 rng(20261216);
  std::uniform_real_distribution<double> unit(0, 1);
  int split = 0;
  PanelDoc d(600, 600, kVectorDoc);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    // One document serves all rounds, so the previous round's pieces are removed first. The later
    // check for exactly two objects depends on this.
    d.Objects().clear();
    // An even number from 2 to 16. An even margin lets the strip below use an exact whole half on
    // both sides of the line.
    const int margin = 2 * int(1 + unit(rng) * 8);
    EnvPixels(d, margin, margin);
    DividePoints frame;
    if (round % 4 == 0) {
      const int x = int(unit(rng) * 100), y = int(unit(rng) * 100);
      const int w = 150 + int(unit(rng) * 300), h = 150 + int(unit(rng) * 300);
      AddFrameRect(d, x, y, w, h);
      // The same outline as plain points, kept because the command replaces the frame and the area
      // check needs the original.
      frame = {{double(x), double(y)}, {double(x + w), double(y)}, {double(x + w), double(y + h)}, {double(x), double(y + h)}};
    } else {
      const int n = 3 + int(unit(rng) * 7);
      std::vector<double> angles;
      for (int i = 0; i < n; ++i) angles.push_back(unit(rng) * 2 * std::numbers::pi);
      // Points on an ellipse taken in order of angle form a convex polygon. Unsorted angles could
      // make its edges cross. The radii stay below 280 around (300, 300), which keeps the shape
      // inside the 600 pixel document.
      std::sort(angles.begin(), angles.end());
      const double rx = 100 + unit(rng) * 180, ry = 100 + unit(rng) * 180;
      for (double a : angles) frame.push_back({300 + rx * std::cos(a), 300 + ry * std::sin(a)});
      // Angles that fall close together give slivers with little area to cut, so such rounds are
      // skipped.
      if (DivideArea(frame) < 5000) continue;
      d.e->AddVector(d.Active(), -1)->SetFrame(frame, 1);
    }
    // A line through two inner points, reaching past the frame on both sides.
    auto inner = [&] {
      // A weighted mean of the corners with weights of at least 0.2. Since no weight is zero, the
      // point lies strictly inside the convex frame.
      CVector2<double> c{0, 0};
      double total = 0;
      for (const auto& p : frame) {
        const double w = 0.2 + unit(rng);
        c.x += p.x * w, c.y += p.y * w, total += w;
      }
      return CVector2<double>{c.x / total, c.y / total};
    };
    const CVector2<double> a = inner(), b = inner();
    const CVector2<double> dir = (b - a).Unit();
    // 900 is more than the document's diagonal of about 849, so both ends fall outside the frame.
    // Rounding to whole pixels turns the line slightly, which is why the checks below start again
    // from these rounded ends and not from a and b.
    const int x1 = int(std::lround(a.x - dir.x * 900)), y1 = int(std::lround(a.y - dir.y * 900));
    const int x2 = int(std::lround(a.x + dir.x * 900)), y2 = int(std::lround(a.y + dir.y * 900));
    // Cuts parallel to an axis are left to the fixed cases above, where a rectangle frame yields
    // rectangles. The checks here read polygon points.
    if (x1 == x2 || y1 == y2) continue;
    // A refusal is allowed here, for instance when an offset line misses an edge near a corner.
    // The count after the loop makes sure that this does not happen too often.
    if (!cmd::EventDivFrame(d.ev, x1, y1, x2, y2, false)) continue;
    ++split;
    ASSERT_EQ(d.Objects().num, 2);
    const DividePoints one = d.Objects().items[0]->points, two = d.Objects().items[1]->points;
    const CVector2<double> n = CVector2<double>(x2 - x1, y2 - y1).Unit();
    // n runs along the line, and turning it by 90 degrees gives the direction across it. The dot
    // product with this unit vector is a signed distance, and centre is the value that holds for
    // the whole line.
    const CVector2<double> normal{-n.y, n.x};
    const double centre = normal.Dot(CVector2<double>(x1, y1));
    const double half = margin / 2;
    const DividePoints strip = DivideClip(frame, normal, centre - half, centre + half);
    // The tolerance grows with the frame's area. The sum catches pieces that lose or overlap area,
    // though not a gap shifted on its own, which the next check covers.
    EXPECT_NEAR(DivideArea(one) + DivideArea(two) + DivideArea(strip), DivideArea(frame), 1e-6 * DivideArea(frame));
    // The gap across the line: the pieces lie on either side of the strip.
    double lo1 = 1e300, hi1 = -1e300, lo2 = 1e300, hi2 = -1e300;
    // Each piece is reduced to the interval it covers across the line. For a convex polygon the
    // corners alone determine both ends.
    for (const auto& p : one) lo1 = std::min(lo1, normal.Dot(p)), hi1 = std::max(hi1, normal.Dot(p));
    for (const auto& p : two) lo2 = std::min(lo2, normal.Dot(p)), hi2 = std::max(hi2, normal.Dot(p));
    // Either piece may lie on the higher side, depending on the direction of the line. If one
    // covers 105 to 200 and two covers 20 to 95, the gap is 105 - 95 = 10.
    const double gap = lo1 > hi2 ? lo1 - hi2 : lo2 - hi1;
    EXPECT_NEAR(gap, margin, 1e-9);
  }
  // More than 120 of the 200 rounds must reach the checks, so that the skips and refusals above
  // cannot leave the test passing with little tested.
  EXPECT_GT(split, 120);
}

TEST(PanelDivide, RowsAreInstalled) {
  // Has to run before the table entries in namespace kelm are queried or called. The other tests
  // call the functions in the command namespace directly and do not need it.
  InstallDizovCommands();
  for (bool installed : {kelm::CanEventDivFrameRect.Installed(), kelm::EventDivFrameRect.Installed(),
                         kelm::EventDivFrameRectN.Installed(), kelm::EventDivFrame.Installed(),
                         kelm::CanEventPathVertex.Installed(), kelm::EventPathVertex.Installed(),
                         kelm::EventPathLayerSelect.Installed(), kelm::CanEventPathLayerSelect.Installed()}) {
    EXPECT_TRUE(installed);
  }
  PanelDoc d(200, 200, kVectorDoc);
  EnvPixels(d, 10, 10);
  AddFrameRect(d, 0, 0, 100, 100);
  // The three calls through the table build on each other. The line makes 0 to 45 and 55 to 100,
  // the click at (20, 50) splits the left piece into rows, and the grid at (80, 20) splits the
  // right one into two cells.
  EXPECT_EQ(kelm::EventDivFrame(d.ev, 50, -5, 50, 105, false), 1);
  EXPECT_EQ(kelm::EventDivFrameRect(d.ev, 20, 50, true), 1);
  EXPECT_EQ(kelm::EventDivFrameRectN(d.ev, 80, 20, 2, 1, 2, 2, 1), 1);
  // One frame plus one new piece from each of the three calls gives four objects.
  EXPECT_EQ(d.Objects().num, 4);
}

}  // namespace
}  // namespace kelm
