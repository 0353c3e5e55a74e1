// The project, output, editing, selection, pattern, shortcut and filter dialogs in English and
// Chinese: every row of each form's table reaches its control, the special rows read as stored,
// lists are rebuilt without running their handlers, and the first activation of the frame runs
// every translation in its order before the command line's file opens.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/dialogs/filter_hsv_win.h"
#include "app/dialogs/filter_noise_win.h"
#include "app/dialogs/filter_ryusen_win.h"
#include "app/dialogs/progress_win.h"
#include "app/windows/form_shortcut.h"
#include "app/frame/main_form.h"
#include "app/translation/translate.h"
#include "app/translation/translate_dialogs2.h"
#include "app/translation/translate_untabled.h"
#include "dizov/model/message_text.h"
#include "kelm/base/sys.h"
#include "platform/dialogs.h"
#include "tests/app/dialog_fit.h"
#include "tests/app/frame_fixture.h"

namespace app_test {
namespace {

using translation::TFormTable;
using translation::TSet;
using translation::TTextRow;

// Fixture for every test here. The tests install observers that capture their own local variables
// by reference, and the observer is global to the translation code, so the fixture must not let
// one outlive its test.
class DialogTranslation2 : public velmio_test::JapaneseFrameTest {
 protected:
  // Runs after a test that returned early through an ASSERT as well, where the test's own reset
  // was not reached. The observer goes first, so nothing the base class does while tearing down
  // can call a lambda whose captured locals are gone.
  void TearDown() override {
    translation::SetFormObserver(nullptr);
    JapaneseFrameTest::TearDown();
  }
};

// Joins the five groups of tables into one list by value, in the order project, edit, select,
// filter, line filter. The tests walk this list to reach every form, so a group added to the
// translation code must be added here too.
std::vector<TFormTable> Tr2Tables() {
  std::vector<TFormTable> all;
  // The braced list compiles only while all five functions return the same type, because the loop
  // deduces one element type from them.
  for (const auto tables : {translation::ProjectDialogTables(), translation::EditDialogTables(),
                            translation::SelectDialogTables(), translation::FilterDialogTables(),
                            translation::LineFilterDialogTables()}) {
    all.insert(all.end(), tables.begin(), tables.end());
  }
  return all;
}

// Looks a table up by the name of its translate function. The list is built once and kept for the
// life of the process, so the returned reference stays valid. The form is fetched through t.form()
// at each use.
const TFormTable& Tr2Table(const std::string& name) {
  static const std::vector<TFormTable> all = Tr2Tables();
  for (const TFormTable& t : all) {
    if (name == t.name) return t;
  }
  // An unknown name marks the test as failed but still returns a real table, so a caller that
  // chains .form() onto the result has something to work on. This needs at least one table in the
  // list.
  ADD_FAILURE() << "no table " << name;
  return all.front();
}

// The texts a row kind sets; a refilled combo's selection is no text.
bool Tr2IsText(const TTextRow& row) { return row.set != TSet::SelectedIndex; }

// Tests the UTF-16 units against two blocks: hiragana and katakana at 3040 to 30FF, and the
// unified ideographs at 4E00 to 9FFF. Chinese text matches as well: 灰 is 7070 and falls in the
// second block. Full-width punctuation and half-width kana lie outside both.
bool Tr2HasKanaOrKanji(const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if ((u >= 0x3040 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF)) return true;
  }
  return false;
}

// Finds the tab widget of which this widget is a page. Qt puts pages inside an inner stacked
// widget, so the direct parent is not the tab widget and the parents have to be climbed. A label
// lying on a page also reaches the tab widget, but indexOf gives -1 for it and the result is null.
QTabWidget* Tr2TabOwner(QWidget* page) {
  for (QWidget* p = page->parentWidget(); p != nullptr; p = p->parentWidget()) {
    if (auto* tabs = qobject_cast<QTabWidget*>(p)) return tabs->indexOf(page) >= 0 ? tabs : nullptr;
  }
  return nullptr;
}

// What the user sees of a control for a row kind.
QString Tr2Shown(QObject* form, const char* control, TSet set, int index = 0) {
  // findChild searches only below the object it is called on, so a row that names the form itself,
  // as window captions do, has to be matched by object name first.
  QWidget* w = form->objectName() == QLatin1String(control)
                   ? qobject_cast<QWidget*>(form)
                   : form->findChild<QWidget*>(QString::fromLatin1(control));
  // The bracketed markers stand in for a text that cannot be read. They differ from every text
  // expected in the table of special rows, so a renamed or retyped control fails there with a
  // readable message.
  if (w == nullptr) return QStringLiteral("<no control>");
  switch (set) {
    case TSet::WindowCaption:
      return w->windowTitle();
    case TSet::Hint:
      return w->toolTip();
    case TSet::ItemsEntry:
    case TSet::ItemsEntryPut:
      if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->itemText(index);
      // A radio group's entries are its radio buttons in findChildren order, so the index is the
      // position among them. It must be in range here, since at() does not tolerate an index past
      // the end.
      if (auto* group = qobject_cast<QGroupBox*>(w)) return group->findChildren<QRadioButton*>().at(index)->text();
      return QStringLiteral("<no list>");
    case TSet::ColumnCaption:
      if (auto* tree = qobject_cast<QTreeWidget*>(w)) return tree->headerItem()->text(index);
      return QStringLiteral("<no columns>");
    // Caption rows leave the switch here and are read below according to the class of the control.
    default:
      break;
  }
  if (auto* group = qobject_cast<QGroupBox*>(w)) return group->title();
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
  // Tried last, because a tab page has no caption of its own: its text belongs to the tab widget
  // and is read by the page's position.
  if (QTabWidget* tabs = Tr2TabOwner(w)) return tabs->tabText(tabs->indexOf(w));
  return QStringLiteral("<no caption>");
}

// Whether a control can show what its row sets.
bool Tr2Fits(QObject* control, QWidget* form, const TTextRow& row) {
  auto* w = qobject_cast<QWidget*>(control);
  if (w == nullptr) return false;
  switch (row.set) {
    case TSet::WindowCaption:
      // A window caption makes sense only on the form itself, and the Caption case below refuses
      // the form, so a row with the two kinds mixed up fails either way.
      return w == form;
    case TSet::Caption:
      return w != form && (qobject_cast<QLabel*>(w) != nullptr || qobject_cast<QAbstractButton*>(w) != nullptr ||
                           qobject_cast<QGroupBox*>(w) != nullptr || Tr2TabOwner(w) != nullptr);
    case TSet::Hint:
      return qobject_cast<QAbstractButton*>(w) != nullptr;
    case TSet::ItemsEntry:
    case TSet::SelectedIndex:
      return qobject_cast<QComboBox*>(w) != nullptr;
    case TSet::ItemsEntryPut:
      // Entries of a radio group are put onto buttons that already exist, so the index has to be
      // below their number. With four buttons, index 3 fits and index 4 does not.
      return qobject_cast<QGroupBox*>(w) != nullptr && row.index < w->findChildren<QRadioButton*>().size();
    case TSet::ColumnCaption:
      return qobject_cast<QTreeWidget*>(w) != nullptr;
    default:
      // A row kind without a case counts as not fitting, so a new kind fails the test until it is
      // given its rule here.
      return false;
  }
}

// Applies each table twice per language: first through ApplyTextRows with a callback that inspects
// every row, then through the form's own translate function, whose row count must agree. The
// numbers below count texts only, so a row that just selects a combo entry is not part of them.
TEST_F(DialogTranslation2, EachFunctionSetsEveryRowOfItsFormOnceOnAFormNeverShown) {
  // The texts each function sets per language.
  const std::map<std::string, int> expected = {
      {"TranslateGradEdit", 25},       {"TranslateGridSet", 13},         {"TranslateHomo", 3},
      {"TranslateKomaDiv", 10},        {"TranslateMove", 2},             {"TranslateMoveItem", 3},
      {"TranslateName", 2},            {"TranslateOffset", 4},           {"TranslatePageAdd", 15},
      {"TranslatePaletteProp", 3},     {"TranslatePrintOut", 12},        {"TranslateProgress", 2},
      {"TranslateProjectDelete", 3},   {"TranslateProjectExport", 10},   {"TranslateProjectInsert", 3},
      {"TranslateProjectWeb", 15},     {"TranslatePSDOption", 10},       {"TranslateRasterizeOption", 9},
      {"TranslateRot", 6},             {"TranslateSelectBorder", 2},     {"TranslateSelectExtend", 2},
      {"TranslateSelectMode", 8},      {"TranslateShortcut", 6},         {"TranslateShortcutInput", 4},
      {"TranslateTab", 15},            {"TranslateTextureName", 2},      {"TranslateTextureProperty", 13},
      {"TranslateZoom", 3},            {"TranslateFilterARGB", 3},       {"TranslateFilterBalance", 10},
      {"TranslateFilterChannel", 5},   {"TranslateFilterConcent", 15},   {"TranslateFilterGauss", 4},
      {"TranslateFilterHSV", 7},       {"TranslateFilterLevel", 5},      {"TranslateFilterMosaic", 7},
      {"TranslateFilterMotion", 5},    {"TranslateFilterNoise", 5},      {"TranslateFilterPoster", 4},
      {"TranslateFilterRadial", 3},    {"TranslateFilterRyusen", 17},    {"TranslateFilterTonecurve", 3},
      {"TranslateFilterUni", 17},      {"TranslateFilterUnsharp", 5},    {"TranslateFilterLens", 5},
      {"TranslateFilterWagara", 8}};
  const std::vector<TFormTable> tables = Tr2Tables();
  // A table added to or dropped from the translation code fails here, before any form is touched.
  ASSERT_EQ(tables.size(), expected.size());
  for (const TFormTable& t : tables) {
    SCOPED_TRACE(t.name);
    QWidget* form = qobject_cast<QWidget*>(t.form());
    ASSERT_NE(form, nullptr);
    ASSERT_FALSE(form->isVisible());
    // Checked ahead of the loop because expected.at() further down would throw on a name that is
    // not in the map.
    ASSERT_EQ(expected.count(t.name), 1u);
    for (const int language : {kelm::SLOCALE_ENGLISH, kelm::SLOCALE_CHINESE}) {
      SCOPED_TRACE(language);
      int texts = 0;
      // Remembers which control was set in which way. The key joins row kind and index, kind times
      // 100 plus index, so a group's title and its entry 0 stay apart, as do entries 0 and 1 of
      // one combo. Indexes have to stay below 100, or index 100 of one kind would meet index 0 of
      // the next.
      std::set<std::pair<QObject*, int>> seen;
      // The language is an argument here, while translate() takes none and depends on the current
      // locale. That is why SetSLocale comes before the second pass.
      const translation::TApplied applied = translation::ApplyTextRows(
          form, t.rows, language, [&](QObject* control, const TTextRow& row, const QString& text) {
            EXPECT_TRUE(Tr2Fits(control, form, row)) << row.control;
            EXPECT_TRUE(control == form || form->isAncestorOf(qobject_cast<QWidget*>(control))) << row.control;
            EXPECT_TRUE(seen.insert({control, int(row.set) * 100 + row.index}).second) << row.control << " twice";
            if (Tr2IsText(row)) {
              EXPECT_FALSE(text.isEmpty()) << row.control;
              ++texts;
            }
          });
      // Compared with an empty list instead of asking empty(), so that a failure prints the names
      // of the controls that were not found.
      EXPECT_EQ(applied.missing, std::vector<std::string>{});
      EXPECT_EQ(texts, expected.at(t.name));
      // The function itself sets the same rows on its own form.
      kelm::SetSLocale(language);
      const translation::TApplied own = t.translate();
      // Counts rows, including the ones that only select an entry, so for some forms it may be
      // larger than the number of texts checked above.
      EXPECT_EQ(own.set, int(t.rows.size()));
      EXPECT_TRUE(own.missing.empty());
      // The locale is shared by the whole program. Putting it back to Japanese is what makes the
      // translate() call after this loop a test of the Japanese case.
      kelm::SetSLocale(kelm::SLOCALE_JAPANESE);
    }
    // Japanese sets nothing.
    const QString title = form->windowTitle();
    // The title was read after the Chinese pass, so it is not the design text: for FormHomo it is
    // 区域均化(0 以外). Japanese does not restore anything, it only leaves what is there, and the title
    // must still be the same afterwards.
    EXPECT_EQ(t.translate().set, 0);
    const translation::TApplied none = translation::ApplyTextRows(
        form, t.rows, kelm::SLOCALE_JAPANESE, [](QObject*, const TTextRow& row, const QString&) {
          ADD_FAILURE() << row.control;
        });
    EXPECT_EQ(none.set, 0);
    EXPECT_EQ(form->windowTitle(), title);
  }
}

// Complements the Japanese check above, which starts from forms that were already translated. Here
// the texts are read before any translate call in this test, and every row is compared, not just
// the window title.
TEST_F(DialogTranslation2, JapaneseLeavesTheDesignTextsOfAFreshForm) {
  kelm::SetSLocale(kelm::SLOCALE_JAPANESE);
  for (const TFormTable& t : Tr2Tables()) {
    std::vector<QString> before;
    // Filled in row order and completely before translate() runs, so before[i] belongs to rows[i]
    // in the comparison below.
    for (const TTextRow& row : t.rows) before.push_back(Tr2Shown(t.form(), row.control, row.set, row.index));
    EXPECT_EQ(t.translate().set, 0) << t.name;
    for (size_t i = 0; i < t.rows.size(); ++i) {
      const TTextRow& row = t.rows[i];
      EXPECT_EQ(Tr2Shown(t.form(), row.control, row.set, row.index), before[i]) << t.name << " " << row.control;
    }
  }
}

// One expected text in both languages. The function name selects the table and through it the
// form. The index is a list entry or a column, and 0 where the kind has neither.
struct Tr2Row {
  const char* function;
  const char* control;
  TSet set;
  int index;
  const char* english;
  const char* chinese;
};

TEST_F(DialogTranslation2, SpecialRowsReadExactlyAsStoredInBothLanguages) {
  constexpr TSet W = TSet::WindowCaption;
  constexpr TSet C = TSet::Caption;
  const Tr2Row cases[] = {
      // The progress window's Cancel differs in Chinese from every other dialog's.
      {"TranslateProgress", "BitBtnCancel", C, 0, "Cancel", "中断"},
      {"TranslateProgress", "FormProgress", W, 0, "Processing...", "正在处理..."},
      {"TranslatePageAdd", "BitBtnCancel", C, 0, "Cancel", "取消"},
      {"TranslatePrintOut", "BitBtnCancel", C, 0, "Cancel", "取消"},
      {"TranslatePageAdd", "TabSheetTemplate", C, 0, "New (from template)", "从模板新建"},
      {"TranslatePageAdd", "LabelVlp", C, 0, "*.vlp files", "*.vlp 格式文件列表"},
      // Three layer-colour boxes, three English texts, one Chinese.
      {"TranslateProjectWeb", "CheckBoxIgnoreLayercolor", C, 0, "Ignore LayerColor", "强制转换图层颜色为黑白"},
      {"TranslatePSDOption", "CheckBoxColor", C, 0, "Force Black/White (LayerColor)", "强制转换图层颜色为黑白"},
      {"TranslateRasterizeOption", "CheckBoxColor", C, 0, "Black or White (Layer Color)", "强制转换图层颜色为黑白"},
      {"TranslateProjectWeb", "LabelWidth2", C, 0, "px (Within)", "pixel 以内"},
      {"TranslateProjectExport", "LabelInside", C, 0, "mm locate inside", "mm 缩进到内侧"},
      {"TranslateProjectExport", "FormProjectExport", W, 0, "Nombre Settings (Project)", "页码设置(项目)"},
      {"TranslateProjectInsert", "LabelPage", C, 0, "page", "页面"},
      {"TranslateProjectDelete", "LabelPage", C, 0, "Page", "页面"},
      // The gradient editor is English in Chinese but for the anti-aliasing box; its list's
      // speed buttons get hints.
      {"TranslateGradEdit", "LabelName", C, 0, "Name", "Name"},
      {"TranslateGradEdit", "CheckBoxAA", C, 0, "Anti-aliasing", "消除锯齿"},
      {"TranslateGradEdit", "SpeedButtonAdd", TSet::Hint, 0, "Add", "Add"},
      {"TranslateGradEdit", "SpeedButtonImport", TSet::Hint, 0, "Import", "Import"},
      {"TranslateGradEdit", "GroupBox", C, 0, "Control Point Color Specification", "Control Point Color Specification"},
      {"TranslateGradEdit", "ButtonInterpAll", C, 0, "Apply to All Points", "Apply to All Points"},
      {"TranslateGridSet", "TabSheetDiv", C, 0, "Division", "部门"},
      {"TranslateGridSet", "LabelZoom", C, 0, "Emphasis Unit", "放大时的强调单位"},
      {"TranslateHomo", "FormHomo", W, 0, "Homogenization (exclude 0)", "区域均化(0 以外)"},
      // The offset caption differs from the move dialog's in case and in Chinese.
      {"TranslateOffset", "FormOffset", W, 0, "Amount of movement", "运动量"},
      {"TranslateMove", "FormMove", W, 0, "Amount of Movement", "移动量"},
      {"TranslateOffset", "LabelY", C, 0, "Column", "垂直方向"},
      {"TranslateRot", "CheckBoxAA", C, 0, "Filtering", "高质量处理"},
      {"TranslateZoom", "CheckBoxAspect", C, 0, "Constrain Proportions", "匹配长宽比"},
      {"TranslatePaletteProp", "LabelName", C, 0, "Name", "名称"},
      {"TranslateKomaDiv", "LabelColumn", C, 0, "Column", "竖"},
      // "Round Corner" in English in both selection dialogs.
      {"TranslateSelectBorder", "CheckBoxRound", C, 0, "Round Corner", "Round Corner"},
      {"TranslateSelectExtend", "CheckBoxRound", C, 0, "Round Corner", "Round Corner"},
      {"TranslateSelectExtend", "BitBtnCancel", C, 0, "Cancel", "取消"},
      {"TranslateSelectMode", "LabelQuickMask", C, 0, "Quick Mask Color (Select Pen)", "快速蒙版(选择笔)"},
      // The paste dialog's OK reads "Paste"; its tone box stays English.
      {"TranslateTextureProperty", "BitBtnOk", C, 0, "Paste", "粘贴"},
      {"TranslateTextureProperty", "CheckBoxTone", C, 0, "Paste as Tone", "Paste as Tone"},
      {"TranslateTextureProperty", "ButtonReset", C, 0, "Reset", "全部重置"},
      {"TranslateTextureName", "FormTextureName", W, 0, "Edit Pattern Name", "重命名图案"},
      // The shortcut editor and its key dialog share a Chinese caption.
      {"TranslateShortcut", "FormShortcut", W, 0, "Shortcut Settings", "快捷键设置"},
      {"TranslateShortcutInput", "FormShortcutInput", W, 0, "Shortcut Key Settings", "快捷键设置"},
      {"TranslateShortcut", "ListView", TSet::ColumnCaption, 0, "Action", "动作"},
      {"TranslateShortcut", "ListView", TSet::ColumnCaption, 1, "Shortcut", "快捷键"},
      {"TranslateTab", "CheckBoxObject", C, 0, "Layer Info", "对象/图层信息"},
      {"TranslateTab", "CheckBoxUndo", C, 0, "Undo/Redo", "撤销/重做"},
      {"TranslateFilterHSV", "RadioGroup", C, 0, "Color Space to Operate", "色彩空间操作"},
      {"TranslateFilterHSV", "RadioGroup", TSet::ItemsEntryPut, 0, "Standard", "标准"},
      {"TranslateFilterHSV", "RadioGroup", TSet::ItemsEntryPut, 1, "HSV", "HSV"},
      {"TranslateFilterHSV", "RadioGroup", TSet::ItemsEntryPut, 3, "HCL", "HCL"},
      {"TranslateFilterBalance", "LabelMazenda", C, 0, "Mazenda", "洋红"},
      // Lens blur and unsharp mask keep an English caption and one English label in Chinese;
      // three radius labels read "强度".
      {"TranslateFilterLens", "FormFilterLens", W, 0, "Lens Blur", "Lens Blur"},
      {"TranslateFilterLens", "LabelBright", C, 0, "Brightness", "Brightness"},
      {"TranslateFilterUnsharp", "FormFilterUnsharp", W, 0, "Unsharp Mask", "Unsharp Mask"},
      {"TranslateFilterUnsharp", "LabelApply", C, 0, "Amount", "Amount"},
      {"TranslateFilterGauss", "LabelRadius", C, 0, "Radius", "强度"},
      {"TranslateFilterLens", "LabelRadius", C, 0, "Radius", "强度"},
      {"TranslateFilterUnsharp", "LabelRadius", C, 0, "Radius", "强度"},
      {"TranslateFilterNoise", "ComboBox", TSet::ItemsEntry, 0, "RGB", "RGB"},
      {"TranslateFilterNoise", "ComboBox", TSet::ItemsEntry, 1, "Grayscale", "灰度"},
      {"TranslateFilterRyusen", "ComboBoxType", TSet::ItemsEntry, 0, "Default", "默认设置"},
      {"TranslateFilterRyusen", "ComboBoxType", TSet::ItemsEntry, 1, "Line", "网屏线设置"},
      {"TranslateFilterRyusen", "CheckBoxNuki", C, 0, "Fade Out", "出锋"},
      {"TranslateFilterConcent", "LabelAspect", C, 0, "Width : Height", "长宽比"},
      {"TranslateFilterUni", "CheckBoxOutside", C, 0, "Fade Out (Outside)", "外出锋"},
      {"TranslateFilterUni", "LabelWidth", C, 0, "Width", "线条粗细"},
      // The Japanese pattern is English in Chinese but for Cancel.
      {"TranslateFilterWagara", "FormFilterWagara", W, 0, "Japanese Pattern", "Japanese Pattern"},
      {"TranslateFilterWagara", "CheckBoxBG", C, 0, "Transparent Background", "Transparent Background"},
      {"TranslateFilterWagara", "BitBtnCancel", C, 0, "Cancel", "取消"},
  };
  // Has no index, so Tr2Shown reads with its default of 0.
  struct Kept {
    const char* function;
    const char* control;
    TSet set;
  };
  // Controls no table lists keep their design texts in every language.
  const Kept kept[] = {
      {"TranslateGridSet", "TabSheetPixel", C},      {"TranslateGridSet", "TabSheetCm", C},
      {"TranslateGradEdit", "FormGradEdit", W},      {"TranslateGradEdit", "SpeedButtonAdd", C},
      {"TranslateSelectBorder", "FormSelectBorder", W}, {"TranslateSelectExtend", "FormSelectExtend", W},
      {"TranslatePrintOut", "BitBtnOk", C},          {"TranslateFilterGauss", "BitBtnOk", C},
      {"TranslateShortcut", "BitBtnOk", C},
  };
  std::map<std::string, QString> design;
  // Must run before the first translation below, since nothing brings a design text back once it
  // is overwritten. The key is function and control run together, and SpeedButtonAdd is read as a
  // caption here while the table above reads its hint.
  for (const Kept& k : kept) {
    design[std::string(k.function) + k.control] = Tr2Shown(Tr2Table(k.function).form(), k.control, k.set);
  }
  // Proves that the reading itself works. A marker such as "<no control>" would equal itself in
  // the later comparison and hide a control that cannot be found.
  EXPECT_EQ(design["TranslateGridSetTabSheetPixel"].toStdString(), "Pixel");
  // Both languages run on the same forms without recreating them, so the Chinese pass starts from
  // English texts and has to replace each one listed above.
  for (const int language : {kelm::SLOCALE_ENGLISH, kelm::SLOCALE_CHINESE}) {
    SCOPED_TRACE(language);
    kelm::SetSLocale(language);
    // A second run leaves the same texts.
    for (int run = 0; run < 2; ++run) {
      // All forms are translated before any is read. BitBtnCancel exists on many forms, and a
      // function that wrote to another form's button would show up as a wrong text, for instance
      // 取消 in place of 中断 on the progress window.
      for (const TFormTable& t : Tr2Tables()) t.translate();
    }
    for (const Tr2Row& c : cases) {
      const QString shown = Tr2Shown(Tr2Table(c.function).form(), c.control, c.set, c.index);
      EXPECT_EQ(shown.toStdString(), language == kelm::SLOCALE_ENGLISH ? c.english : c.chinese)
          << c.function << " " << c.control << " " << c.index;
    }
    for (const Kept& k : kept) {
      EXPECT_EQ(Tr2Shown(Tr2Table(k.function).form(), k.control, k.set), design[std::string(k.function) + k.control])
          << k.function << " " << k.control;
    }
    // The shared anti-aliasing rows are the shared text.
    for (const auto& [function, control] : std::vector<std::pair<const char*, const char*>>{
             {"TranslateGradEdit", "CheckBoxAA"},
             {"TranslateFilterConcent", "CheckBoxAADraw"},
             {"TranslateFilterRyusen", "CheckBoxAADraw"},
             {"TranslateFilterUni", "CheckBoxAADraw"}}) {
      // AAStr() is asked under the current locale, so it has to follow the language just like the
      // four boxes. The gradient editor's row above pins the value to "Anti-aliasing" and 消除锯齿.
      EXPECT_EQ(Tr2Shown(Tr2Table(function).form(), control, C), translation::AAStr()) << function;
    }
  }
}

// Works on the stored tables alone, without forms or locale. It collects each row whose two texts
// are equal and compares the result with a written list, so an untranslated text is accepted only
// if it is named here.
TEST_F(DialogTranslation2, EnglishHasNoKanaOrKanjiAndChineseIsEnglishOnlyWhereTheTablesSay) {
  // Every row whose Chinese text is its English one, by function and control.
  std::set<std::string> chineseEnglish;
  // The gradient editor sets 25 texts, and these 24 are English in both languages. The one left
  // over is CheckBoxAA, which has a Chinese text.
  for (const char* control : {"LabelName", "ButtonName", "LabelType", "LabelSpread", "LabelHue", "LabelRepeat",
                              "SpeedButtonAdd", "SpeedButtonRemove", "SpeedButtonDup", "SpeedButtonExport",
                              "SpeedButtonImport", "ButtonAddAnchor", "ButtonRemoveAnchor", "ButtonInvert",
                              "ButtonRevert", "ButtonDefault", "GroupBox", "RadioButtonFore", "RadioButtonBG",
                              "RadioButtonSpec", "ButtonFore", "LabelOpacity", "LabelNext", "ButtonInterpAll"}) {
    chineseEnglish.insert(std::string("TranslateGradEdit ") + control);
  }
  for (const char* row : {"TranslateSelectBorder CheckBoxRound", "TranslateSelectExtend CheckBoxRound",
                          "TranslateTextureProperty CheckBoxTone", "TranslateFilterLens FormFilterLens",
                          "TranslateFilterLens LabelBright", "TranslateFilterUnsharp FormFilterUnsharp",
                          "TranslateFilterUnsharp LabelApply", "TranslateFilterNoise ComboBox",
                          "TranslateFilterHSV RadioGroup 0", "TranslateFilterWagara FormFilterWagara",
                          "TranslateFilterWagara LabelName", "TranslateFilterWagara LabelSize",
                          "TranslateFilterWagara LabelDens", "TranslateFilterWagara CheckBoxBG",
                          "TranslateFilterWagara ButtonSwap", "TranslateFilterWagara ButtonRandom"}) {
    chineseEnglish.insert(row);
  }
  std::set<std::string> found;
  for (const TFormTable& t : Tr2Tables()) {
    for (const TTextRow& row : t.rows) {
      const QString english = QString::fromUtf8(row.english);
      EXPECT_FALSE(Tr2HasKanaOrKanji(english)) << t.name << " " << row.control;
      // Stricter than the check above: characters such as a full-width colon or a multiplication
      // sign are neither kana nor kanji, but they are at or above 80 hex and fail here.
      for (const QChar c : english) EXPECT_LT(c.unicode(), 0x80) << t.name << " " << row.control;
      // Wrapping one side in std::string compares the characters. Two bare pointers would compare
      // addresses, which may differ for equal texts.
      if (!Tr2IsText(row) || std::string(row.english) != row.chinese) continue;
      std::string key = std::string(t.name) + " " + row.control;
      // The noise list's entry 0 is "RGB" in both; the colour-space group's own title is not.
      if (row.set == TSet::ItemsEntryPut) key += " " + std::to_string(row.index);
      // Entry 0 of a combo keeps the plain key, so the noise list's "RGB" is found as
      // "TranslateFilterNoise ComboBox". A later entry would carry its number, as "ComboBox 1",
      // but there the texts are "Grayscale" and 灰度 and no key is made.
      if (row.set == TSet::ItemsEntry && row.index != 0) key += " " + std::to_string(row.index);
      found.insert(key);
    }
  }
  // Entry 0 of the group is "Standard" in English and 标准 in Chinese, so its key cannot be among
  // the found ones and has to leave the expected set.
  chineseEnglish.erase("TranslateFilterHSV RadioGroup 0");
  // Works in both directions: a row that newly repeats its English text fails, and so does a
  // listed row that has since been given a Chinese one.
  EXPECT_EQ(found, chineseEnglish);
}

// Counters are connected to the same signals that a form's handlers would use, so a count of 0
// after a translation shows that no handler on those signals ran either. Combos are refilled and
// go back to entry 0, while the radio group keeps its choice.
TEST_F(DialogTranslation2, ListsAreRebuiltWithoutTheirHandlersAndKeepTheirMeaning) {
  QComboBox* noise = FormFilterNoise->findChild<QComboBox*>(QStringLiteral("ComboBox"));
  QComboBox* type = FormFilterRyusen->findChild<QComboBox*>(QStringLiteral("ComboBoxType"));
  auto* hsv = FormFilterHSV->findChild<QGroupBox*>(QStringLiteral("RadioGroup"));
  ASSERT_NE(noise, nullptr);
  ASSERT_NE(type, nullptr);
  ASSERT_NE(hsv, nullptr);
  // These pointers are used again after each translation, so the test relies on the radio buttons
  // being relabelled in place and not created anew.
  const QList<QRadioButton*> spaces = hsv->findChildren<QRadioButton*>();
  ASSERT_EQ(spaces.size(), 4);
  // Taken before any translation in this test. The third button's text has to stay as designed in
  // both languages.
  const QString designHls = spaces[2]->text();
  int changes = 0;
  const auto count = [&changes] { ++changes; };
  QObject::connect(noise, &QComboBox::currentIndexChanged, count);
  QObject::connect(noise, &QComboBox::currentTextChanged, count);
  QObject::connect(type, &QComboBox::currentIndexChanged, count);
  QObject::connect(type, &QComboBox::currentTextChanged, count);
  for (QRadioButton* b : spaces) QObject::connect(b, &QRadioButton::toggled, count);
  struct Case {
    int language;
    const char* grey;
    const char* line;
  };
  const Case cases[] = {{kelm::SLOCALE_ENGLISH, "Grayscale", "Line"}, {kelm::SLOCALE_CHINESE, "灰度", "网屏线设置"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    kelm::SetSLocale(c.language);
    for (int run = 0; run < 3; ++run) {
      // Entry 1 is chosen with signals blocked, so that picking it runs no handler. Blocking has
      // to end before the translate calls, or the counters would stay at 0 whatever those calls
      // did.
      noise->blockSignals(true);
      noise->setCurrentIndex(1);
      type->blockSignals(true);
      type->setCurrentIndex(1);
      noise->blockSignals(false);
      type->blockSignals(false);
      spaces[2]->setChecked(true);
      // Checking the radio button above is not blocked and can raise the count through toggled, so
      // the counter is cleared only now, directly before the calls under test.
      changes = 0;
      translation::TranslateFilterNoise();
      translation::TranslateFilterRyusen();
      translation::TranslateFilterHSV();
      EXPECT_EQ(changes, 0) << "a handler ran";
      // A refill that appended without clearing would give 4 entries here after one run.
      ASSERT_EQ(noise->count(), 2);
      // The combo stood on entry 1 before the call, so 0 shows that the refill selects the first
      // entry and does not keep the old choice.
      EXPECT_EQ(noise->currentIndex(), 0);
      EXPECT_EQ(noise->itemText(0).toStdString(), "RGB");
      EXPECT_EQ(noise->itemText(1).toStdString(), c.grey);
      ASSERT_EQ(type->count(), 2);
      EXPECT_EQ(type->currentIndex(), 0);
      EXPECT_EQ(type->itemText(1).toStdString(), c.line);
      ASSERT_EQ(hsv->findChildren<QRadioButton*>().size(), 4);
      EXPECT_TRUE(spaces[2]->isChecked()) << "the chosen space stays chosen";
      EXPECT_EQ(spaces[2]->text(), designHls);
    }
  }
  // Entry 0 is colour noise and entry 1 grey, whatever the language.
  kelm::SetSLocale(kelm::SLOCALE_CHINESE);
  translation::TranslateFilterNoise();
  noise->setCurrentIndex(1);
  // The label of entry 1 is 灰度 at this point, yet the mode is still 1: it goes by position, not by
  // text, so the order of the entries must be the same in every language.
  EXPECT_EQ(FormFilterNoise->ColorMode(), 1);
  noise->setCurrentIndex(0);
  EXPECT_EQ(FormFilterNoise->ColorMode(), 0);
}

TEST_F(DialogTranslation2, TheShortcutListHasTwoCaptionedColumnsHoweverOftenItRuns) {
  QTreeWidget* list = FormShortcut->ListView;
  ASSERT_NE(list, nullptr);
  for (const int language : {kelm::SLOCALE_ENGLISH, kelm::SLOCALE_CHINESE}) {
    SCOPED_TRACE(language);
    kelm::SetSLocale(language);
    // Repeated because the columns must be captioned in place. A run that added its two columns to
    // the existing ones would already show 4 on the second pass.
    for (int run = 0; run < 3; ++run) {
      translation::TranslateShortcut();
      ASSERT_EQ(list->columnCount(), 2);
      EXPECT_EQ(list->headerItem()->text(0).toStdString(), language == kelm::SLOCALE_ENGLISH ? "Action" : "动作");
      EXPECT_EQ(list->headerItem()->text(1).toStdString(), language == kelm::SLOCALE_ENGLISH ? "Shortcut" : "快捷键");
    }
    // The rows the editor fills in later go under those two columns.
    FormShortcut->UpdateList();
    // Has to hold before the first item is used below, since topLevelItem(0) is null on an empty
    // list.
    ASSERT_GT(list->topLevelItemCount(), 0);
    EXPECT_EQ(list->columnCount(), 2);
    EXPECT_FALSE(list->topLevelItem(0)->text(0).isEmpty());
  }
}

// First checks the two step tables by entry number, then runs the whole translation under an
// observer and compares the order of the forms with the order of the merged entries.
TEST_F(DialogTranslation2, VelmioMenuTranslateRunsTheMenuAndEveryDialogInOrder) {
  // The second table's entries, and no entry twice across both tables.
  std::vector<int> second;
  for (const translation::TTranslateStep& s : translation::TranslateSteps2()) second.push_back(s.entry);
  // Entries 13 to 16, 22 to 24 and 35 to 73 make 4 + 3 + 39 = 46, the same as the number of tables
  // in the count test above.
  std::vector<int> expectedSecond = {13, 14, 15, 16, 22, 23, 24};
  for (int e = 35; e <= 73; ++e) expectedSecond.push_back(e);
  EXPECT_EQ(second, expectedSecond);
  // Sorted by entry number, so walking it gives the order across both tables although their
  // numbers interleave.
  std::map<int, translation::TApplied (*)()> merged;
  for (const auto steps : {translation::TranslateSteps1(), translation::TranslateSteps2()}) {
    // Starting at 1 means that the smallest entry either table may hold is 2.
    int last = 1;
    for (const translation::TTranslateStep& s : steps) {
      EXPECT_GT(s.entry, last) << "each table in entry order";
      EXPECT_LE(s.entry, 73);
      last = s.entry;
      EXPECT_TRUE(merged.emplace(s.entry, s.fn).second) << "entry " << s.entry << " twice";
    }
  }
  // The form each of the second table's functions works on.
  std::map<translation::TApplied (*)(), QObject*> formOf;
  // Ties a translate function to its form. Functions of the first table are not in it unless they
  // also appear in these dialog tables.
  for (const TFormTable& t : Tr2Tables()) formOf[t.translate] = t.form();

  for (const int language : {kelm::SLOCALE_ENGLISH, kelm::SLOCALE_CHINESE}) {
    SCOPED_TRACE(language);
    kelm::SetSLocale(language);
    std::vector<QObject*> recorded;
    translation::SetFormObserver([&recorded](QObject* form) { recorded.push_back(form); });
    translation::VelmioMenuTranslate();
    // Removed at once, because the observer writes into a vector that ends with this pass of the
    // loop.
    translation::SetFormObserver(nullptr);
    // Then the design texts no table lists, form by form.
    ASSERT_EQ(recorded.size(), 1 + merged.size() + translation::UntabledDialogNames().size());
    EXPECT_EQ(recorded.front(), MainForm);
    size_t at = 1;
    for (const auto& [entry, fn] : merged) {
      // Entries whose form is not known here are not compared, but the position still moves on for
      // them, so the nth merged entry is always held against recorded[n].
      if (formOf.count(fn) != 0) {
        EXPECT_EQ(recorded[at], formOf[fn]) << "entry " << entry;
      }
      ++at;
    }
    EXPECT_EQ(FormFilterWagara->windowTitle().toStdString(), "Japanese Pattern");
    EXPECT_EQ(FormProgress->BitBtnCancel->text().toStdString(), language == kelm::SLOCALE_ENGLISH ? "Cancel" : "中断");
  }
}

// Uses the message box for a broken file as the moment to look: the scripted reply notes the
// progress window's caption and how many forms had been translated when the box came up.
TEST_F(DialogTranslation2, TheFirstActivationTranslatesTheDialogsBeforeTheCommandLineFileOpens) {
  const QString bad = xdg_->Root() + "/broken.png";
  {
    // The inner block closes the file before the program opens it, so the text is on disk by then.
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
  }
  struct Case {
    int language;
    const char* progress;  // the progress window's caption while the file opens
    size_t forms;          // forms translated by then
  };
  // The same sum that the previous test finds for a full run: the main form, both step tables and
  // the untabled dialogs.
  const size_t steps = 1 + translation::TranslateSteps1().size() + translation::TranslateSteps2().size() +
                       translation::UntabledDialogNames().size();
  const Case cases[] = {
      {kelm::SLOCALE_JAPANESE, nullptr, 0},
      {kelm::SLOCALE_ENGLISH, "Processing...", steps},
      {kelm::SLOCALE_CHINESE, "正在处理...", steps},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // The forms are made anew for each language, since a translated text stays and Japanese would
    // not put the design text back.
    DestroyForms();
    CreateForms();
    // Read before the activation, as the caption expected in the Japanese case, where nothing is
    // translated.
    const std::string design = FormProgress->windowTitle().toStdString();
    kelm::SetSLocale(c.language);
    MainForm->CommandLineFile = bad.toStdWString();
    size_t translated = 0;
    translation::SetFormObserver([&translated](QObject*) { ++translated; });
    std::vector<std::pair<std::string, size_t>> seen;
    // Several replies are queued in case the failed opening asks more than once. Only the first
    // box is judged, and what is left over is dropped by ClearScripts, which matters because the
    // replies refer to locals of this pass.
    for (int box = 0; box < 4; ++box) {
      shim::Dialogs::Push([&](shim::DialogRequest&) {
        seen.emplace_back(FormProgress->windowTitle().toStdString(), translated);
        return int(kelm::NDialog::RESULT_OK);
      });
    }
    // Puts the frame back in the state before its first activation. The second FormActivate must
    // find that state gone, or the count at the end would exceed c.forms.
    MainForm->FirstActivate = true;
    MainForm->FormActivate(MainForm);
    MainForm->FormActivate(MainForm);
    shim::Dialogs::ClearScripts();
    translation::SetFormObserver(nullptr);
    ASSERT_FALSE(seen.empty()) << "the broken file brought up no box";
    EXPECT_EQ(seen.front().first, c.progress != nullptr ? c.progress : design);
    // A full count at the first box means that every translation had finished before the file was
    // opened, not merely that it had begun.
    EXPECT_EQ(seen.front().second, c.forms);
    EXPECT_EQ(translated, c.forms) << "translated once";
  }
}

// Every text of these forms fits its control, on every page of their tab widgets, in each language
// as the program shows it: the frame made in the language the settings choose, then translated as
// its first activation translates.
TEST_F(DialogTranslation2, EveryTextOfTheFormsFitsInEveryLanguage) {
  for (const int language : {kelm::SLOCALE_JAPANESE, kelm::SLOCALE_ENGLISH, kelm::SLOCALE_CHINESE}) {
    SCOPED_TRACE(language);
    DestroyForms();
    // Stores the choice that CreateForms reads: 1 for Japanese, 2 for English, 3 for Chinese.
    WriteLangIndex(language == kelm::SLOCALE_JAPANESE ? 1 : language == kelm::SLOCALE_ENGLISH ? 2 : 3);
    // Clears the language of the previous pass, so that the locale checked after CreateForms comes
    // from the stored setting and is not a leftover.
    kelm::SetSLocale(kelm::SLOCALE_JAPANESE);
    CreateForms();
    ASSERT_EQ(kelm::SLocale(), language);
    for (const auto& step : translation::TranslateSteps2()) step.fn();
    std::set<QObject*> seen;
    for (const TFormTable& t : Tr2Tables()) {
      auto* form = qobject_cast<QWidget*>(t.form());
      // Several tables could name one form, and this measures it once. The set lives for one
      // language only, as the forms are recreated for the next.
      if (!seen.insert(form).second) continue;
      SCOPED_TRACE(t.name);
      form->show();
      std::set<std::string> problems;
      const auto collect = [&] {
        // Lets Qt handle the pending show and layout events first, so that the sizes measured are
        // the settled ones.
        QCoreApplication::processEvents();
        // Gathered in a set, because a problem outside the tab widget is met again on each page
        // and should be reported once.
        for (const std::string& p : FitProblems(form)) problems.insert(p);
      };
      collect();
      for (QTabWidget* tabs : form->findChildren<QTabWidget*>()) {
        const int current = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
          // A page that is not current is hidden, and its controls may not have their final size,
          // so each page is brought to the front before it is measured.
          tabs->setCurrentIndex(i);
          collect();
        }
        // Returns to the page that was open, so one tab widget's walk does not change what is
        // visible while the next is measured.
        tabs->setCurrentIndex(current);
      }
      EXPECT_EQ(problems, std::set<std::string>{});
      form->hide();
    }
  }
}

}  // namespace
}  // namespace app_test
