// The input dispatcher: tablet samples (first pressure, the pressure switch, closing, averaging,
// the sensitive-stylus start through a window fake), the mouse-or-tablet choice, mouse brush
// points, polygon completion by tool, the timer, captions, brush edge keeping and the
// curve-ruler helpers.
#include "dizov/input/event.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/input/command_standins.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event_handlers.h"
#include "dizov/input/key_state.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "dizov/view/view_tile_cache.h"
#include "kelm/base/sys.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/dizov_align.h"

namespace kelm {
namespace {

// Virtual-key codes the fake keyboard reports as held. This set is separate from the key history
// that OnKeyDown and OnKeyUp feed, so a test may have to set one, the other or both.
std::set<uint16_t> gEventHeld;
bool EventFakeKeys(uint16_t vk) { return gEventHeld.count(vk) != 0; }

// Gives each test its own manager and a 64 by 48 canvas in a 200 by 150 client area. The real
// keyboard is cut off by a hook, so a key held on the machine running the tests cannot change a
// result.
class EventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSLocale(SLOCALE_ENGLISH);
    savedHooks_ = GetSysHooks();
    // Starting from a copy of the current hooks means only the key query is replaced; the other
    // hooks keep working as before.
    TSysHooks h = savedHooks_;
    h.isKeyDown = EventFakeKeys;
    SetSysHooks(h);
    gEventHeld.clear();
    canvas = std::make_unique<CorvanCanvas>(&m);
    canvas->Initialize(64, 48, 72);
    canvas->OnResize(200, 150);
    ev = canvas->Event();
    // The control is handed the address of the fixture's brush, so changes a test makes to that
    // object need no second call.
    m.control->SetBrushInfo(&brush);
    StandInCalls().clear();
  }
  // The hooks and the window query outlive the fixture, so both are put back here; otherwise the
  // next test would run with this one's fakes. The canvas goes first, while the fake keyboard is
  // still installed and the manager it was built with still exists.
  void TearDown() override {
    canvas.reset();
    SetSysHooks(savedHooks_);
    CDizovEvent::SetWindowUnderPoint(nullptr);
  }
  // Positions are client coordinates, as the comparisons with ClientToImage show; the third
  // argument is the pressure, and 0 stands for a lifted pen.
  CStrokePoint Sample(double x, double y, double p) { return CStrokePoint(x, y, p, 1.0, 0); }
  // Lists the recorded calls in the order they were made, without their arguments, so a test can
  // compare the whole sequence at once.
  std::vector<std::string> Names() {
    std::vector<std::string> v;
    for (const auto& c : StandInCalls()) v.push_back(c.name);
    return v;
  }

  CorvanManager m;
  CBrushInfo brush;
  std::unique_ptr<CorvanCanvas> canvas;
  // Borrowed from the canvas and not owned here; it must not be used after the canvas is reset.
  CDizovEvent* ev = nullptr;
  TSysHooks savedHooks_;
};

// Walks one stroke from first contact to lift, then tries the conditions that keep a sample out.
// The order matters, because each step relies on the stroke state the one before it left.
TEST_F(EventTest, StylusPressureAndClosing) {
  ev->mouse->SetMouseDown(true);
  ev->mouse->mouseButton = 1;
  const std::vector<CStrokePoint>& raw = ev->brush->RawInput().points;
  // Starts as true so that the false expected after the first sample proves OnStylus wrote it.
  bool closed = true;
  EXPECT_EQ(ev->OnStylus(Sample(10, 10, 0.7), &closed), 0);
  EXPECT_FALSE(closed);
  ASSERT_EQ(raw.size(), 1u);
  EXPECT_EQ(raw[0].pressure, 0.0);  // the stroke is still empty
  double ix = 0, iy = 0;
  ev->view->ClientToImage(10, 10, &ix, &iy);
  EXPECT_EQ(raw[0].x, ix);
  EXPECT_EQ(raw[0].y, iy);
  EXPECT_TRUE(ev->brush->Drawing());

  ev->OnStylus(Sample(20, 10, 0.7), &closed);
  EXPECT_EQ(raw.back().pressure, 0.7);
  // With brush pressure switched off the pen's own value is ignored: a sample of 0.2 is recorded
  // as full pressure, 1.0.
  m.control->brushPress = false;
  ev->OnStylus(Sample(30, 10, 0.2), &closed);
  EXPECT_EQ(raw.back().pressure, 1.0);
  m.control->brushPress = true;

  // The pen lifts: the stroke closes with this point.
  ev->OnStylus(Sample(30.5, 10, 0.0), &closed);
  EXPECT_TRUE(closed);
  EXPECT_FALSE(ev->brush->Drawing());
  // Closing also empties the control's stroke, which is what makes the next lift one with an empty
  // stroke.
  EXPECT_EQ(m.control->Brush().Num(), 0);
  EXPECT_FALSE(ev->subPixelInput);  // cleared with the lift

  // A lift with an empty stroke closes nothing.
  closed = true;
  ev->OnStylus(Sample(5, 5, 0.0), &closed);
  EXPECT_FALSE(closed);

  // Sub-pixel positions mark the input; wait mode does nothing and leaves closed alone.
  ev->OnStylus(Sample(5.25, 5, 0.5), &closed);
  EXPECT_TRUE(ev->subPixelInput);
  ev->SetMode(CDizovEvent::MODE_WAIT);
  closed = true;
  // The count is taken after the last accepted sample, so the two blocked samples below can both
  // be measured against it.
  const size_t drawn = raw.size();
  EXPECT_EQ(ev->OnStylus(Sample(6, 6, 0.5), &closed), 0);
  EXPECT_TRUE(closed);
  EXPECT_EQ(raw.size(), drawn);
  // Edit mode has to be back before the key is tried, or wait mode would still be what blocks the
  // sample.
  ev->SetMode(CDizovEvent::MODE_EDIT);
  gEventHeld.insert(0x20);  // a held Space key blocks the stroke
  ev->OnStylus(Sample(6, 6, 0.5), &closed);
  EXPECT_EQ(raw.size(), drawn);
  gEventHeld.clear();
}

// Checks when a third sample is replaced by the mean of the last three. For samples at 10, 11 and
// 12 at zoom 1 the recorded point comes from x = (10 + 11 + 12) / 3 = 11.
TEST_F(EventTest, SamplesAveragedOnlyNearAtLowZoom) {
  struct Case {
    double zoom;
    double x2;  // third sample's x after samples at 10 and 11
    bool averaged;
  };
  // The cases sit on both limits. At zoom 1, x = 14 is 3 from the previous sample and is still
  // averaged, while 14.5 is 3.5 away and is taken as it is. Zoom 1.99 still averages; exactly 2.0
  // does not.
  const Case cases[] = {{1.0, 12.0, true}, {1.0, 14.0, true}, {1.0, 14.5, false}, {2.0, 12.0, false},
                        {1.99, 12.0, true}};
  ev->mouse->SetMouseDown(true);
  ev->mouse->mouseButton = 1;
  for (const Case& c : cases) {
    // Both the stroke and the stabilizer are emptied, otherwise samples from the previous case
    // would enter this one's mean.
    ev->brush->EndBrushing();
    ev->mouse->stabilizer.Clear();
    ev->view->Info()->SetZoom(c.zoom);
    bool closed = false;
    ev->OnStylus(Sample(10, 10, 0.5), &closed);
    ev->OnStylus(Sample(11, 10, 0.5), &closed);
    // Guards the arithmetic below: with any other number of points already in the stroke, dividing
    // by 3 would not be the right expectation.
    ASSERT_EQ(m.control->Brush().Num(), 2);
    ev->OnStylus(Sample(c.x2, 10, 0.5), &closed);
    // The mean is formed in client coordinates and converted to image coordinates afterwards, so
    // the expected value follows the same order.
    const double expectX = c.averaged ? (10 + 11 + c.x2) / 3 : c.x2;
    double ix = 0, iy = 0;
    ev->view->ClientToImage(expectX, 10, &ix, &iy);
    EXPECT_DOUBLE_EQ(ev->brush->RawInput().points.back().x, ix) << c.zoom << " " << c.x2;
  }
}

// Each case turns on one condition from a neutral start, so a wrong answer points at that
// condition. The two queries must always disagree, or a pen movement would be handled twice or not
// at all.
TEST_F(EventTest, MouseOrTabletChoice) {
  CDizovEngine& e = *canvas->Core();
  struct Case {
    const char* what;
    void (*set)(CDizovEvent*, CDizovEngine&, CDizovControl&, CBrushInfo&);
    bool mouse;
  };
  const Case cases[] = {
      {"plain pen", [](CDizovEvent*, CDizovEngine&, CDizovControl&, CBrushInfo&) {}, false},
      {"mouse coordinates", [](CDizovEvent*, CDizovEngine&, CDizovControl& c, CBrushInfo&) { c.tabletMouse = true; }, true},
      {"forced", [](CDizovEvent* ev, CDizovEngine&, CDizovControl&, CBrushInfo&) { ev->forceMouse = true; }, true},
      {"stroke worker", [](CDizovEvent*, CDizovEngine& e, CDizovControl&, CBrushInfo&) { e.system->brushThread = true; }, true},
      {"ruler editing", [](CDizovEvent*, CDizovEngine& e, CDizovControl&, CBrushInfo&) { e.align->curveEditFlagA = true; }, true},
      {"blur", [](CDizovEvent*, CDizovEngine&, CDizovControl&, CBrushInfo& b) { b.SetType(BRUSH_BLUR); }, true},
      {"finger", [](CDizovEvent*, CDizovEngine&, CDizovControl&, CBrushInfo& b) { b.SetType(BRUSH_FINGER); }, true},
      {"mix", [](CDizovEvent*, CDizovEngine&, CDizovControl&, CBrushInfo& b) { b.SetType(BRUSH_MIX); }, true},
      {"size 499.9", [](CDizovEvent*, CDizovEngine&, CDizovControl&, CBrushInfo& b) { b.SetSize(499.9, true); }, false},
      {"size 500", [](CDizovEvent*, CDizovEngine&, CDizovControl&, CBrushInfo& b) { b.SetSize(500, true); }, true},
      {"no brush", [](CDizovEvent*, CDizovEngine&, CDizovControl& c, CBrushInfo& b) {
         // A size of 600 would choose the mouse, but the control is then left without a brush, and
         // the answer goes back to the tablet. The size therefore counts only while a brush is
         // set.
         b.SetSize(600, true);
         c.SetBrushInfo(nullptr);
       }, false},
  };
  for (const Case& c : cases) {
    // A new brush for every case keeps a type or size set earlier from deciding a later one. It
    // dies with the iteration, so the control has to be pointed at the fixture's brush again after
    // the loop.
    CBrushInfo fresh;
    m.control->SetBrushInfo(&fresh);
    m.control->tabletMouse = false;
    ev->forceMouse = false;
    e.system->brushThread = false;
    e.align->curveEditFlagA = false;
    c.set(ev, e, *m.control, fresh);
    EXPECT_EQ(ev->UseMouseEvent(), c.mouse) << c.what;
    EXPECT_EQ(ev->UseStylusEvent(), !c.mouse) << c.what;
  }
  // The symmetry brush is static and outlives this test. It is set back to TYPE_NONE below, since
  // a line symmetry left on would make later tests choose the mouse too.
  CDizovControl::g_symmBrush.SetType(CDizovBrushSymmetry::TYPE_LINE);
  m.control->SetBrushInfo(&brush);
  EXPECT_TRUE(ev->UseMouseEvent());
  CDizovControl::g_symmBrush.SetType(CDizovBrushSymmetry::TYPE_NONE);
  EXPECT_FALSE(ev->HoveringWintab());
  EXPECT_FALSE(ev->LowBrushLatency());
}

void* gWindow = reinterpret_cast<void*>(0x1000);
void* gOther = reinterpret_cast<void*>(0x2000);
void* gAnswer = nullptr;
int gQueries = 0;
// Answers with whatever the test put in gAnswer and counts the calls, which lets the test tell an
// unasked query from one that gave a refusing answer.
void* FakeUnder(void* window, int, int) {
  ++gQueries;
  EXPECT_EQ(window, gWindow);
  return gAnswer;
}

// A pen may report pressure before any mouse press arrives. With the setting on, the first such
// sample acts as the press, provided the stylus's own window lies under the point, the point is
// inside the client area and the curve ruler does not take it.
TEST_F(EventTest, SensitiveStylusStartsOnTheFirstPressureSample) {
  CDizovEvent::SetWindowUnderPoint(FakeUnder);
  ev->window = gWindow;
  ev->mouse->mouseButton = 1;  // the button of the last press; a stroke begins only with one
  bool closed = false;
  // Off: no query.
  gQueries = 0;
  ev->OnStylus(Sample(10, 10, 0.5), &closed);
  EXPECT_EQ(gQueries, 0);
  canvas->Core()->system->sensitiveStylus = true;
  struct Case {
    void* under;
    double x;
    bool snapHit;
    bool pressed;
  };
  // Only the first case passes every condition; each of the others breaks exactly one. The client
  // area is 200 wide, so x = 200 is the first position outside it.
  const Case cases[] = {{gWindow, 10, false, true}, {gWindow, 10, true, false}, {gOther, 10, false, false},
                        {gWindow, 200, false, false} /* past the client width */};
  for (const Case& c : cases) {
    ev->brush->EndBrushing();
    ev->mouse->stabilizer.Clear();
    // A null stroke window and a released button make the next sample count as a first one, so the
    // query runs once more in every case.
    ev->strokeWindow = nullptr;
    ev->mouse->SetMouseDown(false);
    // A press on the curve ruler's flip button is taken by the ruler.
    CDizovAlign& align = *canvas->Core()->align;
    align.SetBrush(c.snapHit ? CDizovAlign::BRUSH_CURVE : CDizovAlign::BRUSH_NONE);
    align.curve = {{1, 1}, {5, 5}, {9, 1}};
    align.curveEditFlagB = true;  // the last press landed on the curve
    // The rectangle covers the sample point (10, 12), so with the curve brush on the press hits
    // the button. With BRUSH_NONE the same rectangle has no effect.
    align.curveIconRects[1] = NRECT(0, 0, 50, 50);
    gAnswer = c.under;
    gQueries = 0;
    ev->OnMouseHover(c.x, 12, false);  // the pen hovers there before it touches
    ev->OnStylus(Sample(c.x, 12, 0.5), &closed);
    EXPECT_EQ(gQueries, 1);
    EXPECT_EQ(ev->mouse->MouseDown(), c.pressed);
    // The window found is remembered even when the press is refused.
    EXPECT_EQ(ev->strokeWindow, c.under);
    if (c.under == gWindow && c.x < 200) {
      EXPECT_EQ(ev->mouse->pressClientPos.x, c.x);
      EXPECT_EQ(ev->mouse->pressClientPos.y, 12);
    }
    ev->OnStylus(Sample(c.x, 13, 0.5), &closed);  // later samples do not ask again
    EXPECT_EQ(gQueries, 1);
  }
  // The last case was refused, so a point is added by hand; the lift then has a stroke to close,
  // and closing it forgets the window.
  m.control->Brush().Add(CStrokePoint(1, 1, 0.5));
  ev->OnStylus(Sample(10, 13, 0.0), &closed);
  EXPECT_EQ(ev->strokeWindow, nullptr);
}

TEST_F(EventTest, MouseBrushPoints) {
  ev->mouse->SetMouseDown(true);
  ev->mouse->mouseButton = 1;
  const std::vector<CStrokePoint>& drawn = ev->brush->RawInput().points;
  // Button value 4 adds no point; 1 and 2 both draw, and the sign of the altitude tells them
  // apart.
  EXPECT_EQ(ev->OnMouseBrushDraw(4, 10, 10, CStylusParam(0.5)), 0);
  EXPECT_TRUE(drawn.empty());
  ev->OnMouseBrushDraw(1, 10, 10, CStylusParam(0.5));
  ev->OnMouseBrushDraw(2, 10, 10, CStylusParam(0.5));
  m.control->brushPress = false;
  ev->OnMouseBrushDraw(1, 10, 10, CStylusParam(0.5));
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].altitude, 1.0);
  EXPECT_EQ(drawn[1].altitude, -1.0);  // the right button
  EXPECT_EQ(drawn[1].pressure, 0.5);
  EXPECT_EQ(drawn[2].pressure, 1.0);
  // A release clears the sub-pixel and forced-mouse marks.
  ev->subPixelInput = ev->forceMouse = true;
  ev->OnMouseUp(1, 1, 1, 0);
  EXPECT_FALSE(ev->subPixelInput || ev->forceMouse);
  bool handled = true;
  ev->SetMode(CDizovEvent::MODE_WAIT);
  EXPECT_EQ(ev->OnMouseDouble(handled), 0);
  EXPECT_FALSE(handled);
}

// For each tool, checks which command the clicked vertices go to and that the polygon is emptied
// afterwards, even when no command is called.
TEST_F(EventTest, FinishPolygonByTool) {
  CDizovTool& tool = *m.tool;
  struct Case {
    void (*select)(CDizovTool&, CDizovControl&);
    int vertices;
    std::vector<std::string> calls;
    int lastPointCount;  // points handed to the last call
  };
  // A selection lasso needs three vertices; with two or none it deselects instead. Brush shape 3
  // closes its line, so three vertices arrive as four points, while shape 0 issues no command yet
  // still returns the same flags.
  const Case cases[] = {
      {[](CDizovTool& t, CDizovControl&) { t.SetFillPolygon(); }, 3, {"EventFillPolygon"}, 3},
      {[](CDizovTool& t, CDizovControl&) { t.SetFillLine(); }, 2, {"EventFillLine"}, 2},
      {[](CDizovTool& t, CDizovControl&) { t.SetFillSingleLine(); }, 2, {"EventFillLine"}, 2},
      {[](CDizovTool& t, CDizovControl&) { t.SetFillFrame(); }, 4, {"EventFillFrame"}, 4},
      {[](CDizovTool& t, CDizovControl&) { t.SetFillLasso(); }, 5, {"EventFillLasso"}, 5},
      {[](CDizovTool& t, CDizovControl&) { t.SetSelectPolygon(); }, 3, {"EventSelectPolygon"}, 3},
      {[](CDizovTool& t, CDizovControl&) { t.SetSelectLasso(); }, 3, {"EventSelectLasso"}, 3},
      {[](CDizovTool& t, CDizovControl&) { t.SetSelectLasso(); }, 2, {"EventSelectDeselect"}, 0},
      {[](CDizovTool& t, CDizovControl&) { t.SetSelectLasso(); }, 0, {"EventSelectDeselect"}, 0},
      {[](CDizovTool& t, CDizovControl& c) { t.SetBrushPen(), c.brushShape = 2; }, 3, {"EventFillBrush"}, 3},
      {[](CDizovTool& t, CDizovControl& c) { t.SetBrushPen(), c.brushShape = 3; }, 3, {"EventFillBrush"}, 4},
      {[](CDizovTool& t, CDizovControl& c) { t.SetBrushPen(), c.brushShape = 7; }, 3, {"EventFillBrush"}, 3},
      {[](CDizovTool& t, CDizovControl& c) { t.SetBrushPen(), c.brushShape = 0; }, 3, {}, 0},
  };
  for (const Case& c : cases) {
    m.control->brushShape = 0;
    c.select(tool, *m.control);
    StandInCalls().clear();
    ev->polygon.clear();
    // Vertex i is (i, i * i), giving (0, 0), (1, 1), (2, 4). The first is the origin, which is why
    // a repeated first vertex is looked for as two zeros, at arguments 6 and 7 for three vertices.
    for (int i = 0; i < c.vertices; ++i) ev->polygon.push_back({double(i), double(i * i)});
    EXPECT_EQ(ev->FinishPolygon(), 0x13);
    EXPECT_EQ(Names(), c.calls) << c.vertices;
    if (!c.calls.empty() && c.lastPointCount > 0) {
      const std::vector<double>& args = StandInCalls().back().args;
      ASSERT_GE(args.size(), size_t(c.lastPointCount * 2));
      if (c.lastPointCount > c.vertices) {  // the closed polyline repeats its first vertex
        EXPECT_EQ(args[size_t(c.vertices * 2)], 0.0);
        EXPECT_EQ(args[size_t(c.vertices * 2 + 1)], 0.0);
      }
    }
    EXPECT_TRUE(ev->polygon.empty());
  }
  tool.SetFillPolygon();
  EXPECT_EQ(ev->FinishPolygon(), 0);  // nothing clicked
  // The lasso curve flag of the curve brush mode, and the selection operation from held keys.
  tool.SetSelectPolygon();
  ev->polygon = {{0, 0}, {5, 0}, {5, 5}};
  // Shift goes into the key history here, not into the fake keyboard, and that alone must turn the
  // selection operation into add.
  ev->Keys().OnKeyDown(16);
  StandInCalls().clear();
  ev->FinishPolygon();
  ASSERT_EQ(StandInCalls().size(), 1u);
  // Three vertices fill arguments 0 to 5 as x, y pairs, so the operation is the first value after
  // them.
  EXPECT_EQ(StandInCalls()[0].args[6], 1);  // add
  EXPECT_EQ(StandInCalls()[0].args[7], 1);  // true
}

TEST_F(EventTest, TimerLongHoldAndWaitMode) {
  bool hold = true, redraw = true;
  EXPECT_EQ(ev->OnTimer(hold, redraw), 0);
  EXPECT_FALSE(hold || redraw);
  // A held press with polygon points of a fill tool finishes the polygon.
  canvas->Core()->tool->SetFillPolygon();
  ev->polygon = {{1, 1}, {20, 1}, {20, 20}};
  ev->mouse->pressed = true;
  // Moving the start of the hold back by the full limit makes the press long enough at once,
  // without the test having to wait.
  ev->mouse->holdTick = NTick() - CDizovEventMouse::kLongHoldMs;
  EXPECT_EQ(ev->OnTimer(hold, redraw), CDizovEvent::kPolygonFlags | 0x100);
  EXPECT_TRUE(hold);
  EXPECT_TRUE(ev->polygon.empty());
  ev->SetMode(CDizovEvent::MODE_WAIT);
  hold = false;
  redraw = true;
  EXPECT_EQ(ev->OnTimer(hold, redraw), 0);
  EXPECT_TRUE(redraw);  // untouched
  EXPECT_FALSE(ev->DelayProcessing());
}

// A delayed redraw that left tiles dirty goes on with every tick while the delayed mode is on,
// and asks for a repaint when it rendered; the picture then shows the edit.
TEST_F(EventTest, TimerGoesOnWithADelayedRedraw) {
  struct Case {
    bool delayProcessing, dirty, redraw, cleanAfter;
  };
  // The last case has dirty tiles but the delayed mode off: the tick neither renders nor asks for
  // a repaint, and the tiles stay dirty.
  const Case cases[] = {{true, true, true, true},
                        {true, false, false, true},
                        {false, true, false, false}};
  CDizovEngine& e = *canvas->Core();
  CDizovView& v = *ev->view;
  double cx = 0, cy = 0;
  // The half offsets aim at the middle of image pixel (5, 6), so cutting the client position to
  // whole numbers still lands inside it.
  v.ImageToClient(5.5, 6.5, &cx, &cy);
  uint32_t ink = 0xFF102030u;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.delayProcessing << c.dirty);
    e.system->delayProcessing = c.delayProcessing;
    canvas->OnUpdateViewDirty();
    // A new colour for each case, so a pixel left from an earlier one cannot satisfy the
    // comparison.
    ink += 0x10;
    e.LayerAt(0)->img32.PixelSet(5, 6, TBpp32::FromValue(ink));
    e.LayerAt(0)->OnUpdate();
    if (c.dirty) v.AddDirtyDelay();
    // Starts as the opposite of the expected value, so the check passes only if OnTimer wrote it.
    bool hold = true, redraw = !c.redraw;
    EXPECT_EQ(ev->OnTimer(hold, redraw), 0);
    EXPECT_EQ(redraw, c.redraw);
    EXPECT_EQ(v.GPU()->HasDirtyTile(), !c.cleanAfter);
    if (c.redraw) {
      EXPECT_EQ(v.View()->PixelGet(int(cx), int(cy)).Value(), ink);
    }
  }
  e.system->delayProcessing = false;
}

TEST_F(EventTest, LayerPickCaption) {
  CDizovEngine& e = *canvas->Core();
  // The brush sign lies outside the 16-bit range, so where wchar_t has 16 bits it takes two units,
  // and the caption must keep both.
  e.LayerAt(0)->SetName(L"Ink \U0001F58C");
  ev->keyMode = 12;
  ev->mouse->SetMouseDownCoord(-50, -50);  // off the canvas: no layer
  ev->SetCaptionTemporary();
  EXPECT_EQ(ev->captionMain, L"Select a layer by clicking on a visible pixel [ ]");
  double cx = 0, cy = 0;
  ev->view->ImageToClient(3.5, 4.5, &cx, &cy);
  // The pick needs a visible pixel, so one with full alpha is placed exactly where the press is
  // then set.
  e.LayerAt(0)->img32.PixelSet(3, 4, TBpp32::FromValue(0xFF000000u));
  ev->mouse->SetMouseDownCoord(cx, cy);
  ev->SetCaptionTemporary();
  EXPECT_EQ(ev->captionMain, L"Select a layer by clicking on a visible pixel [ * Ink \U0001F58C] ");
  ev->keyMode = 0;
  ev->captionMain = L"kept";
  ev->SetCaptionTemporary();
  EXPECT_EQ(ev->captionMain, L"kept");
}

TEST_F(EventTest, KeysFeedTheHistoryAndClearTheSubCaption) {
  gEventHeld = {16};
  ev->OnKeyDown(16);
  EXPECT_TRUE(ev->KeyState()->OnBrushStraight());
  ev->captionSub = L"x";
  gEventHeld.clear();
  ev->OnKeyUp(16);
  EXPECT_TRUE(ev->captionSub.empty());
  EXPECT_TRUE(ev->Keys().NoKeydown());
}

TEST_F(EventTest, BrushEdgeKeptWhileCtrlHeld) {
  CBrushInfo edge;
  edge.SetType(BRUSH_EDGE);
  edge.SetStatus(10, false, false, 0);
  ASSERT_TRUE(edge.CanKeepEdge());
  CDizovEngine& e = *canvas->Core();
  struct Case {
    bool ctrlAtBegin, ctrlAtClose;
    bool keptAfterBegin, keptAfterClose;
  };
  // Ctrl at the start of the stroke raises the flag and Ctrl at its close keeps it. Pressing Ctrl
  // only at the close is too late, as the third case shows.
  const Case cases[] = {{true, true, true, true}, {true, false, true, false}, {false, true, false, false}};
  for (const Case& c : cases) {
    ev->SetKeepEdgeBrush(false);
    gEventHeld = c.ctrlAtBegin ? std::set<uint16_t>{17} : std::set<uint16_t>{};
    ev->ClearDensityInBrush_Begin(&e, &edge);
    EXPECT_EQ(ev->KeepEdgeBrush(), c.keptAfterBegin);
    gEventHeld = c.ctrlAtClose ? std::set<uint16_t>{17} : std::set<uint16_t>{};
    ev->ClearDensityInBrush_Close(&e, &edge);
    EXPECT_EQ(ev->KeepEdgeBrush(), c.keptAfterClose);
  }
  gEventHeld = {17};
  CBrushInfo pen;  // cannot keep edges
  ev->ClearDensityInBrush_Begin(&e, &pen);
  EXPECT_FALSE(ev->KeepEdgeBrush());
}

TEST_F(EventTest, CurveRulerEllipseAndVertexReach) {
  struct Case {
    double w, h;
    bool check;
    bool set;
  };
  // With the check on, 6 by 6 is refused and 6 by 6.1 accepted, and the direction of the drag
  // makes no difference. One long side is not enough: 0 by 10 is refused. Without the check even 2
  // by 2 is set.
  const Case cases[] = {{6, 6, true, false}, {6, 6.1, true, true}, {-6, -6, true, false},
                        {2, 2, false, true}, {0, 10, true, false}};
  CDizovAlign& align = *m.align;
  for (const Case& c : cases) {
    align.curve = {{1, 1}, {2, 2}};
    align.curveClosed = false;
    ev->mouse->pressImagePos.x = 10;
    ev->mouse->pressImagePos.y = 20;
    ev->mouse->imagePos.x = 10 + c.w;
    ev->mouse->imagePos.y = 20 + c.h;
    EXPECT_EQ(ev->SetSnapCurveEllipse(c.check), c.set) << c.w << "x" << c.h;
    // Refused or not, the old vertices are gone; a set ruler is the closed 65-point ellipse
    // about the midpoint with the press point's offsets as radii (point i at sin, cos of step i).
    ASSERT_EQ(align.curve.size(), c.set ? 65u : 0u);
    EXPECT_EQ(align.curveClosed, c.set);
    if (!c.set) continue;
    // For the 6 by 6.1 drag the centre is (13, 23.05) and the radii are -3 and -3.05. Point 0 is
    // then (13, 20), level with the press, and point 16, a quarter turn on, is (10, 23.05).
    const double cx = 10 + c.w / 2, cy = 20 + c.h / 2, rx = -c.w / 2, ry = -c.h / 2;
    EXPECT_DOUBLE_EQ(align.curve[0].x, cx);
    EXPECT_DOUBLE_EQ(align.curve[0].y, cy + ry);
    EXPECT_NEAR(align.curve[16].x, cx + rx, 1e-9);
    EXPECT_NEAR(align.curve[16].y, cy, 1e-9);
    EXPECT_NEAR(align.curve[32].y, cy - ry, 1e-9);
    EXPECT_EQ(align.curve.front(), align.curve.back());
    EXPECT_EQ(align.curveSaved, align.curve);
  }
  align.brush = CDizovAlign::BRUSH_CURVE;
  // Reach is measured in client pixels while vertices are stored in image coordinates, hence the
  // division by the zoom for each offset.
  const double zoom = ev->view->Info()->Zoom();
  // Vertices at client distances 8.0, 7.9 and 7.9 from the pointer.
  double px = 0, py = 0;
  ev->view->ClientToImage(100, 70, &px, &py);
  align.cursorPointX = px;
  align.cursorPointY = py;
  align.curve = {{px + 8.0 / zoom, py}, {px, py + 7.9 / zoom}, {px - 7.9 / zoom, py}};
  EXPECT_EQ(ev->OnSnapCurveVertex(), -1);  // Ctrl not held
  gEventHeld = {17};
  EXPECT_EQ(ev->OnSnapCurveVertex(), 1);  // the first of the equally near
  align.curve = {{px + 8.0 / zoom, py}};
  EXPECT_EQ(ev->OnSnapCurveVertex(), -1);  // 8.0 is out of reach
  // This vertex is well within reach, so the two refusals that follow come from the flags alone;
  // the last check, with both flags off, finds it again as index 0.
  align.curve = {{px + 1.0 / zoom, py}};
  align.curveClosed = true;  // set from an ellipse
  EXPECT_EQ(ev->OnSnapCurveVertex(), -1);
  align.curveClosed = false;
  align.curveEditFlagA = true;  // a ruler is being edited
  EXPECT_EQ(ev->OnSnapCurveVertex(), -1);
  align.curveEditFlagA = false;
  EXPECT_EQ(ev->OnSnapCurveVertex(), 0);
}

// ChangeActiveObject reports whether the layer and object pair differs from the stored one, so
// repeating (2, 5) gives false and changing just the object gives true.
TEST_F(EventTest, ActiveObjectAndRectEllipseTools) {
  EXPECT_EQ(ev->activeObjectLayer, -1);
  EXPECT_TRUE(ev->ChangeActiveObject(2, 5));
  EXPECT_FALSE(ev->ChangeActiveObject(2, 5));
  EXPECT_TRUE(ev->ChangeActiveObject(2, 6));
  EXPECT_TRUE(ev->RectEllipseEnabled());  // a raster layer
  CDizovEngine& e = *canvas->Core();
  int at = 0;
  e.AddLayerVector(&at, true, false);
  e.SetActive(at);
  ASSERT_TRUE(e.ActiveLayer()->IsVector());
  m.tool->SetFillRect();
  EXPECT_TRUE(ev->RectEllipseEnabled());  // no rotation
  // Rotation matters only for the combination of a vector layer and a rectangle tool: the same
  // layer and angle are accepted again once the polygon tool is chosen.
  ev->view->Info()->SetRot(0.5);
  EXPECT_FALSE(ev->RectEllipseEnabled());
  m.tool->SetFillPolygon();
  EXPECT_TRUE(ev->RectEllipseEnabled());
  EXPECT_FALSE(ev->LayerMoving());
  ev->mouse->layerMoving = true;
  EXPECT_TRUE(ev->LayerMoving());
  ev->mouse->selectMoving = true;
  ev->mouse->pressImagePos.x = 3;
  ev->mouse->imagePos.x = 10;
  // The move is the current image position minus the press position, 10 - 3 = 7; neither y was
  // touched, so that part stays 0.
  EXPECT_EQ(ev->SelectMoveX(), 7);
  EXPECT_EQ(ev->SelectMoveY(), 0);
}

}  // namespace
}  // namespace kelm
