// The hand-off channel: the frame's bytes, the frames refused before their payload is read, and a
// sender on another thread reaching a listening first instance: the receipt comes at once, the
// answer after the handler handled the frame, however long past the receipt's limit; a receiver
// that never takes the frame, ends, or dies gives the sender its own result.
#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "qt_app.h"

namespace shim {
namespace {

QByteArray Header(uint32_t tag, uint32_t length) {
  QByteArray h = SingleInstance::MakeFrame(tag, QByteArray());
  h[4] = char(length & 0xFF);
  h[5] = char((length >> 8) & 0xFF);
  h[6] = char((length >> 16) & 0xFF);
  h[7] = char((length >> 24) & 0xFF);
  return h;
}

TEST(SingleInstanceFrame, BytesAndParsing) {
  const QString path = QString::fromStdWString(L"/a/\U0001F600.vlp");
  const QByteArray frame = SingleInstance::MakeFrame(SingleInstance::kTag, SingleInstance::PathPayload(path));
  const QByteArray head = QByteArray::fromHex("0648064812000000");  // tag, 18 bytes: 9 UTF-16 units
  ASSERT_EQ(frame.left(8), head);
  EXPECT_EQ(frame.mid(8, 6), QByteArray::fromHex("2f0061002f00"));
  EXPECT_EQ(frame.size(), 26);
  EXPECT_EQ(frame.mid(14, 4), QByteArray::fromHex("3dd800de"));  // the surrogate pair

  struct Case {
    QByteArray bytes;
    SingleInstance::Parse want;
  };
  const Case cases[] = {
      {frame.left(7), SingleInstance::Parse::kNeedMore},
      {frame.left(25), SingleInstance::Parse::kNeedMore},
      {frame, SingleInstance::Parse::kComplete},
      {frame + "x", SingleInstance::Parse::kBad},
      {Header(SingleInstance::kTag, 3), SingleInstance::Parse::kBad},           // odd length
      {Header(SingleInstance::kTag, 40 * 1024), SingleInstance::Parse::kBad},   // refused from the header
      {Header(SingleInstance::kTag, 32768), SingleInstance::Parse::kNeedMore},  // the largest allowed
      {Header(SingleInstance::kTag, 0), SingleInstance::Parse::kComplete},
      {Header(0x12345678, 4) + "abcd", SingleInstance::Parse::kComplete},  // the tag is the receiver's
  };
  for (const Case& c : cases) {
    uint32_t tag = 0;
    QByteArray payload;
    EXPECT_EQ(SingleInstance::ParseFrame(c.bytes, &tag, &payload), c.want) << c.bytes.toHex().toStdString();
  }
  uint32_t tag = 0;
  QByteArray payload;
  ASSERT_EQ(SingleInstance::ParseFrame(frame, &tag, &payload), SingleInstance::Parse::kComplete);
  EXPECT_EQ(tag, SingleInstance::kTag);
  EXPECT_EQ(SingleInstance::PayloadPath(payload), path);
  // A NUL inside cuts the path.
  EXPECT_EQ(SingleInstance::PayloadPath(SingleInstance::PathPayload(QStringLiteral("ab")) + QByteArray(2, '\0') +
                                        SingleInstance::PathPayload(QStringLiteral("cd"))),
            QStringLiteral("ab"));
}

class SingleInstanceChannel : public ::testing::Test {
 protected:
  void SetUp() override {
    velmio::TestApp();
    ASSERT_TRUE(dir_.isValid());
    saved_ = qgetenv("XDG_RUNTIME_DIR");
    QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", dir_.path().toUtf8());
  }
  void TearDown() override { qputenv("XDG_RUNTIME_DIR", saved_); }

  // Runs the event loop until the sender thread has finished.
  template <class F>
  void FromThread(F&& send) {
    std::atomic<bool> done{false};
    std::thread t([&] {
      send();
      done = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    t.join();
  }

  QTemporaryDir dir_;
  QByteArray saved_;
};

TEST_F(SingleInstanceChannel, FirstHoldsTheLockAndReceivesFrames) {
  SingleInstance first;
  ASSERT_TRUE(first.TryFirst());
  SingleInstance second;
  EXPECT_FALSE(second.TryFirst());
  std::vector<std::pair<uint32_t, QString>> got;
  ASSERT_TRUE(first.Listen([&got](uint32_t tag, const QByteArray& payload) {
    got.emplace_back(tag, SingleInstance::PayloadPath(payload));
  }));

  const QString path = QString::fromStdWString(L"/x/\U0001F600 y.vlp");
  bool sent = false, raised = false;
  FromThread([&] {
    sent = SingleInstance::Send(path, 10000);
    raised = SingleInstance::Send(QString(), 10000);
  });
  EXPECT_TRUE(sent);
  EXPECT_TRUE(raised);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].first, SingleInstance::kTag);
  EXPECT_EQ(got[0].second, path);
  EXPECT_EQ(got[1].second, QString());

  // Refused frames reach no handler and get no acknowledgement.
  const QByteArray bad[] = {Header(SingleInstance::kTag, 5) + "abcde", Header(SingleInstance::kTag, 40 * 1024),
                            SingleInstance::MakeFrame(SingleInstance::kTag, QByteArray(4, 'a')) + "zz"};
  for (const QByteArray& bytes : bad) {
    bool acked = true;
    FromThread([&] {
      QLocalSocket socket;
      socket.connectToServer(SingleInstance::SocketPath());
      if (!socket.waitForConnected(5000)) return;
      socket.write(bytes);
      if (bytes.size() > 8) socket.write(QByteArray(40 * 1024, 'a'));
      socket.waitForBytesWritten(5000);
      acked = socket.waitForReadyRead(3000) && socket.read(1).size() == 1;
    });
    EXPECT_FALSE(acked) << bytes.left(8).toHex().toStdString();
  }
  EXPECT_EQ(got.size(), 2u);
}

TEST(SingleInstanceDisplay, TagOfTheDisplay) {
  struct Case {
    QString x11, wayland, want;
  };
  const Case cases[] = {
      {":0", "", "0"},
      {":0.1", "", "0"},  // another screen of the same display
      {":12", "wayland-0", "12"},
      {"host.example:3.0", "", "host.example_3"},
      {"/tmp/launch-x/org.xquartz:0", "", "_tmp_launch-x_org.xquartz_0"},
      {"", "wayland-1", "wayland-1"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SingleInstance::DisplayTag(c.x11, c.wayland), c.want) << c.x11.toStdString();
  }
}

// Starts on two displays hold two locks and listen on two sockets: each hands-off reaches the
// program of its own display only.
TEST_F(SingleInstanceChannel, EachDisplayHasItsOwnFirst) {
  const QByteArray savedDisplay = qgetenv("DISPLAY");
  const auto on = [](const char* display) { qputenv("DISPLAY", display); };
  on(":71");
  SingleInstance first71;
  ASSERT_TRUE(first71.TryFirst());
  std::vector<QString> got71, got72;
  ASSERT_TRUE(first71.Listen([&](uint32_t, const QByteArray& p) { got71.push_back(SingleInstance::PayloadPath(p)); }));
  const QString socket71 = SingleInstance::SocketPath();
  on(":72");
  EXPECT_NE(SingleInstance::SocketPath(), socket71);
  SingleInstance first72;
  ASSERT_TRUE(first72.TryFirst()) << "another display's lock does not count";
  ASSERT_TRUE(first72.Listen([&](uint32_t, const QByteArray& p) { got72.push_back(SingleInstance::PayloadPath(p)); }));
  on(":71.1");
  SingleInstance later71;
  EXPECT_FALSE(later71.TryFirst()) << "another screen of the same display";
  bool sent = false;
  FromThread([&] { sent = SingleInstance::Send(QStringLiteral("/a.vlp"), 10000); });
  EXPECT_TRUE(sent);
  on(":72");
  FromThread([&] { sent = SingleInstance::Send(QStringLiteral("/b.vlp"), 10000); });
  EXPECT_TRUE(sent);
  EXPECT_EQ(got71, std::vector<QString>{QStringLiteral("/a.vlp")});
  EXPECT_EQ(got72, std::vector<QString>{QStringLiteral("/b.vlp")});
  if (savedDisplay.isNull()) {
    qunsetenv("DISPLAY");
  } else {
    qputenv("DISPLAY", savedDisplay);
  }
}

// A start while the first is still making its windows (its lock held, its socket not open yet)
// waits for the socket instead of losing its file.
TEST_F(SingleInstanceChannel, AStartBeforeTheFirstListensWaitsForIt) {
  SingleInstance first;
  ASSERT_TRUE(first.TryFirst());
  std::vector<QString> got;
  std::atomic<bool> sent{false}, done{false};
  std::thread t([&] {
    sent = SingleInstance::Send(QStringLiteral("/early.vlp"), 10000);
    done = true;
  });
  QThread::msleep(400);
  ASSERT_TRUE(first.Listen([&got](uint32_t, const QByteArray& p) { got.push_back(SingleInstance::PayloadPath(p)); }));
  QElapsedTimer clock;
  clock.start();
  while (!done && clock.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  t.join();
  EXPECT_TRUE(sent);
  EXPECT_EQ(got, std::vector<QString>{QStringLiteral("/early.vlp")});
}

// A handler that runs a loop of its own (a dialog the file opens) while the sender gives up and
// closes its end: the socket is not deleted under the handler, and the answer goes nowhere.
TEST_F(SingleInstanceChannel, ASenderThatGivesUpDuringTheHandlerIsLetGo) {
  SingleInstance first;
  ASSERT_TRUE(first.TryFirst());
  int handled = 0;
  ASSERT_TRUE(first.Listen([&handled](uint32_t, const QByteArray&) {
    ++handled;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 600) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }));
  SingleInstance::Handed handed = SingleInstance::Handed::kOpened;
  FromThread([&] { handed = SingleInstance::Hand(QStringLiteral("/dialog.bs"), 10000, 200); });
  EXPECT_EQ(handed, SingleInstance::Handed::kGaveUp);
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(handled, 1);
  // The channel still takes the next start.
  bool sent = false;
  FromThread([&] { sent = SingleInstance::Send(QStringLiteral("/next.vlp"), 10000); });
  EXPECT_TRUE(sent);
  EXPECT_EQ(handled, 2);
}

// What the sender makes of each way a receiver can answer. The receipt's limit is short; the
// handler answers well after it, and the sender still hears the answer.
TEST_F(SingleInstanceChannel, TheSenderWaitsPastTheReceiptsLimitForTheAnswer) {
  constexpr int kLimitMs = 300;
  struct Case {
    const char* what;
    // Answers the frame (or not); runs on the receiver's thread with the reply.
    std::function<void(const SingleInstance::Reply&)> answer;
    SingleInstance::Handed want;
    bool saysItWaits;  // the answer comes after kSayWaitingMs
  };
  const auto after = [](int ms, std::function<void()> f) {
    QTimer::singleShot(ms, qApp, std::move(f));
  };
  const Case cases[] = {
      {"opened at once", [](const SingleInstance::Reply& reply) { reply(); }, SingleInstance::Handed::kOpened, false},
      {"opened after four limits",
       [&after](const SingleInstance::Reply& reply) { after(4 * kLimitMs, [reply] { reply(); }); },
       SingleInstance::Handed::kOpened, true},
      {"ending after four limits",
       [&after](const SingleInstance::Reply& reply) { after(4 * kLimitMs, [reply] { reply.Ending(); }); },
       SingleInstance::Handed::kEnding, true},
      // Only the first answer counts.
      {"ending, then opened",
       [](const SingleInstance::Reply& reply) {
         reply.Ending();
         reply();
       },
       SingleInstance::Handed::kEnding, false},
  };
  static_assert(4 * kLimitMs > SingleInstance::kSayWaitingMs);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SingleInstance first;
    ASSERT_TRUE(first.TryFirst());
    int handled = 0;
    ASSERT_TRUE(first.Listen([&](uint32_t, const QByteArray&, const SingleInstance::Reply& reply) {
      ++handled;
      c.answer(reply);
    }));
    SingleInstance::Handed handed = SingleInstance::Handed::kNotTaken;
    std::atomic<int> said{0};
    FromThread([&] { handed = SingleInstance::Hand(QStringLiteral("/a.vlp"), kLimitMs, -1, [&said] { ++said; }); });
    EXPECT_EQ(handed, c.want);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(said, c.saysItWaits ? 1 : 0);
  }
}

// Receivers that are not this program's channel: a listener that never answers (the program's
// thread stuck), one that answers once after the open (as older starts did), one that takes the
// file and then dies, and one that answers a byte it does not know.
TEST_F(SingleInstanceChannel, OtherReceiversAnswers) {
  constexpr int kLimitMs = 400;
  struct Case {
    const char* what;
    QByteArray bytes;  // what the receiver writes once it has read the frame
    int delayMs;       // after this long
    bool close;        // then closes the connection
    SingleInstance::Handed want;
  };
  const Case cases[] = {
      {"silent", QByteArray(), 0, false, SingleInstance::Handed::kNotTaken},
      {"closes at once", QByteArray(), 0, true, SingleInstance::Handed::kNotTaken},
      {"one answer after the open", QByteArray(1, SingleInstance::kOpened), 100, true,
       SingleInstance::Handed::kOpened},
      {"one answer past the limit", QByteArray(1, SingleInstance::kOpened), 3 * kLimitMs, true,
       SingleInstance::Handed::kNotTaken},
      {"taken, then dies", QByteArray(1, SingleInstance::kTaken), 0, true, SingleInstance::Handed::kLost},
      {"taken, opened much later", QByteArray(1, SingleInstance::kTaken), 0, false, SingleInstance::Handed::kOpened},
      {"an unknown byte", QByteArray(1, '\x7f'), 0, true, SingleInstance::Handed::kNotTaken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SingleInstance first;
    ASSERT_TRUE(first.TryFirst());
    QLocalServer server;
    QLocalServer::removeServer(SingleInstance::SocketPath());
    ASSERT_TRUE(server.listen(SingleInstance::SocketPath()));
    QPointer<QLocalSocket> peer;
    bool read = false;
    QObject::connect(&server, &QLocalServer::newConnection, [&] {
      peer = server.nextPendingConnection();
      QObject::connect(peer.data(), &QLocalSocket::readyRead, [&] {
        peer->readAll();
        if (read) return;
        read = true;
        QTimer::singleShot(c.delayMs, &server, [&] {
          if (peer.isNull()) return;
          if (!c.bytes.isEmpty()) peer->write(c.bytes);
          peer->flush();
          if (c.close) {
            peer->disconnectFromServer();
          } else if (!c.bytes.isEmpty()) {
            // The open takes four limits more, then is answered.
            QTimer::singleShot(4 * kLimitMs, &server, [&] {
              if (peer.isNull()) return;
              peer->write(QByteArray(1, SingleInstance::kOpened));
              peer->flush();
              peer->disconnectFromServer();
            });
          }
        });
      });
    });
    SingleInstance::Handed handed = SingleInstance::Handed::kOpened;
    QElapsedTimer clock;
    clock.start();
    FromThread([&] { handed = SingleInstance::Hand(QStringLiteral("/b.vlp"), kLimitMs); });
    EXPECT_EQ(handed, c.want);
    if (c.want == SingleInstance::Handed::kNotTaken && c.bytes.isEmpty() && !c.close) {
      EXPECT_GE(clock.elapsed(), kLimitMs) << "gave up before its limit";
    }
  }
}

// A start that gave up before the program took its frame (the program's thread was busy past
// the limit) has said the file was not taken: the frame read afterwards is not handled.
TEST_F(SingleInstanceChannel, AFrameWhoseSenderLeftBeforeItWasTakenIsDropped) {
  SingleInstance first;
  ASSERT_TRUE(first.TryFirst());
  std::vector<QString> got;
  ASSERT_TRUE(first.Listen([&got](uint32_t, const QByteArray& p) { got.push_back(SingleInstance::PayloadPath(p)); }));
  {
    // Connected and written while this thread handles no events, then closed.
    QLocalSocket socket;
    socket.connectToServer(SingleInstance::SocketPath());
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write(SingleInstance::MakeFrame(SingleInstance::kTag, SingleInstance::PathPayload("/gone.vlp")));
    ASSERT_TRUE(socket.waitForBytesWritten(5000));
    socket.abort();
  }
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(got.empty()) << got.front().toStdString();
  bool sent = false;
  FromThread([&] { sent = SingleInstance::Send(QStringLiteral("/next.vlp"), 10000); });
  EXPECT_TRUE(sent);
  EXPECT_EQ(got, std::vector<QString>{QStringLiteral("/next.vlp")});
}

TEST_F(SingleInstanceChannel, TheReceiptsLimitFromTheEnvironment) {
  const QByteArray saved = qgetenv("VELMIO_HAND_OFF_TAKEN_MS");
  const struct {
    const char* value;  // nullptr: unset
    int want;
  } cases[] = {
      {nullptr, SingleInstance::kTakenMs}, {"1500", 1500}, {"0", SingleInstance::kTakenMs},
      {"-5", SingleInstance::kTakenMs},    {"15x", SingleInstance::kTakenMs}, {"", SingleInstance::kTakenMs},
      {"99999999999", SingleInstance::kTakenMs},
  };
  for (const auto& c : cases) {
    if (c.value == nullptr) {
      qunsetenv("VELMIO_HAND_OFF_TAKEN_MS");
    } else {
      qputenv("VELMIO_HAND_OFF_TAKEN_MS", c.value);
    }
    EXPECT_EQ(SingleInstance::TakenLimitMs(), c.want) << (c.value ? c.value : "unset");
  }
  if (saved.isNull()) {
    qunsetenv("VELMIO_HAND_OFF_TAKEN_MS");
  } else {
    qputenv("VELMIO_HAND_OFF_TAKEN_MS", saved);
  }
  EXPECT_EQ(SingleInstance::kTakenMs, 60000) << "the default limit stays a minute";
}

TEST_F(SingleInstanceChannel, NoFirstInstanceAnswers) {
  SingleInstance::Handed handed = SingleInstance::Handed::kOpened;
  FromThread([&] { handed = SingleInstance::Hand(QStringLiteral("/a"), 1000); });
  EXPECT_EQ(handed, SingleInstance::Handed::kNotTaken);
}

}  // namespace
}  // namespace shim
