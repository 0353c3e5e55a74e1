// The layers window's Layer, Mask, Edit and Convert menus, the wiring of its buttons and popup
// items to the layer commands, and the rules that enable, check and hide the items each time a
// menu opens.
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include "app/windows/layer/form_layer.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/command/layer_commands.h"
#include "dizov/command/layer_flip.h"
#include "dizov/command/layer_move.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/event.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"
#include "kelm/ui/layer_list_view.h"

namespace {

QAction* LayerMenuItem(QMenu* menu, const char* caption, TFormLayer* form, void (TFormLayer::*command)()) {
  QAction* item = menu->addAction(QString::fromUtf8(caption));
  if (command != nullptr) QObject::connect(item, &QAction::triggered, form, [form, command] { (form->*command)(); });
  return item;
}

// The document the menus judge: none without an active window or while its editing is disabled.
TMDIChild* LayerMenuDocument() {
  TMDIChild* w = MainForm != nullptr ? MainForm->AC() : nullptr;
  if (w == nullptr || w->ac == nullptr || w->EditDisabled()) return nullptr;
  return w;
}

}  // namespace

void TFormLayer::BuildMenus() {
  LayerMenu = new QMenu(QStringLiteral("&Layer"), this);
  QMenu* m = LayerMenu;
  LayerAdd1Item = LayerMenuItem(m, "Add 1bpp Layer", this, &TFormLayer::AddLayer1);
  LayerAdd8Item = LayerMenuItem(m, "Add 8bpp Layer", this, &TFormLayer::AddLayer8);
  LayerAdd32Item = LayerMenuItem(m, "Add Color Layer", this, &TFormLayer::AddLayer32);
  LayerAddVectorItem = LayerMenuItem(m, "Add Vector Layer", this, &TFormLayer::AddLayerVector);
  LayerAddFolderItem = LayerMenuItem(m, "Add Folder Layer", this, &TFormLayer::AddLayerFolder);
  LayerAdd64Item = LayerMenuItem(m, "Add 64bpp Layer", this, &TFormLayer::AddLayer64);
  LayerAdd16Item = LayerMenuItem(m, "Add 16bpp Layer", this, &TFormLayer::AddLayer16);
  LayerAddPenItem = LayerMenuItem(m, "Add Pen Layer", this, &TFormLayer::AddLayerPen);
  m->addSeparator();
  LayerAddMaskItem = LayerMenuItem(m, "Add Mask Layer (8bpp)", this, &TFormLayer::AddLayerMask);
  LayerAddStencilItem = LayerMenuItem(m, "Add Stencil Layer (8bpp)", this, &TFormLayer::AddLayerStencil);
  m->addSeparator();
  QMenu* custom = m->addMenu(QStringLiteral("Add Custom Layer"));
  LayerAddCustomItem = custom->menuAction();
  for (int i = 0; i < 8; ++i) {
    LayerAddCustomItems[size_t(i)] = custom->addAction(QString());
    QObject::connect(LayerAddCustomItems[size_t(i)], &QAction::triggered, this, [this, i] { AddCustomLayer(i); });
  }
  custom->addSeparator();
  LayerAddCustomCurrentItem =
      LayerMenuItem(custom, "Save Current Layer's Setting...", this, &TFormLayer::LayerAddCustomCurrentItemClick);
  LayerAddFileItem = LayerMenuItem(m, "Add From File...", this, &TFormLayer::LayerAddFileItemClick);
  m->addSeparator();
  LayerCopyItem = LayerMenuItem(m, "Duplicate", this, &TFormLayer::OnDuplicate);
  LayerRasterItem = LayerMenuItem(m, "Rasterize", this, &TFormLayer::OnRasterize);
  LayerCombineFolderItem = LayerMenuItem(m, "Combine In Folder", this, &TFormLayer::CombineFolder);
  m->addSeparator();
  LayerMaskItem = LayerMenuItem(m, "Mask", this, &TFormLayer::OnMask);
  LayerMaskInverseItem = LayerMenuItem(m, "Stencil", this, &TFormLayer::OnMaskInv);
  LayerMaskItem->setCheckable(true);
  LayerMaskInverseItem->setCheckable(true);
  m->addSeparator();
  LayerPropertyItem = LayerMenuItem(m, "Property...", this, &TFormLayer::OnProp);
  m->addSeparator();
  LayerDeleteItem = LayerMenuItem(m, "Delete", this, &TFormLayer::OnDelete);
  QObject::connect(LayerMenu, &QMenu::aboutToShow, this, [this] { LayerItemClick(); });

  MaskMenu = new QMenu(QStringLiteral("&Mask"), this);
  LayerAddLMItem = LayerMenuItem(MaskMenu, "Add Layer Mask", this, &TFormLayer::AddLayerLM);
  MaskMenu->addSeparator();
  LayerRemoveLMItem = LayerMenuItem(MaskMenu, "Remove Layer Mask", this, &TFormLayer::RemoveLayerLM);
  LayerApplyLMItem = LayerMenuItem(MaskMenu, "Apply Layer Mask", this, &TFormLayer::ApplyLayerLM);
  MaskMenu->addSeparator();
  LayerEnableLMItem = LayerMenuItem(MaskMenu, "Enable Layer Mask", this, &TFormLayer::EnableLayerLM);
  LayerEnableLMItem->setCheckable(true);
  QObject::connect(MaskMenu, &QMenu::aboutToShow, this, [this] { MaskItemClick(); });

  EditMenu = new QMenu(QStringLiteral("&Edit"), this);
  m = EditMenu;
  EditMergeItem = LayerMenuItem(m, "Merge Down", this, &TFormLayer::OnMergeDown);
  EditMergeFolderItem = LayerMenuItem(m, "Merge Folder", this, &TFormLayer::OnMergeFolder);
  EditMergeSelectedItem = LayerMenuItem(m, "Merge Selected", this, &TFormLayer::OnMergeSelected);
  m->addSeparator();
  EditStretchItem = LayerMenuItem(m, "Stretch...", this, &TFormLayer::EditStretchItemClick);
  QMenu* rotate = m->addMenu(QStringLiteral("Rotate"));
  EditRotateItem = rotate->menuAction();
  EditRotateMirrorItem = LayerMenuItem(rotate, "Flip Horizontal", this, &TFormLayer::EditRotateMirrorItemClick);
  EditRotateUpsideItem = LayerMenuItem(rotate, "Flip Vertical", this, &TFormLayer::EditRotateUpsideItemClick);
  rotate->addSeparator();
  EditRotateRightItem = LayerMenuItem(rotate, "Rotate Right", this, nullptr);
  EditRotateLeftItem = LayerMenuItem(rotate, "Rotate Left", this, nullptr);
  EditRotate180Item = LayerMenuItem(rotate, "Rotate 180 deg", this, nullptr);
  QAction* turns[3] = {EditRotateRightItem, EditRotateLeftItem, EditRotate180Item};
  for (int i = 0; i < 3; ++i) QObject::connect(turns[i], &QAction::triggered, this, [this, i] { EditRotateItemClick(i); });
  rotate->addSeparator();
  EditRotateRadItem = LayerMenuItem(rotate, "Rotate...", this, &TFormLayer::EditRotateRadItemClick);
  QMenu* move = m->addMenu(QStringLiteral("Move"));
  EditMoveItem = move->menuAction();
  EditMoveOffsetItem = LayerMenuItem(move, "Specify Offset...", this, &TFormLayer::EditMoveOffsetItemClick);
  const char* aligns[9] = {"Align Top Left",     "Align Top Center", "Align Top Right",
                           "Align Left Center",  "Align Center",     "Align Right Center",
                           "Aling Bottom Left", "Aling Bottom Center", "Aling Bottom Right"};
  for (int i = 0; i < 9; ++i) {
    if (i % 3 == 0) move->addSeparator();
    EditMoveAlignItems[size_t(i)] = LayerMenuItem(move, aligns[i], this, nullptr);
    QObject::connect(EditMoveAlignItems[size_t(i)], &QAction::triggered, this, [this, i] { MoveAlign(i); });
  }
  m->addSeparator();
  EditExpandItem = LayerMenuItem(m, "Expand...", this, &TFormLayer::EditExpandItemClick);
  EditContractItem = LayerMenuItem(m, "Contract...", this, &TFormLayer::EditContractItemClick);
  EditHomogenItem = LayerMenuItem(m, "Homogenization...", this, &TFormLayer::EditHomogenItemClick);
  m->addSeparator();
  EditFore2LayerItem = LayerMenuItem(m, "ForeColor -> LayerColor", this, &TFormLayer::OnFore2Layer);
  EditLayer2ForeItem = LayerMenuItem(m, "LayerColor -> ForeColor", this, &TFormLayer::OnLayer2Fore);
  m->addSeparator();
  EtcDetailViewItem = m->addAction(QStringLiteral("Detail View"));
  EtcDetailViewItem->setCheckable(true);
  QObject::connect(EtcDetailViewItem, &QAction::triggered, this, [this] {
    if (!List) return;
    List->SetDetailView(!List->DetailView());
    FormResize(this);
    UpdateView();
  });
  QObject::connect(EditMenu, &QMenu::aboutToShow, this, [this] { EditItemClick(); });

  ConvertMenu = new QMenu(QStringLiteral("&Convert"), this);
  m = ConvertMenu;
  Convert1bppItem = LayerMenuItem(m, "To 1bpp Layer...", this, &TFormLayer::Convert1bppItemClick);
  Convert8bppItem = LayerMenuItem(m, "To 8bpp Layer...", this, &TFormLayer::Convert8bppItemClick);
  Convert32bppItem = LayerMenuItem(m, "To Color Layer...", this, &TFormLayer::Convert32bppItemClick);
  m->addSeparator();
  ConvertHalftoneItem = LayerMenuItem(m, "Fixing Halftone...", this, &TFormLayer::ConvertHalftoneItemClick);
  m->addSeparator();
  ConvertAlphaItem = LayerMenuItem(m, "Opaque...", this, &TFormLayer::ConvertAlphaItemClick);
  ConvertBrightItem = LayerMenuItem(m, "Convert to Lineart...", this, &TFormLayer::ConvertBrightItemClick);
  QObject::connect(ConvertMenu, &QMenu::aboutToShow, this, [this] { ConvertItemClick(); });
  MainMenu = new QMenuBar(this);
  MainMenu->setNativeMenuBar(false);
  for (QMenu* menu : {LayerMenu, MaskMenu, EditMenu, ConvertMenu}) MainMenu->addMenu(menu);

  PopupMenuCustom = new QMenu(this);
  for (int i = 0; i < 8; ++i) {
    CustomItems[size_t(i)] = PopupMenuCustom->addAction(QString());
    QObject::connect(CustomItems[size_t(i)], &QAction::triggered, this, [this, i] { AddCustomLayer(i); });
  }

  // The window's buttons and the popup's items.
  QObject::connect(SpeedButtonAdd1, &QToolButton::clicked, this, [this] { AddLayer(kelm::LAYER_ADD_1BPP); });
  QObject::connect(SpeedButtonAdd8, &QToolButton::clicked, this, [this] { AddLayer(kelm::LAYER_ADD_8BPP); });
  QObject::connect(SpeedButtonAdd32, &QToolButton::clicked, this, [this] { AddLayer(kelm::LAYER_ADD_32BPP); });
  QObject::connect(SpeedButtonAddVector, &QToolButton::clicked, this, [this] { AddLayer(kelm::LAYER_ADD_VECTOR); });
  QObject::connect(SpeedButtonAddFolder, &QToolButton::clicked, this, [this] { AddLayerFolder(); });
  QObject::connect(SpeedButtonAddCustom, &QToolButton::clicked, this, [this] { SpeedButtonAddCustomClick(); });
  QObject::connect(SpeedButtonRemove, &QToolButton::clicked, this, [this] { RemoveLayer(false); });
  QObject::connect(PopupFore2Layer, &QAction::triggered, this, [this] { PopupFore2LayerClick(); });
  QObject::connect(PopupLayer2Fore, &QAction::triggered, this, [this] { PopupLayer2ForeClick(); });
  QObject::connect(PopupMergeSelected, &QAction::triggered, this, [this] { OnMergeSelected(); });
  QObject::connect(PopupSelectImport, &QAction::triggered, this, [this] { PopupSelectImportClick(); });
  QObject::connect(PopupSelectImportAdd, &QAction::triggered, this, [this] { PopupSelectImportAddClick(); });
}

void TFormLayer::LayerItemClick() {
  if (MainForm != nullptr) MainForm->EndFloatingLayerMove();
  for (QAction* a : {LayerAdd1Item, LayerAdd8Item, LayerAdd32Item, LayerRemoveLMItem, LayerApplyLMItem,
                     LayerEnableLMItem, LayerAddVectorItem, LayerAddFolderItem, LayerAddMaskItem,
                     LayerAddStencilItem, LayerAddCustomItem, LayerAddFileItem, LayerCopyItem, LayerDeleteItem,
                     LayerMaskItem, LayerMaskInverseItem, LayerPropertyItem, LayerRasterItem,
                     LayerCombineFolderItem}) {
    a->setEnabled(false);
  }
  for (QAction* a : {LayerAdd64Item, LayerAdd16Item, LayerAddPenItem}) a->setVisible(false);
  LayerMaskItem->setChecked(false);
  LayerMaskInverseItem->setChecked(false);
  TMDIChild* w = LayerMenuDocument();
  if (w == nullptr) return;
  kelm::CDizovEngine* e = w->ac->Core();
  const kelm::CDizovLayer* layer = e->ActiveLayer();
  const bool unlocked = layer == nullptr || !layer->Locked();
  const bool canAdd = kelm::command::CanEventLayerAdd(w->ac->Event());
  for (QAction* a : {LayerAdd1Item, LayerAdd8Item, LayerAdd32Item, LayerAddVectorItem, LayerAddFolderItem,
                     LayerAddMaskItem, LayerAddStencilItem, LayerAddFileItem, LayerAddCustomItem,
                     LayerCombineFolderItem}) {
    a->setEnabled(canAdd);
  }
  LayerCopyItem->setEnabled(e->CanDuplicateLayer());
  SetCustomCaptions(LayerAddCustomItems);
  LayerDeleteItem->setEnabled(e->CanRemoveLayer() && unlocked);
  LayerPropertyItem->setEnabled(unlocked);
  LayerRasterItem->setEnabled(e->CanRasterLayer());
  const bool mask = e->CanMaskLayer(e->LayerNum() > 0 ? e->ActiveIndex() : -1);
  LayerMaskItem->setEnabled(mask);
  LayerMaskInverseItem->setEnabled(mask);
  if (mask && layer != nullptr && layer->Masking()) {
    LayerMaskItem->setChecked(layer->MaskingType() == 0);
    LayerMaskInverseItem->setChecked(layer->MaskingType() == 1);
  }
}

void TFormLayer::MaskItemClick() {
  for (QAction* a : {LayerAddLMItem, LayerRemoveLMItem, LayerApplyLMItem, LayerEnableLMItem}) a->setEnabled(false);
  TMDIChild* w = LayerMenuDocument();
  if (w == nullptr) return;
  kelm::CDizovEvent* ev = w->ac->Event();
  LayerAddLMItem->setEnabled(kelm::command::CanEventLayerAddLM(ev));
  LayerRemoveLMItem->setEnabled(kelm::command::CanEventLayerRemoveLM(ev));
  LayerApplyLMItem->setEnabled(kelm::command::CanEventLayerApplyLM(ev));
  LayerEnableLMItem->setEnabled(kelm::command::CanEventLayerEnableLM(ev));
  const kelm::CDizovLayer* layer = w->ac->Core()->ActiveLayer();
  LayerEnableLMItem->setChecked(layer != nullptr && layer->MergeMask());
}

void TFormLayer::EditItemClick() {
  if (MainForm != nullptr) MainForm->EndFloatingLayerMove();
  for (QAction* a : {EditMergeItem, EditMergeFolderItem, EditMergeSelectedItem, EditRotateItem, EditMoveItem,
                     EditStretchItem, EditExpandItem, EditContractItem, EditHomogenItem, EditFore2LayerItem,
                     EditLayer2ForeItem}) {
    a->setEnabled(false);
  }
  EtcDetailViewItem->setChecked(List && List->DetailView());
  TMDIChild* w = LayerMenuDocument();
  if (w == nullptr) return;
  kelm::CDizovEngine* e = w->ac->Core();
  const kelm::CDizovView* view = w->ac->View();
  const kelm::CDizovViewFloating* floating = view != nullptr ? view->Floating() : nullptr;
  const kelm::CDizovLayer* layer = e->ActiveLayer();
  if ((floating != nullptr && floating->TransformMode()) || layer == nullptr || layer->Locked()) return;
  const kelm::CDizovSelect* select = e->CurrentSelect();
  const bool sel = select != nullptr && kelm::HasAllocatedTile(select->mask);
  const bool grey = layer->Is1Bpp() || layer->Is8Bpp();
  if (e->SelectedCount() >= 2) {
    EditMoveItem->setEnabled(true);
  } else {
    EditMergeItem->setEnabled(e->CanMergeDownLayer());
    EditMergeFolderItem->setEnabled(e->CanMergeFolder());
    EditStretchItem->setEnabled(!sel && !layer->IsFolder());
    EditRotateItem->setEnabled(true);
    EditMoveItem->setEnabled(true);
    for (QAction* a : {EditExpandItem, EditContractItem, EditFore2LayerItem, EditLayer2ForeItem}) a->setEnabled(grey);
    EditHomogenItem->setEnabled(layer->Is8Bpp());
  }
  kelm::CDizovEvent* ev = w->ac->Event();
  EditMergeSelectedItem->setEnabled(e->CanMergeSelected());
  const bool flip = kelm::command::CanEventLayerFlip(ev);
  EditRotateMirrorItem->setEnabled(flip);
  EditRotateUpsideItem->setEnabled(flip);
  const bool turn = !sel && layer->TypeBitmap();
  for (QAction* a : {EditRotateRadItem, EditRotateRightItem, EditRotateLeftItem, EditRotate180Item}) a->setEnabled(turn);
  const bool align = kelm::command::CanLayerMoveAlign(ev);
  for (QAction* a : EditMoveAlignItems) a->setEnabled(align);
}

void TFormLayer::ConvertItemClick() {
  if (MainForm != nullptr) MainForm->EndFloatingLayerMove();
  for (QAction* a : {Convert1bppItem, Convert8bppItem, Convert32bppItem, ConvertHalftoneItem, ConvertAlphaItem,
                     ConvertBrightItem}) {
    a->setEnabled(false);
  }
  TMDIChild* w = LayerMenuDocument();
  if (w == nullptr) return;
  kelm::CDizovEngine* e = w->ac->Core();
  Convert1bppItem->setEnabled(!e->SelectedIndexConvert(1).empty());
  Convert8bppItem->setEnabled(!e->SelectedIndexConvert(8).empty());
  Convert32bppItem->setEnabled(!e->SelectedIndexConvert(32).empty());
  const kelm::CDizovLayer* layer = e->ActiveLayer();
  if (e->SelectedCount() != 1 || layer == nullptr || layer->Locked()) return;
  ConvertHalftoneItem->setEnabled(layer->Is8Bpp() && layer->HalftoneType() != kelm::HALFTONE_NONE);
  // The engine's opaque and line-art conversions change 32-bit layers only: offering them for a
  // 64-bit layer would record a step that changes nothing.
  ConvertAlphaItem->setEnabled(layer->Is32Bpp());
  ConvertBrightItem->setEnabled(layer->Is32Bpp());
}
