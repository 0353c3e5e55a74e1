// Routes a canvas widget's Qt input to one canvas controller and its stroke worker, as the
// document window does: mouse presses, moves and releases (synthesized ones dropped), the double
// click followed by one more press call, tablet events on the road "TabletAPI" chooses (the pen
// stream by pressure for the worker, or every sample to the dispatcher's OnStylus on the direct
// road), touch points straight to the controller, wheel turns and keys; and the 33 ms timer
// work (long hold, pen steps, the worker's done flag, repaint). Shared by the document window
// and the test host; it never paints: repaints go to the widget as update(rect).
#pragma once

#include <QObject>

#include <cstdint>
#include <functional>

#include "kelm/base/rect.h"

class QEvent;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class QRect;
class QTabletEvent;
class QTouchEvent;
class QWheelEvent;
class QWidget;

namespace kelm {
class CorvanCanvas;
class CorvanCanvasThread;
}  // namespace kelm

namespace velmio {

class CanvasInputQt : public QObject {
 public:
  // None is owned. The widget receives update(rect) calls; the router installs itself as the
  // widget's event filter (Attach) or is fed by the widget's own handlers (HandleEvent).
  CanvasInputQt(QWidget* widget, kelm::CorvanCanvas* canvas, kelm::CorvanCanvasThread* worker,
                QObject* parent = nullptr);
  ~CanvasInputQt() override;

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
  // The widget's paintEvent calls this: draws the exposed part of the view's window image, then
  // the parts of other surfaces (the view cache) blitted since the last paint.
  void Paint(QPainter& painter, const QRect& exposed);

  // Refresh flags for the frame (the main window's FormUpdate); may be empty.
  std::function<void(int flags)> onRefresh;
  // The worker finished a gesture: its flags and whether a stroke was drawn.
  std::function<void(int flags, bool stroked)> onWorkerDone;
  // After every routed press, move, release, double click, wheel turn and key (captions, cursor).
  std::function<void()> onAfterPointer;
  // At the end of every mouse release, also when the release was not passed on (context menu).
  std::function<void(int button, int x, int y)> onRelease;
  // Before a press reaches the worker (the frame ends a floating layer move while A is down).
  std::function<void()> onBeforePress;
  // A wheel turn (delta as Qt gives it, client position); true when the window handled it, else
  // the router zooms through the controller.
  std::function<bool(int delta, double x, double y)> onWheel;
  // Millisecond clock of the routing rules (mouse guard, hand-rotate delay); NTick when empty.
  std::function<uint64_t()> clock;

  // Pen state of the worker's stream, and the last routed values (read by tests and captions).
  bool WorkerPenDown() const { return workerPenDown_; }
  bool IgnoreNextPress() const { return ignoreNextPress_; }
  int DoubleClicks() const { return doubleClicks_; }
  int DroppedSynthesized() const { return droppedSynthesized_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool MouseEvent(QMouseEvent* event);
  bool TabletEvent(QTabletEvent* event);
  bool TouchEvent(QTouchEvent* event);
  bool WheelEvent(QWheelEvent* event);
  bool KeyEvent(QKeyEvent* event, bool press);
  void Refresh(int flags);

  QWidget* widget_;
  kelm::CorvanCanvas* canvas_;
  kelm::CorvanCanvasThread* worker_;
  bool attached_ = false;
  bool ignoreNextPress_ = false;
  bool workerPenDown_ = false;
  bool rightDown_ = false;
  int doubleClicks_ = 0;
  int droppedSynthesized_ = 0;
  int wheelSum_ = 0;
};

}  // namespace velmio
