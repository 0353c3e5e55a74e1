// The program's language as a whole, over every form in Japanese, English and Chinese: each
// control a translation table lists shows its text in all three; Japanese stays on screen in
// English or Chinese only where the reviewed list below says why; the run-time texts and messages
// the dialogs read exist in every language; no caption names a tablet interface or a vendor; and
// under a virtual display one contact sheet per language shows every form.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <initializer_list>
#include <map>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/windows/control/form_control.h"
#include "app/windows/object/form_object3d.h"
#include "app/windows/project/form_page_add.h"
#include "app/windows/form_palette.h"
#include "app/windows/project/form_project.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/translation/main_text.h"
#include "app/document/mdi_child.h"
#include "app/translation/translate.h"
#include "app/translation/translate_dialogs1.h"
#include "app/translation/translate_dialogs2.h"
#include "app/translation/translate_tools.h"
#include "app/translation/window_text.h"
#include "dizov/model/message_text.h"
#include "tests/app/dialog_fit.h"
#include "tests/app/frame_fixture.h"
#include "tests/app/interface_texts.h"
#include "tests/app/xvfb_shot.h"

namespace app_test {
namespace {

using translation::TSet;
using translation::TTextRow;

class WholeInterface : public velmio_test::JapaneseFrameTest {};

constexpr int kWiLanguages[] = {kelm::SLOCALE_JAPANESE, kelm::SLOCALE_ENGLISH, kelm::SLOCALE_CHINESE};

// Kana, also half-width: only Japanese writes them.
bool WiHasKana(const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if ((u >= 0x3040 && u <= 0x30FF) || (u >= 0x31F0 && u <= 0x31FF) || (u >= 0xFF66 && u <= 0xFF9F)) return true;
  }
  return false;
}

// Anything an English reader cannot read: kana, ideographs, CJK punctuation, full-width forms.
bool WiHasCjk(const QString& text) {
  if (WiHasKana(text)) return true;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if ((u >= 0x3000 && u <= 0x303F) || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x4E00 && u <= 0x9FFF) ||
        (u >= 0xFF00 && u <= 0xFFEF))
      return true;
  }
  return false;
}

// The names of tablet interfaces, their vendors and the working name, none of which a caption
// shows.
const char* WiForbiddenWord(const QString& text) {
  for (const char* word : {"wintab", "wacom", "windows ink", "windows tablet", "tabletpc", "tablet pc", "microsoft",
                           "dizov"}) {
    if (text.contains(QLatin1String(word), Qt::CaseInsensitive)) return word;
  }
  return nullptr;
}

// Every form the program makes, by its global's name, in creation order.
std::vector<std::pair<std::string, QWidget*>> WiForms() {
  std::map<QString, QWidget*> windows;
  for (QWidget* w : QApplication::topLevelWidgets()) windows[w->objectName()] = w;
  std::vector<std::pair<std::string, QWidget*>> forms;
  for (const std::string& cls : CreatedForms()) {
    const std::string name = cls.substr(1);
    QWidget* form = windows.count(QString::fromStdString(name)) != 0 ? windows[QString::fromStdString(name)] : nullptr;
    EXPECT_NE(form, nullptr) << name;
    if (form != nullptr) forms.emplace_back(name, form);
  }
  return forms;
}

// The program as it stands in a language after start: made with the language in its settings,
// the frame's first activation run (the menu and the dialogs), then each tool window's.
void WiStartIn(velmio_test::FrameTest& test, int language) {
  FitRemakeIn(test, language);
  ASSERT_EQ(kelm::SLocale(), language);
  MainForm->FirstActivate = true;
  MainForm->FormActivate(MainForm);
  for (shim::FormBase<QWidget>* tool : std::initializer_list<shim::FormBase<QWidget>*>{
           FormColor, FormPalette, FormToolbar, FormNavi, FormBrushControl, FormControl, FormBrush, FormLayer,
           FormObject, FormProject}) {
    tool->FormActivate(tool);
  }
  // The controls the reviewed list names that no translation names: built in code, they have
  // their fields' names only.
  const std::pair<QObject*, const char*> fields[] = {
      {FormControl->LabelLiquifyType, "LabelLiquifyType"},
      {FormControl->LabelLiquifyStrength, "LabelLiquifyStrength"},
      {FormControl->LabelRefSpoit, "LabelRefSpoit"},
      {FormPalette->SpeedButtonAdd, "SpeedButtonAdd"},
      {FormPalette->SpeedButtonDelete, "SpeedButtonDelete"},
      {FormObject3D->ComboBoxPlaneTemplate, "ComboBoxPlaneTemplate"},
      {FormPageAdd->ComboBoxType, "ComboBoxType"},
      {FormPageAdd->ComboBoxLayer, "ComboBoxLayer"},
  };
  for (const auto& [field, name] : fields) {
    if (field->objectName().isEmpty()) field->setObjectName(QString::fromLatin1(name));
  }
}

// One translation table and the form it works on.
struct WiTable {
  std::string name;
  QObject* form;
  std::span<const TTextRow> rows;
};

// Every table: the main menu, the 72 dialogs, the ten tool windows and the design texts no
// table of theirs lists.
std::vector<WiTable> WiTables() {
  std::vector<WiTable> all;
  for (const velmio_test::InterfaceTable& t : velmio_test::InterfaceTables()) all.push_back({t.name, t.form, t.rows});
  return all;
}

// A row's text in a language; a tool window's row without literals takes the shared text.
QString WiRowText(const TTextRow& row, int language) {
  const char* text = language == kelm::SLOCALE_ENGLISH ? row.english : row.chinese;
  return text == nullptr ? translation::AAStr() : QString::fromUtf8(text);
}

QTabWidget* WiTabOwner(QWidget* page) {
  for (QWidget* p = page->parentWidget(); p != nullptr; p = p->parentWidget()) {
    if (auto* tabs = qobject_cast<QTabWidget*>(p)) return tabs->indexOf(page) >= 0 ? tabs : nullptr;
  }
  return nullptr;
}

// What the user sees of a row's control.
QString WiShown(QObject* form, const TTextRow& row) {
  QObject* o = form->objectName() == QLatin1String(row.control)
                   ? form
                   : form->findChild<QObject*>(QString::fromLatin1(row.control));
  if (o == nullptr) return QStringLiteral("<no control>");
  if (auto* action = qobject_cast<QAction*>(o)) return row.set == TSet::Hint ? action->toolTip() : action->text();
  if (auto* menu = qobject_cast<QMenu*>(o)) return menu->menuAction()->text();
  auto* w = qobject_cast<QWidget*>(o);
  if (w == nullptr) return QStringLiteral("<no widget>");
  switch (row.set) {
    case TSet::WindowCaption:
      return w->windowTitle();
    case TSet::Hint:
      return w->toolTip();
    case TSet::StatusText:
      if (auto* bar = qobject_cast<QStatusBar*>(w)) {
        if (auto* label = bar->findChild<QLabel*>()) return label->text();
      }
      break;
    case TSet::ItemsEntry:
    case TSet::ItemsEntryPut:
      if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->itemText(row.index);
      if (auto* list = qobject_cast<QListWidget*>(w)) return list->item(row.index) ? list->item(row.index)->text() : "";
      if (auto* group = qobject_cast<QGroupBox*>(w)) {
        const QList<QRadioButton*> buttons = group->findChildren<QRadioButton*>();
        return row.index < buttons.size() ? buttons[row.index]->text() : QString();
      }
      return QStringLiteral("<no list>");
    case TSet::ColumnCaption:
      if (auto* tree = qobject_cast<QTreeWidget*>(w)) return tree->headerItem()->text(row.index);
      return QStringLiteral("<no columns>");
    default:
      break;
  }
  if (auto* group = qobject_cast<QGroupBox*>(w)) return group->title();
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
  if (QTabWidget* tabs = WiTabOwner(w)) return tabs->tabText(tabs->indexOf(w));
  return w->windowTitle();
}

// One text on screen: the form, the control (its name, or its class and place among the unnamed
// ones of that class), what it is on the control, and the text.
struct WiText {
  std::string form;
  std::string control;
  std::string kind;
  QString text;
  std::string Key() const { return form + " " + control + " " + kind; }
};

// Every text a form shows or holds ready: its caption, the captions of its labels, buttons,
// boxes and tabs, the entries of its lists, its column heads, its menus' rows, its hints and
// its spin boxes' units; hidden panels included (a tool shows them).
std::vector<WiText> WiTexts(const std::string& formName, QWidget* form) {
  std::vector<WiText> texts;
  std::map<std::string, int> unnamed;
  const auto name = [&](const QObject* o) {
    if (!o->objectName().isEmpty()) return o->objectName().toStdString();
    const std::string cls = o->metaObject()->className();
    return cls + "#" + std::to_string(unnamed[cls]++);
  };
  const auto add = [&](const std::string& control, const std::string& kind, const QString& text) {
    if (!text.trimmed().isEmpty()) texts.push_back({formName, control, kind, text});
  };
  add(formName, "caption", form->windowTitle());
  for (QWidget* w : form->findChildren<QWidget*>()) {
    // A menu is a window of its own; every other window under this one is another form. A
    // control hidden for good (a dialog's unused Cancel) shows nothing; one on a hidden panel
    // shows when its tool is chosen.
    if (w->window() != form && qobject_cast<QMenu*>(w) == nullptr) continue;
    if (w->isHidden() && qobject_cast<QMenu*>(w) == nullptr) continue;
    const std::string control = name(w);
    add(control, "hint", w->toolTip());
    if (auto* l = qobject_cast<QLabel*>(w)) add(control, "text", l->text());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) add(control, "text", b->text());
    if (auto* g = qobject_cast<QGroupBox*>(w)) add(control, "text", g->title());
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
      for (int i = 0; i < tabs->count(); ++i) add(control, "tab " + std::to_string(i), tabs->tabText(i));
    }
    if (auto* c = qobject_cast<QComboBox*>(w)) {
      for (int i = 0; i < c->count(); ++i) add(control, "entry " + std::to_string(i), c->itemText(i));
    }
    if (auto* list = qobject_cast<QListWidget*>(w)) {
      for (int i = 0; i < list->count(); ++i) add(control, "entry " + std::to_string(i), list->item(i)->text());
    }
    if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
      for (int i = 0; i < tree->columnCount(); ++i) add(control, "column " + std::to_string(i), tree->headerItem()->text(i));
    }
    if (auto* spin = qobject_cast<QSpinBox*>(w)) add(control, "unit", spin->prefix() + spin->suffix());
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(w)) add(control, "unit", spin->prefix() + spin->suffix());
    if (auto* menu = qobject_cast<QMenu*>(w)) {
      if (menu->parentWidget() == nullptr || menu->parentWidget()->window() != form) continue;
      for (QAction* a : menu->actions()) {
        if (!a->isSeparator()) add(a->objectName().isEmpty() ? control : a->objectName().toStdString(), "row", a->text());
      }
    }
    if (auto* bar = qobject_cast<QMenuBar*>(w)) {
      for (QAction* a : bar->actions()) add(control, "row " + a->text().toStdString(), a->text());
    }
  }
  return texts;
}

// A row's key in the reviewed lists: its table, its control and, for a list entry, the entry.
std::string WiRowKey(const std::string& table, const TTextRow& row) {
  std::string key = table + " " + row.control;
  if (row.set == TSet::ItemsEntry || row.set == TSet::ItemsEntryPut) key += "[" + std::to_string(row.index) + "]";
  return key;
}

// The rows whose Chinese text is their English one, as their tables (and the Parts behind them)
// store it; the shared anti-aliasing rows, which take AAStr(), are not among them.
std::set<std::string> WiChineseIsEnglish() {
  std::set<std::string> rows;
  const auto add = [&rows](const char* table, std::initializer_list<const char*> controls) {
    for (const char* c : controls) rows.insert(std::string(table) + " " + c);
  };
  // Menu rows the Chinese menu leaves English.
  add("TranslateMainMenu", {"FilterColorARGBItem", "FilterColorNegaItem", "SnapShapeCmItem", "SnapShapeMmItem",
                            "ToolLiquifyItem", "WindowLightItem", "WindowDarkItem", "HelpBrushUpdateDirty",
                            "HelpSaveVLPFastItem", "HelpGammaItem"});
  add("TranslateBrushDesign", {"LabelStabi", "LabelTexture", "LabelTextureOp", "LabelTextureStr", "TabSheetColor"});
  add("TranslateCanvasSize", {"CheckBoxCrop"});
  // The colour-management dialog is wholly English in Chinese.
  add("TranslateColorManagement", {"FormColorManagement", "BitBtnCancel", "CheckBoxColorProfile", "CheckBoxCMYK",
                                   "GroupBoxRGB", "GroupBoxCMYK", "GroupBoxDisplay", "CheckBoxMonitor",
                                   "LabelIntent", "CheckBoxBlackPoint", "ButtonRGB", "ButtonCMYK"});
  add("TranslateLayerPreview", {"FormLayerPreview", "RadioGroup", "RadioGroup[0]", "RadioGroup[1]", "RadioGroup[2]",
                                "RadioGroup[3]", "RadioGroup[4]", "RadioGroup[5]", "RadioGroup[6]", "RadioGroup[7]",
                                "RadioGroup[8]", "LabelSize"});
  add("TranslateObjectText", {"ButtonExchange", "ButtonClear"});
  add("TranslateSelectBorder", {"CheckBoxRound"});
  add("TranslateSelectExtend", {"CheckBoxRound"});
  add("TranslateTextureProperty", {"CheckBoxTone"});
  add("TranslateFilterLens", {"FormFilterLens", "LabelBright"});
  add("TranslateFilterNoise", {"ComboBox[0]"});
  add("TranslateFilterUnsharp", {"FormFilterUnsharp", "LabelApply"});
  // The gradient editor is English in Chinese but for its anti-aliasing box.
  add("TranslateGradEdit", {"LabelName", "ButtonName", "LabelType", "LabelSpread", "LabelHue", "LabelRepeat",
                            "SpeedButtonAdd", "SpeedButtonRemove", "SpeedButtonDup", "SpeedButtonExport",
                            "SpeedButtonImport", "ButtonAddAnchor", "ButtonRemoveAnchor", "ButtonInvert",
                            "ButtonRevert", "ButtonDefault", "GroupBox", "RadioButtonFore", "RadioButtonBG",
                            "RadioButtonSpec", "ButtonFore", "LabelOpacity", "LabelNext", "ButtonInterpAll"});
  // The Japanese pattern is English in Chinese but for Cancel.
  add("TranslateFilterWagara", {"FormFilterWagara", "LabelName", "LabelSize", "LabelDens", "CheckBoxBG",
                                "ButtonSwap", "ButtonRandom"});
  // The lasso-fill and move panels of the tool options keep English texts.
  add("TranslateControl", {"CheckBoxClosed", "LabelFillLassoRef", "LabelFillLassoTole", "LabelFillLassoExtend",
                           "LabelFillLassoDensity", "ButtonLayerDone", "CheckBoxMoveUndo", "LabelMove"});
  add("TranslateBrush", {"BrushExportItem", "BrushImportItem", "ViewBrushStringItem", "ViewBrushThumbItem"});
  add("TranslateLayer", {"LayerCombineFolderItem", "MaskItem", "LayerAddLMItem", "LayerRemoveLMItem",
                         "LayerApplyLMItem", "LayerEnableLMItem", "EditMergeSelectedItem", "EditMoveTopLeftItem",
                         "EditMoveTopCenterItem", "EditMoveTopRightItem", "EditMoveLeftCenterItem",
                         "EditMoveCenterItem", "EditMoveRightCenterItem", "EditMoveBottomLeftItem",
                         "EditMoveBottomCenterItem", "EditMoveBottomRightItem", "PopupCombineFolder",
                         "PopupMergeSelected", "PopupSelectImport", "PopupSelectImportAdd"});
  add("TranslateProject", {"ManageExportDigit3Item", "ManageExportDigit4Item"});
  return rows;
}

TEST_F(WholeInterface, EveryListedControlShowsItsTextInEachLanguage) {
  // The tables themselves: both texts of every row, English readable, Chinese English only on
  // the reviewed rows.
  std::set<std::string> same;
  size_t rows = 0;
  for (const WiTable& t : WiTables()) {
    for (const TTextRow& row : t.rows) {
      if (row.set == TSet::SelectedIndex) continue;
      ++rows;
      if (row.english == nullptr) {
        EXPECT_EQ(row.chinese, nullptr) << t.name << " " << row.control;
        continue;
      }
      const QString english = QString::fromUtf8(row.english);
      EXPECT_FALSE(english.trimmed().isEmpty()) << t.name << " " << row.control;
      EXPECT_FALSE(QString::fromUtf8(row.chinese).trimmed().isEmpty()) << t.name << " " << row.control;
      EXPECT_FALSE(WiHasCjk(english)) << t.name << " " << row.control << ": " << row.english;
      if (english == QString::fromUtf8(row.chinese)) same.insert(WiRowKey(t.name, row));
    }
  }
  EXPECT_GT(rows, 1000u);
  EXPECT_EQ(same, WiChineseIsEnglish());

  // What the program shows after start in each language: the design text in Japanese, the
  // table's text in the others.
  for (const int language : kWiLanguages) {
    SCOPED_TRACE(language);
    WiStartIn(*this, language);
    for (const WiTable& t : WiTables()) {
      for (const TTextRow& row : t.rows) {
        if (row.set == TSet::SelectedIndex) continue;
        const QString shown = WiShown(t.form, row);
        if (language == kelm::SLOCALE_JAPANESE) {
          EXPECT_FALSE(shown.trimmed().isEmpty()) << t.name << " " << row.control << " " << row.index;
          continue;
        }
        EXPECT_EQ(shown.toStdString(), WiRowText(row, language).toStdString())
            << t.name << " " << row.control << " " << row.index;
        if (language == kelm::SLOCALE_ENGLISH) {
          EXPECT_FALSE(WiHasCjk(shown)) << t.name << " " << row.control;
        }
      }
    }
  }
}

// Where Japanese stays on screen in English and Chinese: a form ("*" for all of it) or one
// control of it, with the reason.
struct WiKept {
  const char* form;
  const char* control;
  const char* reason;
};

const WiKept kWiKept[] = {
    // Forms without a translation function keep their design texts.
    {"AboutBox3", "*", "no translation function"},
    {"FormAlign", "*", "no translation function: the snap bar's one hint"},
    {"FormNewTile", "*", "no translation function: the empty form's caption"},
    // Controls no table lists keep their design texts.
    {"FormPalette", "SpeedButtonAdd", "the palette window's speed buttons keep their hints"},
    {"FormPalette", "SpeedButtonDelete", "the palette window's speed buttons keep their hints"},
    {"FormNew", "PaintBoxColor", "the colour box's hint is in no table"},
    {"FormObject3D", "ComboBoxPlaneTemplate", "the room sizes are not translated"},
    {"FormFilterUni", "TrackBarCenter", "the slider's hint is in no table"},
};

// The developer windows name the engine's own classes.
bool WiDeveloperForm(const std::string& form) {
  return form == "FormDevBench" || form == "FormDevBrush" || form == "FormDevTest" || form == "FormUserDebug" ||
         form == "FormDebugLog";
}

TEST_F(WholeInterface, JapaneseStaysOnlyWhereTheReviewedListSays) {
  std::map<std::string, QString> japanese;
  std::map<std::string, QString> english;
  std::set<const WiKept*> used;
  size_t texts = 0;
  for (const int language : kWiLanguages) {
    SCOPED_TRACE(language);
    WiStartIn(*this, language);
    // The notice of a missing tablet, written at start, is in the language of the run. (The
    // process's tablet stays open once a pen test of the process opened it; then there is none.)
    if (!kelm::AM()->tablet->Opened()) {
      EXPECT_EQ(MainForm->StatusPanels[0]->text().toStdString(), MainForm->NStr(23).toStdString());
    }
    EXPECT_EQ(MainForm->NStr(23).toStdString(), language == kelm::SLOCALE_JAPANESE ? "ペンタブレットは接続されていません"
                                                : language == kelm::SLOCALE_ENGLISH ? "Pen Tablet is not connected"
                                                                                    : "数位板未连接");
    const std::vector<std::pair<std::string, QWidget*>> forms = WiForms();
    EXPECT_EQ(forms.size(), CreatedForms().size());
    for (const auto& [name, form] : forms) {
      for (const WiText& t : WiTexts(name, form)) {
        ++texts;
        if (const char* word = WiForbiddenWord(t.text)) {
          if (!(WiDeveloperForm(t.form) && std::string(word) == "dizov")) {
            ADD_FAILURE() << t.Key() << " names " << word << ": " << t.text.toStdString();
          }
        }
        if (language == kelm::SLOCALE_JAPANESE) {
          japanese[t.Key()] = t.text;
          continue;
        }
        if (language == kelm::SLOCALE_ENGLISH) english[t.Key()] = t.text;
        // In Chinese, ideographs are Chinese too: Japanese left there is kana, or the design text
        // of a control that English leaves Japanese as well.
        const bool left = language == kelm::SLOCALE_ENGLISH
                              ? WiHasCjk(t.text)
                              : WiHasKana(t.text) || (WiHasCjk(t.text) && t.text == japanese[t.Key()] &&
                                                      english[t.Key()] == japanese[t.Key()]);
        if (!left) continue;
        const WiKept* kept = nullptr;
        for (const WiKept& k : kWiKept) {
          if (t.form == k.form && (std::string(k.control) == "*" || t.control == k.control)) kept = &k;
        }
        if (kept == nullptr) {
          ADD_FAILURE() << "Japanese left: " << t.Key() << ": " << t.text.toStdString();
        } else {
          used.insert(kept);
        }
      }
    }
  }
  EXPECT_GT(texts, 6000u);
  // Every entry of the list is still needed.
  for (const WiKept& k : kWiKept) EXPECT_EQ(used.count(&k), 1u) << k.form << " " << k.control;
}

TEST_F(WholeInterface, RunTimeTextsAndMessagesExistInEveryLanguage) {
  const auto tables = velmio_test::RunTimeTables();
  // A row that holds text in one language holds text in all three.
  size_t rows = 0;
  for (const auto& [name, fn] : tables) {
    for (int row = -5; row <= 200; ++row) {
      QString text[3];
      for (const int language : kWiLanguages) {
        kelm::SetSLocale(language);
        text[language] = QString::fromStdWString(fn(row));
        if (const char* word = WiForbiddenWord(text[language])) {
          ADD_FAILURE() << name << " " << row << " names " << word;
        }
      }
      if (text[0].isEmpty() && text[1].isEmpty() && text[2].isEmpty()) continue;
      ++rows;
      for (const int language : kWiLanguages) {
        EXPECT_FALSE(text[language].trimmed().isEmpty()) << name << " row " << row << " language " << language;
      }
      EXPECT_FALSE(WiHasCjk(text[1])) << name << " row " << row << ": " << text[1].toStdString();
    }
  }
  EXPECT_EQ(tables.size(), 38u);
  // The index's 469 rows, the gradient editor's three rows 30-32 and the frame's six reasons for
  // a refused TIFF file.
  EXPECT_EQ(rows, 478u);
  // The comic page sizes read "Comic" in English, "漫画" in Japanese and Chinese; the working
  // name is on none.
  for (int row = 10; row <= 15; ++row) {
    for (const int language : kWiLanguages) {
      kelm::SetSLocale(language);
      const QString text = QString::fromStdWString(NewStr(row));
      EXPECT_TRUE(text.contains(language == kelm::SLOCALE_ENGLISH ? QStringLiteral("Comic") : QStringLiteral("漫画")))
          << row << " " << language << ": " << text.toStdString();
      EXPECT_FALSE(text.contains(QLatin1String("dizov"), Qt::CaseInsensitive)) << row;
    }
  }
  // The engine's messages the dialogs show, in each language's own table (S falls back to
  // Japanese, which would hide a missing row).
  for (const int id : {19, 20, 21, 32, 34, 35, 36, 37, 38, 39, 111}) {
    const auto message = kelm::TDizovString(id);
    const QString ja = QString::fromStdWString(kelm::S_JPN(message));
    const QString en = QString::fromStdWString(kelm::S_EN(message));
    const QString zh = QString::fromStdWString(kelm::S_CH(message));
    EXPECT_FALSE(ja.trimmed().isEmpty()) << id;
    EXPECT_FALSE(en.trimmed().isEmpty()) << id;
    EXPECT_FALSE(zh.trimmed().isEmpty()) << id;
    EXPECT_FALSE(WiHasCjk(en)) << id << ": " << en.toStdString();
  }
  for (int id = 0; id < kelm::kDizovStringCount; ++id) {
    for (const auto& text : {kelm::S_JPN(kelm::TDizovString(id)), kelm::S_EN(kelm::TDizovString(id)),
                             kelm::S_CH(kelm::TDizovString(id))}) {
      if (const char* word = WiForbiddenWord(QString::fromStdWString(text))) {
        ADD_FAILURE() << "message " << id << " names " << word;
      }
    }
  }
  kelm::SetSLocale(kelm::SLOCALE_JAPANESE);
}

// One picture per language of every form as the user meets it, in a grid, kept as an artefact.
TEST_F(WholeInterface, ContactSheetPerLanguageUnderXvfb) {
  if (!InXvfbChild("VELMIO_WHOLE_INTERFACE_XVFB_CHILD")) return;
  QDir().mkpath(QStringLiteral("artefacts"));
  constexpr int kCell = 400;
  constexpr int kColumns = 10;
  for (const int language : kWiLanguages) {
    SCOPED_TRACE(language);
    WiStartIn(*this, language);
    std::vector<std::pair<std::string, QImage>> grabs;
    for (const auto& [name, form] : WiForms()) {
      // The frame's last form and the resource holder are never shown.
      if (name == "FormLast" || name == "FormResource" || name == "FormNewTile") continue;
      form->show();
      QCoreApplication::processEvents();
      grabs.emplace_back(name, form->grab().toImage());
      form->hide();
    }
    const int rows = int(grabs.size() + kColumns - 1) / kColumns;
    QImage sheet(kColumns * kCell, rows * (kCell + 16), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    for (size_t i = 0; i < grabs.size(); ++i) {
      const auto& [name, grab] = grabs[i];
      EXPECT_FALSE(grab.isNull()) << name;
      const QPoint at(int(i % kColumns) * kCell, int(i / kColumns) * (kCell + 16));
      p.setPen(Qt::black);
      p.drawText(QRect(at, QSize(kCell, 16)), Qt::AlignCenter, QString::fromStdString(name));
      const QImage fitted = grab.width() > kCell || grab.height() > kCell
                                ? grab.scaled(kCell, kCell, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                : grab;
      p.drawImage(at + QPoint(0, 16), fitted);
    }
    p.end();
    const QString path = QStringLiteral("artefacts/whole_interface_%1.png").arg(language);
    EXPECT_TRUE(sheet.save(path)) << path.toStdString();
    EXPECT_GT(grabs.size(), 90u);
  }
}

}  // namespace
}  // namespace app_test
