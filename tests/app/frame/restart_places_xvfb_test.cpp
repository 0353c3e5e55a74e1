// The real program's windows across restarts, read back from the X server, under openbox, under
// twm and with no window manager: each window's outer frame (the manager's frame around it) is
// the same at every start, closed by the manager or by a termination request; a window the user
// moved or resized comes back where and as large as it was left; the first start puts the frame's outer frame on the screen
// and the tool windows side by side, none over another; under a manager the first minimise of a
// fresh program takes the tool windows along and bringing the frame back brings them back (a
// closed one staying closed), and under openbox its first maximise sticks. Each round runs in a
// child under xvfb-run, one X server a round.
#include <signal.h>

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "tests/app/mdi_child_fixture.h"
#include "tests/app/x_windows.h"
#include "tests/app/xvfb_openbox.h"
#include "tests/app/xvfb_twm.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

#ifdef VELMIO_APP_EXE

constexpr int kRestartScreenW = 1600, kRestartScreenH = 1000;
const char* const kRestartFrameTitle = "velmio+ (64bit)";

enum class RestartManager { kNone, kTwm, kOpenbox };

bool RestartHaveTools(RestartManager m) {
  namespace deps = velmio::testing_deps;
  return HaveXTestServerTools(m == RestartManager::kTwm) && deps::Have("x11-utils", deps::HaveProgram("xwininfo")) &&
         deps::Have("x11-utils", deps::HaveProgram("xprop")) && (m != RestartManager::kOpenbox || HaveOpenbox()) &&
         (m != RestartManager::kOpenbox || deps::Have("wmctrl", deps::HaveProgram("wmctrl")));
}

bool RestartUnderXvfb(const char* marker) {
  QProcessEnvironment extra;
  extra.insert("QT_QPA_PLATFORM", "offscreen");
  extra.insert("ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") + ":detect_leaks=0");
  return InChild(marker, extra, QStandardPaths::findExecutable("xvfb-run"),
                 {"-a", "-s", QStringLiteral("-screen 0 %1x%2x24").arg(kRestartScreenW).arg(kRestartScreenH)});
}

std::string RestartText(const QRect& r) {
  return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// A window's outer rectangle as the server has it: xwininfo's upper-left corner is the outer
// corner of the border, its size the inside one.
QRect RestartOuterOf(const QString& id, bool* viewable = nullptr) {
  const QString out = XToolOutput("xwininfo", {"-id", id});
  const auto number = [&out](const char* label) {
    const QRegularExpressionMatch m = QRegularExpression(QString::fromLatin1(label) + ":\\s+(-?\\d+)").match(out);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
  };
  if (viewable != nullptr) *viewable = out.contains("IsViewable");
  const int border = number("Border width");
  return QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width") + 2 * border,
               number("Height") + 2 * border);
}

QString RestartTitleOf(const QString& id) {
  const QRegularExpressionMatch m =
      QRegularExpression("= \"(.*)\"").match(XToolOutput("xprop", {"-id", id, "WM_NAME"}));
  return m.hasMatch() ? m.captured(1) : QString();
}

// The program's shown windows by title: each one's outer frame (the manager's frame around it,
// or the window itself without a manager). Empty titles and unmanaged windows are left out
// under a manager.
QMap<QString, QRect> RestartWindows(qint64 pid, bool managed) {
  QMap<QString, QRect> windows;
  for (const QString& n :
       XToolOutput("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid), "--name", "."})
           .split('\n', Qt::SkipEmptyParts)) {
    const QString id = XHex(n.toULongLong());
    const QString title = RestartTitleOf(id);
    bool viewable = false;
    RestartOuterOf(id, &viewable);
    if (title.isEmpty() || !viewable) continue;
    const QString top = XTopOf(id);
    if (managed && top == id) continue;
    windows.insert(title, RestartOuterOf(top));
  }
  return windows;
}

QString RestartIdOf(qint64 pid, const QString& title) {
  for (const QString& n : XToolOutput("xdotool", {"search", "--pid", QString::number(pid), "--name", "."})
                              .split('\n', Qt::SkipEmptyParts)) {
    const QString id = XHex(n.toULongLong());
    if (RestartTitleOf(id) == title) return id;
  }
  return QString();
}

// The windows once they hold still: the frame and at least `count` windows shown, and the same
// rectangles read twice over a quarter of a second.
bool RestartSettled(qint64 pid, bool managed, int count, QMap<QString, QRect>* windows) {
  QMap<QString, QRect> last;
  return WaitUntil([&] {
    *windows = RestartWindows(pid, managed);
    const bool same = *windows == last && windows->contains(kRestartFrameTitle) && windows->size() >= count;
    last = *windows;
    if (!same) QThread::msleep(250);
    return same;
  }, 40000);
}

class RestartProgram {
 public:
  RestartProgram() {
    QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("XDG_CONFIG_HOME", dir_.path() + "/config");
    env_.insert("XDG_STATE_HOME", dir_.path() + "/state");
    env_.insert("XDG_RUNTIME_DIR", dir_.path());
    env_.insert("QT_QPA_PLATFORM", "xcb");
    env_.insert("QT_FONT_DPI", "96");
    env_.insert("LANG", "C.UTF-8");
    env_.insert("ASAN_OPTIONS", "detect_leaks=0");
  }
  ~RestartProgram() {
    if (process_ != nullptr && process_->state() != QProcess::NotRunning) {
      process_->kill();
      process_->waitForFinished(10000);
    }
  }
  bool Start() {
    process_ = std::make_unique<QProcess>();
    process_->setProcessEnvironment(env_);
    process_->setProcessChannelMode(QProcess::ForwardedChannels);
    process_->start(QStringLiteral(VELMIO_APP_EXE), {});
    return process_->waitForStarted(10000);
  }
  qint64 Pid() const { return process_->processId(); }
  // Closed by the window manager's close of the frame (asked of openbox as its title-bar button
  // does) or by a termination request; true once it ended by itself.
  bool Close(bool byManager) {
    if (byManager) {
      XToolOutput("wmctrl", {"-i", "-c", RestartIdOf(Pid(), kRestartFrameTitle)});
    } else {
      ::kill(pid_t(Pid()), SIGTERM);
    }
    const bool ended = process_->waitForFinished(60000);
    if (!ended) {
      process_->kill();
      process_->waitForFinished(10000);
    }
    return ended && process_->exitStatus() == QProcess::NormalExit;
  }

 private:
  QTemporaryDir dir_;
  QProcessEnvironment env_;
  std::unique_ptr<QProcess> process_;
};

bool RestartHasState(const QString& id, const char* state) {
  return XToolOutput("xprop", {"-id", id, "_NET_WM_STATE"}).contains(QLatin1String(state));
}

// Holds for a second, read every 50 ms: what the program might undo shortly after the change.
bool RestartHolds(const std::function<bool()>& condition) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 1000) {
    if (!condition()) return false;
    QThread::msleep(50);
  }
  return true;
}

// The frame minimised as its minimise button does (WM_CHANGE_STATE to iconic): every tool window
// goes with it. Brought back (openbox: activated, as a click in a task list does; twm: mapped
// again, as its icon manager does), the windows `shown` come back, and only they.
void RestartMinimiseAndBack(qint64 pid, RestartManager which, const QStringList& shown) {
  const QString frame = RestartIdOf(pid, kRestartFrameTitle);
  const QString frameNumber = QString::number(frame.toULongLong(nullptr, 16));
  XToolOutput("xdotool", {"windowminimize", frameNumber});
  EXPECT_TRUE(WaitUntil([&] { return XToolOutput("xprop", {"-id", frame, "WM_STATE"}).contains("Iconic"); }, 10000))
      << "the frame was not minimised";
  EXPECT_TRUE(WaitUntil([&] { return RestartWindows(pid, true).isEmpty(); }, 10000))
      << "left on the screen: " << QStringList(RestartWindows(pid, true).keys()).join(", ").toStdString();
  if (which == RestartManager::kOpenbox) {
    XToolOutput("wmctrl", {"-i", "-a", frame});
  } else {
    XToolOutput("xdotool", {"windowmap", frameNumber});
  }
  QStringList back;
  EXPECT_TRUE(WaitUntil([&] {
    back = RestartWindows(pid, true).keys();
    return back == shown;
  }, 10000)) << "back: " << back.join(", ").toStdString() << "; shown before: " << shown.join(", ").toStdString();
}

// The first maximise of a fresh program, asked of openbox as a double click on the title bar
// asks: it stays, and taking it back restores the frame's place.
void RestartMaximiseAFreshFrame(qint64 pid, const QMap<QString, QRect>& first) {
  const QString frame = RestartIdOf(pid, kRestartFrameTitle);
  XToolOutput("wmctrl", {"-i", "-r", frame, "-b", "add,maximized_vert,maximized_horz"});
  EXPECT_TRUE(WaitUntil([&] { return RestartHasState(frame, "_NET_WM_STATE_MAXIMIZED_HORZ"); }, 10000))
      << "the frame was not maximised";
  EXPECT_TRUE(RestartHolds([&] {
    return RestartHasState(frame, "_NET_WM_STATE_MAXIMIZED_HORZ") &&
           RestartHasState(frame, "_NET_WM_STATE_MAXIMIZED_VERT");
  })) << "the first maximise was dropped";
  EXPECT_EQ(RestartText(RestartWindows(pid, true).value(kRestartFrameTitle)),
            RestartText(QRect(0, 0, kRestartScreenW, kRestartScreenH)));
  XToolOutput("wmctrl", {"-i", "-r", frame, "-b", "remove,maximized_vert,maximized_horz"});
  QMap<QString, QRect> now;
  EXPECT_TRUE(WaitUntil([&] {
    now = RestartWindows(pid, true);
    return now.value(kRestartFrameTitle) == first.value(kRestartFrameTitle);
  }, 10000)) << "restored to " << RestartText(now.value(kRestartFrameTitle)) << ", not "
             << RestartText(first.value(kRestartFrameTitle));
}

void RestartRound(RestartManager which) {
  XvfbTwm twm;
  XvfbOpenbox openbox;
  if (which == RestartManager::kTwm) {
    ASSERT_TRUE(twm.Start()) << "twm did not start";
  }
  if (which == RestartManager::kOpenbox) {
    ASSERT_TRUE(openbox.Start()) << "openbox did not start";
  }
  const bool managed = which != RestartManager::kNone;
  const QRect screen(0, 0, kRestartScreenW, kRestartScreenH);
  RestartProgram program;

  // The first start, from fresh settings.
  ASSERT_TRUE(program.Start());
  QMap<QString, QRect> first;
  ASSERT_TRUE(RestartSettled(program.Pid(), managed, 8, &first))
      << "the windows did not settle: " << QStringList(first.keys()).join(", ").toStdString();
  EXPECT_TRUE(screen.contains(first.value(kRestartFrameTitle)))
      << "the frame's outer frame off the screen: " << RestartText(first.value(kRestartFrameTitle));
  for (auto a = first.constBegin(); a != first.constEnd(); ++a) {
    if (a.key() == kRestartFrameTitle) continue;
    for (auto b = std::next(a); b != first.constEnd(); ++b) {
      if (b.key() == kRestartFrameTitle) continue;
      EXPECT_FALSE(a.value().intersects(b.value())) << a.key().toStdString() << " " << RestartText(a.value())
                                                    << " over " << b.key().toStdString() << " "
                                                    << RestartText(b.value());
    }
  }
  // The first maximise and the first minimise of the fresh program.
  if (which == RestartManager::kOpenbox) RestartMaximiseAFreshFrame(program.Pid(), first);
  if (managed) RestartMinimiseAndBack(program.Pid(), which, first.keys());
  ASSERT_TRUE(program.Close(which == RestartManager::kOpenbox)) << "the first start did not close";

  // Three starts more: the same places; the navigator moved by the user in the first of them.
  QMap<QString, QRect> expected = first;
  for (int start = 1; start <= 3; ++start) {
    SCOPED_TRACE(QString("start %1").arg(start).toStdString());
    ASSERT_TRUE(program.Start());
    QMap<QString, QRect> now;
    ASSERT_TRUE(RestartSettled(program.Pid(), managed, int(expected.size()), &now));
    for (auto e = expected.constBegin(); e != expected.constEnd(); ++e) {
      EXPECT_EQ(RestartText(now.value(e.key())), RestartText(e.value())) << e.key().toStdString();
    }
    if (start == 1) {
      // The navigator moved, and the layer window made larger, by the user.
      const QString navigator = RestartIdOf(program.Pid(), "Navigator");
      const QString layer = RestartIdOf(program.Pid(), "Layer");
      ASSERT_FALSE(navigator.isEmpty());
      ASSERT_FALSE(layer.isEmpty());
      if (which == RestartManager::kOpenbox) {
        XToolOutput("wmctrl", {"-i", "-r", navigator, "-e", "0,600,300,-1,-1"});
      } else {
        XToolOutput("xdotool", {"windowmove", QString::number(navigator.toULongLong(nullptr, 16)), "600", "300"});
      }
      const QRect layerBefore = now.value("Layer");
      XToolOutput("xdotool", {"windowsize", QString::number(layer.toULongLong(nullptr, 16)), "260", "420"});
      QRect moved, resized;
      EXPECT_TRUE(WaitUntil([&] {
        const QMap<QString, QRect> windows = RestartWindows(program.Pid(), managed);
        moved = windows.value("Navigator");
        resized = windows.value("Layer");
        return moved.x() < 800 && resized.size() != layerBefore.size();
      }, 10000)) << "the navigator was not moved: " << RestartText(moved) << ", or the layer window not resized: "
                 << RestartText(resized);
      ASSERT_TRUE(RestartSettled(program.Pid(), managed, int(expected.size()), &now));
      expected["Navigator"] = now.value("Navigator");
      expected["Layer"] = now.value("Layer");
    }
    // A tool window the user closed stays closed when the minimised frame comes back.
    if (start == 3 && which == RestartManager::kOpenbox) {
      XToolOutput("wmctrl", {"-i", "-c", RestartIdOf(program.Pid(), "Option")});
      QStringList shown = expected.keys();
      shown.removeAll("Option");
      EXPECT_TRUE(WaitUntil([&] { return RestartWindows(program.Pid(), true).keys() == shown; }, 10000))
          << "the option window did not close";
      RestartMinimiseAndBack(program.Pid(), which, shown);
    }
    // Closed alternately by the manager (openbox) and by a termination request.
    ASSERT_TRUE(program.Close(which == RestartManager::kOpenbox && start % 2 == 0)) << "did not close";
  }
}

TEST(RestartPlacesXvfb, SameWindowsAtEveryStartWithoutAWindowManager) {
  velmio_test::FrameApp();
  if (!RestartHaveTools(RestartManager::kNone)) return;
  if (!RestartUnderXvfb("VELMIO_RESTART_PLACES_BARE_CHILD")) return;
  RestartRound(RestartManager::kNone);
}

TEST(RestartPlacesXvfb, SameWindowsAtEveryStartUnderTwm) {
  velmio_test::FrameApp();
  if (!RestartHaveTools(RestartManager::kTwm)) return;
  if (!RestartUnderXvfb("VELMIO_RESTART_PLACES_TWM_CHILD")) return;
  RestartRound(RestartManager::kTwm);
}

TEST(RestartPlacesXvfb, SameWindowsAtEveryStartUnderOpenbox) {
  velmio_test::FrameApp();
  if (!RestartHaveTools(RestartManager::kOpenbox)) return;
  if (!RestartUnderXvfb("VELMIO_RESTART_PLACES_OPENBOX_CHILD")) return;
  RestartRound(RestartManager::kOpenbox);
}

#endif

}  // namespace
}  // namespace app_test
