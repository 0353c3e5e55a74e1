// The flip and move rows reach the commands once installed, on a real canvas's command context:
// a nudge without a selection waits as a pending move that the move row applies, and with a
// selection outline it moves the selected part as a floating selection.
#include <gtest/gtest.h>

#include <memory>

#include "dizov/command/command_install.h"
#include "dizov/engine/engine.h"
#include "dizov/input/command_table.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_mouse.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/model/select.h"
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"

namespace kelm {
namespace {

class TransformRows : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSLocale(SLOCALE_ENGLISH);
    InstallDizovCommands();
    canvas = std::make_unique<CorvanCanvas>(&manager);
    canvas->Initialize(64, 48, 72);
    ev = canvas->Event();
    engine = canvas->Core();
    CDizovLayer* l = engine->ActiveLayer();
    for (int y = 10; y < 20; ++y)
      for (int x = 10; x < 20; ++x) l->img32.PixelSet(x, y, TBpp32::FromValue(0xFF102030u));
    l->OnUpdate();
  }
  void TearDown() override {
    canvas.reset();
    EventLayerTransform.Reset();
    EventLayerMirror.Reset();
    EventLayerUpsideDown.Reset();
    CanEventLayerFlip.Reset();
    EventLayerRotateDeg.Reset();
    EventLayerMove.Reset();
    EventLayerMoveAlign.Reset();
    EventLayerMoveOffset.Reset();
    EventLayerMoveOffsetFloating.Reset();
    EventLayerAlign.Reset();
    CanLayerMoveAlign.Reset();
    CanLayerMoveDetermine.Reset();
    CanLayerMove1px.Reset();
  }
  NRECT Content() { return engine->ActiveLayer()->ColoredRectCanvasDetail(); }

  CorvanManager manager;
  std::unique_ptr<CorvanCanvas> canvas;
  CDizovEvent* ev = nullptr;
  CDizovEngine* engine = nullptr;
};

TEST_F(TransformRows, NudgeWaitsAsAPendingMoveUntilApplied) {
  EXPECT_TRUE(CanLayerMove1px(ev));
  EXPECT_FALSE(CanLayerMoveDetermine(ev));
  EventLayerMoveOffsetFloating(ev, 2, -1);
  EventLayerMoveOffsetFloating(ev, 1, 0);
  EXPECT_TRUE(ev->Mouse()->layerMoving);
  EXPECT_TRUE(CanLayerMoveDetermine(ev));
  EXPECT_EQ(Content().x, 10) << "not applied yet";
  EXPECT_EQ(EventLayerMove(ev, false), 0x123);
  EXPECT_EQ(Content().x, 13);
  EXPECT_EQ(Content().y, 9);
  EventLayerMoveOffset(ev, -3, 1);
  EXPECT_EQ(Content().x, 10);
  EXPECT_TRUE(CanLayerMoveAlign(ev));
  EXPECT_TRUE(CanEventLayerFlip(ev));
  EXPECT_EQ(EventLayerMirror(ev), 0x121);
  EXPECT_EQ(Content().x, 64 - 20);
}

TEST_F(TransformRows, NudgeWithASelectionMovesTheSelectedPart) {
  CDizovSelect* sel = engine->CurrentSelect();
  for (int y = 12; y < 16; ++y)
    for (int x = 12; x < 16; ++x) sel->mask.PixelSet(x, y, TBpp8{255});
  sel->OnUpdate();
  ASSERT_TRUE(sel->ants.Enabled());
  EventLayerMoveOffsetFloating(ev, 3, 2);
  EventLayerMoveOffsetFloating(ev, 1, 0);
  const CDizovViewFloating* f = canvas->View()->Floating();
  EXPECT_TRUE(f->TransformMode());
  EXPECT_EQ(f->TransformOfsX(), 4);
  EXPECT_EQ(f->TransformOfsY(), 2);
  EXPECT_TRUE(CanLayerMove1px(ev));
  // The row commits the view's floating: the part lands 4 right and 2 down, the selection too.
  EXPECT_EQ(EventLayerTransform(ev, PGF_Nearest, true, nullptr), 0x123);
  EXPECT_FALSE(f->TransformMode());
  EXPECT_EQ(sel->mask.ColoredRectDetail().x, 16);
  EXPECT_EQ(sel->mask.ColoredRectDetail().y, 14);
}

}  // namespace
}  // namespace kelm
