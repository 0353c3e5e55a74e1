// One running program per user and display. The first start holds a lock file in the runtime
// folder and listens on a local socket beside it; a later start on the same display finds the
// lock held, hands its file to the first through the socket and ends. A start on another display
// (another seat, a nested or virtual server) has files of its own and runs by itself. A lock left
// by a process that died is taken over.
//
// The hand-off frame: u32 tag (0x48064806), u32 payload length in bytes, then the path in
// UTF-16LE without a terminating NUL; all little-endian. The receiver answers one byte once it
// has handled the frame, so the sender returns only after the file was opened (or failed to);
// the handler may answer later than its return, when the open has to wait. A frame with an odd
// length or a payload over 32 KiB is refused and the connection dropped.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

namespace shim {

class SingleInstance : public QObject {
 public:
  static constexpr uint32_t kTag = 0x48064806;
  static constexpr uint32_t kMaxPayload = 32768;
  static constexpr int kHeader = 8;

  // Files in the runtime folder ($XDG_RUNTIME_DIR), named with the display.
  static QString LockPath();
  static QString SocketPath();
  // The display of this process as a file-name part: X11's "host:N" without the screen number
  // ($DISPLAY ":0.1" gives "0"), else $WAYLAND_DISPLAY; characters that may not stand in a file
  // name become '_'. Empty without either.
  static QString DisplayTag();
  static QString DisplayTag(const QString& x11, const QString& wayland);

  explicit SingleInstance(QObject* parent = nullptr);
  ~SingleInstance() override;

  // True when this process is the first: it holds the lock until it ends.
  bool TryFirst();

  // Answers the sender of one frame. Only its first call counts; one made after the sender gave
  // up, or after the channel was destroyed, does nothing.
  using Reply = std::function<void()>;
  // Starts receiving frames; each complete frame goes to the handler (tag and raw payload) with
  // the reply it calls once the frame is handled, during or after its own run.
  bool Listen(std::function<void(uint32_t tag, const QByteArray& payload, Reply reply)> handler);
  // The same, answered as soon as the handler returns.
  bool Listen(std::function<void(uint32_t tag, const QByteArray& payload)> handler);

  // A later start: sends the path (empty: only bring the first forward) and waits for the
  // acknowledgement. False when no first instance answers; one that does not listen yet is
  // waited for up to kConnectWaitMs (and the timeout).
  static bool Send(const QString& path, int timeoutMs = 60000);
  static constexpr int kConnectWaitMs = 15000;

  enum class Parse { kNeedMore, kBad, kComplete };
  // Reads one frame from the front of the buffer.
  static Parse ParseFrame(const QByteArray& buffer, uint32_t* tag, QByteArray* payload);
  static QByteArray MakeFrame(uint32_t tag, const QByteArray& payload);
  // The payload of a path: its UTF-16LE code units.
  static QByteArray PathPayload(const QString& path);
  // The path of a payload, cut at the first NUL.
  static QString PayloadPath(const QByteArray& payload);

 private:
  std::unique_ptr<QLockFile> lock_;
  QLocalServer* server_ = nullptr;
  std::function<void(uint32_t, const QByteArray&, Reply)> handler_;
};

}  // namespace shim
