#include "app/frame/close_on_terminate.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <memory>

namespace {

// The handler may only write to a descriptor; the loop reads the other end.
int g_pipe[2] = {-1, -1};

void OnSignal(int) {
  const char byte = 1;
  const ssize_t n = ::write(g_pipe[1], &byte, 1);
  (void)n;  // a full pipe already holds a request
}

}  // namespace

void InstallTerminateHandler() {
  if (g_pipe[0] >= 0) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_pipe) != 0) {
    g_pipe[0] = g_pipe[1] = -1;
    return;
  }
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

namespace {

// Answers the top modal window as Esc would (its Cancel, or a box's escape button), and closes it
// if that left it open. True while one was open.
bool DismissModalWindow(int& tries) {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr) return false;
  if (tries++ % 2 == 0) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(modal, &press);
  } else {
    modal->close();
  }
  return true;
}

// A request while a modal window runs its own loop: that loop, and any below it, end first, each
// as Esc would end it, so that nothing is discarded; then the window is closed as a request
// without one would close it. A window that keeps refusing is left to the user after a while.
void EndModalThenClose(QPointer<QWidget> target, std::function<void()> beforeClose,
                       std::function<void(bool)> afterClose) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(10);
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, target, tries, beforeClose, afterClose] {
    if (*tries < 200 && DismissModalWindow(*tries)) return;
    timer->stop();
    timer->deleteLater();
    if (!target) return;
    // A document the modal window kept busy (a filter preview) can be written now.
    if (beforeClose) beforeClose();
    const bool closed = target->close();
    if (afterClose) afterClose(closed);
  });
  timer->start();
}

}  // namespace

void CloseOnTerminate(QWidget* window, std::function<void()> beforeClose, std::function<void(bool)> afterClose) {
  InstallTerminateHandler();
  if (g_pipe[0] < 0) return;
  auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, window);
  QPointer<QWidget> target(window);
  QObject::connect(notifier, &QSocketNotifier::activated, window, [target, beforeClose, afterClose] {
    char buf[64];
    while (::read(g_pipe[0], buf, sizeof buf) > 0) {
    }
    if (!target) return;
    if (beforeClose) beforeClose();
    if (QApplication::activeModalWidget() != nullptr) {
      EndModalThenClose(target, beforeClose, afterClose);
    } else {
      const bool closed = target->close();
      if (afterClose) afterClose(closed);
    }
  });
}
