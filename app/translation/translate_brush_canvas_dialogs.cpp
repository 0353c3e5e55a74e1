// The background-colour, brush designer, brush size list, custom layer slot,
// image size, canvas size, clipboard choice, colour management and binarization
// dialogs.
#include <QObject>

#include "app/dialogs/canvas_reso_win.h"
#include "app/dialogs/canvas_size_win.h"
#include "app/dialogs/dither_win.h"
#include "app/dialogs/prompt_wins.h"
#include "app/windows/form_bg_color.h"
#include "app/windows/brush/form_brush_design.h"
#include "app/windows/brush/form_brush_size_list.h"
#include "app/windows/form_color_management.h"
#include "app/translation/translate_dialogs1.h"
#include "dizov/model/message_text.h"

namespace translation {

namespace {
namespace tr_brush_canvas {

// Short names keep each row on one line. They live in a namespace of their own inside the unnamed
// one, so that names as short as these cannot clash with others in translation; code outside it
// has to qualify the tables.
constexpr TSet W = TSet::WindowCaption;
constexpr TSet C = TSet::Caption;
constexpr TSet S = TSet::StatusText;

// The first name must be the dialog's own object name: ApplyTextRows enters the form itself under
// that name, which is how a window caption row reaches it.
constexpr TTextRow kBgColorRows[] = {
    {"FormBgColor", W, "BG Color", "指定背景颜色"},
    {"LabelColor", C, "Color", "颜色"},
    {"BitBtnCancel", C, "Cancel", "取消"},
};

// The TabSheet rows name the pages, not the tab widget. SetCaption finds the QTabWidget that owns
// the page and sets the tab's text there; a page outside any tab widget would get a window title
// instead. The LabelAA texts repeat what AAStr() returns, so a change of wording has to be made in
// both places.
constexpr TTextRow kBrushDesignRows[] = {
    {"FormBrushDesign", W, "Brush Property", "定制画笔"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelName", C, "Name", "名称"},
    {"LabelStyle", C, "Style", "样式"},
    {"LabelSize", C, "Size", "大小"},
    {"LabelMin", C, "Min", "最小范围"},
    {"LabelAlpha", C, "Opacity", "不透明度"},
    {"LabelPressure", C, "Pressure Control", "笔压调整"},
    {"CheckBoxPressSize", C, "Size by Pressure", "笔压大小"},
    {"CheckBoxPressTrans", C, "Opacity by Pressure", "笔压透明度"},
    {"CheckBoxSoft", C, "Soft Edge", "柔化边缘"},
    {"LabelStabi", C, "Stabilizer (Each Brush)", "Stabilizer (Each Brush)"},
    {"LabelBlend", C, "Blend", "混合模式"},
    {"LabelTexture", C, "Brush Texture", "Brush Texture"},
    {"LabelTextureOp", C, "Texture Blend", "Texture Blend"},
    {"LabelTextureStr", C, "Texture Effect", "Texture Effect"},
    {"TabSheetPressure", C, "Pen Pressure", "笔压"},
    {"TabSheetTexture", C, "Texture", "质地"},
    {"TabSheetColor", C, "Color", "Color"},
    {"LabelDrawColor", C, "Draw Color (Click to specify)", "绘图颜色 (点击指定)"},
    {"LabelAA", C, "Anti-aliasing", "消除锯齿"},  // AAStr()
    {"TabSheetPP", C, "Post Processing", "后期处理"},
    {"LabelPreset", C, "Preset", "预设"},
    {"CheckBoxPP", C, "Enable Post Processing", "启用后期处理"},
};

// With both names found, English or Chinese gives a result of set 2 and no missing names; if the
// button were not found, set would be 1 and missing would hold "BitBtnCancel".
constexpr TTextRow kBrushSizeListRows[] = {
    {"FormBrushSizeList", W, "Brush Size Candidate", "画笔大小列表"},
    {"BitBtnCancel", C, "Cancel", "取消"},
};

constexpr TTextRow kCustomLayerRows[] = {
    {"FormCustomLayer", W, "Custom Layer Settings", "自定设置"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelUpdate", C, "Save To", "保存到"},
    {"LabelName", C, "Name", "名称"},
};

// There is no window caption row, so applying this table leaves the dialog's title as it was.
constexpr TTextRow kCanvasResoRows[] = {
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelWidth", C, "Width", "宽度"},
    {"LabelHeight", C, "Height", "高度"},
    {"LabelReso", C, "Resolution", "分辨率"},
    {"CheckBoxAspect", C, "Constrain Proportions", "约束长宽比"},
};

// LabelWidth, LabelHeight and CheckBoxAspect also occur in the table above. They do not clash,
// because each lookup covers only the objects under the one form passed in. The title has no row
// here either.
constexpr TTextRow kCanvasSizeRows[] = {
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelDatums", C, "Position", "定位"},
    {"LabelWidth", C, "Width", "宽度"},
    {"LabelHeight", C, "Height", "高度"},
    {"CheckBoxAspect", C, "Constrain Proportions", "约束长宽比"},
    {"CheckBoxCrop", C, "Delete Cropped Area", "Delete Cropped Area"},
};

// Rows are found by name, so the window caption need not come first; the order only decides the
// order in which the texts are set. Each radio button has its own Caption row, so no index is
// used.
constexpr TTextRow kClipSelectRows[] = {
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"FormClipSelect", W, "Clipboard Selection", "剪贴板选择"},
    {"RadioButtonOwn", C, "Clipboard with Multiple Layers", "多层剪贴板"},
    {"RadioButtonSys", C, "OS Standard Clipboard", "操作系统标准剪贴板"},
};

// Both columns hold the same words, so the Chinese interface shows this dialog in English. The
// GroupBox rows set the boxes' titles.
constexpr TTextRow kColorManagementRows[] = {
    {"FormColorManagement", W, "Color Management Settings", "Color Management Settings"},
    {"BitBtnCancel", C, "Cancel", "Cancel"},
    {"CheckBoxColorProfile", C, "Display with Applying Color Profile", "Display with Applying Color Profile"},
    {"CheckBoxCMYK", C, "CMYK Soft Proof", "CMYK Soft Proof"},
    {"GroupBoxRGB", C, "RGB Profile", "RGB Profile"},
    {"GroupBoxCMYK", C, "CMYK Profile", "CMYK Profile"},
    {"GroupBoxDisplay", C, "Display Profile", "Display Profile"},
    {"CheckBoxMonitor", C, "Use Monitor Profile", "Use Monitor Profile"},
    {"LabelIntent", C, "Rendering Intent", "Rendering Intent"},
    {"CheckBoxBlackPoint", C, "Black Point Compensation", "Black Point Compensation"},
    {"ButtonRGB", C, "Import from File", "Import from File"},
    {"ButtonCMYK", C, "Import from File", "Import from File"},
};

// The StatusBar row goes to the first QLabel found inside the bar. If the bar held none, nothing
// would change, yet the row would still count as set, since ApplyTextRows counts the controls it
// finds.
constexpr TTextRow kDitherRows[] = {
    {"FormDither", W, "Binarization Settings", "二值化设置"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelStyle", C, "Style", "样式"},
    {"LabelLine", C, "Lines", "线"},
    {"StatusBar", S, "Apply to Gradient,Pattern", "应用到渐变和图案"},
};

}  // namespace tr_brush_canvas
}  // namespace

// None of these functions tests its form: ApplyTextRows returns an empty result for a null one.
// Nor do they name any controls, so the dialogs' objects must already carry the names used in the
// tables. The setter is left at its default, SetText.
TApplied TranslateBgColor() { return ApplyTextRows(FormBgColor, tr_brush_canvas::kBgColorRows, kelm::SLocale()); }
TApplied TranslateBrushDesign() {
  return ApplyTextRows(FormBrushDesign, tr_brush_canvas::kBrushDesignRows, kelm::SLocale());
}
TApplied TranslateBrushSizeList() {
  return ApplyTextRows(FormBrushSizeList, tr_brush_canvas::kBrushSizeListRows, kelm::SLocale());
}
TApplied TranslateCustomLayer() {
  return ApplyTextRows(FormCustomLayer, tr_brush_canvas::kCustomLayerRows, kelm::SLocale());
}
// If the dialog has a layout and is fixed in size, ApplyTextRows enlarges it after the last row
// wherever the new texts need more room; it never shrinks it.
TApplied TranslateCanvasReso() {
  return ApplyTextRows(FormCanvasReso, tr_brush_canvas::kCanvasResoRows, kelm::SLocale());
}
TApplied TranslateCanvasSize() {
  return ApplyTextRows(FormCanvasSize, tr_brush_canvas::kCanvasSizeRows, kelm::SLocale());
}
TApplied TranslateClipSelect() {
  return ApplyTextRows(FormClipSelect, tr_brush_canvas::kClipSelectRows, kelm::SLocale());
}
TApplied TranslateColorManagement() {
  return ApplyTextRows(FormColorManagement, tr_brush_canvas::kColorManagementRows, kelm::SLocale());
}
TApplied TranslateDither() { return ApplyTextRows(FormDither, tr_brush_canvas::kDitherRows, kelm::SLocale()); }

// Each entry repeats by hand the pairing of form and rows made in the functions above, so a change
// of table or form there must be made here too. Rows added to an existing table need no change, as
// the span takes in the whole array.
std::span<const TFormTable> BrushCanvasTables() {
  // Static, because the returned span refers to this array after the call ends. The form is a
  // function rather than a pointer, so a dialog created or destroyed later is seen as it is at the
  // time of asking. The cast gives each lambda the exact return type QObject*, without which it
  // would not convert to the field's function pointer type.
  static const TFormTable tables[] = {
      {"TranslateBgColor", TranslateBgColor, [] { return static_cast<QObject*>(FormBgColor); }, tr_brush_canvas::kBgColorRows},
      {"TranslateBrushDesign", TranslateBrushDesign, [] { return static_cast<QObject*>(FormBrushDesign); },
       tr_brush_canvas::kBrushDesignRows},
      {"TranslateBrushSizeList", TranslateBrushSizeList, [] { return static_cast<QObject*>(FormBrushSizeList); },
       tr_brush_canvas::kBrushSizeListRows},
      {"TranslateCustomLayer", TranslateCustomLayer, [] { return static_cast<QObject*>(FormCustomLayer); },
       tr_brush_canvas::kCustomLayerRows},
      {"TranslateCanvasReso", TranslateCanvasReso, [] { return static_cast<QObject*>(FormCanvasReso); }, tr_brush_canvas::kCanvasResoRows},
      {"TranslateCanvasSize", TranslateCanvasSize, [] { return static_cast<QObject*>(FormCanvasSize); }, tr_brush_canvas::kCanvasSizeRows},
      {"TranslateClipSelect", TranslateClipSelect, [] { return static_cast<QObject*>(FormClipSelect); }, tr_brush_canvas::kClipSelectRows},
      {"TranslateColorManagement", TranslateColorManagement, [] { return static_cast<QObject*>(FormColorManagement); },
       tr_brush_canvas::kColorManagementRows},
      {"TranslateDither", TranslateDither, [] { return static_cast<QObject*>(FormDither); }, tr_brush_canvas::kDitherRows},
  };
  return tables;
}

}  // namespace translation
