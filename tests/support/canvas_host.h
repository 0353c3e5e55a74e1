// A document window for tests: a widget over the screen surface that owns one canvas controller,
// its stroke worker (joined before the controller goes) and the window's 33 ms timer, and routes
// its Qt input through the same router the program's document window uses. Not shipped.
#pragma once

#include <QTimer>

#include <memory>

#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_canvas_thread.h"
#include "platform/canvas_input_qt.h"
#include "platform/surface_widget.h"

class QApplication;

namespace kelm {
class CorvanManager;
}

namespace velmio::test {

// The test executable's one application, on the offscreen platform unless one is set.
QApplication& HostApp();

class CanvasHost : public SurfaceWidget {
 public:
  // A canvas of width x height pixels at 72 dpi, shown at zoom 1 from its top-left corner in a
  // client area of clientWidth x clientHeight.
  CanvasHost(kelm::CorvanManager* manager, int width, int height, int clientWidth, int clientHeight);
  ~CanvasHost() override;

  kelm::CorvanCanvas& Canvas() { return *canvas_; }
  kelm::CorvanCanvasThread& Worker() { return *worker_; }
  CanvasInputQt& Router() { return *router_; }
  QTimer& Timer() { return timer_; }

  // Runs the event loop until the worker has nothing queued and reported its gesture (or never
  // queued one); false on time-out.
  bool WaitIdle(int ms = 20000);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::unique_ptr<kelm::CorvanCanvas> canvas_;
  std::unique_ptr<kelm::CorvanCanvasThread> worker_;  // after the canvas: freed first
  std::unique_ptr<CanvasInputQt> router_;
  QTimer timer_;
};

}  // namespace velmio::test
