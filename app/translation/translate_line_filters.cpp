// The effect-line and pattern filter dialogs. One table per form, rows in the order they are set.
#include <QWidget>

#include <array>

#include "app/dialogs/filter_concent_win.h"
#include "app/dialogs/filter_ryusen_win.h"
#include "app/dialogs/filter_uni_win.h"
#include "app/dialogs/filter_wagara_win.h"
#include "app/translation/translate_dialogs2.h"
#include "dizov/model/message_text.h"

namespace translation {

namespace line_filters_rows {

// The same kind of short names as in the layer dialogs, but here the selected index is S, not X,
// so a row copied between the two files needs that letter changed.
constexpr TSet W = TSet::WindowCaption;
constexpr TSet C = TSet::Caption;
constexpr TSet E = TSet::ItemsEntry;
constexpr TSet S = TSet::SelectedIndex;

// The six length, width and density rows have the same texts in the Ryusen and Uni tables, and the
// three wave rows come back in Uni. A change to a shared word has to be made in each table.
constexpr auto kFilterConcentRows = std::to_array<TTextRow>({
    {"FormFilterConcent", W, "Radial Lines", "集中线"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelLength", C, "Length", "长度"},
    {"LabelWidth", C, "Width", "线条粗细"},
    {"LabelDensity", C, "Density", "密度"},
    {"LabelLengthRandom", C, "Length Random", "长度抖动"},
    {"LabelWidthRandom", C, "Width Random", "粗细抖动"},
    {"LabelDensityRandom", C, "Density Random", "间距抖动"},
    {"LabelWavePower", C, "Wave Power", "波振幅"},
    {"LabelWavePhase", C, "Wave Phase", "波相位"},
    {"LabelAspect", C, "Width : Height", "长宽比"},
    {"ButtonReset", C, "Reset", "重置"},
    {"ButtonRnd", C, "Init Random", "随机化"},
    {"LabelWaveNum", C, "Wave Num", "波数"},
    {"CheckBoxAADraw", C, "Anti-aliasing", "消除锯齿"},
});

// The S row carries its index as text, "0" in both language columns, so the first entry, Default,
// is chosen in either language. It must stay below the two E rows, because rows are set in order
// and the index needs its entry to exist. CheckBoxHalftone reads Halftone here but Apply in the
// layer dialogs, so a control name has a meaning only together with its form.
constexpr auto kFilterRyusenRows = std::to_array<TTextRow>({
    {"FormFilterRyusen", W, "Parallel Lines", "流线"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelLength", C, "Length", "长度"},
    {"LabelWidth", C, "Width", "线条粗细"},
    {"LabelDensity", C, "Density", "密度"},
    {"LabelLengthRandom", C, "Length Random", "长度抖动"},
    {"LabelWidthRandom", C, "Width Random", "粗细抖动"},
    {"LabelDensityRandom", C, "Density Random", "间距抖动"},
    {"LabelAngle", C, "Angle", "角度"},
    {"LabelDeg", C, "deg", "度"},
    {"CheckBoxNuki", C, "Fade Out", "出锋"},
    {"CheckBoxHalftone", C, "Halftone", "网点"},
    {"CheckBoxAADraw", C, "Anti-aliasing", "消除锯齿"},
    {"ButtonReset", C, "Reset", "重置"},
    {"ButtonRnd", C, "Init Random", "随机化"},
    {"ComboBoxType", E, "Default", "默认设置"},
    {"ComboBoxType", E, "Line", "网屏线设置", 1},
    {"ComboBoxType", S, "0", "0"},
});

// Fading has two boxes here, one for each end of the line, where the Ryusen form has the single
// CheckBoxNuki.
constexpr auto kFilterUniRows = std::to_array<TTextRow>({
    {"FormFilterUni", W, "Sea Urchin Lines", "密集式闪光"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelLength", C, "Length", "长度"},
    {"LabelWidth", C, "Width", "线条粗细"},
    {"LabelDensity", C, "Density", "密度"},
    {"LabelLengthRandom", C, "Length Random", "长度抖动"},
    {"LabelWidthRandom", C, "Width Random", "粗细抖动"},
    {"LabelDensityRandom", C, "Density Random", "间距抖动"},
    {"LabelOffsetRandom", C, "Offset Random", "位置抖动"},
    {"LabelWavePower", C, "Wave Power", "波振幅"},
    {"LabelWavePhase", C, "Wave Phase", "波相位"},
    {"LabelWaveNum", C, "Wave Num", "波数"},
    {"CheckBoxOutside", C, "Fade Out (Outside)", "外出锋"},
    {"CheckBoxInside", C, "Fade Out (Inside)", "内出锋"},
    {"CheckBoxAADraw", C, "Anti-aliasing", "消除锯齿"},
    {"ButtonReset", C, "Reset", "重置"},
    {"ButtonRnd", C, "Init Random", "随机化"},
});

// Apart from Cancel, both columns hold the English text, so these captions read the same in either
// language. The control names differ from those of the other three forms, LabelDens for
// LabelDensity and ButtonRandom for ButtonRnd, so rows can't be copied across unchanged.
constexpr auto kFilterWagaraRows = std::to_array<TTextRow>({
    {"FormFilterWagara", W, "Japanese Pattern", "Japanese Pattern"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelName", C, "Name", "Name"},
    {"LabelSize", C, "Size", "Size"},
    {"LabelDens", C, "Density", "Density"},
    {"CheckBoxBG", C, "Transparent Background", "Transparent Background"},
    {"ButtonSwap", C, "Color Exchange", "Color Exchange"},
    {"ButtonRandom", C, "Random Color", "Random Color"},
});

}  // namespace line_filters_rows

// This and the three functions below pair one form with its own table and read the language on
// each call. The result reports how the rows fared and goes back to the caller unchanged.
TApplied TranslateFilterConcent() { return ApplyTextRows(FormFilterConcent, line_filters_rows::kFilterConcentRows, kelm::SLocale()); }

TApplied TranslateFilterRyusen() { return ApplyTextRows(FormFilterRyusen, line_filters_rows::kFilterRyusenRows, kelm::SLocale()); }

TApplied TranslateFilterUni() { return ApplyTextRows(FormFilterUni, line_filters_rows::kFilterUniRows, kelm::SLocale()); }

TApplied TranslateFilterWagara() { return ApplyTextRows(FormFilterWagara, line_filters_rows::kFilterWagaraRows, kelm::SLocale()); }

// Lets a caller go through the four filter dialogs in one loop. A new dialog needs its rows, its
// translate function and an entry here; to_array works out the count. Each lambda reads the global
// form pointer when it is called, so a form created after the table was built is still found.
std::span<const TFormTable> LineFilterDialogTables() {
  static const auto tables = std::to_array<TFormTable>({
    {"TranslateFilterConcent", TranslateFilterConcent, [] { return static_cast<QObject*>(FormFilterConcent); }, line_filters_rows::kFilterConcentRows},
    {"TranslateFilterRyusen", TranslateFilterRyusen, [] { return static_cast<QObject*>(FormFilterRyusen); }, line_filters_rows::kFilterRyusenRows},
    {"TranslateFilterUni", TranslateFilterUni, [] { return static_cast<QObject*>(FormFilterUni); }, line_filters_rows::kFilterUniRows},
    {"TranslateFilterWagara", TranslateFilterWagara, [] { return static_cast<QObject*>(FormFilterWagara); }, line_filters_rows::kFilterWagaraRows},
  });
  // The span points into the static array, and the row tables it refers to are static too, so
  // nothing in it expires.
  return tables;
}

}  // namespace translation
