/*
 * Puts English or Chinese texts on the layer window: its title, labels, flag boxes, button hints,
 * menu items and pop-up items. The wording sits in one constant table whose rows refer to controls
 * by name, and the form holds the controls as fields. TranslateLayer joins the two: it first ties
 * each field to its row name, then has the table applied for the current language through the
 * caller's setter, and last lets the form place its flag boxes. That order is needed, as the rows
 * refer to names and the placing follows the texts. The table can also be read without a form.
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

#include "app/windows/layer/form_layer.h"
#include "dizov/model/message_text.h"

namespace translation {

namespace {

// Not set here: the empty design captions of the 64-bit, 16-bit and pen layer items and of the
// custom layer entries, and the opacity pop-up.
constexpr auto kLayerRows = std::to_array<TTextRow>({
    {"FormLayer", TSet::WindowCaption, "Layer", "图层"},
    {"LabelMode", TSet::Caption, "Blend", "混合模式"},
    {"LabelAlpha", TSet::Caption, "Opacity", "不透明度"},
    {"CheckBoxClipping", TSet::Caption, "Clipping", "剪贴蒙版"},
    {"CheckBoxLock", TSet::Caption, "Lock", "锁定"},
    {"CheckBoxProtect", TSet::Caption, "Lock Alpha", "锁定透明度"},
    {"SpeedButtonAdd1", TSet::Hint, "Add 1 bpp Layer", "添加 1 bpp 图层"},
    {"SpeedButtonAdd8", TSet::Hint, "Add 8 bpp Layer", "添加 8 bpp 图层"},
    {"SpeedButtonAdd32", TSet::Hint, "Add 32 bpp Layer", "添加 32 bpp 图层"},
    {"SpeedButtonAddVector", TSet::Hint, "Add Vector Layer", "添加矢量图层"},
    {"SpeedButtonAddCustom", TSet::Hint, "Add Custom Layer", "添加自定图层"},
    {"SpeedButtonAddFolder", TSet::Hint, "Add Layer Folder", "添加图层组"},
    {"SpeedButtonRemove", TSet::Hint, "Delete Layer", "删除图层"},
    {"LayerItem", TSet::MenuCaption, "Layer", "图层(&L)"},
    {"LayerAdd1Item", TSet::MenuCaption, "Add 1bpp Layer", "添加黑白(1bpp)图层(&M)"},
    {"LayerAdd8Item", TSet::MenuCaption, "Add 8bpp Layer", "添加灰度(8bpp)图层(&G)"},
    {"LayerAdd32Item", TSet::MenuCaption, "Add Color Layer", "添加彩色(32bpp)图层(&T)"},
    {"LayerAddVectorItem", TSet::MenuCaption, "Add Vector Layer", "添加矢量图层(&V)"},
    {"LayerAddFolderItem", TSet::MenuCaption, "Add Folder Layer", "添加图层组(&F)"},
    {"LayerAddMaskItem", TSet::MenuCaption, "Add Mask Layer (8bpp)", "Add Mask Layer (8bpp)(&Q)"},
    {"LayerAddStencilItem", TSet::MenuCaption, "Add Stencil Layer (8bpp)", "Add Stencil Layer (8bpp)(&W)"},
    {"LayerAddCustomItem", TSet::MenuCaption, "Add Custom Layer", "添加自定图层(&A)"},
    {"LayerAddCustomCurrentItem", TSet::MenuCaption, "Save Current Layer's Setting...", "保存当前图层的设置(&A)..."},
    {"LayerAddFileItem", TSet::MenuCaption, "Add From File...", "从文件添加(I)..."},
    {"LayerCopyItem", TSet::MenuCaption, "Duplicate", "复制(&C)"},
    {"LayerRasterItem", TSet::MenuCaption, "Rasterize", "栅格化(&R)..."},
    {"LayerCombineFolderItem", TSet::MenuCaption, "Combine In Folder", "Combine In Folder"},
    {"LayerMaskItem", TSet::MenuCaption, "Mask", "设为下一图层的蒙版(&K)"},
    {"LayerMaskInverseItem", TSet::MenuCaption, "Stencil", "设为下一图层的反向蒙版(&I)"},
    {"LayerPropertyItem", TSet::MenuCaption, "Property...", "属性(&P)..."},
    {"LayerDeleteItem", TSet::MenuCaption, "Delete", "删除(&D)"},
    {"MaskItem", TSet::MenuCaption, "Mask", "Mask"},
    {"LayerAddLMItem", TSet::MenuCaption, "Add Layer Mask", "Add Layer Mask"},
    {"LayerRemoveLMItem", TSet::MenuCaption, "Remove Layer Mask", "Remove Layer Mask"},
    {"LayerApplyLMItem", TSet::MenuCaption, "Apply Layer Mask", "Apply Layer Mask"},
    {"LayerEnableLMItem", TSet::MenuCaption, "Enable Layer Mask", "Enable Layer Mask"},
    {"EditItem", TSet::MenuCaption, "Edit", "编辑(&E)"},
    {"EditMergeItem", TSet::MenuCaption, "Merge Down", "向下合并(&C)"},
    {"EditMergeFolderItem", TSet::MenuCaption, "Merge Folder", "合并组(&G)"},
    {"EditMergeSelectedItem", TSet::MenuCaption, "Merge Selected", "Merge Selected"},
    {"EditStretchItem", TSet::MenuCaption, "Stretch...", "缩放(&Z)..."},
    {"EditRotateItem", TSet::MenuCaption, "Rotate", "旋转图层(&R)"},
    {"EditRotateMirrorItem", TSet::MenuCaption, "Flip Horizontal", "水平翻转(&M)"},
    {"EditRotateUpsideItem", TSet::MenuCaption, "Flip Vertical", "垂直翻转(&U)"},
    {"EditRotateRightItem", TSet::MenuCaption, "Rotate Right", "90 度(顺时针)(&R)"},
    {"EditRotateLeftItem", TSet::MenuCaption, "Rotate Left", "90 度(逆时针)(&L)"},
    {"EditRotate180Item", TSet::MenuCaption, "Rotate 180 deg", "180 度(&1)"},
    {"EditRotateRadItem", TSet::MenuCaption, "Rotate...", "指定旋转角度(&N)..."},
    {"EditMoveItem", TSet::MenuCaption, "Move", "Move(&M)"},
    {"EditMoveOffsetItem", TSet::MenuCaption, "Specify Offset...", "指定移动量..."},
    {"EditMoveTopLeftItem", TSet::MenuCaption, "Align Top Left", "Align Top Left"},
    {"EditMoveTopCenterItem", TSet::MenuCaption, "Align Top Center", "Align Top Center"},
    {"EditMoveTopRightItem", TSet::MenuCaption, "Align Top Right", "Align Top Right"},
    {"EditMoveLeftCenterItem", TSet::MenuCaption, "Align Left Center", "Align Left Center"},
    {"EditMoveCenterItem", TSet::MenuCaption, "Align Center", "Align Center"},
    {"EditMoveRightCenterItem", TSet::MenuCaption, "Align Right Center", "Align Right Center"},
    {"EditMoveBottomLeftItem", TSet::MenuCaption, "Aling Bottom Left", "Aling Bottom Left"},
    {"EditMoveBottomCenterItem", TSet::MenuCaption, "Aling Bottom Center", "Aling Bottom Center"},
    {"EditMoveBottomRightItem", TSet::MenuCaption, "Aling Bottom Right", "Aling Bottom Right"},
    {"EditExpandItem", TSet::MenuCaption, "Expand...", "扩展区域(&E)..."},
    {"EditContractItem", TSet::MenuCaption, "Contract...", "收缩区域(&S)..."},
    {"EditHomogenItem", TSet::MenuCaption, "Homogenization...", "区域均化(&H)..."},
    {"EditFore2LayerItem", TSet::MenuCaption, "ForeColor -> LayerColor", "前景色->图层色"},
    {"EditLayer2ForeItem", TSet::MenuCaption, "LayerColor -> ForeColor", "图层色->前景色"},
    {"EtcDetailViewItem", TSet::MenuCaption, "Detail View", "图层详细信息(&D)"},
    {"ConvertItem", TSet::MenuCaption, "Convert", "转换(&T)"},
    {"Convert1bppItem", TSet::MenuCaption, "To 1bpp Layer...", "转换为 1bpp 图层(&1)..."},
    {"Convert8bppItem", TSet::MenuCaption, "To 8bpp Layer...", "转换为 8bpp 图层(&8)..."},
    {"Convert32bppItem", TSet::MenuCaption, "To Color Layer...", "转换为 32bpp 图层(&3)..."},
    {"ConvertHalftoneItem", TSet::MenuCaption, "Fixing Halftone...", "应用网点(&H)...."},
    {"ConvertAlphaItem", TSet::MenuCaption, "Opaque...", "不透明化(&O)..."},
    {"ConvertBrightItem", TSet::MenuCaption, "Convert to Lineart...", "转换为墨线(&L)..."},
    {"PopupFore2Layer", TSet::MenuCaption, "Fore Color to Layer Color", "前景色->图层色(&L)"},
    {"PopupLayer2Fore", TSet::MenuCaption, "Layer Color to Fore Color", "图层色->前景色(&F)"},
    {"PopupCombineFolder", TSet::MenuCaption, "Combine In Folder", "Combine In Folder"},
    {"PopupMergeSelected", TSet::MenuCaption, "Merge Selected", "Merge Selected"},
    {"PopupSelectImport", TSet::MenuCaption, "Import As Selection", "Import As Selection"},
    {"PopupSelectImportAdd", TSet::MenuCaption, "Import As Selection (Add)", "Import As Selection (Add)"},
});

}  // namespace

// The table has internal linkage, so this is how other source files get at it. The span points to
// a constant with static storage, so it stays valid for the whole run and needs no form to exist.
// Some commands have two rows, one for the window's menu and one for the pop-up, such as
// LayerCombineFolderItem and PopupCombineFolder; a new wording has to go into both.
std::span<const TTextRow> LayerRows() { return kLayerRows; }

// Takes a setter from the caller, unlike the dialog functions, and passes it on without keeping
// it, so it need not outlive the call. A new control needs a row in the table and a pair in the
// list below, with the same name spelt in both. In the Chinese menu texts an ampersand marks the
// mnemonic, as is usual in Qt: 图层(&L) is shown with L as its key. The English texts have none, so
// those menus get no mnemonic from this table.
TApplied TranslateLayer(const TTextSetter& set) {
  // A local copy of the global pointer, so that the test, the naming, the texts and the placing
  // all work on the same form.
  TFormLayer* f = FormLayer;
  // The layer window may not exist yet. The test has to come before the list below, which reads
  // dozens of fields through this pointer. In that case the report is an empty one, the setter is
  // not called and no text is kept for later, so the function must run again once the form exists.
  if (f == nullptr) return {};
  // Row names and field names mostly agree, but four menus differ: LayerMenu, MaskMenu, EditMenu
  // and ConvertMenu go by LayerItem, MaskItem, EditItem and ConvertItem. The form itself is listed
  // too, because the title row refers to it. The nine align items come from an array in reading
  // order, so the index is 3 * row + column: right centre is 3 * 1 + 2 = 5 and bottom right is 3 *
  // 2 + 2 = 8. Reordering that array in the form means changing these pairs, or an item would
  // carry the text of another direction.
  NameFields({{f, "FormLayer"},
      {f->LabelMode, "LabelMode"},
      {f->LabelAlpha, "LabelAlpha"},
      {f->CheckBoxClipping, "CheckBoxClipping"},
      {f->CheckBoxLock, "CheckBoxLock"},
      {f->CheckBoxProtect, "CheckBoxProtect"},
      {f->SpeedButtonAdd1, "SpeedButtonAdd1"},
      {f->SpeedButtonAdd8, "SpeedButtonAdd8"},
      {f->SpeedButtonAdd32, "SpeedButtonAdd32"},
      {f->SpeedButtonAddVector, "SpeedButtonAddVector"},
      {f->SpeedButtonAddCustom, "SpeedButtonAddCustom"},
      {f->SpeedButtonAddFolder, "SpeedButtonAddFolder"},
      {f->SpeedButtonRemove, "SpeedButtonRemove"},
      {f->LayerMenu, "LayerItem"},
      {f->LayerAdd1Item, "LayerAdd1Item"},
      {f->LayerAdd8Item, "LayerAdd8Item"},
      {f->LayerAdd32Item, "LayerAdd32Item"},
      {f->LayerAddVectorItem, "LayerAddVectorItem"},
      {f->LayerAddFolderItem, "LayerAddFolderItem"},
      {f->LayerAddMaskItem, "LayerAddMaskItem"},
      {f->LayerAddStencilItem, "LayerAddStencilItem"},
      {f->LayerAddCustomItem, "LayerAddCustomItem"},
      {f->LayerAddCustomCurrentItem, "LayerAddCustomCurrentItem"},
      {f->LayerAddFileItem, "LayerAddFileItem"},
      {f->LayerCopyItem, "LayerCopyItem"},
      {f->LayerRasterItem, "LayerRasterItem"},
      {f->LayerCombineFolderItem, "LayerCombineFolderItem"},
      {f->LayerMaskItem, "LayerMaskItem"},
      {f->LayerMaskInverseItem, "LayerMaskInverseItem"},
      {f->LayerPropertyItem, "LayerPropertyItem"},
      {f->LayerDeleteItem, "LayerDeleteItem"},
      {f->MaskMenu, "MaskItem"},
      {f->LayerAddLMItem, "LayerAddLMItem"},
      {f->LayerRemoveLMItem, "LayerRemoveLMItem"},
      {f->LayerApplyLMItem, "LayerApplyLMItem"},
      {f->LayerEnableLMItem, "LayerEnableLMItem"},
      {f->EditMenu, "EditItem"},
      {f->EditMergeItem, "EditMergeItem"},
      {f->EditMergeFolderItem, "EditMergeFolderItem"},
      {f->EditMergeSelectedItem, "EditMergeSelectedItem"},
      {f->EditStretchItem, "EditStretchItem"},
      {f->EditRotateItem, "EditRotateItem"},
      {f->EditRotateMirrorItem, "EditRotateMirrorItem"},
      {f->EditRotateUpsideItem, "EditRotateUpsideItem"},
      {f->EditRotateRightItem, "EditRotateRightItem"},
      {f->EditRotateLeftItem, "EditRotateLeftItem"},
      {f->EditRotate180Item, "EditRotate180Item"},
      {f->EditRotateRadItem, "EditRotateRadItem"},
      {f->EditMoveItem, "EditMoveItem"},
      {f->EditMoveOffsetItem, "EditMoveOffsetItem"},
      {f->EditMoveAlignItems[0], "EditMoveTopLeftItem"},
      {f->EditMoveAlignItems[1], "EditMoveTopCenterItem"},
      {f->EditMoveAlignItems[2], "EditMoveTopRightItem"},
      {f->EditMoveAlignItems[3], "EditMoveLeftCenterItem"},
      {f->EditMoveAlignItems[4], "EditMoveCenterItem"},
      {f->EditMoveAlignItems[5], "EditMoveRightCenterItem"},
      {f->EditMoveAlignItems[6], "EditMoveBottomLeftItem"},
      {f->EditMoveAlignItems[7], "EditMoveBottomCenterItem"},
      {f->EditMoveAlignItems[8], "EditMoveBottomRightItem"},
      {f->EditExpandItem, "EditExpandItem"},
      {f->EditContractItem, "EditContractItem"},
      {f->EditHomogenItem, "EditHomogenItem"},
      {f->EditFore2LayerItem, "EditFore2LayerItem"},
      {f->EditLayer2ForeItem, "EditLayer2ForeItem"},
      {f->EtcDetailViewItem, "EtcDetailViewItem"},
      {f->ConvertMenu, "ConvertItem"},
      {f->Convert1bppItem, "Convert1bppItem"},
      {f->Convert8bppItem, "Convert8bppItem"},
      {f->Convert32bppItem, "Convert32bppItem"},
      {f->ConvertHalftoneItem, "ConvertHalftoneItem"},
      {f->ConvertAlphaItem, "ConvertAlphaItem"},
      {f->ConvertBrightItem, "ConvertBrightItem"},
      {f->PopupFore2Layer, "PopupFore2Layer"},
      {f->PopupLayer2Fore, "PopupLayer2Fore"},
      {f->PopupCombineFolder, "PopupCombineFolder"},
      {f->PopupMergeSelected, "PopupMergeSelected"},
      {f->PopupSelectImport, "PopupSelectImport"},
      {f->PopupSelectImportAdd, "PopupSelectImportAdd"}});
  // Runs after the naming, since the rows know controls just by name. The language is read at this
  // moment, so a later call picks up a change of language. The report is held in a local because
  // one more step has to follow before it can be returned.
  const TApplied applied = TranslateToolWindow(f, kLayerRows, kelm::SLocale(), set);
  // Comes after the texts because captions differ in length between the languages, for example
  // Clipping and 剪贴蒙版; placed earlier, the boxes would be laid out for the old captions. It does
  // not depend on the report, so it also runs when no text was set, as in Japanese.
  f->PlaceFlagBoxes();
  // Tells what the table set; the placing of the boxes has no part in it.
  return applied;
}

}  // namespace translation
