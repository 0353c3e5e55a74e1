// The canvas controller on the injectable clock: buttons by pointer kind, the mouse guard, pen
// and finger ownership, the second finger's cancel, tap undo and redo, wheel steps, pen samples,
// activation, undo through a floating transform, filter mode and received layers.
#include "dizov/input/corvan_canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/input/command_standins.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_handlers.h"
#include "dizov/model/layer.h"
#include "dizov/brush/brush_engine.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "kelm/stroke/brush_info.h"
#include "dizov/model/message_text.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_info.h"
#include "kelm/base/sys.h"
#include "kelm/image/view_draw.h"
#include "kelm/stroke/tablet.h"

namespace kelm {
namespace {

using TT = CorvanCanvas::TouchType;

uint64_t gCorvanCanvasNow = 0;
uint64_t CorvanCanvasFakeTick() { return gCorvanCanvasNow; }

class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSLocale(SLOCALE_ENGLISH);
    gCorvanCanvasNow = 1000000;  // well above the 500 ms guard
    saved_ = SetTickSource(CorvanCanvasFakeTick);
    canvas = std::make_unique<CorvanCanvas>(&m);
    canvas->Initialize(64, 48, 72);
    canvas->OnResize(200, 150);
    StandInCalls().clear();
    Mouse().trace = &calls;
  }
  void TearDown() override {
    canvas.reset();
    SetTickSource(saved_);
  }
  CDizovEventMouse& Mouse() { return *canvas->Event()->mouse; }
  std::vector<std::string> MouseCalls(bool withHover = false) {
    std::vector<std::string> v;
    for (const auto& c : calls) {
      if (withHover || c.name.rfind("hover", 0) != 0) v.push_back(c.name + std::to_string(c.button));
    }
    return v;
  }
  // One undo step on the document, so that an undo or redo is visible in the ring.
  void PushStep() { canvas->Data()->undo->PushUndoCore(*canvas->Core(), nullptr, "step"); }

  CorvanManager m;
  std::unique_ptr<CorvanCanvas> canvas;
  std::vector<CDizovEventMouse::TCall> calls;  // the mouse handler's entries
  TTickSource saved_ = nullptr;
};

TEST_F(CanvasTest, ButtonsByPointerKind) {
  struct Case {
    TT type;
    bool singleTouchPaint;
    std::vector<std::string> calls;  // press, move, release as the mouse handler sees them
  };
  const Case cases[] = {
      {TT::TOUCH_FINGER, true, {"down1", "move1", "up1"}},
      {TT::TOUCH_FINGER, false, {"move0"}},  // no press, no release; moves with button 0
      {TT::TOUCH_PEN, false, {"down1", "move1", "up1"}},
      {TT::TOUCH_PEN_ALT, false, {"down2", "move2", "up2"}},
      {TT::TOUCH_MOUSE_LEFT, false, {"down1", "move1", "up1"}},
      {TT::TOUCH_MOUSE_MIDDLE, true, {"down4", "move4", "up4"}},
      {TT::TOUCH_MOUSE_RIGHT, false, {"down2", "move2", "up2"}},
  };
  for (const Case& c : cases) {
    m.SetSingleTouchPaint(c.singleTouchPaint);
    calls.clear();
    gCorvanCanvasNow += 1000;  // past every guard
    EXPECT_EQ(canvas->OnTouchPress(10, 10, CStylusParam(0.5), 7, c.type), 0);
    EXPECT_EQ(canvas->GetTouchCount(), 1);
    EXPECT_EQ(canvas->MouseDownCount(), c.calls.size() == 3 ? 1 : 0);
    canvas->OnTouchMove(12, 11, CStylusParam(0.6), 7, c.type);
    canvas->OnTouchRelease(12, 11, CStylusParam(0.0), 7, c.type);
    EXPECT_EQ(MouseCalls(), c.calls) << int(c.type) << " " << c.singleTouchPaint;
    EXPECT_EQ(canvas->GetTouchCount(), 0);
    EXPECT_EQ(canvas->MouseDownCount(), 0);
  }
  m.SetSingleTouchPaint(true);
  EXPECT_EQ(canvas->GetButtonType(99), 1);  // no record: the switch's value
  m.SetSingleTouchPaint(false);
  EXPECT_EQ(canvas->GetButtonType(99), 0);
}

// A release empties the overlay shapes its drag queued and leaves the saved set, which the ants
// timer brings back; a release of an id nobody pressed leaves them too.
TEST_F(CanvasTest, ReleaseClearsTheQueuedOverlayShapes) {
  ViewDrawCommandClear();
  CViewDraw::Pixel(1, 2, CViewDraw::kBlack);
  ViewDrawCommandPush();
  ViewDrawCommandClear();
  for (TT type : {TT::TOUCH_MOUSE_LEFT, TT::TOUCH_PEN, TT::TOUCH_FINGER}) {
    SCOPED_TRACE(int(type));
    gCorvanCanvasNow += 1000;
    canvas->OnTouchPress(10, 10, CStylusParam(0.5), 7, type);
    CViewDraw::Line(10, 10, 30, 12);
    CViewDraw::Ellipse(0, 0, 8, 6);
    canvas->OnTouchRelease(99, 99, CStylusParam(0.0), 8, type);
    EXPECT_EQ(ViewDrawCommand()->Size(), 4u) << "no record for id 8";
    canvas->OnTouchRelease(30, 12, CStylusParam(0.0), 7, type);
    EXPECT_EQ(ViewDrawCommand()->Size(), 0u);
    ViewDrawCommandPop();
    ASSERT_EQ(ViewDrawCommand()->pixels.size(), 1u);
    EXPECT_EQ(ViewDrawCommand()->Size(), 1u);
    ViewDrawCommandClear();
  }
}

TEST_F(CanvasTest, MouseGuardAfterFingerAndPenReleases) {
  struct Case {
    TT released;
    uint64_t after;
    bool delivered;
  };
  const Case cases[] = {{TT::TOUCH_FINGER, 300, false}, {TT::TOUCH_FINGER, 499, false},
                        {TT::TOUCH_FINGER, 500, true},  {TT::TOUCH_FINGER, 600, true},
                        {TT::TOUCH_PEN, 300, false},    {TT::TOUCH_PEN_ALT, 499, false},
                        {TT::TOUCH_PEN, 600, true},     {TT::TOUCH_MOUSE_LEFT, 1, true}};
  for (const Case& c : cases) {
    gCorvanCanvasNow += 10000;
    canvas->OnTouchPress(5, 5, CStylusParam(1), 1, c.released);
    canvas->OnTouchRelease(5, 5, CStylusParam(0), 1, c.released);
    calls.clear();
    gCorvanCanvasNow += c.after;
    canvas->OnTouchPress(6, 6, CStylusParam(1), 2, TT::TOUCH_MOUSE_LEFT);
    EXPECT_EQ(canvas->GetTouchCount(), c.delivered ? 1 : 0) << int(c.released) << " +" << c.after;
    EXPECT_EQ(MouseCalls().size(), c.delivered ? 1u : 0u) << int(c.released) << " +" << c.after;
    canvas->OnTouchReleaseAll();
  }
}

TEST_F(CanvasTest, PenOwnsTheCanvasAndFingersBlockOthers) {
  m.SetSingleTouchPaint(true);
  canvas->OnTouchPress(5, 5, CStylusParam(1), 1, TT::TOUCH_PEN);
  EXPECT_TRUE(canvas->PenTouching());
  EXPECT_TRUE(canvas->PenHovering());
  canvas->OnTouchPress(9, 9, CStylusParam(1), 2, TT::TOUCH_FINGER);
  EXPECT_EQ(canvas->GetTouchCount(), 1);
  EXPECT_EQ(canvas->OnTouchReleaseAll(), 0);
  EXPECT_FALSE(canvas->PenHovering());

  gCorvanCanvasNow += 1000;
  canvas->OnTouchPress(5, 5, CStylusParam(1), 3, TT::TOUCH_FINGER);
  canvas->OnTouchPress(9, 9, CStylusParam(1), 4, TT::TOUCH_PEN);
  EXPECT_EQ(canvas->GetTouchCount(), 1);
  canvas->OnTouchPress(9, 9, CStylusParam(1), 5, TT::TOUCH_MOUSE_LEFT);
  canvas->OnTouchPress(9, 9, CStylusParam(1), 6, TT::TOUCH_MOUSE_RIGHT);
  EXPECT_EQ(canvas->GetTouchCount(), 1);
  EXPECT_EQ(canvas->IgnoreMouseCount(), 2);
  EXPECT_TRUE(canvas->FingerTouching());
  EXPECT_EQ(canvas->FindMouse(), nullptr);
  // A press for an id already down only updates it.
  canvas->OnTouchPress(11, 12, CStylusParam(0.3), 3, TT::TOUCH_FINGER);
  ASSERT_EQ(canvas->GetTouchCount(), 1);
  EXPECT_EQ(canvas->GetTouch(0)->x, 11);
  EXPECT_EQ(canvas->GetTouch(0)->pressure, 0.3);
  EXPECT_EQ(canvas->GetTouch(0)->firstX, 5);
}

TEST_F(CanvasTest, SecondFingerCancelsAndUndoesTheStroke) {
  m.SetSingleTouchPaint(true);
  PushStep();
  CDizovLayer* layer = canvas->Core()->ActiveLayer();
  const NRECT all(0, 0, 64, 48);
  CImageTile<CImage32, 128> before;
  before.Resize(64, 48);
  before.Copy(layer->img32, &all);
  canvas->OnTouchPress(10, 10, CStylusParam(1), 1, TT::TOUCH_FINGER);
  ASSERT_TRUE(canvas->MouseDown());
  EXPECT_EQ(canvas->BrushCancelCount(), 0);  // the first finger cancels nothing
  EXPECT_FALSE(canvas->Data()->undo->CanRedo());
  // The first finger's stroke is drawing.
  for (int i = 0; i < 6; ++i) {
    double cx = 0, cy = 0;
    canvas->View()->ImageToClient(10 + 8 * i, 10 + 5 * i, &cx, &cy);
    canvas->Event()->OnMouseBrushDraw(1, cx, cy, CStylusParam(1));
  }
  ASSERT_TRUE(canvas->Brushing());
  ASSERT_FALSE(m.control->dizovBrush->StrokeRect().IsNull());
  gCorvanCanvasNow += 50;
  canvas->OnTouchPress(30, 10, CStylusParam(1), 2, TT::TOUCH_FINGER);
  EXPECT_EQ(canvas->BrushCancelCount(), 1);
  // The stroke was taken back: a cancelled stroke restores its pixels and records nothing (only
  // a liquify stroke, which cannot be cancelled, closes and is undone).
  EXPECT_FALSE(canvas->Brushing());
  EXPECT_FALSE(canvas->Data()->undo->CanRedo());
  EXPECT_EQ(canvas->Data()->undo->count, 1);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) ASSERT_EQ(layer->img32.PixelGet(x, y).Value(), before.PixelGet(x, y).Value());
  }
  EXPECT_FALSE(canvas->MouseDown());
  EXPECT_TRUE(Mouse().MultiTouch());
  EXPECT_TRUE(canvas->pinching);
  EXPECT_TRUE(canvas->MultiTouching());
  EXPECT_EQ(canvas->LastTouchId(), 2);
  // The gesture's centre in image coordinates; positions restart at the second press.
  double ix = 0, iy = 0;
  canvas->ClientToImage(20, 10, &ix, &iy);
  EXPECT_EQ(canvas->pinchCentreX, ix);
  EXPECT_EQ(canvas->pinchCentreY, iy);
  EXPECT_EQ(canvas->secondTouchTick, gCorvanCanvasNow);
  // Releasing one of two ends the gesture; the other finger's moves come without a press.
  calls.clear();
  gCorvanCanvasNow += 300;
  canvas->OnTouchRelease(30, 10, CStylusParam(0), 2, TT::TOUCH_FINGER);
  EXPECT_FALSE(canvas->pinching);
  canvas->OnTouchMove(11, 10, CStylusParam(1), 1, TT::TOUCH_FINGER);
  EXPECT_EQ(MouseCalls(), (std::vector<std::string>{"move1"}));
}

TEST_F(CanvasTest, QuickTapsUndoAndRedo) {
  struct Case {
    int fingers;
    uint64_t held;
    bool undone, redone;
  };
  const Case cases[] = {{2, 199, true, false}, {2, 200, false, false}, {3, 199, false, true},
                        {3, 200, false, false}, {1, 50, false, false}};
  for (const Case& c : cases) {
    CDizovUndo& undo = *canvas->Data()->undo;
    undo.Clear();
    PushStep();
    PushStep();
    canvas->OnUndo();  // one step to redo
    const int redoBefore = undo.redoOffset;
    gCorvanCanvasNow += 10000;
    for (int f = 0; f < c.fingers; ++f) canvas->OnTouchPress(10 + f * 20, 10, CStylusParam(1), f, TT::TOUCH_FINGER);
    gCorvanCanvasNow += c.held;
    for (int f = 0; f < c.fingers; ++f) canvas->OnTouchRelease(10 + f * 20, 10, CStylusParam(0), f, TT::TOUCH_FINGER);
    const int change = undo.redoOffset - redoBefore;
    EXPECT_EQ(change, c.undone ? -1 : c.redone ? 1 : 0) << c.fingers << " fingers " << c.held << " ms";
  }
  // The switches turn the taps off.
  canvas->Core()->system->twoFingerTapUndo = false;
  CDizovUndo& undo = *canvas->Data()->undo;
  undo.Clear();
  PushStep();
  gCorvanCanvasNow += 10000;
  canvas->OnTouchPress(10, 10, CStylusParam(1), 0, TT::TOUCH_FINGER);
  canvas->OnTouchPress(30, 10, CStylusParam(1), 1, TT::TOUCH_FINGER);
  canvas->OnTouchReleaseAll();
  EXPECT_FALSE(undo.CanRedo());
}

TEST_F(CanvasTest, WheelAccumulatesToSteps) {
  struct Case {
    std::vector<int> deltas;
    double zoom;  // from 1: one step out is 0.665, in 1.5, two out 0.5
    int remainder;
  };
  const Case cases[] = {{{60, 60}, 0.665, 0},      {{-240}, 1.5, 0},      {{119}, 1.0, 119},
                        {{-119, -1}, 1.5, 0},      {{240, 240}, 0.5, 0},  {{100, -50, 80}, 0.665, 0},
                        {{-60, 30}, 1.0, -30}};
  for (const Case& c : cases) {
    canvas->wheelRemainder = 0;
    canvas->View()->Info()->SetZoom(1.0);
    const int waits = WaitCursorCount();
    int steps = 0;
    for (int d : c.deltas) steps += canvas->OnMouseWheel(d) != 0;
    EXPECT_DOUBLE_EQ(canvas->View()->Info()->Zoom(), c.zoom) << c.deltas.size();
    EXPECT_EQ(canvas->wheelRemainder, c.remainder);
    EXPECT_EQ(WaitCursorCount() - waits, steps);  // each step under the wait cursor
  }
  // About the centre: one step in (where the point stays is the key tests' business).
  canvas->View()->Info()->SetZoom(1.0);
  EXPECT_EQ(canvas->OnMouseWheelCenter(-120), 0x40014);
  EXPECT_DOUBLE_EQ(canvas->View()->Info()->Zoom(), 1.5);
  // The raw delta: zoom times 1 - 37 / 120 x 0.5.
  canvas->Core()->system->wheelDelta = true;
  canvas->View()->Info()->SetZoom(1.0);
  EXPECT_EQ(canvas->OnMouseWheel(37), 0x40014);
  EXPECT_NEAR(canvas->View()->Info()->Zoom(), 1.0 - 37.0 / 240.0, 1e-12);
}

TEST_F(CanvasTest, PenSamplesPressMoveAndRelease) {
  bool released = true;
  canvas->OnStylus(5, 5, CStylusParam(0.0), 9, TT::TOUCH_PEN, &released);
  EXPECT_FALSE(released);
  EXPECT_EQ(canvas->GetTouchCount(), 0);  // only a hover
  EXPECT_EQ(MouseCalls(true), (std::vector<std::string>{"hover0"}));
  canvas->OnStylus(6, 5, CStylusParam(0.7), 9, TT::TOUCH_PEN, &released);
  ASSERT_EQ(canvas->GetTouchCount(), 1);
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[2].name, "down");
  EXPECT_EQ(calls[2].stylus.pressure, 0.0);  // a stroke starts at zero pressure
  canvas->OnStylus(7, 5, CStylusParam(0.8), 9, TT::TOUCH_PEN, &released);
  EXPECT_FALSE(released);
  canvas->OnStylus(7, 6, CStylusParam(0.0), 9, TT::TOUCH_PEN, &released);
  EXPECT_TRUE(released);
  EXPECT_EQ(canvas->GetTouchCount(), 0);
  EXPECT_EQ(MouseCalls(), (std::vector<std::string>{"down1", "move1", "up1"}));
}

TEST_F(CanvasTest, ActivationForgetsGesturesOnlyWithThePenNear) {
  m.SetSingleTouchPaint(true);
  canvas->OnTouchPress(5, 5, CStylusParam(1), 1, TT::TOUCH_FINGER);
  canvas->OnActivate();
  EXPECT_EQ(canvas->GetTouchCount(), 1);  // no tablet in proximity
  EXPECT_TRUE(canvas->MouseDown());
  const auto query = [](TTabletDevice* d) {
    d->present = true;
    return true;
  };
  const CTablet::TDeviceQuery before = CTablet::SetDeviceQuery(query);
  ASSERT_TRUE(m.tablet->Initialize(nullptr, 0, true));
  m.tablet->OnMessage(CTablet::kProximityMessage, 0, 1);
  canvas->OnActivate();
  EXPECT_EQ(canvas->GetTouchCount(), 0);
  EXPECT_EQ(canvas->MouseDownCount(), 0);
  EXPECT_FALSE(canvas->MouseDown());
  CTablet::SetDeviceQuery(before);

  canvas->OnTouchPress(5, 5, CStylusParam(1), 1, TT::TOUCH_MOUSE_LEFT);
  canvas->OnDeactivate();
  EXPECT_EQ(canvas->GetTouchCount(), 0);
  EXPECT_EQ(canvas->MouseDownCount(), 0);
}

TEST_F(CanvasTest, UndoInsideAFloatingTransform) {
  CDizovEngine& e = *canvas->Core();
  CDizovLayer* l = e.LayerAt(0);
  const TBpp32 ink = TBpp32::FromValue(0xFF2040C0u);
  for (int y = 10; y < 20; ++y)
    for (int x = 10; x < 20; ++x) l->img32.PixelSet(x, y, ink);
  l->OnUpdate();
  canvas->OnUpdateViewDirty();
  double cx = 0, cy = 0;
  canvas->ImageToClient(15.5, 15.5, &cx, &cy);
  const auto shown = [&] { return canvas->View()->View()->PixelGet(int(cx), int(cy)).Value(); };
  const uint32_t inked = shown();
  CDizovViewFloating& f = *canvas->View()->Floating();
  for (const bool movePart : {false, true}) {
    SCOPED_TRACE(movePart ? "part move" : "transform");
    if (movePart) {
      f.BeginMovePart(true);
    } else {
      f.BeginTransform();
    }
    ASSERT_EQ(f.Num(), 1);
    EXPECT_NE(l->img32.PixelGet(15, 15).Value(), ink.Value()) << "lifted out of the layer";
    EXPECT_TRUE(canvas->CanTransformUndo());
    EXPECT_TRUE(canvas->CanUndo());
    EXPECT_FALSE(canvas->CanRedo());
    // One drag: its state before goes on the transform's own stack, then the block moves away.
    f.PushUndo();
    f.SetTransformOfsX(30);
    canvas->OnUpdateViewDirty();
    EXPECT_NE(shown(), inked);
    // The first undo takes the drag back inside the transform and redraws the view.
    EXPECT_EQ(canvas->OnUndo(), 0x100);
    EXPECT_TRUE(f.TransformMode());
    EXPECT_EQ(f.TransformOfsX(), 0.0);
    EXPECT_EQ(shown(), inked);
    // The next one has nothing left: the layer gets its pixels back and the transform ends.
    EXPECT_EQ(canvas->OnUndo(), 0x100);
    EXPECT_FALSE(f.TransformMode());
    EXPECT_FALSE(f.MovePart());
    EXPECT_EQ(f.Num(), 0);
    EXPECT_EQ(l->img32.PixelGet(15, 15).Value(), ink.Value());
    EXPECT_EQ(l->img32.PixelGet(9, 9).Value(), 0u);
    EXPECT_FALSE(canvas->CanTransformUndo());
  }
  EXPECT_FALSE(canvas->CanUndo());  // nothing in the ring
  PushStep();
  EXPECT_TRUE(canvas->CanUndo());
  canvas->OnUndo();
  EXPECT_TRUE(canvas->CanRedo());
  int kind = -7;
  canvas->OnRedo(&kind);
  EXPECT_NE(kind, -7);
}

// The display tiles keep what they rendered: a plain redraw shows them, the dirty redraw
// renders the document again and shows an edit that marked nothing.
TEST_F(CanvasTest, DirtyRedrawShowsAnEditTheTilesMissed) {
  CDizovLayer* l = canvas->Core()->LayerAt(0);
  canvas->OnUpdateView();
  double cx = 0, cy = 0;
  canvas->ImageToClient(7.5, 8.5, &cx, &cy);
  const uint32_t before = canvas->View()->View()->PixelGet(int(cx), int(cy)).Value();
  l->img32.PixelSet(7, 8, TBpp32::FromValue(0xFF305070u));
  l->OnUpdate();
  canvas->OnUpdateView();
  EXPECT_EQ(canvas->View()->View()->PixelGet(int(cx), int(cy)).Value(), before);
  canvas->OnUpdateViewDirty();
  EXPECT_EQ(canvas->View()->View()->PixelGet(int(cx), int(cy)).Value(), 0xFF305070u);
}

int gPreviews = 0;
void Preview() { ++gPreviews; }

TEST_F(CanvasTest, FilterModeRunsThePreviewAfterReleasesAndWheel) {
  gPreviews = 0;
  canvas->BeginFilterMode(Preview);
  EXPECT_TRUE(canvas->Event()->ModeFilter());
  canvas->OnMouseWheel(10);
  canvas->OnTouchPress(5, 5, CStylusParam(1), 1, TT::TOUCH_MOUSE_LEFT);
  canvas->OnTouchRelease(5, 5, CStylusParam(0), 1, TT::TOUCH_MOUSE_LEFT);
  EXPECT_EQ(gPreviews, 2);
  canvas->EndFilterMode();
  EXPECT_TRUE(canvas->Event()->ModeEdit());
  canvas->OnMouseWheel(10);
  EXPECT_EQ(gPreviews, 2);
  canvas->BeginFilterModeFull(Preview);
  EXPECT_TRUE(canvas->Event()->ModeFilter());
  canvas->EndFilterMode();
}

TEST_F(CanvasTest, ReceivedLayerImagesGoToOtherLayersOnly) {
  CDizovEngine& e = *canvas->Core();
  int at = 0;
  CDizovLayer* top = e.AddLayer32(&at, true, false);
  ASSERT_NE(top, nullptr);
  e.SetActive(e.LayerNum() - 1);
  CDizovLayer* bottom = e.LayerAt(0);
  CImage32 image;
  image.Resize(3, 2);
  image.Fill(TBpp32::FromValue(0xFF112233u));
  canvas->OnReceiveLayer(bottom->ID(), image, 10, 20);
  EXPECT_EQ(bottom->img32.PixelGet(12, 21).Value(), 0xFF112233u);
  EXPECT_EQ(bottom->img32.PixelGet(13, 21).Value(), 0u);
  canvas->OnReceiveLayer(top->ID(), image, 0, 0);  // the active layer: nothing
  EXPECT_EQ(top->img32.PixelGet(0, 0).Value(), 0u);
  canvas->OnReceiveLayer(12345, image, 0, 0);  // no such layer
}

bool gOpened = false;
bool FakeOpen(CDizovEngine*, const std::wstring&) { return gOpened = true; }

TEST_F(CanvasTest, DocumentsFilesAndSharing) {
  EXPECT_TRUE(canvas->CanOpenFile(L"/a/b.VLP"));
  EXPECT_TRUE(canvas->CanOpenFile(L"/a/\U0001F58C.vlp"));
  EXPECT_FALSE(canvas->CanOpenFile(L"/a/b.vli"));
  EXPECT_FALSE(canvas->OpenFile(L"/a/b.vli"));
  const auto before = CorvanCanvas::SetPackedOpener(FakeOpen);
  EXPECT_TRUE(canvas->OpenFile(L"/a/b.Vlp"));
  EXPECT_TRUE(gOpened);
  CorvanCanvas::SetPackedOpener(before);

  EXPECT_EQ(canvas->Core()->Width(), 64);
  EXPECT_EQ(canvas->Core()->Dpi(), 72);
  EXPECT_TRUE(canvas->UpdateSizeCache());
  EXPECT_FALSE(canvas->UpdateSizeCache());
  EXPECT_GT(canvas->SizeCache(), 0u);
  {
    CorvanCanvas second(&m, canvas->Data());
    EXPECT_EQ(second.Core(), canvas->Core());
    EXPECT_EQ(m.ReferenceCount(canvas->Data()), 2);
    EXPECT_NE(second.Serial(), canvas->Serial());
  }
  EXPECT_EQ(m.ReferenceCount(canvas->Data()), 1);
  // Without a free slot the canvas has no document and ignores input.
  std::vector<std::unique_ptr<CorvanCanvas>> all;
  while (m.CanCreateData()) all.push_back(std::make_unique<CorvanCanvas>(&m));
  CorvanCanvas none(&m);
  EXPECT_EQ(none.Data(), nullptr);
  EXPECT_EQ(none.OnTouchPress(1, 1, CStylusParam(1), 1, TT::TOUCH_MOUSE_LEFT), 0);
  EXPECT_EQ(none.OnUndo(), 0);
}

}  // namespace
}  // namespace kelm
