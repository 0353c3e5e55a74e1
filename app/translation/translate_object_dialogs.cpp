// The object dialogs: add object, add polygon, comic guide, image object, shape
// properties and text.
#include <QObject>

#include "app/windows/object/form_object_add.h"
#include "app/windows/object/form_object_comic.h"
#include "app/windows/object/form_object_img.h"
#include "app/windows/object/form_object_property.h"
#include "app/windows/object/form_object_text.h"
#include "app/translation/translate_dialogs1.h"
#include "dizov/model/message_text.h"

namespace translation {

namespace {
namespace tr_object_dialogs {

constexpr TSet W = TSet::WindowCaption;
constexpr TSet C = TSet::Caption;
constexpr TSet E = TSet::ItemsEntry;
constexpr TSet X = TSet::SelectedIndex;

constexpr TTextRow kObjectAddRows[] = {
    {"FormObjectAdd", W, "Add Object", "添加对象"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"TabSheet", C, "Rect", "矩形"},
    {"LabelPos", C, "Position", "位置"},
    {"LabelSize", C, "Size", "大小"},
    {"LabelW", C, "Width", "宽度"},
    {"LabelH", C, "Height", "高度"},
    {"ComboBoxPos", E, "Designation", "指定位置", 0},
    {"ComboBoxPos", E, "View Center", "视图中心", 1},
    {"ComboBoxPos", E, "Canvas Center", "画布中心", 2},
    {"ComboBoxPos", X, "", ""},
};

constexpr TTextRow kObjectAddPolygonRows[] = {
    {"FormObjectAddPolygon", W, "Polygon", "多边形"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"TabSheetGear", C, "Gear", "齿轮"},
    {"LabelDia", C, "Diameter", "直径"},
    {"LabelRound", C, "Round", "圆角"},
    {"LabelVertex", C, "Vertex", "角数"},
};

constexpr TTextRow kObjectComicRows[] = {
    {"FormObjectComic", W, "Comic Guide Property", "漫画辅助线属性"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelName", C, "Name", "名称"},
    {"LabelTemplate", C, "Template", "自动设置"},
    {"LabelInner", C, "Safe Line", "安全框"},
    {"LabelOuter", C, "Finish Line", "成品框"},
    {"LabelBleed", C, "Bleed", "出血位"},
    {"LabelInnerWidth", C, "Width", "宽度"},
    {"LabelInnerHeight", C, "Height", "高度"},
    {"LabelOuterWidth", C, "Width", "宽度"},
    {"LabelOuterHeight", C, "Height", "高度"},
    {"CheckBoxOpen", C, "2-Page Spread", "跨页"},
    {"LabelOpenOffset", C, "Spread Offset", "跨页偏移"},
};

constexpr TTextRow kObjectImgRows[] = {
    {"FormObjectImg", W, "Image Object Property", "图像对象属性"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelName", C, "Name", "名称"},
    {"LabelOpacity", C, "Opacity", "不透明度"},
    {"LabelReso", C, "Resolution", "分辨率"},
    {"LabelMul", C, "Magnification", "缩放倍率"},
    {"LabelRepeat", C, "Repeat", "重复"},
};

constexpr TTextRow kObjectPropertyRows[] = {
    {"FormObjectProperty", W, "Object Property", "对象属性"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelName", C, "Name", "名称"},
    {"LabelOpaque", C, "Opacity", "不透明度"},
    {"LabelColor", C, "Color", "填充颜色"},
    {"CheckBoxAA", C, "Anti-aliasing", "消除锯齿"},
    {"GroupBox", C, "Shape", "形状"},
    {"LabelLineWidth", C, "Width", "线宽"},
    {"CheckBoxRound", C, "Round", "圆角"},
    {"LabelFillRoundRate", C, "Ratio", "曲率"},
};

constexpr TTextRow kObjectTextRows[] = {
    {"FormObjectText", W, "Text Object", "文本对象"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelFont", C, "Font", "字体"},
    {"LabelSize", C, "Size", "大小"},
    {"LabelUnit", C, "Unit", "单位"},
    {"CheckBoxBold", C, "Bold", "粗体"},
    {"CheckBoxItalic", C, "Italic", "斜体"},
    {"CheckBoxUnder", C, "Underline", "下划线"},
    {"CheckBoxStrike", C, "Strike Out", "删除线"},
    {"CheckBoxColumn", C, "Column", "直排"},
    {"CheckBoxEdge", C, "Bordering", "描边"},
    {"LabelColor", C, "Color", "文字色"},
    {"LabelCharMargin", C, "Kerning", "字距"},
    {"LabelLineMargin", C, "Leading", "行距"},
    {"LabelRot", C, "Rot", "旋转"},
    {"LabelEdgeColor", C, "Edge Color", "描边色"},
    {"LabelEdgeWidth", C, "Edge Width", "描边粗细"},
    {"LabelEdgeColor2", C, "Edge Color 2", "描边色2"},
    {"LabelEdgeWidth2", C, "Edge Width 2", "描边粗细2"},
    {"ButtonExchange", C, "Exchange", "Exchange"},
    {"ButtonClear", C, "Clear", "Clear"},
    {"CheckBoxPreview", C, "Preview", "预览"},
    {"LabelAlign", C, "Align", "文字对齐"},
    {"LabelDeg", C, "deg", "度"},
};

}  // namespace tr_object_dialogs
}  // namespace

TApplied TranslateObjectAdd() {
  return ApplyTextRows(FormObjectAdd, tr_object_dialogs::kObjectAddRows, kelm::SLocale());
}
TApplied TranslateObjectAddPolygon() {
  return ApplyTextRows(FormObjectAddPolygon, tr_object_dialogs::kObjectAddPolygonRows, kelm::SLocale());
}
TApplied TranslateObjectComic() {
  return ApplyTextRows(FormObjectComic, tr_object_dialogs::kObjectComicRows, kelm::SLocale());
}
TApplied TranslateObjectImg() {
  return ApplyTextRows(FormObjectImg, tr_object_dialogs::kObjectImgRows, kelm::SLocale());
}
TApplied TranslateObjectProperty() {
  return ApplyTextRows(FormObjectProperty, tr_object_dialogs::kObjectPropertyRows, kelm::SLocale());
}
TApplied TranslateObjectText() {
  return ApplyTextRows(FormObjectText, tr_object_dialogs::kObjectTextRows, kelm::SLocale());
}

std::span<const TFormTable> ObjectDialogTables() {
  static const TFormTable tables[] = {
      {"TranslateObjectAdd", TranslateObjectAdd, [] { return static_cast<QObject*>(FormObjectAdd); }, tr_object_dialogs::kObjectAddRows},
      {"TranslateObjectAddPolygon", TranslateObjectAddPolygon, [] { return static_cast<QObject*>(FormObjectAddPolygon); },
       tr_object_dialogs::kObjectAddPolygonRows},
      {"TranslateObjectComic", TranslateObjectComic, [] { return static_cast<QObject*>(FormObjectComic); },
       tr_object_dialogs::kObjectComicRows},
      {"TranslateObjectImg", TranslateObjectImg, [] { return static_cast<QObject*>(FormObjectImg); }, tr_object_dialogs::kObjectImgRows},
      {"TranslateObjectProperty", TranslateObjectProperty, [] { return static_cast<QObject*>(FormObjectProperty); },
       tr_object_dialogs::kObjectPropertyRows},
      {"TranslateObjectText", TranslateObjectText, [] { return static_cast<QObject*>(FormObjectText); }, tr_object_dialogs::kObjectTextRows},
  };
  return tables;
}

}  // namespace translation
