// The move tool's pending and committed layer moves, the path tool's material moves, stretches,
// turns and bar cells with their undo steps, zoom clicks and the mouse colour picks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/input/command_standins.h"
#include "dizov/input/command_table.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_mouse.h"
#include "dizov/input/key_state.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_overlay.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/undo_data.h"
#include "dizov/view/view.h"
#include "dizov/view/view_aux.h"
#include "dizov/view/view_info.h"
#include "tests/dizov/input/mouse_canvas_fixture.h"
#include "kelm/base/sys.h"
#include "kelm/image/img_32.h"
#include "kelm/stroke/brush_info.h"

namespace kelm {
namespace {

using MovesV = mouse_test::Pt;
using MouseMovesTest = mouse_test::MouseCanvasFixture;

TEST_F(MouseMovesTest, LayerMovesPendingAndCommitted) {
  e->tool->SetMove();
  struct Step {
    bool shift;
    int moving, commits;  // calls of the drag's offset row and of the commit row after this drag
  };
  struct Case {
    const char* what;
    bool commitEachDrag;
    std::vector<Step> drags;
    bool cancelAtEnd;
    int cancelBits;
  };
  const Case cases[] = {
      // Without commit-each-drag the drags add up in the pending offset; no commit.
      {"pending", false, {{false, 1, 0}, {false, 2, 0}}, false, 0},
      {"commit each drag", true, {{false, 1, 1}, {false, 2, 2}}, false, 0},
      // A press with Shift after a pending move without it commits that move first; Shift moves
      // commit at their release.
      {"shift change commits", false, {{false, 1, 0}, {true, 2, 2}}, false, 0},
      {"cancel drops", false, {{false, 1, 0}}, true, 0x2a0},
  };
  for (const Case& c : cases) {
    StandInCalls().clear();
    e->SetMoveShift(false);
    m.control->moveUndo = c.commitEachDrag;
    for (const Step& s : c.drags) {
      mouse_test::HeldKeys().clear();
      if (s.shift) mouse_test::HeldKeys().insert(CDizovKeyState::kShift);
      ev->ChangeKeyState();
      Drag({20, 20}, {27, 24});
      EXPECT_EQ(CountCalls("EventLayerMove_Moving"), s.moving) << c.what;
      EXPECT_EQ(CountCalls("EventLayerMove"), s.commits) << c.what;
    }
    mouse_test::HeldKeys().clear();
    ev->ChangeKeyState();
    if (c.cancelAtEnd) {
      e->ActiveLayer()->SetMoving(5, 6);
      EXPECT_EQ(ev->OnLayerMoveCancel(), c.cancelBits) << c.what;
      EXPECT_EQ(e->ActiveLayer()->MovingX(), 0) << c.what;
      EXPECT_FALSE(ev->LayerMoving()) << c.what;
    }
    ev->OnLayerMoveDone();
  }
  // The drag's offset row gets the move's image delta.
  StandInCalls().clear();
  m.control->moveUndo = true;
  Drag({20, 20}, {27, 24});
  ASSERT_EQ(CountCalls("EventLayerMove_Moving"), 1);
  for (const TStandInCall& call : StandInCalls()) {
    if (call.name != "EventLayerMove_Moving") continue;
    EXPECT_EQ(call.args, std::vector<double>({7, 4, 0}));
  }
}

TEST_F(MouseMovesTest, MaterialDragsLeaveOneStep) {
  CDizovLayer* layer = e->ActiveLayer();
  CDizovLayerOverlay& o = layer->Overlay();
  CDizovLayerOverlayProp rect;
  rect.SetFrameRect(10, 10, 40, 30, 1);
  CDizovLayerOverlayProp poly;
  poly.SetFramePoly({{10, 34}, {40, 34}, {25, 46}}, 1);
  CImage32 picture(10, 10);
  picture.Fill(TBpp32{});
  CDizovLayerOverlayProp place;
  place.SetImg(50, 20, 1, 1, 0);
  o.AddFrame(rect, true, false);   // 0
  o.AddFrame(poly, false, false);  // 1
  o.AddImg(picture, place, false); // 2
  e->tool->SetPathVertex();
  struct Case {
    const char* what;
    int material;
    MovesV from, to;   // image points; a bar cell when from.x < 0 (cell -from.x - 1)
    const char* caption;
    CDizovLayerOverlayProp after;
  };
  CDizovLayerOverlayProp moved = rect;
  moved.SetFrameRect(15, 13, 45, 33, 1);
  CDizovLayerOverlayProp stretched = rect;
  stretched.SetFrameRect(10, 10, 40, 34, 1);  // handle 5 moves the bottom edge only
  CDizovLayerOverlayProp edge = poly;
  edge.points = {{10, 34}, {43, 36}, {28, 48}};  // edge 1 (handle N + 1) moves both of its ends
  const Case cases[] = {
      {"move", 0, {20, 20}, {25, 23}, "Move Material", moved},
      {"stretch", 0, {25, 30}, {27, 34}, "Stretch Material", stretched},
      {"edge", 1, {32.5, 40}, {35.5, 42}, "Stretch Material", edge},
  };
  for (const Case& c : cases) {
    o.materials.index = c.material;
    const int before = Steps();
    const CDizovLayerOverlayProp start = o.Material(c.material)->Placement();
    const int bits = Drag(c.from, c.to);
    const CDizovLayerOverlayData* d = o.Material(c.material);
    EXPECT_EQ(bits & 0x20, 0x20) << c.what;
    EXPECT_EQ(Steps(), before + 1) << c.what;
    EXPECT_EQ(LastCaption(), c.caption) << c.what;
    EXPECT_EQ(d->x0, c.after.x0) << c.what;
    EXPECT_EQ(d->y0, c.after.y0) << c.what;
    EXPECT_EQ(d->x1, c.after.x1) << c.what;
    EXPECT_EQ(d->y1, c.after.y1) << c.what;
    EXPECT_EQ(d->points, c.after.points) << c.what;
    // The step holds the material as it was at the press.
    canvas->OnUndo();
    EXPECT_EQ(o.Material(c.material)->x1, start.x1) << c.what;
    EXPECT_EQ(o.Material(c.material)->y1, start.y1) << c.what;
    EXPECT_EQ(o.Material(c.material)->points, start.points) << c.what;
  }
}

// The bar the view draws under the current material is the one the press hits: five cells
// as wide as the bar is high, none once the palette is no longer drawn.
TEST_F(MouseMovesTest, MaterialBarCells) {
  CDizovLayerOverlay& o = e->ActiveLayer()->Overlay();
  CDizovLayerOverlayProp rect;
  rect.SetFrameRect(10, 10, 40, 30, 1);
  o.AddFrame(rect, true, false);
  CImage32 picture(10, 10);
  picture.Fill(TBpp32{});
  CDizovLayerOverlayProp place;
  place.SetImg(30, 24, 1, 1, 0);
  o.AddImg(picture, place, false);
  e->tool->SetPathVertex();
  static int callbacks = 0;
  callbacks = 0;
  ev->materialCallback = [](CDizovEvent*) { ++callbacks; };
  struct Case {
    int material, cell;
    const char* command;
    int bits, callbacks;
  };
  const Case cases[] = {
      {0, 0, nullptr, 0, 0},  // rotate: not for a frame
      {1, 1, "EventUpperMaterial", 0x221, 0},
      {1, 2, "EventLowerMaterial", 0x221, 0},
      {1, 3, "EventDeleteMaterial", 0x221, 0},
      {1, 4, nullptr, 0, 1},
  };
  const auto click = [this](double x, double y) {
    mouse_test::FakeNow() += 1000;
    ev->OnMouseHover(x, y, true);
    const int bits = ev->OnMouseDown(1, x, y, 1.0);
    ev->OnMouseUp(1, x, y, 0);
    return bits;
  };
  NRECT bar;
  for (const Case& c : cases) {
    o.materials.index = c.material;
    ev->view->UpdateAux();
    bar = ev->view->Aux()->paletteRect;
    // Under the current material's centre, kept clear of the vertical ruler.
    const double centre = c.material == 0 ? 25 : 30;
    EXPECT_EQ(bar.x, std::max(35, int(Client({centre, 0}).x - 60))) << c.cell;
    ASSERT_EQ(bar.height, 30) << c.cell;
    StandInCalls().clear();
    const int steps = ev->undo->count;
    const int bits = click(bar.x + c.cell * bar.height + bar.height / 2, bar.y + bar.height / 2);
    EXPECT_EQ(bits & c.bits, c.bits) << c.cell;
    EXPECT_EQ(callbacks, c.callbacks) << c.cell;
    if (c.command != nullptr) {
      EXPECT_EQ(CountCalls(c.command), 1) << c.cell;
    }
    EXPECT_EQ(ev->undo->count, steps) << c.cell;
  }
  // Another tool hides the palette: its old place takes no click.
  e->tool->SetMove();
  ev->view->UpdateAux();
  EXPECT_TRUE(ev->view->Aux()->paletteRect.IsNull());
  e->tool->SetPathVertex();
  o.materials.clear();
  ev->view->UpdateAux();
  EXPECT_TRUE(ev->view->Aux()->paletteRect.IsNull());
  StandInCalls().clear();
  click(bar.x + 3 * bar.height + bar.height / 2, bar.y + bar.height / 2);
  EXPECT_EQ(CountCalls("EventDeleteMaterial"), 0);
  ev->materialCallback = nullptr;
}

TEST_F(MouseMovesTest, MaterialTurnIsOneStepFromThePress) {
  CDizovLayerOverlay& o = e->ActiveLayer()->Overlay();
  CImage32 picture(10, 10);
  picture.Fill(TBpp32{});
  CDizovLayerOverlayProp place;
  place.SetImg(30, 24, 1, 1, 0);
  o.AddImg(picture, place, false);
  e->tool->SetPathVertex();
  ev->view->UpdateAux();
  const NRECT bar = ev->view->Aux()->paletteRect;  // cell 0 turns
  const int steps = ev->undo->count;
  mouse_test::FakeNow() += 1000;
  ev->OnMouseHover(bar.x + 6, bar.y + 6, true);
  ev->OnMouseDown(1, bar.x + 6, bar.y + 6, 1.0);
  EXPECT_EQ(ev->undo->count, steps) << "nothing recorded before the turn is known";
  // A quarter turn about the picture's centre, in client pixels.
  const MovesV c = Client({30, 24});
  ev->OnMouseHover(c.x + 40, c.y, true);
  ev->OnMouseMove(1, c.x + 40, c.y, 1.0);
  ev->OnMouseHover(c.x, c.y + 40, true);
  ev->OnMouseMove(1, c.x, c.y + 40, 1.0);
  const double turned = o.Material(0)->rot;
  EXPECT_NE(turned, 0.0);
  EXPECT_EQ(ev->OnMouseUp(1, c.x, c.y + 40, 0) & 0x20, 0x20);
  EXPECT_EQ(ev->undo->count, steps + 1);
  EXPECT_EQ(LastCaption(), "Rot Material");
  EXPECT_EQ(o.Material(0)->rot, turned);
  canvas->OnUndo();
  EXPECT_EQ(o.Material(0)->rot, 0.0);
  EXPECT_EQ(o.Material(0)->x, 30.0);
}

TEST_F(MouseMovesTest, ZoomClicks) {
  struct Case {
    const char* what;
    void (*tool)(CDizovTool&);
    uint32_t keyMode;
    bool in, aboutPointer;
  };
  const Case cases[] = {
      {"zoom-in tool", [](CDizovTool& t) { t.SetViewZoomIn(); }, 0, true, false},
      {"zoom-out tool", [](CDizovTool& t) { t.SetViewZoomOut(); }, 0, false, false},
      {"zoom key", [](CDizovTool& t) { t.SetBrushPen(); }, 6, true, true},
  };
  // At zoom 4 the canvas overfills the window, so nothing re-centres it after the step.
  constexpr double kStart = 4.0;
  for (const Case& c : cases) {
    ev->view->Info()->SetZoom(kStart);
    c.tool(*e->tool);
    const MovesV at(150, 110);
    MovesV imageBefore;
    ev->view->ClientToImage(at.x, at.y, &imageBefore.x, &imageBefore.y);
    mouse_test::FakeNow() += 1000;
    ev->OnMouseHover(at.x, at.y, true);
    ev->OnMouseDown(1, at.x, at.y, 1.0);
    ev->keyMode = c.keyMode;
    const int bits = ev->OnMouseUp(1, at.x, at.y, 0);
    ev->keyMode = 0;
    EXPECT_EQ(bits & 0x40014, 0x40014) << c.what;
    EXPECT_EQ(ev->view->Info()->Zoom() > kStart, c.in) << c.what;
    MovesV imageAfter;
    ev->view->ClientToImage(at.x, at.y, &imageAfter.x, &imageAfter.y);
    const double shift = std::hypot(imageAfter.x - imageBefore.x, imageAfter.y - imageBefore.y);
    EXPECT_EQ(shift < 1.0, c.aboutPointer) << c.what << " " << shift;
  }
}

TEST_F(MouseMovesTest, ColourPicks) {
  CDizovControl& control = *m.control;
  struct Case {
    const char* what;
    void (*tool)(CDizovTool&);
    int button;
    bool rightOption;
    bool picks;
  };
  const Case cases[] = {
      {"pick tool", [](CDizovTool& t) { t.SetViewSpoit(); }, 1, false, true},
      {"pick tool, right button", [](CDizovTool& t) { t.SetViewSpoit(); }, 2, false, false},
      {"right pick", [](CDizovTool& t) { t.SetFillRect(); }, 2, true, true},
      {"right pick off", [](CDizovTool& t) { t.SetFillRect(); }, 2, false, false},
  };
  for (const Case& c : cases) {
    c.tool(*e->tool);
    e->system->rightSpoit = c.rightOption;
    control.SetColor(TBpp32::FromValue(0xFF123456u));
    Drag({20, 20}, {20, 20}, c.button);
    EXPECT_EQ(control.Color().Value() != 0xFF123456u, c.picks) << c.what;
  }
  e->system->rightSpoit = false;
}

}  // namespace
}  // namespace kelm
