// The core's folder and colour choosers installed over the dialog seam: through the script, and
// once each through the real Qt dialog (closed by the test), where the colour dialog's custom
// colours must last from one call to the next.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include "kelm/win/color_dialog.h"
#include "kelm/win/folder_dialog.h"
#include "platform/dialogs.h"
#include "qt_app.h"

namespace shim {
namespace {

class ChoosersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    velmio::TestApp();
    savedFolder_ = kelm::CFolderDialog::SetChooser(nullptr);
    savedColor_ = kelm::SetColorChooser(nullptr);
    InstallChoosers();
    Dialogs::SetScripted(true);
    Dialogs::ClearScripts();
    Dialogs::ClearLog();
    Dialogs::SetUnscripted([](const DialogRequest& r) { ADD_FAILURE() << "unanswered " << r.title.toStdString(); });
  }
  void TearDown() override {
    Dialogs::SetUnscripted(nullptr);
    Dialogs::SetScripted(true);
    kelm::CFolderDialog::SetChooser(savedFolder_);
    kelm::SetColorChooser(savedColor_);
    EXPECT_EQ(Dialogs::Pending(), 0);
  }

 private:
  kelm::CFolderDialog::TChoose savedFolder_ = nullptr;
  kelm::TChooseColor savedColor_ = nullptr;
};

TEST_F(ChoosersTest, FolderThroughTheScript) {
  const struct {
    int result;
    const char* chosen;
    const wchar_t* path;
  } cases[] = {{1, "/home/\xC3\xBC/Work", L"/home/\u00FC/Work/"}, {1, "/", L"/"}, {0, "/home", L""}, {1, "", L""}};
  kelm::CFolderDialog dialog;
  for (const auto& c : cases) {
    Dialogs::Push([&c](DialogRequest& r) {
      EXPECT_EQ(r.kind, DialogRequest::kFolder);
      EXPECT_EQ(r.title.toStdWString(), kelm::CFolderDialog::kTitle);
      r.fileName = QString::fromUtf8(c.chosen);
      return c.result;
    });
    EXPECT_EQ(dialog.GetPath(nullptr), c.path) << c.chosen;
  }
}

TEST_F(ChoosersTest, FolderThroughTheRealChooser) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("\u00FCber")));
  const QString target = dir.path() + QStringLiteral("/\u00FCber");
  Dialogs::SetScripted(false);
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(chooser, nullptr);
    seen = true;
    chooser->setDirectory(target);
    static_cast<QDialog*>(chooser)->accept();  // QFileDialog's own accept is protected
  });
  kelm::CFolderDialog dialog;
  EXPECT_EQ(dialog.GetPath(nullptr), (target + QLatin1Char('/')).toStdWString());
  EXPECT_TRUE(seen);
}

TEST_F(ChoosersTest, ColourThroughTheScript) {
  Dialogs::Push([](DialogRequest& r) {
    EXPECT_EQ(r.kind, DialogRequest::kColor);
    EXPECT_EQ(r.color, 0x00336699u);
    r.customColors[2] = 0x000000FFu;
    r.color = 0xEE102030u;
    return 1;
  });
  uint32_t color = 0x7F336699u;
  EXPECT_TRUE(kelm::ColorDialog(nullptr, 0x102, &color));
  EXPECT_EQ(color, 0x00102030u);
  EXPECT_EQ(kelm::ColorDialogCustomColors()[2], 0x000000FFu);
  // Cancelled: the colour stays, the custom colours the user left stay too.
  Dialogs::Push([](DialogRequest& r) {
    EXPECT_EQ(r.customColors[2], 0x000000FFu);
    r.customColors[15] = 0x00FFFFFFu;
    return 0;
  });
  EXPECT_FALSE(kelm::ColorDialog(nullptr, 0x102, &color));
  EXPECT_EQ(color, 0x00102030u);
  EXPECT_EQ(kelm::ColorDialogCustomColors()[15], 0x00FFFFFFu);
}

TEST_F(ChoosersTest, RealColourDialogKeepsCustomColours) {
  Dialogs::SetScripted(false);
  QColor shownAt;
  QTimer::singleShot(0, [&] {
    auto* chooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(chooser, nullptr);
    shownAt = chooser->currentColor();
    // As the user adding a custom colour and picking another one.
    QColorDialog::setCustomColor(4, QColor(0x12, 0x34, 0x56));
    chooser->setCurrentColor(QColor(0xAB, 0xCD, 0xEF));
    chooser->accept();
  });
  uint32_t color = 0xFF0000FFu;  // red
  ASSERT_TRUE(kelm::ColorDialog(nullptr, 0x102, &color));
  EXPECT_EQ(shownAt, QColor(0xFF, 0, 0));
  EXPECT_EQ(color, 0x00EFCDABu);
  EXPECT_EQ(kelm::ColorDialogCustomColors()[4], 0x00563412u);

  // Something else changes Qt's own set between the calls: the next chooser still starts with
  // the process's custom colours, and a cancel keeps them.
  QColorDialog::setCustomColor(4, QColor(Qt::white));
  QColor customAt;
  QTimer::singleShot(0, [&] {
    auto* chooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(chooser, nullptr);
    customAt = QColorDialog::customColor(4);
    chooser->reject();
  });
  EXPECT_FALSE(kelm::ColorDialog(nullptr, 0x102, &color));
  EXPECT_EQ(customAt, QColor(0x12, 0x34, 0x56));
  EXPECT_EQ(color, 0x00EFCDABu);
  EXPECT_EQ(kelm::ColorDialogCustomColors()[4], 0x00563412u);
}

}  // namespace
}  // namespace shim
