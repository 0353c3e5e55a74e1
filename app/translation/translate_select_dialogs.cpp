// The selection, pattern, shortcut and hidden-window dialogs. One table per form, rows in the order they are set.
#include <QWidget>

#include <array>

#include "app/dialogs/select_mode_win.h"
#include "app/dialogs/select_width_win.h"
#include "app/dialogs/texture_name_win.h"
#include "app/windows/form_shortcut.h"
#include "app/windows/form_shortcut_input.h"
#include "app/windows/form_tab.h"
#include "app/windows/form_texture_property.h"
#include "app/translation/translate_dialogs2.h"
#include "dizov/model/message_text.h"

namespace translation {

namespace select_dialogs_rows {

constexpr TSet W = TSet::WindowCaption;
constexpr TSet C = TSet::Caption;
constexpr TSet L = TSet::ColumnCaption;

constexpr auto kSelectBorderRows = std::to_array<TTextRow>({
    {"CheckBoxRound", C, "Round Corner", "Round Corner"},
    {"BitBtnCancel", C, "Cancel", "取消"},
});

constexpr auto kSelectModeRows = std::to_array<TTextRow>({
    {"FormSelectMode", W, "Selected Color Settings", "选区颜色设置"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelEmphasis", C, "Emphasis Color (Unselected)", "强调选区外部"},
    {"LabelTrans", C, "Opacity", "不透明度"},
    {"LabelColor", C, "Color", "颜色"},
    {"LabelQuickMask", C, "Quick Mask Color (Select Pen)", "快速蒙版(选择笔)"},
    {"LabelQuickTrans", C, "Opacity", "不透明度"},
    {"LabelQuickColor", C, "Color", "颜色"},
});

constexpr auto kTextureNameRows = std::to_array<TTextRow>({
    {"FormTextureName", W, "Edit Pattern Name", "重命名图案"},
    {"BitBtnCancel", C, "Cancel", "取消"},
});

constexpr auto kTexturePropertyRows = std::to_array<TTextRow>({
    {"FormTextureProperty", W, "Paste Pattern", "粘贴图案"},
    {"BitBtnOk", C, "Paste", "粘贴"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"GroupBox", C, "Settings", "设置"},
    {"LabelZoom", C, "Mag", "倍率"},
    {"LabelAngle", C, "Angle", "角度"},
    {"LabelDeg", C, "deg", "度"},
    {"ButtonResetRad", C, "Reset Angle", "重置角度"},
    {"LabelDensity", C, "Density", "浓度"},
    {"LabelHue", C, "Hue", "色相"},
    {"ButtonReset", C, "Reset", "全部重置"},
    {"CheckBoxSelect", C, "Use selection (Preview)", "预览选区"},
    {"CheckBoxTone", C, "Paste as Tone", "Paste as Tone"},
});

constexpr auto kShortcutRows = std::to_array<TTextRow>({
    {"FormShortcut", W, "Shortcut Settings", "快捷键设置"},
    {"ButtonEdit", C, "Edit", "编辑"},
    {"ButtonClear", C, "Clear", "清除"},
    {"ButtonInit", C, "Initialize", "初始化"},
    {"ListView", L, "Action", "动作"},
    {"ListView", L, "Shortcut", "快捷键", 1},
});

constexpr auto kShortcutInputRows = std::to_array<TTextRow>({
    {"FormShortcutInput", W, "Shortcut Key Settings", "快捷键设置"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelInput", C, "Input Shortcut Key", "请输入快捷键"},
    {"ButtonOver", C, "Overwrite", "覆盖"},
});

constexpr auto kTabRows = std::to_array<TTextRow>({
    {"FormTab", W, "Hide Window Settings", "设置隐藏面板"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"GroupBox", C, "Hide Window", "隐藏面板"},
    {"CheckBoxNavi", C, "Navigator", "导航器"},
    {"CheckBoxColor", C, "Color", "颜色"},
    {"CheckBoxLayer", C, "Layer", "图层"},
    {"CheckBoxPalette", C, "Palette", "调色板"},
    {"CheckBoxObject", C, "Layer Info", "对象/图层信息"},
    {"CheckBoxToolbar", C, "Toolbar", "工具"},
    {"CheckBoxBrush", C, "Brush/Pattern", "画笔"},
    {"CheckBoxControl", C, "Tool Option", "工具选项"},
    {"CheckBoxBrushControl", C, "Brush Control", "画笔控制"},
    {"CheckBoxAlign", C, "Snap", "对齐"},
    {"CheckBoxProject", C, "Project", "项目"},
    {"CheckBoxUndo", C, "Undo/Redo", "撤销/重做"},
});

}  // namespace select_dialogs_rows

TApplied TranslateSelectBorder() { return ApplyTextRows(FormSelectBorder, select_dialogs_rows::kSelectBorderRows, kelm::SLocale()); }

TApplied TranslateSelectExtend() { return ApplyTextRows(FormSelectExtend, select_dialogs_rows::kSelectBorderRows, kelm::SLocale()); }

TApplied TranslateSelectMode() { return ApplyTextRows(FormSelectMode, select_dialogs_rows::kSelectModeRows, kelm::SLocale()); }

TApplied TranslateTextureName() { return ApplyTextRows(FormTextureName, select_dialogs_rows::kTextureNameRows, kelm::SLocale()); }

TApplied TranslateTextureProperty() { return ApplyTextRows(FormTextureProperty, select_dialogs_rows::kTexturePropertyRows, kelm::SLocale()); }

TApplied TranslateShortcut() { return ApplyTextRows(FormShortcut, select_dialogs_rows::kShortcutRows, kelm::SLocale()); }

TApplied TranslateShortcutInput() { return ApplyTextRows(FormShortcutInput, select_dialogs_rows::kShortcutInputRows, kelm::SLocale()); }

TApplied TranslateTab() { return ApplyTextRows(FormTab, select_dialogs_rows::kTabRows, kelm::SLocale()); }

std::span<const TFormTable> SelectDialogTables() {
  static const auto tables = std::to_array<TFormTable>({
    {"TranslateSelectBorder", TranslateSelectBorder, [] { return static_cast<QObject*>(FormSelectBorder); }, select_dialogs_rows::kSelectBorderRows},
    {"TranslateSelectExtend", TranslateSelectExtend, [] { return static_cast<QObject*>(FormSelectExtend); }, select_dialogs_rows::kSelectBorderRows},
    {"TranslateSelectMode", TranslateSelectMode, [] { return static_cast<QObject*>(FormSelectMode); }, select_dialogs_rows::kSelectModeRows},
    {"TranslateTextureName", TranslateTextureName, [] { return static_cast<QObject*>(FormTextureName); }, select_dialogs_rows::kTextureNameRows},
    {"TranslateTextureProperty", TranslateTextureProperty, [] { return static_cast<QObject*>(FormTextureProperty); }, select_dialogs_rows::kTexturePropertyRows},
    {"TranslateShortcut", TranslateShortcut, [] { return static_cast<QObject*>(FormShortcut); }, select_dialogs_rows::kShortcutRows},
    {"TranslateShortcutInput", TranslateShortcutInput, [] { return static_cast<QObject*>(FormShortcutInput); }, select_dialogs_rows::kShortcutInputRows},
    {"TranslateTab", TranslateTab, [] { return static_cast<QObject*>(FormTab); }, select_dialogs_rows::kTabRows},
  });
  return tables;
}

}  // namespace translation
