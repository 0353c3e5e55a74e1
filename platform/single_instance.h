// One running program per user and display. The first start holds a lock file in the runtime
// folder and listens on a local socket beside it; a later start on the same display finds the
// lock held, hands its file to the first through the socket and ends. A start on another display
// (another seat, a nested or virtual server) has files of its own and runs by itself. A lock left
// by a process that died is taken over.
//
// The hand-off frame: u32 tag (0x48064806), u32 payload length in bytes, then the path in
// UTF-16LE without a terminating NUL; all little-endian. A frame with an odd length or a payload
// over 32 KiB is refused and the connection dropped. The receiver answers in two steps: kTaken
// as soon as the frame is read whole, then, once it has handled the frame, kOpened (the file
// opened, or its open failed and said so) or kEnding (the program is ending and does not open
// it), and closes the connection. The handler may answer long after its return: the open waits
// while the program asks the user something, for as long as the question stays open. So a
// sender gives the first answer a time limit, and after it waits as long as the connection
// lives: a program that dies closes it. A receiver that answers only once, kOpened after the
// open, is understood as before; a sender that reads one byte only ends at kTaken.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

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

  // True for the channel and what it owns (its server, its sockets and their notifiers): an
  // operation that holds the user's input and runs only its own window's messages still lets
  // these run, so that a later start hears at once that its file was taken.
  static bool InChannel(const QObject* object);

  // True when this process is the first: it holds the lock until it ends.
  bool TryFirst();

  // The bytes a receiver answers with.
  static constexpr char kOpened = 0x01, kTaken = 0x02, kEnding = 0x03;

  // Answers the sender of one frame. Only its first answer counts; one made after the sender
  // gave up, or after the channel was destroyed, does nothing.
  class Reply {
   public:
    Reply() = default;
    explicit Reply(std::function<void(char answer)> answer) : answer_(std::move(answer)) {}
    // The frame was handled: its file opened, or its open failed and told the user.
    void operator()() const { Answer(kOpened); }
    // The file was not opened because the program is ending.
    void Ending() const { Answer(kEnding); }
    explicit operator bool() const { return bool(answer_); }

   private:
    void Answer(char answer) const {
      if (answer_) answer_(answer);
    }
    std::function<void(char)> answer_;
  };
  // Starts receiving frames; each complete frame goes to the handler (tag and raw payload) with
  // the reply it calls once the frame is handled, during or after its own run.
  bool Listen(std::function<void(uint32_t tag, const QByteArray& payload, Reply reply)> handler);
  // The same, answered as soon as the handler returns.
  bool Listen(std::function<void(uint32_t tag, const QByteArray& payload)> handler);

  // What became of a file a later start handed over.
  enum class Handed {
    kOpened,    // handled: opened, or its open failed and told the user
    kNotTaken,  // no running program took it within the time limit
    kEnding,    // taken, but not opened: the running program is ending
    kLost,      // taken, then the connection closed without an answer: the program ended
    kGaveUp,    // taken, and the sender's own limit on the open passed
  };
  // A later start: sends the path (empty: only bring the first forward) and waits for the
  // answers. takenMs limits the wait for the receipt, the connection to a first start that does
  // not listen yet included (at most kConnectWaitMs of it); openMs the wait for the open after
  // it, negative for none: a question the open waits for may stay open for any time.
  // waiting, when given, is called once when the open has not been answered kSayWaitingMs after
  // the receipt, so that a start run from a terminal can say why it has not ended.
  static Handed Hand(const QString& path, int takenMs = kTakenMs, int openMs = -1,
                     const std::function<void()>& waiting = {});
  static constexpr int kSayWaitingMs = 1000;
  // True when the file was handled (kOpened).
  static bool Send(const QString& path, int takenMs = kTakenMs) { return Hand(path, takenMs) == Handed::kOpened; }
  static constexpr int kTakenMs = 60000;
  static constexpr int kConnectWaitMs = 15000;
  // The limit on the receipt a later start uses: kTakenMs, or the milliseconds that
  // VELMIO_HAND_OFF_TAKEN_MS names (a positive number; for tests that cannot wait a minute).
  static int TakenLimitMs();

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
