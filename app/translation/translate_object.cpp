/*
 * Translates the menus of the Object window, both the Object menu with its submenus and the Select
 * menu. The texts are a constant table keyed by item name, and TranslateObject ties those names to
 * the fields of the live window before passing the table on. The window itself, the language and
 * the setter that writes each text all come from outside, so nothing is stored here between calls.
 * The order matters: the names have to be in place before the rows are applied.
 */
#include "app/translation/translate_tools.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <array>

#include "app/windows/object/form_object.h"
#include "dizov/model/message_text.h"

namespace translation {

namespace {

// The window caption is the window's own (it names the layer), and the pop-up's line counts stay.
constexpr auto kObjectRows = std::to_array<TTextRow>({
    {"ObjectItem", TSet::MenuCaption, "&Object", "对象(&O)"},
    {"ObjectAddItem", TSet::MenuCaption, "&Add", "添加(&A)"},
    {"ObjectAddRectItem", TSet::MenuCaption, "&Rect...", "矩形(&R)..."},
    {"ObjectAddEllipseItem", TSet::MenuCaption, "&Ellipse...", "椭圆(&E)..."},
    {"ObjectAddPolygonItem", TSet::MenuCaption, "&Polygon...", "多边形(&P)..."},
    {"ObjectAddFrameItem", TSet::MenuCaption, "&Frame...", "格子(&F)..."},
    {"ObjectAddFrameRectItem", TSet::MenuCaption, "Frame Rect...", "矩形格子(&K)..."},
    {"ObjectAddTextItem", TSet::MenuCaption, "&Text...", "文本(&T)..."},
    {"ObjectAddImageItem", TSet::MenuCaption, "&Image...", "图像(&I)..."},
    {"ObjectAddComicItem", TSet::MenuCaption, "&Comic Guide...", "漫画辅助线(&C)..."},
    {"ObjectAdd3DItem", TSet::MenuCaption, "&3D Perspective...", "3D 透视(&D)..."},
    {"ObjectCopyItem", TSet::MenuCaption, "&Duplicate", "复制(&C)"},
    {"ObjectTransformItem", TSet::MenuCaption, "Move/Transform", "移动/变换(&M)"},
    {"ObjectMoveItem", TSet::MenuCaption, "&Move...", "移动(&M)..."},
    {"ObjectCenterItem", TSet::MenuCaption, "Move &Center", "居中(&C)"},
    {"ObjectMirrorItem", TSet::MenuCaption, "Flip Horizontal", "水平翻转(&X)"},
    {"ObjectUpsideItem", TSet::MenuCaption, "Flip Vertical", "垂直翻转(&Y)"},
    {"ObjectStretchItem", TSet::MenuCaption, "Stretch...", "缩放(&S)..."},
    {"ObjectStretchFixedItem", TSet::MenuCaption, "Stretch/PositionFixed...", "缩放(固定位置)(&F)..."},
    {"ObjectConvertItem", TSet::MenuCaption, "Conver&t", "转换(&T)"},
    {"ObjectConvertPolygonItem", TSet::MenuCaption, "To &Polygon", "转换为多边形(&P)"},
    {"ObjectConvertFrameItem", TSet::MenuCaption, "To &Frame", "转换为格子(&F)"},
    {"ObjectConvertFrameRectItem", TSet::MenuCaption, "To Frame&Rect", "转换为矩形格子(&K)"},
    {"ObjectConvertImageItem", TSet::MenuCaption, "&Copy (Clipboard)", "拷贝图像到剪贴板(&I)"},
    {"ObjectImportItem", TSet::MenuCaption, "&Import", "导入(&I)"},
    {"ObjectImportFileItem", TSet::MenuCaption, "From &File...", "置入文件(&F)..."},
    {"ObjectExportItem", TSet::MenuCaption, "&Export...", "导出(&E)..."},
    {"ObjectPropertyItem", TSet::MenuCaption, "&Property...", "属性(&P)..."},
    {"ObjectDeleteItem", TSet::MenuCaption, "&Delete", "删除(&D)"},
    {"SelectItem", TSet::MenuCaption, "&Select", "选择(&S)"},
    {"SelectAllItem", TSet::MenuCaption, "Select &All Object", "选择全部对象(&A)"},
    {"SelectInverseItem", TSet::MenuCaption, "Select &Inverse Object", "反选(&I)"},
});

}  // namespace

// Gives other files read access to the table, which is private to this one. It works without a
// window, since the rows are constants and hold both languages.
std::span<const TTextRow> ObjectRows() { return kObjectRows; }

// The caller supplies the setter, and it is passed on untouched, so the caller decides how a text
// reaches its item. The returned counts cover this window only.
TApplied TranslateObject(const TTextSetter& set) {
  TFormObject* f = FormObject;
  // The window may not exist yet. The fields below are read through this pointer, so the check has
  // to come first; the caller then gets an empty result, with no names listed as missing.
  if (f == nullptr) return {};
  // Each of the 32 rows has its field here under exactly the same name. Both sides are plain
  // strings, so the compiler can't notice a difference in spelling. A new menu item therefore
  // needs two additions, a row above and a pair here.
  NameFields({{f, "FormObject"},
      {f->ObjectItem, "ObjectItem"},
      {f->ObjectAddItem, "ObjectAddItem"},
      {f->ObjectAddRectItem, "ObjectAddRectItem"},
      {f->ObjectAddEllipseItem, "ObjectAddEllipseItem"},
      {f->ObjectAddPolygonItem, "ObjectAddPolygonItem"},
      {f->ObjectAddFrameItem, "ObjectAddFrameItem"},
      {f->ObjectAddFrameRectItem, "ObjectAddFrameRectItem"},
      {f->ObjectAddTextItem, "ObjectAddTextItem"},
      {f->ObjectAddImageItem, "ObjectAddImageItem"},
      {f->ObjectAddComicItem, "ObjectAddComicItem"},
      {f->ObjectAdd3DItem, "ObjectAdd3DItem"},
      {f->ObjectCopyItem, "ObjectCopyItem"},
      {f->ObjectTransformItem, "ObjectTransformItem"},
      {f->ObjectMoveItem, "ObjectMoveItem"},
      {f->ObjectCenterItem, "ObjectCenterItem"},
      {f->ObjectMirrorItem, "ObjectMirrorItem"},
      {f->ObjectUpsideItem, "ObjectUpsideItem"},
      {f->ObjectStretchItem, "ObjectStretchItem"},
      {f->ObjectStretchFixedItem, "ObjectStretchFixedItem"},
      {f->ObjectConvertItem, "ObjectConvertItem"},
      {f->ObjectConvertPolygonItem, "ObjectConvertPolygonItem"},
      {f->ObjectConvertFrameItem, "ObjectConvertFrameItem"},
      {f->ObjectConvertFrameRectItem, "ObjectConvertFrameRectItem"},
      {f->ObjectConvertImageItem, "ObjectConvertImageItem"},
      {f->ObjectImportItem, "ObjectImportItem"},
      {f->ObjectImportFileItem, "ObjectImportFileItem"},
      {f->ObjectExportItem, "ObjectExportItem"},
      {f->ObjectPropertyItem, "ObjectPropertyItem"},
      {f->ObjectDeleteItem, "ObjectDeleteItem"},
      {f->SelectItem, "SelectItem"},
      {f->SelectAllItem, "SelectAllItem"},
      {f->SelectInverseItem, "SelectInverseItem"}});
  // One call covers every language here, unlike in the navigator, which first sets Japanese hints
  // of its own.
  return TranslateToolWindow(f, kObjectRows, kelm::SLocale(), set);
}

}  // namespace translation
