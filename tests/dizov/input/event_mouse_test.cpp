// The mouse tool handler on a real canvas: the stabiliser, press acceptance and order, long
// hold, hand rotate after a rotation reset, move smoothing, drag zoom thresholds, the size drag,
// the hover step (positions, parallel ruler, curve rotation, symmetry centre), transform drags,
// cancel of a layer move and the handle records. Time comes from an injected clock, keys from a
// fake keyboard.
#include "dizov/input/event_mouse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <set>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_handlers.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_vector.h"
#include "dizov/model/vector_object.h"
#include "dizov/model/message_text.h"
#include "dizov/view/view.h"
#include "dizov/view/view_event.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_info.h"
#include "kelm/base/sys.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/brush_symmetry.h"
#include "kelm/stroke/brush_type.h"
#include "kelm/stroke/dizov_align.h"
#include "kelm/threed/objects3d_list.h"

namespace kelm {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr uint16_t kEventMouseShift = 16, kEventMouseCtrl = 17, kEventMouseAlt = 18;

std::set<uint16_t> gEventMouseHeld;
bool EventMouseFakeKeys(uint16_t vk) { return gEventMouseHeld.count(vk) != 0; }
uint64_t gEventMouseNow = 0;
uint64_t EventMouseFakeTick() { return gEventMouseNow; }

using V = CVector2<double>;

class MouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSLocale(SLOCALE_ENGLISH);
    savedHooks_ = GetSysHooks();
    TSysHooks h = savedHooks_;
    h.isKeyDown = EventMouseFakeKeys;
    SetSysHooks(h);
    savedTick_ = SetTickSource(EventMouseFakeTick);
    gEventMouseNow = 1000000;
    gEventMouseHeld.clear();
    canvas = std::make_unique<CorvanCanvas>(&m);
    canvas->Initialize(64, 48, 72);
    canvas->OnResize(200, 150);
    ev = canvas->Event();
    mouse = ev->mouse;
    e = canvas->Core();
    m.control->SetBrushInfo(&brush);
    CDizovControl::g_symmBrush = CDizovBrushSymmetry();
    CDizovControl::g_symmShape = CDizovBrushSymmetry();
  }
  void TearDown() override {
    canvas.reset();
    CDizovControl::g_symmBrush = CDizovBrushSymmetry();
    CDizovControl::g_symmShape = CDizovBrushSymmetry();
    SetTickSource(savedTick_);
    SetSysHooks(savedHooks_);
  }
  V Client(double ix, double iy) const {
    V c;
    ev->view->ImageToClient(ix, iy, &c.x, &c.y);
    return c;
  }
  V Image(double cx, double cy) const {
    V i;
    ev->view->ClientToImage(cx, cy, &i.x, &i.y);
    return i;
  }
  // As the controller does: the hover step, then the tool's move.
  int Move(double x, double y, int button = 1, double pressure = 1.0) {
    ev->OnMouseHover(x, y, true);
    return ev->OnMouseMove(button, x, y, pressure);
  }

  CorvanManager m;
  CBrushInfo brush;
  std::unique_ptr<CorvanCanvas> canvas;
  CDizovEvent* ev = nullptr;
  CDizovEventMouse* mouse = nullptr;
  CDizovEngine* e = nullptr;
  TSysHooks savedHooks_;
  TTickSource savedTick_ = nullptr;
};

TEST(MouseStabilizer, AveragesAndDistance) {
  CMouseStabilizer s;
  s.Init(10, 20, 0.5);
  EXPECT_EQ(s.Previous().x, 10);
  s.Push(16, 20, 0.7);
  EXPECT_EQ(s.Previous().x, 10);
  EXPECT_EQ(s.Current().x, 16);
  struct Case {
    bool three;
    V in;
    double p;
    V out;
    double outP;
  };
  const Case cases[] = {
      {false, {20, 24}, 0.9, {18, 22}, (0.9 + 0.7) * 0.5},
      {true, {19, 23}, 0.6, {15, 21}, (0.6 + 0.7 + 0.5) / 3.0},
  };
  for (const Case& c : cases) {
    double x = c.in.x, y = c.in.y, p = c.p;
    if (c.three) s.ApplyAve3(x, y, p);
    else s.ApplyAve2(x, y, p);
    EXPECT_DOUBLE_EQ(x, c.out.x) << c.three;
    EXPECT_DOUBLE_EQ(y, c.out.y) << c.three;
    EXPECT_DOUBLE_EQ(p, c.outP) << c.three;
  }
  EXPECT_DOUBLE_EQ(s.LastDistance(19, 24), 5.0);
  EXPECT_EQ(s.LastDistance(16, 20), 0.0);
}

TEST_F(MouseTest, PressAcceptance) {
  // Edge pixels of the 200 x 150 client area and beyond: only inside presses become drags; the
  // release after a refused press only re-initialises the dispatcher's states.
  struct Case {
    double x, y;
    bool accepted;
  };
  const Case cases[] = {{0, 0, true},     {199, 149, true}, {200, 10, false},
                        {10, 150, false}, {-1, 10, false},  {10, -0.5, false}};
  e->tool->SetFillRect();
  for (const Case& c : cases) {
    ev->polygon = {{1, 1}};
    gEventMouseNow += 1000;
    const int r = ev->OnMouseDown(1, c.x, c.y, 1.0);
    EXPECT_EQ(mouse->MouseDown(), c.accepted) << c.x << "," << c.y;
    EXPECT_TRUE(mouse->pressed);
    EXPECT_EQ(mouse->holdTick, gEventMouseNow);
    EXPECT_EQ(mouse->MouseDownTime(), c.accepted ? gEventMouseNow : 0u);
    EXPECT_EQ(mouse->pressClientPos, V(c.x, c.y));
    if (!c.accepted) {
      EXPECT_EQ(r, 0);
    }
    ev->OnMouseUp(1, c.x, c.y, 0);
    EXPECT_FALSE(mouse->pressed);
    EXPECT_FALSE(mouse->MouseDown());
    EXPECT_EQ(mouse->MouseButton(), 1);
    EXPECT_EQ(ev->polygon.empty(), !c.accepted) << "refused: the release re-initialises the states";
  }
}

TEST_F(MouseTest, PressesTakenBeforeTheTool) {
  // A wait mode, a ruler in point entry and a free symmetry axis being placed all take the press
  // before it becomes a drag.
  const V at(100, 75);
  const V image = Image(at.x, at.y);
  {
    ev->SetMode(CDizovEvent::MODE_WAIT);
    EXPECT_EQ(ev->OnMouseDown(1, at.x, at.y, 1.0), 0);
    EXPECT_TRUE(mouse->pressed);
    EXPECT_FALSE(mouse->MouseDown());
    EXPECT_EQ(mouse->pressClientPos, V());  // nothing past the first step
    ev->OnMouseUp(1, at.x, at.y, 0);
    ev->SetMode(CDizovEvent::MODE_EDIT);
  }
  {
    CDizovAlign& a = *e->align;
    a.SetBrush(CDizovAlign::BRUSH_FOUR);
    a.curveEditFlagA = true;
    a.vanishNum = 3;
    EXPECT_EQ(ev->OnMouseDown(1, at.x, at.y, 1.0) & 0x40, 0x40);
    EXPECT_FALSE(mouse->MouseDown());
    EXPECT_EQ(a.vanishPos[3], mouse->imagePos);
    EXPECT_EQ(a.vanishNum, 4);
    EXPECT_FALSE(a.curveEditFlagA);  // the fourth point ends the entry
    ev->OnMouseUp(1, at.x, at.y, 0);
    a.SetBrush(CDizovAlign::BRUSH_NONE);
  }
  {
    e->tool->SetBrushPen();
    CDizovBrushSymmetry& s = CDizovControl::g_symmBrush;
    s.SetType(CDizovBrushSymmetry::TYPE_LINE);
    s.LineType() = 2;
    m.control->symmetrySetting = true;
    m.control->symmetryPoints.clear();
    ev->OnMouseDown(1, at.x, at.y, 1.0);
    EXPECT_FALSE(mouse->MouseDown());
    ASSERT_EQ(m.control->symmetryPoints.size(), 2u);
    EXPECT_EQ(m.control->symmetryPoints[1], image + V(0, 2.0));
    EXPECT_EQ(s.LineAxis().x1, image.x);
    EXPECT_EQ(s.LineAxis().y2, image.y + 2.0);
    EXPECT_TRUE(m.control->symmetrySetting);  // the second click ends the placing
    ev->OnMouseUp(1, at.x, at.y, 0);
    ev->OnMouseDown(1, at.x, at.y, 1.0);
    EXPECT_FALSE(m.control->symmetrySetting);
    EXPECT_FALSE(mouse->MouseDown());
  }
}

TEST_F(MouseTest, LongHoldFiresOncePerPress) {
  e->tool->SetFillPolygon();
  struct Case {
    uint64_t held;
    int flags;  // of the first check at that time
  };
  const Case cases[] = {{0, 0}, {499, 0}, {500, 0x100}, {2000, 0x100}};
  for (const Case& c : cases) {
    ev->polygon = {{1, 1}, {5, 1}};
    ev->OnMouseDown(1, 100, 75, 1.0);
    gEventMouseNow += c.held;
    EXPECT_EQ(mouse->OnMouseLongHoldCheck() & 0x100, c.flags) << c.held;
    gEventMouseNow += 40;  // the next timer tick
    if (c.flags != 0) {
      EXPECT_EQ(mouse->OnMouseLongHoldCheck(), 0) << "once per press";
    }
    ev->OnMouseUp(1, 100, 75, 0);
    EXPECT_EQ(mouse->OnMouseLongHoldCheck(), 0) << "no press";
    gEventMouseNow += 1000;
  }
  // The selection lasso never holds; the brush only with points or a ruler in point entry.
  e->tool->SetSelectLasso();
  ev->polygon = {{1, 1}};
  ev->OnMouseDown(1, 100, 75, 1.0);
  gEventMouseNow += 600;
  EXPECT_EQ(mouse->OnMouseLongHoldCheck(), 0);
  ev->OnMouseUp(1, 100, 75, 0);
  e->tool->SetBrushPen();
  ev->polygon.clear();
  e->align->SetBrush(CDizovAlign::BRUSH_CURVE);
  e->align->curveEditFlagA = true;
  e->align->curve = {{1, 1}, {2, 2}};
  e->align->curveSaved = {{5, 5}, {6, 6}, {7, 7}};
  mouse->SetStylusDown(true);  // a pen touching without a mouse press
  gEventMouseNow += 500;
  EXPECT_EQ(mouse->OnMouseLongHoldCheck(), 0x140) << "the double click ends the point entry";
  EXPECT_FALSE(e->align->curveEditFlagA);
  EXPECT_EQ(e->align->curve.size(), 3u) << "fewer than three points: the saved curve comes back";
}

TEST_F(MouseTest, HandRotateWaitsAfterARotationReset) {
  e->tool->SetViewRot();
  struct Case {
    uint64_t after;
    bool rotates;
  };
  const Case cases[] = {{0, false}, {499, false}, {500, true}, {900, true}};
  for (const Case& c : cases) {
    gEventMouseNow += 10000;
    ev->OnMouseDouble();  // resets the rotation
    EXPECT_EQ(ev->view->Info()->Rot(), 0);
    gEventMouseNow += c.after;
    ev->OnMouseDown(1, 150, 75, 1.0);  // right of the window centre
    EXPECT_EQ(mouse->HandMode(), CDizovEventMouse::HAND_ROT);
    Move(100, 125);  // a quarter turn about the centre
    EXPECT_EQ(ev->view->Info()->Rot() != 0, c.rotates) << c.after;
    if (c.rotates) {
      EXPECT_NEAR(ev->view->Info()->Rot(), 1.5 * kPi, 1e-9);
    }
    ev->OnMouseUp(1, 100, 125, 0);
  }
}

TEST_F(MouseTest, HandModes) {
  struct Case {
    void (*tool)(CDizovTool*);
    int button;
    std::set<uint16_t> keys;
    bool selectMoving;
    int mode;
  };
  const Case cases[] = {
      {[](CDizovTool* t) { t->SetBrushPen(); }, 4, {}, false, CDizovEventMouse::HAND_MOVE},
      {[](CDizovTool* t) { t->SetBrushPen(); },
       4,
       {kEventMouseShift},
       false,
       CDizovEventMouse::HAND_ROT},
      {[](CDizovTool* t) { t->SetBrushPen(); },
       4,
       {kEventMouseCtrl},
       false,
       CDizovEventMouse::HAND_NONE},
      {[](CDizovTool* t) { t->SetBrushPen(); }, 1, {}, false, CDizovEventMouse::HAND_NONE},
      {[](CDizovTool* t) { t->SetViewMove(); }, 1, {}, false, CDizovEventMouse::HAND_MOVE},
      {[](CDizovTool* t) { t->SetViewMove(); },
       1,
       {kEventMouseShift},
       false,
       CDizovEventMouse::HAND_ROT},
      {[](CDizovTool* t) { t->SetViewMove(); }, 1, {}, true, CDizovEventMouse::HAND_NONE},
      {[](CDizovTool* t) { t->SetViewRot(); }, 2, {}, false, CDizovEventMouse::HAND_ROT},
  };
  for (const Case& c : cases) {
    c.tool(e->tool);
    mouse->mouseDown = true;
    mouse->mouseButton = c.button;
    mouse->selectMoving = c.selectMoving;
    gEventMouseHeld = c.keys;
    EXPECT_EQ(mouse->HandMode(), c.mode) << c.button << " " << c.keys.size();
  }
  gEventMouseHeld.clear();
  mouse->mouseDown = false;
  EXPECT_TRUE(mouse->HandModeNone());
}

TEST_F(MouseTest, MoveSmoothing) {
  struct Case {
    const char* name;
    bool lasso;
    bool mouseEvents;
    int points;  // in the running stroke
    double distance;
    double zoom;
    int average;  // 1 raw, 2 two-point, 3 three-point
  };
  const Case cases[] = {
      {"mouse, empty stroke", false, true, 0, 2, 1.0, 1},
      {"mouse, one point", false, true, 1, 2, 1.0, 2},
      {"mouse, at the reach", false, true, 1, 3.0, 1.0, 2},
      {"mouse, beyond the reach", false, true, 1, 3.01, 1.0, 1},
      {"stylus, one point", false, false, 1, 2, 1.0, 1},
      {"stylus, two points", false, false, 2, 2, 1.0, 3},
      {"stylus, zoom 2", false, false, 2, 2, 2.0, 1},
      {"lasso, far, empty", true, false, 0, 40, 1.0, 3},
      {"lasso, zoom 2", true, false, 0, 2, 2.0, 1},
  };
  for (const Case& c : cases) {
    if (c.lasso) e->tool->SetSelectLasso();
    else e->tool->SetBrushPen();
    m.control->tabletMouse = c.mouseEvents;
    ev->view->Info()->SetZoom(c.zoom);
    m.control->Brush().Clear();
    for (int i = 0; i < c.points; ++i) m.control->Brush().Add(CStrokePoint(1, 1, 0.5));
    mouse->stabilizer.Init(40, 40, 0.2);
    mouse->stabilizer.Push(50, 40, 0.4);
    ev->OnMouseMove(0, 50 + c.distance, 40, 1.0);
    const CStrokePoint& got = mouse->stabilizer.Current();
    double x = 50 + c.distance, y = 40, p = 1.0;
    if (c.average == 2) x = (x + 50) * 0.5, p = (p + 0.4) * 0.5;
    if (c.average == 3) x = (x + 50 + 40) / 3.0, y = (y + 40 + 40) / 3.0, p = (p + 0.4 + 0.2) / 3.0;
    EXPECT_DOUBLE_EQ(got.x, x) << c.name;
    EXPECT_DOUBLE_EQ(got.y, y) << c.name;
    EXPECT_DOUBLE_EQ(got.pressure, p) << c.name;
    EXPECT_EQ(mouse->stabilizer.Previous().x, 50) << c.name << ": the point is pushed in every case";
  }
}

TEST_F(MouseTest, DragZoomThresholds) {
  struct Case {
    int type;                 // 0 stepwise, 1 continuous
    std::vector<int> drags;   // successive pointer y offsets from the press, each its own move
    std::vector<bool> steps;  // whether that move zoomed
  };
  const Case cases[] = {
      {0, {60, 61, 91, 92}, {false, true, false, true}},
      {0, {-61, -91}, {true, false}},
      {1, {15, 16, 17, 17, 19}, {false, true, false, false, true}},
      {1, {-16}, {true}},
  };
  e->tool->SetFillRect();  // a brush would begin a stroke, whose moves skip the zoom
  for (const Case& c : cases) {
    e->system->dragZoomType = c.type;
    ev->view->Info()->SetZoom(1.0);
    ev->keyMode = 6;
    ev->OnMouseDown(1, 100, 60, 1.0);
    for (size_t i = 0; i < c.drags.size(); ++i) {
      const double before = ev->view->Info()->Zoom();
      const int r = Move(100, 60 + c.drags[i]);
      EXPECT_EQ((r & 0x40014) == 0x40014, c.steps[i]) << c.type << " move " << i;
      if (c.type == 0) {
        EXPECT_EQ(ev->view->Info()->Zoom() != before, c.steps[i]) << "move " << i;
      }
      if (c.steps[i]) {
        EXPECT_EQ(mouse->zoomOrigin.y, 60 + c.drags[i]);
      }
    }
    EXPECT_TRUE(mouse->dragZoomStarted);
    ev->OnMouseUp(1, 100, 60, 0);
    EXPECT_FALSE(mouse->dragZoomStarted);
  }
}

TEST_F(MouseTest, BrushSizeDrag) {
  e->tool->SetBrushPen();
  ev->keyMode = 10;
  gEventMouseHeld = {kEventMouseAlt};  // the size keys hold a stroke back
  struct Case {
    double size;
    std::vector<int> moves;  // pointer x offsets, one move each
    double expected;         // size after the moves (before the release)
    double afterRelease;
  };
  const double z = 2.0;
  const Case cases[] = {
      {20, {8}, 20 + 8 * 0.25 / z, 20 + 8 * 0.25 / z},
      {20, {8, 4}, 20 + 8 * 0.25 / z - 4 * 0.25 / z, 20 + 4 * 0.25 / z},
      {150, {8}, 150 + 2 * 8 * 0.25 / z, 150 + 2 * 8 * 0.25 / z},
      {1999.5, {40}, 2000, 2000},
      {0.2, {-40}, 0.1, 0.1},
      {20, {}, 20, 20},
  };
  for (const Case& c : cases) {
    ev->view->Info()->SetZoom(z);
    brush.SetSize(c.size, true);
    ev->OnMouseDown(1, 50, 50, 1.0);
    ASSERT_TRUE(mouse->brushSizeDrag);
    for (int dx : c.moves) Move(50 + dx, 50);
    EXPECT_DOUBLE_EQ(brush.Size(), c.expected) << c.size;
    // A drag that never moved puts the stored size back, whatever the temporary size became.
    if (c.moves.empty()) brush.SetSizeTemp(c.size + 5);
    const int r = ev->OnMouseUp(1, 50, 50, 0);
    EXPECT_EQ(r & 0x404, 0x404);
    EXPECT_FALSE(mouse->brushSizeDrag);
    EXPECT_DOUBLE_EQ(brush.Size(), c.afterRelease) << c.size;
  }
  // Not with the anti-aliased dot brush.
  brush.SetType(BRUSH_DOT_AA);
  ev->OnMouseDown(1, 50, 50, 1.0);
  EXPECT_FALSE(mouse->brushSizeDrag);
  ev->OnMouseUp(1, 50, 50, 0);
}

TEST_F(MouseTest, DoubleClickThenPressIsNotSwallowed) {
  // Qt delivers press, release, double click and one more press: that press is a new drag.
  e->tool->SetFillRect();
  canvas->OnTouchPress(30, 30, CStylusParam(1), 0, CorvanCanvas::TOUCH_MOUSE_LEFT);
  canvas->OnTouchRelease(30, 30, CStylusParam(0), 0, CorvanCanvas::TOUCH_MOUSE_LEFT);
  bool handled = true;
  canvas->OnDoubleClick(handled);
  canvas->OnTouchPress(30, 30, CStylusParam(1), 0, CorvanCanvas::TOUCH_MOUSE_LEFT);
  EXPECT_TRUE(canvas->MouseDown());
  EXPECT_TRUE(mouse->pressed);
  canvas->OnTouchRelease(30, 30, CStylusParam(0), 0, CorvanCanvas::TOUCH_MOUSE_LEFT);
  EXPECT_FALSE(canvas->MouseDown());
}

TEST_F(MouseTest, HoverPositions) {
  struct Case {
    double zoom, rot;
    bool mirror;
    V at;
  };
  const Case cases[] = {{1.0, 0, false, {30.5, 40.25}}, {2.0, 0.5, false, {120, 20}}, {0.5, 1.0, true, {7, 149}}};
  for (const Case& c : cases) {
    CDizovViewInfo* vi = ev->view->Info();
    vi->SetZoom(c.zoom);
    vi->SetRot(c.rot);
    vi->SetUseMirror(c.mirror);
    const V before = mouse->clientPos;
    ev->OnMouseHover(c.at.x, c.at.y, false);
    EXPECT_EQ(mouse->prevClientPos, before);
    EXPECT_EQ(mouse->clientDelta, c.at - before);
    EXPECT_EQ(mouse->clientPos, c.at);
    const V image = Image(c.at.x, c.at.y);
    EXPECT_EQ(mouse->imagePos, image);
    const V snapped(std::floor(image.x + 0.5), std::floor(image.y + 0.5));  // no shape: whole pixels
    EXPECT_EQ(mouse->snapImagePos, snapped);
    EXPECT_EQ(mouse->snapClientPos, Client(snapped.x, snapped.y));
    EXPECT_EQ(ev->view->Event()->MouseX(), int(c.at.x));
    EXPECT_FALSE(ev->captionMain.empty());
  }
  // In wait mode nothing changes, not even the positions.
  ev->SetMode(CDizovEvent::MODE_WAIT);
  const V image = mouse->imagePos, client = mouse->clientPos;
  ev->OnMouseHover(3, 3, false);
  EXPECT_EQ(mouse->imagePos, image);
  EXPECT_EQ(mouse->clientPos, client);
}

TEST(ParallelRuler, AngleStepsOf15Degrees) {
  struct Case {
    double degrees;
    bool ctrl;
    double expected;
  };
  const Case cases[] = {{7.9, true, 0},   {8.0, true, 15},  {22.0, true, 15},  {23.0, true, 30},
                        {-7.9, true, 0},  {-8.0, true, -15}, {90, true, 90},    {-90, true, 90},
                        {90, false, 90},  {-90, false, 90}, {135, false, -45}, {33.3, false, 33.3},
                        {180, false, 0}, {-100, true, 75}};
  for (const Case& c : cases) {
    const double r = c.degrees * kPi / 180.0;
    // Deltas along exact axes where the angle is a multiple of 90 degrees.
    double dx = std::cos(r) * 100, dy = std::sin(r) * 100;
    if (std::fmod(std::fabs(c.degrees), 90.0) == 0) {
      dx = std::round(dx);
      dy = std::round(dy);
    }
    EXPECT_NEAR(ParallelRulerAngle(dx, dy, c.ctrl) * 180.0 / kPi, c.expected, 1e-9) << c.degrees << " " << c.ctrl;
  }
}

TEST_F(MouseTest, HoverPlacesRulers) {
  CDizovAlign& a = *e->align;
  a.curveEditFlagA = true;
  a.SetBrush(CDizovAlign::BRUSH_PARA);
  a.paraPointX = 10;
  a.paraPointY = 10;
  ev->view->Info()->SetZoom(1.0);
  // 20 degrees from the origin: exact without Ctrl, 15 with it; a line to the pointer is drawn.
  const double r = 20 * kPi / 180.0;
  const V at = Client(10 + 30 * std::cos(r), 10 + 30 * std::sin(r));
  ViewDrawCommand()->Clear();
  ev->OnMouseHover(at.x, at.y, false);
  EXPECT_NEAR(a.paraAngle * 180 / kPi, ParallelRulerAngle(mouse->imagePos.x - 10, mouse->imagePos.y - 10, false) * 180 / kPi, 1e-12);
  EXPECT_NEAR(a.paraAngle * 180 / kPi, 20, 0.5);
  EXPECT_EQ(ViewDrawCommand()->lines.size(), 2u);  // the white twin and the black line
  gEventMouseHeld = {kEventMouseCtrl};
  ev->OnMouseHover(at.x, at.y, false);
  EXPECT_NEAR(a.paraAngle * 180 / kPi, 15, 1e-9);
  gEventMouseHeld.clear();
  // Radial and circle rulers take the truncated pointer as their centre.
  for (auto kind : {CDizovAlign::BRUSH_RADIAL, CDizovAlign::BRUSH_CIRCLE}) {
    a.SetBrush(kind);
    const V c = Client(33.7, 21.2);
    ev->OnMouseHover(c.x, c.y, false);
    EXPECT_EQ(a.centerX, int(mouse->imagePos.x));
    EXPECT_EQ(a.centerY, int(mouse->imagePos.y));
    EXPECT_EQ(a.centerX, 33);
  }
}

TEST_F(MouseTest, CurveRulerRotateDrag) {
  CDizovAlign& a = *e->align;
  a.SetBrush(CDizovAlign::BRUSH_CURVE);
  a.curveSaved = {{20, 20}, {40, 20}, {40, 30}, {20, 30}};  // centre (30, 25)
  a.curve = a.curveSaved;
  a.curveRotateDrag = true;
  ev->view->Info()->SetZoom(1.0);
  // The pointer goes from 10 to reach pixels from the centre while turning a quarter; Ctrl or the
  // fixed length keep the size.
  struct Case {
    bool ctrl, fixed;
    double reach, scale;
  };
  const Case cases[] = {{true, false, 10, 1.0}, {false, false, 20, 2.0}, {true, false, 20, 1.0},
                        {false, true, 20, 1.0}, {false, true, 5, 1.0},   {false, false, 5, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ctrl << c.fixed << c.reach);
    const V press = Client(40, 25), quarter = Client(30, 25 + c.reach);
    ev->OnMouseHover(press.x, press.y, false);
    mouse->pressImagePos = mouse->imagePos;
    a.curve = a.curveSaved;  // the drag starts here
    a.curveRotateAngle = 0;
    a.curveFixed = c.fixed;
    gEventMouseHeld.clear();
    if (c.ctrl) gEventMouseHeld = {kEventMouseCtrl};
    ev->OnMouseHover(quarter.x, quarter.y, false);  // a quarter turn about the centre
    EXPECT_NEAR(a.curveRotateAngle, kPi / 2, 1e-9);
    // (40, 20) is (10, -5) from the centre: turned a quarter (5, 10), then scaled.
    EXPECT_NEAR(a.curve[1].x, 30 + 5 * c.scale, 1e-9);
    EXPECT_NEAR(a.curve[1].y, 25 + 10 * c.scale, 1e-9);
  }
  a.curveFixed = false;
  gEventMouseHeld.clear();
  // Stretching horizontally keeps the heights.
  a.curveRotateDrag = false;
  a.curveStretchDrag[0] = true;
  a.curve = a.curveSaved;
  mouse->pressImagePos = {35, 25};
  const V twice = Client(40, 25);
  ev->OnMouseHover(twice.x, twice.y, false);
  EXPECT_NEAR(a.curve[1].x, 30 + 10 * 2, 1e-9);
  EXPECT_NEAR(a.curve[1].y, 20, 1e-9);
  ev->OnMouseUp(1, twice.x, twice.y, 0);
  EXPECT_FALSE(a.curveStretchDrag[0]);
  EXPECT_EQ(a.curveSaved, a.curve) << "the release saves the stretched curve";
}

TEST_F(MouseTest, SymmetryCentreSnapsNearTheCanvasCentre) {
  e->tool->SetBrushPen();
  CDizovBrushSymmetry& s = CDizovControl::g_symmBrush;
  s.SetType(CDizovBrushSymmetry::TYPE_ROTATE);
  m.control->symmetrySetting = true;
  ev->view->Info()->SetZoom(1.0);
  struct Case {
    V image;
    V centreOfs;
  };
  // The canvas centre is (32, 24); the reach is 7 (interface scale 1).
  const Case cases[] = {{{32 + 20, 24 + 3.4}, {20, 3.5}}, {{32 + 5, 24 - 6}, {0, 0}}, {{32 + 6.8, 24}, {0, 0}},
                        {{32 + 8, 24 + 1}, {8, 0}} /* below 2 / zoom from the centre line */};
  for (const Case& c : cases) {
    const V at = Client(c.image.x, c.image.y);
    ev->OnMouseHover(at.x, at.y, false);
    EXPECT_NEAR(s.CenterOfs().x, c.centreOfs.x, 1e-9) << c.image.x << "," << c.image.y;
    EXPECT_NEAR(s.CenterOfs().y, c.centreOfs.y, 1e-9) << c.image.x << "," << c.image.y;
    EXPECT_NEAR(m.control->symmetryHoverX, mouse->imagePos.x, 0);
  }
}

TEST_F(MouseTest, TransformDrags) {
  CDizovViewFloating* f = ev->view->Floating();
  ASSERT_NE(f, nullptr);
  ev->view->Info()->SetZoom(1.0);
  f->transformMode = true;
  f->rect = NRECT(0, 0, 100, 50);
  f->GetTransformAnchor8(f->TransformAnchor());
  ASSERT_EQ(f->TransformAnchor().size(), 8u);
  CTransformInfo& t = ev->transform;
  auto drag = [&](int handle, V to) {
    t.EndOperation();
    t.dragAnchor = true;
    t.anchor = handle;
    f->SetTransformZoomX(1);
    f->SetTransformZoomY(1);
    f->SetTransformOfsX(0);
    f->SetTransformOfsY(0);
    const V c = Client(to.x, to.y);
    mouse->TransformOp(c.x, c.y, 0, 0);
  };
  // About the centre: corners take the mean of both scales, edges flip past the centre.
  f->SetTransformCenter(true);
  drag(4, {150, 75});
  EXPECT_NEAR(f->TransformZoomX(), 2, 1e-9);
  EXPECT_NEAR(f->TransformZoomY(), 2, 1e-9);
  drag(3, {-50, 25});
  EXPECT_NEAR(f->TransformZoomX(), -2, 1e-9);
  drag(1, {50, 75});
  EXPECT_NEAR(f->TransformZoomY(), -2, 1e-9);
  // From the opposite side: corners scale uniformly about the opposite corner and never flip.
  f->SetTransformCenter(false);
  drag(4, {150, 75});
  const double s = std::hypot(150, 75) / 111.0;
  EXPECT_NEAR(f->TransformZoomX(), s, 1e-9);
  EXPECT_NEAR(f->TransformZoomY(), s, 1e-9);
  EXPECT_NEAR(f->TransformOfsX(), s * 100 / 2 - 50, 1e-9);
  drag(4, {-50, -25});
  EXPECT_GT(f->TransformZoomX(), 0);
  EXPECT_GT(f->TransformZoomY(), 0);
  // Edges keep the opposite edge and flip when dragged across it.
  drag(3, {-50, 25});
  EXPECT_NEAR(f->TransformZoomX(), -0.5, 1e-9);
  EXPECT_NEAR(f->TransformZoomY(), 1, 1e-9);
  EXPECT_NEAR(f->TransformOfsX(), -25 - 50, 1e-9);
  drag(5, {50, 100});
  EXPECT_NEAR(f->TransformZoomY(), 2, 1e-9);
  // A moved part with Shift follows the dominant axis since the press; equal axes move vertically.
  f->movePart = true;
  gEventMouseHeld = {kEventMouseShift};
  struct Move {
    V delta;
    V ofs;
  };
  const Move moves[] = {{{30, 10}, {30, 0}}, {{-5, 12}, {0, 12}}, {{7, 7}, {0, 7}}};
  for (const Move& mv : moves) {
    t.EndOperation();
    t.dragMove = true;
    f->SetTransformOfsTmpX(1);
    f->SetTransformOfsTmpY(2);
    mouse->pressClientPos = {80, 60};
    mouse->TransformOp(80 + mv.delta.x, 60 + mv.delta.y, 0, 0);
    EXPECT_NEAR(f->TransformOfsX(), 1 + mv.ofs.x, 1e-9) << mv.delta.x;
    EXPECT_NEAR(f->TransformOfsY(), 2 + mv.ofs.y, 1e-9) << mv.delta.x;
  }
  gEventMouseHeld.clear();
  // A drag with the right button does nothing in the hover step.
  t.EndOperation();
  t.dragMove = true;
  mouse->mouseDown = true;
  mouse->mouseButton = 2;
  const double ofs = f->TransformOfsX();
  ev->OnMouseHover(10, 10, true);
  ev->OnMouseHover(40, 10, true);
  EXPECT_EQ(f->TransformOfsX(), ofs);
  mouse->mouseButton = 1;
  ev->OnMouseHover(70, 10, true);
  EXPECT_NEAR(f->TransformOfsX(), ofs + 30, 1e-9);
}

TEST_F(MouseTest, MeshLockHoldsTheMeshButNotItsPoints) {
  CDizovViewFloating* f = ev->view->Floating();
  ASSERT_NE(f, nullptr);
  ev->view->Info()->SetZoom(1.0);
  f->transformMode = true;
  f->rect = NRECT(0, 0, 100, 50);
  CTransformInfo& t = ev->transform;
  enum Drag { kMove, kRotate, kPoint };
  struct Case {
    bool lock;
    Drag drag;
    bool moves;  // whether the top-left mesh point leaves its place
  };
  const Case cases[] = {{false, kMove, true},  {true, kMove, false},  {false, kRotate, true},
                        {true, kRotate, false}, {false, kPoint, true}, {true, kPoint, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lock << " " << int(c.drag));
    f->MeshResize(3, 3);
    ASSERT_TRUE(f->TypeMesh());
    const V before = *f->Mesh(0, 0);
    ev->meshMoveLock = c.lock;
    t.EndOperation();
    // A move 20 pixels right, a quarter turn about the mesh's centre (50, 25), or point 0 dragged.
    V from = Client(10, 10), to = Client(30, 10);
    if (c.drag == kMove) t.dragMove = true;
    if (c.drag == kRotate) {
      t.dragRotate = true;
      from = Client(100, 25);
      to = Client(50, 75);
    }
    if (c.drag == kPoint) {
      t.dragAnchor = true;
      t.anchor = 0;
    }
    mouse->prevClientPos = from;
    mouse->TransformOp(to.x, to.y, 5, 3);
    const V after = *f->Mesh(0, 0);
    EXPECT_EQ(after.x != before.x || after.y != before.y, c.moves) << after.x << "," << after.y;
  }
  ev->meshMoveLock = false;
  t.EndOperation();
}

TEST_F(MouseTest, CancelLayerMove) {
  e->tool->SetMove();
  CDizovLayer* layer = e->ActiveLayer();
  ASSERT_NE(layer, nullptr);
  for (bool commitEachDrag : {false, true}) {
    m.control->moveUndo = commitEachDrag;
    mouse->layerMoving = true;
    layer->AddMoving(5, 3);
    mouse->mouseDown = true;
    bool cancelled = true;
    ev->OnCancelDrag(cancelled);
    EXPECT_FALSE(mouse->layerMoving);
    EXPECT_EQ(layer->MovingX(), 0);
    EXPECT_EQ(layer->MovingY(), 0);
    EXPECT_FALSE(mouse->MouseDown());
  }
}

// Bounding box of the black lines of a command list (the outline itself, not its white twin).
NRECT BlackBox(const CViewDrawCommand& c) {
  int l = 1 << 30, t = 1 << 30, r = -(1 << 30), b = -(1 << 30);
  for (const auto& line : c.lines) {
    if (line.color.Value() != CViewDraw::kBlack.Value()) continue;
    l = std::min({l, line.x0, line.x1});
    t = std::min({t, line.y0, line.y1});
    r = std::max({r, line.x0, line.x1});
    b = std::max({b, line.y0, line.y1});
  }
  return NRECT(l, t, r - l, b - t);
}

TEST_F(MouseTest, PreviewsFollowTheDragAndTheSymmetry) {
  ev->view->Info()->SetZoom(1.0);
  CDizovEventDisplay* d = ev->display;
  auto drag = [&](V from, V to) {
    mouse->pressImagePos = mouse->pressSnapImagePos = from;
    mouse->imagePos = mouse->snapImagePos = to;
  };
  // A rectangle from the centre: (10, 10) to (20, 30) shows (0, -10) to (20, 30).
  e->tool->SetFillRect();
  m.control->fillCenter = true;
  drag({10, 10}, {20, 30});
  d->DisplayRect();
  const V a = Client(0, -10), b = Client(20, 30);
  EXPECT_EQ(BlackBox(d->Command()), NRECT(int(a.x), int(a.y), int(b.x) - int(a.x), int(b.y) - int(a.y)));
  const size_t plain = d->Command().lines.size();
  EXPECT_EQ(plain, 8u);  // four sides, each black with a white twin
  // Every symmetry copy draws its own outline.
  struct Case {
    CDizovBrushSymmetry::TType type;
    int copies;
  };
  const Case cases[] = {{CDizovBrushSymmetry::TYPE_LINE, 2}, {CDizovBrushSymmetry::TYPE_ROTATE, 4}};
  for (const Case& c : cases) {
    CDizovControl::g_symmShape.SetType(c.type);
    CDizovControl::g_symmShape.RotateNum() = 4;
    CDizovControl::g_symmShape.RotateMirror() = false;
    ASSERT_EQ(e->tool->GetSymmetry(false).StrokeNum(), c.copies);
    d->DisplayRect();
    EXPECT_EQ(d->Command().lines.size(), plain * size_t(c.copies));
    d->DisplayLine();
    EXPECT_EQ(d->Command().lines.size(), 2u * size_t(c.copies));
  }
  CDizovControl::g_symmShape = CDizovBrushSymmetry();
  // Large ellipses are thinned to points 4 client pixels apart; the outline stays closed.
  m.control->fillCenter = false;
  e->tool->SetFillEllipse();
  ev->view->Info()->SetZoom(4.0);
  drag({2, 2}, {60, 40});
  d->DisplayEllipse(false);
  const size_t culled = d->Command().lines.size() / 2;
  EXPECT_GT(culled, 16u);
  EXPECT_LT(culled, 200u);
  d->DisplayEllipse(true);
  EXPECT_GT(d->Command().lines.size(), 32u);
  // A polygon preview with no vertices draws nothing but replaces the last preview.
  e->tool->SetFillPolygon();
  ev->polygon.clear();
  d->DisplayPolygon(true);
  EXPECT_EQ(d->Command().Size(), 0u);
  ev->polygon = {{5, 5}, {25, 5}};
  mouse->snapImagePos = {25, 25};
  d->DisplayPolygon(true);
  EXPECT_EQ(d->Command().lines.size(), 2u * 3);  // two edges, to the pointer and back to the start
  d->DisplayPolygon(false);
  EXPECT_EQ(d->Command().lines.size(), 2u * 2);
  d->Clear();
  EXPECT_EQ(d->Command().Size(), 0u);
}

TEST_F(MouseTest, DragPreviewChoice) {
  // The preview the handler picks on a move, by tool and state.
  ev->view->Info()->SetZoom(1.0);
  struct Case {
    const char* name;
    void (*setup)(CDizovTool*, CDizovControl*);
    bool mouseDown;
    size_t lines;  // 0: no preview
  };
  const Case cases[] = {
      {"fill rectangle dragged", [](CDizovTool* t, CDizovControl*) { t->SetFillRect(); }, true, 8},
      {"fill rectangle hovering", [](CDizovTool* t, CDizovControl*) { t->SetFillRect(); }, false, 0},
      {"gradient dragged", [](CDizovTool* t, CDizovControl*) { t->SetGrad(); }, true, 2},
      {"brush line shape", [](CDizovTool* t, CDizovControl* c) { t->SetBrushPen(); c->brushShape = 1; }, true, 2},
      {"brush free hand", [](CDizovTool* t, CDizovControl* c) { t->SetBrushPen(); c->brushShape = 0; }, true, 0},
  };
  for (const Case& c : cases) {
    c.setup(e->tool, m.control);
    ev->display->Clear();
    mouse->mouseDown = c.mouseDown;
    mouse->mouseButton = 1;
    mouse->pressImagePos = mouse->pressSnapImagePos = {5, 5};
    mouse->imagePos = mouse->snapImagePos = {30, 20};
    mouse->DisplayLines(1);
    EXPECT_EQ(ev->display->Command().lines.size(), c.lines) << c.name;
  }
  // Space held: no previews at all.
  gEventMouseHeld = {32};
  e->tool->SetFillRect();
  ev->display->Clear();
  mouse->mouseDown = true;
  mouse->DisplayLines(1);
  EXPECT_EQ(ev->display->Command().Size(), 0u);
  gEventMouseHeld.clear();
  mouse->mouseDown = false;
}

TEST_F(MouseTest, StrokeBeginsOnTheCurveRulerOnlyFromItsCurve) {
  // The press decides whether it landed on the curve (within 100 client pixels of the curve as
  // drawn); a stroke then begins only without Ctrl and 300 ms after the curve was set.
  canvas->OnResize(400, 400);
  ev->view->Info()->SetZoom(2.0);
  e->tool->SetBrushPen();
  CDizovAlign& a = *e->align;
  a.SetBrush(CDizovAlign::BRUSH_CURVE);
  a.curve = {{10, 5}, {10, 40}};  // a vertical line
  ev->view->UpdateView();
  ASSERT_FALSE(a.curveWork.empty()) << "the view draws the curve";
  const V top = Client(10, 5);
  struct Case {
    double dx;     // client pixels right of the curve's first point
    uint64_t age;  // ms since the curve was set
    bool ctrl;
    bool curveEditFlagB, draws;
  };
  const Case cases[] = {{99, 1000, false, true, true},   {150, 1000, false, false, false},
                        {99, 299, false, true, false},   {99, 300, false, true, true},
                        {-99, 5000, true, true, false}};
  for (const Case& c : cases) {
    gEventMouseNow += 10000;
    a.curveEllipseTick = gEventMouseNow - c.age;
    gEventMouseHeld.clear();
    if (c.ctrl) gEventMouseHeld = {kEventMouseCtrl};
    const V at = top + V(c.dx, 0);
    ev->OnMouseHover(at.x, at.y, false);
    ev->OnMouseDown(1, at.x, at.y, 1.0);
    EXPECT_EQ(a.curveEditFlagB, c.curveEditFlagB) << c.dx << " " << c.age;
    EXPECT_EQ(ev->brush->Drawing(), c.draws) << c.dx << " " << c.age;
    ev->OnMouseUp(1, at.x, at.y, 0);
  }
}

TEST_F(MouseTest, AnchorDragsOfVectorObjects) {
  int index = -1;
  CDizovLayer* layer = e->AddLayerVector(&index, false, false);
  ASSERT_NE(layer, nullptr);
  CDizovLayerVector::TList& list = layer->Vector().List();
  CDizovVector* rect = list.add(-1);
  rect->prop.type = VECTOR_RECT;
  CDizovVector* frame = list.add(-1);
  frame->prop.type = VECTOR_FRAME;
  frame->points = {{10, 10}, {30, 10}, {30, 20}, {10, 20}};
  CAnchorInfo& a = ev->anchor;
  a.layer = e->ActiveIndex();
  // A rectangle handle dragged across the opposite side gives a normalised rectangle.
  struct Case {
    int handle;
    V pointer;
    NRECT expected;
  };
  const Case cases[] = {{4, {5.7, 2.2}, NRECT(6, 3, 4, 7)},     {0, {12.9, 3.5}, NRECT(12, 3, 7, 6)},
                        {3, {30.5, 14}, NRECT(10, 10, 20, 0)}, {7, {25, 14}, NRECT(20, 10, 5, 0)},
                        {1, {15, 25}, NRECT(10, 10, 10, 15)}};
  a.object = 0;
  for (const Case& c : cases) {
    a.anchor = c.handle;
    a.startLeft = 10, a.startTop = 10, a.startRight = 20, a.startBottom = 10;
    mouse->pressSnapImagePos = {15, 15};
    mouse->snapImagePos = c.pointer;
    mouse->VectorOp();
    EXPECT_EQ(rect->rect, c.expected) << c.handle;
  }
  // A frame's edge midpoint (index N + k) moves both ends of edge k by the whole-pixel movement.
  a.object = 1;
  a.anchor = 4 + 1;  // the edge from point 1 to point 2
  a.startX = 30, a.startY = 10, a.startNextX = 30, a.startNextY = 20;
  mouse->pressSnapImagePos = {30, 15};
  mouse->snapImagePos = {37.8, 16.9};
  mouse->VectorOp();
  EXPECT_EQ(frame->points[1], V(37, 11));
  EXPECT_EQ(frame->points[2], V(37, 21));
  EXPECT_EQ(frame->points[0], V(10, 10));
  // A point follows the pointer exactly; with Shift only along the dominant axis.
  a.anchor = 3;
  a.startX = 10, a.startY = 20;
  mouse->pressSnapImagePos = {10, 20};
  mouse->snapImagePos = {14.5, 27.25};
  mouse->VectorOp();
  EXPECT_EQ(frame->points[3], V(14.5, 27.25));
  gEventMouseHeld = {kEventMouseShift};
  mouse->VectorOp();
  EXPECT_EQ(frame->points[3], V(10, 27));
  gEventMouseHeld.clear();
}

TEST(HandleRecords, AnchorAndTransform) {
  CAnchorInfo a;
  EXPECT_EQ(a.segment, -1);
  EXPECT_FALSE(a.Operating());
  struct Case {
    int handle;
    bool x, y, xy;
  };
  const Case cases[] = {{0, false, false, true}, {1, false, true, false}, {3, true, false, false},
                        {4, false, false, true}, {5, false, true, false}, {7, true, false, false}};
  for (const Case& c : cases) {
    a.materialAnchor = c.handle;
    a.stretchingMaterial = false;
    EXPECT_FALSE(a.MaterialAnchorX() || a.MaterialAnchorY() || a.MaterialAnchorXY()) << c.handle;
    a.stretchingMaterial = true;
    EXPECT_EQ(a.MaterialAnchorX(), c.x) << c.handle;
    EXPECT_EQ(a.MaterialAnchorY(), c.y) << c.handle;
    EXPECT_EQ(a.MaterialAnchorXY(), c.xy) << c.handle;
    EXPECT_EQ(CAnchorInfo::MaterialAnchorX(c.handle), c.x);
  }
  a.startPoints = {{1, 2}};
  a.pressureDrag = true;
  a.segment = 4;
  EXPECT_TRUE(a.Operating());
  a.EndOperation();
  EXPECT_FALSE(a.Operating() || a.stretchingMaterial);
  EXPECT_EQ(a.segment, -1);
  EXPECT_EQ(a.startPoints.size(), 1u);

  CTransformInfo t;
  EXPECT_FALSE(t.AnchorIndexSlant());
  t.anchor = 0;
  EXPECT_TRUE(t.AnchorIndexSlant());
  t.anchor = 3;
  EXPECT_TRUE(t.AnchorIndexX());
  EXPECT_FALSE(t.AnchorIndexSlant());
  t.anchor = 5;
  EXPECT_TRUE(t.AnchorIndexY());
  t.dragRotate = true;
  EXPECT_TRUE(t.Operating());
  t.EndOperation();
  EXPECT_FALSE(t.Operating());
  EXPECT_EQ(t.anchor, -1);
}

TEST_F(MouseTest, ReleaseEndsTheRecordsAndResetsTheButton) {
  e->tool->SetFillRect();
  ev->OnMouseDown(2, 50, 50, 1.0);
  EXPECT_EQ(mouse->MouseButton(), 2);
  ev->anchor.movingObjects = true;
  ev->transform.dragMove = true;
  ev->transform.anchor = 3;
  ev->OnMouseUp(2, 50, 50, 0);
  EXPECT_EQ(mouse->MouseButton(), 1);
  EXPECT_FALSE(ev->anchor.Operating());
  EXPECT_FALSE(ev->transform.Operating());
  EXPECT_EQ(ev->transform.anchor, -1);
}

TEST_F(MouseTest, ThreeDRulerHoverPicksTheSceneObjectUnderThePointer) {
  int index = -1;
  CDizovLayer* layer = e->AddLayerVector(&index, false, false);
  ASSERT_NE(layer, nullptr);
  CDizovVector* v = layer->Vector().List().add(-1);
  v->Set3D(L"scene");
  v->rect.Set(20, 10, 120, 90);
  CObject3D* stage = v->objects->Add();
  stage->SetPlaneXZ(1000, 1000, 4, 4);
  stage->stage = true;
  v->objects->Add()->SetBox(100, 100, 100);
  v->objects->SelectOnly(0);
  v->Update3D();
  e->align->SetBrush(CDizovAlign::BRUSH_3D);
  e->align->curveEditFlagA = true;
  // The box stands at the scene's origin, just above the middle of the object's picture.
  const struct {
    V at;
    int active;
  } kHovers[] = {{{80, 50}, 1}, {{80, 50}, 1}, {{25, 12}, 0}, {{5, 5}, 0}, {{80, 50}, 1}};
  for (const auto& h : kHovers) {
    const V c = Client(h.at.x, h.at.y);
    ev->OnMouseHover(c.x, c.y, true);
    EXPECT_EQ(v->objects->Active(), h.active) << h.at.x << ", " << h.at.y;
    EXPECT_TRUE(v->objects->Selected(h.active));
    EXPECT_FALSE(v->objects->Selected(1 - h.active));
  }
  // The picture was drawn again for the box: two guides for each of its six quads (the stage's
  // 16 cells would give 32).
  const TScene3DGuides g = v->scene.Guides();
  EXPECT_EQ(g.vanishingPoints.size() + g.parallelAngles.size(), 12u);
}

}  // namespace
}  // namespace kelm
