// The layers window's layer commands: thin shells around the document commands, which record
// their own undo steps, and the few commands that record the step here (mask toggles, layer
// colour, rasterize, halftone). Each reaches the active document afresh and does nothing without
// one.
#include <QComboBox>
#include <QCheckBox>

#include "app/windows/form_color.h"
#include "app/windows/layer/form_layer.h"
#include "app/windows/layer/form_layer_dialogs.h"
#include "app/frame/form_registry.h"
#include "app/windows/layer/layer_command_target.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "app/translation/window_text.h"
#include "dizov/command/layer_commands.h"
#include "dizov/command/select_commands.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "dizov/undo/act.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/base/sys.h"
#include "kelm/ui/layer_list_view.h"

namespace {

// True only while the document's view has a floating object in transform mode; a missing view or a
// missing floating object counts as no transform.
bool LayerCmdTransforming(const TLayerTarget& d) {
  const kelm::CDizovView* view = d.w->ac->View();
  const kelm::CDizovViewFloating* floating = view != nullptr ? view->Floating() : nullptr;
  return floating != nullptr && floating->TransformMode();
}

// Ends a floating layer move; false (the command stops) while a transform is in progress.
bool LayerCmdBegin(const TLayerTarget& d) {
  // The floating move ends before the transform test, so it is ended even when the command then
  // stops.
  MainForm->EndFloatingLayerMove();
  return !LayerCmdTransforming(d);
}

void LayerCmdUndoButtons() {
  if (FormUndo != nullptr) FormUndo->UpdateControl();
}

// Reads the keys as they are at the moment of the call, not as part of an event, so a menu item or
// shortcut picked with Shift or Ctrl down also asks for the new layer to go below.
bool LayerCmdBelowHeld() { return kelm::IsKeydown(kelm::MODIFIER_SHIFT) || kelm::IsKeydown(kelm::MODIFIER_CONTROL); }

kelm::TBpp32 LayerCmdForeColor() { return kelm::AM()->control->Color(); }

}  // namespace

// ---- Adding and removing ----

void TFormLayer::AddLayer(int kind) {
  // The body shared by the AddLayer1 to AddLayerFolder entries. The target test comes first
  // because LayerCmdBegin reaches through the target's window; with no document the || stops
  // before that call.
  TLayerTarget d = LayerTarget();
  if (!d || !LayerCmdBegin(d)) return;
  if (FormDebugLog != nullptr) FormDebugLog->BeginProc();
  kelm::command::EventLayerAdd(d.ev, kind, LayerCmdBelowHeld());
  if (FormDebugLog != nullptr) FormDebugLog->EndProc("EventLayerAdd: ");
  AfterAddLayer();
}

void TFormLayer::AddLayer1() { AddLayer(kelm::LAYER_ADD_1BPP); }
void TFormLayer::AddLayer8() { AddLayer(kelm::LAYER_ADD_8BPP); }
void TFormLayer::AddLayer16() { AddLayer(kelm::LAYER_ADD_16BPP); }
void TFormLayer::AddLayer32() { AddLayer(kelm::LAYER_ADD_32BPP); }
void TFormLayer::AddLayer64() { AddLayer(kelm::LAYER_ADD_64BPP); }
void TFormLayer::AddLayerPen() { AddLayer(kelm::LAYER_ADD_PEN); }
void TFormLayer::AddLayerVector() { AddLayer(kelm::LAYER_ADD_VECTOR); }
void TFormLayer::AddLayerMask() { AddLayer(kelm::LAYER_ADD_MASK); }
void TFormLayer::AddLayerStencil() { AddLayer(kelm::LAYER_ADD_STENCIL); }
void TFormLayer::AddLayerFolder() {
  // Only the setting value 1 picks the normal folder kind; any other value falls back to the plain
  // folder kind.
  AddLayer(kelm::AM()->system->folderAddMode == 1 ? kelm::LAYER_ADD_FOLDER_NORMAL : kelm::LAYER_ADD_FOLDER);
}

// Also the tail of RemoveLayer, so it must stay free of anything that assumes a layer was added.
// The undo window is refreshed last, after the command has recorded its step.
void TFormLayer::AfterAddLayer() {
  MainForm->FormUpdate(0xAA0);
  LayerCmdUndoButtons();
}

namespace {

// The layer-mask commands: the same checks, then the list and controls redrawn.
void LayerCmdMask(TFormLayer* form, void (*command)(kelm::CDizovEventBase*), bool dirty) {
  // The command arrives as a function pointer, so the four entries below differ only in what they
  // run and in dirty. With dirty set, the document's own view is redrawn as well as this window;
  // adding a mask passes false, while removing, applying and enabling one pass true.
  TLayerTarget d = LayerTarget();
  if (!d || !LayerCmdBegin(d)) return;
  command(d.ev);
  form->UpdateView();
  form->UpdateControl();
  if (dirty) d.w->UpdateViewDirty();
}

}  // namespace

void TFormLayer::AddLayerLM() { LayerCmdMask(this, kelm::command::EventLayerAddLM, false); }
void TFormLayer::RemoveLayerLM() { LayerCmdMask(this, kelm::command::EventLayerRemoveLM, true); }
void TFormLayer::ApplyLayerLM() { LayerCmdMask(this, kelm::command::EventLayerApplyLM, true); }
void TFormLayer::EnableLayerLM() { LayerCmdMask(this, kelm::command::EventLayerEnableLM, true); }

// With ask set, the user must confirm before anything is removed; OnDelete passes false and goes
// straight to the command. The three tests run left to right, so a floating move has already ended
// by the time CanRemoveLayer can refuse.
void TFormLayer::RemoveLayer(bool ask) {
  TLayerTarget d = LayerTarget();
  if (!d || !LayerCmdBegin(d) || !d.e->CanRemoveLayer()) return;
  if (ask) {
    std::wstring text = LayerStr(7);
    const kelm::CDizovLayer* layer = d.e->ActiveLayer();
    // The name is added only when a single layer is selected; with several selected, the active
    // layer's name alone would misstate what is about to go.
    if (d.e->SelectedCount() == 1 && layer != nullptr) text += L"\n\n" + layer->Name();
    if (kelm::NDialog::Show(this, text, kelm::NDialog::TYPE_INFORMATION, kelm::NDialog::BUTTON_OK_CANCEL) !=
        kelm::NDialog::RESULT_OK) {
      return;
    }
  }
  kelm::command::EventLayerRemove(d.ev);
  AfterAddLayer();
}

void TFormLayer::OnDelete() { RemoveLayer(false); }

namespace {

// Shared by the commands that change the stack of layers: run the command, refresh the main form
// with the same mask AfterAddLayer uses, then bring the undo window up to date.
void LayerCmdStack(void (*command)(kelm::CDizovEventBase*)) {
  TLayerTarget d = LayerTarget();
  if (!d) return;
  command(d.ev);
  MainForm->FormUpdate(0xAA0);
  LayerCmdUndoButtons();
}

// LayerCmdStack takes a pointer to a void function with one event parameter, and a function
// pointer carries no default arguments and converts no return type. These wrappers supply exactly
// that signature.
void LayerCmdMergeFolder(kelm::CDizovEventBase* ev) { kelm::command::EventLayerMergeFolder(ev); }
void LayerCmdMergeSelected(kelm::CDizovEventBase* ev) { kelm::command::EventLayerMergeSelected(ev); }

}  // namespace

void TFormLayer::OnDuplicate() { LayerCmdStack(kelm::command::EventLayerDuplicate); }
void TFormLayer::OnMergeDown() { LayerCmdStack(kelm::command::EventLayerMergeDown); }
void TFormLayer::OnMergeFolder() { LayerCmdStack(LayerCmdMergeFolder); }
void TFormLayer::OnMergeSelected() { LayerCmdStack(LayerCmdMergeSelected); }
void TFormLayer::CombineFolder() { LayerCmdStack(kelm::command::EventLayerCombineInFolder); }

// ---- Flags ----

namespace {

// A flag toggle of the selected layers; refresh 0 redraws the window's list and controls only.
void LayerCmdToggle(TFormLayer* form, void (*command)(kelm::CDizovEventBase*), int refresh) {
  // A nonzero refresh is handed to the main form as its update mask, which replaces the local
  // redraw. Clipping passes 0x121, the value FlagCommand builds as 0x100 | 0x20 | 0x1; alpha
  // protection and the lock pass 0.
  TLayerTarget d = LayerTarget();
  if (!d) return;
  command(d.ev);
  if (refresh != 0) {
    MainForm->FormUpdate(refresh);
  } else {
    form->UpdateControl();
    form->UpdateView();
  }
  LayerCmdUndoButtons();
}

}  // namespace

void TFormLayer::OnProtectAlpha() { LayerCmdToggle(this, kelm::command::EventLayerProtectAlpha, 0); }
void TFormLayer::OnClipping() { LayerCmdToggle(this, kelm::command::EventLayerClipping, 0x121); }
void TFormLayer::OnLock() { LayerCmdToggle(this, kelm::command::EventLayerLocked, 0); }

void TFormLayer::OnProp() {
  TLayerTarget d = LayerTarget();
  if (!d) return;
  PopupProp(d.e->ActiveIndex());
}

// ---- Mask and stencil ----

namespace {

// Toggles the active layer's masking role of type: starts it, switches the other type to it, or
// ends it. The menu's own rule is applied here too, so a layer that cannot mask (the bottom
// layer, a clipped layer, any kind but 8-bit) is never made one by an action or a shortcut.
void LayerCmdToggleMasking(TFormLayer* form, int type) {
  // Example, starting unmasked: OnMask (type 0) turns masking on with type 0, OnMaskInv (type 1)
  // then keeps it on and switches to type 1, and a second OnMaskInv turns it off.
  TLayerTarget d = LayerTarget();
  if (!d) return;
  const int index = d.e->ActiveIndex();
  kelm::CDizovLayer* layer = d.e->ActiveLayer();
  // Refusal has to come before the undo push, otherwise a layer that cannot mask would leave an
  // undo step with no change behind it.
  if (layer == nullptr || !d.e->CanMaskLayer(index)) return;
  // Pushed before the first setter, because the step stores the properties as they are now; after
  // the setters it would hold the new state and undo would restore nothing.
  d.ev->Undo()->PushUndoLayerProp(index, layer->Prop(), layer->Effect().Prop(), "Mask");
  if (!layer->Masking()) {
    layer->SetMasking(true);
    layer->SetMaskingType(type);
  } else if (layer->MaskingType() != type) {
    layer->SetMaskingType(type);
  } else {
    // The masking type is left as it was. That does no harm, since the branch that starts masking
    // sets the type anew.
    layer->SetMasking(false);
  }
  form->UpdateControl();
  if (kelm::CDizovView* view = d.w->ac->View(); view != nullptr) view->AddDirty();
  d.e->Edit();
  MainForm->FormUpdate(0x120);
  LayerCmdUndoButtons();
}

}  // namespace

void TFormLayer::OnMask() { LayerCmdToggleMasking(this, 0); }
void TFormLayer::OnMaskInv() { LayerCmdToggleMasking(this, 1); }

// ---- Layer colour and foreground colour ----

void TFormLayer::OnFore2Layer() {
  TLayerTarget d = LayerTarget();
  if (!d) return;
  kelm::CDizovLayer* layer = d.e->ActiveLayer();
  if (layer == nullptr) return;
  // The old properties go into the undo step before SetLayerColor overwrites the colour.
  d.ev->Undo()->PushUndoLayerProp(d.e->ActiveIndex(), layer->Prop(), layer->Effect().Prop(), "LayerColor");
  SetLayerColor(layer);
}

// Records no undo step itself, so a caller must push one first, as OnFore2Layer does. It sets the
// colour of the one layer it is given.
void TFormLayer::SetLayerColor(kelm::CDizovLayer* layer) {
  layer->SetColor(LayerCmdForeColor());
  MainForm->FormUpdate(0x221);
  LayerCmdUndoButtons();
}

void TFormLayer::PopupFore2LayerClick() {
  TLayerTarget d = LayerTarget();
  if (!d) return;
  // The popup entry goes through the document command and therefore pushes no step here, unlike
  // OnFore2Layer; the refresh mask is the same 0x221.
  kelm::command::EventLayerApplyForeColor(d.ev);
  MainForm->FormUpdate(0x221);
  LayerCmdUndoButtons();
}

void TFormLayer::OnLayer2Fore() {
  TLayerTarget d = LayerTarget();
  if (!d || d.e->ActiveLayer() == nullptr) return;
  // Only the foreground colour changes, not the document, so no undo step is pushed. The colour
  // window, if there is one, is told afterwards, when the new colour is already in place.
  kelm::AM()->control->SetColor(d.e->ActiveLayer()->Color());
  if (FormColor != nullptr) FormColor->OnSpoit();
}

void TFormLayer::PopupLayer2ForeClick() {
  TLayerTarget d = LayerTarget();
  kelm::CDizovView* view = ActView();
  if (!d || view == nullptr || !List) return;
  // Takes the colour from the list's current row, which need not be the active layer. A list
  // position is not a layer index, so AbsIndex converts it first; a negative position means no row
  // and ends the command.
  const int pos = List->CurrentPos(view);
  const kelm::CDizovLayer* row = pos >= 0 ? d.e->LayerAt(kelm::CDizovViewLayer::AbsIndex(view, pos)) : nullptr;
  if (row == nullptr) return;
  kelm::AM()->control->SetColor(row->Color());
  if (FormColor != nullptr) FormColor->OnSpoit();
}

void TFormLayer::PopupSelectImportClick() { MainForm->DoSelect2(0); }
void TFormLayer::PopupSelectImportAddClick() { MainForm->DoSelect2(1); }

void TFormLayer::SetAA(int aa) {
  TLayerTarget d = LayerTarget();
  kelm::CDizovView* view = ActView();
  // Either a current list row or a remembered popup row is enough to go on. The row only gates the
  // command: the layer changed below is the active one.
  if (!d || view == nullptr || !List || (List->CurrentPos(view) < 0 && PopupRow < 0)) return;
  kelm::CDizovLayer* layer = d.e->ActiveLayer();
  if (layer == nullptr) return;
  layer->SetAA(kelm::TLayerAA(aa));
  // The document window, this window and, where they exist, the object and navigator windows are
  // refreshed through their resize handlers after the setting has changed.
  d.w->FormResize(d.w);
  FormResize(this);
  if (FormObject != nullptr) FormObject->FormResize(FormObject);
  if (FormNavi != nullptr) FormNavi->FormResize(FormNavi);
}

void TFormLayer::AADefineItemClick() { SetAA(kelm::LAYER_AA_OBJECT); }
void TFormLayer::AAOnItemClick() { SetAA(kelm::LAYER_AA_ON); }
void TFormLayer::AAOffItemClick() { SetAA(kelm::LAYER_AA_OFF); }

// ---- Rasterize ----

void TFormLayer::OnRasterize() {
  // Renders the active vector layer or folder into a scratch image, adds a 32-bit layer and copies
  // the pixels over. Any other kind leaves added null, so the command ends with no layer and no
  // undo step.
  TLayerTarget d = LayerTarget();
  if (!d) return;
  kelm::CDizovEngine* e = d.e;
  kelm::CDizovLayer* source = e->ActiveLayer();
  if (source == nullptr) return;
  // Taken before AddLayer32, because the undo step needs the index that was active before the
  // addition as well as the one active after it.
  const int before = e->ActiveIndex();
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  kelm::CImageTile<kelm::CImage32, 128> scratch;
  kelm::CDizovLayer* added = nullptr;
  int index = -1;
  if (source->IsVector()) {
    scratch.Resize(e->Width(), e->Height());
    source->Vector().RenderObjects(source->Width(), source->Height(), &scratch, source->AA());
    added = e->AddLayer32(&index, true, false);
  } else if (source->IsFolder()) {
    e->Raster()->RasterizeLayer(&scratch, source);
    // The new layer is put under the folder's own parent, beside the folder rather than inside it.
    // The parent index is rebuilt after the ID is set, so that it takes in the change.
    const int parent = source->ParentID();
    added = e->AddLayer32(&index, false, false);
    if (added != nullptr) {
      added->SetParentID(parent);
      e->UpdateLayerParentIndex();
    }
  }
  // Ended ahead of the null test, so the wait cursor is released on the early return too.
  kelm::EndWaitCursor(cursor);
  if (added == nullptr) return;
  d.ev->Undo()->PushUndoLayerAdd(e->ActiveIndex(), before, "Layer (Rasterize)");
  // Sized from scratch, not from the document: in the folder case nothing here sizes scratch, so
  // its dimensions after RasterizeLayer are what count. The tile copy below relies on both images
  // having the same tile grid.
  added->img32.Resize(scratch.Width(), scratch.Height());
  for (int r = 0; r < scratch.Rows(); ++r) {
    for (int c = 0; c < scratch.Columns(); ++c) added->img32.CopyTile(c, r, scratch);
  }
  kelm::CDizovAct::LayerEdit(d.w->ac->View(), added);
  e->SetActive();
  MainForm->FormUpdate(0xAA0);
  LayerCmdUndoButtons();
}

// ---- Halftone dialog ----

void TFormLayer::PopupHalftone(int index) {
  // Precondition: index names the active layer. While the dialog is open its preview writes to the
  // active layer, and the undo step below is filed under ActiveIndex, whereas the saved state is
  // read from this layer.
  TLayerTarget d = LayerTarget();
  if (!d) return;
  kelm::CDizovLayer* layer = d.e->LayerAt(index);
  // An index that names no layer opens nothing.
  if (layer == nullptr) return;
  const kelm::THalftoneType type0 = layer->HalftoneType();
  const int line0 = layer->HalftoneLine();
  TFormLayerHalftone* f = FormLayerHalftone;
  // Filling the controls from code does not run the dialog's handlers, since Qt emits clicked and
  // activated only for user actions. The layer is thus untouched until the user does something.
  f->CheckBoxHalftone->setChecked(type0 != kelm::HALFTONE_NONE);
  f->ComboBoxHalftoneLine->setEditText(QString::number(line0));
  f->ComboBoxHalftoneType->setCurrentIndex(TFormLayerHalftone::TypeItem(type0));
  f->ComboBoxHalftoneLine->setEnabled(type0 != kelm::HALFTONE_NONE);
  f->ComboBoxHalftoneType->setEnabled(type0 != kelm::HALFTONE_NONE);
  // Copied before ShowModal because the preview changes the layer while the dialog runs. Reading
  // the properties afterwards would record the previewed values as the state to undo to.
  const kelm::CDizovLayerProp savedProp = layer->Prop();
  const kelm::CDizovLayerEffect::Property savedEffect = layer->Effect().Prop();
  const int result = f->ShowModal();
  bool number = false;
  const int line = f->ComboBoxHalftoneLine->currentText().toInt(&number);
  // Text that is no whole number is treated like Cancel, even after OK: the layer goes back to its
  // earlier halftone.
  if (result == shim::mrOk && number) {
    const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
    d.ev->Undo()->PushUndoLayerProp(d.e->ActiveIndex(), savedProp, savedEffect, "Layer Property (Halftone)");
    const kelm::THalftoneType type = kelm::THalftoneType(f->HalftoneType());
    const bool changed = type != type0 || line != line0;
    if (changed) {
      // The final setting passes true, where the preview and the restore pass false, and is
      // followed by UpdateHalftone.
      layer->SetHalftone(type, line, true);
      layer->UpdateHalftone();
    }
    UpdateControl();
    UpdateView();
    MainForm->FormUpdate(0x2A0);
    LayerCmdUndoButtons();
    d.e->Edit();
    kelm::EndWaitCursor(cursor);
    // A changed setting must leave here, or the restore below would undo it.
    if (changed) return;
  }
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  // Takes back what the preview wrote. If the layer came in with type 1 and 60 lines and the user
  // typed 30 and then cancelled, the preview left 30 on the layer and this call puts 60 back.
  layer->SetHalftone(type0, line0, false);
  if (FormObject != nullptr) FormObject->FormResize(FormObject);
  kelm::EndWaitCursor(cursor);
}
