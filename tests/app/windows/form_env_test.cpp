// The environment command through the dialog stand-in: the dialog shows the current values, OK
// takes them back with their conversions and effects, Cancel changes nothing.
//
// The texts here stay within Latin-1: a character the default font lacks sends Qt's font
// fallback into fontconfig, whose cached allocations the leak checker reports. Characters
// beyond the Basic Multilingual Plane are checked where the settings files are.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/windows/form_env.h"
#include "app/frame/main_config.h"
#include "app/translation/window_text.h"
#include "platform/dialogs.h"
#include "tests/app/config_qt_app.h"
#include "tests/app/config_support.h"

namespace {

// Drives ActionFileEnvExecute with a script playing the user, and checks both directions of the
// exchange: settings into controls when the form opens, controls into settings on OK. SetUp points
// TEnvCommand at the fixture's own configuration, lock flag and user name, so a test reads the
// results straight from those members. Run plays one dialog and may be called several times in a
// test, with the settings carrying over between calls. The command's callbacks append tags to
// calls_, which makes both their presence and their order comparable.
class FormEnvTest : public velmio_config_test::ConfigStateTest {
 protected:
  // The base set-up runs before system_ is used below, and the application exists before the form
  // is built, because Qt cannot construct a widget without a QApplication.
  void SetUp() override {
    ConfigStateTest::SetUp();
    velmio_config_test::EnsureApplication();
    shim::Dialogs::SetScripted(true);
    shim::Dialogs::SetUnscripted([](const shim::DialogRequest& r) {
      ADD_FAILURE() << "unscripted dialog: " << r.title.toStdString();
    });
    formOwner_ = std::make_unique<TFormEnv>();
    main_.LoadConfig(system_.get());
    main_.LoadConfigLabel();
    // The command gets pointers into this fixture, so those members have to outlive its use.
    command_.config = &main_;
    command_.system = system_.get();
    command_.manager = kelm::AM();
    command_.fileLock = &lock_;
    command_.fileLockUser = &user_;
    command_.updateViewDirty = [this] { calls_.push_back("view"); };
    command_.naviResize = [this] { calls_.push_back("navi"); };
    command_.setActiveTool = [this] { calls_.push_back("tool"); };
    // Reads label 1 at the moment of the call, so the tag shows which label was stored by then:
    // "palette Skin" proves the labels were taken before the list was rebuilt. The
    // character-by-character narrowing suits the ASCII labels used here.
    command_.updatePaletteCombo = [this] {
      calls_.push_back("palette " + std::string(main_.paletteLabel[1].begin(),
                                                main_.paletteLabel[1].end()));
    };
    command_.rebuildThumbnails = [this] { calls_.push_back("thumbs"); };
  }

  void TearDown() override {
    shim::Dialogs::ClearScripts();
    ConfigStateTest::TearDown();
  }

  // Runs the command; the script plays the user on the modal dialog and returns the button
  // pressed.
  void Run(const std::function<int(TFormEnv&)>& user) {
    shim::Dialogs::ClearLog();
    shim::Dialogs::Push([&](shim::DialogRequest& request) {
      // Set only when the command really opens this form modally. It is not reset between runs, so
      // once a first dialog has been shown, a later Run that opens none leaves its script pending
      // and fails the count below.
      shown_ = request.kind == shim::DialogRequest::kModal && request.form == &Form();
      return user(Form());
    });
    ActionFileEnvExecute(Form(), command_);
    // An opened dialog uses up the script, leaving 0; a command that returns early leaves the 1
    // pushed here, which the next line discards.
    EXPECT_EQ(shim::Dialogs::Pending(), shown_ ? 0 : 1);
    shim::Dialogs::ClearScripts();
  }

  CMainConfig main_;
  bool lock_ = false;
  std::wstring user_ = L"UserName";
  TEnvCommand command_;
  std::unique_ptr<TFormEnv> formOwner_;  // made once the application exists
  TFormEnv& Form() { return *formOwner_; }
  std::vector<std::string> calls_;
  bool shown_ = false;
};

// Cancelling keeps the command from storing anything, so what is compared is purely the loading of
// settings into the controls. The form outlives the dialog, which allows reading the controls
// after Run returns.
TEST_F(FormEnvTest, DialogShowsTheCurrentValues) {
  main_.thumbSave = true;
  main_.thumbFolder = false;
  main_.thumbFolderName = L"t\u00E9";
  main_.thumbWidth = 300;
  main_.textFile = true;
  main_.autoBackup = true;
  main_.autoBackupFolderName = L"bk";
  main_.autoSave = false;
  main_.fontCaution = false;
  main_.tailMode = 1;
  main_.naviHQ = false;
  main_.displayFullPath = true;
  // Palette labels are indexed with the unlettered group at 0, so index 3 is the field
  // EditPaletteC and index 10 is EditPaletteJ; layer names count from 0, so index 13 lands in
  // EditLayer14.
  main_.paletteLabel[3] = L"Hair";
  main_.layerName[13] = L"Last";
  main_.psdLayerOptimize = false;
  system_->frameMarginX = 4;
  system_->frameMarginY = -3;
  system_->frameMarginUnit = 1;
  system_->skipGrid = true;
  system_->layerThumbMin = true;
  system_->dragZoomType = 2;
  system_->dragZoomDir = 1;
  system_->rightSpoit = true;
  system_->undoLayerVisible = false;
  system_->wheelInvert = true;
  kelm::AM()->SetMultiTouchRotate(false);
  lock_ = true;
  user_ = L"Y\u00E4m";
  Run([](TFormEnv&) { return shim::mrCancel; });
  ASSERT_TRUE(shown_);

  const TFormEnv& f = Form();
  // Values are turned into text, 0 or 1 for a check box and a number for an index or spin box, so
  // one loop can compare controls of different kinds and name the one that differs.
  const struct {
    const char* control;
    QString shown;
    QString expected;
  } rows[] = {
      {"CheckBoxThumb", QString::number(f.CheckBoxThumb->isChecked()), "1"},
      {"CheckBoxThumbFolder", QString::number(f.CheckBoxThumbFolder->isChecked()), "0"},
      {"EditFolderThumb", f.EditFolderThumb->text(), QString::fromStdWString(L"t\u00E9")},
      {"ComboBoxLong", f.ComboBoxLong->currentText(), "300"},
      {"CheckBoxText", QString::number(f.CheckBoxText->isChecked()), "1"},
      {"CheckBoxBackup", QString::number(f.CheckBoxBackup->isChecked()), "1"},
      {"EditFolderBackup", f.EditFolderBackup->text(), "bk"},
      {"CheckBoxAutoSave", QString::number(f.CheckBoxAutoSave->isChecked()), "0"},
      {"CheckBoxFontCaution", QString::number(f.CheckBoxFontCaution->isChecked()), "0"},
      {"ComboBoxTail", QString::number(f.ComboBoxTail->currentIndex()), "1"},
      {"UpDownFrameMarginX", QString::number(f.UpDownFrameMarginX->value()), "4"},
      {"UpDownFrameMarginY", QString::number(f.UpDownFrameMarginY->value()), "-3"},
      {"ComboBoxFrameMarginUnit", QString::number(f.ComboBoxFrameMarginUnit->currentIndex()), "1"},
      {"CheckBoxSkipGrid", QString::number(f.CheckBoxSkipGrid->isChecked()), "1"},
      {"CheckBoxLock", QString::number(f.CheckBoxLock->isChecked()), "1"},
      {"CheckBoxLock enabled", QString::number(f.CheckBoxLock->isEnabled()), "1"},
      {"EditLockUser", f.EditLockUser->text(), QString::fromStdWString(L"Y\u00E4m")},
      {"CheckBoxNavi", QString::number(f.CheckBoxNavi->isChecked()), "0"},
      {"CheckBoxFullPath", QString::number(f.CheckBoxFullPath->isChecked()), "1"},
      {"EditPalette__", f.EditPalette[0]->text(), "--"},
      {"EditPaletteC", f.EditPalette[3]->text(), "Hair"},
      {"EditPaletteJ", f.EditPalette[10]->text(), "J"},
      {"EditLayer1", f.EditLayer[0]->text(), "Undefined 1"},
      {"EditLayer14", f.EditLayer[13]->text(), "Last"},
      {"CheckBoxPsdLayerOptimize", QString::number(f.CheckBoxPsdLayerOptimize->isChecked()), "0"},
      {"CheckBoxLayerThumbMin", QString::number(f.CheckBoxLayerThumbMin->isChecked()), "1"},
      {"ComboBoxRotDeg", f.ComboBoxRotDeg->currentText(), "30"},
      {"ComboBoxDragType", QString::number(f.ComboBoxDragType->currentIndex()), "2"},
      {"ComboBoxDragDir", QString::number(f.ComboBoxDragDir->currentIndex()), "1"},
      {"CheckBoxRightSpoit", QString::number(f.CheckBoxRightSpoit->isChecked()), "1"},
      {"CheckBoxMultiTouchRot", QString::number(f.CheckBoxMultiTouchRot->isChecked()), "0"},
      {"CheckBoxSingleTouchPaint", QString::number(f.CheckBoxSingleTouchPaint->isChecked()), "1"},
      {"CheckBoxLayerUndo", QString::number(f.CheckBoxLayerUndo->isChecked()), "0"},
      {"CheckBoxWheelDir", QString::number(f.CheckBoxWheelDir->isChecked()), "1"},
  };
  // Rows without a setting above, such as the rotation step's 30 or the single-touch option's 1,
  // check the values the fixture starts with. The lock box is enabled because no document is open.
  for (const auto& r : rows) EXPECT_EQ(r.shown, r.expected) << r.control;
  // The controls carry their designed names, so later layouts and translations find them.
  EXPECT_EQ(f.EditPalette[0]->objectName(), "EditPalette__");
  EXPECT_EQ(f.EditPalette[10]->objectName(), "EditPaletteJ");
  EXPECT_EQ(f.EditLayer[13]->objectName(), "EditLayer14");
  EXPECT_TRUE(calls_.empty());
}

// Whole numbers are clamped to 1..2048, so 4096 becomes 2048 and -7 becomes 1. Text that does not
// convert as a whole keeps the old width: "12px" is not read as 12, and 99999999999, too large for
// int, is refused rather than clamped.
TEST_F(FormEnvTest, ThumbnailSizeIsClampedAndIgnoredWhenNoInteger) {
  const struct {
    const char* typed;
    int stored;
  } cases[] = {{"4096", 2048}, {"0", 1}, {"-7", 1}, {"2048", 2048}, {"1", 1}, {"777", 777},
               {"abc", 500}, {"", 500}, {"12px", 500}, {"99999999999", 500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Put back for each case, since the previous one stored its own result; 500 matches no clamped
    // outcome and so marks a value left alone.
    main_.thumbWidth = 500;
    Run([&](TFormEnv& f) {
      f.ComboBoxLong->setEditText(c.typed);
      return shim::mrOk;
    });
    EXPECT_EQ(main_.thumbWidth, c.stored);
  }
}

// The list runs 90, 45, 30, 15 from item 0 to item 3. A stored step outside it, such as 20 or 0,
// shows item 0, and OK then stores that item's 90.
TEST_F(FormEnvTest, RotationStepMapsToTheListAndBack) {
  const struct {
    int stored;
    int item;
    int afterOk;
  } cases[] = {{15, 3, 15}, {30, 2, 30}, {45, 1, 45}, {90, 0, 90}, {20, 0, 90}, {0, 0, 90}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    system_->viewRotDeg = c.stored;
    // Neither a list position nor Qt's -1 for no selection, so a script that did not run cannot
    // pass as a result.
    int shown = -2;
    Run([&](TFormEnv& f) {
      shown = f.ComboBoxRotDeg->currentIndex();
      return shim::mrOk;
    });
    EXPECT_EQ(shown, c.item);
    EXPECT_EQ(system_->viewRotDeg, c.afterOk);
  }
  // No item chosen leaves the step alone.
  system_->viewRotDeg = 45;
  Run([](TFormEnv& f) {
    f.ComboBoxRotDeg->setCurrentIndex(-1);
    return shim::mrOk;
  });
  EXPECT_EQ(system_->viewRotDeg, 45);
}

// The user changes every page: OK takes all of it, with the effects in the command's order.
TEST_F(FormEnvTest, OkTakesEveryValueAndAppliesItsEffects) {
  // The two flags act separately: documentActive brings in the view and navigator refreshes, while
  // documentOpen governs the lock controls, which the lock test covers.
  command_.documentActive = true;
  command_.documentOpen = true;
  Run([](TFormEnv& f) {
    f.CheckBoxThumb->setChecked(true);
    f.EditFolderThumb->setText("th");
    f.CheckBoxText->setChecked(true);
    f.CheckBoxBackup->setChecked(true);
    f.EditFolderBackup->setText("bak");
    f.CheckBoxAutoSave->setChecked(false);
    f.ComboBoxTail->setCurrentIndex(1);
    f.UpDownFrameMarginX->setValue(9);
    f.ComboBoxFrameMarginUnit->setCurrentIndex(1);
    f.CheckBoxSkipGrid->setChecked(true);
    f.CheckBoxNavi->setChecked(false);
    f.EditPalette[1]->setText("Skin");
    // An empty label is a legal value: it is stored as empty text and not replaced by the default
    // letter.
    f.EditPalette[2]->setText("");
    f.EditLayer[2]->setText(QString::fromStdWString(L"\u00DFen"));
    f.CheckBoxPsdLayerOptimize->setChecked(false);
    f.ComboBoxRotDeg->setCurrentIndex(3);
    f.ComboBoxDragType->setCurrentIndex(0);
    f.ComboBoxDragDir->setCurrentIndex(1);
    f.CheckBoxRightSpoit->setChecked(true);
    f.CheckBoxMultiTouchRot->setChecked(false);
    f.CheckBoxSingleTouchPaint->setChecked(false);
    f.CheckBoxLayerUndo->setChecked(false);
    f.CheckBoxWheelDir->setChecked(true);
    return shim::mrOk;
  });
  EXPECT_TRUE(main_.thumbSave);
  EXPECT_EQ(main_.thumbFolderName, L"th");
  EXPECT_TRUE(main_.textFile);
  EXPECT_TRUE(main_.autoBackup);
  EXPECT_EQ(main_.autoBackupFolderName, L"bak");
  EXPECT_FALSE(main_.autoSave);
  EXPECT_EQ(main_.tailMode, 1);
  EXPECT_EQ(system_->frameMarginX, 9);
  EXPECT_EQ(system_->frameMarginUnit, 1);
  EXPECT_TRUE(system_->skipGrid);
  EXPECT_FALSE(main_.naviHQ);
  EXPECT_EQ(main_.paletteLabel[1], L"Skin");
  EXPECT_EQ(main_.paletteLabel[2], L"");
  EXPECT_EQ(main_.layerName[2], L"\u00DFen");
  EXPECT_FALSE(main_.psdLayerOptimize);
  EXPECT_EQ(system_->viewRotDeg, 15);
  EXPECT_EQ(system_->dragZoomType, 0);
  EXPECT_EQ(system_->dragZoomDir, 1);
  EXPECT_TRUE(system_->rightSpoit);
  EXPECT_FALSE(kelm::AM()->GetMultiTouchRotate());
  EXPECT_FALSE(kelm::AM()->GetSingleTouchPaint());
  EXPECT_FALSE(system_->undoLayerVisible);
  EXPECT_TRUE(system_->wheelInvert);
  // The palette list is rebuilt after the labels are taken.
  EXPECT_EQ(calls_, (std::vector<std::string>{"view", "navi", "tool", "palette Skin"}));

  // Without an active document only the toolbar and the palette list follow.
  calls_.clear();
  command_.documentActive = false;
  // Nothing is edited this time, so OK writes back what the form was loaded with; the palette tag
  // still reads Skin because the first run stored it.
  Run([](TFormEnv&) { return shim::mrOk; });
  EXPECT_EQ(calls_, (std::vector<std::string>{"tool", "palette Skin"}));
}

TEST_F(FormEnvTest, LockSettingsChangeOnlyWhileNoDocumentIsOpen) {
  for (const bool open : {false, true}) {
    SCOPED_TRACE(open ? "document open" : "no document");
    lock_ = false;
    user_ = L"UserName";
    command_.documentOpen = open;
    bool enabled = false;
    Run([&](TFormEnv& f) {
      enabled = f.CheckBoxLock->isEnabled() && f.EditLockUser->isEnabled() &&
                f.LabelLockUser->isEnabled();
      // A disabled control cannot be changed by the user.
      if (f.CheckBoxLock->isEnabled()) f.CheckBoxLock->setChecked(true);
      // setText and setChecked work on disabled widgets too, so the script has to check isEnabled
      // itself to act as a user would.
      if (f.EditLockUser->isEnabled()) f.EditLockUser->setText("Ann");
      return shim::mrOk;
    });
    EXPECT_EQ(enabled, !open);
    EXPECT_EQ(lock_, !open);
    EXPECT_EQ(user_, open ? L"UserName" : L"Ann");
  }
}

// The thumbnail rebuild comes last, after the toolbar and palette list, and depends on a change of
// the stored mode, so pressing OK alone does not cause it.
TEST_F(FormEnvTest, ThumbnailsAreRebuiltOnlyWhenTheirModeChanged) {
  const struct {
    bool toggle;
    int button;
    std::vector<std::string> calls;
  } cases[] = {
      {true, shim::mrOk, {"tool", "palette A", "thumbs"}},
      {false, shim::mrOk, {"tool", "palette A"}},
      {true, shim::mrCancel, {}},
  };
  for (const auto& c : cases) {
    calls_.clear();
    // The cases follow one another without a reset, so the mode left by the first is the start of
    // the second; the expectation is relative to this value.
    const bool before = system_->layerThumbMin;
    Run([&](TFormEnv& f) {
      if (c.toggle) f.CheckBoxLayerThumbMin->setChecked(!f.CheckBoxLayerThumbMin->isChecked());
      return c.button;
    });
    EXPECT_EQ(calls_, c.calls);
    EXPECT_EQ(system_->layerThumbMin, c.button == shim::mrOk && c.toggle ? !before : before);
  }
}

// Cancel after editing every page, the group names reset by their button included, changes
// nothing anywhere, and calls nothing.
TEST_F(FormEnvTest, CancelChangesNothing) {
  main_.paletteLabel[4] = L"Eyes";
  // Saving now gives a baseline in the stored form. Saving again after Cancel and comparing the
  // two sections detects a changed value in them without listing the settings one by one.
  main_.SaveConfig(system_.get());
  main_.SaveConfigLabel();
  const auto before = velmio_config_test::Section(main_.config, "MainWindow");
  const auto labelsBefore = velmio_config_test::Section(main_.label, "Palette");
  Run([](TFormEnv& f) {
    for (QCheckBox* box : f.findChildren<QCheckBox*>()) box->setChecked(!box->isChecked());
    // findChildren searches the whole tree, so this also reaches the editors inside spin boxes and
    // editable combo boxes, not just the standalone fields.
    for (QLineEdit* edit : f.findChildren<QLineEdit*>()) edit->setText("changed");
    for (QComboBox* combo : f.findChildren<QComboBox*>()) combo->setCurrentIndex(0);
    for (QSpinBox* spin : f.findChildren<QSpinBox*>()) spin->setValue(77);
    f.ButtonLabelInit->click();
    // Checked while the dialog is open, to show that the button did replace the label in the
    // control; the setting itself must still read Eyes after Cancel.
    EXPECT_EQ(f.EditPalette[4]->text(), "D");
    return shim::mrCancel;
  });
  EXPECT_EQ(main_.paletteLabel[4], L"Eyes");
  main_.SaveConfig(system_.get());
  main_.SaveConfigLabel();
  EXPECT_EQ(velmio_config_test::Section(main_.config, "MainWindow"), before);
  EXPECT_EQ(velmio_config_test::Section(main_.label, "Palette"), labelsBefore);
  EXPECT_FALSE(lock_);
  EXPECT_EQ(user_, L"UserName");
  EXPECT_TRUE(calls_.empty());
}

// Only the two folder names are checked: a name that cannot be a folder disables OK while its
// option is on; only the thumbnail folder's says why.
TEST_F(FormEnvTest, FolderNamesThatCannotBeFoldersDisableOk) {
  const QString why = QString::fromStdWString(EnvStr(0));
  const struct {
    const char* name;
    // thumbFolder decides whether the name is checked, thumbs does not: with thumbnails off and
    // the name a:b, OK is still disabled and the reason shown. The edit field needs both options
    // on.
    bool thumbs, thumbFolder;
    const wchar_t* thumbName;
    bool backup;
    const wchar_t* backupName;
    bool ok;
    bool told;
  } cases[] = {
      {"good names", true, true, L"_thumb_", true, L"_backup_", true, false},
      {"a colon with thumbnails off", false, true, L"a:b", false, L"_backup_", false, true},
      {"a double quote is a folder", true, true, L"say \"x\"", false, L"", true, false},
      {"a question mark is not", true, true, L"what?", false, L"", false, true},
      {"an empty name is not", true, true, L"", false, L"", false, true},
      {"beside the file: the name is not used", true, false, L"a/b", false, L"", true, false},
      {"a bad backup name says nothing", true, true, L"_thumb_", true, L"a|b", false, false},
      {"backups off: their name is not used", true, true, L"_thumb_", false, L"<>", true, false},
      {"both bad: the thumbnail name is told", true, true, L"*", true, L"\\", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    main_.thumbSave = c.thumbs;
    main_.thumbFolder = c.thumbFolder;
    main_.thumbFolderName = c.thumbName;
    main_.autoBackup = c.backup;
    main_.autoBackupFolderName = c.backupName;
    // Both results start out wrong, the opposite state and a text no row expects, so the case
    // fails if the script never reads them.
    bool ok = !c.ok;
    QString status = "unread";
    Run([&](TFormEnv& f) {
      ok = f.BitBtnOk->isEnabled();
      status = f.StatusBar->currentMessage();
      EXPECT_EQ(f.EditFolderThumb->isEnabled(), c.thumbs && c.thumbFolder);
      EXPECT_EQ(f.EditFolderBackup->isEnabled(), c.backup);
      EXPECT_EQ(f.ComboBoxLong->isEnabled(), c.thumbs);
      return shim::mrCancel;
    });
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(status, c.told ? why : QString());
  }
}

// Typing and switching recheck at once; the folder switch tells where thumbnails go.
TEST_F(FormEnvTest, TypingAndSwitchingRecheckTheNames) {
  main_.thumbSave = true;
  main_.thumbFolder = true;
  main_.thumbFolderName = L"_thumb_";
  Run([](TFormEnv& f) {
    EXPECT_TRUE(f.BitBtnOk->isEnabled());
    f.EditFolderThumb->setFocus();
    // The colon is appended to the seven characters already there and makes the name unusable;
    // removing it with Backspace must enable OK again without leaving the field.
    QTest::keyClick(f.EditFolderThumb, Qt::Key_Colon, Qt::ShiftModifier);
    EXPECT_EQ(f.EditFolderThumb->text(), "_thumb_:");
    EXPECT_FALSE(f.BitBtnOk->isEnabled());
    EXPECT_EQ(f.StatusBar->currentMessage(), QString::fromStdWString(EnvStr(0)));
    QTest::keyClick(f.EditFolderThumb, Qt::Key_Backspace);
    EXPECT_TRUE(f.BitBtnOk->isEnabled());
    f.CheckBoxThumbFolder->click();
    EXPECT_EQ(f.StatusBar->currentMessage(), QString::fromStdWString(EnvStr(2)));
    f.CheckBoxThumbFolder->click();
    EXPECT_EQ(f.StatusBar->currentMessage(), QString::fromStdWString(EnvStr(1)));
    f.CheckBoxBackup->setChecked(true);
    f.EditFolderBackup->setText("?");
    // Shift types no character: it delivers a key press and release to the field while its text
    // stays "?".
    QTest::keyClick(f.EditFolderBackup, Qt::Key_Shift);
    EXPECT_FALSE(f.BitBtnOk->isEnabled());
    // The name is still "?", yet OK comes back, because a switched-off backup's name does not
    // count.
    f.CheckBoxBackup->setChecked(false);
    EXPECT_TRUE(f.BitBtnOk->isEnabled());
    return shim::mrCancel;
  });
}

TEST_F(FormEnvTest, NothingHappensBeforeStartUpHasFinished) {
  // With started false the command returns before opening the form, so the script stays unused and
  // Run's count of pending scripts expects 1. The other tests leave the flag as it was
  // constructed.
  command_.started = false;
  Run([](TFormEnv&) { return shim::mrOk; });
  EXPECT_FALSE(shown_);
  EXPECT_TRUE(calls_.empty());
}

}  // namespace
