// The installed rows: a polygon finished by canvas input reaches the area fills with the
// dispatcher's fill colour, and each tool's shape becomes one undo step on the layer.
#include <gtest/gtest.h>

#include <string>

#include "dizov/command/command_install.h"
#include "dizov/input/command_table.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/undo/undo_data.h"
#include "kelm/stroke/brush_info.h"
#include "tests/dizov/command/area_fill_doc.h"

namespace kelm {
namespace {

using namespace area_fill_test;

class AreaFillRows : public ::testing::Test {
 protected:
  void SetUp() override { InstallDizovCommands(); }
  void TearDown() override {
    EventFillPolygon.Reset();
    EventFillLine.Reset();
    EventFillFrame.Reset();
    EventFillLasso.Reset();
    EventFillBrush.Reset();
  }
};

TEST_F(AreaFillRows, FinishedPolygonsReachTheFills) {
  struct Case {
    const char* name;
    void (*select)(CDizovTool&, CDizovControl&);
    const char* caption;
    NPOS probe;  // painted by every shape
  };
  const Case cases[] = {
      {"polygon", [](CDizovTool& t, CDizovControl&) { t.SetFillPolygon(); }, "Fill Shape (Layer)", {14, 12}},
      {"line", [](CDizovTool& t, CDizovControl&) { t.SetFillLine(); }, "Fill Shape (Layer)", {14, 12}},
      {"frame", [](CDizovTool& t, CDizovControl&) { t.SetFillFrame(); }, "Fill Shape (Layer)", {14, 12}},
      {"lasso", [](CDizovTool& t, CDizovControl&) { t.SetFillLasso(); }, "Fill Shape (Layer)", {14, 12}},
      {"closed-area lasso", [](CDizovTool& t, CDizovControl& c) { t.SetFillLasso(), c.fillClosed = true; },
       "FillLasso (Closed)", {20, 20}},
      {"brush polyline", [](CDizovTool& t, CDizovControl& c) { t.SetBrushPen(), c.brushShape = 2; },
       "Brush (Shape)", {40, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AreaDoc d(80, 60, {{LAYER_32BPP}});
    CBrushInfo brush;
    brush.SetSize(5, true);
    d.Control().SetBrushInfo(&brush);
    d.Control().SetColor(TBpp32::FromValue(0xFF2040A0u));
    d.Control().fillAlpha = 255;
    d.Control().fillWidth = 8;
    c.select(*d.e->tool, d.Control());
    // A closed cell of ink for the closed-area lasso; the other fills paint over it.
    for (const NRECT& r : {NRECT(16, 16, 12, 1), NRECT(16, 27, 12, 1), NRECT(16, 16, 1, 12), NRECT(27, 16, 1, 12)}) {
      Paint(d.Active()->img32, r, TBpp32::FromValue(0xFF000000u));
    }
    d.e->UpdateCopy();
    d.ev->polygon = {{10, 10}, {70, 12}, {60, 50}, {12, 45}};
    d.ev->FinishPolygon();
    EXPECT_TRUE(d.ev->polygon.empty());
    ASSERT_EQ(d.Undo()->count, 1);
    EXPECT_EQ(d.Undo()->NextUndo()->name, c.caption);
    EXPECT_EQ(d.Active()->img32.PixelGet(c.probe.x, c.probe.y).Value(), 0xFF2040A0u);
    d.Control().SetBrushInfo(nullptr);
  }
}

}  // namespace
}  // namespace kelm
