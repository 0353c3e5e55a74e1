/*
 * Translates the tool option window: its title and the captions of the labels, check boxes, radio
 * buttons and the button on its panels. A constant table holds the two texts for each object name,
 * and the translate function gives the window's fields those names before it passes the table on
 * with the current language and the caller's setter. Texts are tied to controls and not to source
 * words, because one English word can need several Chinese ones: "Type" is "形状" on LabelGradType
 * but "类型" on LabelStampType. The window must therefore exist, with its controls made, before the
 * translation runs.
 */
#include "app/translation/translate_tools.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QWidget>

#include <array>

#include "app/windows/control/form_control.h"
#include "dizov/model/message_text.h"

namespace translation {

namespace {

// The liquify panel's two labels and the eyedropper's reference label keep their design
// captions; the tool name label is the window's own.
constexpr auto kControlRows = std::to_array<TTextRow>({
    {"FormControl", TSet::WindowCaption, "Option", "工具选项"},
    {"LabelNoToolOption", TSet::Caption, "No Tool Settings", "无可用工具设置"},
    {"LabelLatency", TSet::Caption, "Stabilization", "手抖修正"},
    {"CheckBoxBrushBezier", TSet::Caption, "Curve Interp", "曲线插值"},
    {"CheckBoxBrushPress", TSet::Caption, "Pen Pressure", "启用笔压"},
    {"CheckBoxBrushAA", TSet::Caption, kAAStr, kAAStr},
    {"CheckBoxBrushDither", TSet::Caption, "Dither", "仿色"},
    {"CheckBoxDotAA", TSet::Caption, kAAStr, kAAStr},
    {"CheckBoxBrushShape", TSet::Caption, "Shape", "形状"},
    {"CheckBoxBrushSymm", TSet::Caption, "Symmetry", "对称"},
    {"CheckBoxEraseDither", TSet::Caption, "Dither", "仿色"},
    {"LabelFillOpacity", TSet::Caption, "Opacity", "浓度"},
    {"CheckBoxFillAA", TSet::Caption, kAAStr, kAAStr},
    {"CheckBoxFillCenter", TSet::Caption, "Center", "中心"},
    {"CheckBoxFillOddEven", TSet::Caption, "Odd/Even", "奇偶规则"},
    {"CheckBoxFillAspect", TSet::Caption, "Keep Square", "约束长宽比"},
    {"CheckBoxFillRound", TSet::Caption, "Round", "圆角"},
    {"LabelFillRoundRate", TSet::Caption, "Ratio", "曲率"},
    {"LabelFillWidth", TSet::Caption, "Width", "线宽"},
    {"CheckBoxFillSymm", TSet::Caption, "Symmetry", "对称"},
    {"RadioButtonVertex", TSet::Caption, "Select/Operation", "选择/操作"},
    {"RadioButtonVertexAdd", TSet::Caption, "(+)Add Vertex", "(+)添加顶点"},
    {"RadioButtonVertexDelete", TSet::Caption, "(-)Delete Vertex", "(-)删除顶点"},
    {"RadioButtonVertexPick", TSet::Caption, "Transform", "线变形"},
    {"CheckBoxEnvDiv", TSet::Caption, "Use Environment Settings", "使用首选项的值"},
    {"LabelDivWidth", TSet::Caption, "Kerning", "左右间距"},
    {"LabelDivHeight", TSet::Caption, "Leading", "上下间距"},
    {"LabelRefBucket", TSet::Caption, "Refer", "取样"},
    {"LabelBucketExpand", TSet::Caption, "Expand", "扩展"},
    {"CheckBoxBucketAA", TSet::Caption, kAAStr, kAAStr},
    {"CheckBoxBucketProtect", TSet::Caption, "Protect Lineart", "保护墨线"},
    {"CheckBoxBucketLeak", TSet::Caption, "Close the gap", "缩小差距"},
    {"LabelBucketTole", TSet::Caption, "Tolerance", "阈值"},
    {"CheckBoxClosed", TSet::Caption, "Closed Area", "Closed Area"},
    {"LabelFillLassoRef", TSet::Caption, "Refer", "Refer"},
    {"LabelFillLassoTole", TSet::Caption, "Tolerance", "Tolerance"},
    {"CheckBoxFillLassoAA", TSet::Caption, kAAStr, kAAStr},
    {"LabelFillLassoExtend", TSet::Caption, "Expand", "Expand"},
    {"LabelFillLassoDensity", TSet::Caption, "Opacity", "Opacity"},
    {"CheckBoxLassoLeak", TSet::Caption, "Close the gap", "缩小差距"},
    {"LabelGradColor", TSet::Caption, "Color", "颜色"},
    {"LabelGradType", TSet::Caption, "Type", "形状"},
    {"LabelGradSpread", TSet::Caption, "Spread", "重复"},
    {"CheckBoxTextAA", TSet::Caption, kAAStr, kAAStr},
    {"CheckBoxMoveActive", TSet::Caption, "Select Clicked Layer", "选择单击位置的图层"},
    {"ButtonLayerDone", TSet::Caption, "Determine Position", "Determine Position"},
    {"CheckBoxMoveUndo", TSet::Caption, "Determine by Each Drag", "Determine by Each Drag"},
    {"LabelMove", TSet::Caption, "Move 1px", "Move 1px"},
    {"CheckBoxSelectAA", TSet::Caption, kAAStr, kAAStr},
    {"CheckBoxSelectCenter", TSet::Caption, "Center", "中心"},
    {"CheckBoxSelectOddEven", TSet::Caption, "Odd/Even", "奇偶规则"},
    {"CheckBoxSelectAspect", TSet::Caption, "Keep Square", "约束长宽比"},
    {"CheckBoxSelectRound", TSet::Caption, "Round", "圆角"},
    {"LabelSelectRoundRatio", TSet::Caption, "Ratio", "曲率"},
    {"LabelRefWand", TSet::Caption, "Refer", "取样"},
    {"LabelWandExpand", TSet::Caption, "Expand", "扩展"},
    {"CheckBoxWandAA", TSet::Caption, kAAStr, kAAStr},
    {"CheckBoxWandRef", TSet::Caption, "Refer to Selection too", "也对选区取样"},
    {"CheckBoxWandLeak", TSet::Caption, "Close the gap", "缩小差距"},
    {"LabelWandTole", TSet::Caption, "Tolerance", "阈值"},
    {"RadioButtonSelectPen", TSet::Caption, "Pen", "钢笔"},
    {"RadioButtonSelectErase", TSet::Caption, "Eraser", "橡皮擦"},
    {"CheckBoxSelectPenAA", TSet::Caption, kAAStr, kAAStr},
    {"CheckBoxSpoitIgnore", TSet::Caption, "Ignore Layer Color", "忽略图层颜色"},
    {"CheckBoxSpoitDraft", TSet::Caption, "Ignore Draft Layer", "忽略草稿图层"},
    {"CheckBoxSpoitTrans", TSet::Caption, "Get Transparent Color", "获得透明的颜色"},
    {"LabelSpoitAve", TSet::Caption, "Averaging", "平均数"},
    {"LabelStampMode", TSet::Caption, "Mode", "模式"},
    {"LabelStampType", TSet::Caption, "Type", "类型"},
});

}  // namespace

// A view of the constant table, valid for the whole run. A reader should not expect the two
// columns to differ in each row: the anti-aliasing rows hold kAAStr in both, so the row alone does
// not tell the languages apart, and some rows, such as LabelMove with "Move 1px", keep the English
// words in Chinese.
std::span<const TTextRow> ControlRows() { return kControlRows; }

// With SetText as the setter, every row but the first goes through SetCaption. A check box, radio
// button or push button that sits in a layout also gets a minimum width that fits its new caption,
// and a label there without word wrap is widened likewise, so a longer text is not cut off. The
// control's signals are blocked meanwhile, so its change handlers stay quiet. Another setter has
// to see to these things itself.
TApplied TranslateControl(const TTextSetter& set) {
  // The global is read once, so the test for null and all the field reads below concern the same
  // window.
  TFormControl* f = FormControl;
  // Has to precede the list below, which reads dozens of fields through f. A call made before the
  // window exists changes nothing and leaves no note to try again, so the caller must call once
  // more when the window is there. The empty result names no missing controls, so it does not show
  // that the window was absent.
  if (f == nullptr) return {};
  // Here each control's name equals its field's name, and the list follows the table's order,
  // which makes the two easy to compare. To add a caption, add the row to the table and the pair
  // here: a pair without a row names a control that gets no text, and a row without a pair has no
  // name given here to be found by. The naming does not depend on the language, which is first
  // looked at in the last statement, so it is done in a Japanese run too.
  NameFields({{f, "FormControl"},
      {f->LabelNoToolOption, "LabelNoToolOption"},
      {f->LabelLatency, "LabelLatency"},
      {f->CheckBoxBrushBezier, "CheckBoxBrushBezier"},
      {f->CheckBoxBrushPress, "CheckBoxBrushPress"},
      {f->CheckBoxBrushAA, "CheckBoxBrushAA"},
      {f->CheckBoxBrushDither, "CheckBoxBrushDither"},
      {f->CheckBoxDotAA, "CheckBoxDotAA"},
      {f->CheckBoxBrushShape, "CheckBoxBrushShape"},
      {f->CheckBoxBrushSymm, "CheckBoxBrushSymm"},
      {f->CheckBoxEraseDither, "CheckBoxEraseDither"},
      {f->LabelFillOpacity, "LabelFillOpacity"},
      {f->CheckBoxFillAA, "CheckBoxFillAA"},
      {f->CheckBoxFillCenter, "CheckBoxFillCenter"},
      {f->CheckBoxFillOddEven, "CheckBoxFillOddEven"},
      {f->CheckBoxFillAspect, "CheckBoxFillAspect"},
      {f->CheckBoxFillRound, "CheckBoxFillRound"},
      {f->LabelFillRoundRate, "LabelFillRoundRate"},
      {f->LabelFillWidth, "LabelFillWidth"},
      {f->CheckBoxFillSymm, "CheckBoxFillSymm"},
      {f->RadioButtonVertex, "RadioButtonVertex"},
      {f->RadioButtonVertexAdd, "RadioButtonVertexAdd"},
      {f->RadioButtonVertexDelete, "RadioButtonVertexDelete"},
      {f->RadioButtonVertexPick, "RadioButtonVertexPick"},
      {f->CheckBoxEnvDiv, "CheckBoxEnvDiv"},
      {f->LabelDivWidth, "LabelDivWidth"},
      {f->LabelDivHeight, "LabelDivHeight"},
      {f->LabelRefBucket, "LabelRefBucket"},
      {f->LabelBucketExpand, "LabelBucketExpand"},
      {f->CheckBoxBucketAA, "CheckBoxBucketAA"},
      {f->CheckBoxBucketProtect, "CheckBoxBucketProtect"},
      {f->CheckBoxBucketLeak, "CheckBoxBucketLeak"},
      {f->LabelBucketTole, "LabelBucketTole"},
      {f->CheckBoxClosed, "CheckBoxClosed"},
      {f->LabelFillLassoRef, "LabelFillLassoRef"},
      {f->LabelFillLassoTole, "LabelFillLassoTole"},
      {f->CheckBoxFillLassoAA, "CheckBoxFillLassoAA"},
      {f->LabelFillLassoExtend, "LabelFillLassoExtend"},
      {f->LabelFillLassoDensity, "LabelFillLassoDensity"},
      {f->CheckBoxLassoLeak, "CheckBoxLassoLeak"},
      {f->LabelGradColor, "LabelGradColor"},
      {f->LabelGradType, "LabelGradType"},
      {f->LabelGradSpread, "LabelGradSpread"},
      {f->CheckBoxTextAA, "CheckBoxTextAA"},
      {f->CheckBoxMoveActive, "CheckBoxMoveActive"},
      {f->ButtonLayerDone, "ButtonLayerDone"},
      {f->CheckBoxMoveUndo, "CheckBoxMoveUndo"},
      {f->LabelMove, "LabelMove"},
      {f->CheckBoxSelectAA, "CheckBoxSelectAA"},
      {f->CheckBoxSelectCenter, "CheckBoxSelectCenter"},
      {f->CheckBoxSelectOddEven, "CheckBoxSelectOddEven"},
      {f->CheckBoxSelectAspect, "CheckBoxSelectAspect"},
      {f->CheckBoxSelectRound, "CheckBoxSelectRound"},
      {f->LabelSelectRoundRatio, "LabelSelectRoundRatio"},
      {f->LabelRefWand, "LabelRefWand"},
      {f->LabelWandExpand, "LabelWandExpand"},
      {f->CheckBoxWandAA, "CheckBoxWandAA"},
      {f->CheckBoxWandRef, "CheckBoxWandRef"},
      {f->CheckBoxWandLeak, "CheckBoxWandLeak"},
      {f->LabelWandTole, "LabelWandTole"},
      {f->RadioButtonSelectPen, "RadioButtonSelectPen"},
      {f->RadioButtonSelectErase, "RadioButtonSelectErase"},
      {f->CheckBoxSelectPenAA, "CheckBoxSelectPenAA"},
      {f->CheckBoxSpoitIgnore, "CheckBoxSpoitIgnore"},
      {f->CheckBoxSpoitDraft, "CheckBoxSpoitDraft"},
      {f->CheckBoxSpoitTrans, "CheckBoxSpoitTrans"},
      {f->LabelSpoitAve, "LabelSpoitAve"},
      {f->LabelStampMode, "LabelStampMode"},
      {f->LabelStampType, "LabelStampType"}});
  // Must come after the naming, as the rows hold names and no pointers. The language is asked for
  // on each call; LabelLatency, for example, has "Stabilization" for English and "手抖修正" for
  // Chinese. The result goes back unchanged, so it is for the caller to look at the number of rows
  // set and the names not found.
  return TranslateToolWindow(f, kControlRows, kelm::SLocale(), set);
}

}  // namespace translation
