// The colour-adjustment, blur and noise filter dialogs. One table per form, rows in the order they are set.
#include <QWidget>

#include <array>

#include "app/dialogs/filter_balance_win.h"
#include "app/dialogs/filter_channel_win.h"
#include "app/dialogs/filter_gauss_win.h"
#include "app/dialogs/filter_hsv_win.h"
#include "app/dialogs/filter_lens_win.h"
#include "app/dialogs/filter_level_win.h"
#include "app/dialogs/filter_mosaic_win.h"
#include "app/dialogs/filter_motion_win.h"
#include "app/dialogs/filter_noise_win.h"
#include "app/dialogs/filter_poster_win.h"
#include "app/dialogs/filter_radial_win.h"
#include "app/dialogs/filter_tonecurve_win.h"
#include "app/dialogs/filter_unsharp_win.h"
#include "app/translation/translate_dialogs2.h"
#include "dizov/model/message_text.h"

namespace translation {

namespace filters_rows {

// The first column is a plain string, so a renamed control still compiles and the mismatch shows
// up at run time at the earliest. Rename the control and its row together.
constexpr TSet W = TSet::WindowCaption;
constexpr TSet C = TSet::Caption;
// The next three kinds serve controls that hold a list of choices. With E and P a row sets the
// text of one entry, and an optional fifth value says which entry; with S the text columns carry
// an index written as text.
constexpr TSet E = TSet::ItemsEntry;
constexpr TSet P = TSet::ItemsEntryPut;
constexpr TSet S = TSet::SelectedIndex;

// The tables here share a pattern: the first row sets the window title and the second the cancel
// button.
constexpr auto kFilterARGBRows = std::to_array<TTextRow>({
    {"FormFilterARGB", W, "ARGB Transform", "ARGB 转换"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"ButtonReset", C, "Reset", "重置"},
});

constexpr auto kFilterBalanceRows = std::to_array<TTextRow>({
    {"FormFilterBalance", W, "Color Balance", "色彩平衡"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"ButtonReset", C, "Reset", "重置"},
    {"LabelCyan", C, "Cyan", "青色"},
    {"LabelMazenda", C, "Mazenda", "洋红"},
    {"LabelYellow", C, "Yellow", "黄色"},
    {"LabelRed", C, "Red", "红色"},
    {"LabelGreen", C, "Green", "绿色"},
    {"LabelBlue", C, "Blue", "蓝色"},
    {"CheckBox", C, "Multi Channel Op", "多通道操作"},
});

// Three separate buttons share one caption, so each has a row of its own; a new wording goes into
// all three.
constexpr auto kFilterChannelRows = std::to_array<TTextRow>({
    {"FormFilterChannel", W, "Channel Amplifier", "通道混合器"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"ButtonR", C, "Reset", "重置"},
    {"ButtonG", C, "Reset", "重置"},
    {"ButtonB", C, "Reset", "重置"},
});

// The radius label reads 强度 in Chinese, as it does in the lens and unsharp tables. The motion,
// noise and radial tables use the same word for Strength, so a search for the Chinese text finds
// labels of both sorts.
constexpr auto kFilterGaussRows = std::to_array<TTextRow>({
    {"FormFilterGauss", W, "Gaussian Blur", "高斯模糊"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelRadius", C, "Radius", "强度"},
    {"CheckBoxPreview", C, "Preview", "预览"},
});

// RadioGroup has two rows because a row sets one text: the first gives the group its caption, the
// second gives one of its choices the text Standard. No other choice is named here, so the rest
// keep the texts they have.
constexpr auto kFilterHSVRows = std::to_array<TTextRow>({
    {"FormFilterHSV", W, "Hue Saturation Value", "色相/饱和度/明度"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelHue", C, "Hue", "色相"},
    {"LabelSaturation", C, "Saturation", "饱和度"},
    {"LabelValue", C, "Value", "明度"},
    {"RadioGroup", C, "Color Space to Operate", "色彩空间操作"},
    {"RadioGroup", P, "Standard", "标准"},
});

// The Chinese title 色阶 is also the Chinese text of LabelStep in the posterization table, where the
// English is Steps. Texts belong to a row and cannot be looked up from one language to the other.
constexpr auto kFilterLevelRows = std::to_array<TTextRow>({
    {"FormFilterLevel", W, "Levels", "色阶"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelInput", C, "Input", "输入"},
    {"LabelOutput", C, "Output", "输出"},
    {"LabelHistogram", C, "Histogram", "直方图"},
});

// The title and LabelBright have the same text in both columns, so a Chinese user sees them in
// English beside translated labels. The unsharp table does likewise with its title and LabelApply.
constexpr auto kFilterLensRows = std::to_array<TTextRow>({
    {"FormFilterLens", W, "Lens Blur", "Lens Blur"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelRadius", C, "Radius", "强度"},
    {"LabelBright", C, "Brightness", "Brightness"},
    {"CheckBoxPreview", C, "Preview", "预览"},
});

// The English of CheckBoxSync is also that of CheckBoxAspect in the zoom dialog, but the Chinese
// differs: 宽高一致 here, 匹配长宽比 there.
constexpr auto kFilterMosaicRows = std::to_array<TTextRow>({
    {"FormFilterMosaic", W, "Mosaic", "马赛克"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelWidth", C, "Width", "宽度"},
    {"LabelHeight", C, "Height", "高度"},
    {"CheckBoxSync", C, "Constrain Proportions", "宽高一致"},
    {"LabelShape", C, "Shape", "形状"},
    {"CheckBoxPreview", C, "Preview", "预览"},
});

constexpr auto kFilterMotionRows = std::to_array<TTextRow>({
    {"FormFilterMotion", W, "Motion Blur", "动感模糊"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelDir", C, "Direction", "方向"},
    {"LabelStrength", C, "Strength", "强度"},
    {"CheckBoxPreview", C, "Preview", "预览"},
});

// Order matters for ComboBox: both entries get their texts before the last row picks one, so the
// choice is made on the finished list. The Grayscale row names entry 1, while the RGB row leaves
// the index at its default. The 0 in the last row is an index and not a wording, so it must stay
// the same in both columns. Since this row sets a choice, running the table again puts the dialog
// back on that entry.
constexpr auto kFilterNoiseRows = std::to_array<TTextRow>({
    {"FormFilterNoise", W, "Noise", "杂色"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelStrength", C, "Strength", "强度"},
    {"ComboBox", E, "RGB", "RGB"},
    {"ComboBox", E, "Grayscale", "灰度", 1},
    {"ComboBox", S, "0", "0"},
});

constexpr auto kFilterPosterRows = std::to_array<TTextRow>({
    {"FormFilterPoster", W, "Posterization", "色调分离"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelStep", C, "Steps", "色阶"},
    {"CheckBoxPreview", C, "Preview", "预览"},
});

constexpr auto kFilterRadialRows = std::to_array<TTextRow>({
    {"FormFilterRadial", W, "Radial Blur", "径向模糊"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelStrength", C, "Strength", "强度"},
});

constexpr auto kFilterTonecurveRows = std::to_array<TTextRow>({
    {"FormFilterTonecurve", W, "Tonecurve", "色调曲线"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelEdit", C, "Edit Channel", "操作通道"},
});

constexpr auto kFilterUnsharpRows = std::to_array<TTextRow>({
    {"FormFilterUnsharp", W, "Unsharp Mask", "Unsharp Mask"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelRadius", C, "Radius", "强度"},
    {"LabelApply", C, "Amount", "Amount"},
    {"CheckBoxPreview", C, "Preview", "预览"},
});

}  // namespace filters_rows

// No state is kept between calls: a call hands the form, its rows and the current language to
// ApplyTextRows and returns its report unchanged. The filters can therefore be translated in any
// order as far as this code goes.
TApplied TranslateFilterARGB() { return ApplyTextRows(FormFilterARGB, filters_rows::kFilterARGBRows, kelm::SLocale()); }

TApplied TranslateFilterBalance() { return ApplyTextRows(FormFilterBalance, filters_rows::kFilterBalanceRows, kelm::SLocale()); }

TApplied TranslateFilterChannel() { return ApplyTextRows(FormFilterChannel, filters_rows::kFilterChannelRows, kelm::SLocale()); }

TApplied TranslateFilterGauss() { return ApplyTextRows(FormFilterGauss, filters_rows::kFilterGaussRows, kelm::SLocale()); }

TApplied TranslateFilterHSV() { return ApplyTextRows(FormFilterHSV, filters_rows::kFilterHSVRows, kelm::SLocale()); }

TApplied TranslateFilterLevel() { return ApplyTextRows(FormFilterLevel, filters_rows::kFilterLevelRows, kelm::SLocale()); }

TApplied TranslateFilterLens() { return ApplyTextRows(FormFilterLens, filters_rows::kFilterLensRows, kelm::SLocale()); }

TApplied TranslateFilterMosaic() { return ApplyTextRows(FormFilterMosaic, filters_rows::kFilterMosaicRows, kelm::SLocale()); }

TApplied TranslateFilterMotion() { return ApplyTextRows(FormFilterMotion, filters_rows::kFilterMotionRows, kelm::SLocale()); }

TApplied TranslateFilterNoise() { return ApplyTextRows(FormFilterNoise, filters_rows::kFilterNoiseRows, kelm::SLocale()); }

TApplied TranslateFilterPoster() { return ApplyTextRows(FormFilterPoster, filters_rows::kFilterPosterRows, kelm::SLocale()); }

TApplied TranslateFilterRadial() { return ApplyTextRows(FormFilterRadial, filters_rows::kFilterRadialRows, kelm::SLocale()); }

TApplied TranslateFilterTonecurve() { return ApplyTextRows(FormFilterTonecurve, filters_rows::kFilterTonecurveRows, kelm::SLocale()); }

TApplied TranslateFilterUnsharp() { return ApplyTextRows(FormFilterUnsharp, filters_rows::kFilterUnsharpRows, kelm::SLocale()); }

// The entries follow the order of the functions above, which is also the order of the declarations
// in the header.
std::span<const TFormTable> FilterDialogTables() {
  // The four parts of an entry must speak of the same form, and the compiler cannot check it,
  // because the parts have the same types from entry to entry. Pairing TranslateFilterGauss with
  // kFilterLensRows, for example, would build and describe the wrong controls. The cast to
  // QObject* gives the lambdas one return type and needs the full form classes from the dialog
  // headers.
  static const auto tables = std::to_array<TFormTable>({
    {"TranslateFilterARGB", TranslateFilterARGB, [] { return static_cast<QObject*>(FormFilterARGB); }, filters_rows::kFilterARGBRows},
    {"TranslateFilterBalance", TranslateFilterBalance, [] { return static_cast<QObject*>(FormFilterBalance); }, filters_rows::kFilterBalanceRows},
    {"TranslateFilterChannel", TranslateFilterChannel, [] { return static_cast<QObject*>(FormFilterChannel); }, filters_rows::kFilterChannelRows},
    {"TranslateFilterGauss", TranslateFilterGauss, [] { return static_cast<QObject*>(FormFilterGauss); }, filters_rows::kFilterGaussRows},
    {"TranslateFilterHSV", TranslateFilterHSV, [] { return static_cast<QObject*>(FormFilterHSV); }, filters_rows::kFilterHSVRows},
    {"TranslateFilterLevel", TranslateFilterLevel, [] { return static_cast<QObject*>(FormFilterLevel); }, filters_rows::kFilterLevelRows},
    {"TranslateFilterLens", TranslateFilterLens, [] { return static_cast<QObject*>(FormFilterLens); }, filters_rows::kFilterLensRows},
    {"TranslateFilterMosaic", TranslateFilterMosaic, [] { return static_cast<QObject*>(FormFilterMosaic); }, filters_rows::kFilterMosaicRows},
    {"TranslateFilterMotion", TranslateFilterMotion, [] { return static_cast<QObject*>(FormFilterMotion); }, filters_rows::kFilterMotionRows},
    {"TranslateFilterNoise", TranslateFilterNoise, [] { return static_cast<QObject*>(FormFilterNoise); }, filters_rows::kFilterNoiseRows},
    {"TranslateFilterPoster", TranslateFilterPoster, [] { return static_cast<QObject*>(FormFilterPoster); }, filters_rows::kFilterPosterRows},
    {"TranslateFilterRadial", TranslateFilterRadial, [] { return static_cast<QObject*>(FormFilterRadial); }, filters_rows::kFilterRadialRows},
    {"TranslateFilterTonecurve", TranslateFilterTonecurve, [] { return static_cast<QObject*>(FormFilterTonecurve); }, filters_rows::kFilterTonecurveRows},
    {"TranslateFilterUnsharp", TranslateFilterUnsharp, [] { return static_cast<QObject*>(FormFilterUnsharp); }, filters_rows::kFilterUnsharpRows},
  });
  // The array is built on the first call and reused afterwards, so spans from different calls
  // refer to the same entries. The row tables live at namespace scope and last as long as the
  // program does, like this array.
  return tables;
}

}  // namespace translation
