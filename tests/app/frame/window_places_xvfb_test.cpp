// Where the windows go on a real X server, read back from the server (xwininfo, xprop), once with
// no window manager and once under twm:
// - the real program's tool windows are transient for the frame's X window (not the platform's
//   hidden leader window) and, under twm, stacked above the frame: at first start, after Tab
//   twice (they hide and show again) and after a second start hands the program a file;
// - dialogs opened from their menu items open centred on the screen, their window manager's frame
//   included, and not over the frame's menu bar; once more after the user has moved one aside.
// Each round runs in a child under xvfb-run, one X server a round.
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/canvas_reso_win.h"
#include "app/dialogs/canvas_size_win.h"
#include "app/windows/form_bg_color.h"
#include "app/windows/form_env.h"
#include "app/windows/form_new.h"
#include "app/windows/form_shortcut.h"
#include "app/windows/form_tab.h"
#include "app/windows/layer/form_layer.h"
#include "app/windows/layer/form_layer_property.h"
#include "app/windows/object/form_object.h"
#include "app/windows/object/form_object3d.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/app/x_windows.h"
#include "tests/app/xvfb_twm.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

constexpr int kPlacesScreenW = 1600, kPlacesScreenH = 1000;

bool PlacesHaveTools(bool twm) {
  namespace deps = velmio::testing_deps;
  return HaveXTestServerTools(twm) && deps::Have("x11-utils", deps::HaveProgram("xwininfo")) &&
         deps::Have("x11-utils", deps::HaveProgram("xprop"));
}

// The calling test again under xvfb-run, its own process on the given Qt platform; true in the
// child.
bool PlacesUnderXvfb(const char* marker, const char* platform) {
  QProcessEnvironment extra;
  extra.insert("QT_QPA_PLATFORM", platform);
  extra.insert("QT_FONT_DPI", "96");
  extra.insert("ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") + ":detect_leaks=0");
  return InChild(marker, extra, QStandardPaths::findExecutable("xvfb-run"),
                 {"-a", "-s", QStringLiteral("-screen 0 %1x%2x24").arg(kPlacesScreenW).arg(kPlacesScreenH)});
}

// One X window as the server has it: its outer rectangle on the screen (border included),
// whether it is mapped and viewable.
struct PlacesXWindow {
  QRect outer;
  bool viewable = false;
};

PlacesXWindow PlacesXInfo(const QString& id) {
  const QString out = XToolOutput("xwininfo", {"-id", id});
  const auto number = [&out](const char* label) {
    const QRegularExpressionMatch m = QRegularExpression(QString::fromLatin1(label) + ":\\s+(-?\\d+)").match(out);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
  };
  PlacesXWindow w;
  const int border = number("Border width");
  w.outer = QRect(number("Absolute upper-left X") - border, number("Absolute upper-left Y") - border,
                  number("Width") + 2 * border, number("Height") + 2 * border);
  w.viewable = out.contains("IsViewable");
  return w;
}

// ---- The tool windows of the real program ----

#ifdef VELMIO_APP_EXE
// The first of the program's X windows with that title.
QString PlacesWindowNamed(const QString& title) { return XWindowsNamed(title).value(0); }

QString PlacesTransientFor(const QString& id) {
  const QRegularExpressionMatch m =
      QRegularExpression("window id # (0x[0-9a-f]+)").match(XToolOutput("xprop", {"-id", id, "WM_TRANSIENT_FOR"}));
  return m.hasMatch() ? m.captured(1) : QString();
}

// Tool windows a first start shows, by the captions of the English interface.
const char* const kPlacesTools[] = {"Navigator", "Layer", "Color", "Tools", "Brush", "Brush Control"};

// What is wrong with the tool windows against the frame: each one's owner and, under a window
// manager, its place in the stacking order. Empty when all is well.
QStringList PlacesToolFaults(const QString& frame, bool managed) {
  QStringList faults;
  const QStringList stack = XStack();
  const qsizetype frameAt = stack.indexOf(XTopOf(frame));
  // Keys go where the input focus is, and only a viewable window can hold it.
  if (!PlacesXInfo(frame).viewable) faults << "the frame: not shown";
  for (const char* title : kPlacesTools) {
    const QString id = PlacesWindowNamed(QString::fromLatin1(title));
    if (id.isEmpty()) {
      faults << QString("%1: no window").arg(title);
      continue;
    }
    const PlacesXWindow info = PlacesXInfo(id);
    if (!info.viewable) faults << QString("%1: not shown").arg(title);
    const QString owner = PlacesTransientFor(id);
    if (owner != frame) faults << QString("%1: transient for %2, not the frame %3").arg(title, owner, frame);
    if (managed) {
      const QString top = XTopOf(id);
      if (top == id) faults << QString("%1: not managed").arg(title);
      if (stack.indexOf(top) > frameAt) faults << QString("%1: under the frame").arg(title);
    }
  }
  return faults;
}

// The real program on this display, in settings of its own; its English interface.
void PlacesToolRound(bool twm) {
  XvfbTwm manager;
  if (twm) {
    ASSERT_TRUE(manager.Start()) << "twm did not start";
  }
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString root = dir.path();
  QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", root + "/config");
  env.insert("XDG_STATE_HOME", root + "/state");
  env.insert("XDG_RUNTIME_DIR", root);
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("LANG", "C.UTF-8");
  env.insert("VELMIO_OPEN_LOG", root + "/opened.txt");
  env.insert("ASAN_OPTIONS", "detect_leaks=0");
  const QString picture = root + "/handed.png";
  QImage(40, 30, QImage::Format_RGB32).save(picture);

  QProcess program;
  program.setProcessEnvironment(env);
  program.setProcessChannelMode(QProcess::ForwardedChannels);
  program.start(QStringLiteral(VELMIO_APP_EXE), {});
  ASSERT_TRUE(program.waitForStarted(10000));
  QString frame;
  QStringList faults;
  const auto settled = [&frame, &faults, twm] {
    if (frame.isEmpty()) frame = PlacesWindowNamed("velmio+ (64bit)");
    faults = frame.isEmpty() ? QStringList{"no frame"} : PlacesToolFaults(frame, twm);
    return faults.isEmpty();
  };
  // Each state is read until it holds: the server and the manager get to the requests in time.
  EXPECT_TRUE(WaitUntil(settled, 30000)) << "at start: " << faults.join("; ").toStdString();

  // Tab twice, typed on the frame: the tool windows hide, then show again.
  if (!frame.isEmpty()) {
    // Without a window manager the input focus stays where the pointer is until it is set; the
    // frame takes it once the server has it viewable.
    const QString frameNumber = QString::number(frame.toULongLong(nullptr, 16));
    EXPECT_TRUE(WaitUntil([&frameNumber] {
      XToolOutput("xdotool", {"windowfocus", frameNumber});
      return XToolOutput("xdotool", {"getwindowfocus", "-f"}).trimmed() == frameNumber;
    }, 10000)) << "the frame did not take the input focus";
    XToolOutput("xdotool", {"key", "Tab"});
    EXPECT_TRUE(WaitUntil([] {
      for (const char* title : kPlacesTools)
        if (!PlacesXInfo(PlacesWindowNamed(QString::fromLatin1(title))).viewable) return true;
      return false;
    }, 10000))
        << "the first Tab did not hide the tool windows";
    XToolOutput("xdotool", {"key", "Tab"});
    EXPECT_TRUE(WaitUntil(settled, 20000)) << "after Tab twice: " << faults.join("; ").toStdString();
  }

  // A second start hands the running program a file, which brings the frame forward.
  QProcess second;
  second.setProcessEnvironment(env);
  second.setProcessChannelMode(QProcess::ForwardedChannels);
  second.start(QStringLiteral(VELMIO_APP_EXE), {picture});
  ASSERT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(WaitUntil([&root] {
    QFile f(root + "/opened.txt");
    return f.open(QIODevice::ReadOnly) && f.readAll().contains("opened ");
  }, 30000)) << "the handed file was not opened";
  QTest::qWait(300);
  EXPECT_TRUE(WaitUntil(settled, 20000)) << "after the hand-off: " << faults.join("; ").toStdString();

  program.terminate();
  if (!program.waitForFinished(20000)) {
    program.kill();
    program.waitForFinished(10000);
  }
}

TEST(WindowPlacesXvfb, ToolWindowsBelongToTheFrameWithoutAWindowManager) {
  velmio_test::FrameApp();
  if (!PlacesHaveTools(false)) return;
  if (!PlacesUnderXvfb("VELMIO_PLACES_TOOLS_BARE_CHILD", "offscreen")) return;
  PlacesToolRound(false);
}

TEST(WindowPlacesXvfb, ToolWindowsStayAboveTheFrameUnderTwm) {
  velmio_test::FrameApp();
  if (!PlacesHaveTools(true)) return;
  if (!PlacesUnderXvfb("VELMIO_PLACES_TOOLS_TWM_CHILD", "offscreen")) return;
  PlacesToolRound(true);
}
#endif

// ---- Dialogs opened from the frame's menu items ----

struct PlacesDialogCase {
  const char* what;
  std::function<QAction*()> item;
  std::function<QWidget*()> form;
};

// The frame's windows made in this process on the X server; in the twm round the manager runs
// before the frame is first shown.
class WindowPlacesDialogs : public MdiFixture {
 protected:
  void SetUp() override {
    if (std::getenv("VELMIO_PLACES_DIALOGS_TWM_CHILD") != nullptr) {
      manager_ = std::make_unique<XvfbTwm>();
      if (!manager_->Start()) ADD_FAILURE() << "twm did not start";
    }
    MdiFixture::SetUp();
  }
  void TearDown() override {
    MdiFixture::TearDown();
    manager_.reset();
  }
  void Round(bool managed);
  // Opens the dialog by its menu item and reads its outer rectangle from the server while it
  // runs; then `meanwhile` (given the dialog's X window) and Esc, typed on the dialog's window,
  // end it. False when it did not open.
  bool OpenAndRead(const PlacesDialogCase& c, bool managed, QRect* outer,
                   const std::function<void(const QString&)>& meanwhile = {});
  std::unique_ptr<XvfbTwm> manager_;
};

bool WindowPlacesDialogs::OpenAndRead(const PlacesDialogCase& c, bool managed, QRect* outer,
                                      const std::function<void(const QString&)>& meanwhile) {
  QWidget* form = c.form();
  QAction* item = c.item();
  if (form == nullptr || item == nullptr) return false;
  bool read = false;
  const auto readPlace = [&] {
    if (read || !form->isVisible() || form->windowHandle() == nullptr) return;
    read = true;
    const QString id = XHex(form->winId());
    // Mapped, and framed by the manager where one runs.
    WaitUntil([&id, managed] { return PlacesXInfo(id).viewable && (!managed || XTopOf(id) != id); }, 10000);
    *outer = PlacesXInfo(XTopOf(id)).outer;
    if (meanwhile) meanwhile(id);
    QTest::keyClick(form->windowHandle(), Qt::Key_Escape);
    if (form->isVisible()) form->close();
  };
  QTimer poll;
  int ticks = 0;
  QObject::connect(&poll, &QTimer::timeout, form, [&] {
    readPlace();
    // Something else asked first (a message box): closed, so that the test fails, not hangs.
    if (!read && ++ticks > 500 && QApplication::activeModalWidget() != nullptr)
      QApplication::activeModalWidget()->close();
  });
  poll.start(20);
  item->trigger();
  // A form that shows without a run of its own is still up here.
  WaitUntil([&read] { return read; }, 10000);
  readPlace();
  poll.stop();
  return read && !form->isVisible();
}

std::string PlacesText(const QRect& r) {
  return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

void PlacesExpectCentred(const QRect& outer) {
  EXPECT_NEAR(outer.center().x(), kPlacesScreenW / 2, 3) << PlacesText(outer);
  EXPECT_NEAR(outer.center().y(), kPlacesScreenH / 2, 3) << PlacesText(outer);
}

void WindowPlacesDialogs::Round(bool managed) {
  ASSERT_NE(NewDoc(400, 300), nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(MainForm));
  const QRect menuBar(MainForm->menuBar()->mapToGlobal(QPoint(0, 0)), MainForm->menuBar()->size());
  const PlacesDialogCase cases[] = {
      {"Gaussian blur", [] { return MainForm->ActionFilterBlurGauss; }, [] { return FormFilterGauss; }},
      {"hue, saturation, value", [] { return MainForm->ActionFilterColorHSV; }, [] { return FormFilterHSV; }},
      {"unsharp mask", [] { return MainForm->ActionFilterSharpUnsharp; }, [] { return FormFilterUnsharp; }},
      {"canvas size", [] { return MainForm->ActionEditResize; }, [] { return FormCanvasSize; }},
      {"canvas resolution", [] { return MainForm->ActionEditResample; }, [] { return FormCanvasReso; }},
      {"new document", [] { return MainForm->ActionFileNew; }, [] { return FormNew; }},
      {"new project", [] { return MainForm->ActionFileProject; }, [] { return FormNewProject; }},
      {"Tab settings", [] { return MainForm->ActionWindowTabSettings; }, [] { return FormTab; }},
      {"environment", [] { return MainForm->ActionFileEnv; }, [] { return FormEnv; }},
      {"shortcut settings", [] { return MainForm->ActionFileShortcut; }, [] { return FormShortcut; }},
      {"grid settings", [] { return MainForm->ActionViewGridSettings; }, [] { return FormGridSet; }},
      {"background colour", [] { return MainForm->ActionViewBGColor; }, [] { return FormBgColor; }},
      {"layer property", [] { return FormLayer->LayerPropertyItem; }, [] { return FormLayerProperty; }},
      // Resizable, with a menu bar of its own, sized as it opens.
      {"3D window", [] { return FormObject->ObjectAdd3DItem; }, [] { return FormObject3D; }},
  };
  shim::Dialogs::SetScripted(false);
  for (const PlacesDialogCase& c : cases) {
    SCOPED_TRACE(c.what);
    QRect outer;
    ASSERT_TRUE(OpenAndRead(c, managed, &outer)) << "the form did not open, or stayed open";
    PlacesExpectCentred(outer);
    EXPECT_FALSE(outer.intersects(menuBar)) << "over the frame's menu bar";
  }
  // Dragged aside by the user (the server moves it), it opens centred again the next time.
  {
    SCOPED_TRACE("reopened after a move");
    const PlacesDialogCase& c = cases[0];
    QRect outer, moved;
    ASSERT_TRUE(OpenAndRead(c, managed, &outer, [&moved](const QString& id) {
      XToolOutput("xdotool", {"windowmove", "--sync", QString::number(id.toULongLong(nullptr, 16)), "40", "60"});
      WaitUntil([&] {
        moved = PlacesXInfo(XTopOf(id)).outer;
        return moved.center().x() < kPlacesScreenW / 4;
      }, 5000);
    }));
    EXPECT_LT(moved.center().x(), kPlacesScreenW / 4) << "the move did not happen: " << PlacesText(moved);
    ASSERT_TRUE(OpenAndRead(c, managed, &outer));
    PlacesExpectCentred(outer);
  }
  shim::Dialogs::SetScripted(true);
}

TEST_F(WindowPlacesDialogs, CentredOnTheScreenWithoutAWindowManager) {
  if (!PlacesHaveTools(false)) return;
  if (!PlacesUnderXvfb("VELMIO_PLACES_DIALOGS_BARE_CHILD", "xcb")) return;
  Round(false);
}

TEST_F(WindowPlacesDialogs, CentredOnTheScreenUnderTwm) {
  if (!PlacesHaveTools(true)) return;
  if (!PlacesUnderXvfb("VELMIO_PLACES_DIALOGS_TWM_CHILD", "xcb")) return;
  Round(true);
}

}  // namespace
}  // namespace app_test
