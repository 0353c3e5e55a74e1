// The layer list's handlers on a real document: drags and drops with their undo step, pending
// activation, eye clicks and drags, double clicks, the refresh flags of every case, and the
// panel in a Qt host with real mouse events and a lent scroll bar.
#include <gtest/gtest.h>

#include <QScrollBar>

#include <string>
#include <vector>

#include "dizov/engine/engine_animation.h"
#include "panel_test_util.h"
#include "platform/scroll_bar_qt.h"
#include "tests/kelm/ui/layer_list_doc.h"
#include "tests/platform/qt_app.h"
#include "tests/support/control_host.h"

namespace kelm {
namespace {

using layer_list_test::LayerListDoc;
using layer_list_test::LayerListHeld;
using LLM = CDizovViewLayer;
using LLE = CDizovViewLayerEvent;

TEST(LayerListMouse, DropIntoAFolderMovesTheLayerInOneStep) {
  panel_test::UiScope ui(1.0);
  LayerListDoc d;
  const int steps = d.Steps();
  EXPECT_EQ(d.Press(150, 20), 0x181);  // L7, already active
  EXPECT_EQ(d.panel.DragSource(), 7);
  d.Move(150, 60);
  d.Move(150, 100);  // F4's middle band
  d.panel.UpdateView({}, d.view);
  EXPECT_EQ(d.panel.DropMarker(), 2);
  EXPECT_EQ(d.Release(150, 100), 0x920);
  EXPECT_EQ(d.out.kind, LLE::kDropped);
  EXPECT_EQ(d.Ids(), (std::vector<int>{10, 11, 12, 13, 17, 14, 15, 16}));
  EXPECT_EQ(d.Parents(), (std::vector<int>{-1, -1, 14, 14, 14, -1, 16, -1}));
  EXPECT_EQ(d.Steps(), steps + 1);
  EXPECT_EQ(d.panel.LastDrop(), (std::array<int, 4>{7, 4, 1, 14}));
  EXPECT_EQ(d.panel.DragSource(), -1);
  EXPECT_FALSE(d.panel.Dragging());
}

TEST(LayerListMouse, ShortDragDropsNothingAndActivatesThePendingLayer) {
  panel_test::UiScope ui(1.0);
  LayerListDoc d;
  d.e->AddSelected({0});  // L7 active, L0 selected beside it
  const std::vector<int> ids = d.Ids();
  const int steps = d.Steps();
  d.Press(150, 260);  // L0
  EXPECT_EQ(d.e->ActiveIndex(), 7) << "a press on a selected layer keeps the active one";
  EXPECT_EQ(d.panel.PendingActivation(), 0);
  d.Move(150, 241);  // 19 pixels up, onto L1's row
  d.panel.UpdateView({}, d.view);
  EXPECT_EQ(d.panel.DropMarker(), 0);
  EXPECT_FALSE(d.panel.DropPossible());
  EXPECT_EQ(d.Release(150, 241), 0x100);
  EXPECT_EQ(d.out.kind, -1);
  EXPECT_EQ(d.e->ActiveIndex(), 0);
  EXPECT_EQ(d.Ids(), ids);
  EXPECT_EQ(d.Steps(), steps);
}

TEST(LayerListMouse, DraggingASelectedLayerMovesTheSelectionAndSkipsTheActivation) {
  panel_test::UiScope ui(1.0);
  LayerListDoc d;
  d.e->AddSelected({0});
  d.Press(150, 260);  // L0, pending
  d.Move(150, 200);
  d.Move(150, 5);  // above L7
  EXPECT_EQ(d.Release(150, 5), 0x920);
  // L0 and L7 (the selection) now sit at the top; the active layer is still L7.
  EXPECT_EQ(d.Ids().back(), 17);
  EXPECT_EQ(d.e->LayerAt(d.e->ActiveIndex())->ID(), 17);
}

// A press and release on the active layer, alone selected, after an earlier press left a
// pending layer behind, must not activate that old layer.
TEST(LayerListMouse, ReleaseForgetsThePendingActivation) {
  panel_test::UiScope ui(1.0);
  LayerListDoc d;
  d.e->AddSelected({0});
  d.Press(150, 260);  // L0: pending
  d.Move(150, 320);   // off the rows: no drop target, the release activates nothing
  d.Release(150, 320);
  EXPECT_EQ(d.e->ActiveIndex(), 7);
  d.e->SetActive(7);  // L7 alone selected
  ASSERT_EQ(d.e->SelectedCount(), 1);
  d.Press(150, 20);
  EXPECT_EQ(d.Release(150, 20), 0);
  EXPECT_EQ(d.e->ActiveIndex(), 7);
  EXPECT_EQ(d.panel.PendingActivation(), -1);
}

TEST(LayerListMouse, EyeClickRecordsOneVisibilityStep) {
  panel_test::UiScope ui(1.0);
  LayerListDoc d;
  d.e->system->undoLayerVisible = true;
  const int steps = d.Steps();
  EXPECT_EQ(d.Press(10, 20), 0x1A1);
  d.Release(10, 20);
  EXPECT_FALSE(d.L(7)->Visible());
  EXPECT_EQ(d.Steps(), steps + 1);
  EXPECT_EQ(d.LastStep(), "Layer Visible");
  EXPECT_TRUE(d.e->IsEdit());
  // Without the setting: no step.
  d.e->system->undoLayerVisible = false;
  d.Press(10, 20);
  d.Release(10, 20);
  EXPECT_TRUE(d.L(7)->Visible());
  EXPECT_EQ(d.Steps(), steps + 1);
}

TEST(LayerListMouse, EyeDragFlipsEachRowOnceAgainstItsStateAtThePress) {
  panel_test::UiScope ui(1.0);
  LayerListDoc d;
  d.L(4)->SetVisible(false);
  d.L(2)->SetVisible(false);
  const std::vector<bool> before = d.Visibles();
  d.Press(10, 20);  // L7's eye
  // Down over F6, F4, L3 and L2, then back up over F6 and away to the right: one flip each.
  std::vector<int> flags;
  for (int y : {60, 100, 140, 180, 60, 20}) flags.push_back(d.Move(y == 20 ? 200 : 10, y));
  EXPECT_EQ(flags, (std::vector<int>{0x220, 0x220, 0x220, 0x220, 0, 0}));
  d.Release(200, 20);
  std::vector<bool> want = before;
  for (int i : {7, 6, 4, 3, 2}) want[size_t(i)] = !before[size_t(i)];
  EXPECT_EQ(d.Visibles(), want);
  EXPECT_FALSE(d.panel.EyeDragging());
  // After the release a move flips nothing.
  EXPECT_EQ(d.Move(10, 260), 0);
  EXPECT_EQ(d.Visibles(), want);
}

TEST(LayerListMouse, ShiftEyeClickFlipsEveryOtherLayer) {
  panel_test::UiScope ui(1.0);
  LayerListDoc d;
  d.L(1)->SetVisible(false);
  const std::vector<bool> before = d.Visibles();
  {
    LayerListHeld keys(layer_list_test::kShift);
    d.Press(10, 20);
  }
  d.Release(10, 20);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(d.L(i)->Visible(), i == 7 ? before[7] : !before[size_t(i)]) << i;
  EXPECT_FALSE(d.panel.EyeDragging());
}

TEST(LayerListMouse, EyeClickOnOneOfThreeSelectedSetsAllThree) {
  panel_test::UiScope ui(1.0);
  LayerListDoc d;
  d.e->AddSelected({0, 2});
  d.L(0)->SetVisible(false);
  d.Press(25, 180);  // L2's eye (indent 20); L2 is visible
  d.Release(25, 180);
  EXPECT_FALSE(d.L(0)->Visible());
  EXPECT_FALSE(d.L(2)->Visible());
  EXPECT_FALSE(d.L(7)->Visible());
  EXPECT_TRUE(d.L(1)->Visible());
  EXPECT_TRUE(d.L(3)->Visible());
}

TEST(LayerListMouse, DoubleClicks) {
  panel_test::UiScope ui(1.0);
  LayerListDoc d;
  // On a name: its properties; the press that follows does nothing.
  d.Move(150, 20);
  EXPECT_EQ(d.panel.OnDoubleClick(d.ev), 7);
  EXPECT_EQ(d.Press(150, 20), 0);
  EXPECT_FALSE(d.panel.Pressed());
  EXPECT_EQ(d.panel.DragSource(), -1);
  // On the eye: the press after it is an ordinary one, so the layer flips twice.
  d.Press(10, 60);
  d.Release(10, 60);
  EXPECT_FALSE(d.L(6)->Visible());
  d.Move(10, 60);
  EXPECT_EQ(d.panel.OnDoubleClick(d.ev), -1);
  d.Press(10, 60);
  d.Release(10, 60);
  EXPECT_TRUE(d.L(6)->Visible());
  // On the thumbnail of a masked layer (L3, row 3): the hovered row's rectangles come from the
  // last redraw; both presses are ordinary ones.
  d.Move(100, 140);
  d.panel.UpdateView({}, d.view);
  const NRECT t = d.panel.ThumbRect();
  ASSERT_FALSE(t.IsNull());
  EXPECT_FALSE(d.panel.MaskRect().IsNull());
  const int tx = t.x + t.width / 2, ty = t.y + t.height / 2;
  d.Move(tx, ty);
  EXPECT_EQ(d.panel.OnDoubleClick(d.ev), -1);
  EXPECT_FALSE(d.panel.Swallowing());
  EXPECT_NE(d.Press(tx, ty), 0);
  EXPECT_EQ(d.panel.DragSource(), 3);
  d.Release(tx, ty);
  // Alt held: never the properties.
  LayerListHeld keys(layer_list_test::kAlt);
  d.Move(150, 20);
  EXPECT_EQ(d.panel.OnDoubleClick(d.ev), -1);
}

TEST(LayerListMouse, RefreshFlagsAndEvents) {
  panel_test::UiScope ui(1.0);
  struct Case {
    const char* what;
    int keys;
    int x, y;
    TButtonType button;
    bool solo, animation;
    int flags, kind, index;
  };
  const Case cases[] = {
      {"off the rows", 0, 150, 350, BUTTON_LEFT, false, false, 0x181, -1, -1},
      {"right button", 0, 150, 60, BUTTON_RIGHT, false, false, 0x181, -1, -1},
      {"eye", 0, 10, 60, BUTTON_LEFT, false, false, 0x1A1, -1, -1},
      {"folder icon", 0, 40, 100, BUTTON_LEFT, false, false, 0x881, -1, -1},
      {"shift", layer_list_test::kShift, 150, 60, BUTTON_LEFT, false, false, 0x1A1, 4, 6},
      {"ctrl", layer_list_test::kCtrl, 150, 60, BUTTON_LEFT, false, false, 0x1A1, 5, 6},
      // Ctrl over the thumbnail zone is a pick, which replaces the toggle.
      {"ctrl on a folder icon", layer_list_test::kCtrl, 40, 100, BUTTON_LEFT, false, false, 0x1A1, 6, 4},
      {"plain", 0, 150, 60, BUTTON_LEFT, false, false, 0x181, -1, -1},
      {"plain, solo", 0, 150, 60, BUTTON_LEFT, true, false, 0x381, -1, -1},
      {"plain on the active layer, solo", 0, 150, 20, BUTTON_LEFT, true, false, 0x181, -1, -1},
      {"plain, animation", 0, 150, 60, BUTTON_LEFT, false, true, 0x3A1, -1, -1},
      {"eye, animation", 0, 10, 60, BUTTON_LEFT, false, true, 0x1A1, -1, -1},
  };
  for (const Case& c : cases) {
    LayerListDoc d;
    d.e->SetSoloMode(c.solo);
    d.e->Animation()->SetEnabled(c.animation);
    LayerListHeld keys(c.keys);
    EXPECT_EQ(d.Press(c.x, c.y, c.button), c.flags) << c.what;
    EXPECT_EQ(d.out.kind, c.kind) << c.what;
    EXPECT_EQ(d.out.index, c.index) << c.what;
  }
  // A swallowed press, a release without anything to do.
  LayerListDoc d;
  d.Move(150, 60);
  ASSERT_EQ(d.panel.OnDoubleClick(d.ev), 6);
  EXPECT_EQ(d.Press(150, 60), 0);
  EXPECT_EQ(d.Release(150, 60), 0);
  // The folder press opened F6: its member appears.
  d.Press(40, 60);
  EXPECT_TRUE(d.L(6)->OpenFolder());
  d.Release(40, 60);
  // No document: a press off the rows.
  CDizovViewLayer empty;
  CDizovViewLayerEvent out;
  empty.OnResize(nullptr, 100, 100);
  empty.OnMouseMove(nullptr, 10, 10);
  EXPECT_EQ(empty.OnMouseDown({}, nullptr, 10, 10, BUTTON_LEFT, &out), 0x181);
  EXPECT_EQ(empty.OnMouseUp(nullptr, 10, 10, BUTTON_LEFT, &out), 0);
}

TEST(LayerListMouse, ThumbnailPickAndGear) {
  panel_test::UiScope ui(1.0);
  LayerListDoc d;
  CImage32 gear(18, 18);
  gear.Fill(TBpp32::FromValue(0xFF404040u));
  d.panel.SetGearIcon(&gear);
  EXPECT_EQ(d.panel.GearLeft(), 230 - 4 - 18);
  EXPECT_EQ(d.panel.GearOfsY(), 20 - 9 + 1);
  {
    // Ctrl over L3's thumbnail zone (indent 20 + 20, one row wide): the pick follows the key.
    LayerListHeld keys(layer_list_test::kCtrl);
    d.Move(45, 140);
    EXPECT_EQ(d.panel.ThumbPick(), 3);
    d.Move(39, 140);
    EXPECT_EQ(d.panel.ThumbPick(), -1);
    d.Move(79, 140);
    EXPECT_EQ(d.panel.ThumbPick(), 3);
    d.Move(80, 140);
    EXPECT_EQ(d.panel.ThumbPick(), -1);
    d.Move(45, 140);
  }
  d.panel.OnKeyUp();
  EXPECT_EQ(d.panel.ThumbPick(), -1);
  {
    LayerListHeld keys(layer_list_test::kCtrl | layer_list_test::kShift);
    d.panel.OnKeyDown(d.view);
    EXPECT_EQ(d.panel.ThumbPick(), 3);
    EXPECT_EQ(d.Press(45, 140), 0x1A1);
    EXPECT_EQ(d.out.kind, LLE::kPickSelectAdd);
    EXPECT_EQ(d.out.index2, 3);
  }
  d.Release(45, 140);
  // A release in the gear column over any row names the active layer.
  d.Press(215, 260);
  EXPECT_EQ(d.Release(215, 260), 0);
  EXPECT_EQ(d.out.kind, LLE::kGear);
  EXPECT_EQ(d.out.index, d.e->ActiveIndex());
  d.Press(215, 330);
  d.Release(215, 330);
  EXPECT_EQ(d.out.kind, -1);
}

TEST(LayerListMouse, ThumbnailAndMaskPressesSwitchTheEditTarget) {
  panel_test::UiScope ui(1.0);
  LayerListDoc d;
  d.Move(100, 140);
  d.panel.UpdateView({}, d.view);
  const NRECT mask = d.panel.MaskRect();
  const NRECT link = d.panel.LinkRect();
  ASSERT_FALSE(mask.IsNull());
  ASSERT_TRUE(d.L(3)->OpMask());  // a new mask is the target
  const int steps = d.Steps();
  const NRECT thumb = d.panel.ThumbRect();
  d.Press(thumb.x + 2, thumb.y + 2);
  d.Release(thumb.x + 2, thumb.y + 2);
  EXPECT_TRUE(d.L(3)->OpLayer());
  EXPECT_EQ(d.LastStep(), "Layer Activated");
  d.Press(mask.x + 2, mask.y + 2);
  d.Release(mask.x + 2, mask.y + 2);
  EXPECT_TRUE(d.L(3)->OpMask());
  EXPECT_EQ(d.LastStep(), "Mask Activated");
  const bool linked = d.L(3)->Prop().maskLinked;
  d.Press(link.x + 1, link.y + 1);
  d.Release(link.x + 1, link.y + 1);
  EXPECT_NE(d.L(3)->Prop().maskLinked, linked);
  EXPECT_EQ(d.LastStep(), "LayerMask Link Changed");
  EXPECT_EQ(d.Steps(), steps + 3);
}

// The panel in a Qt host: real mouse events in its client coordinates, a real scroll bar lent
// through its adapter. Scrolled by one row, the same press lands on the next row down.
TEST(PanelHost, LayerListDragsAndScrollsThroughAQScrollBar) {
  velmio::TestApp();
  panel_test::UiScope ui(1.0);
  LayerListDoc d(layer_list_test::LayerListPlan(), 200, 160);
  QScrollBar qbar(Qt::Vertical);
  velmio::ScrollBarQt bar(&qbar);
  d.panel.Initialize(&bar, 0);
  d.panel.OnResize(d.view, 200, 160);
  EXPECT_TRUE(qbar.isEnabled());
  velmio_test::ControlHost host;
  host.resize(200, 160);
  host.SetSurface(&d.panel.Surface());
  std::vector<int> flags;
  host.onDown = [&](int x, int y, int b) {
    // Qt sends no move before a press: the host does, as the panel reads the last move.
    d.panel.OnMouseMove(d.view, x, y);
    flags.push_back(d.panel.OnMouseDown({}, d.ev, x, y, b == 2 ? BUTTON_RIGHT : BUTTON_LEFT, &d.out));
  };
  host.onMove = [&](int x, int y, int) { d.panel.OnMouseMove(d.view, x, y); };
  host.onUp = [&](int x, int y, int b) {
    flags.push_back(d.panel.OnMouseUp(d.ev, x, y, b == 2 ? BUTTON_RIGHT : BUTTON_LEFT, &d.out));
  };
  host.onAfter = [&] { d.panel.UpdateView({}, d.view); };

  qbar.setValue(40);
  EXPECT_EQ(d.panel.BarPos(), 40);
  velmio_test::DragMouse(&host, QPointF(150, 20), {});  // row 1 after scrolling: F6
  EXPECT_EQ(d.e->ActiveIndex(), 6);
  // Drag F6 (row 1, y 20) to the bottom band of L2 (row 4, y 120..159 on screen): below L2 at
  // the level of L1 beneath it, with its member.
  flags.clear();
  velmio_test::DragMouse(&host, QPointF(150, 20), {QPointF(150, 90), QPointF(150, 155)});
  ASSERT_EQ(flags.size(), 2u);
  EXPECT_EQ(flags[1], 0x920);
  EXPECT_EQ(d.Ids(), (std::vector<int>{10, 11, 15, 16, 12, 13, 14, 17}));
  EXPECT_EQ(d.Parents(), (std::vector<int>{-1, -1, 16, -1, 14, 14, -1, -1}));
}

}  // namespace
}  // namespace kelm
