/*
 * Builds a test window in which Qt input, a canvas controller and a stroke worker run together.
 * The router is attached to the widget and holds both the canvas and the worker; its OnTimer runs
 * from the 33 ms timer or directly from WaitIdle, and painting goes through it too. HostApp must
 * have been called before a host is constructed, since Qt widgets need an application.
 */
#include "tests/support/canvas_host.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "dizov/input/corvan_manager.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"

namespace velmio::test {

QApplication& HostApp() {
  static QApplication* app = [] {
    // Must precede the QApplication constructor, which picks the platform plugin; a value already
    // in the environment wins.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Every pen sample is a sample: the stroke must see them all.
    QCoreApplication::setAttribute(Qt::AA_CompressTabletEvents, false);
    // Static because QApplication keeps a reference to argc and uses argv for its whole life.
    static int argc = 1;
    static char name[] = "velmio_test_host";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's device registry dies before a static application would.
    return new QApplication(argc, argv);
  }();
  return *app;
}

CanvasHost::CanvasHost(kelm::CorvanManager* manager, int width, int height, int clientWidth, int clientHeight)
    : canvas_(std::make_unique<kelm::CorvanCanvas>(manager)), worker_(std::make_unique<kelm::CorvanCanvasThread>()) {
  setAttribute(Qt::WA_AcceptTouchEvents);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  setMouseTracking(true);
  setTabletTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  canvas_->Initialize(width, height, 72);
  resize(clientWidth, clientHeight);
  // Called directly because Qt holds back the resize event of a hidden widget until it is shown.
  canvas_->OnResize(clientWidth, clientHeight);
  canvas_->View()->Info()->SetZoom(1.0);
  canvas_->View()->SetViewAt(0, 0, 0, 0);
  canvas_->View()->UpdateView();
  SetSurface(canvas_->View()->View());
  worker_->Set(canvas_.get());
  router_ = std::make_unique<CanvasInputQt>(this, canvas_.get(), worker_.get());
  router_->Attach();
  timer_.setInterval(33);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { router_->OnTimer(); });
  timer_.start();
}

CanvasHost::~CanvasHost() {
  // The timer's callback dereferences router_, so ticks end before the router is reset.
  timer_.stop();
  router_->Detach();
  worker_->StopThread();  // joined before the controller it replays on is freed
  worker_.reset();
  router_.reset();
  canvas_.reset();
}

// Calls OnTimer itself on each pass instead of waiting for the next tick. With ms at 0 the loop
// never runs and the result is false, even when idle.
bool CanvasHost::WaitIdle(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    router_->OnTimer();
    if (worker_->QueueSize() == 0 && !worker_->Done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

void CanvasHost::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  router_->Paint(painter, event->rect());
}

void CanvasHost::resizeEvent(QResizeEvent* event) {
  SurfaceWidget::resizeEvent(event);
  if (canvas_ == nullptr) return;
  // Held across both steps, so no other holder of this mutex runs between the resize and the
  // surface update.
  std::lock_guard<std::mutex> input(canvas_->InputMutex());
  canvas_->OnResize(event->size().width(), event->size().height());
  SetSurface(canvas_->View()->View());
}

}  // namespace velmio::test
