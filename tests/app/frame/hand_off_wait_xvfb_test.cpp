// What a later start's file does while the running program is busy, on a real X server with keys
// and clicks sent through it (xdotool, XTest), without a window manager, under twm and, where the
// manager lets the case be set up, under openbox. The real program asks about a damaged PSD file
// or runs a bucket fill with its progress window while later starts hand it files:
// - a box left open longer than the limit on the receipt (made short here, as a test may): the
//   later start goes on waiting and ends with 0 once the box is answered, its file open;
// - a hand-off while the frame is above the box and has the keyboard: the box comes forward with
//   the keyboard, and a key typed answers it;
// - a termination request while two files wait: neither opens, and each start ends with 1 saying
//   the running program is ending, in every round; one whose close the user refuses takes files
//   again afterwards;
// - a file handed over during a fill opens after the fill.
// Each case runs in a child under xvfb-run, one X server a case.
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/single_instance.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/app/program_environment.h"
#include "tests/app/x_windows.h"
#include "tests/app/xvfb_openbox.h"
#include "tests/app/xvfb_shot.h"
#include "tests/app/xvfb_twm.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

#ifdef VELMIO_APP_EXE

enum class HandWaitWm { kNone, kTwm, kOpenbox };

// A window's place on the screen, its manager's frame left out.
QRect HandWaitGeometry(const QString& id) {
  const QString info = XToolOutput("xwininfo", {"-id", id});
  const auto value = [&info](const char* key) {
    const qsizetype at = info.indexOf(QLatin1String(key));
    return at < 0 ? 0 : info.mid(at + qsizetype(strlen(key))).section('\n', 0, 0).trimmed().toInt();
  };
  return {value("Absolute upper-left X:"), value("Absolute upper-left Y:"), value("Width:"), value("Height:")};
}

// Whether the first window's top (its manager's frame, if any) is above the second's.
bool HandWaitAbove(const QString& upper, const QString& lower) {
  const QStringList stack = XStack();
  const qsizetype u = stack.indexOf(XTopOf(upper)), l = stack.indexOf(XTopOf(lower));
  return u >= 0 && l >= 0 && u < l;
}

// The window that has the keyboard, as the server says.
QString HandWaitFocus() { return XHex(XToolOutput("xdotool", {"getwindowfocus"}).trimmed().toULongLong()); }

QString HandWaitDecimal(const QString& id) { return QString::number(id.toULongLong(nullptr, 16)); }

QString HandWaitRead(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool HandWaitPng(const QString& path, int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return image.save(path, "PNG");
}

// Two interleaved combs of one-pixel teeth, each a single region: a flood from any pixel runs
// through every tooth of its comb, span by one-pixel span, and takes seconds on a large page.
bool HandWaitCombs(const QString& path, int side) {
  QImage image(side, side, QImage::Format_Mono);
  image.setColorTable({qRgb(0x33, 0x66, 0xCC), qRgb(0x10, 0x20, 0x60)});
  image.fill(0);
  for (int y = 0; y < side; ++y) {
    uchar* row = image.scanLine(y);
    for (int x = 1; x < side; x += 2) {
      // The odd columns and the bottom row are the second comb; the top row joins the first.
      if (y > 0) row[x >> 3] |= uchar(0x80 >> (x & 7));
    }
    if (y == side - 1) std::memset(row, 0xFF, size_t(image.bytesPerLine()));
  }
  return image.save(path, "PNG");
}

class HandOffWaitXvfb : public ::testing::Test {
 protected:
  // True in the child that runs the case on its own X server, its window manager started.
  bool Enter(const char* marker, HandWaitWm wm) {
    velmio_test::FrameApp();
    namespace deps = velmio::testing_deps;
    if (!HaveXTestServerTools(wm == HandWaitWm::kTwm) || !deps::Have("x11-utils", deps::HaveProgram("xwininfo")))
      return false;
    if (wm == HandWaitWm::kOpenbox && !HaveOpenbox()) return false;
    QProcessEnvironment extra;
    extra.insert("QT_QPA_PLATFORM", "offscreen");
    extra.insert("ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") + ":detect_leaks=0");
    if (!InChild(marker, extra, QStandardPaths::findExecutable("xvfb-run"), {"-a", "-s", "-screen 0 1280x900x24"}))
      return false;
    wm_ = wm;
    if (wm == HandWaitWm::kTwm) {
      twm_ = std::make_unique<XvfbTwm>();
      EXPECT_TRUE(twm_->Start()) << "twm did not start";
    } else if (wm == HandWaitWm::kOpenbox) {
      openbox_ = std::make_unique<XvfbOpenbox>();
      EXPECT_TRUE(openbox_->Start()) << "openbox did not start";
    }
    return !HasFailure();
  }

  void TearDown() override {
    for (auto& p : started_) End(*p);
    started_.clear();
  }

  // A folder of the program's own: settings, state, its socket and the log of what it opened.
  bool NewRoot() {
    dirs_.push_back(std::make_unique<QTemporaryDir>());
    if (!dirs_.back()->isValid()) return false;
    root_ = dirs_.back()->path();
    QFile::setPermissions(root_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env_ = ProgramEnvironment(root_);
    env_.insert("LANG", "C.UTF-8");
    log_ = root_ + "/opened.txt";
    return true;
  }

  QString Log() const { return HandWaitRead(log_); }

  QProcess* Run(const QStringList& args, const QProcessEnvironment& env, QProcess::ProcessChannelMode channels) {
    started_.push_back(std::make_unique<QProcess>());
    QProcess* p = started_.back().get();
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(channels);
    p->start(QStringLiteral(VELMIO_APP_EXE), args);
    EXPECT_TRUE(p->waitForStarted(10000));
    return p;
  }

  // A later start handing over the file, its standard error kept.
  QProcess* Later(const QString& file, const QProcessEnvironment& env) {
    return Run({file}, env, QProcess::ForwardedOutputChannel);
  }

  // What the start wrote to its standard error so far.
  QString Said(QProcess* p) {
    QByteArray& kept = said_[p];
    kept += p->readAllStandardError();
    return QString::fromUtf8(kept);
  }

  // The program started with a damaged PSD file, its frame and the box that file shows.
  bool StartWithBox() {
    const QString bad = root_ + "/damaged.psd";
    QFile f(bad);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(QByteArray("8BPS\0\1", 6) + QByteArray(20, 'x'));
    f.close();
    program_ = Run({bad}, env_, QProcess::ForwardedChannels);
    frame_.clear();
    box_.clear();
    const bool shown = WaitUntil([this] {
      if (frame_.isEmpty()) {
        const QStringList frames = XShownNamed("velmio+ (64bit)");
        if (!frames.isEmpty()) frame_ = frames.first();
      }
      if (!frame_.isEmpty()) box_ = Box();
      return !box_.isEmpty();
    }, 30000);
    return shown;
  }

  // The program's box on screen: titled with the program's name alone; empty when none shows.
  QString Box() const {
    for (const QString& id : XShownNamed("velmio+"))
      if (id != frame_) return id;
    return QString();
  }

  // A key on the box (Return), the pointer over it first (under twm the keyboard follows the
  // pointer).
  void Answer(const QString& box, const QString& key = "Return") {
    const QRect r = HandWaitGeometry(box);
    XToolOutput("xdotool", {"mousemove", QString::number(r.center().x()), QString::number(r.center().y())});
    QTest::qWait(100);
    XToolOutput("xdotool", {"key", key});
  }

  // Answers each box that shows until the start has ended; false when a box would not go or the
  // start did not end.
  bool AnswerUntilEnded(QProcess* start) {
    for (int answered = 0; answered < 8; ++answered) {
      QString box;
      if (!WaitUntil([&] {
            box = Box();
            return !box.isEmpty() || start->state() == QProcess::NotRunning;
          }, 30000))
        return false;
      if (box.isEmpty()) return true;
      Answer(box);
      if (!WaitUntil([&box] { return !XViewable(box); }, 10000)) return false;
    }
    return start->state() == QProcess::NotRunning || start->waitForFinished(10000);
  }

  static void End(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    p.kill();
    p.waitForFinished(10000);
  }

  HandWaitWm wm_ = HandWaitWm::kNone;
  std::unique_ptr<XvfbTwm> twm_;
  std::unique_ptr<XvfbOpenbox> openbox_;
  std::vector<std::unique_ptr<QTemporaryDir>> dirs_;
  std::vector<std::unique_ptr<QProcess>> started_;
  QString root_, log_;
  QProcessEnvironment env_;
  QProcess* program_ = nullptr;
  QString frame_, box_;
  std::map<QProcess*, QByteArray> said_;

  void BoxPastTheLimit();
  void BoxComesForward();
  void EndWhileFilesWait();
  void HandedDuringAFill();
  void RefusedEnd();
};

// Longer than the limit on the receipt, the box stays open while a later start waits: the start
// was told its file is taken, so it waits on, and ends with 0 once the box is answered and the
// file opened.
void HandOffWaitXvfb::BoxPastTheLimit() {
  constexpr int kLimitMs = 1500;
  ASSERT_TRUE(NewRoot());
  ASSERT_TRUE(StartWithBox()) << "the damaged file's box never showed";
  const QString file = root_ + "/handed.png";
  ASSERT_TRUE(HandWaitPng(file, 64, 48, qRgb(200, 30, 30)));
  QProcessEnvironment env = env_;
  env.insert("VELMIO_HAND_OFF_TAKEN_MS", QString::number(kLimitMs));
  QElapsedTimer clock;
  clock.start();
  QProcess* later = Later(file, env);
  const QString before = Log();
  // Three limits and more, the box open: the start waits and its file does not open.
  const bool held = WaitUntil([&] {
    return later->state() == QProcess::NotRunning || Log() != before || clock.elapsed() > 3 * kLimitMs + 500;
  }, 30000);
  ASSERT_TRUE(held);
  ASSERT_EQ(later->state(), QProcess::Running)
      << "the later start ended while the box was open: " << Said(later).toStdString();
  EXPECT_EQ(Log(), before) << "the file opened under the box";
  EXPECT_TRUE(Said(later).contains("waiting")) << Said(later).toStdString();
  ASSERT_TRUE(AnswerUntilEnded(later)) << "the boxes were not answered, or the later start did not end";
  EXPECT_EQ(later->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(later->exitCode(), 0) << Said(later).toStdString();
  EXPECT_FALSE(Said(later).contains("did not answer")) << Said(later).toStdString();
  EXPECT_TRUE(Log().contains("opened " + file + "\n")) << Log().toStdString();
}

TEST_F(HandOffWaitXvfb, ABoxOpenPastTheLimitWithoutAWindowManager) {
  if (Enter("VELMIO_HAND_WAIT_LIMIT_BARE", HandWaitWm::kNone)) BoxPastTheLimit();
}
TEST_F(HandOffWaitXvfb, ABoxOpenPastTheLimitUnderTwm) {
  if (Enter("VELMIO_HAND_WAIT_LIMIT_TWM", HandWaitWm::kTwm)) BoxPastTheLimit();
}
TEST_F(HandOffWaitXvfb, ABoxOpenPastTheLimitUnderOpenbox) {
  if (Enter("VELMIO_HAND_WAIT_LIMIT_OPENBOX", HandWaitWm::kOpenbox)) BoxPastTheLimit();
}

// The frame raised above the open box and given the keyboard, as a click on it would under a
// manager that lets it: a hand-off then brings the box above the frame with the keyboard, and a
// key typed without moving the pointer answers it. (openbox keeps a box above its frame, so the
// case cannot be set up there.)
void HandOffWaitXvfb::BoxComesForward() {
  ASSERT_TRUE(NewRoot());
  ASSERT_TRUE(StartWithBox()) << "the damaged file's box never showed";
  const QRect frame = HandWaitGeometry(frame_), box = HandWaitGeometry(box_);
  // The pointer on the frame away from the box: under twm the keyboard follows it there, and
  // stays when the box comes above.
  QPoint away = frame.topLeft() + QPoint(40, frame.height() - 40);
  if (box.contains(away)) away = frame.topLeft() + QPoint(frame.width() - 40, frame.height() - 40);
  ASSERT_FALSE(box.contains(away));
  XToolOutput("xdotool", {"mousemove", QString::number(away.x()), QString::number(away.y())});
  XToolOutput("xdotool", {"windowraise", HandWaitDecimal(frame_)});
  XToolOutput("xdotool", {"windowfocus", HandWaitDecimal(frame_)});
  ASSERT_TRUE(WaitUntil([this] { return HandWaitAbove(frame_, box_) && HandWaitFocus() == frame_; }, 10000))
      << "the frame could not be put above the box with the keyboard; focus " << HandWaitFocus().toStdString()
      << ", frame " << frame_.toStdString() << ", box " << box_.toStdString() << ", stack "
      << XStack().join(' ').toStdString() << ", tops " << XTopOf(frame_).toStdString() << ' '
      << XTopOf(box_).toStdString() << ", frame at " << frame.x() << ',' << frame.y() << ' ' << frame.width() << 'x'
      << frame.height() << ", pointer " << XToolOutput("xdotool", {"getmouselocation"}).toStdString();

  const QString file = root_ + "/forward.png";
  ASSERT_TRUE(HandWaitPng(file, 64, 48, qRgb(30, 200, 30)));
  QProcess* later = Later(file, env_);
  EXPECT_TRUE(WaitUntil([this] { return HandWaitAbove(box_, frame_); }, 15000))
      << "the hand-off did not bring the box above the frame";
  // The hand-off's own answer: the box has the keyboard, so a key typed now goes to it.
  ASSERT_TRUE(WaitUntil([&] { return Said(later).contains("waiting"); }, 15000)) << Said(later).toStdString();
  XToolOutput("xdotool", {"key", "Return"});
  EXPECT_TRUE(WaitUntil([this] { return !XViewable(box_); }, 10000))
      << "the key typed after the hand-off did not answer the box; focus " << HandWaitFocus().toStdString();
  ASSERT_TRUE(AnswerUntilEnded(later));
  EXPECT_EQ(later->exitCode(), 0) << Said(later).toStdString();
  EXPECT_TRUE(Log().contains("opened " + file + "\n")) << Log().toStdString();
}

TEST_F(HandOffWaitXvfb, AHandOffBringsTheBoxForwardWithoutAWindowManager) {
  if (Enter("VELMIO_HAND_WAIT_FORWARD_BARE", HandWaitWm::kNone)) BoxComesForward();
}
TEST_F(HandOffWaitXvfb, AHandOffBringsTheBoxForwardUnderTwm) {
  if (Enter("VELMIO_HAND_WAIT_FORWARD_TWM", HandWaitWm::kTwm)) BoxComesForward();
}

// A termination request while two files wait behind the open box: the program ends without
// opening either, and each later start ends with 1 saying the running program is ending. The
// same in every round: the answer must not depend on whether the queue looks again before the
// close.
void HandOffWaitXvfb::EndWhileFilesWait() {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(NewRoot());
    ASSERT_TRUE(StartWithBox()) << "the damaged file's box never showed";
    const QString a = root_ + "/a.png", b = root_ + "/b.png";
    ASSERT_TRUE(HandWaitPng(a, 40, 30, qRgb(10, 10, 200)));
    ASSERT_TRUE(HandWaitPng(b, 40, 30, qRgb(10, 200, 200)));
    QProcess* first = Later(a, env_);
    QProcess* second = Later(b, env_);
    // Both taken, and waiting.
    ASSERT_TRUE(WaitUntil([&] { return Said(first).contains("waiting") && Said(second).contains("waiting"); },
                          30000))
        << Said(first).toStdString() << Said(second).toStdString();
    ASSERT_EQ(::kill(pid_t(program_->processId()), SIGTERM), 0);
    for (QProcess* later : {first, second}) {
      ASSERT_TRUE(later->waitForFinished(30000)) << "a waiting start got no answer";
      EXPECT_EQ(later->exitCode(), 1);
      EXPECT_TRUE(Said(later).contains("the running program is ending")) << Said(later).toStdString();
    }
    EXPECT_TRUE(program_->waitForFinished(30000)) << "the program did not end";
    EXPECT_FALSE(Log().contains(a)) << Log().toStdString();
    EXPECT_FALSE(Log().contains(b)) << Log().toStdString();
  }
}

TEST_F(HandOffWaitXvfb, ATerminationRequestWhileFilesWaitWithoutAWindowManager) {
  if (Enter("VELMIO_HAND_WAIT_END_BARE", HandWaitWm::kNone)) EndWhileFilesWait();
}
TEST_F(HandOffWaitXvfb, ATerminationRequestWhileFilesWaitUnderTwm) {
  if (Enter("VELMIO_HAND_WAIT_END_TWM", HandWaitWm::kTwm)) EndWhileFilesWait();
}
TEST_F(HandOffWaitXvfb, ATerminationRequestWhileFilesWaitUnderOpenbox) {
  if (Enter("VELMIO_HAND_WAIT_END_OPENBOX", HandWaitWm::kOpenbox)) EndWhileFilesWait();
}

// The page on the screen: the tallest block of rows that each hold a run of its blue as wide as
// the rows around them (a title bar is lower, the navigator's picture narrower); the middle of
// the block, or (-1, -1) when none shows.
QPoint HandWaitPage(const QImage& shot) {
  // The combs' colours and their mixes at a small scale; not a window's lighter blue title.
  const auto blue = [](QRgb c) { return qBlue(c) >= 0x50 && qBlue(c) <= 0xD0 && qGreen(c) < 0x70 && qRed(c) < 0x40; };
  struct Block {
    int top = 0, rows = 0, left = 0, width = 0;
  } block, best;
  for (int y = 0; y < shot.height(); ++y) {
    int run = 0, at = 0, widest = 0, widestAt = 0;
    for (int x = 0; x < shot.width(); ++x) {
      run = blue(shot.pixel(x, y)) ? run + 1 : 0;
      if (run == 1) at = x;
      if (run > widest) {
        widest = run;
        widestAt = at;
      }
    }
    if (block.rows > 0 && std::abs(widest - block.width) <= 2 && std::abs(widestAt - block.left) <= 2) {
      ++block.rows;
    } else {
      block = Block{y, 1, widestAt, widest};
    }
    if (block.width >= 300 && block.rows > best.rows) best = block;
  }
  if (best.rows < 200) return {-1, -1};
  return {best.left + best.width / 2, best.top + best.rows / 2};
}

// A file handed over while a bucket fill runs with its progress window: the program takes it at
// once, during the fill, and opens it only after the fill. The test sends the frame itself, so as
// to know when it was taken.
void HandOffWaitXvfb::HandedDuringAFill() {
  ASSERT_TRUE(NewRoot());
  const QString page = root_ + "/combs.png", file = root_ + "/during.png";
  ASSERT_TRUE(HandWaitCombs(page, 12000));
  ASSERT_TRUE(HandWaitPng(file, 64, 48, qRgb(200, 200, 30)));
  program_ = Run({page}, env_, QProcess::ForwardedChannels);
  ASSERT_TRUE(WaitUntil([this, &page] { return Log().contains("opened " + page); }, 60000)) << "the page did not open";
  QStringList progress;
  ASSERT_TRUE(WaitUntil([&progress] { return !(progress = XWindowsNamed("Processing...")).isEmpty(); }, 20000));
  QPoint at(-1, -1);
  XvfbScreenshotWhen("hand_wait_page.png", [&at](const QImage& s) { return (at = HandWaitPage(s)).x() >= 0; });
  ASSERT_GE(at.x(), 0) << "the page never showed";
  const auto shows = [&progress] {
    for (const QString& id : progress)
      if (XViewable(id)) return true;
    return false;
  };
  // The bucket (G), then a click on the page; the pointer stays there. A key or click that came
  // while the program was still setting the tool up is given again.
  bool started = false;
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    XToolOutput("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.3", "key", "g",
                            "sleep", "0.5"});
    XToolOutput("xdotool", {"click", "1"});
    started = WaitUntil(shows, 10000);
  }
  if (!started) {
    XvfbScreenshot("hand_wait_no_fill.png");
    FAIL() << "the fill's progress window never showed (hand_wait_no_fill.png); clicked at " << at.x() << ','
           << at.y();
  }

  qputenv("XDG_RUNTIME_DIR", root_.toUtf8());
  QLocalSocket socket;
  socket.connectToServer(shim::SingleInstance::SocketPath());
  ASSERT_TRUE(socket.waitForConnected(10000));
  socket.write(shim::SingleInstance::MakeFrame(shim::SingleInstance::kTag, shim::SingleInstance::PathPayload(file)));
  ASSERT_TRUE(socket.waitForBytesWritten(10000));
  QByteArray answers;
  ASSERT_TRUE(WaitUntil([&] {
    answers += socket.readAll();
    return !answers.isEmpty() || socket.state() != QLocalSocket::ConnectedState;
  }, 30000));
  ASSERT_TRUE(answers.startsWith(shim::SingleInstance::kTaken)) << answers.toHex().toStdString();
  // Opened at once, inside the fill, the file's open ends the fill's window with it.
  ASSERT_FALSE(answers.contains(shim::SingleInstance::kOpened) || Log().contains("opened " + file))
      << "the file opened during the fill";
  ASSERT_TRUE(shows()) << "the fill's window was gone when the file was taken: the file's open ran inside the fill "
                          "and ended it, or the fill was over (then a larger page is needed)";
  ASSERT_TRUE(WaitUntil([&] {
    answers += socket.readAll();
    return answers.size() > 1 || socket.state() != QLocalSocket::ConnectedState;
  }, 60000));
  answers += socket.readAll();
  const bool stillFilling = shows();
  ASSERT_EQ(answers, QByteArray(1, shim::SingleInstance::kTaken) + shim::SingleInstance::kOpened)
      << answers.toHex().toStdString();
  EXPECT_FALSE(stillFilling) << "the file opened during the fill";
  EXPECT_TRUE(Log().contains("opened " + file + "\n")) << Log().toStdString();
}

TEST_F(HandOffWaitXvfb, AFileHandedOverDuringAFillOpensAfterItWithoutAWindowManager) {
  if (Enter("VELMIO_HAND_WAIT_FILL_BARE", HandWaitWm::kNone)) HandedDuringAFill();
}
TEST_F(HandOffWaitXvfb, AFileHandedOverDuringAFillOpensAfterItUnderTwm) {
  if (Enter("VELMIO_HAND_WAIT_FILL_TWM", HandWaitWm::kTwm)) HandedDuringAFill();
}

// A termination request whose close the user refuses (Cancel at the question about a changed
// document): a file handed over while the question is open is not opened and its start hears the
// program is ending; once the close is refused, the next file opens again.
void HandOffWaitXvfb::RefusedEnd() {
  ASSERT_TRUE(NewRoot());
  const QString page = root_ + "/page.png";
  ASSERT_TRUE(HandWaitPng(page, 480, 320, qRgb(0x33, 0x66, 0xCC)));
  program_ = Run({page}, env_, QProcess::ForwardedChannels);
  ASSERT_TRUE(WaitUntil([this, &page] { return Log().contains("opened " + page); }, 60000)) << "the page did not open";
  QPoint at(-1, -1);
  XvfbScreenshotWhen("hand_wait_refused.png", [&at](const QImage& s) { return (at = HandWaitPage(s)).x() >= 0; });
  ASSERT_GE(at.x(), 0) << "the page never showed";
  // A change to the page: the bucket fills it with black.
  bool changed = false;
  for (int attempt = 0; attempt < 3 && !changed; ++attempt) {
    XToolOutput("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.3", "key", "g",
                            "sleep", "0.5"});
    XToolOutput("xdotool", {"click", "1"});
    const QImage shot = XvfbScreenshotWhen("hand_wait_refused.png", [&at](const QImage& s) {
      return qGray(s.pixel(at)) < 40;
    }, 5000);
    changed = !shot.isNull() && qGray(shot.pixel(at)) < 40;
  }
  ASSERT_TRUE(changed) << "the fill did not change the page";
  // The question is the window titled with the program's name alone.
  frame_ = XShownNamed("velmio+ (64bit)").value(0);
  ASSERT_EQ(::kill(pid_t(program_->processId()), SIGTERM), 0);
  QString question;
  ASSERT_TRUE(WaitUntil([&] { return !(question = Box()).isEmpty(); }, 30000)) << "the close asked nothing";

  const QString during = root_ + "/during.png", after = root_ + "/after.png";
  ASSERT_TRUE(HandWaitPng(during, 40, 30, qRgb(200, 10, 10)));
  ASSERT_TRUE(HandWaitPng(after, 40, 30, qRgb(10, 200, 10)));
  QProcess* early = Later(during, env_);
  ASSERT_TRUE(early->waitForFinished(30000)) << "the start during the close got no answer";
  EXPECT_EQ(early->exitCode(), 1);
  EXPECT_TRUE(Said(early).contains("the running program is ending")) << Said(early).toStdString();
  // Cancel: the program goes on.
  Answer(question, "Escape");
  ASSERT_TRUE(WaitUntil([&question] { return !XViewable(question); }, 10000)) << "the question did not take Esc";
  ASSERT_FALSE(program_->waitForFinished(1000)) << "the program ended though its close was refused";
  QProcess* late = Later(after, env_);
  ASSERT_TRUE(late->waitForFinished(30000)) << "the start after the refused close got no answer";
  EXPECT_EQ(late->exitCode(), 0) << Said(late).toStdString();
  EXPECT_TRUE(Log().contains("opened " + after + "\n")) << Log().toStdString();
  EXPECT_FALSE(Log().contains(during)) << Log().toStdString();
}

TEST_F(HandOffWaitXvfb, ARefusedEndTakesFilesAgainWithoutAWindowManager) {
  if (Enter("VELMIO_HAND_WAIT_REFUSED_BARE", HandWaitWm::kNone)) RefusedEnd();
}
TEST_F(HandOffWaitXvfb, ARefusedEndTakesFilesAgainUnderTwm) {
  if (Enter("VELMIO_HAND_WAIT_REFUSED_TWM", HandWaitWm::kTwm)) RefusedEnd();
}

#endif

}  // namespace
}  // namespace app_test
