// A termination signal closes the frame through its normal close instead of ending the process.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QWidget>

#include <csignal>
#include <string>
#include <vector>

#include "app/frame/close_on_terminate.h"
#include "tests/app/config_qt_app.h"

namespace {

class CCountingWindow : public QWidget {
 public:
  int closes = 0;
  bool refuse = false;  // as a close whose question the user cancels

 protected:
  void closeEvent(QCloseEvent* event) override {
    ++closes;
    if (refuse) {
      event->ignore();
    } else {
      event->accept();
    }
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

// What must survive a kill (the autosave) is written at the request, before the close can ask
// anything; a modal window open at the request is ended first, and the step runs once more
// before the close, since that window may have kept a document busy.
TEST(TerminateCloseTest, TheFirstStepRunsBeforeTheCloseAndAgainOnceAModalWindowEnded) {
  velmio_config_test::EnsureApplication();
  InstallTerminateHandler();
  for (const bool modal : {false, true}) {
    SCOPED_TRACE(modal ? "a modal window open" : "no modal window");
    CCountingWindow window;
    window.show();
    std::vector<std::string> steps;
    CloseOnTerminate(&window, [&window, &steps] {
      steps.push_back(std::string(QApplication::activeModalWidget() != nullptr ? "modal" : "plain") + " closes " +
                      std::to_string(window.closes));
    });
    QDialog dialog(&window);
    if (modal) {
      dialog.setModal(true);
      dialog.show();
      ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    }
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_TRUE(WaitFor(window, 1));
    const std::vector<std::string> expected =
        modal ? std::vector<std::string>{"modal closes 0", "plain closes 0"} : std::vector<std::string>{"plain closes 0"};
    EXPECT_EQ(steps, expected);
    EXPECT_FALSE(dialog.isVisible());
  }
}

// The end step hears whether the close went through: a close the user refused leaves the
// program running, and what the request stopped (files handed over) must go on again.
TEST(TerminateCloseTest, TheEndStepHearsWhetherTheCloseWentThrough) {
  velmio_config_test::EnsureApplication();
  InstallTerminateHandler();
  for (const bool modal : {false, true}) {
    for (const bool refuse : {false, true}) {
      SCOPED_TRACE(std::string(modal ? "a modal window open, " : "") + (refuse ? "refused" : "accepted"));
      CCountingWindow window;
      window.refuse = refuse;
      window.show();
      std::vector<bool> heard;
      CloseOnTerminate(&window, {}, [&heard](bool closed) { heard.push_back(closed); });
      QDialog dialog(&window);
      if (modal) {
        dialog.setModal(true);
        dialog.show();
      }
      ASSERT_EQ(std::raise(SIGTERM), 0);
      EXPECT_TRUE(WaitFor(window, 1));
      EXPECT_EQ(heard, std::vector<bool>{!refuse});
      EXPECT_EQ(window.isVisible(), refuse);
    }
  }
}

}  // namespace
