// The installer points the input's layer rows at the commands: a call through the row from a
// document window's context changes the document with its undo step, and no stand-in records it.
#include <gtest/gtest.h>

#include <vector>

#include "dizov/command/command_install.h"
#include "dizov/engine/engine.h"
#include "dizov/input/command_table.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/undo/undo.h"

namespace kelm {
namespace {

// The rows are callable objects shared by the whole program, so the test installs the commands,
// calls them as the input code would, and resets the rows at the end. Each call works on the stack
// left by the one before, so their order matters.
TEST(LayerRows, InputCallsReachTheInstalledCommands) {
  SetSLocale(SLOCALE_ENGLISH);
  InstallDizovCommands();
  for (bool installed : {EventLayerInsert.Installed(), EventLayerAdd.Installed(), EventLayerDuplicate.Installed(),
                         EventLayerRemove.Installed(), EventLayerMergeAll.Installed()}) {
    EXPECT_TRUE(installed);
  }
  CorvanManager manager;
  CorvanCanvas canvas(&manager);
  canvas.Initialize(64, 48, 72);
  CDizovEvent* ev = canvas.Event();
  CDizovEngine& e = *canvas.Data()->engine;
  CDizovUndo& undo = *canvas.Data()->undo;
  // Emptied first so that the check at the end speaks only for the calls made here.
  StandInCalls().clear();
  const int layers = e.LayerNum();
  const int steps = undo.count;

  EXPECT_EQ(EventLayerAdd(ev, 5), 0);
  EXPECT_EQ(EventLayerAdd(ev, 2), 0);
  ASSERT_EQ(e.LayerNum(), layers + 2);
  EXPECT_TRUE(e.ActiveLayer()->Is1Bpp());
  EXPECT_EQ(EventLayerDuplicate(ev), 0);
  EXPECT_EQ(e.LayerNum(), layers + 3);
  const int top = e.ActiveIndex();
  const int id = e.ActiveLayer()->ID();
  // Moves the top layer to index 0. The id shows that it is the same layer and not a copy, and the
  // layer count stays the same.
  EXPECT_EQ(EventLayerInsert(ev, 0, top, -1, true), 0x920);
  EXPECT_EQ(e.LayerAt(0)->ID(), id);
  EXPECT_EQ(EventLayerRemove(ev), 1);
  EXPECT_EQ(e.LayerNum(), layers + 2);
  EXPECT_EQ(EventLayerMergeAll(ev), 1);
  EXPECT_EQ(e.LayerNum(), 1);
  // One step for each call: two adds, the duplicate, the insert, the remove and the merge.
  EXPECT_EQ(undo.count, steps + 6);
  EXPECT_TRUE(StandInCalls().empty());

  EventLayerInsert.Reset();
  EventLayerAdd.Reset();
  EventLayerDuplicate.Reset();
  EventLayerRemove.Reset();
  EventLayerMergeAll.Reset();
}

}  // namespace
}  // namespace kelm
