// The gradient-map editor and the grid, frame, name and numeric dialogs. One table per form, rows in the order they are set.
#include <QWidget>

#include <array>

#include "app/dialogs/distance_win.h"
#include "app/dialogs/grad_edit_win.h"
#include "app/dialogs/grid_set_win.h"
#include "app/dialogs/homo_win.h"
#include "app/dialogs/koma_div_win.h"
#include "app/dialogs/prompt_wins.h"
#include "app/dialogs/rotate_win.h"
#include "app/windows/form_palette.h"
#include "app/translation/translate_dialogs2.h"
#include "dizov/model/message_text.h"

namespace translation {

namespace edit_dialogs_rows {

// Short names keep a row on one line. A row gives the control's name, which of its texts to set,
// the English text and the Chinese text, in that order. The filter dialogs define some of the same
// letters in a namespace of their own, so changing one here does not reach them.
constexpr TSet W = TSet::WindowCaption;
constexpr TSet C = TSet::Caption;
// In use just for the five speed buttons of the gradient-map editor: their texts go into the hint,
// and the caption is left as designed.
constexpr TSet H = TSet::Hint;

// Unlike the other tables here, this one has no window-caption row and no BitBtnCancel row, so it
// leaves the title alone. CheckBoxAA is the one row whose two texts differ: in Chinese it reads
// 消除锯齿, while LabelHue still reads Hue. A row with equal columns is not idle, since it replaces
// the text the form was designed with.
constexpr auto kGradEditRows = std::to_array<TTextRow>({
    {"LabelName", C, "Name", "Name"},
    {"ButtonName", C, "Edit Name", "Edit Name"},
    {"LabelType", C, "Type", "Type"},
    {"LabelSpread", C, "Spread", "Spread"},
    {"CheckBoxAA", C, "Anti-aliasing", "消除锯齿"},
    {"LabelHue", C, "Hue", "Hue"},
    {"LabelRepeat", C, "Repeat", "Repeat"},
    {"SpeedButtonAdd", H, "Add", "Add"},
    {"SpeedButtonRemove", H, "Remove", "Remove"},
    {"SpeedButtonDup", H, "Duplicate", "Duplicate"},
    {"SpeedButtonExport", H, "Export", "Export"},
    {"SpeedButtonImport", H, "Import", "Import"},
    {"ButtonAddAnchor", C, "Add Control (Right)", "Add Control (Right)"},
    {"ButtonRemoveAnchor", C, "Remove Control", "Remove Control"},
    {"ButtonInvert", C, "Reversing", "Reversing"},
    {"ButtonRevert", C, "Restore Settings", "Restore Settings"},
    {"ButtonDefault", C, "Set as Default", "Set as Default"},
    {"GroupBox", C, "Control Point Color Specification", "Control Point Color Specification"},
    {"RadioButtonFore", C, "Foreground", "Foreground"},
    {"RadioButtonBG", C, "BG", "BG"},
    {"RadioButtonSpec", C, "Specified", "Specified"},
    {"ButtonFore", C, "Specify Fore Color", "Specify Fore Color"},
    {"LabelOpacity", C, "Opacity", "Opacity"},
    {"LabelNext", C, "Interpolation", "Interpolation"},
    {"ButtonInterpAll", C, "Apply to All Points", "Apply to All Points"},
});

// The width and height texts occur three times, on labels whose names end in Px, Cm and Div, and
// the two reset buttons share a text as well. A new wording has to go into each of those rows, as
// nothing links them.
constexpr auto kGridSetRows = std::to_array<TTextRow>({
    {"FormGridSet", W, "Grid Settings", "网格设置"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"TabSheetDiv", C, "Division", "部门"},
    {"LabelWidthPx", C, "Width", "宽度"},
    {"LabelHeightPx", C, "Height", "高度"},
    {"ButtonResetPixel", C, "Reset", "重置"},
    {"LabelWidthCm", C, "Width", "宽度"},
    {"LabelHeightCm", C, "Height", "高度"},
    {"LabelWidthDiv", C, "Width", "宽度"},
    {"LabelHeightDiv", C, "Height", "高度"},
    {"ButtonResetCm", C, "Reset", "重置"},
    {"LabelZoom", C, "Emphasis Unit", "放大时的强调单位"},
    {"LabelDiv", C, "Subdivision", "分区数量"},
});

constexpr auto kHomoRows = std::to_array<TTextRow>({
    {"FormHomo", W, "Homogenization (exclude 0)", "区域均化(0 以外)"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelOpacity", C, "Opacity", "不透明度"},
});

// The two group boxes and the labels have rows of their own; a group's row does not cover the
// labels that belong with it.
constexpr auto kKomaDivRows = std::to_array<TTextRow>({
    {"FormKomaDiv", W, "Divide Frame", "分割格子"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"GroupBoxDiv", C, "Divide Num", "分割数"},
    {"LabelRow", C, "Row", "横"},
    {"LabelColumn", C, "Column", "竖"},
    {"GroupBoxInterval", C, "Interval", "间距"},
    {"LabelLeftRight", C, "Left/Right", "左右"},
    {"LabelUpDown", C, "Up/Down", "上下"},
    {"LabelUnit", C, "Unit", "单位"},
    {"ButtonInit", C, "Initialize", "初始化"},
});

constexpr auto kMoveRows = std::to_array<TTextRow>({
    {"FormMove", W, "Amount of Movement", "移动量"},
    {"BitBtnCancel", C, "Cancel", "取消"},
});

constexpr auto kMoveItemRows = std::to_array<TTextRow>({
    {"FormMoveItem", W, "Move Item", "移动项目"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelDest", C, "Destination", "移动到"},
});

constexpr auto kNameRows = std::to_array<TTextRow>({
    {"FormName", W, "Specify Name", "指定名称"},
    {"BitBtnCancel", C, "Cancel", "取消"},
});

// A different dialog from FormMove, though the English titles differ by one capital letter. The
// Chinese titles are 运动量 here and 移动量 there, so a change to one leaves the other as it was.
constexpr auto kOffsetRows = std::to_array<TTextRow>({
    {"FormOffset", W, "Amount of movement", "运动量"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelX", C, "Row", "侧向"},
    {"LabelY", C, "Column", "垂直方向"},
});

constexpr auto kPalettePropRows = std::to_array<TTextRow>({
    {"FormPaletteProp", W, "Palette Property", "调色板信息"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelName", C, "Name", "名称"},
});

// CheckBoxAA reads Filtering here and Anti-aliasing in the gradient-map editor. A control name
// means something just together with its form, so rows cannot be shared between tables by name.
constexpr auto kRotRows = std::to_array<TTextRow>({
    {"FormRot", W, "Specifying a rotation angle", "指定旋转角度"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelRot", C, "Angle", "角度"},
    {"LabelDeg", C, "deg", "度"},
    {"CheckBoxClock", C, "Clockwise", "顺时针"},
    {"CheckBoxAA", C, "Filtering", "高质量处理"},
});

constexpr auto kZoomRows = std::to_array<TTextRow>({
    {"FormZoom", W, "Stretch", "缩放"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"CheckBoxAspect", C, "Constrain Proportions", "匹配长宽比"},
});

}  // namespace edit_dialogs_rows

// The form pointer and the language are read when the call runs, so a second call after a change
// of language works from the same rows with the new choice. A change to Japanese leaves the last
// texts standing, because nothing is set then. The functions below work in the same way.
TApplied TranslateGradEdit() { return ApplyTextRows(FormGradEdit, edit_dialogs_rows::kGradEditRows, kelm::SLocale()); }

TApplied TranslateGridSet() { return ApplyTextRows(FormGridSet, edit_dialogs_rows::kGridSetRows, kelm::SLocale()); }

TApplied TranslateHomo() { return ApplyTextRows(FormHomo, edit_dialogs_rows::kHomoRows, kelm::SLocale()); }

TApplied TranslateKomaDiv() { return ApplyTextRows(FormKomaDiv, edit_dialogs_rows::kKomaDivRows, kelm::SLocale()); }

TApplied TranslateMove() { return ApplyTextRows(FormMove, edit_dialogs_rows::kMoveRows, kelm::SLocale()); }

TApplied TranslateMoveItem() { return ApplyTextRows(FormMoveItem, edit_dialogs_rows::kMoveItemRows, kelm::SLocale()); }

TApplied TranslateName() { return ApplyTextRows(FormName, edit_dialogs_rows::kNameRows, kelm::SLocale()); }

TApplied TranslateOffset() { return ApplyTextRows(FormOffset, edit_dialogs_rows::kOffsetRows, kelm::SLocale()); }

TApplied TranslatePaletteProp() { return ApplyTextRows(FormPaletteProp, edit_dialogs_rows::kPalettePropRows, kelm::SLocale()); }

TApplied TranslateRot() { return ApplyTextRows(FormRot, edit_dialogs_rows::kRotRows, kelm::SLocale()); }

TApplied TranslateZoom() { return ApplyTextRows(FormZoom, edit_dialogs_rows::kZoomRows, kelm::SLocale()); }

// Offers the same dialogs as data, so that a caller can go through forms and rows without naming
// them. A new dialog needs its rows, its function, an entry here and a declaration in the header.
std::span<const TFormTable> EditDialogTables() {
  // Static because the returned span points into this array; an automatic one would be gone on
  // return. The lambdas read the form globals when called, not when the array is built, so a form
  // created later is still found.
  static const auto tables = std::to_array<TFormTable>({
    {"TranslateGradEdit", TranslateGradEdit, [] { return static_cast<QObject*>(FormGradEdit); }, edit_dialogs_rows::kGradEditRows},
    {"TranslateGridSet", TranslateGridSet, [] { return static_cast<QObject*>(FormGridSet); }, edit_dialogs_rows::kGridSetRows},
    {"TranslateHomo", TranslateHomo, [] { return static_cast<QObject*>(FormHomo); }, edit_dialogs_rows::kHomoRows},
    {"TranslateKomaDiv", TranslateKomaDiv, [] { return static_cast<QObject*>(FormKomaDiv); }, edit_dialogs_rows::kKomaDivRows},
    {"TranslateMove", TranslateMove, [] { return static_cast<QObject*>(FormMove); }, edit_dialogs_rows::kMoveRows},
    {"TranslateMoveItem", TranslateMoveItem, [] { return static_cast<QObject*>(FormMoveItem); }, edit_dialogs_rows::kMoveItemRows},
    {"TranslateName", TranslateName, [] { return static_cast<QObject*>(FormName); }, edit_dialogs_rows::kNameRows},
    {"TranslateOffset", TranslateOffset, [] { return static_cast<QObject*>(FormOffset); }, edit_dialogs_rows::kOffsetRows},
    {"TranslatePaletteProp", TranslatePaletteProp, [] { return static_cast<QObject*>(FormPaletteProp); }, edit_dialogs_rows::kPalettePropRows},
    {"TranslateRot", TranslateRot, [] { return static_cast<QObject*>(FormRot); }, edit_dialogs_rows::kRotRows},
    {"TranslateZoom", TranslateZoom, [] { return static_cast<QObject*>(FormZoom); }, edit_dialogs_rows::kZoomRows},
  });
  return tables;
}

}  // namespace translation
