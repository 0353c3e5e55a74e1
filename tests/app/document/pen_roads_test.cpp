// Pen input through a real document window on the road "TabletAPI" chooses, with and without
// the stroke worker: the pressure reaches the stroke, the eraser end erases, the tail switch
// waits for the release, a hovering pen only moves, and Qt's mouse copy of a pen event adds
// nothing. With both roads on, one pen draws once: the pointer road refuses it, numbered.
#include "tests/app/pen_fixture.h"

#include "platform/canvas_input_qt.h"

#include <array>
#include <string>

namespace app_test {
namespace {

struct TRoad {
  int api;
  bool worker;
};

const TRoad kRoads[] = {{1, false}, {1, true}, {2, false}, {2, true}};

std::string Name(const TRoad& r) {
  return "TabletAPI " + std::to_string(r.api) + (r.worker ? ", worker" : ", direct");
}

class PenRoads : public PenFixture {
 protected:
  TMDIChild* Start(const TRoad& r) {
    kelm::AM()->system->tabletAPI = r.api;
    kelm::AM()->system->brushThread = r.worker;
    return Doc();
  }
};

TEST_F(PenRoads, PressureReachesTheStrokeOnBothRoads) {
  for (const TRoad& r : kRoads) {
    SCOPED_TRACE(Name(r));
    TMDIChild* w = Start(r);
    ASSERT_NE(w, nullptr);
    const std::vector<uint32_t> before = LayerPixels(w);
    const std::vector<QPointF> path = PenPath(w->Canvas);
    int closed = 0;
    w->Router()->onStrokeClosed = [&closed] { ++closed; };
    Proximity(true);
    PenStroke(w->Canvas, path, 0.5);
    ASSERT_TRUE(Settle(w, 1));
    // Only the direct tablet road closes its strokes through the dispatcher's samples.
    EXPECT_EQ(closed, r.api == 1 && !r.worker ? 1 : 0);
    w->Router()->onStrokeClosed = nullptr;
    EXPECT_EQ(w->ac->Data()->Undo()->count, 1) << "one contact, one stroke";
    EXPECT_GT(Differing(before, LayerPixels(w)), 300);
    const kelm::CStroke& raw = w->ac->Event()->brush->RawInput();
    int pressed = 0;
    for (int i = 0; i < raw.Num(); ++i) {
      const double p = raw.points[size_t(i)].pressure;
      if (p == 0) continue;
      ++pressed;
      // The tablet carries the pressure in its own integer units.
      EXPECT_NEAR(p, 0.5, 1e-4) << i;
    }
    EXPECT_GE(pressed, int(path.size()) - 2);
    // Only the pointer road marks its pen: the stroke's first point then takes 0.35 of it.
    EXPECT_EQ(kelm::AM()->control->tabletPCPen, r.api == 2);
    Proximity(false);
    EXPECT_EQ(w->ac->GetPointerCount(), 0);
    EXPECT_FALSE(MainForm->Stylus.Touching());
    CloseAll();
  }
}

TEST_F(PenRoads, TheMouseCopyOfAPenEventAddsNothing) {
  for (const TRoad& r : kRoads) {
    SCOPED_TRACE(Name(r));
    std::vector<uint32_t> pixels[2];
    std::vector<std::array<double, 3>> input[2];
    for (int copies = 0; copies < 2; ++copies) {
      TMDIChild* w = Start(r);
      ASSERT_NE(w, nullptr);
      Proximity(true);
      PenStroke(w->Canvas, PenPath(w->Canvas), 0.7, false, copies == 1);
      ASSERT_TRUE(Settle(w, 1));
      EXPECT_EQ(w->ac->Data()->Undo()->count, 1);
      if (copies == 1) {
        EXPECT_EQ(w->Router()->DroppedSynthesized(), int(PenPath(w->Canvas).size()) + 1);
      }
      pixels[copies] = LayerPixels(w);
      const kelm::CStroke& raw = w->ac->Event()->brush->RawInput();
      for (int i = 0; i < raw.Num(); ++i) {
        const kelm::CStrokePoint& p = raw.points[size_t(i)];
        input[copies].push_back({p.x, p.y, p.pressure});
      }
      Proximity(false);
      CloseAll();
    }
    EXPECT_TRUE(input[0] == input[1]) << "the same samples reach the stroke";
    // The worker's passes fall where its thread finds the queue; the direct road is exact.
    if (!r.worker) {
      EXPECT_TRUE(pixels[0] == pixels[1]);
    }
  }
}

TEST_F(PenRoads, TheCanvasAcceptsEveryPenEventSoQtMakesNoMouseCopy) {
  for (const TRoad& r : kRoads) {
    SCOPED_TRACE(Name(r));
    TMDIChild* w = Start(r);
    ASSERT_NE(w, nullptr);
    const QPointF p(50, 50);
    EXPECT_TRUE(PenEvent(w->Canvas, QEvent::TabletMove, p, 0.0));
    EXPECT_TRUE(PenEvent(w->Canvas, QEvent::TabletPress, p, 0.3));
    EXPECT_TRUE(PenEvent(w->Canvas, QEvent::TabletRelease, p, 0.0));
    ASSERT_TRUE(Settle(w, 0));
    CloseAll();
  }
}

// Opaque pixels of the active layer.
int Opaque(TMDIChild* w) {
  int n = 0;
  for (uint32_t v : LayerPixels(w)) n += (v >> 24) != 0;
  return n;
}

// The eraser end erases with the current brush: its altitude is negative, with the tool as it
// is (tail mode 0) or switched to the eraser (tail mode 1).
TEST_F(PenRoads, TheEraserEndErases) {
  for (int tail : {0, 1}) {
    SCOPED_TRACE(tail);
    MainForm->MainConfig.tailMode = tail;
    TMDIChild* w = Start({1, false});
    ASSERT_NE(w, nullptr);
    const std::vector<QPointF> path = PenPath(w->Canvas);
    Proximity(true);
    PenStroke(w->Canvas, path, 1.0);
    ASSERT_TRUE(Settle(w, 1));
    const int painted = Opaque(w);
    EXPECT_GT(painted, 300);
    Proximity(false);
    Proximity(true, true);
    PenEvent(w->Canvas, QEvent::TabletMove, path[0], 0.0, true);  // hovering in with the eraser end
    PenStroke(w->Canvas, path, 1.0, true);
    ASSERT_TRUE(Settle(w, 2));
    EXPECT_EQ(w->ac->Data()->Undo()->count, 2);
    EXPECT_LT(Opaque(w), painted / 2) << "the same path with the eraser end";
    EXPECT_EQ(kelm::AM()->tool->IsBrushEraser(), tail == 1) << "only tail mode 1 switches the tool";
    Proximity(false, true);
    // Turned back to the pen end: the tool comes back.
    Proximity(true);
    PenEvent(w->Canvas, QEvent::TabletMove, path[0], 0.0);
    EXPECT_TRUE(kelm::AM()->tool->IsBrushPen());
    CloseAll();
  }
}

TEST_F(PenRoads, TailModeOneSwitchesOnlyOutsideAPressAndAStroke) {
  MainForm->MainConfig.tailMode = 1;
  for (bool worker : {false, true}) {
    SCOPED_TRACE(worker);
    TMDIChild* w = Start({1, worker});
    ASSERT_NE(w, nullptr);
    kelm::CDizovTool* tool = kelm::AM()->tool;
    const std::vector<QPointF> path = PenPath(w->Canvas, 20);
    Proximity(true);
    // Turned over while pressed: no switch.
    PenEvent(w->Canvas, QEvent::TabletPress, path[0], 0.6);
    for (size_t i = 1; i < 10; ++i) PenEvent(w->Canvas, QEvent::TabletMove, path[i], 0.6);
    if (worker) WaitUntil([w] { return w->ac->MouseDown(); });
    EXPECT_TRUE(w->ac->MouseDown());
    for (size_t i = 10; i < 15; ++i) PenEvent(w->Canvas, QEvent::TabletMove, path[i], 0.6, true);
    EXPECT_TRUE(tool->IsBrushPen());
    EXPECT_FALSE(MainForm->AutoEraser);
    PenEvent(w->Canvas, QEvent::TabletRelease, path[14], 0.0, true);
    ASSERT_TRUE(Settle(w, 1));
    // The next packet after the release switches.
    PenEvent(w->Canvas, QEvent::TabletMove, path[15], 0.0, true);
    EXPECT_TRUE(tool->IsBrushEraser());
    EXPECT_TRUE(MainForm->AutoEraser);
    // An eraser stroke; the pen end shows up in the middle of it: the eraser stays to its end.
    PenEvent(w->Canvas, QEvent::TabletPress, path[15], 0.6, true);
    PenEvent(w->Canvas, QEvent::TabletMove, path[16], 0.6, true);
    if (worker) {
      ASSERT_TRUE(WaitUntil([w] { return w->thread->Brushing(); }));
    }
    PenEvent(w->Canvas, QEvent::TabletMove, path[17], 0.6, false);
    EXPECT_TRUE(tool->IsBrushEraser());
    PenEvent(w->Canvas, QEvent::TabletRelease, path[17], 0.0, false);
    ASSERT_TRUE(Settle(w, 2));
    PenEvent(w->Canvas, QEvent::TabletMove, path[18], 0.0, false);
    EXPECT_TRUE(tool->IsBrushPen()) << "the tool from before the switch";
    EXPECT_FALSE(MainForm->AutoEraser);
    Proximity(false);
    CloseAll();
  }
}

TEST_F(PenRoads, AHoveringPenMovesAtPressureZero) {
  // The tablet road without the worker: every hover sample reaches the dispatcher at 0, where
  // the pen is over the canvas.
  TMDIChild* w = Start({1, false});
  ASSERT_NE(w, nullptr);
  std::vector<kelm::CStrokePoint> samples;
  w->Router()->onStylusSample = [&](const kelm::CStrokePoint& p) { samples.push_back(p); };
  const std::vector<uint32_t> before = LayerPixels(w);
  Proximity(true);
  const std::vector<QPointF> path = PenPath(w->Canvas, 8);
  for (const QPointF& p : path) PenEvent(w->Canvas, QEvent::TabletMove, p, 0.0);
  ASSERT_GE(samples.size(), path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    const kelm::CStrokePoint& s = samples[samples.size() - path.size() + i];
    const QPointF d = w->Canvas->ToDevice(path[i]);
    EXPECT_EQ(s.pressure, 0.0) << i;
    // The tablet keeps an eighth of a pixel.
    EXPECT_NEAR(s.x, d.x(), 0.125) << i;
    EXPECT_NEAR(s.y, d.y(), 0.125) << i;
  }
  Proximity(false);
  w->Router()->onStylusSample = nullptr;

  // The pointer road: a hovering pen is a pen over the canvas, with no press.
  CloseAll();
  w = Start({2, false});
  ASSERT_NE(w, nullptr);
  for (const QPointF& p : path) PenEvent(w->Canvas, QEvent::TabletMove, p, 0.0);
  EXPECT_TRUE(w->ac->PenHovering());
  EXPECT_FALSE(MainForm->Stylus.Touching());
  ASSERT_TRUE(Settle(w, 0));
  EXPECT_EQ(w->ac->Data()->Undo()->count, 0);
  EXPECT_EQ(Differing(before, LayerPixels(w)), 0);
  EXPECT_EQ(w->ac->GetPointerCount(), 0) << "a hovering pen is no pointer down";
}

TEST_F(PenRoads, WithBothRoadsThePenInProximityIsRefusedByThePointerRoad) {
  std::vector<uint32_t> alone;
  {
    TMDIChild* w = Start({1, false});
    ASSERT_NE(w, nullptr);
    Proximity(true);
    PenStroke(w->Canvas, PenPath(w->Canvas), 0.8);
    ASSERT_TRUE(Settle(w, 1));
    alone = LayerPixels(w);
    Proximity(false);
    CloseAll();
  }
  TMDIChild* w = Start({0, false});
  ASSERT_NE(w, nullptr);
  const int canceled = PointerCanceledCount();
  const std::vector<QPointF> path = PenPath(w->Canvas);
  Proximity(true);
  PenStroke(w->Canvas, path, 0.8);
  ASSERT_TRUE(Settle(w, 1));
  EXPECT_EQ(w->ac->Data()->Undo()->count, 1);
  EXPECT_TRUE(LayerPixels(w) == alone) << "the same stroke as on the tablet road alone";
  EXPECT_EQ(PointerCanceledCount() - canceled, int(path.size()) + 1);
  for (int n = canceled; n < PointerCanceledCount(); ++n) {
    EXPECT_TRUE(Logged("WM_POINTER Canceled (" + std::to_string(n) + ")")) << n;
  }
  EXPECT_TRUE(Logged("Wintab: Enter"));
  // The pen's down still counts as a pointer until it leaves.
  EXPECT_EQ(w->ac->GetPointerCount(), 1);
  Proximity(false);
  EXPECT_EQ(w->ac->GetPointerCount(), 0);
  Proximity(false);
  EXPECT_EQ(w->ac->GetPointerCount(), 0) << "never below 0";
  EXPECT_TRUE(Logged("Wintab: Leave"));
}

TEST_F(PenRoads, WithoutADocumentTheStatusShowsThePen) {
  kelm::AM()->system->tabletAPI = 1;
  Proximity(true);
  const QPointF global(100, 200);
  QTabletEvent e(QEvent::TabletMove, PenEnd(false), MainForm->mapFromGlobal(global), global, 0.5, 0, 0, 0, 0, 0,
                 Qt::NoModifier, Qt::NoButton, Qt::NoButton);
  QCoreApplication::sendEvent(MainForm, &e);
  const kelm::CTablet* t = kelm::AM()->tablet;
  EXPECT_EQ(MainForm->InfoText, MainForm->NStr(24).toStdString() + " :  p " + std::to_string(t->RawPressure()) +
                                    "/65535   x 100.00   y 200.00   alt 1.000");
  EXPECT_EQ(t->RawPressure(), 32768);
  Proximity(false);
  EXPECT_EQ(MainForm->InfoText, MainForm->NStr(25).toStdString());
}

}  // namespace
}  // namespace app_test

namespace app_test {
namespace {

TEST_F(PenRoads, TheTabletIsNotResetDuringAStroke) {
  kelm::AM()->system->tabletAPI = 1;
  kelm::AM()->system->brushThread = false;
  TMDIChild* w = Doc();
  ASSERT_NE(w, nullptr);
  const std::vector<QPointF> path = PenPath(w->Canvas, 6);
  Proximity(true);
  PenEvent(w->Canvas, QEvent::TabletPress, path[0], 0.5);
  PenEvent(w->Canvas, QEvent::TabletMove, path[1], 0.5);
  ASSERT_TRUE(w->ac->Event()->brush->Drawing());
  EXPECT_FALSE(MainForm->ResetTablet());
  EXPECT_TRUE(kelm::AM()->tablet->InProximity());
  PenEvent(w->Canvas, QEvent::TabletRelease, path[2], 0.0);
  ASSERT_TRUE(Settle(w, 1));
  EXPECT_TRUE(MainForm->ResetTablet());
  EXPECT_TRUE(kelm::AM()->tablet->Opened());
  EXPECT_FALSE(kelm::AM()->tablet->InProximity()) << "a reopened context starts out of proximity";
}

}  // namespace
}  // namespace app_test
