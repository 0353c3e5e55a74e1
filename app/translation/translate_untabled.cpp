/*
 * Sets the English and Chinese texts of controls that the forms' own tables leave out. Each table
 * joins a form name, a function returning the form's global pointer, and the rows to set.
 * TranslateUntabled first names the controls built without object names, then applies the matching
 * table through the tool windows' setter. TranslateUntabledDialogs does this for the listed
 * dialogs in turn; the undo, layer and control windows have tables but are not in that list, so
 * they need a call by name.
 */
#include "app/translation/translate_untabled.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QWidget>

#include <array>

#include "app/dialogs/about_win.h"
#include "app/dialogs/filter_chromatic_win.h"
#include "app/dialogs/grad_edit_win.h"
#include "app/dialogs/grid_set_win.h"
#include "app/dialogs/nombre_adjust_win.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/translation/translate_tools.h"
#include "app/windows/control/form_control.h"
#include "app/windows/form_new.h"
#include "app/windows/form_shortcut.h"
#include "app/windows/object/form_object_text.h"
#include "app/windows/form_undo.h"
#include "app/windows/layer/form_layer.h"
#include "app/windows/layer/form_layer_dialogs.h"
#include "app/windows/project/form_page_add.h"
#include "dizov/model/message_text.h"

namespace translation {

namespace {

// The & in a menu text marks the letter after it as the keyboard mnemonic in Qt. The Chinese texts
// put it in brackets, as in "(&H)", because their own characters offer no such letter.
constexpr auto kMainMenuRestRows = std::to_array<TTextRow>({
    {"HelpItem", TSet::MenuCaption, "&Help", "帮助(&H)"},
    {"HelpLangItem", TSet::MenuCaption, "Language", "语言(&L)"},
    {"HelpLangAutoItem", TSet::MenuCaption, "Auto", "自动"},
    {"HelpLangJapaneseItem", TSet::MenuCaption, "Japanese", "日语"},
    {"HelpLangEnglishItem", TSet::MenuCaption, "English", "英语"},
    {"HelpLangChineseItem", TSet::MenuCaption, "Chinese (Simplified)", "简体中文"},
    {"FileTabletApiBoth", TSet::MenuCaption, "Tablet: both roads", "数位板: 两种方式"},
    {"FileTabletApiWintab", TSet::MenuCaption, "Tablet: pen road", "数位板: 笔方式"},
    {"FileTabletApiWin32", TSet::MenuCaption, "Tablet: pointer road", "数位板: 指针方式"},
    {"SnapOffItem", TSet::MenuCaption, "Off", "关闭"},
});

constexpr auto kAboutCaptionRows = std::to_array<TTextRow>({
    {"AboutBox", TSet::WindowCaption, "About", "关于"},
});

constexpr auto kChromaticRows = std::to_array<TTextRow>({
    {"FormFilterChromaticAbe", TSet::WindowCaption, "Chromatic Aberration (RGB Shift)", "色差 (RGB 错位)"},
    {"BitBtnCancel", TSet::Caption, "Cancel", "取消"},
});

constexpr auto kNombreRows = std::to_array<TTextRow>({
    {"FormNombreAdjust", TSet::WindowCaption, "Adjust Page Number Position (Page Correction)", "调整页码位置 (页面校正)"},
    {"BitBtnCancel", TSet::Caption, "Cancel", "取消"},
    {"LabelInside", TSet::Caption, "mm further inside", "mm 向内侧调整"},
    {"LabelUpper", TSet::Caption, "mm further up", "mm 向上侧调整"},
});

// This is the small name dialog, a separate form from FormGradEdit, which takes kCancelOnlyRows.
constexpr auto kGradNameRows = std::to_array<TTextRow>({
    {"FormGradEditName", TSet::WindowCaption, "Edit Name", "编辑名称"},
    {"BitBtnCancel", TSet::Caption, "Cancel", "取消"},
});

// The gradient editor shows its Cancel only as the gradient-map filter's dialog; the shortcut
// editor keeps its Cancel hidden, which still holds a text of the language.
constexpr auto kCancelOnlyRows = std::to_array<TTextRow>({
    {"BitBtnCancel", TSet::Caption, "Cancel", "取消"},
});

// These rows go to FormNew in addition to the table that form has for its other controls, so the
// two must be kept from setting the same control differently.
constexpr auto kNewProfileRows = std::to_array<TTextRow>({
    {"GroupBoxRGB", TSet::Caption, "RGB Profile", "RGB 配置文件"},
    {"GroupBoxCMYK", TSet::Caption, "CMYK Profile", "CMYK 配置文件"},
});

// The entries stay where they are: the page's size and layer kind are read by their index.
constexpr auto kPageAddListRows = std::to_array<TTextRow>({
    {"ComboBoxType", TSet::ItemsEntryPut, "Comic Submission ( 25.8 x 36.4 cm )", "投稿漫画 ( 25.8 x 36.4 cm )", 0},
    {"ComboBoxType", TSet::ItemsEntryPut, "Doujin Comic ( 21.0 x 29.8 cm )", "同人漫画 ( 21.0 x 29.8 cm )", 1},
    {"ComboBoxType", TSet::ItemsEntryPut, "Doujin Comic ( 18.2 x 25.8 cm )", "同人漫画 ( 18.2 x 25.8 cm )", 2},
    {"ComboBoxType", TSet::ItemsEntryPut, "Comic Submission, Spread ( 51.6 x 36.4 cm )", "投稿漫画 跨页 ( 51.6 x 36.4 cm )", 3},
    {"ComboBoxLayer", TSet::ItemsEntryPut, "1bpp (Monochrome)", "1bpp (黑白)", 0},
    {"ComboBoxLayer", TSet::ItemsEntryPut, "8bpp (Grayscale)", "8bpp (灰度)", 1},
    {"ComboBoxLayer", TSet::ItemsEntryPut, "32bpp (Color)", "32bpp (彩色)", 2},
    {"ComboBoxLayer", TSet::ItemsEntryPut, "Vector", "矢量", 3},
});

constexpr auto kUndoMenuRows = std::to_array<TTextRow>({
    {"ItemClearLayer", TSet::MenuCaption, "Clear Layer", "清除图层"},
});

// PopupAAMenu has null texts in both languages: ToolSetter sees the null English text and puts
// AAStr() in its place.
constexpr auto kLayerMenuRows = std::to_array<TTextRow>({
    {"LayerAdd64Item", TSet::MenuCaption, "Add 64bpp Layer", "添加 64bpp 图层"},
    {"LayerAdd16Item", TSet::MenuCaption, "Add 16bpp Layer", "添加 16bpp 图层"},
    {"LayerAddPenItem", TSet::MenuCaption, "Add Pen Layer", "添加钢笔图层"},
    {"PopupAAMenu", TSet::MenuCaption, kAAStr, kAAStr},
    {"AADefineItem", TSet::MenuCaption, "Each", "逐个设置"},
    {"AAOnItem", TSet::MenuCaption, "On", "开启"},
    {"AAOffItem", TSet::MenuCaption, "Off", "关闭"},
});

// The last number is the index of the entry to replace, so it must follow the order in which the
// combo box was filled: "Row Line" goes into entry 1, the second one.
constexpr auto kHalftoneListRows = std::to_array<TTextRow>({
    {"ComboBoxHalftoneType", TSet::ItemsEntryPut, "Dot", "网点", 0},
    {"ComboBoxHalftoneType", TSet::ItemsEntryPut, "Row Line", "横线", 1},
    {"ComboBoxHalftoneType", TSet::ItemsEntryPut, "Column Line", "竖线", 2},
});

constexpr auto kGridPixelRows = std::to_array<TTextRow>({
    {"TabSheetPixel", TSet::Caption, "Pixel", "像素"},
});

constexpr auto kControlLabelRows = std::to_array<TTextRow>({
    {"LabelRefSpoit", TSet::Caption, "Refer", "取样"},
    {"LabelLiquifyType", TSet::Caption, "Liquify Type", "液化类型"},
    {"LabelLiquifyStrength", TSet::Caption, "Strength", "强度"},
});

// As a Caption row on a check box, this one can also make ToolSetter widen the box, if it is
// placed by hand and the shared text needs more room.
constexpr auto kObjectTextAARows = std::to_array<TTextRow>({
    {"CheckBoxAA", TSet::Caption, kAAStr, kAAStr},
});

// These small functions read the global pointer when called, so the static table below can be
// built before any form exists and still find the form later. They also convert each form type to
// QObject*, which gives all table entries one function type.
QObject* MainFormObject() { return MainForm; }
QObject* AboutObject() { return AboutBox; }
QObject* ChromaticObject() { return FormFilterChromaticAbe; }
QObject* NombreObject() { return FormNombreAdjust; }
QObject* GradNameObject() { return FormGradEditName; }
QObject* GradEditObject() { return FormGradEdit; }
QObject* ShortcutObject() { return FormShortcut; }
QObject* NewObject() { return FormNew; }
QObject* PageAddObject() { return FormPageAdd; }
QObject* UndoObject() { return FormUndo; }
QObject* LayerObject() { return FormLayer; }
QObject* HalftoneObject() { return FormLayerHalftone; }
QObject* UntabledControlForm() { return FormControl; }
QObject* GridObject() { return FormGridSet; }
QObject* ObjectTextObject() { return FormObjectText; }

// Names the fields the rows look up that the forms build without names.
void NameUntabledFields() {
  // NameFields skips null fields, but reading a field already needs the form, so each form is
  // tested first. Naming runs again on every TranslateUntabled call and gives the same names each
  // time.
  if (FormPageAdd != nullptr) {
    NameFields({{FormPageAdd->ComboBoxType, "ComboBoxType"}, {FormPageAdd->ComboBoxLayer, "ComboBoxLayer"}});
  }
  if (FormUndo != nullptr) NameFields({{FormUndo->ItemClearLayer, "ItemClearLayer"}});
  if (FormControl != nullptr) {
    NameFields({{FormControl->LabelRefSpoit, "LabelRefSpoit"},
                {FormControl->LabelLiquifyType, "LabelLiquifyType"},
                {FormControl->LabelLiquifyStrength, "LabelLiquifyStrength"}});
  }
  if (FormLayer != nullptr) {
    NameFields({{FormLayer->LayerAdd64Item, "LayerAdd64Item"},
                {FormLayer->LayerAdd16Item, "LayerAdd16Item"},
                {FormLayer->LayerAddPenItem, "LayerAddPenItem"},
                {FormLayer->PopupAAMenu, "PopupAAMenu"},
                {FormLayer->AADefineItem, "AADefineItem"},
                {FormLayer->AAOnItem, "AAOnItem"},
                {FormLayer->AAOffItem, "AAOffItem"}});
  }
}

// The name is the key that TranslateUntabled compares, and no two entries share one. FormGradEdit
// and FormShortcut use the same rows, since the Cancel button is all that either needs here.
const TUntabledTable kUntabledTables[] = {
    {"MainForm", MainFormObject, kMainMenuRestRows},     {"AboutBox", AboutObject, kAboutCaptionRows},
    {"FormFilterChromaticAbe", ChromaticObject, kChromaticRows}, {"FormNombreAdjust", NombreObject, kNombreRows},
    {"FormGradEditName", GradNameObject, kGradNameRows}, {"FormGradEdit", GradEditObject, kCancelOnlyRows},
    {"FormShortcut", ShortcutObject, kCancelOnlyRows},   {"FormNew", NewObject, kNewProfileRows},
    {"FormPageAdd", PageAddObject, kPageAddListRows}, {"FormUndo", UndoObject, kUndoMenuRows},
    {"FormLayer", LayerObject, kLayerMenuRows},
    {"FormLayerHalftone", HalftoneObject, kHalftoneListRows}, {"FormGridSet", GridObject, kGridPixelRows},
    {"FormObjectText", ObjectTextObject, kObjectTextAARows}, {"FormControl", UntabledControlForm, kControlLabelRows},
};

}  // namespace

std::span<const TUntabledTable> UntabledTables() { return kUntabledTables; }

// An unknown name, or a form that has not been created, gives an empty result rather than an
// error.
TApplied TranslateUntabled(const char* formName) {
  // Must come before the rows are applied, because a control without its object name would be
  // reported as missing.
  NameUntabledFields();
  TApplied applied;
  for (const TUntabledTable& t : kUntabledTables) {
    // The string_view makes this a comparison of characters; comparing the two char pointers would
    // test addresses instead.
    if (std::string_view(t.name) != formName || t.form() == nullptr) continue;
    // Going through TranslateToolWindow rather than straight to ApplyTextRows is what fills the
    // null texts and resizes hand-placed labels.
    TApplied one = TranslateToolWindow(t.form(), t.rows, kelm::SLocale(), SetText);
    applied.set += one.set;
    applied.missing.insert(applied.missing.end(), one.missing.begin(), one.missing.end());
  }
  return applied;
}

// A new dialog table needs its name here as well, or TranslateUntabledDialogs will pass it by.
std::span<const char* const> UntabledDialogNames() {
  static const char* const names[] = {"MainForm",         "AboutBox",          "FormFilterChromaticAbe",
                                      "FormNombreAdjust", "FormGradEditName",  "FormGradEdit",
                                      "FormShortcut",     "FormNew",
                                      "FormPageAdd",      "FormLayerHalftone", "FormGridSet",
                                      "FormObjectText"};
  return names;
}

// The counts and missing rows of each call are dropped here; a caller that wants them has to use
// TranslateUntabled itself.
void TranslateUntabledDialogs() {
  for (const char* name : UntabledDialogNames()) TranslateUntabled(name);
}

}  // namespace translation
