// The mouse tools that end in one editing command: what each drag or click passes to the command
// rows (recorded by their stand-ins), the drag rectangle's worked values, the bucket's drag
// fill, and the polygon points taken at presses.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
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
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "tests/dizov/input/mouse_canvas_fixture.h"
#include "kelm/base/sys.h"
#include "kelm/stroke/brush_info.h"

namespace kelm {
namespace {

using ToolsV = mouse_test::Pt;

// Adds a by-name lookup to the canvas fixture. The record that it searches is shared by the tests
// and keeps growing, so a test that counts calls clears it just before the input it wants to
// measure.
class MouseToolsTest : public mouse_test::MouseCanvasFixture {
 protected:
  // The matches come back as copies in the order they were recorded, so a result stays valid after
  // the record is cleared for the next case.
  std::vector<TStandInCall> Calls(const std::string& name) const {
    std::vector<TStandInCall> out;
    for (const TStandInCall& c : StandInCalls()) {
      if (c.name == name) out.push_back(c);
    }
    return out;
  }
};

TEST_F(MouseToolsTest, DragRectangle) {
  struct Case {
    const char* what;
    double rotDegrees;
    ToolsV clientDrag;
    bool aspect, centre;
    double x, y, w, h, sw, sh;  // x, y relative to the press image point
  };
  // Both the cosine and the sine of 45 degrees, used for the turned case below.
  const double s2 = std::sqrt(0.5);
  // The drag is in client pixels from the press. With aspect the longer side wins: (40, -10)
  // becomes 40 x 40 and still grows upwards, so y is -40. From the centre the drag is half the
  // box: 40 and 10 give 80 x 20 starting at (-40, -10). With both, (-10, 30) reaches 30 to every
  // side. In the turned case the drag's middle lies at (10 * s2, 10 * s2), and a box 20 wide
  // around it starts 10 further left.
  const Case cases[] = {
      {"plain", 0, {40, -10}, false, false, 0, -10, 40, 10, 40, 10},
      {"aspect", 0, {40, -10}, true, false, 0, -40, 40, 40, 40, 40},
      {"from centre", 0, {40, -10}, false, true, -40, -10, 80, 20, 80, 20},
      {"both", 0, {-10, 30}, true, true, -30, -30, 60, 60, 60, 60},
      // On a view turned by 45 degrees a screen drag of (20, 0) is the image vector (s2, s2) * 20:
      // the box is the screen's, 20 x 0, around the middle of the drag.
      {"turned", 45, {20, 0}, false, false, 10 * s2 - 10, 10 * s2, 20, 0, 20, 0},
  };
  for (const Case& c : cases) {
    // The rotation has to be set before the press point is converted, since both conversions below
    // depend on it. acos(-1) is pi, which turns the degrees into radians.
    ev->view->Info()->SetRot(c.rotDegrees * std::acos(-1.0) / 180.0);
    const ToolsV press(30, 20);
    const ToolsV a = Client(press);
    ToolsV end;
    // The drag is added in client space and the end converted back, so under rotation the image
    // vector differs from the client one.
    ev->view->ClientToImage(a.x + c.clientDrag.x, a.y + c.clientDrag.y, &end.x, &end.y);
    // GetDragRect is called directly here, without any mouse events, so the two snapped points it
    // works from are filled in by hand.
    mouse->pressSnapImagePos = press;
    mouse->snapImagePos = end;
    double x = 0, y = 0, w = 0, h = 0, sw = 0, sh = 0;
    mouse->GetDragRect(x, y, w, h, sw, sh, c.aspect, c.centre);
    EXPECT_NEAR(x - press.x, c.x, 1e-9) << c.what;
    EXPECT_NEAR(y - press.y, c.y, 1e-9) << c.what;
    EXPECT_NEAR(w, c.w, 1e-9) << c.what;
    EXPECT_NEAR(h, c.h, 1e-9) << c.what;
    EXPECT_NEAR(sw, c.sw, 1e-9) << c.what;
    EXPECT_NEAR(sh, c.sh, 1e-9) << c.what;
  }
  // The aspect box of the worked drag is centred 20, -20 from the press.
  ev->view->Info()->SetRot(0);
  // The same drag as the aspect case, in absolute image points: (40, -10) from (30, 20) gives a
  // box from (30, -20) to (70, 20), whose middle is (50, 0).
  mouse->pressSnapImagePos = {30, 20};
  mouse->snapImagePos = {70, 10};
  double x = 0, y = 0, w = 0, h = 0, sw = 0, sh = 0;
  mouse->GetDragRect(x, y, w, h, sw, sh, true, false);
  EXPECT_NEAR(x + w * 0.5, 50, 1e-9);
  EXPECT_NEAR(y + h * 0.5, 0, 1e-9);
}

TEST_F(MouseToolsTest, ReleaseReachesTheCommand) {
  // Colours and super ellipse roundness are read from the control instead of being written out, so
  // the expected arguments follow whatever the fixture starts with.
  const uint32_t fg = m.control->FillColor().Value(), bg = m.control->ColorBG().Value();
  const double superFill = m.control->FillSuperEllipseRound();
  const double superSelect = m.control->SelectSuperEllipseRound();
  struct Case {
    const char* what;
    std::function<void(CDizovTool&, CDizovControl&)> set;
    int button;
    ToolsV from, to;
    const char* command;  // null: no command at all
    // For the box commands these are x, y, w, h, sw, sh. The fills then add colour and opacity,
    // the selections end with the operation, and the super ellipses also carry their roundness.
    std::vector<double> args;
    // Bits that the drag's result must contain. Others may be set too, and 0 demands nothing.
    int bits;
  };
  // Boundary cases worth knowing: a 40 x 20 frame arrives as a plain filled rectangle while 40 x
  // 22 is still a frame, and a box of zero width sends nothing. The wand truncates its press,
  // 12.75 to 12, and ignores the release point. Gradients and brush lines move to pixel centres,
  // 10.25 to 10.5. The division from (10, 10) to (30, 11) is levelled to y 10. The brush rectangle
  // lists its four corners and the first again, then two flags.
  const Case cases[] = {
      {"fill rect", [](CDizovTool& t, CDizovControl&) { t.SetFillRect(); }, 1, {10, 10}, {30, 20},
       "EventFillRect", {10, 10, 20, 10, 20, 10, double(fg), 255}, 0x81},
      {"right button: background", [](CDizovTool& t, CDizovControl&) { t.SetFillRect(); }, 2, {30, 20}, {10, 10},
       "EventFillRect", {10, 10, 20, 10, 20, 10, double(bg), 255}, 0x81},
      {"opacity", [](CDizovTool& t, CDizovControl& c) { t.SetFillRect(), c.fillAlpha = 99; }, 1, {10, 10}, {30, 20},
       "EventFillRect", {10, 10, 20, 10, 20, 10, double(fg), 99}, 0x81},
      {"empty box", [](CDizovTool& t, CDizovControl&) { t.SetFillRect(); }, 1, {10, 10}, {10, 30}, nullptr, {}, 0},
      {"frame that closes", [](CDizovTool& t, CDizovControl&) { t.SetFillFrameRect(); }, 1, {10, 10}, {50, 30},
       "EventFillRect", {10, 10, 40, 20, 40, 20, double(fg), 255}, 0x81},
      {"frame", [](CDizovTool& t, CDizovControl&) { t.SetFillFrameRect(); }, 1, {10, 10}, {50, 32},
       "EventFillFrameRect", {10, 10, 40, 22, 40, 22, double(fg), 255}, 0x81},
      {"fill ellipse", [](CDizovTool& t, CDizovControl&) { t.SetFillEllipse(); }, 1, {10, 10}, {30, 20},
       "EventFillEllipse", {10, 10, 20, 10, 20, 10, double(fg), 255}, 0x81},
      {"frame ellipse", [](CDizovTool& t, CDizovControl&) { t.SetFillFrameEllipse(); }, 1, {10, 10}, {30, 20},
       "EventFillFrameEllipse", {10, 10, 20, 10, 20, 10, double(fg), 255}, 0x81},
      {"super ellipse", [](CDizovTool& t, CDizovControl&) { t.SetFillSuperEllipse(); }, 1, {10, 10}, {30, 20},
       "EventFillSuperEllipse", {10, 10, 20, 10, 20, 10, double(fg), 255, superFill}, 0x81},
      {"fill from centre", [](CDizovTool& t, CDizovControl& c) { t.SetFillRect(), c.fillCenter = true; }, 1,
       {30, 20}, {40, 25}, "EventFillRect", {20, 15, 20, 10, 20, 10, double(fg), 255}, 0x81},
      {"select rect", [](CDizovTool& t, CDizovControl&) { t.SetSelectRect(); }, 1, {5, 5}, {25, 15},
       "EventSelectRect", {5, 5, 20, 10, 20, 10, 0}, 0},
      {"select aspect", [](CDizovTool& t, CDizovControl& c) { t.SetSelectRect(), c.selectAspect = true; }, 1,
       {5, 5}, {25, 15}, "EventSelectRect", {5, 5, 20, 20, 20, 20, 0}, 0},
      {"select add", [](CDizovTool& t, CDizovControl& c) { t.SetSelectRect(), c.selectOp = 1; }, 1, {5, 5},
       {25, 15}, "EventSelectRect", {5, 5, 20, 10, 20, 10, 1}, 0},
      {"select, right button", [](CDizovTool& t, CDizovControl&) { t.SetSelectRect(); }, 2, {5, 5}, {25, 15},
       nullptr, {}, 0},
      {"select ellipse", [](CDizovTool& t, CDizovControl&) { t.SetSelectEllipse(); }, 1, {5, 5}, {25, 15},
       "EventSelectEllipse", {5, 5, 20, 10, 20, 10, 0}, 0},
      {"select super ellipse", [](CDizovTool& t, CDizovControl&) { t.SetSelectSuperEllipse(); }, 1, {5, 5},
       {25, 15}, "EventSelectSuperEllipse", {5, 5, 20, 10, 20, 10, superSelect, 0}, 0},
      {"wand", [](CDizovTool& t, CDizovControl& c) { t.SetSelectWand(), c.selectWandExtend = 3; }, 1,
       {12.75, 8.25}, {30, 30}, "EventSelectWand", {12, 8, 0, 3}, 0},
      {"gradient", [](CDizovTool& t, CDizovControl&) { t.SetGrad(); }, 1, {10.25, 20.25}, {40.25, 20.25},
       "EventFillGrad", {10.5, 20.5, 40.5, 20.5}, 0x291},
      {"gradient mode 3", [](CDizovTool& t, CDizovControl& c) { t.SetGrad(), c.gradColor = 3; }, 1, {10, 20},
       {40, 30}, "EventFillGrad2", {10.5, 20.5, 40.5, 30.5}, 0x291},
      {"division snaps straight", [](CDizovTool& t, CDizovControl&) { t.SetDiv(); }, 1, {10, 10}, {30, 11},
       "EventDivFrame", {10, 10, 30, 10, 0}, 0xa1},
      {"brush line", [](CDizovTool& t, CDizovControl& c) { t.SetBrushPen(), c.brushShape = 1; }, 1,
       {10.25, 10.75}, {20.5, 30.25}, "EventFillBrush", {10.5, 10.5, 20.5, 30.5, 0, 1}, 0},
      {"brush rect", [](CDizovTool& t, CDizovControl& c) { t.SetBrushPen(), c.brushShape = 4; }, 1, {10, 10},
       {20, 15}, "EventFillBrush", {10, 10, 20, 10, 20, 15, 10, 15, 10, 10, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    CDizovTool& tool = *e->tool;
    CDizovControl saved;
    saved.fillAlpha = int(m.control->fillAlpha);
    c.set(tool, *m.control);
    // Cleared after the tool and options are set, so that only calls made by the drag are counted.
    StandInCalls().clear();
    const int bits = Drag(c.from, c.to, c.button);
    // Options go back before the checks, so one case's opacity, centring or shape does not leak
    // into the next row's arguments.
    m.control->fillAlpha = 255;
    m.control->fillCenter = false;
    m.control->selectAspect = false;
    m.control->selectOp = 0;
    m.control->gradColor = 1;
    m.control->brushShape = 0;
    EXPECT_EQ(bits & c.bits, c.bits) << c.what;
    // Every command the table can name is checked for each case, so a drag that reaches a second
    // command, or the wrong one, fails as well as one that reaches none.
    const char* names[] = {"EventFillRect",       "EventFillFrameRect", "EventFillEllipse",
                           "EventFillFrameEllipse", "EventFillSuperEllipse", "EventSelectRect",
                           "EventSelectEllipse",  "EventSelectSuperEllipse", "EventSelectWand",
                           "EventFillGrad",       "EventFillGrad2",     "EventDivFrame",
                           "EventFillBrush"};
    for (const char* name : names) {
      const std::vector<TStandInCall> got = Calls(name);
      const bool expected = c.command != nullptr && std::string(name) == c.command;
      // An ASSERT, because got[0] is read below; the size check after it guards the indexed loop
      // in the same way.
      ASSERT_EQ(got.size(), expected ? 1u : 0u) << c.what << ": " << name;
      if (!expected) continue;
      ASSERT_EQ(got[0].args.size(), c.args.size()) << c.what;
      for (size_t i = 0; i < c.args.size(); ++i) EXPECT_NEAR(got[0].args[i], c.args[i], 1e-9) << c.what << " #" << i;
      EXPECT_EQ(got[0].event, ev) << c.what;
    }
  }
}

// A roller lays its band along the outline and needs the first segment again to close it: its
// ellipse outline ends with the second and third points once more; other brushes' does not.
TEST_F(MouseToolsTest, RollerEllipseRepeatsItsFirstSegment) {
  e->tool->SetBrushPen();
  // Runs one drag with the given brush and shape and returns the outline. Brush type and shape are
  // put back before returning, so the pen and roller runs differ in the brush type alone.
  const auto outline = [this](TBrushType type, int shape) {
    brush.type = type;
    m.control->brushShape = shape;
    StandInCalls().clear();
    Drag({10, 10}, {40, 30});
    brush.type = BRUSH_PEN;
    m.control->brushShape = 0;
    const std::vector<TStandInCall> got = Calls("EventFillBrush");
    // EXPECT and not ASSERT, since the ASSERT macros return nothing and cannot stand in a lambda
    // that returns a value. The next lines therefore have to cope with an empty result.
    EXPECT_EQ(got.size(), 1u);
    // The points as x, y pairs; the two trailing flags dropped.
    std::vector<double> points = got.empty() ? std::vector<double>() : got[0].args;
    // The guard matters because the size is unsigned: subtracting 2 from 0 would wrap to a huge
    // length.
    if (points.size() >= 2) points.resize(points.size() - 2);
    return points;
  };
  for (const int shape : {5, 6}) {
    SCOPED_TRACE(shape);
    const std::vector<double> plain = outline(BRUSH_PEN, shape);
    const std::vector<double> roller = outline(BRUSH_ROLLER, shape);
    // Makes sure the second and third points, numbers 2 to 5 of the flat list, exist before they
    // are compared.
    ASSERT_GT(plain.size(), 6u);
    // Two repeated points are four numbers. The rest of the roller's outline must equal the pen's
    // exactly.
    ASSERT_EQ(roller.size(), plain.size() + 4);
    EXPECT_EQ(std::vector<double>(roller.begin(), roller.begin() + long(plain.size())), plain);
    EXPECT_EQ(std::vector<double>(roller.end() - 4, roller.end()),
              std::vector<double>(plain.begin() + 2, plain.begin() + 6));
  }
}

// The bucket's spy: records the point and marks the 20-pixel-wide column band around it as the
// area it filled.
std::vector<ToolsV> gToolsBucketFills;
// A plain function cannot capture a test's locals, so the points go to a list at namespace scope.
// It returns 0, so the bits checked at the release do not come from it.
int ToolsBucketSpy(CDizovEvent*, int x, int y, TBpp32, TFillMask* filled) {
  gToolsBucketFills.push_back({double(x), double(y)});
  // Integer division finds the band's left edge: x 30 gives 20, so columns 20 to 39 are marked.
  // The band runs the full height, so only x decides whether a later point is already filled.
  const int band = x / 20 * 20;
  for (int yy = 0; yy < filled->Height(); ++yy) {
    for (int xx = band; xx < band + 20 && xx < filled->Width(); ++xx) filled->PixelSet(xx, yy, TBpp8{1});
  }
  return 0;
}

TEST_F(MouseToolsTest, BucketClickAndDragFill) {
  EventFillBucket.Install(ToolsBucketSpy);
  e->tool->SetFillBucket();
  struct Case {
    const char* what;
    bool dragOption, multiTouch;
    std::vector<ToolsV> path;
    std::vector<ToolsV> fills;
  };
  // In the drag case (15, 10) is 5 from the press and does nothing. (25, 10) is 15 away and fills
  // at the press point, not at itself. (30, 12) is the first later move in the unmarked band 20 to
  // 39, so it fills; (35, 10) is in the same band and does not. (45, 11) opens band 40 to 59,
  // which also covers (50, 10).
  const Case cases[] = {
      {"click", true, false, {{10, 10}}, {{10, 10}}},
      {"within 10 px", true, false, {{10, 10}, {15, 10}, {19.5, 10}}, {{10, 10}}},
      // Leaving the circle fills the press point's area; each further area once.
      {"drag", true, false, {{10, 10}, {15, 10}, {25, 10}, {30, 12}, {35, 10}, {45, 11}, {50, 10}},
       {{10, 10}, {30, 12}, {45, 11}}},
      {"drag option off", false, false, {{10, 10}, {25, 10}, {45, 10}}, {{10, 10}}},
      {"multi-touch", true, true, {{10, 10}, {25, 10}, {45, 10}}, {}},
  };
  for (const Case& c : cases) {
    gToolsBucketFills.clear();
    m.control->fillBucketDrag = c.dragOption;
    // Moves the fake clock on, so that presses of successive cases do not follow each other
    // closely in time.
    mouse_test::FakeNow() += 1000;
    const ToolsV p = Client(c.path.front());
    ev->OnMouseHover(p.x, p.y, true);
    ev->OnMouseDown(1, p.x, p.y, 1.0);
    // Set after the press, so the gesture turns into multi-touch while the button is already down.
    // No fill may then happen, not even at the release.
    mouse->SetMultiTouch(c.multiTouch);
    for (size_t i = 1; i < c.path.size(); ++i) {
      const ToolsV q = Client(c.path[i]);
      ev->OnMouseHover(q.x, q.y, true);
      ev->OnMouseMove(1, q.x, q.y, 1.0);
    }
    const ToolsV q = Client(c.path.back());
    const int bits = ev->OnMouseUp(1, q.x, q.y, 0);
    mouse->SetMultiTouch(false);
    EXPECT_EQ(gToolsBucketFills, c.fills) << c.what;
    // The result bits are checked just for the cases that fill once, not for the long drag or the
    // multi-touch one.
    if (c.fills.size() == 1) {
      EXPECT_EQ(bits & 0x23, 0x23) << c.what;
    }
    ASSERT_NE(mouse->bucketMask, nullptr);
    // (10, 10) lies in band 0 to 19, which the spy marks whenever it fills at the press point, so
    // a zero here shows that the marks do not outlive the gesture.
    EXPECT_EQ(mouse->bucketMask->PixelGet(10, 10).v, 0) << c.what << ": cleared at the release";
    EXPECT_FALSE(mouse->bucketDragging) << c.what;
  }
  EventFillBucket.Reset();
  m.control->fillBucketDrag = true;
}

TEST_F(MouseToolsTest, PolygonPointsAtPresses) {
  struct Case {
    const char* what;
    std::function<void(CDizovTool&, CDizovControl&)> set;
    bool locked;
    std::vector<std::pair<int, ToolsV>> presses;  // button, image point
    std::vector<ToolsV> list;
  };
  // Fill polygons round to the nearest whole pixel, (10.4, 10.6) to (10, 11), while the brush
  // takes the pixel's centre, (10.7, 10.2) to (10.5, 10.5). A right click drops the last point
  // wherever it lands, and on an empty list it changes nothing.
  const Case cases[] = {
      {"points to whole pixels", [](CDizovTool& t, CDizovControl&) { t.SetFillPolygon(); }, false,
       {{1, {10.4, 10.6}}, {1, {20.2, 10.4}}}, {{10, 11}, {20, 10}}},
      {"same point twice", [](CDizovTool& t, CDizovControl&) { t.SetFillPolygon(); }, false,
       {{1, {10, 10}}, {1, {10, 10}}, {1, {20, 10}}}, {{10, 10}, {20, 10}}},
      {"right click removes", [](CDizovTool& t, CDizovControl&) { t.SetFillPolygon(); }, false,
       {{1, {10, 10}}, {1, {20, 10}}, {2, {30, 30}}}, {{10, 10}}},
      {"right click, empty", [](CDizovTool& t, CDizovControl&) { t.SetFillPolygon(); }, false,
       {{2, {30, 30}}, {1, {20, 10}}}, {{20, 10}}},
      {"locked layer", [](CDizovTool& t, CDizovControl&) { t.SetFillPolygon(); }, true, {{1, {10, 10}}}, {}},
      {"selection ignores the lock", [](CDizovTool& t, CDizovControl&) { t.SetSelectPolygon(); }, true,
       {{1, {10, 10}}}, {{10, 10}}},
      {"brush: pixel centres", [](CDizovTool& t, CDizovControl& c) { t.SetBrushPen(), c.brushShape = 3; }, false,
       {{1, {10.7, 10.2}}}, {{10.5, 10.5}}},
  };
  for (const Case& c : cases) {
    // The list lives on the event and outlasts the single clicks, so each case has to start from
    // an empty one.
    ev->polygon.clear();
    c.set(*e->tool, *m.control);
    e->ActiveLayer()->SetLocked(c.locked);
    for (const auto& [button, at] : c.presses) {
      // Advanced before every press, so two presses at one point are also apart in time and the
      // repeated point is dropped for its position.
      mouse_test::FakeNow() += 1000;
      const ToolsV p = Client(at);
      ev->OnMouseHover(p.x, p.y, true);
      ev->OnMouseDown(button, p.x, p.y, 1.0);
      ev->OnMouseUp(button, p.x, p.y, 0);
    }
    EXPECT_EQ(ev->polygon, c.list) << c.what;
    // The cases share the active layer, so a lock left on would stop the next fill polygon from
    // taking points.
    e->ActiveLayer()->SetLocked(false);
    m.control->brushShape = 0;
  }
  ev->polygon.clear();
}

TEST_F(MouseToolsTest, PathRectanglePicks) {
  // Both tools are given a condition that always holds, so the drag's outcome does not depend on
  // the fixture having a path.
  CanEventPathVertex.Install([](CDizovEvent*) { return true; });
  CanEventPathLayerSelect.Install([](CDizovEvent*) { return true; });
  struct Case {
    const char* what;
    // A plain function pointer is enough, as the lambdas in the table capture nothing.
    void (*tool)(CDizovTool&);
    bool pathEdited;
    const char* command;
  };
  const Case cases[] = {
      {"vertices", [](CDizovTool& t) { t.SetPathVertex(); }, false, "EventPathVertex"},
      {"vertices after an edit at the press", [](CDizovTool& t) { t.SetPathVertex(); }, true, nullptr},
      {"objects", [](CDizovTool& t) { t.SetPathLayerSelect(); }, false, "EventPathLayerSelect"},
  };
  for (const Case& c : cases) {
    c.tool(*e->tool);
    StandInCalls().clear();
    mouse_test::FakeNow() += 1000;
    // Chosen off the pixel grid to show the rounding: the press (10.5, 12.25) becomes (10, 12),
    // and the extent 20.25 x 10.25 becomes 20 x 10.
    const ToolsV a = Client({10.5, 12.25}), b = Client({30.75, 22.5});
    ev->OnMouseHover(a.x, a.y, true);
    ev->OnMouseDown(1, a.x, a.y, 1.0);
    // Set between press and move, as if the press itself had edited the path. The release must
    // then not pick vertices with a rectangle.
    ev->anchor.pathEdited = c.pathEdited;
    ev->OnMouseHover(b.x, b.y, true);
    ev->OnMouseMove(1, b.x, b.y, 1.0);
    ev->OnMouseUp(1, b.x, b.y, 0);
    const std::vector<TStandInCall> vertex = Calls("EventPathVertex"), objects = Calls("EventPathLayerSelect");
    const bool vertexRow = c.command == nullptr || std::string(c.command) == "EventPathVertex";
    const std::vector<TStandInCall>& got = vertexRow ? vertex : objects;
    // The two rows are counted together, so a null command means that neither was called.
    EXPECT_EQ(vertex.size() + objects.size(), c.command != nullptr ? 1u : 0u) << c.what;
    if (c.command != nullptr && got.size() == 1) {
      // The whole-pixel press point and the truncated extent, operation 0 (replace).
      EXPECT_EQ(got[0].args, std::vector<double>({10, 12, 20, 10, 0})) << c.what;
    }
  }
  CanEventPathVertex.Reset();
  CanEventPathLayerSelect.Reset();
}

}  // namespace
}  // namespace kelm
