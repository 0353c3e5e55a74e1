// The ten tool windows in English and Chinese: each function sets its count of texts in each
// language and nothing in Japanese (but the navigator's hints), every text exactly as stored, no
// handler runs and no list loses its entries, a second run changes nothing, and each window
// translates at its first activation only.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/windows/brush/form_brush.h"
#include "app/windows/brush/form_brush_control.h"
#include "app/windows/form_color.h"
#include "app/windows/control/form_control.h"
#include "app/windows/layer/form_layer.h"
#include "app/windows/form_navi.h"
#include "app/windows/object/form_object.h"
#include "app/windows/form_palette.h"
#include "app/windows/project/form_project.h"
#include "app/windows/form_toolbar.h"
#include "app/translation/translate_tools.h"
#include "dizov/model/message_text.h"
#include "tests/app/dialog_fit.h"
#include "tests/app/frame_fixture.h"

namespace app_test {
namespace {

using translation::TSet;
using translation::TTextRow;

// Ten tool windows are put through their translation functions, and the results are checked for
// count, wording, side effects and layout. One table drives all the tests, each entry tying a
// window to its translate function, its rows and the numbers expected of it. The language is
// global state set with SetSLocale, so it has to be right before a translate call, which takes
// only a setter. That setter decides the effect: a recording lambda merely observes each control
// and text, while translation::SetText writes them. Tests that write texts first remake the forms,
// so no text from an earlier language or test remains, then read the widgets back through the
// helpers.
class TranslateTools : public velmio_test::JapaneseFrameTest {};

// One tool window: its function, its rows, the window and how a test activates it.
struct TrToolWindow {
  // Doubles as the key of the forms map in the stored-text test, so it must match the form column
  // of the cases there. A mismatch would make the map hand out a null window, which TrControl
  // dereferences.
  const char* name;
  // Calls the given setter once for each text it applies and returns its own tally, together with
  // the names of controls it could not find.
  std::function<translation::TApplied(const translation::TTextSetter&)> translate;
  std::function<std::span<const TTextRow>()> rows;
  // A function rather than a stored pointer, because the tests destroy and recreate the windows.
  // The global is read at the call, so an entry stays valid after the forms are remade.
  std::function<QWidget*()> form;
  std::function<void()> activate;
  // Equals the number of rows as well, which the count test checks against rows().size(). A row
  // added to a table therefore needs this number raised.
  int texts;          // per language, English and Chinese
  // Only the navigator has any: 7 against its 8 rows, so one of its rows has no text to apply in
  // Japanese.
  int japaneseTexts;  // in language 0
};

// Calls the activation handler directly, so a test does not depend on the platform really giving
// the window focus. A template lets each call use the form's own class.
template <class F>
void TrActivate(F* form) {
  form->FormActivate(form);
}

// Builds a fresh table at each call. The lambdas capture nothing and look the windows up when they
// run, so a table made before DestroyForms and CreateForms can still be used after them.
std::vector<TrToolWindow> TrToolWindows() {
  return {
      {"FormColor", [](auto& s) { return translation::TranslateColor(s); }, translation::ColorRows,
       [] { return static_cast<QWidget*>(FormColor); }, [] { TrActivate(FormColor); }, 1, 0},
      {"FormPalette", [](auto& s) { return translation::TranslatePalette(s); }, translation::PaletteRows,
       [] { return static_cast<QWidget*>(FormPalette); }, [] { TrActivate(FormPalette); }, 1, 0},
      {"FormToolbar", [](auto& s) { return translation::TranslateTool(s); }, translation::ToolRows,
       [] { return static_cast<QWidget*>(FormToolbar); }, [] { TrActivate(FormToolbar); }, 1, 0},
      {"FormNavi", [](auto& s) { return translation::TranslateNavi(s); }, translation::NaviRows,
       [] { return static_cast<QWidget*>(FormNavi); }, [] { TrActivate(FormNavi); }, 8, 7},
      {"FormBrushControl", [](auto& s) { return translation::TranslateBrushControl(s); },
       translation::BrushControlRows, [] { return static_cast<QWidget*>(FormBrushControl); },
       [] { TrActivate(FormBrushControl); }, 1, 0},
      {"FormControl", [](auto& s) { return translation::TranslateControl(s); }, translation::ControlRows,
       [] { return static_cast<QWidget*>(FormControl); }, [] { TrActivate(FormControl); }, 69, 0},
      {"FormBrush", [](auto& s) { return translation::TranslateBrush(s); }, translation::BrushRows,
       [] { return static_cast<QWidget*>(FormBrush); }, [] { TrActivate(FormBrush); }, 37, 0},
      {"FormLayer", [](auto& s) { return translation::TranslateLayer(s); }, translation::LayerRows,
       [] { return static_cast<QWidget*>(FormLayer); }, [] { TrActivate(FormLayer); }, 78, 0},
      {"FormObject", [](auto& s) { return translation::TranslateObject(s); }, translation::ObjectRows,
       [] { return static_cast<QWidget*>(FormObject); }, [] { TrActivate(FormObject); }, 32, 0},
      {"FormProject", [](auto& s) { return translation::TranslateProject(s); }, translation::ProjectRows,
       [] { return static_cast<QWidget*>(FormProject); }, [] { TrActivate(FormProject); }, 33, 0},
  };
}

// What a row's kind shows on its control.
QString TrShown(const QObject* control, TSet set) {
  // The row's kind is tested before the control's type, because one widget can hold several texts:
  // a tool button has a hint as well as a caption, and only the kind tells which one the row sets.
  if (set == TSet::WindowCaption) return qobject_cast<const QWidget*>(control)->windowTitle();
  if (set == TSet::Hint) return qobject_cast<const QWidget*>(control)->toolTip();
  // A menu keeps its caption on its menuAction, the entry shown in the parent menu, so the text is
  // read there.
  if (const auto* menu = qobject_cast<const QMenu*>(control)) return menu->menuAction()->text();
  if (const auto* action = qobject_cast<const QAction*>(control)) return action->text();
  if (const auto* box = qobject_cast<const QGroupBox*>(control)) return box->title();
  if (const auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
  if (const auto* label = qobject_cast<const QLabel*>(control)) return label->text();
  // A control of any other type yields a question mark. None of the stored-text cases expects
  // that, so the comparison fails visibly instead of matching an empty text.
  return QStringLiteral("?");
}

QObject* TrControl(QWidget* form, const char* name) {
  // findChild searches descendants only and would miss the window itself, which is what a window
  // caption row names. With no match at all the result is null, so callers check it before use.
  if (form->objectName() == QLatin1String(name)) return form;
  return form->findChild<QObject*>(QString::fromLatin1(name));
}

bool TrHasKanaOrKanji(const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // The first range spans hiragana and katakana, the second the common Chinese characters. In
    // "100%表示" the loop stops at 表 (U+8868). Chinese text such as "显示" matches too, so the check
    // only says something about English or about the Japanese design.
    if ((u >= 0x3040 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF)) return true;
  }
  return false;
}

// Every text of a window that a user can read (titles, captions, hints, menu rows), by control.
using TrTextMap = std::map<std::pair<const QObject*, int>, std::string>;
TrTextMap TrTexts(QWidget* form) {
  TrTextMap texts;
  // The number in the key separates the texts of one control: 0 is the window title, 1 a hint, 2 a
  // caption or menu text. The allowed set in the English test is written with the same numbers.
  texts[{form, 0}] = form->windowTitle().toStdString();
  for (const QWidget* w : form->findChildren<QWidget*>()) {
    // Empty hints are left out, while captions are recorded even when empty.
    if (!w->toolTip().isEmpty()) texts[{w, 1}] = w->toolTip().toStdString();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) texts[{w, 2}] = b->text().toStdString();
    if (const auto* l = qobject_cast<const QLabel*>(w)) texts[{w, 2}] = l->text().toStdString();
  }
  // The search is recursive, so actions owned by menus inside the window are collected along with
  // those owned by the window itself.
  for (const QAction* a : form->findChildren<QAction*>()) texts[{a, 2}] = a->text().toStdString();
  return texts;
}

// The setter here only records, so the windows keep their texts and need not be remade between
// languages.
TEST_F(TranslateTools, EachFunctionSetsItsTextsOncePerLanguage) {
  for (const TrToolWindow& w : TrToolWindows()) {
    SCOPED_TRACE(w.name);
    EXPECT_EQ(int(w.rows().size()), w.texts);
    for (const int language : {kelm::SLOCALE_JAPANESE, kelm::SLOCALE_ENGLISH, kelm::SLOCALE_CHINESE}) {
      SCOPED_TRACE(language);
      kelm::SetSLocale(language);
      // Keyed by control and kind together: a button may receive both a caption and a hint, but
      // the same kind twice on one control fails the insert.
      std::set<std::pair<QObject*, int>> seen;
      int count = 0;
      const translation::TApplied applied =
          w.translate([&](QObject* control, const TTextRow& row, const QString& text) {
            // Counted apart from applied.set, so a function that reports a text without handing it
            // to the setter, or the reverse, is noticed.
            ++count;
            EXPECT_TRUE(seen.insert({control, int(row.set)}).second) << row.control << " set twice";
            EXPECT_FALSE(text.isEmpty()) << row.control;
            // Each kind reaches the control it is made for.
            switch (row.set) {
              case TSet::WindowCaption: EXPECT_EQ(control, w.form()) << row.control; break;
              // Hints are accepted on tool buttons alone. A hint row for another kind of widget
              // needs this case widened.
              case TSet::Hint: EXPECT_NE(qobject_cast<QToolButton*>(control), nullptr) << row.control; break;
              case TSet::MenuCaption:
                // A menu row may name a single entry or a whole submenu. QMenu is a widget and not
                // an action, so both casts are tried.
                EXPECT_TRUE(qobject_cast<QAction*>(control) != nullptr || qobject_cast<QMenu*>(control) != nullptr)
                    << row.control;
                break;
              case TSet::Caption:
                // Labels and buttons are the only caption holders accepted. TrShown can also read
                // a group box, but a caption row for one would fail here.
                EXPECT_TRUE(qobject_cast<QLabel*>(control) != nullptr ||
                            qobject_cast<QAbstractButton*>(control) != nullptr)
                    << row.control;
                break;
              // TSet::ItemsEntry ends up here, for example. A new kind of row fails until it gets
              // a case of its own, rather than passing unchecked.
              default: ADD_FAILURE() << row.control << " of a kind these windows do not use";
            }
          });
      // The streamed part is evaluated only when the expectation fails, so front() is never called
      // on an empty list.
      EXPECT_TRUE(applied.missing.empty()) << applied.missing.front();
      // For the navigator this gives 7 in Japanese and 8 in English and Chinese; for the other
      // windows it gives 0 in Japanese.
      const int expected = language == kelm::SLOCALE_JAPANESE ? w.japaneseTexts : w.texts;
      EXPECT_EQ(applied.set, expected);
      EXPECT_EQ(count, expected);
    }
  }
}

// The strings are compared character by character, including spellings such as "Palatte", the
// shortcut marks and the number of dots. Rewording a table row means changing its case here too.
TEST_F(TranslateTools, RowsReadExactlyAsStoredInBothLanguages) {
  struct Case {
    const char* form;
    const char* control;
    TSet set;
    const char* english;
    const char* chinese;
  };
  // A sample of the 261 rows. Equal English does not imply equal Chinese: ViewBrushItem and
  // ViewPatternItem both read "View", yet their Chinese texts carry different shortcut letters.
  // Where the Chinese column repeats the English, that is the text stored for Chinese.
  const Case cases[] = {
      {"FormColor", "FormColor", TSet::WindowCaption, "Color", "颜色"},
      {"FormPalette", "FormPalette", TSet::WindowCaption, "Palatte", "调色板"},
      {"FormToolbar", "FormToolbar", TSet::WindowCaption, "Tools", "工具"},
      {"FormBrushControl", "FormBrushControl", TSet::WindowCaption, "Brush Control", "画笔控制"},
      {"FormNavi", "FormNavi", TSet::WindowCaption, "Navigator", "导航器"},
      {"FormNavi", "ToolButtonZoomDefault", TSet::Hint, "100% Display", "100% 显示"},
      {"FormNavi", "ToolButtonFlip", TSet::Hint, "Flip (Mirror)", "水平翻转"},
      {"FormControl", "FormControl", TSet::WindowCaption, "Option", "工具选项"},
      {"FormControl", "LabelLatency", TSet::Caption, "Stabilization", "手抖修正"},
      // The nine anti-aliasing boxes share one text.
      {"FormControl", "CheckBoxBrushAA", TSet::Caption, "Anti-aliasing", "消除锯齿"},
      {"FormControl", "CheckBoxDotAA", TSet::Caption, "Anti-aliasing", "消除锯齿"},
      {"FormControl", "CheckBoxFillAA", TSet::Caption, "Anti-aliasing", "消除锯齿"},
      {"FormControl", "CheckBoxBucketAA", TSet::Caption, "Anti-aliasing", "消除锯齿"},
      {"FormControl", "CheckBoxFillLassoAA", TSet::Caption, "Anti-aliasing", "消除锯齿"},
      {"FormControl", "CheckBoxTextAA", TSet::Caption, "Anti-aliasing", "消除锯齿"},
      {"FormControl", "CheckBoxSelectAA", TSet::Caption, "Anti-aliasing", "消除锯齿"},
      {"FormControl", "CheckBoxWandAA", TSet::Caption, "Anti-aliasing", "消除锯齿"},
      {"FormControl", "CheckBoxSelectPenAA", TSet::Caption, "Anti-aliasing", "消除锯齿"},
      // One English word, translated on one panel and not on another.
      {"FormControl", "LabelRefBucket", TSet::Caption, "Refer", "取样"},
      {"FormControl", "LabelFillLassoRef", TSet::Caption, "Refer", "Refer"},
      {"FormControl", "CheckBoxClosed", TSet::Caption, "Closed Area", "Closed Area"},
      {"FormControl", "CheckBoxLassoLeak", TSet::Caption, "Close the gap", "缩小差距"},
      {"FormControl", "LabelGradType", TSet::Caption, "Type", "形状"},
      {"FormControl", "LabelStampType", TSet::Caption, "Type", "类型"},
      {"FormControl", "ButtonLayerDone", TSet::Caption, "Determine Position", "Determine Position"},
      {"FormControl", "LabelMove", TSet::Caption, "Move 1px", "Move 1px"},
      {"FormControl", "RadioButtonVertexAdd", TSet::Caption, "(+)Add Vertex", "(+)添加顶点"},
      {"FormControl", "RadioButtonSelectErase", TSet::Caption, "Eraser", "橡皮擦"},
      {"FormBrush", "FormBrush", TSet::WindowCaption, "Brush", "画笔"},
      {"FormBrush", "BrushAddItem", TSet::MenuCaption, "Add...", "添加(&A)..."},
      {"FormBrush", "BrushExportItem", TSet::MenuCaption, "Export...", "Export..."},
      {"FormBrush", "BrushPrevItem", TSet::MenuCaption, "Prev Brush", "选择前一个画笔"},
      {"FormBrush", "ViewBrushItem", TSet::MenuCaption, "View", "查看(&V)"},
      {"FormBrush", "ViewPatternItem", TSet::MenuCaption, "View", "查看(&H)"},
      {"FormBrush", "ViewBrushThumbItem", TSet::MenuCaption, "Thumbnail View", "Thumbnail View"},
      {"FormBrush", "DeleteGroupItem", TSet::MenuCaption, "Delete Group", "素材组(&D)"},
      {"FormLayer", "FormLayer", TSet::WindowCaption, "Layer", "图层"},
      {"FormLayer", "LabelMode", TSet::Caption, "Blend", "混合模式"},
      {"FormLayer", "CheckBoxProtect", TSet::Caption, "Lock Alpha", "锁定透明度"},
      {"FormLayer", "SpeedButtonAdd1", TSet::Hint, "Add 1 bpp Layer", "添加 1 bpp 图层"},
      {"FormLayer", "LayerItem", TSet::MenuCaption, "Layer", "图层(&L)"},
      {"FormLayer", "LayerAdd1Item", TSet::MenuCaption, "Add 1bpp Layer", "添加黑白(1bpp)图层(&M)"},
      {"FormLayer", "LayerAddMaskItem", TSet::MenuCaption, "Add Mask Layer (8bpp)", "Add Mask Layer (8bpp)(&Q)"},
      {"FormLayer", "LayerAddFileItem", TSet::MenuCaption, "Add From File...", "从文件添加(I)..."},
      {"FormLayer", "MaskItem", TSet::MenuCaption, "Mask", "Mask"},
      {"FormLayer", "EditMoveItem", TSet::MenuCaption, "Move", "Move(&M)"},
      {"FormLayer", "EditMoveTopLeftItem", TSet::MenuCaption, "Align Top Left", "Align Top Left"},
      {"FormLayer", "EditMoveBottomLeftItem", TSet::MenuCaption, "Aling Bottom Left", "Aling Bottom Left"},
      {"FormLayer", "EditMoveBottomCenterItem", TSet::MenuCaption, "Aling Bottom Center", "Aling Bottom Center"},
      {"FormLayer", "EditMoveBottomRightItem", TSet::MenuCaption, "Aling Bottom Right", "Aling Bottom Right"},
      {"FormLayer", "EditRotate180Item", TSet::MenuCaption, "Rotate 180 deg", "180 度(&1)"},
      {"FormLayer", "ConvertHalftoneItem", TSet::MenuCaption, "Fixing Halftone...", "应用网点(&H)...."},
      {"FormLayer", "PopupSelectImportAdd", TSet::MenuCaption, "Import As Selection (Add)",
       "Import As Selection (Add)"},
      {"FormObject", "ObjectItem", TSet::MenuCaption, "&Object", "对象(&O)"},
      {"FormObject", "ObjectAddFrameRectItem", TSet::MenuCaption, "Frame Rect...", "矩形格子(&K)..."},
      {"FormObject", "ObjectConvertItem", TSet::MenuCaption, "Conver&t", "转换(&T)"},
      {"FormObject", "ObjectConvertFrameRectItem", TSet::MenuCaption, "To Frame&Rect", "转换为矩形格子(&K)"},
      {"FormObject", "SelectInverseItem", TSet::MenuCaption, "Select &Inverse Object", "反选(&I)"},
      {"FormProject", "FormProject", TSet::WindowCaption, "Project", "项目"},
      {"FormProject", "ManageExportItem", TSet::MenuCaption, "&Export", "导出(&E)"},
      {"FormProject", "ManageExportDigit3Item", TSet::MenuCaption, "&3 digit File Name (000.xxx)",
       "&3 digit File Name (000.xxx)"},
      {"FormProject", "ManageExportDigit4Item", TSet::MenuCaption, "&4 digit File Name (0000.xxx)",
       "&4 digit File Name (0000.xxx)"},
      {"FormProject", "ManageViewLarge3Item", TSet::MenuCaption, "Thumbnail/Super Large", "超大缩略图(&G)"},
      {"FormProject", "ManageViewSmallItem", TSet::MenuCaption, "Thumbnail/Small", "小缩略图(&S)"},
      {"FormProject", "ManageCloseItem", TSet::MenuCaption, "&Close", "关闭(&C)"},
      {"FormProject", "PageNombreHideItem", TSet::MenuCaption, "&Hidden", "隐蔽页码(&H)"},
      {"FormProject", "PageNombrePageAdjustItem", TSet::MenuCaption, "&Page Adjustment", "按页调整位置(&A)..."},
  };
  // Built once for both languages, which works because each entry looks its window up when called.
  const std::vector<TrToolWindow> windows = TrToolWindows();
  for (const int language : {kelm::SLOCALE_ENGLISH, kelm::SLOCALE_CHINESE}) {
    SCOPED_TRACE(language);
    DestroyForms();
    CreateForms();
    // Switched once the windows exist; the translate calls below then bring them to this language.
    kelm::SetSLocale(language);
    std::map<std::string, QWidget*> forms;
    for (const TrToolWindow& w : windows) {
      forms[w.name] = w.form();
      // A second run leaves the same texts.
      for (int run = 0; run < 2; ++run) EXPECT_EQ(w.translate(translation::SetText).set, w.texts) << w.name;
    }
    for (const Case& c : cases) {
      QObject* control = TrControl(forms[c.form], c.control);
      // Stops the whole test, since TrShown would go on to dereference the missing control.
      ASSERT_NE(control, nullptr) << c.control;
      EXPECT_EQ(TrShown(control, c.set).toStdString(), language == kelm::SLOCALE_ENGLISH ? c.english : c.chinese)
          << c.control;
    }
  }
}

TEST_F(TranslateTools, UnlistedControlsKeepTheirDesignTexts) {
  struct Case {
    // A getter and not a pointer or a stored text, because each one is read twice per language and
    // the windows behind it are remade in between.
    std::function<QString()> shown;
    const char* what;
  };
  // Read in the design, then after the translation in each language.
  const Case cases[] = {
      {[] { return FormControl->LabelRefSpoit->text(); }, "LabelRefSpoit"},
      {[] { return FormControl->LabelLiquifyType->text(); }, "LabelLiquifyType"},
      {[] { return FormControl->LabelLiquifyStrength->text(); }, "LabelLiquifyStrength"},
      {[] { return FormControl->LabelTool->text(); }, "LabelTool"},
      {[] { return FormPalette->SpeedButtonAdd->toolTip(); }, "SpeedButtonAdd hint"},
      {[] { return FormPalette->SpeedButtonDelete->toolTip(); }, "SpeedButtonDelete hint"},
      {[] { return FormLayer->LayerAdd64Item->text(); }, "LayerAdd64Item"},
      {[] { return FormLayer->LayerAddPenItem->text(); }, "LayerAddPenItem"},
      {[] { return FormLayer->OpacityItems[0]->text(); }, "Opacity0Item"},
      {[] { return FormLayer->OpacityItems[11]->text(); }, "Opacity11Item"},
      {[] { return FormObject->windowTitle(); }, "FormObject caption"},
      {[] { return FormObject->ObjectPropertyItem->toolTip(); }, "ObjectPropertyItem hint"},
  };
  for (const int language : {kelm::SLOCALE_ENGLISH, kelm::SLOCALE_CHINESE}) {
    SCOPED_TRACE(language);
    // Made in the design language: the windows' own extra rows leave these in Japanese too.
    FitRemakeIn(*this, kelm::SLOCALE_JAPANESE);
    // Runs parallel to cases: design[i] holds the text of cases[i] before any translation.
    std::vector<QString> design;
    for (const Case& c : cases) design.push_back(c.shown());
    // Guards the comparison below: had this label not been Japanese to begin with, finding it
    // unchanged would prove little. Index 0 is LabelRefSpoit, so that entry has to stay first in
    // the list.
    EXPECT_TRUE(TrHasKanaOrKanji(design[0])) << "the eyedropper's reference label is Japanese in the design";
    kelm::SetSLocale(language);
    for (const TrToolWindow& w : TrToolWindows()) w.translate(translation::SetText);
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].shown(), design[i]) << cases[i].what;
  }
}

TEST_F(TranslateTools, NoHandlerRunsAndNoListChanges) {
  for (const int language : {kelm::SLOCALE_ENGLISH, kelm::SLOCALE_CHINESE}) {
    SCOPED_TRACE(language);
    DestroyForms();
    CreateForms();
    kelm::SetSLocale(language);
    // Shared by every connection made below. They are made after the windows are built, so signals
    // sent during construction do not count.
    int runs = 0;
    // The combo box, its number of entries and its current index, as they stood before the
    // translation.
    std::vector<std::tuple<QComboBox*, int, int>> combos;
    std::vector<std::pair<QListWidget*, int>> lists;
    for (const TrToolWindow& w : TrToolWindows()) {
      QWidget* form = w.form();
      for (QComboBox* c : form->findChildren<QComboBox*>()) {
        combos.emplace_back(c, c->count(), c->currentIndex());
        QObject::connect(c, &QComboBox::currentIndexChanged, [&runs] { ++runs; });
      }
      for (QListWidget* l : form->findChildren<QListWidget*>()) lists.emplace_back(l, l->count());
      // The handlers of every translated control.
      w.translate([&](QObject* control, const TTextRow&, const QString&) {
        if (auto* b = qobject_cast<QAbstractButton*>(control)) {
          QObject::connect(b, &QAbstractButton::toggled, [&runs] { ++runs; });
          QObject::connect(b, &QAbstractButton::clicked, [&runs] { ++runs; });
        }
        // From here on a menu is represented by its action, which sends the signal when the menu's
        // title changes. The widget branch further down is therefore skipped for menus.
        if (auto* menu = qobject_cast<QMenu*>(control)) control = menu->menuAction();
        if (auto* a = qobject_cast<QAction*>(control)) {
          // Qt sends changed whenever an action's text really changes, and windowTitleChanged
          // likewise for a title. For the count to stay at zero, such a text must be written with
          // these signals held back.
          QObject::connect(a, &QAction::changed, [&runs] { ++runs; });
          QObject::connect(a, &QAction::triggered, [&runs] { ++runs; });
        }
        if (auto* widget = qobject_cast<QWidget*>(control)) {
          QObject::connect(widget, &QWidget::windowTitleChanged, [&runs] { ++runs; });
        }
      });
    }
    // A separate loop, so all the windows are already being watched when the first one is
    // translated. A function that disturbed another window would be counted too.
    for (const TrToolWindow& w : TrToolWindows()) {
      for (int run = 0; run < 2; ++run) w.translate(translation::SetText);
    }
    EXPECT_EQ(runs, 0);
    for (const auto& [c, count, index] : combos) {
      // Checked besides the signals, because a list cleared or refilled while its signals are
      // blocked would leave the counter at zero.
      EXPECT_EQ(c->count(), count) << c->objectName().toStdString();
      EXPECT_EQ(c->currentIndex(), index) << c->objectName().toStdString();
    }
    for (const auto& [l, count] : lists) EXPECT_EQ(l->count(), count);
  }
}

TEST_F(TranslateTools, EnglishShowsNoKanaOrKanjiButOnTheReviewedList) {
  // Must come before the allowed set is filled, since that set holds pointers to controls of the
  // windows now alive.
  DestroyForms();
  CreateForms();
  kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
  // Japanese left on purpose: texts no table sets.
  const std::set<std::pair<const QObject*, int>> allowed = {
      {FormControl->LabelRefSpoit, 2}, {FormControl->LabelLiquifyType, 2}, {FormControl->LabelLiquifyStrength, 2},
      {FormPalette->SpeedButtonAdd, 1}, {FormPalette->SpeedButtonDelete, 1}};
  for (const TrToolWindow& w : TrToolWindows()) {
    SCOPED_TRACE(w.name);
    w.translate(translation::SetText);
    // Controls named by a table are checked first and without exceptions. The allowed set applies
    // only to the sweep over the whole window that follows.
    for (const TTextRow& row : w.rows()) {
      QObject* control = TrControl(w.form(), row.control);
      ASSERT_NE(control, nullptr) << row.control;
      EXPECT_FALSE(TrHasKanaOrKanji(TrShown(control, row.set))) << row.control;
    }
    for (const auto& [key, text] : TrTexts(w.form())) {
      if (allowed.count(key) != 0) continue;
      EXPECT_FALSE(TrHasKanaOrKanji(QString::fromStdString(text))) << key.first->objectName().toStdString() << ": " << text;
    }
  }
}

// The texts must be in place as soon as the windows are made, before any activate call. The loop
// reads every row first and activates afterwards for that reason.
TEST_F(TranslateTools, EachWindowTranslatesOnceWhenItIsBuilt) {
  for (const int language : {kelm::SLOCALE_JAPANESE, kelm::SLOCALE_ENGLISH, kelm::SLOCALE_CHINESE}) {
    SCOPED_TRACE(language);
    // Made as at start, the language from the settings: no window activated yet.
    FitRemakeIn(*this, language);
    for (const TrToolWindow& w : TrToolWindows()) {
      SCOPED_TRACE(w.name);
      for (const TTextRow& row : w.rows()) {
        const QObject* control = TrControl(w.form(), row.control);
        ASSERT_NE(control, nullptr) << row.control;
        // A row is compared through its English and Chinese texts only, and TrShown has no branch
        // for list entries. For Japanese the pass still proves that each row's control exists.
        if (language == kelm::SLOCALE_JAPANESE || row.set == TSet::ItemsEntry) continue;
        const char* text = language == kelm::SLOCALE_ENGLISH ? row.english : row.chinese;
        // A null text in a row stands for the one supplied by translation::AAStr(). It takes no
        // language, so the current language must still be the one under test.
        const QString want = text == nullptr ? translation::AAStr() : QString::fromUtf8(text);
        EXPECT_EQ(TrShown(control, row.set).toStdString(), want.toStdString()) << row.control;
      }
      // The first activation runs nothing again: a text changed since stays.
      w.form()->setWindowTitle(QStringLiteral("kept"));
      // The changed title serves as a marker: translating again would overwrite it in a window
      // whose table has a caption row.
      w.activate();
      EXPECT_EQ(w.form()->windowTitle().toStdString(), "kept");
    }
  }
  // Relies on Chinese being the last language of the loop, whose windows are still alive here.
  EXPECT_EQ(FormNavi->ToolButtonZoomDefault->toolTip().toStdString(), "100% 显示");
  FitRemakeIn(*this, kelm::SLOCALE_JAPANESE);
  // Japanese: the navigator's hints, which the design leaves empty.
  EXPECT_EQ(FormNavi->ToolButtonZoomDefault->toolTip().toStdString(), "100%表示");
  EXPECT_EQ(FormNavi->ToolButtonDefault->toolTip().toStdString(), "回転・反転の終了");
}

TEST_F(TranslateTools, TranslatedCaptionsFitAndGrownLabelsStayInPlace) {
  // Japanese: the design captions the tables would replace fit as well.
  for (const int language : {kelm::SLOCALE_JAPANESE, kelm::SLOCALE_ENGLISH, kelm::SLOCALE_CHINESE}) {
    SCOPED_TRACE(language);
    DestroyForms();
    CreateForms();
    kelm::SetSLocale(language);
    // What each hand-placed label covered in the design: only new cover is the translation's.
    std::set<std::pair<QWidget*, QWidget*>> designCover;
    // Runs over all the windows before any of them is translated here. An overlapping pair is
    // stored in both directions, as each of the two widgets takes its turn as the label.
    for (const TrToolWindow& w : TrToolWindows()) {
      for (QWidget* label : w.form()->findChildren<QWidget*>()) {
        for (QWidget* sibling : label->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
          if (sibling != label && sibling->geometry().intersects(label->geometry())) designCover.insert({label, sibling});
        }
      }
    }
    for (const TrToolWindow& w : TrToolWindows()) {
      SCOPED_TRACE(w.name);
      w.translate(translation::SetText);
      std::set<QWidget*> parents;
      std::set<std::string> names;
      for (const TTextRow& row : w.rows()) {
        auto* control = qobject_cast<QWidget*>(TrControl(w.form(), row.control));
        // Menu entries drop out because an action is not a widget, and submenus, hints and window
        // captions because of their kind.
        if (control == nullptr || row.set != TSet::Caption) continue;
        parents.insert(control->parentWidget());
        names.insert(row.control);
        QWidget* label = control;
        if (qobject_cast<QLabel*>(control) == nullptr && qobject_cast<QAbstractButton*>(control) == nullptr) continue;
        // A grown label or box stays inside its parent and off its siblings.
        const QRect box = label->geometry();
        // A widget's geometry is relative to its parent, so the parent's area starts at 0,0. In a
        // parent 200 wide the columns run from 0 to 199: a label at x 150 with width 60 reaches
        // 209 and fails.
        EXPECT_TRUE(QRect(QPoint(0, 0), label->parentWidget()->size()).contains(box)) << row.control;
        for (QWidget* sibling : label->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
          if (sibling == label || sibling->isHidden() || designCover.count({label, sibling}) != 0) continue;
          // Touching edges are fine: a label covering columns 10 to 59 does not intersect a
          // neighbour that starts at 60.
          EXPECT_FALSE(sibling->geometry().intersects(box))
              << row.control << " covers " << sibling->metaObject()->className() << " "
              << sibling->objectName().toStdString();
        }
      }
      // Every caption the table sets fits its control: the panels' rows leave each the room it
      // needs, never by cutting its text.
      for (QWidget* parent : parents) {
        // Done once per parent, after all the rows of the window, so that each panel is measured
        // with its captions in place.
        for (const std::string& problem : FitProblems(parent)) {
          // A problem is matched by the part before its first colon, taken as the object name.
          // Problems of controls that no caption row names are passed over.
          if (names.count(problem.substr(0, problem.find(':'))) != 0) ADD_FAILURE() << problem;
        }
      }
    }
  }
}

TEST_F(TranslateTools, TheLayerFlagBoxesShareTheirRowInEveryLanguage) {
  for (const int language : {kelm::SLOCALE_JAPANESE, kelm::SLOCALE_ENGLISH, kelm::SLOCALE_CHINESE}) {
    SCOPED_TRACE(language);
    DestroyForms();
    CreateForms();
    kelm::SetSLocale(language);
    TrActivate(FormLayer);
    FormLayer->show();
    // Lets the posted layout and show events run, so the positions read next are the settled ones.
    QCoreApplication::processEvents();
    QWidget* panel = FormLayer->CheckBoxProtect->parentWidget();
    // Left to right in the design's order, each whole, none over the next nor past the panel.
    int right = 0;
    for (QCheckBox* box : {FormLayer->CheckBoxProtect, FormLayer->CheckBoxClipping, FormLayer->CheckBoxLock}) {
      // right() is the last column a box covers, x + width - 1. A box at x 10 with width 50 ends
      // at 59, so the next one may start at 60 but not at 59. Starting from 0, the first box must
      // sit at x 1 or beyond.
      EXPECT_GT(box->x(), right) << box->objectName().toStdString();
      right = box->geometry().right();
      EXPECT_LT(right, panel->width()) << box->objectName().toStdString();
    }
    for (const std::string& problem : FitProblems(panel)) {
      // rfind with position 0 is a starts-with test, so problems of any control on this panel
      // whose name begins with CheckBox count, not just those of the three boxes above.
      EXPECT_EQ(problem.rfind("CheckBox", 0), std::string::npos) << problem;
    }
    FormLayer->hide();
  }
}

}  // namespace
}  // namespace app_test
