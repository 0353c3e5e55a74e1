// A termination signal closes the frame through its normal close instead of ending the process.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QWidget>

#include <csignal>

#include "app/frame/close_on_terminate.h"
#include "tests/app/config_qt_app.h"

namespace {

class CCountingWindow : public QWidget {
 public:
  int closes = 0;

 protected:
  void closeEvent(QCloseEvent* event) override {
    ++closes;
    event->accept();
  }
};

bool WaitFor(const CCountingWindow& w, int closes) {
  QElapsedTimer timer;
  timer.start();
  while (w.closes < closes && timer.elapsed() < 5000) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return w.closes == closes;
}

TEST(TerminateCloseTest, SignalsCloseTheWindowEvenWhenTheyCameEarly) {
  velmio_config_test::EnsureApplication();
  InstallTerminateHandler();
  // A request before the window exists waits for it.
  ASSERT_EQ(std::raise(SIGTERM), 0);
  CCountingWindow window;
  window.show();
  CloseOnTerminate(&window);
  EXPECT_TRUE(WaitFor(window, 1));

  window.show();
  ASSERT_EQ(std::raise(SIGHUP), 0);
  EXPECT_TRUE(WaitFor(window, 2));
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
