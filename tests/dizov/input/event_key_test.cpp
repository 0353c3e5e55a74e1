// Keys, wheel, zoom, navigator and view rotation of the dispatcher: the held-key mode of every
// combination (later rules win; Shift with Ctrl is no mode), the hand flags that follow it,
// auto-repeats, the non-convert tap that resets the rotation, the wheel and zoom rules, drag
// zoom, the navigator and the rotate buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_mouse.h"
#include "dizov/input/event_navi.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/message_text.h"
#include "dizov/view/view.h"
#include "dizov/view/view_event.h"
#include "dizov/view/view_info.h"
#include "kelm/base/numeric.h"
#include "kelm/base/sys.h"
#include "kelm/image/img_view.h"
#include "kelm/stroke/brush_info.h"

namespace kelm {
namespace {

constexpr uint16_t kShift = 16, kCtrl = 17, kAlt = 18, kNonConvert = 29, kSpace = 32, kA = 65;

std::set<uint16_t> gEventKeyHeld;
bool EventKeyFakeKeys(uint16_t vk) { return gEventKeyHeld.count(vk) != 0; }
uint64_t gEventKeyNow = 0;
uint64_t EventKeyFakeTick() { return gEventKeyNow; }

class KeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSLocale(SLOCALE_ENGLISH);
    saved_ = GetSysHooks();
    TSysHooks h = saved_;
    h.isKeyDown = EventKeyFakeKeys;
    SetSysHooks(h);
    gEventKeyHeld.clear();
    gEventKeyNow = 1000000;
    savedTick_ = SetTickSource(EventKeyFakeTick);
    canvas = std::make_unique<CorvanCanvas>(&m);
    canvas->Initialize(2000, 1500, 72);
    canvas->OnResize(400, 300);
    ev = canvas->Event();
    info = canvas->View()->Info();
    info->SetZoom(1.0);
    canvas->View()->SetViewAt(1000, 750, 200, 150);
  }
  void TearDown() override {
    canvas.reset();
    SetSysHooks(saved_);
    SetTickSource(savedTick_);
  }
  // Presses the keys in order (held on the live keyboard too) and answers the key mode.
  uint32_t Hold(const std::vector<uint16_t>& keys) {
    for (uint16_t k : keys) {
      gEventKeyHeld.insert(k);
      ev->OnKeyDown(k);
    }
    return ev->keyMode;
  }
  void ReleaseAll() {
    std::vector<uint16_t> held(gEventKeyHeld.begin(), gEventKeyHeld.end());
    for (uint16_t k : held) {
      gEventKeyHeld.erase(k);
      ev->OnKeyUp(k);
    }
  }
  double Degrees() const { return Deg(info->Rot()); }

  CorvanManager m;
  std::unique_ptr<CorvanCanvas> canvas;
  CDizovEvent* ev = nullptr;
  CDizovViewInfo* info = nullptr;
  TSysHooks saved_;
  TTickSource savedTick_ = nullptr;
  std::map<int, TBpp32> clean;  // the canvas without a preview, by client x
};

TEST_F(KeyTest, KeyModeOfEveryCombination) {
  struct Case {
    std::vector<uint16_t> keys;
    bool stamp, inside;
    uint32_t mode;
  };
  const Case cases[] = {
      {{kSpace}, false, true, 1},
      {{kSpace, kShift}, false, true, 2},
      {{kSpace, kAlt}, false, true, 2},
      {{kNonConvert}, false, true, 2},
      {{kAlt}, false, true, 3},
      {{kAlt}, true, true, 5},  // the stamp brush takes its source instead of a colour
      {{kAlt, kShift}, false, true, 4},
      {{kAlt, kShift}, true, true, 0},
      {{kSpace, kCtrl}, false, true, 6},
      {{kSpace, kCtrl, kAlt}, false, true, 7},
      {{kShift}, false, true, 8},
      {{kShift}, false, false, 0},  // the straight line only with the pointer in the view
      {{kAlt, kCtrl}, false, true, 10},
      {{kA}, false, true, 12},
      {{kCtrl}, false, true, 13},  // path beats the edge brush rule of the same key
      {{kShift, kCtrl}, false, true, 0},  // no rule takes exactly these two
      {{kCtrl, kShift}, false, true, 0},
  };
  for (const Case& c : cases) {
    if (c.stamp) {
      m.tool->SetBrushStamp();
    } else {
      m.tool->SetBrushPen();
    }
    canvas->View()->SetCursorInside(c.inside);
    std::string name;
    for (uint16_t k : c.keys) name += std::to_string(k) + " ";
    EXPECT_EQ(Hold(c.keys), c.mode) << name << c.stamp << c.inside;
    EXPECT_EQ(ev->mouse->handMoveKey, c.mode == 1) << name;
    EXPECT_EQ(ev->mouse->handRotateKey, c.mode == 2) << name;
    ReleaseAll();
    EXPECT_EQ(ev->keyMode, 0u) << name;
    EXPECT_FALSE(ev->mouse->handMoveKey || ev->mouse->handRotateKey) << name;
  }
}

// Shift over a raster layer with the brush shows the straight line from the last brush point to
// the pointer; releasing Shift, or the button of a Shift click, takes the line off the canvas,
// whatever the line command did with the layer. Each pointer event is followed by the overlay
// drawing the window does after it.
TEST_F(KeyTest, StraightLinePreviewLeavesWithShiftOrTheButton) {
  using TT = CorvanCanvas::TouchType;
  struct Case {
    const char* name;
    bool click;  // a Shift click dragged to the end point, released before Shift
  };
  const Case cases[] = {{"Shift released", false}, {"button released", true}};
  CDizovEngine& e = *canvas->Core();
  ASSERT_TRUE(e.ActiveLayer() != nullptr && e.ActiveLayer()->TypeBitmap());
  e.tool->SetBrushPen();
  CBrushInfo pen;
  pen.SetSize(8, true);  // its outline at the pointer stays clear of the sampled pixels
  m.control->SetBrushInfo(&pen);
  canvas->View()->SetCursorInside(true);
  const auto move = [&](double x, double y) {
    canvas->OnTouchMove(x, y, CStylusParam(1.0), -1, TT::TOUCH_MOUSE_LEFT);
    canvas->Win32DrawLines(nullptr, false);
  };
  const auto shown = [&] {
    // Pixels on the line's path from (100, 100) to (300, 100), off both ends.
    int marked = 0;
    for (int x = 150; x <= 250; x += 10) marked += canvas->View()->View()->PixelGet(x, 100) != clean[x];
    return marked;
  };
  canvas->View()->UpdateView();
  for (int x = 150; x <= 250; x += 10) clean[x] = canvas->View()->View()->PixelGet(x, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    canvas->View()->ClientToImage(100, 100, &ev->mouse->lastBrushPoint.x, &ev->mouse->lastBrushPoint.y);
    move(290, 100);
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(Hold({kShift}), 8u);
    move(300, 100);
    EXPECT_GT(shown(), 5) << "the preview is on the canvas";
    if (c.click) {
      canvas->View()->ClientToImage(300, 100, &ev->mouse->lastBrushPoint.x, &ev->mouse->lastBrushPoint.y);
      canvas->OnTouchPress(100, 100, CStylusParam(1.0), -1, TT::TOUCH_MOUSE_LEFT);
      canvas->Win32DrawLines(nullptr, true);
      move(300, 100);
      EXPECT_GT(shown(), 5) << "the line from the click follows the pointer";
      canvas->OnTouchRelease(300, 100, CStylusParam(0.0), -1, TT::TOUCH_MOUSE_LEFT);
      canvas->Win32DrawLines(nullptr, false);
      EXPECT_EQ(shown(), 0);
    }
    ReleaseAll();
    EXPECT_EQ(ev->keyMode, 0u);
    move(300, 101);
    EXPECT_EQ(shown(), 0);
  }
}

TEST_F(KeyTest, RepeatsAndFlags) {
  gEventKeyHeld.insert(kSpace);
  EXPECT_EQ(ev->OnKeyDown(kSpace), 0);
  EXPECT_EQ(ev->keyMode, 1u);
  EXPECT_EQ(ev->OnKeyDown(kSpace), 0) << "an auto-repeat";
  EXPECT_EQ(ev->keyMode, 1u);
  EXPECT_FALSE(ev->NoKeydown());
  gEventKeyHeld.clear();
  ev->OnKeyUp(kSpace);
  EXPECT_TRUE(ev->NoKeydown());
  EXPECT_EQ(ev->OnKeyUp(kSpace), 0) << "a second release changes nothing";
  // Wait mode ignores keys altogether.
  ev->SetMode(CDizovEvent::MODE_WAIT);
  gEventKeyHeld.insert(kSpace);
  EXPECT_EQ(ev->OnKeyDown(kSpace), 0);
  EXPECT_EQ(ev->keyMode, 0u);
  ev->SetMode(CDizovEvent::MODE_EDIT);
  gEventKeyHeld.clear();
  // Ctrl alone is the ellipse key; ClearKeyState forgets the history.
  gEventKeyHeld.insert(kCtrl);
  ev->OnKeyDown(kCtrl);
  EXPECT_TRUE(ev->EllipseKeyDown());
  EXPECT_TRUE(ev->SelectKeydown());
  ev->ClearKeyState();
  EXPECT_FALSE(ev->EllipseKeyDown());
  EXPECT_EQ(ev->keyMode, 0u);
}

// A lone non-convert tap resets the rotation when it lasts at most 199 ms.
TEST_F(KeyTest, NonConvertTapResetsRotation) {
  struct Case {
    uint64_t held;
    bool reset;
  };
  for (const Case c : {Case{199, true}, Case{200, false}, Case{0, true}, Case{1000, false}}) {
    canvas->View()->Event()->OnSetRot(Rad(90.0), true);
    ASSERT_NEAR(Degrees(), 90.0, 1e-9);
    gEventKeyHeld.insert(kNonConvert);
    ev->OnKeyDown(kNonConvert);
    gEventKeyNow += c.held;
    gEventKeyHeld.clear();
    const int flags = ev->OnKeyUp(kNonConvert);
    EXPECT_EQ(flags, c.reset ? 0x10 : 0) << c.held;
    EXPECT_NEAR(Degrees(), c.reset ? 0.0 : 90.0, 1e-9) << c.held;
    gEventKeyNow += 5000;
  }
}

TEST_F(KeyTest, RotateButtons) {
  struct Case {
    double from;
    bool right, mirror;
    int step;
    double to;
  };
  const Case cases[] = {
      {45, false, false, 30, 60}, {60, false, false, 30, 90}, {45, true, false, 30, 30},
      {30, true, false, 30, 0},   {45, false, true, 30, 30},  {30, false, true, 30, 0},
      {45, true, true, 30, 60},   {0, true, false, 30, 330},  {330, false, false, 30, 0},
      {44.5, false, false, 30, 60},  // rounds to 45 first (halves away from zero)
      {10, false, false, 45, 45},
  };
  for (const Case& c : cases) {
    info->SetUseMirror(c.mirror);
    canvas->View()->Event()->OnSetRot(Rad(c.from), true);
    EXPECT_EQ(ev->OnViewRotate(c.right, c.step), 0x10);
    EXPECT_NEAR(std::fmod(Degrees() + 360.0, 360.0), c.to, 1e-9)
        << c.from << " " << c.right << c.mirror << " " << c.step;
  }
  info->SetUseMirror(false);
  // A step of 0 (a bad setting) leaves the rotation alone instead of dividing by zero.
  canvas->View()->Event()->OnSetRot(Rad(45.0), true);
  EXPECT_EQ(ev->OnViewRotate(true, 0), 0x10);
  EXPECT_NEAR(Degrees(), 45.0, 1e-9);
}

TEST_F(KeyTest, WheelZoomKeepsThePointUnderThePointer) {
  struct Case {
    bool in;
    double from, to;
  };
  const Case cases[] = {{true, 1.0, 1.5}, {false, 1.0, 0.665}, {true, 64.0, 64.0}, {false, 0.015625, 0.015625},
                        {true, 0.5, 0.665}, {false, 3.0, 2.0}};
  for (const Case& c : cases) {
    info->SetZoom(c.from);
    canvas->View()->SetViewAt(1000, 750, 200, 150);
    double ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
    canvas->ClientToImage(120, 90, &ix0, &iy0);
    EXPECT_EQ(c.in ? ev->OnWheelDown(120, 90) : ev->OnWheelUp(120, 90), 0x40014);
    EXPECT_DOUBLE_EQ(info->Zoom(), c.to) << c.from << c.in;
    canvas->ClientToImage(120, 90, &ix1, &iy1);
    if (c.from < 0.5) continue;  // the whole canvas fits the view: it is centred instead
    EXPECT_NEAR(ix1, ix0, 1.0 / c.to + 1e-9) << c.from << c.in;
    EXPECT_NEAR(iy1, iy0, 1.0 / c.to + 1e-9) << c.from << c.in;
  }
  // Without a position the mouse handler's pointer is used.
  ev->mouse->clientPos = {300, 200};
  info->SetZoom(1.0);
  canvas->View()->SetViewAt(1000, 750, 200, 150);
  double ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
  canvas->ClientToImage(300, 200, &ix0, &iy0);
  ev->OnWheelDown();
  canvas->ClientToImage(300, 200, &ix1, &iy1);
  EXPECT_NEAR(ix1, ix0, 1.0);
  EXPECT_NEAR(iy1, iy0, 1.0);
  // Raw deltas: exactly 120 is one step, others multiply by 1 - k.
  struct Delta {
    int delta;
    double to;
  };
  for (const Delta d : {Delta{120, 0.665}, Delta{-120, 1.5}, Delta{60, 0.75}, Delta{-60, 1.5}, Delta{480, 0.01 * 1.0}}) {
    info->SetZoom(1.0);
    EXPECT_EQ(ev->OnWheelDelta(200, 150, d.delta), 0x40014);
    EXPECT_NEAR(info->Zoom(), std::max(d.to, 0.015625), 1e-12) << d.delta;
  }
}

TEST_F(KeyTest, ZoomCommandsDragZoomAndNavigator) {
  info->SetZoom(1.0);
  EXPECT_EQ(ev->OnSetZoom(2.0), 0x40014);
  EXPECT_DOUBLE_EQ(info->Zoom(), 2.0);
  EXPECT_EQ(ev->OnMulZoom(3.0), 0x40014);
  EXPECT_DOUBLE_EQ(info->Zoom(), 6.0);
  EXPECT_EQ(ev->OnWheelDownCenter(), 0x40014);
  EXPECT_DOUBLE_EQ(info->Zoom(), 8.0);
  EXPECT_EQ(ev->OnWheelUpCenter(), 0x40014);
  EXPECT_DOUBLE_EQ(info->Zoom(), 6.0);
  ev->OnSetZoom(1000.0);
  EXPECT_DOUBLE_EQ(info->Zoom(), 64.0);
  // Drag zoom: zoom x (1 - d / 125), the image point placed under the client point.
  struct Drag {
    int distance;
    double to;
  };
  for (const Drag d : {Drag{25, 0.8}, Drag{-25, 1.2}, Drag{0, 1.0}}) {
    info->SetZoom(1.0);
    EXPECT_EQ(ev->OnDragZoom(800, 600, 100, 80, d.distance), 0x40014);
    EXPECT_NEAR(info->Zoom(), d.to, 1e-12) << d.distance;
    double ix = 0, iy = 0;
    canvas->ClientToImage(100, 80, &ix, &iy);
    EXPECT_NEAR(ix, 800, 1.0 / d.to) << d.distance;
    EXPECT_NEAR(iy, 600, 1.0 / d.to) << d.distance;
  }
  // Navigator: zoom x (1 - a / 100) and the view centred on the point.
  info->SetZoom(2.0);
  ev->OnNaviZoom(500, 400, 50);
  EXPECT_NEAR(info->Zoom(), 1.0, 1e-12);
  double ix = 0, iy = 0;
  canvas->ClientToImage(200, 150, &ix, &iy);
  EXPECT_NEAR(ix, 500, 1.0);
  EXPECT_NEAR(iy, 400, 1.0);
  ev->OnNaviMouseMove(1200, 900);
  canvas->ClientToImage(200, 150, &ix, &iy);
  EXPECT_NEAR(ix, 1200, 1.0);
  EXPECT_NEAR(iy, 900, 1.0);
  // The mouse-up snaps the view to whole pixels and runs the filter preview in filter mode.
  static int previews = 0;
  previews = 0;
  ev->SetMode(CDizovEvent::MODE_FILTER);
  ev->SetModeFilterPreviewCallback([] { ++previews; });
  ev->OnNaviMouseUp();
  EXPECT_EQ(previews, 1);
  ev->SetMode(CDizovEvent::MODE_EDIT);
  ev->OnNaviMouseUp();
  EXPECT_EQ(previews, 1);
  // The navigator panel reaches the same entries through its interface.
  CDizovEventNavi navi(ev);
  EXPECT_EQ(navi.NaviView(), canvas->View());
  info->SetZoom(2.0);
  navi.OnNaviZoom(300, 200, 75);
  EXPECT_NEAR(info->Zoom(), 0.5, 1e-12);
  navi.OnNaviMouseMove(700, 500);
  canvas->ClientToImage(200, 150, &ix, &iy);
  EXPECT_NEAR(ix, 700, 2.0);
  EXPECT_NEAR(iy, 500, 2.0);
  navi.OnNaviMouseUp();
}

}  // namespace
}  // namespace kelm
