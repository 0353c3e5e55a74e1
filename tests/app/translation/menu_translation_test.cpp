// The main menu in English and Chinese: every row of the table reaches its menu row, the actions
// keep their design captions, Japanese leaves everything as designed, and the first activation
// translates before the command line's file opens.
#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QLocale>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/frame/main_form.h"
#include "app/frame/menu_items.h"
#include "app/translation/translate.h"
#include "dizov/model/message_text.h"
#include "kelm/base/sys.h"
#include "platform/dialogs.h"
#include "tests/app/frame_fixture.h"

namespace app_test {
namespace {

using translation::TTextRow;

// Applies the caption table to a live main form and compares counts, texts, signals and widths
// with fixed expectations. Rows and the commands behind them are separate QAction objects:
// captions are set on the row, while triggering, enabled state and checked state pass between the
// two. The MenuTr helpers walk the menu bar or find a row by object name, and the fixture tests
// build on them. The language is process-wide state, so tests that run TranslateMainMenu set it
// with SetSLocale first. Japanese applies no texts, so a check of the design captions has to come
// before a translation or on newly created forms.
class MenuTranslation : public velmio_test::JapaneseFrameTest {};

// Every row of the menu bar, submenus' own rows included, by menu order.
void MenuTrCollect(QMenu* menu, std::vector<QAction*>& rows) {
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) continue;
    rows.push_back(a);
    // The walk is depth first: a row is listed before the rows of its own submenu, to whatever
    // depth the menus nest.
    if (a->menu() != nullptr) MenuTrCollect(a->menu(), rows);
  }
}

std::vector<QAction*> MenuTrRows() {
  std::vector<QAction*> rows;
  for (QAction* top : MainForm->menuBar()->actions()) {
    // The top rows are added here because MenuTrCollect lists what is inside a menu, not the row
    // that opens it.
    rows.push_back(top);
    if (top->menu() != nullptr) MenuTrCollect(top->menu(), rows);
  }
  return rows;
}

// The top menu (by its row's name) that a row belongs to.
QString MenuTrTopOf(QAction* row) {
  // Works by searching each top menu in turn, collecting its rows afresh. A top row belongs to
  // itself, so it counts towards its own menu.
  for (QAction* top : MainForm->menuBar()->actions()) {
    if (top == row) return top->objectName();
    std::vector<QAction*> rows;
    if (top->menu() != nullptr) MenuTrCollect(top->menu(), rows);
    for (QAction* a : rows) {
      if (a == row) return top->objectName();
    }
  }
  // A row found under no top menu gives an empty name. In the per-menu counts that becomes an
  // extra key, so the comparison with the expected map fails.
  return QString();
}

// The search covers all descendants of the form and gives null when no action has that object
// name, so a renamed row shows up as a null pointer.
QAction* MenuTrRow(const char* name) { return MainForm->findChild<QAction*>(QString::fromLatin1(name)); }

// Chinese text also returns true, since it shares the ideograph range, so a false result is
// expected of English captions only.
bool MenuTrHasKanaOrKanji(const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // The first range covers hiragana and katakana, the second the common unified ideographs. One
    // character in either is enough: "新規作成(&N)..." is caught at its first character.
    if ((u >= 0x3040 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF)) return true;
  }
  return false;
}

TEST_F(MenuTranslation, EachLanguageSetsEveryRowOfItsMenuOnce) {
  // Each count takes in the top row itself and the rows of its submenus. The ten counts add up to
  // 214, the total checked below, so adding or removing a table row means changing both.
  const std::map<QString, int> expected = {{"FileItem", 30},   {"EditItem", 22},  {"SelectItem", 17},
                                           {"FilterItem", 32}, {"ViewItem", 24},  {"SnapItem", 16},
                                           {"ColorItem", 14},  {"ToolItem", 32},  {"WindowItem", 16},
                                           {"HelpItem", 11}};
  for (const int language : {kelm::SLOCALE_ENGLISH, kelm::SLOCALE_CHINESE}) {
    SCOPED_TRACE(language);
    std::map<QString, int> perMenu;
    std::set<QObject*> seen;
    const translation::TApplied applied = translation::ApplyTextRows(
        MainForm, translation::MainMenuRows(), language, [&](QObject* control, const TTextRow& row, const QString&) {
          auto* a = qobject_cast<QAction*>(control);
          // Inside the callback this assertion leaves just the callback, so the rows after a wrong
          // control are still checked.
          ASSERT_NE(a, nullptr) << row.control;
          // Insertion fails for a control already in the set, which catches two table rows naming
          // the same control even when the total is right.
          EXPECT_TRUE(seen.insert(control).second) << row.control << " set twice";
          ++perMenu[MenuTrTopOf(a)];
        });
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(applied.missing.empty()) << applied.missing.front();
    EXPECT_EQ(applied.set, 214);
    EXPECT_EQ(perMenu, expected);
  }
  // Japanese sets nothing.
  const translation::TApplied none = translation::ApplyTextRows(
      MainForm, translation::MainMenuRows(), kelm::SLOCALE_JAPANESE,
      [](QObject*, const TTextRow& row, const QString&) { ADD_FAILURE() << row.control; });
  // The callback would fail for any row it was given; this checks the returned count as well.
  EXPECT_EQ(none.set, 0);
}

TEST_F(MenuTranslation, RowsReadExactlyAsStoredInBothLanguages) {
  struct Case {
    const char* row;
    const char* english;
    const char* chinese;
  };
  const Case cases[] = {
      {"FileItem", "&File", "文件(&F)"},
      {"FileNewItem", "&New...", "新建(&N)..."},
      {"FileSaveAsItem", "Save &As...", "另存为(&A)..."},
      {"FileSaveAsFolderItem", "Sa&ve As", "另存为(&V)"},
      {"FileRasterCMYKItem", "Export as &PSD file in CMYK format...", "Export as PSD file in CMYK format(&P)..."},
      // The tablet rows name no interface; their blanks stay.
      {"FileTabletInitItem", "Initialize", "初始化数位板 (&I) "},
      {"FileTabletMode0Item", "Mapping -> Normal", "映射->标准 (&S)"},
      {"FileTabletMode1Item", "Mapping -> Primary Display", "映射->主显示器 (&P)"},
      {"FileTabletHighItem", "Use High-precision Coordinates ", "使用高精度坐标 (&H)"},
      {"FileTabletSensitiveItem", "Increase the sensitivity of the stylus",
       "Increase the sensitivity of the stylus(&B)"},
      {"FileEnvItem", "S&ettings...", "首选项(&E)..."},
      {"FileShortcutItem", "Shortcut S&ettings...", "快捷键设置..."},
      {"EditUndoItem", "Undo", "撤销(&Z)"},
      {"EditPasteItem", "Paste", "粘贴(&V)..."},
      {"EditClearThroughItem", "Clear Through", "Clear Through(&T)"},
      {"EditRotateItem", "Rotate", "旋转图像(&K)"},
      {"SelectGaussItem", "&Gaussian Blur...", "高斯模糊(&G)..."},
      {"FilterItem", "Fil&ter", "滤镜(&L)"},
      {"FilterColorARGBItem", "Channel Operation...", "Channel Operation..."},
      {"FilterSharpItem", "Sharp", "Sharp(&S)"},
      {"ViewActiveLayerItem", "Show only &Active Layer", "仅显示活动层 (&A)"},
      {"ViewLayerPreviewSettingsItem", "Layer Preview Settings...", "Layer Preview Settings...(&O)"},
      {"ViewAllEndItem", "Reset Rotation/Flip", "重置旋转/翻转(&N)"},
      {"SnapItem", "S&nap", "对齐(&N)"},
      {"SnapShapeCmItem", "cm", "cm"},
      {"ColorToggleItem", "Toggle Fore/Transparent", "切换前景色/背景色和透明色"},
      {"ToolBrushGroupItem", "Brush", "画笔"},
      {"ToolBrushItem", "Brush", "画笔"},
      {"ToolFillLassoItem", "Lasso", "Fill Lasso"},
      {"ToolSelectLassoItem", "Fill Lasso", "套索"},
      {"ToolHandRotItem", "Hand (Rotate)", "抓手(旋转)"},
      {"WindowObjectItem", "LayerInfo/Object", "图层信息(&O)"},
      {"WindowDarkItem", "Dark UI", "Dark UI"},
      {"HelpMultiThreadItem", "&Multi Threading", "&多线程"},
      {"HelpThreadAutoItem", "Auto", "自动的"},
      {"HelpEventThreadItem", "Make brush drawing a separate thread", "Make &brush drawing a separate thread"},
      {"HelpFolderItem", "Open Config Folder...", "打开设置文件夹(&C)..."},
  };
  // Rows no table lists keep their design captions in every language.
  const char* const untouched[] = {"HelpItem", "HelpLangItem", "HelpLangChineseItem", "ViewZoom12Item",
                                   "FileTabletApiBoth", "SnapOffItem", "HelpDevBenchItem", "HelpThread16Item"};
  // The captions are taken before the first translation; read later, they could already hold a
  // changed text and the comparison would prove nothing.
  std::map<std::string, QString> design;
  for (const char* name : untouched) {
    ASSERT_NE(MenuTrRow(name), nullptr) << name;
    design[name] = MenuTrRow(name)->text();
  }
  // Pins one captured caption to a literal, so that the capture is known to hold design text and
  // not merely to equal itself.
  EXPECT_EQ(design["HelpItem"], QStringLiteral("&Help"));
  // The form is not rebuilt between the languages, so the Chinese texts must replace English ones
  // already set, not just design captions.
  for (const int language : {kelm::SLOCALE_ENGLISH, kelm::SLOCALE_CHINESE}) {
    SCOPED_TRACE(language);
    kelm::SetSLocale(language);
    // A second run leaves the same texts.
    for (int run = 0; run < 2; ++run) {
      const translation::TApplied applied = translation::TranslateMainMenu();
      // The second run also reports 214: the count is of rows applied, not of rows whose text
      // changed.
      EXPECT_EQ(applied.set, 214);
      EXPECT_TRUE(applied.missing.empty());
    }
    for (const Case& c : cases) {
      QAction* row = MenuTrRow(c.row);
      ASSERT_NE(row, nullptr) << c.row;
      // Both sides are compared as UTF-8 strings, so a trailing blank or a different bracket
      // counts as a difference.
      EXPECT_EQ(row->text().toStdString(), language == kelm::SLOCALE_ENGLISH ? c.english : c.chinese) << c.row;
    }
    for (const char* name : untouched) EXPECT_EQ(MenuTrRow(name)->text(), design[name]) << name;
    // The menu's title must agree with the caption of the row that opens it.
    EXPECT_EQ(MainForm->FileItem->title().toStdString(), language == kelm::SLOCALE_ENGLISH ? "&File" : "文件(&F)");
  }
}

TEST_F(MenuTranslation, EnglishRowsShowNoKanaOrKanjiAndActionsKeepTheirCaptions) {
  kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
  const QString actionNew = MainForm->ActionFileNew->text();
  // No change handler runs while the texts are set.
  int changes = 0;
  // Connected before the translation, so that a text set with its signal let through is counted.
  // QAction::setText normally emits changed() when the text differs.
  for (QAction* a : MenuTrRows()) QObject::connect(a, &QAction::changed, [&changes] { ++changes; });
  QObject::connect(MainForm->ActionFileNew, &QAction::changed, [&changes] { ++changes; });
  translation::TranslateMainMenu();
  EXPECT_EQ(changes, 0);

  QAction* newRow = MenuTrRow("FileNewItem");
  ASSERT_NE(newRow, nullptr);
  // The row found by name must be the very object linked to the command, otherwise the text checks
  // below would look at an unrelated action.
  EXPECT_EQ(newRow, LinkedMenuItem(MainForm->ActionFileNew));
  EXPECT_EQ(newRow->text().toStdString(), "&New...");
  EXPECT_EQ(MainForm->ActionFileNew->text(), actionNew);
  // The line above shows that the caption did not change; this one shows that it is the Japanese
  // design caption.
  EXPECT_EQ(MainForm->ActionFileNew->text().toStdString(), "新規作成(&N)...");
  for (QAction* a : MenuTrRows()) {
    EXPECT_FALSE(MenuTrHasKanaOrKanji(a->text())) << a->objectName().toStdString() << ": " << a->text().toStdString();
  }

  // The row runs its action, and shows its action's enabled and checked state.
  QAction* action = MainForm->ActionHelpMT;
  QAction* row = MenuTrRow("HelpMultiThreadItem");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row, LinkedMenuItem(action));
  int runs = 0;
  QObject::connect(action, &QAction::triggered, [&runs] { ++runs; });
  // The starting state is read rather than assumed, so the checks hold whether the option starts
  // on or off.
  const bool checked = action->isChecked();
  row->trigger();
  EXPECT_EQ(runs, 1);
  // One trigger must flip the state exactly once. If the row and the command each toggled it, the
  // state would be back where it started.
  EXPECT_EQ(action->isChecked(), !checked);
  EXPECT_EQ(row->isChecked(), !checked);
  // Now the command is run directly, to show that the state also travels from command to row. This
  // is the second run counted.
  action->trigger();
  EXPECT_EQ(row->isChecked(), checked);
  action->setEnabled(false);
  EXPECT_FALSE(row->isEnabled());
  row->trigger();
  // The two runs are the row's first trigger and the command's own; the trigger on the disabled
  // row adds none.
  EXPECT_EQ(runs, 2) << "a disabled row runs nothing";
  action->setEnabled(true);
  EXPECT_TRUE(row->isEnabled());
  // The checked and enabled changes above passed through the link, and must not have brought the
  // command's caption back to the row.
  EXPECT_EQ(row->text().toStdString(), "&Multi Threading");

  // A caption the opening of a menu sets is the row's: the action keeps its own.
  MainForm->WindowItemClick();
  EXPECT_EQ(MenuTrRow("WindowTabItem")->text(), MainForm->NStr(4));
  EXPECT_FALSE(MenuTrHasKanaOrKanji(MenuTrRow("WindowTabItem")->text()));
  EXPECT_TRUE(MenuTrHasKanaOrKanji(MainForm->ActionWindowTab->text()));
}

TEST_F(MenuTranslation, ARowNamingAMissingControlIsReported) {
  // The unknown name stands between two good ones, so the check also shows that a miss does not
  // stop the rows after it.
  static constexpr TTextRow kRows[] = {
      {"FileNewItem", translation::TSet::MenuCaption, "&New...", "新建(&N)..."},
      {"FileNewItemRenamed", translation::TSet::MenuCaption, "&Gone", "走了"},
      {"EditItem", translation::TSet::MenuCaption, "&Edit", "编辑(&E)"},
  };
  for (const int language : {kelm::SLOCALE_ENGLISH, kelm::SLOCALE_CHINESE}) {
    const translation::TApplied applied = translation::ApplyTextRows(MainForm, kRows, language);
    // Three rows less the missing one: a row that finds no control is listed in missing and left
    // out of the count.
    EXPECT_EQ(applied.set, 2);
    EXPECT_EQ(applied.missing, std::vector<std::string>{"FileNewItemRenamed"});
  }
}

TEST_F(MenuTranslation, TheFirstActivationTranslatesBeforeTheCommandLineFileOpens) {
  // A file that is no picture: its open brings up a box, in which the menu is looked at.
  const QString bad = xdg_->Root() + "/broken.png";
  {
    // The inner block closes the file, so its contents are written out before the form tries to
    // open it.
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
  }
  struct Case {
    int language;
    const char* fileNew;  // what FileNewItem reads while the file opens
    int runs;             // translations run
  };
  const Case cases[] = {
      {kelm::SLOCALE_JAPANESE, "新規作成(&N)...", 0},
      {kelm::SLOCALE_ENGLISH, "&New...", 1},
      {kelm::SLOCALE_CHINESE, "新建(&N)...", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // New forms for each case: captions set by the previous language would otherwise remain, and
    // the Japanese case expects the design text.
    DestroyForms();
    CreateForms();
    // As the frame's creation would have fixed it from the settings.
    kelm::SetSLocale(c.language);
    MainForm->CommandLineFile = bad.toStdWString();
    std::vector<std::string> seen;
    // More answers are queued than need be used; the test does not fix how many boxes a failed
    // open brings up.
    for (int box = 0; box < 4; ++box) {
      shim::Dialogs::Push([&seen](shim::DialogRequest&) {
        seen.push_back(MenuTrRow("FileNewItem")->text().toStdString());
        return int(kelm::NDialog::RESULT_OK);
      });
    }
    // The counter keeps running across cases, so each case compares the difference and not the
    // value.
    const int before = translation::VelmioMenuTranslateRuns();
    MainForm->FirstActivate = true;
    MainForm->FormActivate(MainForm);
    // The second activation must not translate again: English and Chinese expect a difference of
    // 1, not 2.
    MainForm->FormActivate(MainForm);
    // Drops unused answers, which refer to this pass's seen list and must not be called after it
    // is gone.
    shim::Dialogs::ClearScripts();
    EXPECT_EQ(translation::VelmioMenuTranslateRuns() - before, c.runs);
    ASSERT_FALSE(seen.empty()) << "the broken file brought up no box";
    // The first box is the earliest view of the menu during the open, so a translation that came
    // after it would show the design caption here.
    EXPECT_EQ(seen.front(), c.fileNew);
  }
}

TEST(MenuTranslationLanguage, TheLanguageFollowsTheSettingAndTheSystemLocale) {
  struct Case {
    int langIndex;       // "LangIndex": 0 automatic, 1 Japanese, 2 English, 3 Chinese
    const char* locale;  // LANG, for the automatic choice
    int language;
  };
  // With index 0 the locale decides: both Chinese locales give Chinese, Japanese gives Japanese,
  // and German or "C" falls to English. Indexes 1 to 3 ignore the locale, as in {1, "zh_CN.UTF-8"}
  // giving Japanese. An index outside the list, here 7, gives Japanese too.
  const Case cases[] = {
      {0, "zh_CN.UTF-8", kelm::SLOCALE_CHINESE},  {0, "zh_TW.UTF-8", kelm::SLOCALE_CHINESE},
      {0, "ja_JP.UTF-8", kelm::SLOCALE_JAPANESE}, {0, "de_DE.UTF-8", kelm::SLOCALE_ENGLISH},
      {0, "C", kelm::SLOCALE_ENGLISH},            {1, "zh_CN.UTF-8", kelm::SLOCALE_JAPANESE},
      {2, "ja_JP.UTF-8", kelm::SLOCALE_ENGLISH},  {3, "C", kelm::SLOCALE_CHINESE},
      {7, "de_DE.UTF-8", kelm::SLOCALE_JAPANESE},
  };
  for (const Case& c : cases) {
    // Qt's system locale on Linux is the locale of this name (LC_ALL, LC_MESSAGES or LANG).
    const QLocale::Language system = QLocale(QString::fromLatin1(c.locale)).language();
    EXPECT_EQ(TMainForm::ChosenLanguage(c.langIndex, system), c.language) << c.langIndex << " " << c.locale;
  }
}

TEST(MenuTranslationLink, ARowKeepsItsCommandsCheckWhenTheCommandKeepsIt) {
  velmio_test::FrameApp();
  // A command that stays checked when run again, as one of an exclusive group does.
  QActionGroup group(nullptr);
  QAction* first = group.addAction(QStringLiteral("一"));
  QAction* second = group.addAction(QStringLiteral("二"));
  for (QAction* a : {first, second}) a->setCheckable(true);
  first->setChecked(true);
  QAction* row = LinkMenuItem(first, QStringLiteral("FirstItem"));
  // A second link request returns the existing row even though it asks for another name.
  EXPECT_EQ(LinkMenuItem(first, QStringLiteral("Other")), row) << "one row per command";
  EXPECT_EQ(LinkedMenuItem(first), row);
  // Asking for the row of a command that was never linked gives null and creates nothing.
  EXPECT_EQ(LinkedMenuItem(second), nullptr);
  ASSERT_TRUE(row->isChecked());
  // The group is exclusive by default, so the checked command stays checked and has no change to
  // announce. A row that toggled itself would end up unchecked, so the link has to restore its
  // check.
  row->trigger();
  EXPECT_TRUE(first->isChecked());
  EXPECT_TRUE(row->isChecked());
  second->trigger();
  // Running the second command makes the group uncheck the first, and the first command's row must
  // follow although it was not touched itself.
  EXPECT_FALSE(row->isChecked());
  // The caption follows the command's until the row's own is set apart.
  first->setText(QStringLiteral("壱"));
  EXPECT_EQ(row->text(), QStringLiteral("壱"));
  row->setText(QStringLiteral("One"));
  first->setText(QStringLiteral("一"));
  // Once the row has a text of its own, later caption changes of the command no longer reach it;
  // this is what keeps a translation in place.
  EXPECT_EQ(row->text(), QStringLiteral("One"));
}

TEST_F(MenuTranslation, MenuBarAndMenusFitTheFrameInEveryLanguage) {
  QMenuBar* bar = MainForm->menuBar();
  std::vector<QMenu*> menus;
  for (QAction* a : MenuTrRows()) {
    if (a->menu() != nullptr) menus.push_back(a->menu());
  }
  // Counts top menus and submenus together, and guards the width loop below against passing over a
  // short or empty list.
  ASSERT_EQ(menus.size(), 30u);
  // The frame's design client width: every top menu must stay reachable on the bar, not folded
  // into its overflow, and no menu should be wider than the frame.
  constexpr int kFrameWidth = 620;
  int japanese = 0;
  // Japanese must come first: it supplies the width the others are compared with, and setting it
  // after a translation would not bring the design captions back.
  for (const int language : {kelm::SLOCALE_JAPANESE, kelm::SLOCALE_ENGLISH, kelm::SLOCALE_CHINESE}) {
    SCOPED_TRACE(language);
    kelm::SetSLocale(language);
    translation::TranslateMainMenu();
    const int needs = bar->sizeHint().width();
    if (language == kelm::SLOCALE_JAPANESE) {
      japanese = needs;
    } else {
      EXPECT_LE(needs, kFrameWidth);
      // A translated bar has two limits, the frame's width and the width of the Japanese bar, so
      // the narrower one decides.
      EXPECT_LE(needs, japanese);
    }
    // The size hint gives the width a menu asks for without opening it, so submenus are measured
    // as well, in all three languages.
    for (QMenu* m : menus) EXPECT_LE(m->sizeHint().width(), kFrameWidth) << m->title().toStdString();
  }
}

}  // namespace
}  // namespace app_test
