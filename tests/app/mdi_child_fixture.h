// A fixture over the frame's (every window made for each test in its own settings folders, every
// dialog answered by the test) that shows the frame and closes the document windows it made
// without asking; and a helper that runs a test again in a child process.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/windows/form_new.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_canvas_thread.h"
#include "dizov/input/corvan_manager.h"
#include "kelm/stroke/dizov_align.h"
#include "dizov/model/dizov_system.h"
#include "tests/app/xvfb_display.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "kelm/base/sys.h"
#include "platform/dialogs.h"
#include "platform/key_table.h"
#include "platform/view_widget.h"
#include "tests/app/close_documents.h"
#include "tests/app/frame_fixture.h"

namespace app_test {

// The modifiers a test holds down by key events (QTest::keyPress of Shift, Ctrl or Alt), which a
// window system names in every pointer event while they are held.
inline Qt::KeyboardModifiers HeldModifiers() {
  Qt::KeyboardModifiers m;
  m.setFlag(Qt::ShiftModifier, velmio::KeyStateFilter::IsDown(0x10));
  m.setFlag(Qt::ControlModifier, velmio::KeyStateFilter::IsDown(0x11));
  m.setFlag(Qt::AltModifier, velmio::KeyStateFilter::IsDown(0x12));
  return m;
}

// Presses, moves and releases on a widget as the window system sends them.
inline void Mouse(QWidget* w, QEvent::Type type, double x, double y, Qt::MouseButton button,
                  Qt::MouseButtons held) {
  const QPointF p(x, y);
  QMouseEvent e(type, p, w->mapToGlobal(p), button, held, HeldModifiers());
  QCoreApplication::sendEvent(w, &e);
}

// Processes events until done() holds; false after ms. Bounded by time, not by a count of short
// waits: under the sanitizers on a loaded machine the stroke worker can be held back for seconds.
template <class Done>
bool WaitUntil(Done done, int ms = 20000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QTest::qWait(2);
  }
  return true;
}

// Runs the window timer until the undo steps are recorded and the stroke worker (on its own
// thread) is idle.
inline bool Settle(TMDIChild* w, int steps) {
  return WaitUntil([w, steps] {
    w->TimerActTimer();
    QCoreApplication::processEvents();
    return w->ac->Data()->Undo()->count >= steps && (w->thread == nullptr || !w->thread->Processing());
  });
}

// Every window of the program made afresh, the frame shown (so that document windows are laid
// out and their views get real client sizes), the shared switches at known values.
class MdiFixture : public velmio_test::FrameTest {
 protected:
  MdiFixture() { createForms_ = false; }

  void SetUp() override {
    FrameTest::SetUp();
    // On a screen scaled by two the frame's stored place may lie outside the (logically smaller)
    // screen, and start-up then offers to reset the window layout: declined. Whether it asks
    // depends on the place the settings give, so an unused answer is dropped.
    const bool scaled = std::getenv("VELMIO_SCALED_CHILD") != nullptr;
    if (scaled) shim::Dialogs::PushResult(kelm::NDialog::RESULT_NO);
    CreateForms();
    if (scaled) shim::Dialogs::ClearScripts();
    kelm::AM()->system->brushThread = false;
    kelm::AM()->system->fitZoom = false;
    kelm::AM()->system->rulerShow = false;
    // No ruler snaps strokes: a test that stored or brought back a ruler leaves it current.
    kelm::AM()->align->brush = kelm::CDizovAlign::BRUSH_NONE;
    // New windows get this size (a first run computes a small one from the unshown frame).
    MainForm->MainConfig.childWidth = 900;
    MainForm->MainConfig.childHeight = 700;
    MainForm->resize(1200, 900);
    MainForm->show();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    CloseAll();
    FrameTest::TearDown();
  }

  // Closes every document window without its question.
  static void CloseAll() { velmio_test::CloseDocumentsUnasked(); }

  static TMDIChild* NewDoc(int w, int h, int dpi = 350, kelm::TLayerType type = kelm::LAYER_32BPP,
                           int kind = -1) {
    return MainForm->CreateDocument(w, h, dpi, type, false, 0, kind);
  }
};

// Runs the calling test again in a child process with extra environment (under xvfb-run when
// given); true in the child, where the test goes on. In the parent the child's result is checked.
inline bool InChild(const char* marker, const QProcessEnvironment& extra, const QString& wrapper,
                    const QStringList& wrapperArgs) {
  if (std::getenv(marker) != nullptr) return true;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(marker, "1");
  // The child runs this one test: a runner's sharding (scripts/memcheck.sh) would give its shard
  // of the filtered list, often nothing.
  env.remove("GTEST_TOTAL_SHARDS");
  env.remove("GTEST_SHARD_INDEX");
  for (const QString& k : extra.keys()) env.insert(k, extra.value(k));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  QStringList args = wrapperArgs;
  const QString filter = QString("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name());
  QString out;
  // xvfb-run's own choice of a display number (-a) races with the other tests' runs: the number
  // is claimed here instead. A server of someone else's on it, or one still ending, makes the
  // run fail at its start: it is started again on the next number.
  const qsizetype pick = QFileInfo(wrapper).fileName() == QLatin1String("xvfb-run") ? args.indexOf("-a") : -1;
  XvfbDisplayClaim display;
  int from = 1000;
  for (int attempt = 0; attempt < 3; ++attempt) {
    QStringList run = args;
    if (pick >= 0) {
      const int n = display.Claim(from);
      EXPECT_GE(n, 0) << "no display number free";
      from = n + 1;
      run[pick] = QStringLiteral("-n");
      run.insert(pick + 1, QString::number(n));
    }
    if (wrapper.isEmpty()) {
      child.start(QCoreApplication::applicationFilePath(), {filter});
    } else {
      child.start(wrapper, run << QCoreApplication::applicationFilePath() << filter);
    }
    EXPECT_TRUE(child.waitForFinished(180000));
    out = QString::fromLocal8Bit(child.readAll());
    const bool serverLost = out.contains("could not connect to display") || out.contains("Xvfb failed to start") ||
                            out.contains("Server is already active for display");
    if (pick < 0 || child.exitCode() == 0 || !serverLost) break;
  }
  EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
  EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
  return false;
}

// InChild on Qt's X11 platform at 96 dpi under the xvfb-run found at xvfb, with leaks not counted
// (Qt's X11 plugin keeps a few blocks to the end).
inline bool InXvfbChild(const char* marker, const QString& xvfb) {
  QProcessEnvironment extra;
  extra.insert("QT_QPA_PLATFORM", "xcb");
  extra.insert("QT_FONT_DPI", "96");
  extra.insert("ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") + ":detect_leaks=0");
  return InChild(marker, extra, xvfb, {"-a", "-s", "-screen 0 1024x768x24"});
}

}  // namespace app_test
