/*
 * Puts English or Chinese captions on the brush window's title, menu rows and submenus. A constant
 * table pairs object names with their two texts. The translate function first hands the window's
 * fields and their names to NameFields, then passes the table, the current language and the
 * caller's setter to TranslateToolWindow. The names are the only link between table and window, so
 * the naming has to come before the rows are applied, and a name must be spelled alike in both
 * lists.
 */
#include "app/translation/translate_tools.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <array>

#include "app/windows/brush/form_brush.h"
#include "dizov/model/message_text.h"

namespace translation {

namespace {

// The window sets its caption itself while it runs; this one shows until then.
constexpr auto kBrushRows = std::to_array<TTextRow>({
    {"FormBrush", TSet::WindowCaption, "Brush", "画笔"},
    {"BrushItem", TSet::MenuCaption, "Brush", "画笔"},
    {"BrushAddItem", TSet::MenuCaption, "Add...", "添加(&A)..."},
    {"BrushAddBitmapItem", TSet::MenuCaption, "Add (Bitmap Brush)...", "添加素材画笔(&B)..."},
    {"BrushAddScriptItem", TSet::MenuCaption, "Add (Script)...", "添加画笔脚本(&S)..."},
    {"BrushAddGroupItem", TSet::MenuCaption, "Add Group...", "添加组(&G)..."},
    {"BrushCopyItem", TSet::MenuCaption, "Duplicate", "复制(&C)"},
    {"BrushDeleteItem", TSet::MenuCaption, "Delete...", "删除(&D)..."},
    {"BrushExportItem", TSet::MenuCaption, "Export...", "Export..."},
    {"BrushImportItem", TSet::MenuCaption, "Import...", "Import..."},
    {"BrushPrevItem", TSet::MenuCaption, "Prev Brush", "选择前一个画笔"},
    {"BrushNextItem", TSet::MenuCaption, "Next Brush", "选择后一个画笔"},
    {"BrushLargeItem", TSet::MenuCaption, "Large Size", "增加直径"},
    {"BrushSmallItem", TSet::MenuCaption, "Small Size", "减小直径"},
    {"BrushSizeListItem", TSet::MenuCaption, "Diameter List...", "编辑直径列表(&L)..."},
    {"BrushPropertyItem", TSet::MenuCaption, "Property...", "属性(&P)..."},
    {"PatternItem", TSet::MenuCaption, "Pattern", "图案(&P)"},
    {"PatternAddFileItem", TSet::MenuCaption, "Add (From File)", "从文件添加(&F)..."},
    {"PatternAddDocumentItem", TSet::MenuCaption, "Add (From Canvas)", "添加当前编辑的文件(&C)"},
    {"PatternMoveItem", TSet::MenuCaption, "Move...", "移动(&M)..."},
    {"PatternNameItem", TSet::MenuCaption, "Edit Name...", "重命名(&N)..."},
    {"PatternFolderOpenItem", TSet::MenuCaption, "Open Pattern Folder...", "打开文件夹(&O)..."},
    {"PatternFolderCreateItem", TSet::MenuCaption, "Create Pattern Folder...", "新建文件夹(&C)..."},
    {"PatternDeleteItem", TSet::MenuCaption, "Delete", "删除(&D)..."},
    {"ViewBrushItem", TSet::MenuCaption, "View", "查看(&V)"},
    {"ViewBrushPreviewItem", TSet::MenuCaption, "Show Preview", "显示预览(&P)"},
    {"ViewBrushStringItem", TSet::MenuCaption, "Simplified View", "Simplified View"},
    {"ViewBrushThumbItem", TSet::MenuCaption, "Thumbnail View", "Thumbnail View"},
    {"ViewPatternItem", TSet::MenuCaption, "View", "查看(&H)"},
    {"ViewPatternNormalItem", TSet::MenuCaption, "Normal", "正常(&N)"},
    {"ViewPatternListItem", TSet::MenuCaption, "List", "列表(&L)"},
    {"ViewPatternCatalogueItem", TSet::MenuCaption, "Catalogue", "一览表(&C)"},
    {"ViewPatternPreviewItem", TSet::MenuCaption, "Show Preview", "显示预览(&P)"},
    {"RenameGroupItem", TSet::MenuCaption, "Rename Group...", "重命名组(&R)..."},
    {"DeleteGroupItem", TSet::MenuCaption, "Delete Group", "素材组(&D)"},
    {"UpperGroupItem", TSet::MenuCaption, "Move Group Upper", "上移组(&U)"},
    {"LowerGroupItem", TSet::MenuCaption, "Move Group Lower", "下移组(&L)"},
});

}  // namespace

// The span points at the constant table itself, which has static storage, so it stays valid for
// the whole run and its holder frees nothing. TranslateBrush applies this same table, so a check
// that reads the rows here sees what it sets.
std::span<const TTextRow> BrushRows() { return kBrushRows; }

// The setter is passed on untouched, so a caller can swap what is done with a row, for instance to
// record the text. With SetText, a MenuCaption row works for both kinds of menu object: a QMenu
// gets the text on its own action, a QAction gets it directly.
TApplied TranslateBrush(const TTextSetter& set) {
  TFormBrush* f = FormBrush;
  // The list below dereferences f at once, so this test must stay first. The empty result has set
  // 0 and no missing names, which is also what ApplyTextRows returns for Japanese.
  if (f == nullptr) return {};
  // The strings are the table's names, not always the fields' own: ViewItem is paired with
  // "ViewBrushItem", so that the row with "View" and "查看(&V)" finds it. A new menu row needs an
  // entry both here and in the table.
  NameFields({{f, "FormBrush"},
      {f->BrushItem, "BrushItem"},
      {f->BrushAddItem, "BrushAddItem"},
      {f->BrushAddBitmapItem, "BrushAddBitmapItem"},
      {f->BrushAddScriptItem, "BrushAddScriptItem"},
      {f->BrushAddGroupItem, "BrushAddGroupItem"},
      {f->BrushCopyItem, "BrushCopyItem"},
      {f->BrushDeleteItem, "BrushDeleteItem"},
      {f->BrushExportItem, "BrushExportItem"},
      {f->BrushImportItem, "BrushImportItem"},
      {f->BrushPrevItem, "BrushPrevItem"},
      {f->BrushNextItem, "BrushNextItem"},
      {f->BrushLargeItem, "BrushLargeItem"},
      {f->BrushSmallItem, "BrushSmallItem"},
      {f->BrushSizeListItem, "BrushSizeListItem"},
      {f->BrushPropertyItem, "BrushPropertyItem"},
      {f->PatternItem, "PatternItem"},
      {f->PatternAddFileItem, "PatternAddFileItem"},
      {f->PatternAddDocumentItem, "PatternAddDocumentItem"},
      {f->PatternMoveItem, "PatternMoveItem"},
      {f->PatternNameItem, "PatternNameItem"},
      {f->PatternFolderOpenItem, "PatternFolderOpenItem"},
      {f->PatternFolderCreateItem, "PatternFolderCreateItem"},
      {f->PatternDeleteItem, "PatternDeleteItem"},
      {f->ViewItem, "ViewBrushItem"},
      {f->ViewBrushPreviewItem, "ViewBrushPreviewItem"},
      {f->ViewBrushStringItem, "ViewBrushStringItem"},
      {f->ViewBrushThumbItem, "ViewBrushThumbItem"},
      {f->ViewPatternItem, "ViewPatternItem"},
      {f->ViewPatternNormalItem, "ViewPatternNormalItem"},
      {f->ViewPatternListItem, "ViewPatternListItem"},
      {f->ViewPatternCatalogueItem, "ViewPatternCatalogueItem"},
      {f->ViewPatternPreviewItem, "ViewPatternPreviewItem"},
      {f->RenameGroupItem, "RenameGroupItem"},
      {f->DeleteGroupItem, "DeleteGroupItem"},
      {f->UpperGroupItem, "UpperGroupItem"},
      {f->LowerGroupItem, "LowerGroupItem"}});
  // The language is read at the moment of the call and not kept. For BrushAddItem the row offers
  // "Add..." in English and "添加(&A)..." in Chinese, where Qt takes the & as marking A for the
  // keyboard.
  return TranslateToolWindow(f, kBrushRows, kelm::SLocale(), set);
}

}  // namespace translation
