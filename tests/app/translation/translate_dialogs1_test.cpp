// The English and Chinese texts of the settings, document-size, clipboard, colour-management,
// binarization, new-document, layer, 3D and object dialogs: every function reaches every control of
// its table on forms whose dialogs were never shown, the texts read as stored, lists are rebuilt to
// their entries with the stated selection, no handler runs, and Japanese changes nothing.
#include "app/translation/translate_dialogs1.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <initializer_list>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "app/dialogs/canvas_reso_win.h"
#include "app/dialogs/canvas_size_win.h"
#include "app/dialogs/dither_win.h"
#include "app/dialogs/new_project_win.h"
#include "app/dialogs/new_win.h"
#include "app/windows/brush/form_brush_design.h"
#include "app/windows/form_color_management.h"
#include "app/windows/form_env.h"
#include "app/windows/layer/form_layer_dialogs.h"
#include "app/windows/layer/form_layer_property.h"
#include "app/windows/object/form_object3d.h"
#include "app/windows/object/form_object_add.h"
#include "app/windows/object/form_object_text.h"
#include "app/translation/translate.h"
#include "dizov/model/message_text.h"
#include "tests/app/dialog_fit.h"
#include "tests/app/frame_fixture.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

using translation::TFormTable;
using translation::TSet;
using translation::TTextRow;

// The tests reach the dialogs through global form pointers, and the step functions take no
// argument but read the process-wide language. A test therefore sets the language before it runs
// any step.
class TranslateDialogs1 : public velmio_test::JapaneseFrameTest {
 protected:
  void SetUp() override {
    // Must come first: the base makes the frame, and that would overwrite a language set earlier.
    JapaneseFrameTest::SetUp();
    // The frame's creation fixed the language from the system's; each test chooses its own.
    kelm::SetSLocale(kelm::SLOCALE_JAPANESE);
  }
};

// The tables in the order of the run, each with the function that applies it.
struct TrDlg1Entry {
  const TFormTable* table;
  translation::TApplied (*fn)();
};

// Gathers the tables of five groups into one list. This order is not that of TranslateSteps1:
// TranslateNew is twelfth here but seventeenth among the steps, so a table and its step are
// matched by name and not by index.
std::vector<const TFormTable*> TrDlg1Tables() {
  std::vector<const TFormTable*> all;
  for (auto group : {translation::BrushCanvasTables(), translation::SettingsTables(), translation::LayerDialogTables(),
                     translation::Object3DTables(), translation::ObjectDialogTables()}) {
    // The pointers outlive the loop variable, so the groups have to be views of lasting storage
    // and not containers returned by value.
    for (const TFormTable& t : group) all.push_back(&t);
  }
  return all;
}

// Finds a table by the name of its function, comparing contents since one side is a std::string.
// An unknown name is recorded as a failure and gives nullptr, which the caller has to check before
// using it.
const TFormTable* TrDlg1Table(const std::string& function) {
  for (const TFormTable* t : TrDlg1Tables()) {
    if (function == t->name) return t;
  }
  // ASSERT macros return without a value and so cannot be used in a function that returns one;
  // ADD_FAILURE records the miss and lets the return follow.
  ADD_FAILURE() << "no table " << function;
  return nullptr;
}

// findChild searches below an object but not the object itself, so the form's own name is compared
// first; window caption rows name the form. The result is a QObject because a row can name an
// action or menu as well as a widget, and it is null when nothing has the name.
QObject* TrDlg1Control(QObject* form, const char* name) {
  if (form->objectName() == QLatin1String(name)) return form;
  return form->findChild<QObject*>(QString::fromLatin1(name));
}

// What the control shows for a row's kind of setting, read back through Qt.
QString TrDlg1Shown(QObject* control, TSet set, int index) {
  switch (set) {
    case TSet::WindowCaption:
      return qobject_cast<QWidget*>(control)->windowTitle();
    case TSet::MenuCaption:
      // A submenu is a QMenu, whose caption lives on its menu action; other menu entries are plain
      // actions. ObjectItem of the 3D window is of the first sort, ObjectPropItem of the second.
      if (auto* menu = qobject_cast<QMenu*>(control)) return menu->menuAction()->text();
      return qobject_cast<QAction*>(control)->text();
    case TSet::StatusText:
      if (auto* label = qobject_cast<QStatusBar*>(control)->findChild<QLabel*>()) return label->text();
      return QStringLiteral("<no status label>");
    // Entries belong either to a combo box or to a group box holding radio buttons. For the latter
    // the index counts the buttons as findChildren lists them, in the order they were made.
    case TSet::ItemsEntry:
      if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->itemText(index);
      return qobject_cast<QGroupBox*>(control)->findChildren<QRadioButton*>().value(index)->text();
    case TSet::Caption:
      if (auto* box = qobject_cast<QGroupBox*>(control)) return box->title();
      if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
      if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
      // What is left is taken for a tab page. Its caption is kept by the tab widget, and Qt puts a
      // stacked widget between the two, so the parents are climbed until a QTabWidget is met.
      // indexOf is asked about the page itself, not the parent reached.
      for (QWidget* p = qobject_cast<QWidget*>(control); p != nullptr; p = p->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(p))
          return tabs->tabText(tabs->indexOf(qobject_cast<QWidget*>(control)));
      }
      return QStringLiteral("<no caption>");
    default:
      return QStringLiteral("<unread kind>");
  }
}

// True at the first UTF-16 unit inside one of three inclusive ranges: kana, the main block of
// ideographs, or half-width and full-width forms. "大小" starts with U+5927 and gives true, as does
// a full-width bracket such as U+FF08; "Brush Size Candidate" and the empty string give false.
bool TrDlg1HasKanaOrKanji(const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if ((u >= 0x3040 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF)) return true;
  }
  return false;
}

bool TrDlg1Ascii(const char* text) {
  for (const char* p = text; *p != 0; ++p) {
    // The cast matters where char is signed: the UTF-8 lead byte 0xE7 would be negative there and
    // pass as below 0x80. An empty text counts as ASCII.
    if (static_cast<unsigned char>(*p) >= 0x80) return false;
  }
  return true;
}

// Works on the tables directly instead of through the steps: the callback receives each row,
// applies it with SetText and reads it back at once, so a row that fails is reported by its
// control's name.
TEST_F(TranslateDialogs1, EachFunctionSetsTheListedCountOfTextsPerLanguage) {
  // Texts per language, in the run's order; a selected index is no text.
  const std::vector<std::pair<std::string, int>> expected = {
      {"TranslateBgColor", 3},         {"TranslateBrushDesign", 24},
      {"TranslateBrushSizeList", 2},   {"TranslateCustomLayer", 4},
      {"TranslateCanvasReso", 5},      {"TranslateCanvasSize", 6},
      {"TranslateClipSelect", 4},      {"TranslateColorManagement", 12},
      {"TranslateDither", 5},          {"TranslateEnv", 43},
      {"TranslateExport", 4},          {"TranslateNew", 16},
      {"TranslateNewProject", 11},     {"TranslateLayerHalftone", 5},
      {"TranslateLayerMerge", 5},      {"TranslateLayerOpacity", 3},
      {"TranslateLayerPreview", 13},   {"TranslateLayerProperty", 16},
      {"TranslateObject3D", 47},       {"TranslateObject3DProperty", 5},
      {"TranslateObjectAdd", 10},      {"TranslateObjectAddPolygon", 6},
      {"TranslateObjectComic", 13},    {"TranslateObjectImg", 7},
      {"TranslateObjectProperty", 10}, {"TranslateObjectText", 24},
  };
  std::vector<std::pair<std::string, int>> counted;
  for (const int language : {kelm::SLOCALE_ENGLISH, kelm::SLOCALE_CHINESE}) {
    SCOPED_TRACE(language);
    // The list is shared by both passes and emptied here, so each language is compared with the
    // expected counts on its own.
    counted.clear();
    for (const TFormTable* t : TrDlg1Tables()) {
      SCOPED_TRACE(t->name);
      // The form is asked of the table at each use and not kept, since forms can be destroyed and
      // made again. It is asserted before the rows are applied to it.
      ASSERT_NE(t->form(), nullptr);
      int texts = 0;
      // Keys are the control and kind times 100 plus index, so entry 2 and entry 3 of one combo
      // box differ while a repeated row collides and insert reports false. This holds while
      // indexes stay below 100.
      std::set<std::pair<QObject*, int>> seen;
      const translation::TApplied applied = translation::ApplyTextRows(
          t->form(), t->rows, language, [&](QObject* control, const TTextRow& row, const QString& text) {
            if (row.set == TSet::SelectedIndex) return;
            ++texts;
            // No control's property is set twice by one function.
            EXPECT_TRUE(seen.insert({control, int(row.set) * 100 + row.index}).second) << row.control;
            // The control is of the kind its setting reaches: the read-back finds it.
            translation::SetText(control, row, text);
            EXPECT_EQ(TrDlg1Shown(control, row.set, row.index), text) << row.control;
          });
      // Compared with an empty list rather than tested with empty(), so that a failure prints the
      // missing names.
      EXPECT_EQ(applied.missing, std::vector<std::string>{});
      counted.emplace_back(t->name, texts);
    }
    // One comparison covers names, counts and order. TranslateLayerPreview gives 13: the window
    // caption, the group's title, nine positions, the size label and the cancel button.
    EXPECT_EQ(counted, expected);
  }
  // Japanese sets nothing.
  for (const TFormTable* t : TrDlg1Tables()) {
    // The callback fails if a single row is offered to it, so Japanese must stop before the rows
    // are reached and not merely write the same texts again.
    const translation::TApplied none =
        translation::ApplyTextRows(t->form(), t->rows, kelm::SLOCALE_JAPANESE,
                                   [](QObject*, const TTextRow& row, const QString&) { ADD_FAILURE() << row.control; });
    EXPECT_EQ(none.set, 0);
  }
}

// Checks in two ways. The literal cases below are independent of the tables and catch a changed
// table text; the loop over all rows at the end catches a control that does not show what its
// table says. A case with the same text in both columns is one that stays English in Chinese.
TEST_F(TranslateDialogs1, RowsReadExactlyAsStoredInBothLanguages) {
  struct Case {
    const char* function;
    const char* control;
    TSet set;
    int index;
    const char* english;
    const char* chinese;
  };
  // One-letter aliases that keep the case rows short: window caption, caption, menu caption and
  // list entry.
  constexpr TSet W = TSet::WindowCaption, C = TSet::Caption, M = TSet::MenuCaption, E = TSet::ItemsEntry;
  const Case cases[] = {
      {"TranslateBgColor", "FormBgColor", W, 0, "BG Color", "指定背景颜色"},
      {"TranslateBrushDesign", "LabelStabi", C, 0, "Stabilizer (Each Brush)", "Stabilizer (Each Brush)"},
      {"TranslateBrushDesign", "LabelTexture", C, 0, "Brush Texture", "Brush Texture"},
      {"TranslateBrushDesign", "LabelTextureOp", C, 0, "Texture Blend", "Texture Blend"},
      {"TranslateBrushDesign", "LabelTextureStr", C, 0, "Texture Effect", "Texture Effect"},
      {"TranslateBrushDesign", "TabSheetPressure", C, 0, "Pen Pressure", "笔压"},
      {"TranslateBrushDesign", "TabSheetTexture", C, 0, "Texture", "质地"},
      {"TranslateBrushDesign", "TabSheetColor", C, 0, "Color", "Color"},
      {"TranslateBrushDesign", "TabSheetPP", C, 0, "Post Processing", "后期处理"},
      {"TranslateBrushDesign", "LabelDrawColor", C, 0, "Draw Color (Click to specify)", "绘图颜色 (点击指定)"},
      {"TranslateBrushDesign", "LabelAA", C, 0, "Anti-aliasing", "消除锯齿"},
      {"TranslateBrushSizeList", "FormBrushSizeList", W, 0, "Brush Size Candidate", "画笔大小列表"},
      {"TranslateCustomLayer", "LabelUpdate", C, 0, "Save To", "保存到"},
      {"TranslateCanvasReso", "CheckBoxAspect", C, 0, "Constrain Proportions", "约束长宽比"},
      {"TranslateCanvasSize", "LabelDatums", C, 0, "Position", "定位"},
      {"TranslateCanvasSize", "CheckBoxCrop", C, 0, "Delete Cropped Area", "Delete Cropped Area"},
      {"TranslateClipSelect", "RadioButtonSys", C, 0, "OS Standard Clipboard", "操作系统标准剪贴板"},
      {"TranslateColorManagement", "BitBtnCancel", C, 0, "Cancel", "Cancel"},
      {"TranslateColorManagement", "CheckBoxColorProfile", C, 0, "Display with Applying Color Profile",
       "Display with Applying Color Profile"},
      {"TranslateColorManagement", "ButtonCMYK", C, 0, "Import from File", "Import from File"},
      {"TranslateColorManagement", "GroupBoxDisplay", C, 0, "Display Profile", "Display Profile"},
      {"TranslateDither", "LabelLine", C, 0, "Lines", "线"},
      {"TranslateEnv", "TabSheetLayer", C, 0, "Layer", "图层"},
      {"TranslateEnv", "GroupBoxLayer", C, 0, "Layer Name Suggestion", "候选图层名称"},
      {"TranslateEnv", "TabSheetOther", C, 0, "Other", "其他"},
      {"TranslateEnv", "TabSheetOther2", C, 0, "Other 2", "其他 2"},
      {"TranslateEnv", "GroupBoxText", C, 0, "Auto Save Text (when save vlp/vli)",
       "自动保存文本( 以vlp/vli 格式保存时)"},
      {"TranslateEnv", "CheckBoxFontCaution", C, 0, "Warning when using fonts that do not exist (VLP File)",
       "使用不存在的字体时发出警告（VLP 文件）"},
      {"TranslateEnv", "LabelLeftRight", C, 0, "Left/Light", "左右"},
      {"TranslateEnv", "CheckBoxSkipGrid", C, 0, "Hide Grid while using  Brush Snap", "画笔对齐时隐藏网格"},
      {"TranslateEnv", "CheckBoxSingleTouchPaint", C, 0, "Editing the canvas with finger",
       "用手指编辑画布"},
      {"TranslateEnv", "CheckBoxWheelDir", C, 0, "Mouse wheel inverted (foreground is zoomed out)",
       "颠倒的鼠标滚轮操作（前台被放大了）"},
      {"TranslateExport", "CheckBoxAlpha", C, 0, "Save Transparency (PNG/TGA)", "保存透明信息(PNG/TGA 格式)"},
      {"TranslateNew", "LabelType", C, 0, "Template", "规格"},
      {"TranslateNew", "TabSheetTemplate", C, 0, "Template", "模板"},
      {"TranslateNew", "LabelTemplateFile", C, 0, "Template", "模板文件"},
      {"TranslateNew", "LabelPreview2", C, 0, "Preview", "预览"},
      {"TranslateNewProject", "CheckBoxNombre", C, 0, "Show Nombre", "输出页码"},
      {"TranslateNewProject", "GroupBoxPage", C, 0, "Page Settings", "纸张设置"},
      {"TranslateLayerHalftone", "LabelHalftone", C, 0, "Halftoning", "网点处理"},
      {"TranslateLayerMerge", "CheckBoxBG", C, 0, "Merge Including Background Color (Recommended)",
       "整合包括背景色 (推荐的)"},
      {"TranslateLayerOpacity", "LabelOpacity", C, 0, "Opacity", "不透明性"},
      {"TranslateLayerPreview", "RadioGroup", C, 0, "Position", "Position"},
      {"TranslateLayerPreview", "RadioGroup", E, 1, "Left Center", "Left Center"},
      {"TranslateLayerPreview", "RadioGroup", E, 8, "Bottom Right", "Bottom Right"},
      {"TranslateLayerPreview", "BitBtnCancel", C, 0, "Cancel", "取消"},
      {"TranslateLayerProperty", "LabelAA", C, 0, "Anti-aliasing", "消除锯齿"},
      {"TranslateLayerProperty", "ComboBoxAA", E, 2, "Off", "强制关闭"},
      {"TranslateLayerProperty", "CheckBoxLumi", C, 0, "Emission (Add Blend Option)", "发光 (添加剂混合选项)"},
      {"TranslateObject3D", "ObjectItem", M, 0, "Object", "对象(&O)"},
      {"TranslateObject3D", "ObjectAddFileItem", M, 0, "Add From File...", "从文件添加(&F)..."},
      {"TranslateObject3D", "ObjectRotZItem", M, 0, "Rotate 90 deg around Z Axis", "以 Z 轴为中心旋转 90 度(&3)"},
      {"TranslateObject3D", "ObjectPropItem", M, 0, "Property...", "属性(&O)..."},
      {"TranslateObject3D", "SceneOverlayItem", M, 0, "Overlay Canvas", "叠加显示画布(&O)"},
      {"TranslateObject3D", "LabelCameraAngle", C, 0, "AOV", "视角"},
      {"TranslateObject3D", "LabelStairwayStep", C, 0, "Steps", "阶数"},
      {"TranslateObject3D", "CheckBoxObjAspect", C, 0, "Constrain Proportions", "约束比例"},
      {"TranslateObject3DProperty", "LabelPos", C, 0, "Pos/XYZ", "位置/XYZ"},
      {"TranslateObjectAdd", "TabSheet", C, 0, "Rect", "矩形"},
      {"TranslateObjectAdd", "ComboBoxPos", E, 2, "Canvas Center", "画布中心"},
      {"TranslateObjectAddPolygon", "LabelVertex", C, 0, "Vertex", "角数"},
      {"TranslateObjectComic", "CheckBoxOpen", C, 0, "2-Page Spread", "跨页"},
      {"TranslateObjectImg", "LabelMul", C, 0, "Magnification", "缩放倍率"},
      {"TranslateObjectProperty", "LabelColor", C, 0, "Color", "填充颜色"},
      {"TranslateObjectProperty", "LabelFillRoundRate", C, 0, "Ratio", "曲率"},
      {"TranslateObjectText", "ButtonExchange", C, 0, "Exchange", "Exchange"},
      {"TranslateObjectText", "ButtonClear", C, 0, "Clear", "Clear"},
      {"TranslateObjectText", "LabelEdgeWidth2", C, 0, "Edge Width 2", "描边粗细2"},
      {"TranslateObjectText", "LabelDeg", C, 0, "deg", "度"},
  };
  const std::span<const translation::TTranslateStep> steps = translation::TranslateSteps1();
  const std::vector<const TFormTable*> tables = TrDlg1Tables();
  // Equal sizes, 26 on both sides, mean that a table added without a step, or a step without a
  // table, is noticed.
  ASSERT_EQ(steps.size(), tables.size());
  for (const int language : {kelm::SLOCALE_ENGLISH, kelm::SLOCALE_CHINESE}) {
    SCOPED_TRACE(language);
    // Has to precede the steps, which read the language when they run.
    kelm::SetSLocale(language);
    // Twice: a second run leaves the same texts.
    for (int run = 0; run < 2; ++run) {
      // All steps run before anything is read back, so a step that overwrites a text set by
      // another would show up in the checks below.
      for (const auto& s : steps) {
        const translation::TApplied applied = s.fn();
        EXPECT_GT(applied.set, 0) << s.entry;
        EXPECT_EQ(applied.missing, std::vector<std::string>{}) << s.entry;
      }
    }
    for (const Case& c : cases) {
      // The table is used to find the form only; the expected text comes from the case.
      const TFormTable* t = TrDlg1Table(c.function);
      ASSERT_NE(t, nullptr);
      QObject* control = TrDlg1Control(t->form(), c.control);
      ASSERT_NE(control, nullptr) << c.control;
      EXPECT_EQ(TrDlg1Shown(control, c.set, c.index).toStdString(),
                language == kelm::SLOCALE_ENGLISH ? c.english : c.chinese)
          << c.function << " " << c.control;
    }
    // The anti-aliasing rows read as the shared text.
    for (const char* function : {"TranslateBrushDesign", "TranslateLayerProperty"}) {
      // The rows hold their own copy of this text, so the comparison keeps them from drifting away
      // from AAStr, which picks by the language set above.
      EXPECT_EQ(qobject_cast<QLabel*>(TrDlg1Control(TrDlg1Table(function)->form(), "LabelAA"))->text(),
                translation::AAStr())
          << function;
    }
    // Every row of every table shows its text once all functions ran.
    for (const TFormTable* t : tables) {
      for (const TTextRow& row : t->rows) {
        // A selection has no text to show; the read-back would return its marker for an unread
        // kind.
        if (row.set == TSet::SelectedIndex) continue;
        QObject* control = TrDlg1Control(t->form(), row.control);
        ASSERT_NE(control, nullptr) << t->name << " " << row.control;
        EXPECT_EQ(TrDlg1Shown(control, row.set, row.index).toStdString(),
                  language == kelm::SLOCALE_ENGLISH ? row.english : row.chinese)
            << t->name << " " << row.control;
      }
    }
  }
}

// Connects counters to the controls, moves the selections away from what the rows set, and then
// translates. Any signal that gets through during the translation makes the count differ from
// zero.
TEST_F(TranslateDialogs1, ListsHoldTheirEntriesWithTheStatedSelectionAndNoHandlerRuns) {
  // Every handler a translated control could run is counted.
  int handlers = 0;
  for (const TFormTable* t : TrDlg1Tables()) {
    // A control named by several rows is connected several times. That does no harm, because the
    // count is compared with zero alone.
    for (const TTextRow& row : t->rows) {
      QObject* control = TrDlg1Control(t->form(), row.control);
      ASSERT_NE(control, nullptr) << row.control;
      if (auto* combo = qobject_cast<QComboBox*>(control)) {
        QObject::connect(combo, &QComboBox::currentIndexChanged, [&handlers] { ++handlers; });
        QObject::connect(combo, &QComboBox::activated, [&handlers] { ++handlers; });
      } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        QObject::connect(button, &QAbstractButton::toggled, [&handlers] { ++handlers; });
        QObject::connect(button, &QAbstractButton::clicked, [&handlers] { ++handlers; });
      } else if (auto* action = qobject_cast<QAction*>(control)) {
        QObject::connect(action, &QAction::triggered, [&handlers] { ++handlers; });
        // QAction emits changed whenever its text changes, so this connection notices menu texts
        // set without holding back the signals.
        QObject::connect(action, &QAction::changed, [&handlers] { ++handlers; });
      }
    }
  }
  // The rows name the group box around these buttons and not the buttons, so the loop above did
  // not connect them. The button group's own signal is connected as well.
  for (QRadioButton* b : FormLayerPreview->findChildren<QRadioButton*>()) {
    QObject::connect(b, &QAbstractButton::toggled, [&handlers] { ++handlers; });
  }
  QObject::connect(FormLayerPreview->RadioGroup, &QButtonGroup::idToggled, [&handlers] { ++handlers; });
  // The callers' choices before the translation: not entry 0, so that the selection is seen to move.
  FormLayerPreview->SetItemIndex(4);
  FormLayerProperty->ComboBoxAA->setCurrentIndex(2);
  FormObjectAdd->ComboBoxPos->setCurrentIndex(1);
  // The three choices just made ran the handlers themselves; the count starts afresh after them.
  handlers = 0;

  struct Case {
    int language;
    const char* preview4;
    const char* aa0;
    const char* pos1;
  };
  const Case cases[] = {
      {kelm::SLOCALE_ENGLISH, "Center", "Each", "View Center"},
      {kelm::SLOCALE_CHINESE, "Center", "分别设置", "视图中心"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    kelm::SetSLocale(c.language);
    // The second run starts from lists already translated: entries that were appended would give
    // 18 positions instead of 9 and 6 entries instead of 3.
    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE(run);
      translation::TranslateLayerPreview();
      translation::TranslateLayerProperty();
      translation::TranslateObjectAdd();
      const QList<QRadioButton*> radios = FormLayerPreview->findChildren<QRadioButton*>();
      ASSERT_EQ(radios.size(), 9);
      // The button group is a separate object from the box holding the buttons, so its membership
      // is counted too.
      EXPECT_EQ(FormLayerPreview->RadioGroup->buttons().size(), 9);
      EXPECT_EQ(radios[4]->text().toStdString(), c.preview4);
      // The position chosen before, 4, must be gone: -1 is the index when no button is checked.
      // The combo boxes go to entry 0 instead.
      EXPECT_EQ(FormLayerPreview->ItemIndex(), -1) << "no position chosen";
      for (QRadioButton* b : radios) EXPECT_FALSE(b->isChecked());
      ASSERT_EQ(FormLayerProperty->ComboBoxAA->count(), 3);
      EXPECT_EQ(FormLayerProperty->ComboBoxAA->itemText(0).toStdString(), c.aa0);
      EXPECT_EQ(FormLayerProperty->ComboBoxAA->currentIndex(), 0);
      ASSERT_EQ(FormObjectAdd->ComboBoxPos->count(), 3);
      EXPECT_EQ(FormObjectAdd->ComboBoxPos->itemText(1).toStdString(), c.pos1);
      EXPECT_EQ(FormObjectAdd->ComboBoxPos->currentIndex(), 0);
    }
    // The caller's choice still works on the rebuilt group: the index means the same place.
    FormLayerPreview->SetItemIndex(TFormLayerPreview::PositionRadio(5));
    EXPECT_EQ(FormLayerPreview->ItemIndex(), TFormLayerPreview::PositionRadio(5));
    // Stored position 5 is the right of the middle row.
    EXPECT_EQ(FormLayerPreview->RadioGroup->checkedButton()->text().toStdString(), "Right Center");
    // Moved off entry 0 again, since a selection that is already 0 would emit nothing and prove
    // nothing.
    FormLayerProperty->ComboBoxAA->setCurrentIndex(2);
    FormObjectAdd->ComboBoxPos->setCurrentIndex(1);
    // Clears what the choices above added, so the next check covers the steps alone.
    handlers = 0;
    // Every other function runs without a handler too.
    for (const auto& s : translation::TranslateSteps1()) s.fn();
    EXPECT_EQ(handlers, 0);
    handlers = 0;
  }
}

// First compares the tables themselves, with no form involved, then translates to English and
// reads the forms. A control that no step reached would still show its Japanese text there.
TEST_F(TranslateDialogs1, EnglishShowsNoKanaOrKanjiAndChineseKeepsEnglishWhereListed) {
  // The rows whose Chinese text is English, by function and control.
  const std::set<std::pair<std::string, std::string>> englishInChinese = {
      {"TranslateBrushDesign", "LabelStabi"},
      {"TranslateBrushDesign", "LabelTexture"},
      {"TranslateBrushDesign", "LabelTextureOp"},
      {"TranslateBrushDesign", "LabelTextureStr"},
      {"TranslateBrushDesign", "TabSheetColor"},
      {"TranslateCanvasSize", "CheckBoxCrop"},
      {"TranslateColorManagement", "FormColorManagement"},
      {"TranslateColorManagement", "BitBtnCancel"},
      {"TranslateColorManagement", "CheckBoxColorProfile"},
      {"TranslateColorManagement", "CheckBoxCMYK"},
      {"TranslateColorManagement", "GroupBoxRGB"},
      {"TranslateColorManagement", "GroupBoxCMYK"},
      {"TranslateColorManagement", "GroupBoxDisplay"},
      {"TranslateColorManagement", "CheckBoxMonitor"},
      {"TranslateColorManagement", "LabelIntent"},
      {"TranslateColorManagement", "CheckBoxBlackPoint"},
      {"TranslateColorManagement", "ButtonRGB"},
      {"TranslateColorManagement", "ButtonCMYK"},
      {"TranslateLayerPreview", "FormLayerPreview"},
      {"TranslateLayerPreview", "RadioGroup"},
      {"TranslateLayerPreview", "LabelSize"},
      {"TranslateObjectText", "ButtonExchange"},
      {"TranslateObjectText", "ButtonClear"},
  };
  std::set<std::pair<std::string, std::string>> found;
  for (const TFormTable* t : TrDlg1Tables()) {
    for (const TTextRow& row : t->rows) {
      if (row.set == TSet::SelectedIndex) continue;
      // English rows in Chinese are the English text itself.
      if (TrDlg1Ascii(row.chinese)) {
        EXPECT_STREQ(row.chinese, row.english) << t->name << " " << row.control;
        found.insert({t->name, row.control});
      }
    }
  }
  // Equality works in both directions: a row newly left in English fails, and so does a listed one
  // that has since been given a Chinese text.
  EXPECT_EQ(found, englishInChinese);

  kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
  for (const auto& s : translation::TranslateSteps1()) s.fn();
  for (const TFormTable* t : TrDlg1Tables()) {
    for (const TTextRow& row : t->rows) {
      if (row.set == TSet::SelectedIndex) continue;
      const QString shown = TrDlg1Shown(TrDlg1Control(t->form(), row.control), row.set, row.index);
      EXPECT_FALSE(TrDlg1HasKanaOrKanji(shown)) << t->name << " " << row.control << ": " << shown.toStdString();
    }
  }
}

TEST_F(TranslateDialogs1, JapaneseChangesNothingAndWindowCaptionsSetAtRunTimeStay) {
  // Every text a table could set, before and after a run in Japanese.
  const auto snapshot = [] {
    // Texts are collected in table and row order, so two snapshots can be compared position by
    // position and a difference points to its row.
    std::vector<std::string> texts;
    for (const TFormTable* t : TrDlg1Tables()) {
      for (const TTextRow& row : t->rows) {
        if (row.set == TSet::SelectedIndex) continue;
        texts.push_back(TrDlg1Shown(TrDlg1Control(t->form(), row.control), row.set, row.index).toStdString());
      }
    }
    return texts;
  };
  const std::vector<std::string> design = snapshot();
  // SetUp chose Japanese, so each step has to return without setting a row; the snapshot taken
  // before shows that no text moved either.
  for (const auto& s : translation::TranslateSteps1()) EXPECT_EQ(s.fn().set, 0) << s.entry;
  EXPECT_EQ(snapshot(), design);

  // The size dialogs and the 3D window take their captions from their callers: no table sets one.
  FormCanvasReso->setWindowTitle(QStringLiteral("caller"));
  FormCanvasSize->setWindowTitle(QStringLiteral("caller"));
  FormObject3D->setWindowTitle(QStringLiteral("caller"));
  FormNewProject->setWindowTitle(QStringLiteral("caller"));
  for (const int language : {kelm::SLOCALE_ENGLISH, kelm::SLOCALE_CHINESE}) {
    kelm::SetSLocale(language);
    for (const auto& s : translation::TranslateSteps1()) s.fn();
    // The element type is spelled out because the four pointers have different classes and a plain
    // braced list could not deduce one.
    for (QWidget* form :
         std::initializer_list<QWidget*>{FormCanvasReso, FormCanvasSize, FormObject3D, FormNewProject}) {
      EXPECT_EQ(form->windowTitle(), QStringLiteral("caller")) << form->objectName().toStdString();
    }
    // The OK buttons keep their design texts.
    for (const TFormTable* t : TrDlg1Tables()) {
      // Dialogs without a button of this name give null and are passed over.
      if (auto* ok = t->form()->findChild<QAbstractButton*>(QStringLiteral("BitBtnOk"))) {
        EXPECT_EQ(ok->text(), QStringLiteral("OK")) << t->name;
      }
    }
  }
}

TEST_F(TranslateDialogs1, TheRunTranslatesEveryDialogAfterTheMainMenuInTheListsOrder) {
  // The numbers are the steps' own and have gaps: 13 to 16 and 22 to 24 are not in this list, so
  // position and number part ways after entry 12.
  const std::vector<int> entries = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 17, 18,
                                    19, 20, 21, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34};
  std::vector<int> got;
  for (const auto& s : translation::TranslateSteps1()) got.push_back(s.entry);
  EXPECT_EQ(got, entries);
  // Each step is its table's function: run alone, it sets exactly its table's rows.
  const std::vector<const TFormTable*> tables = TrDlg1Tables();
  // Names in step order, index by index with the steps: index 11 is TranslateLayerHalftone, whose
  // entry number is 17. TrDlg1Tables has TranslateNew at that index, so the table is looked up by
  // name.
  const std::vector<std::string> byEntry = {"TranslateBgColor",
                                            "TranslateBrushDesign",
                                            "TranslateBrushSizeList",
                                            "TranslateCustomLayer",
                                            "TranslateCanvasReso",
                                            "TranslateCanvasSize",
                                            "TranslateClipSelect",
                                            "TranslateColorManagement",
                                            "TranslateDither",
                                            "TranslateEnv",
                                            "TranslateExport",
                                            "TranslateLayerHalftone",
                                            "TranslateLayerMerge",
                                            "TranslateLayerOpacity",
                                            "TranslateLayerPreview",
                                            "TranslateLayerProperty",
                                            "TranslateNew",
                                            "TranslateNewProject",
                                            "TranslateObject3D",
                                            "TranslateObject3DProperty",
                                            "TranslateObjectAdd",
                                            "TranslateObjectAddPolygon",
                                            "TranslateObjectComic",
                                            "TranslateObjectImg",
                                            "TranslateObjectProperty",
                                            "TranslateObjectText"};
  // Any language but Japanese would serve here; in Japanese the steps set nothing and the counts
  // would be 0.
  kelm::SetSLocale(kelm::SLOCALE_CHINESE);
  const std::span<const translation::TTranslateStep> steps = translation::TranslateSteps1();
  ASSERT_EQ(steps.size(), byEntry.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    const TFormTable* t = TrDlg1Table(byEntry[i]);
    ASSERT_NE(t, nullptr);
    // The result counts every row, selections included, unlike the text counts in the first test,
    // which leave selections out.
    EXPECT_EQ(steps[i].fn().set, int(t->rows.size())) << byEntry[i];
  }

  // The frame's run reaches the dialogs as well as the menu: made again, then run once.
  DestroyForms();
  CreateForms();
  // Set after CreateForms, because making the frame chooses the language itself.
  kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
  translation::VelmioMenuTranslate();
  EXPECT_EQ(FormEnv->windowTitle().toStdString(), "Environment Settings");
  EXPECT_EQ(FormObjectText->windowTitle().toStdString(), "Text Object");
  EXPECT_EQ(FormLayerPreview->windowTitle().toStdString(), "Layer Preview Settings");
  EXPECT_EQ(FormObject3D->ObjectItem->title().toStdString(), "Object");
}

// A shortcut is a property of the action apart from its text. The "(&B)" in a Chinese caption is
// the menu's access key and does not stand for Ctrl+B, so both have to be present after a
// translation.
TEST_F(TranslateDialogs1, TheThreeDWindowKeepsItsShortcutsUnderNewMenuTexts) {
  struct Case {
    QAction* item;
    QKeySequence keys;
  };
  // The action pointers are taken once, which holds because this test does not make the forms
  // again.
  const Case cases[] = {
      {FormObject3D->ObjectAddBoxItem, QKeySequence(Qt::CTRL | Qt::Key_B)},
      {FormObject3D->ObjectGroundItem, QKeySequence(Qt::CTRL | Qt::Key_G)},
      {FormObject3D->CameraDefaultItem, QKeySequence(Qt::CTRL | Qt::Key_C)},
      {FormObject3D->SceneOverlayItem, QKeySequence(Qt::CTRL | Qt::Key_O)},
  };
  for (const int language : {kelm::SLOCALE_ENGLISH, kelm::SLOCALE_CHINESE}) {
    kelm::SetSLocale(language);
    translation::TranslateObject3D();
    for (const Case& c : cases) {
      EXPECT_EQ(c.item->shortcut(), c.keys) << c.item->objectName().toStdString();
      // Qt menus show what follows a tab in an action's text in the shortcut column, so a tab here
      // would mean that the key had been written into the caption.
      EXPECT_FALSE(c.item->text().contains(QLatin1Char('\t'))) << "the caption is the table's text alone";
    }
    EXPECT_EQ(FormObject3D->ObjectAddBoxItem->text().toStdString(),
              language == kelm::SLOCALE_ENGLISH ? "Add Box" : "添加立方体(&B)");
    // The page tabs keep their design captions.
    EXPECT_EQ(FormObject3D->PageControl->tabText(0).toStdString(), "Box");
  }
}

// The dialogs of these tables with the names of the controls their tables set.
struct TrDlg1Form {
  const char* function;
  // A plain pointer, valid until the forms are destroyed; the list is built again after each
  // remake for that reason.
  QWidget* form;
  // A set, because a control with several rows, such as a combo box, is wanted once.
  std::set<std::string> controls;
};

std::vector<TrDlg1Form> TrDlg1Forms() {
  std::vector<TrDlg1Form> forms;
  for (const TFormTable* t : TrDlg1Tables()) {
    TrDlg1Form f{t->name, qobject_cast<QWidget*>(t->form()), {}};
    for (const TTextRow& row : t->rows) f.controls.insert(row.control);
    forms.push_back(f);
  }
  return forms;
}

// The fit problems of the controls a table sets, on every page of the form's tab widgets.
std::set<std::string> TrDlg1FitProblems(const TrDlg1Form& f) {
  std::set<std::string> problems;
  const auto collect = [&] {
    // Lets pending layout and resize events finish, since a page just brought to the front may not
    // have its final geometry yet.
    QCoreApplication::processEvents();
    for (const std::string& p : FitProblems(f.form)) {
      // A problem starts with the control's name up to the first colon, so the part before it is
      // looked up among the table's controls. Problems of other controls on the form are dropped.
      if (f.controls.count(p.substr(0, p.find(':'))) > 0) problems.insert(p);
    }
  };
  // Needed for forms without a tab widget, where the loop below does nothing.
  collect();
  for (QTabWidget* tabs : f.form->findChildren<QTabWidget*>()) {
    const int current = tabs->currentIndex();
    for (int i = 0; i < tabs->count(); ++i) {
      // Pages other than the current one are hidden, so each is brought forward in turn before it
      // is checked.
      tabs->setCurrentIndex(i);
      collect();
    }
    // Puts the page back, so the form is left as it was found and a tab widget nested in another
    // is checked from its usual state.
    tabs->setCurrentIndex(current);
  }
  return problems;
}

// The forms made again in a language, as the program makes them at start, and translated as the
// frame's first activation translates them.
void TrDlg1RemakeIn(velmio_test::FrameTest& test, int language) {
  DestroyForms();
  // The settings choose the language: the frame takes it at its creation, before the dialogs
  // are made (Japanese, the process's language at start, is kept as it is).
  test.WriteLangIndex(language == kelm::SLOCALE_JAPANESE ? 1 : language == kelm::SLOCALE_ENGLISH ? 2 : 3);
  // Without this a Japanese remake after a Chinese one would stay Chinese, because the frame
  // leaves the language alone when the setting is Japanese.
  kelm::SetSLocale(kelm::SLOCALE_JAPANESE);
  CreateForms();
  // In Japanese the steps set nothing, so the forms keep their design texts.
  for (const auto& s : translation::TranslateSteps1()) s.fn();
}

TEST_F(TranslateDialogs1, TheTablesTextsFitTheirControlsInEveryLanguage) {
  // Japanese: the forms as the frame makes them when the settings choose it, the design texts.
  for (const int language : {kelm::SLOCALE_JAPANESE, kelm::SLOCALE_ENGLISH, kelm::SLOCALE_CHINESE}) {
    SCOPED_TRACE(language);
    TrDlg1RemakeIn(*this, language);
    // Confirms that the frame took the language from the settings; otherwise the fit of the wrong
    // texts would be measured under this language's name.
    ASSERT_EQ(kelm::SLocale(), language);
    for (const TrDlg1Form& f : TrDlg1Forms()) {
      SCOPED_TRACE(f.function);
      // Shown before measuring, because Qt finishes the layout of a window when it is first shown,
      // and hidden again so that one dialog is open at a time.
      f.form->show();
      EXPECT_EQ(TrDlg1FitProblems(f), std::set<std::string>{});
      f.form->hide();
    }
  }
}

TEST_F(TranslateDialogs1, ScreenshotsAndAContactSheetPerLanguageUnderXvfb) {
  const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
  VELMIO_REQUIRE_PACKAGE("xvfb", !xvfb.isEmpty());
  VELMIO_REQUIRE_PACKAGE("xauth", velmio::testing_deps::HaveProgram("xauth"));
  // The rest of the test goes on only where this returns true, so the pictures are taken under the
  // virtual display and not by the process that started it.
  if (!InXvfbChild("VELMIO_TRDLG1_XVFB_CHILD", xvfb)) return;
  // QImage::save does not create folders, so this comes before the first picture. The path is
  // relative to the working directory.
  QDir().mkpath(QStringLiteral("artefacts"));
  // Counts on the three language constants being 0, 1 and 2; TrDlg1RemakeIn would treat any other
  // value as Chinese.
  for (int language = 0; language < 3; ++language) {
    SCOPED_TRACE(language);
    TrDlg1RemakeIn(*this, language);
    std::vector<QImage> shots;
    for (const TrDlg1Form& f : TrDlg1Forms()) {
      SCOPED_TRACE(f.function);
      f.form->show();
      // On a real display a window appears some time after show(), so the picture waits until it
      // is exposed.
      ASSERT_TRUE(QTest::qWaitForWindowExposed(f.form));
      // Pictures only: the fit is checked offscreen, at the test fonts.
      const QImage shot = f.form->grab().toImage();
      // The language number keeps the passes apart: TranslateEnv gives TranslateEnv_0.png,
      // TranslateEnv_1.png and TranslateEnv_2.png.
      const QString path = QStringLiteral("artefacts/%1_%2.png").arg(QString::fromLatin1(f.function)).arg(language);
      EXPECT_TRUE(shot.save(path)) << path.toStdString();
      // The image is kept by value, so it remains for the sheet after the dialog is hidden.
      shots.push_back(shot);
      f.form->hide();
    }
    // One sheet per language: the shots in rows of four, each in a cell of the largest size.
    int cellW = 0, cellH = 0;
    for (const QImage& shot : shots) {
      cellW = std::max(cellW, shot.width());
      cellH = std::max(cellH, shot.height());
    }
    constexpr int kColumns = 4;
    // Rounds up so that a last, partly filled row has its place: 26 shots give (26 + 3) / 4 = 7
    // rows, the last holding two.
    const int rows = (int(shots.size()) + kColumns - 1) / kColumns;
    QImage sheet(cellW * kColumns, cellH * rows, QImage::Format_RGB32);
    // A new QImage has undefined contents, and shots smaller than a cell as well as unused cells
    // leave parts of the sheet unpainted.
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (size_t i = 0; i < shots.size(); ++i) {
      // The remainder gives the column and the quotient the row: shot 5 goes to column 1 of row 1,
      // at (cellW, cellH).
      painter.drawImage(int(i % kColumns) * cellW, int(i / kColumns) * cellH, shots[i]);
    }
    // The painter has to finish with the image before it is saved.
    painter.end();
    const QString path = QStringLiteral("artefacts/translate_dialogs1_sheet_%1.png").arg(language);
    EXPECT_TRUE(sheet.save(path)) << path.toStdString();
  }
  // The language belongs to the process and not to the test, so the one of the last pass is not
  // left set.
  kelm::SetSLocale(0);
}
}  // namespace
}  // namespace app_test
