// Routes a canvas widget's Qt input to one canvas controller and its stroke worker, as the
// document window does: mouse presses, moves and releases (synthesized ones dropped), the double
// click followed by one more press call, tablet events on the road "TabletAPI" chooses (the pen
// stream by pressure for the worker, or every sample to the dispatcher's OnStylus on the direct
// road), touch points straight to the controller, wheel turns and keys; and the 33 ms timer
// work (long hold, pen steps, the worker's done flag, repaint). Shared by the document window
// and the test host; it paints only when the widget's paintEvent asks (Paint), and repaints are
// requested with update(rect).
//
// What the view queues for the window, from the stroke worker too, reaches the widget at the
// next display frame of its screen (FrameClock), not at the 33 ms tick: only the queued
// rectangles, and nothing runs while nothing is queued. The stroke's refresh interval follows
// the same frame.
//
// The canvas's key history follows the key table: a key it holds that the key table says is up
// was let go where the canvas could not hear it (in the progress window, a box or a dialog, or
// behind an operation that held the input), and is let go on the canvas too, through its own
// key-up path, when its window gets the keyboard back and before each key and press it takes.
//
// Threads: every direct call into the controller holds its input mutex; the timer's work only
// try_locks it and skips a busy tick; Paint waits for it, since the worker draws into the very
// pixels the widget shows.
#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <vector>

#include "kelm/base/rect.h"
#include "kelm/stroke/stroke.h"
#include "kelm/stroke/tablet.h"

class QEvent;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class QPointF;
class QRect;
class QTabletEvent;
class QTouchEvent;
class QWheelEvent;
class QWidget;

namespace kelm {
class CImageViewWin32;
class CorvanCanvas;
class CorvanCanvasThread;
}  // namespace kelm

namespace velmio {

class FrameClock;
class TabletAdapter;

class CanvasInputQt : public QObject {
 public:
  // None is owned. The widget receives update(rect) calls; the router installs itself as the
  // widget's event filter (Attach) or is fed by the widget's own handlers (HandleEvent).
  CanvasInputQt(QWidget* widget, kelm::CorvanCanvas* canvas, kelm::CorvanCanvasThread* worker,
                QObject* parent = nullptr);
  ~CanvasInputQt() override;

  // Also watches the application for pen proximity.
  void Attach();
  void Detach();
  // Routes one event of the widget; true when it was consumed.
  bool HandleEvent(QEvent* event);

  // The window's 33 ms timer: long hold and pen steps under a try_lock of the controller (a
  // busy controller skips the tick), the worker's done flag, then the repaint. Returns the
  // rectangle repainted (empty when none).
  kelm::NRECT OnTimer();
  // Blits the view's dirty regions to the widget (update(rect)) and empties the list; the
  // rectangle, the number of dirty regions and the rectangles of the last one.
  kelm::NRECT CheckRepaint(uint64_t* regions = nullptr, uint64_t* rects = nullptr);
  // One display frame: a stroke's held-back refresh once due (when the worker is not replaying),
  // then the queue drained to the widget (CheckRepaint).
  void Frame();
  FrameClock& Clock() { return *clock_; }
  // The widget's paintEvent calls this: draws the exposed part of the view's window image, then
  // the parts of other surfaces (the view cache) blitted since the last paint.
  void Paint(QPainter& painter, const QRect& exposed);

  // ---- Pointer operations of the document window (client coordinates) ----
  int MouseDown(double x, double y, double pressure, int id, int kind);
  int MouseMove(double x, double y, double pressure, int id, int kind);
  int MouseUp(double x, double y, double pressure, int id, int kind);
  // The same with the whole pen sample (tilt, the eraser end as a negative altitude).
  int MouseDown(double x, double y, const kelm::CStylusParam& stylus, int id, int kind);
  int MouseMove(double x, double y, const kelm::CStylusParam& stylus, int id, int kind);
  int MouseUp(double x, double y, const kelm::CStylusParam& stylus, int id, int kind);
  // One pen sample of the tablet road; altitude below 0 is the eraser end.
  void Wintab(double x, double y, double pressure, double altitude, double azimuth);
  // The worker's pen stream: pressure decides press, move and release; every event carries
  // the sample's altitude (below 0: the eraser end) and azimuth.
  void StylusThread(double x, double y, double pressure, int id, int kind, double altitude = 1.0,
                    double azimuth = 0.25);

  // With the frame's application hook routing pen and touch (both roads, proximity, the tail
  // switch), the widget's own tablet and touch events are only accepted here, so that Qt makes
  // no mouse copy of them, and the router leaves proximity to the frame.
  void SetFrameRoutesPen(bool on) { frameRoutesPen_ = on; }
  bool FrameRoutesPen() const { return frameRoutesPen_; }
  // The pen contact state of the pointer road that the mouse rules read (the frame's); the
  // router's own when null.
  void SetPenContact(const kelm::StylusState* contact) { penContactShared_ = contact; }
  // One tablet-road sample of a pen event, in client coordinates: without the worker the driver's
  // mouse press and release reach the controller beside the samples.
  void TabletRoad(const QTabletEvent& event, double x, double y, double pressure, double altitude,
                  double azimuth);
  // A pen event that no pen road takes drives the canvas as the mouse does (the tools that do
  // not paint with a brush).
  void PenAsMouse(const QTabletEvent& event);
  // One touch point straight to the controller: message 0 press, 1 move, 2 release; its flags.
  int Touch(int message, double x, double y, int id);
  int TouchReleaseAll();
  // The controller's long-hold check and a key for the dispatcher, under the input lock.
  int LongHoldCheck();
  int Key(uint16_t vk, bool press);
  // Every key the canvas holds but the key table says is up gets a key-up through keyUp; except
  // is a key whose own release is on its way. Nothing while an operation holds the canvas input
  // (its progress bracket is open) or the worker replays: the next input looks again.
  void LetGoKeysReleasedElsewhere(uint16_t except = 0);
  // The canvas's key-up path (the document window's, with its refreshes); the router's own
  // (KeyEvent's) when empty.
  std::function<void(uint16_t vk)> keyUp;
  // The dispatcher's tool cursor, read under the input lock; false, leaving *value alone, while
  // the stroke worker holds the controller (the cursor follows once the worker is done).
  bool ToolCursor(int* value);
  // The dispatcher closed a stroke of the direct tablet road (the window's stroke log).
  std::function<void()> onStrokeClosed;

  // Refresh flags for the frame (the main window's FormUpdate); may be empty.
  std::function<void(int flags)> onRefresh;
  // The worker finished a gesture: its flags and whether a stroke was drawn.
  std::function<void(int flags, bool stroked)> onWorkerDone;
  // After every routed press, move, release, double click, wheel turn and key (captions, cursor).
  std::function<void()> onAfterPointer;
  // The tool cursor after every routed event and after the worker's gesture, when it could be
  // read (ToolCursor).
  std::function<void(int cursor)> onCursor;
  // At the end of every mouse release, also when the release was not passed on (context menu),
  // but not for one dropped because pointers are down.
  std::function<void(int button, int x, int y)> onRelease;
  // After the canvas took a double click (the document window opens a text's editor then).
  std::function<void()> onDoubleClick;
  // A mouse press, move or release dropped because pointers are down: "PointerCount Canceled
  // (Down)", "(Move)" or "(Up)", for the pointer input log.
  std::function<void(const char* line)> onPointerCanceled;
  // Before a press reaches the worker (the frame ends a floating layer move while A is down).
  std::function<void()> onBeforePress;
  // A wheel turn (delta as Qt gives it, client position); true when the window handled it, else
  // the router zooms through the controller.
  std::function<bool(int delta, double x, double y)> onWheel;
  // A pen sample handed to the dispatcher on the direct road, as it was built.
  std::function<void(const kelm::CStrokePoint& point)> onStylusSample;
  // Millisecond clock of the pen samples; NTick when empty.
  std::function<uint64_t()> clock;

  bool WorkerPenDown() const { return workerPenDown_; }
  bool IgnoreNextPress() const { return ignoreNextPress_; }
  int DoubleClicks() const { return doubleClicks_; }
  int DroppedSynthesized() const { return droppedSynthesized_; }
  const kelm::StylusState& PenContact() const { return penContact_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The controller and its surfaces work in device pixels: widget positions and rectangles are
  // scaled by the widget's device pixel ratio on the way in and out.
  QPointF ToClient(const QPointF& logical) const;
  QRect ToDevice(const QRect& logical) const;
  QRect ToLogical(const QRect& device) const;

  bool MouseEvent(QMouseEvent* event);
  bool TabletEvent(QTabletEvent* event);
  bool TouchEvent(QTouchEvent* event);
  bool WheelEvent(QWheelEvent* event);
  bool KeyEvent(QKeyEvent* event, bool press);
  void RoutedKey(uint16_t vk, bool press);
  // The input events before which the canvas's key history is brought in line with the key
  // table (LetGoKeysReleasedElsewhere).
  void BeforeInput(const QEvent* event);
  bool FormMouseDown(int button, double x, double y);
  // Pointers are down: the mouse event is dropped, and reported with line.
  bool PointerCountCancels(const char* line);
  void DrawLines(bool force);
  bool UseMouseEvent() const;
  bool IgnoreMouseEvent() const;
  double MousePressure() const;
  void Refresh(int flags);
  void After();
  void FollowCursor();
  static void DisplayHook(void* window, kelm::CImageViewWin32* image, const kelm::NRECT& r);
  // The stroke's refresh interval from the clock's frame.
  void FollowFrame();

  struct TPending {
    kelm::CImageViewWin32* image;
    kelm::NRECT r;
  };

  QWidget* widget_;
  kelm::CorvanCanvas* canvas_;
  kelm::CorvanCanvasThread* worker_;
  TabletAdapter* adapter_ = nullptr;
  FrameClock* clock_ = nullptr;  // a child
  kelm::StylusState penContact_;  // the pointer road's pen contact
  std::vector<TPending> pending_;
  bool attached_ = false;
  bool ignoreNextPress_ = false;
  bool workerPenDown_ = false;
  bool rightDown_ = false;
  bool tabletPressed_ = false;
  bool frameRoutesPen_ = false;
  const kelm::StylusState* penContactShared_ = nullptr;
  int doubleClicks_ = 0;
  int droppedSynthesized_ = 0;
};

}  // namespace velmio
