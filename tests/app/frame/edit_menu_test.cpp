// The Edit menu's fill, clear and clear-through reach the document commands: each changes the
// active document's pixels by one undo step, and none acts while a mouse button is held.
#include <QAction>
#include <QMenu>

#include <string>

#include "dizov/input/event.h"
#include "dizov/input/event_mouse.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/undo_data.h"
#include "app/frame/menu_items.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

using EditMenu = MdiFixture;

// Reads the step the next undo would take back, which is the newest one. It returns an empty
// string when there is no undo object or no step, so a caption check then fails instead of reading
// through a null pointer.
std::string LastCaption() {
  kelm::CDizovUndo* u = ActUndo();
  const kelm::CUndoData* d = u != nullptr ? u->NextUndo() : nullptr;
  return d != nullptr ? d->name : std::string();
}

TEST_F(EditMenu, FillClearAndClearThroughReachTheDocument) {
  const QList<QAction*> items = MainForm->EditItem->actions();
  for (QAction* a : {MainForm->ActionEditFill, MainForm->ActionEditClear, MainForm->ActionEditClearThrough}) {
    ASSERT_NE(a, nullptr);
    // The menu holds the item linked to the action, not the action itself, so the lookup has to go
    // through LinkedMenuItem.
    EXPECT_TRUE(items.contains(LinkedMenuItem(a))) << a->text().toStdString();
  }
  TMDIChild* w = NewDoc(64, 48);
  ASSERT_NE(w, nullptr);
  kelm::CDizovEngine* e = w->ac->Core();
  kelm::CDizovEvent* ev = w->ac->Event();
  kelm::CDizovLayer* layer = e->ActiveLayer();
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(layer->Is32Bpp());
  ev->control->SetColor(kelm::TBpp32::FromValue(0xFF336699u));
  // All later counts are relative to this one, so steps recorded before it do not matter.
  const int steps = ActUndo()->count;

  // Held mouse button: refused.
  ev->Mouse()->SetMouseDown(true);
  MainForm->ActionEditFill->trigger();
  ev->Mouse()->SetMouseDown(false);
  EXPECT_EQ(ActUndo()->count, steps);
  EXPECT_EQ(layer->img32.PixelGet(10, 10).Value(), 0u);

  MainForm->ActionEditFill->trigger();
  EXPECT_EQ(ActUndo()->count, steps + 1);
  EXPECT_EQ(LastCaption(), "Fill (Selected)");
  // The last pixel of a 64 x 48 layer: with nothing selected, the fill covers everything.
  EXPECT_EQ(layer->img32.PixelGet(63, 47).Value(), 0xFF336699u);

  // Clear-through takes the selection off every layer.
  for (int y = 0; y < 10; ++y) {
    // Selects x 0 to 19 and y 0 to 9, so of the pixels read below (5,5) lies inside and (30,30)
    // outside.
    for (int x = 0; x < 20; ++x) e->CurrentSelect()->mask.PixelSet(x, y, kelm::TBpp8{255});
  }
  MainForm->ActionEditClearThrough->trigger();
  EXPECT_EQ(ActUndo()->count, steps + 2);
  EXPECT_EQ(LastCaption(), "ClearMany (Selected)");
  EXPECT_EQ(layer->img32.PixelGet(5, 5).Value(), 0u);
  EXPECT_EQ(layer->img32.PixelGet(30, 30).Value(), 0xFF336699u);

  // With the mask empty again the clear takes the whole layer, not just the 20 x 10 box, which is
  // already blank.
  e->CurrentSelect()->mask.Clear();
  MainForm->ActionEditClear->trigger();
  EXPECT_EQ(ActUndo()->count, steps + 3);
  EXPECT_EQ(LastCaption(), "Clear (Selected)");
  EXPECT_TRUE(layer->ColoredRectCanvas().IsNull());
}

}  // namespace
}  // namespace app_test
