// The installer points the input's material rows at the material commands: calls through the
// rows from a document window's context edit the active layer's materials with one step each.
#include <gtest/gtest.h>

#include "dizov/command/command_install.h"
#include "dizov/command/object_commands.h"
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

// Three frames at x0 = 2, 12 and 22 start with the last one, slot 2, as current. Lowering it swaps
// slots 1 and 2, raising it swaps them back, and the delete then leaves two, so each row shows its
// own effect and adds one step.
TEST(MaterialRows, InputCallsReachTheInstalledCommands) {
  SetSLocale(SLOCALE_ENGLISH);
  InstallDizovCommands();
  EXPECT_TRUE(EventDeleteMaterial.Installed());
  EXPECT_TRUE(EventUpperMaterial.Installed());
  EXPECT_TRUE(EventLowerMaterial.Installed());
  CorvanManager manager;
  CorvanCanvas canvas(&manager);
  canvas.Initialize(64, 48, 72);
  CDizovEvent* ev = canvas.Event();
  CDizovEngine& e = *canvas.Data()->engine;
  CDizovUndo& undo = *canvas.Data()->undo;
  ASSERT_TRUE(e.ActiveLayer() != nullptr && e.ActiveLayer()->TypeBitmap());
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(command::EventAddMaterialKoma(ev, 2 + 10 * k, 2, 8, 8, 1, false));
  const CDizovLayerOverlay& o = e.ActiveLayer()->Overlay();
  // Cleared after the setup, so the empty list at the end speaks only for the three calls through
  // the rows.
  StandInCalls().clear();
  const int steps = undo.count;

  EXPECT_EQ(EventLowerMaterial(ev, "Material Down"), 0);
  EXPECT_EQ(o.materials.index, 1);
  EXPECT_EQ(o.Material(2)->x0, 12);
  EXPECT_EQ(EventUpperMaterial(ev, "Material Up"), 0);
  EXPECT_EQ(o.materials.index, 2);
  EXPECT_EQ(o.Material(2)->x0, 22);
  EXPECT_EQ(EventDeleteMaterial(ev), 1);
  EXPECT_EQ(o.Count(), 2);
  EXPECT_EQ(undo.count, steps + 3);
  EXPECT_TRUE(StandInCalls().empty());

  // The rows are globals that outlive this test, so these three are put back for whatever runs
  // later in the same process.
  EventDeleteMaterial.Reset();
  EventUpperMaterial.Reset();
  EventLowerMaterial.Reset();
}

}  // namespace
}  // namespace kelm
