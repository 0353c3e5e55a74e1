#include "app/frame/close_on_terminate.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>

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

void CloseOnTerminate(QWidget* window) {
  InstallTerminateHandler();
  if (g_pipe[0] < 0) return;
  auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, window);
  QPointer<QWidget> target(window);
  QObject::connect(notifier, &QSocketNotifier::activated, window, [target] {
    char buf[64];
    while (::read(g_pipe[0], buf, sizeof buf) > 0) {
    }
    if (target) target->close();
  });
}
