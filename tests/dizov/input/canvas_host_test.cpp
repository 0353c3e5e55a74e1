// The canvas in a Qt window, offscreen: recorded pen samples replayed as real QTabletEvents on
// the worker road and on the direct road, mouse strokes, double clicks, synthesized mouse events,
// touch, wheel and keys routed as the document window routes them.
#include "tests/support/canvas_host.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_brush.h"
#include "dizov/input/event_mouse.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "tests/support/memcheck.h"
#include "kelm/base/sys.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/tablet.h"
#include "platform/frame_clock.h"
#include "platform/tablet_qt.h"
#include "tests/support/frame_clock_steps.h"

namespace velmio::test {
namespace {

using kelm::CorvanCanvas;
using TT = CorvanCanvas::TouchType;

std::atomic<uint64_t> gCanvasHostNow{1000000};
uint64_t FakeTick() { return gCanvasHostNow.load(); }

struct Sample {
  uint64_t time;
  std::string kind;  // enter, press, move, release, leave
  double x = 0, y = 0, pressure = 0, xTilt = 0, yTilt = 0, rotation = 0;
  bool eraser = false;
};

std::vector<Sample> ReadSamples(const std::string& name) {
  std::ifstream in(std::string(VELMIO_TEST_DIR) + "/pen/" + name);
  std::vector<Sample> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    s.imbue(std::locale::classic());
    Sample v;
    std::string pointer;
    s >> v.time >> v.kind;
    if (v.kind != "enter" && v.kind != "leave") {
      s >> v.x >> v.y >> v.pressure >> v.xTilt >> v.yTilt >> v.rotation >> pointer;
      v.eraser = pointer == "eraser";
    }
    out.push_back(v);
  }
  return out;
}

constexpr auto kAxes = QInputDevice::Capability::Position | QInputDevice::Capability::Pressure |
                       QInputDevice::Capability::XTilt | QInputDevice::Capability::YTilt |
                       QInputDevice::Capability::Rotation;

// A stylus listed with Qt for the life of the process, so that the tablet state finds a pen.
const QPointingDevice* ListedStylus() {
  static const QPointingDevice* stylus = QTest::createTouchDevice(QInputDevice::DeviceType::Stylus);
  return stylus;
}

// Pen and eraser ends of one stylus.
const QPointingDevice* Device(bool eraser) {
  // Kept for the process, as Qt keeps the devices it lists.
  static const QPointingDevice* pen = new QPointingDevice("pen", 7, QInputDevice::DeviceType::Stylus,
                                                          QPointingDevice::PointerType::Pen, kAxes, 1, 3);
  static const QPointingDevice* rubber = new QPointingDevice(
      "eraser", 7, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Eraser, kAxes, 1, 3);
  return eraser ? rubber : pen;
}

const QPointingDevice* TouchScreen() {
  static const QPointingDevice* screen = QTest::createTouchDevice();
  return screen;
}

// Sends the samples to the host as the window system would, the clock set per event.
void Replay(CanvasHost& host, const std::vector<Sample>& samples) {
  for (const Sample& v : samples) {
    gCanvasHostNow = v.time;
    if (v.kind == "enter" || v.kind == "leave") {
      QTabletEvent e(v.kind == "enter" ? QEvent::TabletEnterProximity : QEvent::TabletLeaveProximity, Device(false),
                     QPointF(), QPointF(), 0, 0, 0, 0, 0, 0, Qt::NoModifier, Qt::NoButton, Qt::NoButton);
      QCoreApplication::sendEvent(qApp, &e);
      continue;
    }
    const QEvent::Type type = v.kind == "press"     ? QEvent::TabletPress
                              : v.kind == "release" ? QEvent::TabletRelease
                                                    : QEvent::TabletMove;
    const Qt::MouseButton button = type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton;
    const bool down = type == QEvent::TabletPress || (type == QEvent::TabletMove && v.pressure > 0);
    const QPointF local(v.x, v.y);
    QTabletEvent e(type, Device(v.eraser), local, host.mapToGlobal(local), v.pressure, float(v.xTilt),
                   float(v.yTilt), 0.0f, v.rotation, 0.0f, Qt::NoModifier, button,
                   down ? Qt::MouseButtons(Qt::LeftButton) : Qt::MouseButtons(Qt::NoButton));
    QCoreApplication::sendEvent(&host, &e);
  }
}

std::vector<uint8_t> LayerBytes(CorvanCanvas& c) {
  const kelm::CDizovLayer* l = c.Core()->ActiveLayer();
  std::vector<uint8_t> out;
  for (int y = 0; y < l->img32.Height(); ++y) {
    for (int x = 0; x < l->img32.Width(); ++x) {
      const uint32_t v = l->img32.PixelGet(x, y).Value();
      for (int k = 0; k < 4; ++k) out.push_back(uint8_t(v >> (8 * k)));
    }
  }
  return out;
}

int Painted(CorvanCanvas& c) {
  const kelm::CDizovLayer* l = c.Core()->ActiveLayer();
  int n = 0;
  for (int y = 0; y < l->img32.Height(); ++y)
    for (int x = 0; x < l->img32.Width(); ++x) n += (l->img32.PixelGet(x, y).Value() >> 24) != 0;
  return n;
}

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HostApp();
    kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
    ASSERT_NE(ListedStylus(), nullptr);
    InstallTabletQueries();
    savedTick_ = kelm::SetTickSource(FakeTick);
    gCanvasHostNow = 1000000;
    brush.SetSize(6, true);
    m.control->SetBrushInfo(&brush);
    m.tool->SetBrushPen();
    m.system->brushThread = true;
    m.system->tabletAPI = 1;
    m.tablet->Initialize(nullptr, 0, false);
  }
  void TearDown() override { kelm::SetTickSource(savedTick_); }
  std::unique_ptr<CanvasHost> MakeHost() { return std::make_unique<CanvasHost>(&m, 240, 160, 240, 160); }

  kelm::CorvanManager m;
  kelm::CBrushInfo brush;
  kelm::TTickSource savedTick_ = nullptr;
};

// A clock that stands still until its gJumpAt-th read, then leaps ahead: a pass that spans the
// leap looks slow and turns the stroke handler's throttle on, as a loaded machine does.
std::atomic<int> gJumpAt{0};
std::atomic<int> gReads{0};
uint64_t JumpTick() {
  if (++gReads == gJumpAt) gCanvasHostNow = 5000;
  return gCanvasHostNow.load();
}

// Whenever the clock leaps (so that passes are held back by the throttle), the layer ends
// byte-identical to the stroke drawn with a steady clock and no throttle.
TEST_F(HostTest, ClockLeapMidStrokeLeavesThePixels) {
  const std::vector<Sample> samples = ReadSamples("pen_curve.txt");
  std::vector<std::vector<uint8_t>> out;
  for (int mode = 0; mode < 40; ++mode) {
    kelm::CorvanManager m2;
    m2.control->SetBrushInfo(&brush);
    m2.tool->SetBrushPen();
    m2.system->brushThread = mode >= 1;  // the throttle works on the worker road only
    gJumpAt = mode * 3;
    gReads = 0;
    gCanvasHostNow = 1008;
    auto saved = kelm::SetTickSource(JumpTick);
    CorvanCanvas direct(&m2);
    direct.Initialize(240, 160, 72);
    direct.OnResize(240, 160);
    direct.View()->Info()->SetZoom(1.0);
    direct.View()->SetViewAt(0, 0, 0, 0);
    bool down = false;
    for (const Sample& v : samples) {
      if (gJumpAt == 0) gCanvasHostNow = v.time;
      if (v.kind == "release" && mode > 0) gCanvasHostNow = gCanvasHostNow + 300;
      if (v.kind == "enter" || v.kind == "leave") continue;
      if (!down && v.pressure > 0) {
        down = true;
        direct.OnTouchPress(v.x, v.y, kelm::CStylusParam(0.0), -1, TT::TOUCH_MOUSE_LEFT);
      } else if (down && v.pressure == 0) {
        down = false;
        direct.OnTouchRelease(v.x, v.y, kelm::CStylusParam(0.0), -1, TT::TOUCH_MOUSE_LEFT);
      } else {
        direct.OnTouchMove(v.x, v.y, kelm::CStylusParam(v.pressure), -1, TT::TOUCH_MOUSE_LEFT);
      }
    }
    kelm::SetTickSource(saved);
    EXPECT_EQ(direct.Event()->brush->RawInput().Num(), 46) << mode;
    out.push_back(LayerBytes(direct));
  }
  EXPECT_GT(std::count_if(out[0].begin(), out[0].end(), [](uint8_t v) { return v != 0; }), 200);
  for (size_t k = 1; k < out.size(); ++k) EXPECT_TRUE(out[0] == out[k]) << "leap at clock read " << 3 * k;
}

// The worker finds the whole gesture queued at once (paused while the samples arrive), with the
// clock at the last sample or set back: the layer equals the direct road's.
TEST_F(HostTest, WorkerFindingTheGestureQueuedDrawsTheSame) {
  const std::vector<Sample> samples = ReadSamples("pen_curve.txt");
  for (int mode = 0; mode < 3; ++mode) {
    auto host = MakeHost();
    CorvanCanvas& c = host->Canvas();
    host->Worker().SetPause(mode != 0);
    Replay(*host, samples);
    if (mode == 2) gCanvasHostNow = 1000000;
    host->Worker().SetPause(false);
    ASSERT_TRUE(host->WaitIdle());
    kelm::CorvanManager m2;
    m2.control->SetBrushInfo(&brush);
    m2.tool->SetBrushPen();
    CorvanCanvas direct(&m2);
    direct.Initialize(240, 160, 72);
    direct.OnResize(240, 160);
    direct.View()->Info()->SetZoom(1.0);
    direct.View()->SetViewAt(0, 0, 0, 0);
    bool down = false;
    for (const Sample& v : samples) {
      gCanvasHostNow = v.time;
      if (v.kind == "enter" || v.kind == "leave") continue;
      if (!down && v.pressure > 0) {
        down = true;
        direct.OnTouchPress(v.x, v.y, kelm::CStylusParam(0.0), -1, TT::TOUCH_MOUSE_LEFT);
      } else if (down && v.pressure == 0) {
        down = false;
        direct.OnTouchRelease(v.x, v.y, kelm::CStylusParam(0.0), -1, TT::TOUCH_MOUSE_LEFT);
      } else {
        direct.OnTouchMove(v.x, v.y, kelm::CStylusParam(v.pressure), -1, TT::TOUCH_MOUSE_LEFT);
      }
    }
    EXPECT_EQ(Painted(direct), Painted(c)) << mode << " raw " << c.Event()->brush->RawInput().Num();
    EXPECT_TRUE(LayerBytes(direct) == LayerBytes(c)) << mode;
  }
}

// The worker road: every pen sample reaches the stroke in order with its pressure, the layer
// equals the one made by the same samples fed straight to the controller, one undo step, and
// the window shows the stroke.
TEST_F(HostTest, PenStrokeOnTheWorkerRoad) {
  const std::vector<Sample> samples = ReadSamples("pen_curve.txt");
  ASSERT_GT(samples.size(), 30u);
  auto host = MakeHost();
  CorvanCanvas& c = host->Canvas();
  Replay(*host, samples);
  ASSERT_TRUE(host->WaitIdle());
  EXPECT_TRUE(host->Worker().Started()) << "the worker is the default road";
  EXPECT_FALSE(host->Router().WorkerPenDown());
  EXPECT_GT(Painted(c), 200);
  EXPECT_TRUE(c.Data()->undo->CanUndo());
  const kelm::CStroke& raw = c.Event()->brush->RawInput();
  std::vector<double> sent;
  for (const Sample& v : samples) {
    if (v.kind == "move" && v.pressure > 0) sent.push_back(v.pressure);
  }
  std::vector<double> got;
  for (int i = 0; i < raw.Num(); ++i) got.push_back(raw.points[i].pressure);
  ASSERT_GE(got.size(), sent.size());
  // The press at pressure 0 (the worker's pen stream), then every move sample in order with
  // its pressure, then the release and the closing feed at 0.
  ASSERT_GE(got.size(), sent.size() + 2);
  EXPECT_EQ(got[0], 0.0);
  for (size_t i = 0; i < sent.size(); ++i) EXPECT_NEAR(got[1 + i], sent[i], 1e-9) << i;
  for (size_t i = sent.size() + 1; i < got.size(); ++i) EXPECT_EQ(got[i], 0.0) << i;

  // The same samples straight to the controller on this thread.
  kelm::CorvanManager m2;
  m2.control->SetBrushInfo(&brush);
  m2.tool->SetBrushPen();
  CorvanCanvas direct(&m2);
  direct.Initialize(240, 160, 72);
  direct.OnResize(240, 160);
  direct.View()->Info()->SetZoom(1.0);
  direct.View()->SetViewAt(0, 0, 0, 0);
  bool down = false;
  for (const Sample& v : samples) {
    gCanvasHostNow = v.time;
    if (v.kind == "enter" || v.kind == "leave") continue;
    if (!down && v.pressure > 0) {
      down = true;
      direct.OnTouchPress(v.x, v.y, kelm::CStylusParam(0.0), -1, TT::TOUCH_MOUSE_LEFT);
    } else if (down && v.pressure == 0) {
      down = false;
      direct.OnTouchRelease(v.x, v.y, kelm::CStylusParam(0.0), -1, TT::TOUCH_MOUSE_LEFT);
    } else {
      direct.OnTouchMove(v.x, v.y, kelm::CStylusParam(v.pressure), -1, TT::TOUCH_MOUSE_LEFT);
    }
  }
  EXPECT_EQ(LayerBytes(direct), LayerBytes(c)) << "the worker draws exactly what direct calls draw";

  // The window shows the stroke once its repaint is painted.
  host->show();
  QCoreApplication::processEvents();
  const QImage shot = host->grab().toImage();
  int dark = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) dark += qGray(shot.pixel(x, y)) < 128;
  EXPECT_GT(dark, 100);
}

// Records the widget's paint events with their rectangles and times.
struct PaintLog : QObject {
  struct Paint {
    QRect rect;
    qint64 ms;
  };
  explicit PaintLog(QWidget* w) : widget(w) {
    clock.start();
    w->installEventFilter(this);
  }
  ~PaintLog() override { widget->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == widget && e->type() == QEvent::Paint)
      paints.push_back({static_cast<QPaintEvent*>(e)->rect(), clock.elapsed()});
    return false;
  }
  QWidget* widget;
  QElapsedTimer clock;
  std::vector<Paint> paints;
};

void SpinHost(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// The frame clock's clock while a test sets it: the test clock's milliseconds.
uint64_t FakeClockNs() { return gCanvasHostNow.load() * 1'000'000u; }

// The recorded pen stroke at its own pace, without the window's 33 ms tick: the ink reaches the
// widget by display frames alone, also the dabs still held back when the pen stops; only changed
// rectangles are repainted; once the pen rests nothing runs. The ticks the stroke's refresh
// reads and the clock the frames are paced on are one test clock, moved a millisecond at a time
// once the worker has caught up, so the frames fall where the rule puts them on any machine.
TEST_F(HostTest, StrokeInkReachesTheWidgetByDisplayFrames) {
  const kelm::TTickSource savedClock = kelm::SetClockSource(&FakeClockNs);
  struct RestoreClock {
    kelm::TTickSource saved;
    ~RestoreClock() { kelm::SetClockSource(saved); }
  } restoreClock{savedClock};
  std::vector<Sample> samples = ReadSamples("pen_curve.txt");
  // Up to the last sample with the pen down: the pen then rests on the tablet.
  while (!samples.empty() && !(samples.back().kind == "move" && samples.back().pressure > 0)) samples.pop_back();
  ASSERT_GT(samples.size(), 30u);
  for (const bool worker : {true, false}) {
    SCOPED_TRACE(worker ? "worker road" : "direct road");
    m.system->brushThread = worker;
    auto host = MakeHost();
    host->Timer().stop();
    host->Router().Clock().SetRate(60);
    velmio_test::FrameClockSteps steps(host->Router().Clock());
    // The clock moves to ms once the worker has replayed all it was given; while dabs wait for
    // their refresh, the idle worker (which looks every few real milliseconds) then gets one
    // whole pass at ms. Then the frame due by ms runs and its paints are delivered.
    kelm::CorvanCanvasThread& thread = host->Worker();
    auto stepTo = [&](uint64_t ms) {
      QElapsedTimer waited;
      waited.start();
      auto waitFor = [&](auto done) {
        while (!done()) {
          if (waited.elapsed() > 20000) return false;
          QCoreApplication::sendPostedEvents();
          std::this_thread::yield();
        }
        return true;
      };
      if (!waitFor([&] { return thread.QueueIndex() >= thread.QueueSize(); })) return false;
      gCanvasHostNow = ms;
      kelm::CDizovEvent* ev = host->Canvas().Event();
      bool pending = false;
      if (worker && ev != nullptr && ev->Brush() != nullptr) {
        // Read under the input mutex: a pass that has already begun its flush at ms cleared the
        // flag but holds the mutex until its frame request is posted, and that request belongs
        // to this step.
        std::lock_guard<std::mutex> input(host->Canvas().InputMutex());
        pending = ev->Brush()->RefreshPending();
      }
      if (pending) {
        // A pass counts on entry: the second one after now has begun and ended at ms.
        const uint64_t passes = thread.Count();
        if (!waitFor([&] { return thread.Count() >= passes + 2; })) return false;
      }
      return steps.RunDue(int64_t(ms));
    };
    {
      // The window's first paint comes before the stroke's.
      PaintLog shown(host.get());
      host->show();
      QElapsedTimer waited;
      waited.start();
      while (shown.paints.empty() && waited.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
      ASSERT_FALSE(shown.paints.empty());
      SpinHost(50);
    }
    PaintLog log(host.get());
    size_t next = 0;
    for (uint64_t ms = samples.front().time; ms <= samples.back().time + 120; ++ms) {
      while (next < samples.size() && samples[next].time <= ms) Replay(*host, {samples[next++]});
      ASSERT_TRUE(stepTo(ms)) << ms;
    }
    // Everything the stroke drew by now (the smoothing still holds back its last samples) was
    // painted: the dabs left when the pen came to rest too, with no input and no tick after them.
    QRegion painted, ink;
    for (const PaintLog::Paint& p : log.paints) painted += p.rect;
    const kelm::CDizovLayer* l = host->Canvas().Core()->ActiveLayer();
    for (int y = 0; y < l->img32.Height(); ++y)
      for (int x = 0; x < l->img32.Width(); ++x)
        if ((l->img32.PixelGet(x, y).Value() >> 24) != 0) ink += QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE((ink - painted).isEmpty()) << (ink - painted).boundingRect().x();
    // The stroke refreshes its ink for every display frame, and the frames show it: about 13
    // frames of 60 Hz in the 210 ms of the stroke, where a 33 ms refresh gives at most 7.
    EXPECT_EQ(kelm::CDizovEventBrush::RefreshFrameMs(), 16u);
    EXPECT_GE(log.paints.size(), 9u);
    // Each frame repaints what changed: after the press (which shows the whole view once) no
    // paint covers even half the canvas.
    const int whole = host->width() * host->height();
    for (size_t i = 1; i < log.paints.size(); ++i) {
      const QRect& r = log.paints[i].rect;
      EXPECT_LT(r.width() * r.height(), whole / 2) << log.paints[i].ms;
    }
    // At rest: no frame is scheduled and nothing is painted.
    EXPECT_FALSE(host->Router().Clock().Scheduled());
    const size_t before = log.paints.size();
    const uint64_t frames = host->Router().Clock().Frames();
    const uint64_t rest = gCanvasHostNow.load();
    for (uint64_t ms = rest + 1; ms <= rest + 150; ++ms) ASSERT_TRUE(stepTo(ms)) << ms;
    SpinHost(20);
    EXPECT_EQ(log.paints.size(), before);
    EXPECT_EQ(host->Router().Clock().Frames(), frames);
    const Sample& end = samples.back();
    Replay(*host, {{end.time + 5, "release", end.x, end.y, 0.0}});
    ASSERT_TRUE(host->WaitIdle());
  }
}

// Without the worker the samples go to the dispatcher's pen entry: tilt reaches the stroke's
// points, the eraser end erases, and leaving proximity clears the tablet's flag.
TEST_F(HostTest, PenSamplesOnTheDirectRoad) {
  m.system->brushThread = false;
  auto host = MakeHost();
  CorvanCanvas& c = host->Canvas();
  std::vector<kelm::CStrokePoint> seen;
  host->Router().onStylusSample = [&](const kelm::CStrokePoint& p) { seen.push_back(p); };
  Replay(*host, ReadSamples("pen_curve.txt"));
  EXPECT_FALSE(host->Worker().Started());
  EXPECT_FALSE(m.tablet->InProximity()) << "leaving proximity clears the flag";
  const int painted = Painted(c);
  EXPECT_GT(painted, 200);
  ASSERT_FALSE(seen.empty());
  const kelm::CStroke& raw = c.Event()->brush->RawInput();
  ASSERT_GT(raw.Num(), 10);
  bool tilted = false;
  for (int i = 0; i < raw.Num(); ++i) tilted |= raw.points[i].altitude < 0.999;
  EXPECT_TRUE(tilted) << "tilt reaches the stroke points";
  EXPECT_TRUE(c.Data()->undo->CanUndo());
  // The eraser end over the stroke takes pixels away.
  Replay(*host, ReadSamples("eraser_line.txt"));
  EXPECT_LT(Painted(c), painted);
  bool erasing = false;
  for (const kelm::CStrokePoint& p : seen) erasing |= p.altitude < 0;
  EXPECT_TRUE(erasing);
}

// A mouse stroke through the host on both roads: pixels, one undo step, and the worker only
// when it is on.
TEST_F(HostTest, MouseStrokeOnBothRoads) {
  for (const bool threaded : {true, false}) {
    m.system->brushThread = threaded;
    m.tablet->OnMessage(kelm::CTablet::kProximityMessage, 0, 0);
    auto host = MakeHost();
    CorvanCanvas& c = host->Canvas();
    QTest::mousePress(host.get(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    for (int i = 1; i <= 20; ++i) {
      QMouseEvent e(QEvent::MouseMove, QPointF(30 + 6 * i, 40 + 2 * i), host->mapToGlobal(QPointF(30 + 6 * i, 40 + 2 * i)),
                    Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(host.get(), &e);
    }
    QTest::mouseRelease(host.get(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 80));
    ASSERT_TRUE(host->WaitIdle());
    EXPECT_EQ(host->Worker().Started(), threaded);
    EXPECT_GT(Painted(c), 100) << threaded;
    EXPECT_TRUE(c.Data()->undo->CanUndo()) << threaded;
    int refreshed = 0;
    host->Router().onRefresh = [&](int) { ++refreshed; };
    QTest::keyClick(host.get(), Qt::Key_Z, Qt::ControlModifier);  // keys reach the dispatcher
    (void)refreshed;
  }
}

// Mouse events Qt makes up from a pen or a finger are dropped: the pen and touch roads carry
// those contacts, so one contact never drives the canvas twice.
TEST_F(HostTest, SynthesizedMouseEventsAreDropped) {
  auto host = MakeHost();
  std::vector<kelm::CDizovEventMouse::TCall> calls;
  host->Canvas().Event()->mouse->trace = &calls;
  const QPointF at(10, 10);
  QMouseEvent bySystem(QEvent::MouseButtonPress, at, at, host->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier, Qt::MouseEventSynthesizedBySystem);
  QCoreApplication::sendEvent(host.get(), &bySystem);
  // From a touch screen's point: the device tells.
  QMouseEvent byTouch(QEvent::MouseButtonPress, at, host->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier, TouchScreen());
  QCoreApplication::sendEvent(host.get(), &byTouch);
  EXPECT_EQ(host->Router().DroppedSynthesized(), 2);
  ASSERT_TRUE(host->WaitIdle());
  for (const auto& call : calls) EXPECT_NE(call.name, "down");
  host->Canvas().Event()->mouse->trace = nullptr;
}

// A double click gives one canvas double click and no second press, and the next real press
// is not swallowed.
TEST_F(HostTest, DoubleClickThenAPress) {
  m.tool->SetFillPolygon();
  auto host = MakeHost();
  std::vector<kelm::CDizovEventMouse::TCall> calls;
  host->Canvas().Event()->mouse->trace = &calls;
  // What the window system delivers: press, release, the double click in place of the second
  // press, release.
  const QPointF at(50, 50);
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
    const bool down = type != QEvent::MouseButtonRelease;
    QMouseEvent e(type, at, host->mapToGlobal(at), Qt::LeftButton,
                  down ? Qt::MouseButtons(Qt::LeftButton) : Qt::MouseButtons(Qt::NoButton), Qt::NoModifier);
    QCoreApplication::sendEvent(host.get(), &e);
  }
  ASSERT_TRUE(host->WaitIdle());
  int downs = 0, doubles = 0;
  for (const auto& call : calls) {
    downs += call.name == "down";
    doubles += call.name == "double";
  }
  EXPECT_EQ(doubles, 1);
  EXPECT_EQ(downs, 1) << "the first press only";
  EXPECT_FALSE(host->Router().IgnoreNextPress());
  QTest::mousePress(host.get(), Qt::LeftButton, Qt::NoModifier, QPoint(80, 60));
  QTest::mouseRelease(host.get(), Qt::LeftButton, Qt::NoModifier, QPoint(80, 60));
  ASSERT_TRUE(host->WaitIdle());
  downs = 0;
  for (const auto& call : calls) downs += call.name == "down";
  EXPECT_EQ(downs, 2) << "the press after the double click arrives";
  host->Canvas().Event()->mouse->trace = nullptr;
}

// Touch straight to the controller: a second finger cancels the stroke the first began; a
// two-finger tap undoes.
TEST_F(HostTest, TouchCancelAndTaps) {
  m.SetSingleTouchPaint(true);
  m.system->twoFingerTapUndo = true;
  auto host = MakeHost();
  host->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
  CorvanCanvas& c = host->Canvas();
  QPointingDevice* screen = const_cast<QPointingDevice*>(TouchScreen());
  QTest::touchEvent(host.get(), screen).press(0, QPoint(20, 20));
  for (int i = 1; i <= 10; ++i) QTest::touchEvent(host.get(), screen).move(0, QPoint(20 + 8 * i, 20 + 3 * i));
  EXPECT_GT(Painted(c), 0) << "one finger paints";
  QTest::touchEvent(host.get(), screen).stationary(0).press(1, QPoint(150, 120));
  EXPECT_EQ(c.BrushCancelCount(), 1);
  EXPECT_EQ(Painted(c), 0) << "the second finger takes the stroke back";
  QTest::touchEvent(host.get(), screen).release(0, QPoint(100, 50)).release(1, QPoint(150, 120));
  EXPECT_EQ(c.GetTouchCount(), 0);
  // A quick two-finger tap undoes the last step.
  c.Data()->undo->PushUndoCore(*c.Core(), nullptr, "step");
  ASSERT_TRUE(c.Data()->undo->CanUndo());
  gCanvasHostNow += 10000;
  QTest::touchEvent(host.get(), screen).press(0, QPoint(40, 40)).press(1, QPoint(90, 40));
  gCanvasHostNow += 50;
  QTest::touchEvent(host.get(), screen).release(0, QPoint(40, 40)).release(1, QPoint(90, 40));
  EXPECT_FALSE(c.Data()->undo->CanUndo());
}

// The wheel zooms through the controller about the pointer; keys set the held-key mode.
TEST_F(HostTest, WheelAndKeys) {
  auto host = MakeHost();
  CorvanCanvas& c = host->Canvas();
  struct Case {
    int delta;
    bool invert;
    double zoom;
  };
  for (const Case k : {Case{-120, false, 1.5}, Case{120, false, 0.665}, Case{-120, true, 0.665}}) {
    c.View()->Info()->SetZoom(1.0);
    m.system->wheelInvert = k.invert;
    c.wheelRemainder = 0;
    QWheelEvent e(QPointF(100, 80), host->mapToGlobal(QPointF(100, 80)), QPoint(), QPoint(0, k.delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(host.get(), &e);
    EXPECT_DOUBLE_EQ(c.View()->Info()->Zoom(), k.zoom) << k.delta << k.invert;
  }
  m.system->wheelInvert = false;
  host->show();
  host->setFocus();
  QTest::keyPress(host.get(), Qt::Key_Space);
  EXPECT_EQ(c.Event()->keyMode, 1u);
  QTest::keyRelease(host.get(), Qt::Key_Space);
  EXPECT_EQ(c.Event()->keyMode, 0u);
}

}  // namespace
}  // namespace velmio::test
