// Two real program processes sharing one user's folders: a later start hands its file to the
// running one (a relative path arrives absolute) and ends with 0; a start without a file only
// brings the first forward; frames with another tag, an odd length or 40 KiB open nothing; and
// once the first is killed the next start is the first.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include "dizov/engine/engine.h"
#include "dizov/file/vli_pack.h"
#include "dizov/file/vli_save_info.h"
#include "dizov/input/corvan_manager.h"
#include "tests/app/frame_fixture.h"
#include "platform/single_instance.h"

#ifdef VELMIO_APP_EXE

namespace velmio_test {
namespace {

class TwoProcesses : public ::testing::Test {
 protected:
  void SetUp() override {
    FrameApp();
    ASSERT_TRUE(dir_.isValid());
    root_ = dir_.path();
    QFile::setPermissions(root_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    log_ = root_ + "/opened.txt";
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("XDG_CONFIG_HOME", root_ + "/config");
    env_.insert("XDG_STATE_HOME", root_ + "/state");
    env_.insert("XDG_RUNTIME_DIR", root_);
    env_.insert("QT_QPA_PLATFORM", "offscreen");
    env_.insert("VELMIO_OPEN_LOG", log_);
    // The program is killed at the end: a leak report then says nothing.
    env_.insert("ASAN_OPTIONS", "detect_leaks=0");
    savedRuntime_ = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", root_.toUtf8());
  }
  void TearDown() override {
    for (QProcess* p : running_) {
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(10000);
      }
      delete p;
    }
    qputenv("XDG_RUNTIME_DIR", savedRuntime_);
  }

  QProcess* Start(const QStringList& args, const QString& folder = QString()) {
    auto* p = new QProcess;
    running_.push_back(p);
    p->setProcessEnvironment(env_);
    p->setProgram(QStringLiteral(VELMIO_APP_EXE));
    p->setArguments(args);
    p->setWorkingDirectory(folder.isEmpty() ? root_ : folder);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start();
    EXPECT_TRUE(p->waitForStarted(10000));
    return p;
  }

  // Waits until the first instance listens (the sanitizer build starts slowly).
  bool WaitListening() {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
      QLocalSocket probe;
      probe.connectToServer(shim::SingleInstance::SocketPath());
      if (probe.waitForConnected(200)) {
        probe.abort();
        return true;
      }
      QThread::msleep(100);
    }
    return false;
  }

  QString Log() const {
    QFile f(log_);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  // Sends raw bytes as a later start would and says whether the last answer before the
  // connection closed says the frame was handled (the receipt comes first).
  static bool SendRaw(const QByteArray& bytes) {
    QLocalSocket socket;
    socket.connectToServer(shim::SingleInstance::SocketPath());
    if (!socket.waitForConnected(5000)) return false;
    socket.write(bytes);
    socket.waitForBytesWritten(5000);
    QByteArray answers;
    while (socket.waitForReadyRead(3000)) answers += socket.readAll();
    answers += socket.readAll();
    return answers.endsWith(shim::SingleInstance::kOpened);
  }

  QTemporaryDir dir_;
  QString root_, log_;
  QProcessEnvironment env_;
  QByteArray savedRuntime_;
  std::vector<QProcess*> running_;
};

TEST_F(TwoProcesses, HandOffRaiseRefusalsAndTakeOver) {
  QProcess* first = Start({});
  ASSERT_TRUE(WaitListening());

  // A relative path from another folder arrives absolute.
  const QString other = root_ + QString::fromStdWString(L"/other \U0001F600");
  ASSERT_TRUE(QDir().mkpath(other + "/sub"));
  QProcess* second = Start({"sub/../sub/pic.vlp"}, other);
  ASSERT_TRUE(second->waitForFinished(30000));
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_EQ(Log(), other + "/sub/pic.vlp\n");

  // No argument: nothing is opened, the start still ends with 0.
  QProcess* third = Start({});
  ASSERT_TRUE(third->waitForFinished(30000));
  EXPECT_EQ(third->exitCode(), 0);
  EXPECT_EQ(Log(), other + "/sub/pic.vlp\n");

  // Frames the first refuses or ignores.
  const QByteArray path = shim::SingleInstance::PathPayload(QStringLiteral("/x.vlp"));
  QByteArray odd = shim::SingleInstance::MakeFrame(shim::SingleInstance::kTag, path + "z");
  QByteArray huge = shim::SingleInstance::MakeFrame(shim::SingleInstance::kTag, QByteArray(40 * 1024, 'a'));
  EXPECT_FALSE(SendRaw(odd));
  EXPECT_FALSE(SendRaw(huge));
  // Another tag is read and acknowledged but opens nothing.
  SendRaw(shim::SingleInstance::MakeFrame(0x48064807, path));
  EXPECT_EQ(Log(), other + "/sub/pic.vlp\n");
  // The first still answers a proper frame.
  EXPECT_TRUE(SendRaw(shim::SingleInstance::MakeFrame(shim::SingleInstance::kTag, path)));
  EXPECT_EQ(Log(), other + "/sub/pic.vlp\n/x.vlp\n");

  // Killed without a chance to clean up: the next start is the first, and opens its own file at
  // its first activation.
  ::kill(pid_t(first->processId()), SIGKILL);
  ASSERT_TRUE(first->waitForFinished(10000));
  QFile::remove(log_);
  const QString file = root_ + "/next.vlp";
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QProcess* next = Start({"next.vlp"});
  ASSERT_TRUE(WaitListening());
  QElapsedTimer clock;
  clock.start();
  while (Log().isEmpty() && clock.elapsed() < 20000) QThread::msleep(100);
  EXPECT_EQ(Log(), file + "\n");
  EXPECT_EQ(next->state(), QProcess::Running);
}

// A start on another display is a first start of its own there; a later start on the first's
// display still hands its file over.
TEST_F(TwoProcesses, AnotherDisplayStartsItsOwnProgram) {
  const QByteArray savedDisplay = qgetenv("DISPLAY");
  const auto onDisplay = [this](const char* display) {
    env_.insert("DISPLAY", display);
    qputenv("DISPLAY", display);
  };
  onDisplay(":81");
  QProcess* first = Start({});
  ASSERT_TRUE(WaitListening());
  onDisplay(":82");
  QProcess* other = Start({QStringLiteral("other.vlp")});
  ASSERT_TRUE(WaitListening()) << "the start on another display listens on its own channel";
  EXPECT_FALSE(other->waitForFinished(500));
  EXPECT_EQ(other->state(), QProcess::Running);
  EXPECT_EQ(first->state(), QProcess::Running);
  onDisplay(":81.0");
  QProcess* later = Start({QStringLiteral("later.vlp")});
  ASSERT_TRUE(later->waitForFinished(30000));
  EXPECT_EQ(later->exitCode(), 0);
  EXPECT_TRUE(Log().contains(root_ + "/later.vlp\n")) << Log().toStdString();
  if (savedDisplay.isNull()) {
    qunsetenv("DISPLAY");
  } else {
    qputenv("DISPLAY", savedDisplay);
  }
}

// The file a second start hands over opens a document window in the first (which logs the
// open it made), and the second start ends with 0.
TEST_F(TwoProcesses, TheHandedOverDocumentOpensInTheFirst) {
  const QString file = root_ + QString::fromStdWString(L"/hand \U0001F600.vlp");
  {
    std::unique_ptr<kelm::CDizovEngine> engine(kelm::AM()->CreateCore(200, 100, kelm::LAYER_32BPP, 350));
    ASSERT_NE(engine, nullptr);
    kelm::CVLISaveInfo info;
    ASSERT_TRUE(kelm::CDizovFileVLP::Save(engine.get(), file.toStdWString(), &info)) << info.error;
  }
  QProcess* first = Start({});
  ASSERT_TRUE(WaitListening());
  QProcess* second = Start({file});
  ASSERT_TRUE(second->waitForFinished(30000));
  EXPECT_EQ(second->exitCode(), 0);
  QElapsedTimer clock;
  clock.start();
  while (!Log().contains("opened ") && clock.elapsed() < 20000) QThread::msleep(100);
  EXPECT_EQ(Log(), file + "\nopened " + file + "\n");
  EXPECT_EQ(first->state(), QProcess::Running);
}

}  // namespace
}  // namespace velmio_test

#endif  // VELMIO_APP_EXE
