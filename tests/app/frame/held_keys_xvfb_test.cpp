// Held keys as the keyboard holds them, on a real X server with keys and clicks sent through it
// (xdotool, XTest), with no window manager and under twm: a dialog that takes the releases of the
// keys that opened it (Save As at Ctrl+Shift+S, the resolution dialog at Ctrl+Alt+I) or a key let
// go while a message box is open leaves no key held, in the key table and on the canvas, so that
// Space+drag then pans instead of turning the view and the next stroke paints; Shift+click still
// draws a straight line and Space+drag still pans; the 3D window's Space drags turn and move its
// camera, and a stroke paints after it closes.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/windows/object/form_object.h"
#include "app/windows/object/form_object3d.h"
#include "dizov/engine/engine.h"
#include "dizov/input/event.h"
#include "dizov/model/layer.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "kelm/base/sys.h"
#include "kelm/threed/scene3d_view.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/app/xvfb_shot.h"
#include "tests/app/xvfb_twm.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

// Runs xdotool with the arguments and waits for it, handling events meanwhile: a key it sends may
// open a modal window, whose own loop then runs inside this wait.
bool HeldKeysXdo(const QStringList& args, int ms = 30000) {
  QProcess xdo;
  xdo.start(QStringLiteral("xdotool"), args);
  if (!xdo.waitForStarted(10000)) return false;
  QElapsedTimer clock;
  clock.start();
  while (xdo.state() != QProcess::NotRunning) {
    if (clock.elapsed() > ms) {
      xdo.kill();
      xdo.waitForFinished(1000);
      return false;
    }
    QTest::qWait(5);
  }
  return xdo.exitStatus() == QProcess::NormalExit && xdo.exitCode() == 0;
}

// Answers the next modal window once it is shown and has the keyboard, by the given xdotool
// commands (the pointer is put over it first: under twm the keyboard follows the pointer). The
// answer runs from a timer, since the modal window's loop holds the test's own stack.
class HeldKeysAnswer : public QObject {
 public:
  explicit HeldKeysAnswer(QStringList commands) : commands_(std::move(commands)) {
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
    timer_.start();
  }
  bool Answered() const { return answered_; }
  QString Title() const { return title_; }

 private:
  void Tick() {
    QWidget* modal = QApplication::activeModalWidget();
    if (answered_ || started_ || modal == nullptr || !modal->isVisible() || modal->windowHandle() == nullptr ||
        !modal->windowHandle()->isExposed()) {
      return;
    }
    if (++seen_ < 6) return;  // let it settle: mapped, focused, painted
    started_ = true;
    title_ = modal->windowTitle();
    const QPoint centre = modal->mapToGlobal(modal->rect().center());
    QStringList args = {QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
                        QStringLiteral("sleep"), QStringLiteral("0.3")};
    args += commands_;
    auto* xdo = new QProcess(this);
    connect(xdo, &QProcess::finished, this, [this, xdo] {
      answered_ = true;
      xdo->deleteLater();
    });
    xdo->start(QStringLiteral("xdotool"), args);
  }

  QStringList commands_;
  QTimer timer_;
  int seen_ = 0;
  bool started_ = false;
  bool answered_ = false;
  QString title_;
};

QStringList HeldKeysAt(const QPoint& p) {
  return {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())};
}

// A horizontal drag with the given button through the X server, in a few steps.
QStringList HeldKeysDrag(const QPoint& from, const QPoint& to, int button = 1) {
  QStringList a = HeldKeysAt(from);
  a << QStringLiteral("mousedown") << QString::number(button);
  for (int i = 1; i <= 6; ++i) {
    a << QStringLiteral("sleep") << QStringLiteral("0.03");
    a += HeldKeysAt(from + (to - from) * i / 6);
  }
  a << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mouseup") << QString::number(button);
  return a;
}

int64_t HeldKeysChanged(const kelm::CImageTile<kelm::CImage32, 128>& img, const std::vector<uint32_t>& before,
                        int w, int h) {
  int64_t n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) n += img.PixelGet(x, y).Value() != before[size_t(y) * size_t(w) + size_t(x)];
  return n;
}

std::vector<uint32_t> HeldKeysPixels(const kelm::CImageTile<kelm::CImage32, 128>& img, int w, int h) {
  std::vector<uint32_t> v;
  v.reserve(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) v.push_back(img.PixelGet(x, y).Value());
  return v;
}

class HeldKeysXvfb : public MdiFixture {
 protected:
  // The test again in a child on an X server of its own, with twm managing its windows or not.
  bool InServer(bool twm) {
    if (!HaveXTestServerTools(twm)) return false;
    QProcessEnvironment extra;
    extra.insert("QT_QPA_PLATFORM", "xcb");
    extra.insert("ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") + ":detect_leaks=0");
    return InChild(twm ? "VELMIO_HELD_KEYS_TWM_CHILD" : "VELMIO_HELD_KEYS_CHILD", extra,
                   QStandardPaths::findExecutable("xvfb-run"),
                   {"-a", "-s", "-screen 0 1600x1000x24"});
  }

  void StartTwm() {
    twm_ = std::make_unique<XvfbTwm>();
    ASSERT_TRUE(twm_->Start()) << "twm did not start";
  }

  void TearDown() override {
    MdiFixture::TearDown();
    twm_.reset();
  }

  void Body();

  std::unique_ptr<XvfbTwm> twm_;
};

void HeldKeysXvfb::Body() {
  // Real dialogs, answered by keys through the X server.
  shim::Dialogs::SetScripted(false);
  for (QWidget* tool : {static_cast<QWidget*>(FormToolbar), static_cast<QWidget*>(FormUndo),
                        static_cast<QWidget*>(FormNavi)}) {
    tool->hide();
  }
  MainForm->activateWindow();
  TMDIChild* w = NewDoc(500, 360);
  ASSERT_NE(w, nullptr);
  w->Zoom(1.0);
  w->ac->View()->SetViewCenter();
  w->UpdateView();
  QTest::qWait(300);
  kelm::CDizovEngine* e = w->ac->Core();
  const int iw = 500, ih = 360;
  QWidget* canvas = w->Canvas;
  const QPoint mid = canvas->mapToGlobal(canvas->rect().center());
  int row = -120;
  // A short stroke on a fresh row of the canvas; the count of pixels it changed.
  const auto stroke = [&](const char* what) -> int64_t {
    SCOPED_TRACE(what);
    const std::vector<uint32_t> before = HeldKeysPixels(e->ActiveLayer()->img32, iw, ih);
    const int steps = w->ac->Data()->Undo()->count;
    row += 30;
    EXPECT_TRUE(HeldKeysXdo(HeldKeysDrag(mid + QPoint(-80, row), mid + QPoint(80, row))));
    WaitUntil([&] {
      w->TimerActTimer();
      return w->ac->Data()->Undo()->count > steps;
    }, 5000);
    Settle(w, steps);
    return HeldKeysChanged(e->ActiveLayer()->img32, before, iw, ih);
  };
  ASSERT_GT(stroke("a first stroke"), 0);
  // Space+drag through the X server pans the view without painting and without turning it, as
  // Shift+Space would.
  const auto spaceDragPans = [&](const char* what) {
    SCOPED_TRACE(what);
    const std::vector<uint32_t> before = HeldKeysPixels(e->ActiveLayer()->img32, iw, ih);
    const double x0 = w->ac->View()->Info()->ViewX(), rot = w->ac->View()->Info()->Rot();
    QStringList keys = HeldKeysAt(mid);
    keys << "keydown" << "space" << "sleep" << "0.2";
    keys += HeldKeysDrag(mid, mid + QPoint(90, 0));
    keys << "sleep" << "0.1" << "keyup" << "space";
    ASSERT_TRUE(HeldKeysXdo(keys));
    EXPECT_TRUE(WaitUntil([&] { return w->ac->View()->Info()->ViewX() != x0; }, 3000)) << "the view did not move";
    QTest::qWait(100);
    EXPECT_EQ(w->ac->View()->Info()->Rot(), rot) << "the view turned";
    EXPECT_EQ(HeldKeysChanged(e->ActiveLayer()->img32, before, iw, ih), 0) << "the hand painted";
    EXPECT_FALSE(kelm::IsKeydown(0x20));
    EXPECT_TRUE(w->ac->Event()->keys.NoKeydown()) << "the canvas holds a key";
  };

  struct Case {
    const char* what;
    QStringList keys;     // what opens the window
    QStringList answer;   // what closes it
  };
  const Case cases[] = {
      {"Save As, then Esc", {"key", "ctrl+shift+s"}, {"key", "Escape"}},
      {"the resolution dialog, then OK", {"key", "ctrl+alt+i"}, {"key", "Return"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeldKeysAnswer answer(c.answer);
    QStringList keys = HeldKeysAt(mid);
    keys += c.keys;
    ASSERT_TRUE(HeldKeysXdo(keys));
    ASSERT_TRUE(WaitUntil([&] { return answer.Answered() && QApplication::activeModalWidget() == nullptr; }))
        << "no window opened or it stayed";
    QTest::qWait(200);
    EXPECT_FALSE(kelm::IsKeydown(0x10)) << "Shift";
    EXPECT_FALSE(kelm::IsKeydown(0x11)) << "Ctrl";
    EXPECT_FALSE(kelm::IsKeydown(0x12)) << "Alt";
    EXPECT_GT(stroke(c.what), 0) << "the stroke after " << c.what << " (" << answer.Title().toStdString() << ")";
  }

  {
    SCOPED_TRACE("Shift let go while a message box is open");
    HeldKeysAnswer answer({"keyup", "shift", "sleep", "0.2", "key", "Return"});
    QTimer::singleShot(300, MainForm, [] {
      kelm::NDialog::Show(nullptr, L"held keys", kelm::NDialog::TYPE_INFORMATION, kelm::NDialog::BUTTON_OK);
    });
    QStringList keys = HeldKeysAt(mid);
    keys << "keydown" << "shift";
    ASSERT_TRUE(HeldKeysXdo(keys));
    ASSERT_TRUE(WaitUntil([&] { return answer.Answered() && QApplication::activeModalWidget() == nullptr; }));
    QTest::qWait(200);
    EXPECT_FALSE(kelm::IsKeydown(0x10));
    // The release went to the box: the canvas lets go of Shift too, before any other input.
    EXPECT_TRUE(w->ac->Event()->keys.NoKeydown()) << "the canvas holds the Shift let go in the box";
    spaceDragPans("Space+drag after the message box");
    EXPECT_GT(stroke("after the message box"), 0);
  }

  {
    SCOPED_TRACE("Shift+click draws a straight line");
    const std::vector<uint32_t> before = HeldKeysPixels(e->ActiveLayer()->img32, iw, ih);
    const int steps = w->ac->Data()->Undo()->count;
    const QPoint a = mid + QPoint(-150, 150), b = mid + QPoint(150, 150);
    QStringList keys = HeldKeysAt(a);
    keys << "click" << "1" << "sleep" << "0.3" << "keydown" << "shift";
    keys += HeldKeysAt(b);
    keys << "sleep" << "0.1" << "click" << "1" << "sleep" << "0.1" << "keyup" << "shift";
    ASSERT_TRUE(HeldKeysXdo(keys));
    WaitUntil([&] {
      w->TimerActTimer();
      return w->ac->Data()->Undo()->count >= steps + 2;
    }, 5000);
    Settle(w, steps + 2);
    // Two clicks alone leave two dots; the line joins them: what changed spans the width
    // between the clicks (300 pixels at 100%) on a few rows.
    int x0 = iw, x1 = -1, y0 = ih, y1 = -1;
    for (int y = 0; y < ih; ++y)
      for (int x = 0; x < iw; ++x) {
        if (e->ActiveLayer()->img32.PixelGet(x, y).Value() == before[size_t(y) * iw + size_t(x)]) continue;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    EXPECT_GE(x1 - x0, 280) << "no line between the clicks";
    EXPECT_LE(y1 - y0, 40) << "not a straight line";
    EXPECT_FALSE(kelm::IsKeydown(0x10));
  }

  spaceDragPans("Space+drag pans");

  {
    SCOPED_TRACE("the 3D window's camera keys");
    TFormObject3D* f = FormObject3D;
    f->CanvasRect = kelm::NRECT(0, 0, 400, 300);
    f->InitScene();
    double ry = 0, rx = 0, ax = 0, ay = 0, az = 0;
    bool turned = false, moved = false, ran = false;
    QTimer::singleShot(0, MainForm, [&] {
      // A timer in the window's own loop drives it by the X server once it shows.
      QTimer driver;
      int stage = 0;
      std::unique_ptr<QProcess> xdo;
      driver.setInterval(50);
      QObject::connect(&driver, &QTimer::timeout, [&] {
        if (!f->isVisible() || f->windowHandle() == nullptr || !f->windowHandle()->isExposed()) return;
        if (xdo && xdo->state() != QProcess::NotRunning) return;
        const QPoint view = f->mapToGlobal(QPoint(f->View->surface->Width() / 2,
                                                  f->View->surface->Height() / 2 + f->MenuHeight()));
        QStringList args = HeldKeysAt(view);
        args << "sleep" << "0.2";
        switch (stage++) {
          case 0:  // settle
            break;
          case 1:
            ry = f->Scene.ry, rx = f->Scene.rx;
            args << "keydown" << "space" << "sleep" << "0.2";
            args += HeldKeysDrag(view, view + QPoint(60, 30));
            args << "keyup" << "space";
            break;
          case 2:
            turned = f->Scene.ry != ry || f->Scene.rx != rx;
            ax = f->Scene.aim.x, ay = f->Scene.aim.y, az = f->Scene.aim.z;
            args << "keydown" << "space" << "sleep" << "0.2";
            args += HeldKeysDrag(view, view + QPoint(60, 30), 3);
            args << "keyup" << "space";
            break;
          case 3:
            moved = f->Scene.aim.x != ax || f->Scene.aim.y != ay || f->Scene.aim.z != az;
            ran = true;
            f->ModalResult = shim::mrCancel;
            return;
          default:
            return;
        }
        xdo = std::make_unique<QProcess>();
        xdo->start(QStringLiteral("xdotool"), args);
      });
      driver.start();
      f->ShowModal();
    });
    ASSERT_TRUE(WaitUntil([&] { return ran && !f->isVisible(); }, 40000));
    EXPECT_TRUE(turned) << "Space+drag did not turn the camera";
    EXPECT_TRUE(moved) << "Space+right drag did not move the camera";
    QTest::qWait(300);
    EXPECT_FALSE(kelm::IsKeydown(0x20));
    EXPECT_GT(stroke("after the 3D window"), 0);
  }
}

TEST_F(HeldKeysXvfb, NoWindowManager) {
  if (!InServer(false)) return;
  Body();
}

TEST_F(HeldKeysXvfb, UnderTwm) {
  if (!InServer(true)) return;
  StartTwm();
  if (HasFatalFailure()) return;
  Body();
}

}  // namespace
}  // namespace app_test
