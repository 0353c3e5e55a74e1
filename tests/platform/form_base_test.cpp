// The form base: creation order, the close query and close actions, the modal run (scripted and
// real), the double click followed by the press the handlers expect, and keys and wheel reaching
// the handlers under their names, and where a form opens.
#include "platform/form_base.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "qt_app.h"

namespace shim {
namespace {

// Drives FormBase through a probe whose handler overrides write to this shared log, so a test can
// compare the whole list for both order and content. The log lives outside the form because it
// takes the constructor's entry and must outlast a form that is deleted on closing. SetUp empties
// it, and several tests clear it again once the form is built or shown, so that only the events
// under test remain. Modal runs are answered by the Dialogs script unless a test turns scripting
// off; then a timer works the form from inside the run.
std::vector<std::string> gLog;

class TFormProbe : public FormBase<QWidget> {
 public:
  explicit TFormProbe(QWidget* owner) : FormBase(owner) { gLog.push_back("constructor"); }
  void FormCreate(TObject*) override { gLog.push_back("FormCreate"); }
  void FormCloseQuery(TObject*, bool& canClose) override {
    gLog.push_back("FormCloseQuery");
    canClose = allowClose;
  }
  // With closeAction left at -1 the action keeps the value the base passed in, which is how the
  // tests see the default.
  void FormClose(TObject*, TCloseAction& action) override {
    gLog.push_back("FormClose");
    if (closeAction >= 0) action = TCloseAction(closeAction);
  }
  void FormMouseDown(TObject*, TMouseButton b, TShiftState s, int x, int y) override {
    gLog.push_back("Down " + std::to_string(int(b)) + " " + std::to_string(s) + " " + std::to_string(x) + "," +
                   std::to_string(y));
  }
  void FormMouseUp(TObject*, TMouseButton, TShiftState, int, int) override { gLog.push_back("Up"); }
  void FormDblClick(TObject*) override { gLog.push_back("DblClick"); }
  void FormKeyDown(TObject*, uint16_t& vk, TShiftState s) override {
    gLog.push_back("KeyDown " + std::to_string(vk) + " " + std::to_string(s));
    if (consumeKeys) vk = 0;
  }
  void FormMouseWheelDown(TObject*, TShiftState, int, int, bool& handled) override {
    gLog.push_back("WheelDown");
    handled = true;
  }
  void FormMouseWheelUp(TObject*, TShiftState, int, int, bool& handled) override {
    gLog.push_back("WheelUp");
    handled = true;
  }
  bool allowClose = true;
  int closeAction = -1;
  bool consumeKeys = false;
};

class FormBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    velmio::TestApp();
    gLog.clear();
    Dialogs::SetScripted(true);
    Dialogs::ClearScripts();
    Dialogs::SetUnscripted([](const DialogRequest& r) { ADD_FAILURE() << "unanswered dialog " << r.text.toStdString(); });
  }
  void TearDown() override {
    Dialogs::SetUnscripted(nullptr);
    EXPECT_EQ(Dialogs::Pending(), 0);
  }
};

// A virtual call made in the base constructor would not reach the probe's FormCreate, so it has to
// run once the whole object is built. The form is not shown, and the caller deletes it.
TEST_F(FormBaseTest, CreateFormRunsTheConstructorThenFormCreate) {
  TFormProbe* form = nullptr;
  CreateForm(form);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(gLog, (std::vector<std::string>{"constructor", "FormCreate"}));
  EXPECT_FALSE(form->isVisible());
  delete form;
}

TEST_F(FormBaseTest, CloseQueryAndCloseActions) {
  struct Case {
    bool allow;
    int action;  // -1 leaves the default (hide)
    bool visibleAfter, deleted;
    std::vector<std::string> log;
  };
  // caNone runs both handlers yet keeps the form open. caFree is the one row that deletes it, and
  // its visibleAfter is never read because the form is gone.
  const Case cases[] = {
      {false, -1, true, false, {"FormCloseQuery"}},
      {true, -1, false, false, {"FormCloseQuery", "FormClose"}},
      {true, caNone, true, false, {"FormCloseQuery", "FormClose"}},
      {true, caFree, false, true, {"FormCloseQuery", "FormClose"}},
  };
  for (const Case& c : cases) {
    auto* form = new TFormProbe(nullptr);
    form->allowClose = c.allow;
    form->closeAction = c.action;
    form->show();
    gLog.clear();
    // Turns null by itself when the form is deleted, so it can be asked afterwards without
    // touching freed memory.
    QPointer<QWidget> alive(form);
    form->close();
    // No event loop runs here, so a deletion left for later has to be carried out by hand before
    // the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(gLog, c.log) << c.allow << " " << c.action;
    EXPECT_EQ(alive.isNull(), c.deleted);
    if (!alive.isNull()) {
      EXPECT_EQ(form->isVisible(), c.visibleAfter) << c.allow << " " << c.action;
      delete form;
    }
  }
}

TEST_F(FormBaseTest, ModalRunAnsweredByTheScript) {
  TFormProbe form(nullptr);
  form.setWindowTitle(QStringLiteral("Probe"));
  Dialogs::Push([&form](DialogRequest& r) {
    EXPECT_EQ(r.kind, DialogRequest::kModal);
    EXPECT_EQ(r.form, &form);
    EXPECT_EQ(r.title, QStringLiteral("Probe"));
    return mrOk;
  });
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_EQ(form.ModalResult, mrOk);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(FormBaseTest, UnscriptedModalIsDeclinedAndReported) {
  TFormProbe form(nullptr);
  int reported = 0;
  Dialogs::SetUnscripted([&reported](const DialogRequest&) { reported++; });
  EXPECT_EQ(form.ShowModal(), mrCancel);
  EXPECT_EQ(reported, 1);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(FormBaseTest, RealModalRunEndsWhenAHandlerSetsTheResult) {
  Dialogs::SetScripted(false);
  TFormProbe form(nullptr);
  auto* ok = new QPushButton(QStringLiteral("OK"), &form);
  // Only sets the result and closes nothing, so the run itself has to notice the change and end.
  QObject::connect(ok, &QPushButton::clicked, &form, [&form] { form.ModalResult = mrOk; });
  bool wasModal = false;
  // Queued before ShowModal, which does not return until the run ends; the function runs inside
  // it, while the modal state can still be seen.
  QTimer::singleShot(0, &form, [&] {
    wasModal = form.isVisible() && form.isModal() && form.Modal();
    ok->click();
  });
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_TRUE(wasModal);
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(form.isModal());

  // Esc and Enter reach the form's key handler during the run and end nothing by themselves (a
  // dialog class would take them as Cancel and OK).
  gLog.clear();
  QTimer::singleShot(0, &form, [&form, ok] {
    QTest::keyClick(&form, Qt::Key_Escape);
    QTest::keyClick(&form, Qt::Key_Return);
    if (form.isVisible()) ok->click();
  });
  EXPECT_EQ(form.ShowModal(), mrOk);
  // 27 and 13 are the Windows virtual key codes of Esc and Enter, and 0 is an empty shift state.
  EXPECT_EQ(gLog, (std::vector<std::string>{"KeyDown 27 0", "KeyDown 13 0"}));

  // Closing the form ends the run with Cancel.
  QTimer::singleShot(0, &form, [&form] { form.close(); });
  // Both real runs before ended with mrOk, so mrCancel also shows that an old result does not
  // carry over.
  EXPECT_EQ(form.ShowModal(), mrCancel);
  Dialogs::SetScripted(true);
}

TEST_F(FormBaseTest, DoubleClickIsFollowedByThePressTheHandlersExpect) {
  TFormProbe form(nullptr);
  form.resize(100, 100);
  gLog.clear();
  const QPointF p(10, 20);
  const auto send = [&form, p](QEvent::Type type, Qt::MouseButtons held) {
    QMouseEvent e(type, p, form.mapToGlobal(p), Qt::LeftButton, held, Qt::ShiftModifier);
    QCoreApplication::sendEvent(&form, &e);
  };
  send(QEvent::MouseButtonPress, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, Qt::NoButton);
  // Qt sends a double click in place of the second press, so the base has to add that press after
  // FormDblClick.
  send(QEvent::MouseButtonDblClick, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, Qt::NoButton);
  const std::string down = "Down 0 " + std::to_string(ssShift | ssLeft) + " 10,20";
  EXPECT_EQ(gLog, (std::vector<std::string>{down, "Up", "DblClick", down, "Up"}));
}

TEST_F(FormBaseTest, KeysAndWheelReachTheHandlers) {
  TFormProbe form(nullptr);
  form.consumeKeys = true;
  gLog.clear();
  QTest::keyClick(&form, Qt::Key_A, Qt::ControlModifier);
  // Qt names the character typed, while the handler gets the key under it: 49, the code of the 1
  // key, not 33 for the exclamation mark.
  QTest::keyClick(&form, Qt::Key_Exclam, Qt::ShiftModifier);  // Shift+1 on a US layout
  const QPointF p(5, 5);
  // One notch of a common wheel is 120 in angle units; the negative y must reach
  // FormMouseWheelDown.
  QWheelEvent down(p, form.mapToGlobal(p), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&form, &down);
  QWheelEvent up(p, form.mapToGlobal(p), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                 false);
  QCoreApplication::sendEvent(&form, &up);
  // The modifier keys arrive as keys of their own first.
  EXPECT_EQ(gLog, (std::vector<std::string>{"KeyDown 17 " + std::to_string(ssCtrl), "KeyDown 65 " + std::to_string(ssCtrl),
                                            "KeyDown 16 " + std::to_string(ssShift),
                                            "KeyDown 49 " + std::to_string(ssShift), "WheelDown", "WheelUp"}));
}

// A form that resizes itself as it shows, as many dialogs do for the panel they show.
class TFormSizedAtShow : public FormBase<QWidget> {
 public:
  explicit TFormSizedAtShow(QWidget* owner) : FormBase(owner) {}
  void FormShow(TObject*) override {
    // The size changes during the show, so centring has to use the size that results, not the one
    // set before.
    if (!showSize.isEmpty()) resize(showSize);
  }
  QSize showSize;
};

TEST_F(FormBaseTest, OpensCentredOnTheScreenKeptInsideIt) {
  // Centring is measured on the whole screen, while the corner is kept inside the part that panels
  // and docks leave free.
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
  enum Place { kCentred, kInTheCorner, kWhereItWas };
  struct Case {
    const char* what;
    TPosition position;
    QSize size;      // before the show
    QSize showSize;  // set by the show handler, empty: none
    Place place;     // of its outer frame
  };
  // The third row is 200 wider and 100 higher than the screen: plain centring would put its corner
  // about 100 left of and 50 above the screen's own, so it has to be brought back to the corner of
  // the free area.
  const Case cases[] = {
      {"centred", poScreenCenter, {200, 100}, {}, kCentred},
      {"centred at the size its show handler gave", poScreenCenter, {50, 50}, {301, 121}, kCentred},
      {"larger than the screen: its corner inside", poScreenCenter, screen.size() + QSize(200, 100), {}, kInTheCorner},
      {"designed: where its code put it", poDesigned, {200, 100}, {}, kWhereItWas},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFormSizedAtShow form(nullptr);
    form.Position = c.position;
    form.showSize = c.showSize;
    form.setGeometry(QRect(QPoint(10, 20), c.size));
    // Twice: moved between the openings, it opens at its design place again.
    for (int opening = 0; opening < 2; ++opening) {
      SCOPED_TRACE(opening);
      form.show();
      const QRect outer = form.frameGeometry();
      switch (c.place) {
        case kCentred:
          // QRect::center rounds: from 0, a width of 200 has its centre at 99 and one of 301 at
          // 150. The slack of 2 over both axes takes up such differences.
          EXPECT_LE((outer.center() - screen.center()).manhattanLength(), 2) << outer.x() << "," << outer.y();
          break;
        case kInTheCorner: EXPECT_EQ(outer.topLeft(), room.topLeft()); break;
        case kWhereItWas: EXPECT_EQ(form.geometry().topLeft(), QPoint(10, 20)); break;
      }
      form.hide();
      // Only centred forms are moved, to show that they return to the centre; a designed form is
      // left alone because its row expects the place its code set.
      if (c.position == poScreenCenter) form.move(screen.topLeft() + QPoint(5, 5));
    }
  }
}

}  // namespace
}  // namespace shim
