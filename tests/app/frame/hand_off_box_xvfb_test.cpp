// A second start while the running program shows a box, on a real X server with no window
// manager and under twm, keys sent through the server (xdotool, XTest): the real program starts
// with a damaged PSD file and shows its box; a second start hands over another damaged file and
// a third start without a file asks only to come forward. The handed file waits, its start waits
// for its answer, and the box stays above the frame in the server's stacking with the keyboard;
// after OK the boxes of the second file show in turn, each above the frame, and once the last is
// answered the second start ends and a key typed reaches the frame (Tab hides the tool windows).
// Each round runs in a child under xvfb-run, one X server a round.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <string>

#include "tests/app/mdi_child_fixture.h"
#include "tests/app/program_environment.h"
#include "tests/app/x_windows.h"
#include "tests/app/xvfb_twm.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

#ifdef VELMIO_APP_EXE

bool HandBoxHaveTools(bool twm) {
  namespace deps = velmio::testing_deps;
  return HaveXTestServerTools(twm) && deps::Have("x11-utils", deps::HaveProgram("xwininfo"));
}

bool HandBoxUnderXvfb(const char* marker) {
  QProcessEnvironment extra;
  extra.insert("QT_QPA_PLATFORM", "offscreen");
  extra.insert("ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") + ":detect_leaks=0");
  return InChild(marker, extra, QStandardPaths::findExecutable("xvfb-run"), {"-a", "-s", "-screen 0 1280x900x24"});
}

// The program's box on screen: titled with the program's name alone (the frame's title says
// more once it is set up); empty when none shows.
QString HandBoxBox(const QString& frame) {
  for (const QString& id : XShownNamed("velmio+"))
    if (id != frame) return id;
  return QString();
}

// What is wrong with the box against the frame now; empty when it shows above the frame.
QString HandBoxFault(const QString& frame, const QString& box) {
  if (!XViewable(box)) return "the box " + box + " is not shown";
  const QStringList stack = XStack();
  const qsizetype boxAt = stack.indexOf(XTopOf(box)), frameAt = stack.indexOf(XTopOf(frame));
  if (boxAt < 0 || frameAt < 0 || boxAt > frameAt) return "the box " + box + " is under the frame " + frame;
  return QString();
}

// Reads the box against the frame, and `also`, again and again for ms; the first fault found.
QString HandBoxHolds(const QString& frame, const QString& box, int ms, const std::function<QString()>& also) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    QString fault = HandBoxFault(frame, box);
    if (fault.isEmpty() && also) fault = also();
    if (!fault.isEmpty()) return fault;
    QTest::qWait(50);
  }
  return QString();
}

QString HandBoxRead(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Types keys through the server. Under twm the keyboard follows the pointer, so the pointer is
// put inside the window first; without a manager the keys go where the program put the focus.
void HandBoxType(const QString& over, const QString& keys) {
  XToolOutput("xdotool", {"mousemove", "--window", QString::number(over.toULongLong(nullptr, 16)), "30", "30"});
  QTest::qWait(100);
  XToolOutput("xdotool", {"key", keys});
}

void HandBoxEnd(QProcess& p) {
  if (p.state() == QProcess::NotRunning) return;
  p.terminate();
  if (!p.waitForFinished(20000)) {
    p.kill();
    p.waitForFinished(10000);
  }
}

void HandBoxRound(bool twm) {
  XvfbTwm manager;
  if (twm) {
    ASSERT_TRUE(manager.Start()) << "twm did not start";
  }
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString root = dir.path();
  QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QProcessEnvironment env = ProgramEnvironment(root);
  env.insert("LANG", "C.UTF-8");
  const QString first = root + "/first.psd", second = root + "/second.psd", log = root + "/opened.txt";
  for (const QString& path : {first, second}) {
    QFile bad(path);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray("8BPS\0\1", 6) + QByteArray(20, 'x'));
  }

  QProcess program;
  program.setProcessEnvironment(env);
  program.setProcessChannelMode(QProcess::ForwardedChannels);
  program.start(QStringLiteral(VELMIO_APP_EXE), {first});
  ASSERT_TRUE(program.waitForStarted(10000));
  QString frame, box;
  ASSERT_TRUE(WaitUntil([&] {
    if (frame.isEmpty()) {
      const QStringList frames = XShownNamed("velmio+ (64bit)");
      if (!frames.isEmpty()) frame = frames.first();
    }
    if (!frame.isEmpty()) box = HandBoxBox(frame);
    return !box.isEmpty();
  }, 30000)) << "the first file's box never showed";
  const QString opensFirst = first + "\n";
  EXPECT_EQ(HandBoxRead(log), opensFirst);

  // The second file comes while the box is open: it waits, and so does its start.
  QProcess handing;
  handing.setProcessEnvironment(env);
  handing.setProcessChannelMode(QProcess::ForwardedChannels);
  handing.start(QStringLiteral(VELMIO_APP_EXE), {second});
  ASSERT_TRUE(handing.waitForStarted(10000));
  const auto waits = [&] {
    if (HandBoxRead(log) != opensFirst) return QString("the handed file opened under the open box");
    if (handing.state() == QProcess::NotRunning) return QString("the second start ended before its file opened");
    return QString();
  };
  EXPECT_EQ(HandBoxHolds(frame, box, 2500, waits).toStdString(), "");
  // A start without a file only asks to come forward: it ends at once, the box stays on top.
  QProcess comeForward;
  comeForward.setProcessEnvironment(env);
  comeForward.setProcessChannelMode(QProcess::ForwardedChannels);
  comeForward.start(QStringLiteral(VELMIO_APP_EXE), {});
  ASSERT_TRUE(comeForward.waitForFinished(30000));
  EXPECT_EQ(comeForward.exitCode(), 0);
  EXPECT_EQ(HandBoxHolds(frame, box, 1500, waits).toStdString(), "");

  // OK on each box in turn (a damaged file may say more than one thing), until the second start
  // has its answer. Each box is above the frame while it is open and takes the Return.
  bool secondAsked = false;
  for (int answered = 0; answered < 8 && handing.state() != QProcess::NotRunning; ++answered) {
    SCOPED_TRACE(answered);
    const bool ofSecond = HandBoxRead(log) == opensFirst + second + "\n";
    EXPECT_TRUE(ofSecond || HandBoxRead(log) == opensFirst) << HandBoxRead(log).toStdString();
    EXPECT_TRUE(ofSecond || !secondAsked) << "a box of the first file after the second's";
    secondAsked = secondAsked || ofSecond;
    EXPECT_EQ(HandBoxHolds(frame, box, 600, {}).toStdString(), "");
    HandBoxType(box, "Return");
    const QString answeredBox = box;
    ASSERT_TRUE(WaitUntil([&] { return !XViewable(answeredBox); }, 10000)) << "the box did not take the Return";
    // The next box, or the second start's answer.
    box.clear();
    WaitUntil([&] {
      box = HandBoxBox(frame);
      return !box.isEmpty() || handing.state() == QProcess::NotRunning;
    }, 20000);
    if (box.isEmpty()) break;
  }
  ASSERT_TRUE(handing.state() == QProcess::NotRunning || handing.waitForFinished(10000))
      << "the second start got no answer";
  EXPECT_EQ(handing.exitCode(), 0);
  EXPECT_TRUE(secondAsked) << "the second file never showed its box";
  EXPECT_EQ(HandBoxRead(log), opensFirst + second + "\n");
  EXPECT_EQ(HandBoxBox(frame).toStdString(), "") << "a box is still open";

  // The keys reach the frame: its Tab hides the tool windows.
  const QStringList tools = XShownNamed("Tools");
  ASSERT_EQ(tools.size(), 1);
  HandBoxType(frame, "Tab");
  EXPECT_TRUE(WaitUntil([&tools] { return !XViewable(tools.first()); }, 10000))
      << "the Tab typed after the boxes did not reach the frame";
  HandBoxEnd(program);
}

TEST(HandOffBoxXvfb, AHandedFileWaitsForTheOpenBoxWithoutAWindowManager) {
  velmio_test::FrameApp();
  if (!HandBoxHaveTools(false)) return;
  if (!HandBoxUnderXvfb("VELMIO_HAND_BOX_BARE_CHILD")) return;
  HandBoxRound(false);
}

TEST(HandOffBoxXvfb, AHandedFileWaitsForTheOpenBoxUnderTwm) {
  velmio_test::FrameApp();
  if (!HandBoxHaveTools(true)) return;
  if (!HandBoxUnderXvfb("VELMIO_HAND_BOX_TWM_CHILD")) return;
  HandBoxRound(true);
}

#endif

}  // namespace
}  // namespace app_test
