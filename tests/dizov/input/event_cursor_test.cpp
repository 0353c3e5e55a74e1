// The canvas cursor over the stages of its choice: each row sets a tool, the layer, held keys,
// the button, the mode and the pointer, and names the cursor value that must come out.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "dizov/engine/engine.h"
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
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_info.h"
#include "tests/dizov/input/mouse_canvas_fixture.h"
#include "kelm/base/sys.h"
#include "kelm/stroke/brush_info.h"

namespace kelm {
namespace {

using CursorTest = mouse_test::MouseCanvasFixture;

// Every row runs on a freshly opened canvas, and many differ from a neighbour in one input, which
// shows which rule outranks which. The pen gives 14, for instance, but a locked layer turns that
// into 1 and the middle button into 18.
TEST_F(CursorTest, Stages) {
  using Setup = std::function<void(CursorTest&)>;
  // The setup runs after the pointer has been placed at (20, 20), so a row needs to move it only
  // when the position matters to its result.
  struct Case {
    const char* what;
    Setup setup;
    TToolCursor expected;
  };
  // Wraps a tool setter as a setup. The tool is looked up through the fixture when the row runs,
  // not while the table is built, because the canvas is reopened in between.
  const auto tool = [](void (CDizovTool::*set)()) { return [set](CursorTest& t) { (t.e->tool->*set)(); }; };
  // Chains two setups, the first one first, so the second can build on the chosen tool. Both are
  // captured by value, as the parameters are gone by the time the row runs.
  const auto then = [](Setup a, Setup b) { return [a, b](CursorTest& t) { a(t), b(t); }; };
  const Setup penTool = tool(&CDizovTool::SetBrushPen);
  const Case cases[] = {
      {"no active layer", then(penTool, [](CursorTest& t) { t.e->layers.index = 99; }), 0},
      {"pen", penTool, 14},
      {"eraser brush", then(penTool, [](CursorTest& t) { t.brush.SetEraser(); }), 4},
      {"right button", then(penTool, [](CursorTest& t) { t.ev->mouse->mouseDown = true, t.ev->mouse->mouseButton = 2; }), 4},
      {"locked layer", then(penTool, [](CursorTest& t) { t.e->ActiveLayer()->SetLocked(true); }), 1},
      {"middle button", then(penTool, [](CursorTest& t) { t.ev->mouse->mouseDown = true, t.ev->mouse->mouseButton = 4; }), 18},
      {"straight line", then(penTool, [](CursorTest& t) { t.ev->keyMode = 8; }), 15},
      {"straight line, vector layer", then(penTool, [](CursorTest& t) {
         int index = -1;
         // Key mode 8 with the pen gives 15 in the row above, so the added vector layer is what
         // brings the cursor down to 1.
         t.e->AddLayerVector(&index, false, false);
         t.ev->keyMode = 8;
       }), 1},
      {"brush shape", then(penTool, [](CursorTest& t) { t.m.control->brushShape = 4; }), 15},
      {"hand", tool(&CDizovTool::SetViewMove), 18},
      {"rotate view", tool(&CDizovTool::SetViewRot), 19},
      {"zoom in", tool(&CDizovTool::SetViewZoomIn), 20},
      {"zoom out", tool(&CDizovTool::SetViewZoomOut), 21},
      {"ruler", tool(&CDizovTool::SetViewRuler), 11},
      {"eyedropper", tool(&CDizovTool::SetViewSpoit), 10},
      {"eyedropper outside", then(tool(&CDizovTool::SetViewSpoit), [](CursorTest& t) { t.PointAt({-5, 10}); }), 1},
      {"eyedropper outside, transparent", then(tool(&CDizovTool::SetViewSpoit), [](CursorTest& t) {
         t.PointAt({-5, 10});
         // The pointer is outside the canvas as in the row above; this option alone keeps the
         // eyedropper cursor there.
         t.m.control->spoitTrans = true;
       }), 10},
      {"move, empty layer", tool(&CDizovTool::SetMove), 1},
      {"fill", tool(&CDizovTool::SetFillRect), 13},
      {"bucket", tool(&CDizovTool::SetFillBucket), 9},
      {"gradient", tool(&CDizovTool::SetGrad), 12},
      {"text", tool(&CDizovTool::SetText), 7},
      {"divide without frames", tool(&CDizovTool::SetDiv), 1},
      {"select rect", tool(&CDizovTool::SetSelectRect), 22},
      {"select ellipse, subtract", then(tool(&CDizovTool::SetSelectEllipse), [](CursorTest& t) { t.m.control->selectOp = 2; }), 41},
      {"lasso, add key", then(tool(&CDizovTool::SetSelectLasso), [](CursorTest& t) { t.Hold(CDizovKeyState::kShift); }), 32},
      {"wand", tool(&CDizovTool::SetSelectWand), 27},
      {"wand at the width", then(tool(&CDizovTool::SetSelectWand), [](CursorTest& t) { t.PointAt({64, 10}); }), 1},
      {"layer select", then(tool(&CDizovTool::SetPathLayerSelect), [](CursorTest&) {
         // The availability check is replaced by one that answers yes. Without it the same tool
         // yields 1, as the unavailable row expects, so the replacement must be gone before that
         // row runs.
         CanEventPathLayerSelect.Install([](CDizovEvent*) { return true; });
       }), 59},
      {"layer select, add key", then(tool(&CDizovTool::SetPathLayerSelect), [](CursorTest& t) {
         CanEventPathLayerSelect.Install([](CDizovEvent*) { return true; });
         t.Hold(CDizovKeyState::kShift);
       }), 60},
      {"layer select unavailable", tool(&CDizovTool::SetPathLayerSelect), 1},
      {"material handle 5", then(tool(&CDizovTool::SetPathVertex), [](CursorTest& t) {
         CDizovLayerOverlayProp p;
         p.SetFrameRect(10, 10, 40, 30, 1);
         t.e->ActiveLayer()->Overlay().AddFrame(p, true, false);
         // The point lies one pixel below the middle of the bottom edge, which runs from (10, 30)
         // to (40, 30), so a handle is also hit from slightly outside the frame.
         t.PointAt({25, 31});
       }), 55},
      {"material body", then(tool(&CDizovTool::SetPathVertex), [](CursorTest& t) {
         CDizovLayerOverlayProp p;
         p.SetFrameRect(10, 10, 40, 30, 1);
         t.e->ActiveLayer()->Overlay().AddFrame(p, true, false);
         // The same frame, but a point well inside it and away from the edges, so the body answers
         // instead of a handle.
         t.PointAt({20, 20});
       }), 5},
      {"transform handle 3", [](CursorTest& t) {
         t.ev->view->Floating()->transformMode = true;
         // A hit of 0 means a handle, and only then does the anchor pick the cursor. The rows
         // below set no anchor: 1 is inside, 2 outside and -1 nothing.
         t.ev->transform.hit = 0, t.ev->transform.anchor = 3;
       }, 54},
      {"transform inside", [](CursorTest& t) { t.ev->view->Floating()->transformMode = true, t.ev->transform.hit = 1; }, 5},
      {"transform outside", [](CursorTest& t) { t.ev->view->Floating()->transformMode = true, t.ev->transform.hit = 2; }, 6},
      {"transform, nothing hit", [](CursorTest& t) { t.ev->view->Floating()->transformMode = true, t.ev->transform.hit = -1; }, 1},
      {"right-button pick", then(tool(&CDizovTool::SetFillRect), [](CursorTest& t) {
         // The option lets the right button override the tool: the fill tool shows 13 by itself
         // but the eyedropper's 10 here.
         t.e->system->rightSpoit = true;
         t.ev->mouse->mouseDown = true, t.ev->mouse->mouseButton = 2;
       }), 10},
      {"filter preview", then(penTool, [](CursorTest& t) { t.ev->SetMode(CDizovEvent::MODE_FILTER); }), 1},
      {"filter preview, hand", then(tool(&CDizovTool::SetViewMove), [](CursorTest& t) { t.ev->SetMode(CDizovEvent::MODE_FILTER); }), 18},
      {"busy", then(penTool, [](CursorTest& t) { t.ev->busy = true; }), 2},
      {"wait", then(penTool, [](CursorTest& t) { t.ev->SetMode(CDizovEvent::MODE_WAIT); }), 1},
  };
  for (const Case& c : cases) {
    Close();
    Open(LAYER_32BPP);
    // This comes before the setup on purpose; placed after it, it would undo the rows that point
    // outside the canvas or at a handle.
    PointAt({20, 20});
    c.setup(*this);
    // A non-fatal check lets a failing row still reach the resets below, so one wrong cursor does
    // not disturb the rows that follow.
    EXPECT_EQ(ev->Cursor(), c.expected) << c.what;
    // The manager and its editing state outlive the canvas: put back what the rows change.
    ev->busy = false;
        // The subtract row leaves 2 here, which would otherwise carry over to the wand row, where
        // the plain value 27 is expected.
        m.control->selectOp = 0;
    m.control->brushShape = 0;
    m.control->spoitTrans = false;
    e->system->rightSpoit = false;
    // A fresh brush drops the eraser setting, which would otherwise stay on for the later pen
    // rows.
    brush = CBrushInfo();
    // The replaced check is shared beyond this fixture, so reopening the canvas does not bring the
    // real one back.
    CanEventPathLayerSelect.Reset();
  }
}

}  // namespace
}  // namespace kelm
