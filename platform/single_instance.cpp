#include "platform/single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <QtEndian>

#include <algorithm>
#include <charconv>
#include <climits>
#include <system_error>

namespace shim {

namespace {

QString RuntimeFolder() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  return dir;
}

// A client that sends nothing whole within this time is dropped.
constexpr int kReceiveTimeoutMs = 10000;

}  // namespace

QString SingleInstance::DisplayTag(const QString& x11, const QString& wayland) {
  QString tag = wayland;
  if (!x11.isEmpty()) {
    tag = x11;
    // "host:N.S": the screen S of one display shares its windows and its program.
    const qsizetype colon = tag.lastIndexOf(QLatin1Char(':'));
    const qsizetype dot = tag.indexOf(QLatin1Char('.'), colon + 1);
    if (colon >= 0 && dot > colon) tag.truncate(dot);
    if (tag.startsWith(QLatin1Char(':'))) tag.remove(0, 1);
  }
  for (QChar& c : tag) {
    const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                       (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('.');
    if (!plain) c = QLatin1Char('_');
  }
  return tag;
}

QString SingleInstance::DisplayTag() {
  return DisplayTag(qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY"));
}

namespace {

QString InstanceName(const char* suffix) {
  const QString tag = SingleInstance::DisplayTag();
  return RuntimeFolder() + QStringLiteral("/vli_app") + (tag.isEmpty() ? QString() : QLatin1Char('-') + tag) +
         QLatin1String(suffix);
}

}  // namespace

QString SingleInstance::LockPath() { return InstanceName(".lock"); }
QString SingleInstance::SocketPath() { return InstanceName(".sock"); }

namespace {

constexpr char kChannelProperty[] = "vliHandOffChannel";

}  // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) { setProperty(kChannelProperty, true); }

bool SingleInstance::InChannel(const QObject* object) {
  for (const QObject* o = object; o != nullptr; o = o->parent()) {
    if (o->property(kChannelProperty).toBool()) return true;
  }
  return false;
}
SingleInstance::~SingleInstance() = default;

bool SingleInstance::TryFirst() {
  lock_ = std::make_unique<QLockFile>(LockPath());
  // The lock of a process that no longer runs counts as stale at once: only a live holder makes
  // this start a later one.
  lock_->setStaleLockTime(0);
  if (lock_->tryLock(0)) return true;
  if (lock_->error() == QLockFile::LockFailedError) {
    lock_.reset();
    return false;
  }
  // The folder cannot hold a lock: nothing marks another start, so this one runs as the first.
  lock_.reset();
  return true;
}

bool SingleInstance::Listen(std::function<void(uint32_t, const QByteArray&)> handler) {
  return Listen([handler = std::move(handler)](uint32_t tag, const QByteArray& payload, const Reply& reply) {
    if (handler) handler(tag, payload);
    reply();
  });
}

bool SingleInstance::Listen(std::function<void(uint32_t, const QByteArray&, Reply)> handler) {
  handler_ = std::move(handler);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // The lock is ours, so a socket file left here belongs to a dead process.
  QLocalServer::removeServer(SocketPath());
  if (!server_->listen(SocketPath())) return false;
  QObject::connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      auto buffer = std::make_shared<QByteArray>();
      auto* timer = new QTimer(socket);
      timer->setSingleShot(true);
      QObject::connect(timer, &QTimer::timeout, socket, [socket] { socket->abort(); });
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer, timer] {
        buffer->append(socket->readAll());
        uint32_t tag = 0;
        QByteArray payload;
        switch (ParseFrame(*buffer, &tag, &payload)) {
          case Parse::kNeedMore:
            return;
          case Parse::kBad:
            buffer->clear();
            socket->abort();
            return;
          case Parse::kComplete:
            break;
        }
        buffer->clear();
        // One frame per connection: later bytes are not read.
        QObject::disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
        timer->stop();
        // The receipt first, so that the sender stops counting: the open may wait for a question
        // as long as it stays open. A sender that gave up before this has closed its end, and
        // the write finds it gone: its file is not opened, as it said it was not taken.
        socket->write(&kTaken, 1);
        socket->flush();
        if (socket->state() != QLocalSocket::ConnectedState) {
          socket->abort();
          socket->deleteLater();
          return;
        }
        // The client waits as long as the open takes, a message box's loop or a wait for another
        // window's question included. A client that leaves while the handler runs must not
        // have the socket deleted under this call: until the handler has returned, the socket
        // goes only with the reply.
        QObject::disconnect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto replied = std::make_shared<bool>(false);
        const QPointer<QLocalSocket> alive(socket);
        const Reply reply([alive, replied](char answer) {
          if (*replied) return;
          *replied = true;
          if (alive.isNull()) return;
          if (alive->state() == QLocalSocket::ConnectedState) {
            alive->write(&answer, 1);
            alive->flush();
            alive->disconnectFromServer();
          }
          alive->deleteLater();
        });
        if (handler_) {
          handler_(tag, payload, reply);
        } else {
          reply();
        }
        if (*replied || alive.isNull()) return;
        // Answered later: a client that leaves meanwhile takes its socket with it.
        if (alive->state() == QLocalSocket::UnconnectedState) {
          alive->deleteLater();
        } else {
          QObject::connect(alive.data(), &QLocalSocket::disconnected, alive.data(), &QObject::deleteLater);
        }
      });
      timer->start(kReceiveTimeoutMs);
    }
  });
  return true;
}

int SingleInstance::TakenLimitMs() {
  const QByteArray text = qgetenv("VELMIO_HAND_OFF_TAKEN_MS");
  int ms = 0;
  const char* end = text.constData() + text.size();
  const auto [at, error] = std::from_chars(text.constData(), end, ms);
  return error == std::errc() && at == end && ms > 0 ? ms : kTakenMs;
}

namespace {

// The next byte the receiver answers; false once the deadline passed or the connection closed
// with nothing more to read.
bool NextAnswer(QLocalSocket& socket, const QDeadlineTimer& deadline, char* answer) {
  while (socket.bytesAvailable() == 0) {
    if (socket.state() != QLocalSocket::ConnectedState || deadline.hasExpired()) return false;
    const qint64 left = deadline.remainingTime();
    if (!socket.waitForReadyRead(left < 0 ? -1 : int(std::min<qint64>(left, INT_MAX)))) {
      if (socket.bytesAvailable() > 0) break;
      if (socket.state() == QLocalSocket::ConnectedState && !deadline.hasExpired()) continue;
      return false;
    }
  }
  return socket.getChar(answer);
}

}  // namespace

SingleInstance::Handed SingleInstance::Hand(const QString& path, int takenMs, int openMs,
                                            const std::function<void()>& waiting) {
  QLocalSocket socket;
  // A first start holds its lock from its first instant but listens only once its windows are
  // made: a start in between retries its connection for a while instead of losing the file.
  QElapsedTimer clock;
  clock.start();
  const QDeadlineTimer taken(takenMs);
  const int connectMs = std::min(takenMs, kConnectWaitMs);
  for (;;) {
    socket.connectToServer(SocketPath());
    if (socket.waitForConnected(2000)) break;
    if (clock.elapsed() >= connectMs) return Handed::kNotTaken;
    QThread::msleep(50);
  }
  socket.write(MakeFrame(kTag, PathPayload(path)));
  if (!socket.waitForBytesWritten(std::max(1, int(taken.remainingTime())))) return Handed::kNotTaken;
  char answer = 0;
  if (!NextAnswer(socket, taken, &answer)) return Handed::kNotTaken;
  // A receiver that answers only once does so after the open.
  if (answer == kOpened) return Handed::kOpened;
  if (answer == kEnding) return Handed::kEnding;
  if (answer != kTaken) return Handed::kNotTaken;
  const QDeadlineTimer open(openMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(openMs));
  const auto last = [&socket, &answer](const QDeadlineTimer& deadline, Handed* handed) {
    if (!NextAnswer(socket, deadline, &answer)) {
      *handed = socket.state() == QLocalSocket::ConnectedState ? Handed::kGaveUp : Handed::kLost;
      return socket.state() != QLocalSocket::ConnectedState;
    }
    *handed = answer == kOpened ? Handed::kOpened : answer == kEnding ? Handed::kEnding : Handed::kLost;
    return true;
  };
  Handed handed = Handed::kLost;
  if (waiting) {
    const QDeadlineTimer say(kSayWaitingMs);
    if (last(say < open ? say : open, &handed) || open.hasExpired()) return handed;
    waiting();
  }
  last(open, &handed);
  return handed;
}

SingleInstance::Parse SingleInstance::ParseFrame(const QByteArray& buffer, uint32_t* tag, QByteArray* payload) {
  if (buffer.size() < kHeader) return Parse::kNeedMore;
  const auto* p = reinterpret_cast<const uchar*>(buffer.constData());
  const uint32_t t = qFromLittleEndian<uint32_t>(p);
  const uint32_t length = qFromLittleEndian<uint32_t>(p + 4);
  if (length % 2 != 0 || length > kMaxPayload) return Parse::kBad;
  if (buffer.size() < kHeader + qsizetype(length)) return Parse::kNeedMore;
  if (buffer.size() > kHeader + qsizetype(length)) return Parse::kBad;
  *tag = t;
  *payload = buffer.mid(kHeader, qsizetype(length));
  return Parse::kComplete;
}

QByteArray SingleInstance::MakeFrame(uint32_t tag, const QByteArray& payload) {
  QByteArray frame(kHeader, '\0');
  auto* p = reinterpret_cast<uchar*>(frame.data());
  qToLittleEndian<uint32_t>(tag, p);
  qToLittleEndian<uint32_t>(uint32_t(payload.size()), p + 4);
  frame.append(payload);
  return frame;
}

QByteArray SingleInstance::PathPayload(const QString& path) {
  QByteArray bytes(path.size() * 2, '\0');
  auto* p = reinterpret_cast<uchar*>(bytes.data());
  for (qsizetype i = 0; i < path.size(); i++) qToLittleEndian<uint16_t>(path[i].unicode(), p + 2 * i);
  return bytes;
}

QString SingleInstance::PayloadPath(const QByteArray& payload) {
  const auto* p = reinterpret_cast<const uchar*>(payload.constData());
  QString path;
  for (qsizetype i = 0; i + 1 < payload.size(); i += 2) {
    const uint16_t unit = qFromLittleEndian<uint16_t>(p + i);
    if (unit == 0) break;
    path.append(QChar(unit));
  }
  return path;
}

}  // namespace shim
