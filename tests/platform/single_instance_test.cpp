// The hand-off channel: the frame's bytes, the frames refused before their payload is read, and a
// sender on another thread reaching a listening first instance (the acknowledgement comes after
// the handler returned).
#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <thread>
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
  bool sent = true;
  FromThread([&] { sent = SingleInstance::Send(QStringLiteral("/dialog.bs"), 200); });
  EXPECT_FALSE(sent);
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(handled, 1);
  // The channel still takes the next start.
  FromThread([&] { sent = SingleInstance::Send(QStringLiteral("/next.vlp"), 10000); });
  EXPECT_TRUE(sent);
  EXPECT_EQ(handled, 2);
}

TEST_F(SingleInstanceChannel, NoFirstInstanceAnswers) {
  bool sent = true;
  FromThread([&] { sent = SingleInstance::Send(QStringLiteral("/a"), 1000); });
  EXPECT_FALSE(sent);
}

}  // namespace
}  // namespace shim
