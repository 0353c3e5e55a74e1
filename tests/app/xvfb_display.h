// A display number for a test's own X server. xvfb-run -a takes the first number without a lock
// file, and runs starting side by side can take the same one: the later server fails, or two
// tests share one server (and one window manager). Here each number is claimed by a lock that
// the kernel lets go when its holder ends, however it ends.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QString>

namespace app_test {

class XvfbDisplayClaim {
 public:
  XvfbDisplayClaim() = default;
  XvfbDisplayClaim(const XvfbDisplayClaim&) = delete;
  XvfbDisplayClaim& operator=(const XvfbDisplayClaim&) = delete;
  ~XvfbDisplayClaim() { Release(); }

  // The first free number from `from` on (away from the numbers xvfb-run -a tries), or -1.
  int Claim(int from = 1000) {
    Release();
    for (int n = from; n < from + 2000; ++n) {
      // A server runs there already (one whose claimer ended before it did, or one started
      // without a claim): xvfb-run would fail on it.
      if (::access(QStringLiteral("/tmp/.X%1-lock").arg(n).toLocal8Bit().constData(), F_OK) == 0) continue;
      const QByteArray path = QStringLiteral("/tmp/velmio-xvfb-%1.lock").arg(n).toLocal8Bit();
      const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
      if (fd < 0) continue;
      // A server outside the claims (one left behind by a run that was killed) holds its number
      // by its socket: not taken again.
      const QByteArray socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n).toLocal8Bit();
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::access(socket.constData(), F_OK) != 0) {
        fd_ = fd;
        number_ = n;
        return n;
      }
      ::close(fd);
    }
    return -1;
  }
  int Number() const { return number_; }

  void Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    number_ = -1;
  }

 private:
  int fd_ = -1;
  int number_ = -1;
};

}  // namespace app_test
