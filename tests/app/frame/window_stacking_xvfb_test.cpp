// How the program's windows stack among each other and among other programs' windows, and what
// their frames offer, read back from a real X server (xwininfo, xprop) with no window manager,
// under twm and under openbox:
// - the tool windows are above the frame once it shows, ask to stay above nothing else
//   (no _NET_WM_STATE_ABOVE), and their frames offer no minimise or maximise (the Motif hints
//   Qt writes, and under openbox the actions it allows: also no resizing of a fixed tool window);
// - a dialog (the layer property dialog, a filter dialog, Save As through the real file chooser)
//   and a message box are above every tool window while they run, transient for the window they
//   belong to; a click on a tool window meanwhile leaves the dialog on top;
// - another program's window made active comes above the tool windows; under openbox the frame
//   made active again brings them back above it.
// Each round runs in a child under xvfb-run, one X server a round.
#include <QAction>
#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/windows/brush/form_brush.h"
#include "app/windows/brush/form_brush_control.h"
#include "app/windows/control/form_control.h"
#include "app/windows/form_align.h"
#include "app/windows/form_color.h"
#include "app/windows/form_navi.h"
#include "app/windows/form_palette.h"
#include "app/windows/form_toolbar.h"
#include "app/windows/layer/form_layer.h"
#include "app/windows/layer/form_layer_property.h"
#include "kelm/base/sys.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/app/x_windows.h"
#include "tests/app/xvfb_openbox.h"
#include "tests/app/xvfb_twm.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

enum class StackingManager { kNone, kTwm, kOpenbox };

bool StackingHaveTools(StackingManager manager) {
  namespace deps = velmio::testing_deps;
  return HaveXTestServerTools(manager == StackingManager::kTwm) &&
         deps::Have("x11-utils", deps::HaveProgram("xwininfo")) && deps::Have("x11-utils", deps::HaveProgram("xprop")) &&
         deps::Have("x11-utils", deps::HaveProgram("xmessage")) && (manager != StackingManager::kOpenbox || HaveOpenbox());
}

bool StackingUnderXvfb(const char* marker) {
  QProcessEnvironment extra;
  extra.insert("QT_QPA_PLATFORM", "xcb");
  extra.insert("QT_FONT_DPI", "96");
  extra.insert("ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") + ":detect_leaks=0");
  return InChild(marker, extra, QStandardPaths::findExecutable("xvfb-run"), {"-a", "-s", "-screen 0 1600x1000x24"});
}

QString StackingProperty(const QString& id, const char* name) {
  return XToolOutput("xprop", {"-id", id, QString::fromLatin1(name)});
}

QString StackingTransientFor(const QString& id) {
  const QRegularExpressionMatch m =
      QRegularExpression("window id # (0x[0-9a-f]+)").match(StackingProperty(id, "WM_TRANSIENT_FOR"));
  return m.hasMatch() ? m.captured(1) : QString();
}

// The five numbers of _MOTIF_WM_HINTS (flags, functions, decorations, ...); empty when unset.
std::vector<qulonglong> StackingMotifHints(const QString& id) {
  std::vector<qulonglong> values;
  const QString out = StackingProperty(id, "_MOTIF_WM_HINTS");
  const qsizetype eq = out.indexOf('=');
  if (eq < 0) return values;
  for (const QString& v : out.mid(eq + 1).split(',', Qt::SkipEmptyParts)) values.push_back(v.trimmed().toULongLong(nullptr, 0));
  return values;
}

// A tool window of the frame, with what its form's design gives its frame.
struct StackingTool {
  const char* name;
  std::function<QWidget*()> form;
  bool close;      // a close button
  bool sizeable;   // a frame the user can resize
};

const StackingTool kStackingTools[] = {
    {"Navigator", [] { return FormNavi; }, true, true},
    {"Layer", [] { return FormLayer; }, true, true},
    {"Color", [] { return FormColor; }, true, true},
    {"Palette", [] { return FormPalette; }, true, true},
    {"Tools", [] { return FormToolbar; }, false, false},
    {"Snap", [] { return FormAlign; }, false, false},  // sized by its code to its one row
    {"Option", [] { return FormControl; }, false, true},
    {"Brush", [] { return FormBrush; }, true, true},
    {"Brush Control", [] { return FormBrushControl; }, true, false},
};

class WindowStackingXvfb : public MdiFixture {
 protected:
  void SetUp() override {
    // The manager runs before the first window is made, as it does on a desktop.
    if (std::getenv("VELMIO_STACKING_TWM_CHILD") != nullptr) {
      twm_ = std::make_unique<XvfbTwm>();
      if (!twm_->Start()) ADD_FAILURE() << "twm did not start";
      manager_ = StackingManager::kTwm;
    }
    if (std::getenv("VELMIO_STACKING_OPENBOX_CHILD") != nullptr) {
      openbox_ = std::make_unique<XvfbOpenbox>();
      if (!openbox_->Start()) ADD_FAILURE() << "openbox did not start";
      manager_ = StackingManager::kOpenbox;
    }
    MdiFixture::SetUp();
  }
  void TearDown() override {
    if (xmessage_.state() != QProcess::NotRunning) {
      xmessage_.kill();
      xmessage_.waitForFinished(5000);
    }
    MdiFixture::TearDown();
    twm_.reset();
    openbox_.reset();
  }

  bool Managed() const { return manager_ != StackingManager::kNone; }
  // Shown, and framed by the manager where one runs.
  bool Up(const QString& id) const { return XViewable(id) && (!Managed() || XTopOf(id) != id); }
  // What lies above the window `id` of the tool windows shown now, in the server's stacking;
  // empty when it is above all of them.
  QStringList ToolsAbove(const QString& id) const;
  // Runs `check` (given the modal window's X id) while the modal window that `open` brings up
  // is on screen (a window other than `opener`, which runs already), then ends it with Esc or,
  // failing that, by closing it. False when none opened.
  bool WhileModal(const std::function<void()>& open, const std::function<void(QWidget*, const QString&)>& check,
                  const QWidget* opener = nullptr);
  void Round();

  StackingManager manager_ = StackingManager::kNone;
  std::unique_ptr<XvfbTwm> twm_;
  std::unique_ptr<XvfbOpenbox> openbox_;
  QProcess xmessage_;
};

QStringList WindowStackingXvfb::ToolsAbove(const QString& id) const {
  QStringList above;
  const QStringList stack = XStack();
  const qsizetype at = stack.indexOf(XTopOf(id));
  for (const StackingTool& t : kStackingTools) {
    QWidget* form = t.form();
    if (form == nullptr || !form->isVisible()) continue;
    const qsizetype toolAt = stack.indexOf(XTopOf(XHex(form->winId())));
    if (at < 0 || toolAt < at) above << t.name;
  }
  return above;
}

bool WindowStackingXvfb::WhileModal(const std::function<void()>& open,
                                    const std::function<void(QWidget*, const QString&)>& check,
                                    const QWidget* opener) {
  bool ran = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (ran || modal == nullptr || modal == opener || !modal->isVisible() || modal->windowHandle() == nullptr) return;
    ran = true;
    poll.stop();
    const QString id = XHex(modal->winId());
    EXPECT_TRUE(WaitUntil([&] { return Up(id); }, 10000)) << "the modal window never showed";
    check(modal, id);
    QTest::keyClick(modal->windowHandle(), Qt::Key_Escape);
    QPointer<QWidget> still(modal);
    if (!still.isNull() && still->isVisible()) still->close();
  });
  poll.start(20);
  open();
  poll.stop();
  return ran;
}

void WindowStackingXvfb::Round() {
  ASSERT_NE(NewDoc(400, 300), nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(MainForm));
  const QString frame = XHex(MainForm->winId());
  std::vector<QString> ids;
  for (const StackingTool& t : kStackingTools) {
    ASSERT_NE(t.form(), nullptr) << t.name;
    ASSERT_TRUE(t.form()->isVisible()) << t.name << " is not shown at start";
    ids.push_back(XHex(t.form()->winId()));
  }
  const auto allUp = [&] {
    if (!Up(frame)) return false;
    for (const QString& id : ids)
      if (!Up(id)) return false;
    return true;
  };
  ASSERT_TRUE(WaitUntil(allUp, 20000)) << "the windows did not all show";

  const auto aboveTheFrame = [&](const char* when) {
    QStringList under;
    EXPECT_TRUE(WaitUntil([&] {
      under.clear();
      const QStringList stack = XStack();
      for (size_t i = 0; i < ids.size(); ++i)
        if (stack.indexOf(XTopOf(ids[i])) > stack.indexOf(XTopOf(frame))) under << kStackingTools[i].name;
      return under.isEmpty();
    }, 10000)) << when << ", under the frame: " << under.join(", ").toStdString();
  };
  // Above the frame once it shows, though the tool windows were shown before it.
  aboveTheFrame("at start");

  // What the tool windows' frames offer.
  for (size_t i = 0; i < ids.size(); ++i) {
    const StackingTool& t = kStackingTools[i];
    SCOPED_TRACE(t.name);
    EXPECT_EQ(StackingTransientFor(ids[i]).toStdString(), frame.toStdString());
    EXPECT_FALSE(StackingProperty(ids[i], "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"))
        << "stays above every program's windows";
    const std::vector<qulonglong> motif = StackingMotifHints(ids[i]);
    ASSERT_GE(motif.size(), 3u) << "no Motif hints";
    // Functions given, and not "all but these": neither minimise (8) nor maximise (16).
    EXPECT_TRUE(motif[0] & 0x1) << "no functions named";
    EXPECT_FALSE(motif[1] & 0x1) << "every function offered";
    EXPECT_FALSE(motif[1] & 0x18) << "minimise or maximise offered: " << motif[1];
    EXPECT_EQ(bool(motif[1] & 0x20), t.close) << "close";
    if (motif[0] & 0x2) {
      EXPECT_FALSE(motif[2] & 0x60) << "minimise or maximise button: " << motif[2];
    }
    if (manager_ == StackingManager::kOpenbox) {
      const QString actions = StackingProperty(ids[i], "_NET_WM_ALLOWED_ACTIONS");
      EXPECT_TRUE(actions.contains("_NET_WM_ACTION_MOVE")) << actions.toStdString();
      for (const char* no : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"})
        EXPECT_FALSE(actions.contains(no)) << no;
      EXPECT_EQ(actions.contains("_NET_WM_ACTION_RESIZE"), t.sizeable) << actions.toStdString();
    }
  }

  shim::Dialogs::SetScripted(false);
  // The dialogs and the box: each above every tool window while it runs.
  const auto aboveTheTools = [this](const QString& id) {
    QStringList above;
    const bool held = WaitUntil([&] {
      above = ToolsAbove(id);
      return above.isEmpty();
    }, 10000);
    EXPECT_TRUE(held) << "under " << above.join(", ").toStdString();
    return held;
  };
  const auto ownedBy = [](const QString& id, const QString& owner) {
    EXPECT_EQ(StackingTransientFor(id).toStdString(), owner.toStdString()) << "not transient for its owner";
  };
  {
    SCOPED_TRACE("layer property");
    EXPECT_TRUE(WhileModal([] { FormLayer->LayerPropertyItem->trigger(); }, [&](QWidget* modal, const QString& id) {
      EXPECT_EQ(modal, FormLayerProperty);
      ownedBy(id, frame);
      aboveTheTools(id);
    }));
  }
  // More of the dialogs the frame's menu items open: each owned by the frame and above the tool
  // windows.
  const std::pair<const char*, std::function<QAction*()>> more[] = {
      {"background colour", [] { return MainForm->ActionViewBGColor; }},
      {"colour management", [] { return MainForm->ActionViewCMSSettings; }},
      {"canvas size", [] { return MainForm->ActionEditResize; }},
      {"new document", [] { return MainForm->ActionFileNew; }},
      {"Tab settings", [] { return MainForm->ActionWindowTabSettings; }},
  };
  for (const auto& [what, item] : more) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(WhileModal([&item] { item()->trigger(); }, [&](QWidget*, const QString& id) {
      ownedBy(id, frame);
      aboveTheTools(id);
    }));
  }
  {
    SCOPED_TRACE("Gaussian blur");
    EXPECT_TRUE(WhileModal([] { MainForm->ActionFilterBlurGauss->trigger(); }, [&](QWidget*, const QString& id) {
      ownedBy(id, frame);
      EXPECT_TRUE(StackingProperty(id, "_NET_WM_STATE").contains("_NET_WM_STATE_MODAL"));
      if (!aboveTheTools(id)) return;
      // A click on a tool window while the dialog runs leaves the dialog on top.
      XToolOutput("xdotool", {"mousemove", "--window", QString::number(FormLayer->winId()), "20", "40", "click", "1"});
      QTest::qWait(300);
      aboveTheTools(id);
    }));
  }
  {
    SCOPED_TRACE("Save As");
    EXPECT_TRUE(WhileModal([] { MainForm->ActionFileSaveAs->trigger(); }, [&](QWidget* modal, const QString& id) {
      EXPECT_NE(modal->windowTitle(), QString());
      ownedBy(id, frame);
      aboveTheTools(id);
    }));
  }
  {
    SCOPED_TRACE("message box");
    EXPECT_TRUE(WhileModal([] { kelm::NDialog::Show(nullptr, L"stacking", kelm::NDialog::TYPE_WARNING); },
                           [&](QWidget*, const QString& id) {
                             ownedBy(id, frame);
                             aboveTheTools(id);
                           }));
  }
  {
    SCOPED_TRACE("message box over a dialog");
    EXPECT_TRUE(WhileModal([] { MainForm->ActionFilterBlurGauss->trigger(); }, [&](QWidget* form, const QString& dialog) {
      // Asked with the frame as the box's owner: the running dialog owns it instead.
      EXPECT_TRUE(WhileModal([] { kelm::NDialog::Show(MainForm, L"over the dialog", kelm::NDialog::TYPE_WARNING); },
                             [&](QWidget*, const QString& box) {
                               ownedBy(box, dialog);
                               aboveTheTools(box);
                               const QStringList stack = XStack();
                               EXPECT_LT(stack.indexOf(XTopOf(box)), stack.indexOf(XTopOf(dialog)))
                                   << "the box is under the dialog";
                             },
                             form))
          << "the box did not show";
    }));
  }
  shim::Dialogs::SetScripted(true);
  aboveTheFrame("after the dialogs");

  // Another program's window, made active, comes above the tool windows.
  xmessage_.start("xmessage", {"-name", "stackingother", "-title", "stackingother", "-geometry", "1600x1000+0+0",
                               "another program"});
  ASSERT_TRUE(xmessage_.waitForStarted(10000));
  QString other;
  ASSERT_TRUE(WaitUntil([&] {
    other = XWindowsNamed("stackingother").value(0);
    return !other.isEmpty() && Up(other);
  }, 10000)) << "xmessage did not show";
  const QString otherNumber = QString::number(other.toULongLong(nullptr, 16));
  if (manager_ == StackingManager::kOpenbox) {
    XToolOutput("xdotool", {"windowactivate", otherNumber});
  } else {
    XToolOutput("xdotool", {"windowraise", otherNumber});
  }
  {
    SCOPED_TRACE("another program active");
    aboveTheTools(other);
  }
  if (manager_ == StackingManager::kOpenbox) {
    SCOPED_TRACE("the frame active again");
    XToolOutput("xdotool", {"windowactivate", QString::number(MainForm->winId())});
    EXPECT_TRUE(WaitUntil([&] {
      const QStringList stack = XStack();
      for (const QString& id : ids)
        if (stack.indexOf(XTopOf(id)) > stack.indexOf(XTopOf(frame)) ||
            stack.indexOf(XTopOf(id)) > stack.indexOf(XTopOf(other)))
          return false;
      return stack.indexOf(XTopOf(frame)) < stack.indexOf(XTopOf(other));
    }, 10000)) << "the tool windows did not come back above the frame";
  }
}

TEST_F(WindowStackingXvfb, DialogsAboveTheToolWindowsWithoutAWindowManager) {
  if (!StackingHaveTools(StackingManager::kNone)) return;
  if (!StackingUnderXvfb("VELMIO_STACKING_BARE_CHILD")) return;
  Round();
}

TEST_F(WindowStackingXvfb, DialogsAboveTheToolWindowsUnderTwm) {
  if (!StackingHaveTools(StackingManager::kTwm)) return;
  if (!StackingUnderXvfb("VELMIO_STACKING_TWM_CHILD")) return;
  Round();
}

TEST_F(WindowStackingXvfb, DialogsAboveTheToolWindowsUnderOpenbox) {
  if (!StackingHaveTools(StackingManager::kOpenbox)) return;
  if (!StackingUnderXvfb("VELMIO_STACKING_OPENBOX_CHILD")) return;
  Round();
}

}  // namespace
}  // namespace app_test
