// The dialog seam: scripted answers and their log, the declining answer of an unscripted box,
// the real message box in plain text on top, file-type lists in the chooser's form, and the
// base library's message box routed here.
#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include "kelm/base/sys.h"
#include "qt_app.h"

namespace shim {
namespace {

// Checks the static Dialogs seam from two sides: with answers queued in advance, and with
// scripting off, where a timer reaches into the real box and works it. The mode, the queued
// answers, the log and the unscripted callback are shared by the whole process, so SetUp starts
// each test from a known state and TearDown resets it. An answer is queued before the call that
// asks for it, and none may be left over. Tests that expect unanswered dialogs first swap the
// failing callback for a counter.
class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    velmio::TestApp();
    saved_ = kelm::GetSysHooks();
    Dialogs::SetScripted(true);
    Dialogs::ClearScripts();
    Dialogs::ClearLog();
    Dialogs::SetUnscripted([](const DialogRequest& r) { ADD_FAILURE() << "unanswered " << r.text.toStdString(); });
  }
  void TearDown() override {
    // Callbacks set by a test hold references to its locals, which are gone by now, so none may
    // stay installed.
    Dialogs::SetUnscripted(nullptr);
    Dialogs::SetScripted(true);
    kelm::SetSysHooks(saved_);
    // A leftover answer means the code asked fewer questions than the test expected, even if the
    // results happened to match.
    EXPECT_EQ(Dialogs::Pending(), 0);
  }
  kelm::TSysHooks saved_;
};

TEST_F(DialogsTest, NDialogShowGoesThroughTheScript) {
  InstallMessageBox();
  kelm::NDialog::SetTitle(L"velmio+");
  Dialogs::PushResult(kelm::NDialog::RESULT_NO);
  // Answers are used in the order pushed, so this one meets the second box. It reads the request
  // first: other buttons would get 0 and fail the RESULT_YES check.
  Dialogs::Push([](DialogRequest& r) { return r.buttons == kelm::NDialog::BUTTON_YES_NO_CANCEL ? 3 : 0; });
  EXPECT_EQ(kelm::NDialog::Show(nullptr, L"<b>a.vlp</b>", kelm::NDialog::TYPE_QUESTION, kelm::NDialog::BUTTON_YES_NO),
            kelm::NDialog::RESULT_NO);
  // The title given here wins over the one from SetTitle. The character lies outside the 16-bit
  // range, so a conversion that cut each wide character to one QChar would lose it.
  EXPECT_EQ(kelm::NDialog::Show(nullptr, L"Own title", L"\U0001F600", kelm::NDialog::TYPE_WARNING,
                                kelm::NDialog::BUTTON_YES_NO_CANCEL),
            kelm::NDialog::RESULT_YES);
  ASSERT_EQ(Dialogs::Log().size(), 2u);
  const DialogRequest& first = Dialogs::Log()[0];
  EXPECT_EQ(first.kind, DialogRequest::kMessage);
  EXPECT_EQ(first.title, QStringLiteral("velmio+"));
  EXPECT_EQ(first.text, QStringLiteral("<b>a.vlp</b>"));
  EXPECT_EQ(first.type, kelm::NDialog::TYPE_QUESTION);
  EXPECT_EQ(Dialogs::Log()[1].title, QStringLiteral("Own title"));
  EXPECT_EQ(Dialogs::Log()[1].text, QString::fromStdWString(L"\U0001F600"));
}

TEST_F(DialogsTest, UnscriptedBoxesAreDeclined) {
  int reported = 0;
  Dialogs::SetUnscripted([&reported](const DialogRequest&) { reported++; });
  struct Case {
    int buttons, result;
  };
  // The declining answer is Cancel where the box has it, else No, and OK only when nothing else is
  // offered.
  const Case cases[] = {{kelm::NDialog::BUTTON_OK, kelm::NDialog::RESULT_OK},
                        {kelm::NDialog::BUTTON_OK_CANCEL, kelm::NDialog::RESULT_CANCEL},
                        {kelm::NDialog::BUTTON_YES_NO, kelm::NDialog::RESULT_NO},
                        {kelm::NDialog::BUTTON_YES_NO_CANCEL, kelm::NDialog::RESULT_CANCEL},
                        {kelm::NDialog::BUTTON_RETRY_CANCEL, kelm::NDialog::RESULT_CANCEL}};
  for (const Case& c : cases) {
    EXPECT_EQ(Dialogs::Message(nullptr, QString(), QStringLiteral("q"), 1, c.buttons), c.result) << c.buttons;
  }
  QString name;
  EXPECT_FALSE(Dialogs::OpenFile(nullptr, QString(), QString(), nullptr, QString(), &name));
  EXPECT_EQ(reported, 6);
}

TEST_F(DialogsTest, ScriptedMenusTriggerOnlyAChoosableItem) {
  QMenu menu;
  std::vector<int> triggered;
  const auto add = [&](const char* text, bool enabled) {
    QAction* a = menu.addAction(QString::fromLatin1(text));
    a->setEnabled(enabled);
    // The index counts separators too: first is 0, off is 1, the separator 2 and last 3.
    const int index = int(menu.actions().size()) - 1;
    QObject::connect(a, &QAction::triggered, [&triggered, index] { triggered.push_back(index); });
  };
  add("first", true);
  add("off", false);
  menu.addSeparator();
  add("last", true);
  // The answer is an item's index; separators, disabled items and indexes past the end choose
  // nothing.
  for (int answer : {3, 1, 2, 7, -1, 0}) Dialogs::PushResult(answer);
  for (int i = 0; i < 6; ++i) Dialogs::Menu(&menu, QPoint());
  // Of the answers 3, 1, 2, 7, -1 and 0 only 3 and 0 name an enabled item, so six menus give two
  // entries, in the order answered.
  EXPECT_EQ(triggered, (std::vector<int>{3, 0}));
  // A menu nobody answers chooses nothing (not its first item).
  int reported = 0;
  Dialogs::SetUnscripted([&reported](const DialogRequest& r) {
    EXPECT_EQ(r.kind, DialogRequest::kMenu);
    reported++;
  });
  EXPECT_EQ(Dialogs::Menu(&menu, QPoint()), nullptr);
  EXPECT_EQ(reported, 1);
  EXPECT_EQ(triggered.size(), 2u);
}

TEST_F(DialogsTest, RealBoxShowsPlainTextOnTopAndMapsItsButtons) {
  Dialogs::SetScripted(false);
  struct Case {
    int buttons;
    QMessageBox::StandardButton press;
    int result;
  };
  const Case cases[] = {{kelm::NDialog::BUTTON_OK, QMessageBox::Ok, kelm::NDialog::RESULT_OK},
                        {kelm::NDialog::BUTTON_YES_NO_CANCEL, QMessageBox::No, kelm::NDialog::RESULT_NO},
                        {kelm::NDialog::BUTTON_YES_NO, QMessageBox::Yes, kelm::NDialog::RESULT_YES},
                        {kelm::NDialog::BUTTON_RETRY_CANCEL, QMessageBox::Retry, kelm::NDialog::RESULT_RETRY},
                        {kelm::NDialog::BUTTON_OK_CANCEL, QMessageBox::Cancel, kelm::NDialog::RESULT_CANCEL}};
  for (const Case& c : cases) {
    bool plain = false, onTop = false;
    QString title;
    // Message blocks until the box is closed, so the click has to be queued first; the timer fires
    // inside the box's own event loop.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      // In any format that allows rich text, a file name that holds tags could be shown styled and
      // lose them.
      plain = box->textFormat() == Qt::PlainText;
      onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
      title = box->windowTitle();
      box->button(c.press)->click();
    });
    EXPECT_EQ(Dialogs::Message(nullptr, QStringLiteral("velmio+"), QStringLiteral("<i>x</i>.vlp"), 2, c.buttons),
              c.result);
    // Both flags start false, so they also prove that the timer's function found a box.
    EXPECT_TRUE(plain);
    EXPECT_TRUE(onTop);
    EXPECT_EQ(title, QStringLiteral("velmio+"));
  }
}

TEST_F(DialogsTest, ChoosersTakeTheScriptedPath) {
  // The script plays the user: it checks what the chooser was given, then writes the picked path
  // and type into the request, and its nonzero return accepts.
  Dialogs::Push([](DialogRequest& r) {
    EXPECT_EQ(r.kind, DialogRequest::kSaveFile);
    EXPECT_EQ(r.filterIndex, 2);
    EXPECT_EQ(r.fileName, QStringLiteral("Untitled"));
    r.fileName = QStringLiteral("/tmp/a.png");
    r.filterIndex = 1;
    return 1;
  });
  // Type indexes count from 1: 2 is B (*.jpg) going in, and the script's 1 brings back A (*.png).
  int index = 2;
  QString name = QStringLiteral("Untitled");
  EXPECT_TRUE(Dialogs::SaveFile(nullptr, QString(), QStringLiteral("A (*.png);;B (*.jpg)"), &index, QString(), &name,
                                QStringLiteral("png"), true));
  EXPECT_EQ(name, QStringLiteral("/tmp/a.png"));
  EXPECT_EQ(index, 1);

  Dialogs::Push([](DialogRequest&) { return 0; });  // cancelled
  EXPECT_FALSE(Dialogs::OpenFile(nullptr, QString(), QString(), &index, QString(), &name));
  EXPECT_EQ(name, QStringLiteral("/tmp/a.png"));

  Dialogs::Push([](DialogRequest& r) {
    r.fileName = QStringLiteral("/home/\u00fc");
    return 1;
  });
  QString folder;
  EXPECT_TRUE(Dialogs::Folder(nullptr, QString(), QString(), &folder));
  // The closing slash is added to the answer, so a file name can be appended directly.
  EXPECT_EQ(folder, QStringLiteral("/home/\u00fc/"));
}

// A name saved without a suffix takes the chosen type's; a typed one stays, and a type without a
// plain suffix of its own leaves the default.
TEST_F(DialogsTest, SavedNamesTakeTheChosenTypesSuffix) {
  // Type 2 has two suffixes and gives its first, bmp. Types 3 to 5 hold only wildcards that name
  // no single suffix.
  const QString filter = QStringLiteral("A (*.vlp);;B (*.bmp *.dib);;All (*);;Any (*.*);;Dash (*.t?g)");
  struct Case {
    int index;
    const char* typed;
    const char* saved;
  };
  // A typed suffix wins even when it belongs to another type, as pic.vlp under type 2. The dot in
  // /d.x/pic belongs to the folder, so that name still counts as bare. Index 9 is past the five
  // types and falls back to dflt.
  const Case cases[] = {
      {1, "/d/pic", "/d/pic.vlp"},        {2, "/d/pic", "/d/pic.bmp"},       {2, "/d/pic.vlp", "/d/pic.vlp"},
      {1, "/d/pic.bmp", "/d/pic.bmp"},    {3, "/d/pic", "/d/pic.dflt"},      {4, "/d/pic", "/d/pic.dflt"},
      {5, "/d/pic", "/d/pic.dflt"},       {2, "/d.x/pic", "/d.x/pic.bmp"},   {9, "/d/pic", "/d/pic.dflt"},
  };
  for (const Case& c : cases) {
    Dialogs::Push([&c](DialogRequest& r) {
      r.fileName = QString::fromUtf8(c.typed);
      r.filterIndex = c.index;
      return 1;
    });
    int index = 1;
    QString name;
    ASSERT_TRUE(Dialogs::SaveFile(nullptr, QString(), filter, &index, QString(), &name, QStringLiteral("dflt"), true));
    EXPECT_EQ(name.toStdString(), c.saved) << c.typed << " " << c.index;
    EXPECT_EQ(index, c.index);
  }
}

// The shown save chooser: a bare name takes the suffix of the type picked in the chooser, so that
// the overwrite question and the answer name the file that will be written.
TEST_F(DialogsTest, TheShownSaveChooserFollowsThePickedType) {
  const QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  Dialogs::SetScripted(false);
  struct Case {
    int picked;  // 0-based row of the type list, -1: left at the start type
    QString typed, want;
  };
  // Row 1 is B, so pic becomes pic.bmp; with no pick the start index 1 means A and gives pic.vlp;
  // row 2 is All, which has no suffix, so dflt is used.
  const Case cases[] = {{1, "pic", "pic.bmp"}, {-1, "pic", "pic.vlp"}, {1, "pic.vlp", "pic.vlp"}, {2, "pic", "pic.dflt"}};
  for (const Case& c : cases) {
    QTimer::singleShot(0, [&c] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      // The list and the name field are found by the object names Qt gives them in its own dialog;
      // a native chooser would have neither.
      auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      ASSERT_NE(types, nullptr);
      if (c.picked >= 0) {
        types->setCurrentIndex(c.picked);
        // As the user's pick: the list reports the row and its text.
        Q_EMIT types->activated(c.picked);
        Q_EMIT types->textActivated(types->currentText());
      }
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      name->setText(c.typed);
      // accept is protected in QFileDialog, so it is called by name; the direct connection runs it
      // before the timer's function returns.
      QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    });
    int index = 1;
    QString chosen;
    ASSERT_TRUE(Dialogs::SaveFile(nullptr, QString(), QStringLiteral("A (*.vlp);;B (*.bmp);;All (*)"), &index,
                                  dir.path(), &chosen, QStringLiteral("dflt"), false));
    EXPECT_EQ(chosen.toStdString(), (dir.path() + "/" + c.want).toStdString()) << c.typed.toStdString();
    EXPECT_EQ(index, c.picked >= 0 ? c.picked + 1 : 1);
  }
}

// Choosers start in the caller's folder when it exists, else in the user's pictures or home
// folder, never in the program's current folder.
TEST_F(DialogsTest, ChoosersStartInAnExistingFolder) {
  const QString home = QDir::homePath();
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  const QString own = QDir::tempPath();
  // Worked out by the same rule here, since the machine running the test may have no pictures
  // folder.
  const QString fallback = !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : home;
  struct Case {
    QString given, want;
  };
  const Case cases[] = {{own, own}, {QString(), fallback}, {own + "/no such folder here", fallback}};
  for (const Case& c : cases) {
    Dialogs::Push([&c](DialogRequest& r) {
      EXPECT_EQ(r.folder, c.want) << c.given.toStdString();
      return 0;
    });
    int index = 1;
    QString name;
    EXPECT_FALSE(Dialogs::OpenFile(nullptr, QString(), QStringLiteral("A (*.a)"), &index, c.given, &name));
  }
}

TEST(DialogFilter, BarsBecomeTheChoosersForm) {
  struct Case {
    const char* bars;
    const char* qt;
  };
  // A trailing description with no pattern, as Dangling, is dropped. Semicolons and the spaces
  // around them become single spaces. A closing bracket is replaced only if it shows patterns:
  // (*.vli+.vlibin) goes, while (2) stays and the patterns follow it.
  const Case cases[] = {
      {"PNG|*.png", "PNG (*.png)"},
      {"Images|*.jpg;*.jpeg; *.bmp|All|*.*", "Images (*.jpg *.jpeg *.bmp);;All (*.*)"},
      {"Odd|*.a|Dangling", "Odd (*.a)"},
      {"", ""},
      // A description that shows its patterns keeps its words; the patterns show once.
      {"velmio+ (*.vlp)|*.vlp", "velmio+ (*.vlp)"},
      {"velmio+ (*.vli+.vlibin)|*.vli;*.vlibin", "velmio+ (*.vli *.vlibin)"},
      {"Take (2)|*.t", "Take (2) (*.t)"},
  };
  for (const Case& c : cases) EXPECT_EQ(QtFilterFromBars(QString::fromUtf8(c.bars)).toStdString(), c.qt) << c.bars;
}

}  // namespace
}  // namespace shim
