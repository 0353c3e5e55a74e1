// The command rows through which input reaches the editing commands: a call goes to the installed
// command with its arguments untouched, and a reset or a null install puts the recording stand-in
// back.
#include "dizov/input/command_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/message_text.h"

namespace kelm {
namespace {

// Swaps the function behind a command row and checks which one a call reaches. The replacement
// functions count their calls in gRowTableSeen, while a row with nothing installed logs its name
// and arguments in StandInCalls(). Both records and the rows themselves outlive a test, so a test
// clears the records before counting and resets the rows it installed.
struct TRowTableSeen {
  int calls = 0;
  CDizovEvent* event = nullptr;
  std::vector<CVector2<double>> points;
  uint32_t color = 0;
  int opacity = -1;
};
TRowTableSeen gRowTableSeen;

// The points are copied because the vector is the caller's and may change once the call returns.
int RowTablePolygon(CDizovEvent* e, std::vector<CVector2<double>>& p, TBpp32 color, int opacity) {
  ++gRowTableSeen.calls;
  gRowTableSeen.event = e;
  gRowTableSeen.points = p;
  gRowTableSeen.color = color.Value();
  gRowTableSeen.opacity = opacity;
  return 0x40;
}

// Gives each argument its own decimal digit, so swapped or altered arguments change the result: 3,
// 2, 1, true gives 3000 + 200 + 10 + 1 = 3211.
int RowTableInsert(CDizovEvent*, int index, int active, int kind, bool flag) {
  ++gRowTableSeen.calls;
  return index * 1000 + active * 100 + kind * 10 + int(flag);
}

TEST(CommandTable, RowsStartOnTheirRecordingStandIns) {
  for (const char* name : {EventCopy.Name(), EventCut.Name(), EventPaste.Name(), EventLayerDuplicate.Name(),
                           EventLayerRemove.Name(), EventLayerMergeAll.Name(), EventSelectDeselect.Name()}) {
    SCOPED_TRACE(name);
    // With start position 0, rfind can match only at the front, which makes this a prefix test.
    EXPECT_EQ(std::string(name).rfind("Event", 0), 0u);
  }
  EXPECT_FALSE(EventCopy.Installed());
  EXPECT_FALSE(EventLayerInsert.Installed());
  EXPECT_FALSE(EventFillPolygon.Installed());
  StandInCalls().clear();
  EXPECT_EQ(EventLayerInsert(nullptr, 4, 2, -1, true), 0);
  EXPECT_EQ(EventLayerAdd(nullptr, 11), 0);
  // Fatal on a mismatch, since the lines below index both entries.
  ASSERT_EQ(StandInCalls().size(), 2u);
  EXPECT_EQ(StandInCalls()[0].name, "EventLayerInsert");
  // Arguments are logged as doubles, so the flag true reads back as 1.
  EXPECT_EQ(StandInCalls()[0].args, (std::vector<double>{4, 2, -1, 1}));
  EXPECT_EQ(StandInCalls()[1].name, "EventLayerAdd");
  EXPECT_EQ(StandInCalls()[1].args, (std::vector<double>{11}));
}

TEST(CommandTable, DispatcherReachesTheInstalledCommandUntilReset) {
  SetSLocale(SLOCALE_ENGLISH);
  CorvanManager manager;
  CorvanCanvas canvas(&manager);
  canvas.Initialize(64, 48, 72);
  CDizovEvent* ev = canvas.Event();
  manager.tool->SetFillPolygon();
  // An unusual value, expected back below as the opacity argument.
  manager.control->fillAlpha = 77;

  gRowTableSeen = {};
  StandInCalls().clear();
  EventFillPolygon.Install(RowTablePolygon);
  EXPECT_TRUE(EventFillPolygon.Installed());
  ev->polygon = {{1, 2}, {30, 4}, {9, 40}};
  ev->FinishPolygon();
  EXPECT_EQ(gRowTableSeen.calls, 1);
  EXPECT_EQ(gRowTableSeen.event, ev);
  EXPECT_EQ(gRowTableSeen.points, (std::vector<CVector2<double>>{{1, 2}, {30, 4}, {9, 40}}));
  EXPECT_EQ(gRowTableSeen.opacity, 77);
  EXPECT_TRUE(StandInCalls().empty());  // the stand-in was not called

  // Reset and a null install both put the stand-in back; other rows stay as they were.
  EventLayerInsert.Install(RowTableInsert);
  EXPECT_EQ(EventLayerInsert(nullptr, 3, 2, 1, true), 3211);
  for (int way = 0; way < 2; ++way) {
    // Installed again on each pass, so that the null install also starts from a replaced row.
    EventFillPolygon.Install(RowTablePolygon);
    if (way == 0) EventFillPolygon.Reset();
    else EventFillPolygon.Install(nullptr);
    EXPECT_FALSE(EventFillPolygon.Installed());
    StandInCalls().clear();
    ev->polygon = {{1, 2}, {30, 4}, {9, 40}};
    ev->FinishPolygon();
    ASSERT_EQ(StandInCalls().size(), 1u) << way;
    EXPECT_EQ(StandInCalls()[0].name, "EventFillPolygon");
    // One polygon call and one insert call came earlier; a third would mean the removed
    // replacement still ran.
    EXPECT_EQ(gRowTableSeen.calls, 2);
  }
  EXPECT_TRUE(EventLayerInsert.Installed());
  // The first test expects this row to be uninstalled, whatever the order of the tests.
  EventLayerInsert.Reset();
}

}  // namespace
}  // namespace kelm
