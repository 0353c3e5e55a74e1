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

class QEvent;
class QKeyEvent;
class QMouseEvent;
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
  // busy controller skips the tick), the worker's done flag, then the repaint.
  void OnTimer();
  // Blits the view's dirty regions to the widget (update(rect)) and empties the list.
  void CheckRepaint();

  // Refresh flags for the frame (the main window's FormUpdate); may be empty.
  std::function<void(int flags)> onRefresh;
  // The worker finished a gesture: its flags and whether a stroke was drawn.
  std::function<void(int flags, bool stroked)> onWorkerDone;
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
