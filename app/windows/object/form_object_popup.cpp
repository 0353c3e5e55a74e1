// The object window's property pop-up: a raster layer's information rows open their editors,
// an object opens the editor of its kind. The editors preview on the object itself; on OK the
// state from before the dialog goes into one undo step, on Cancel it is put back.
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "app/dialogs/dither_win.h"
#include "app/dialogs/filter_level_win.h"
#include "app/windows/layer/form_layer.h"
#include "app/windows/form_navi.h"
#include "app/windows/object/form_object.h"
#include "app/windows/object/form_object3d.h"
#include "app/windows/object/form_object_comic.h"
#include "app/windows/object/form_object_img.h"
#include "app/windows/object/form_object_property.h"
#include "app/windows/object/form_object_text.h"
#include "app/windows/form_undo.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/event.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/model/vector_object.h"
#include "dizov/undo/act.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/sys.h"
#include "kelm/ui/object_view.h"
#include "kelm/win/font_list.h"

namespace {

// The full refresh after a committed edit.
void PopupRefresh(TMDIChild* w, TFormObject* form) {
  w->UpdateViewDirty();
  if (FormNavi != nullptr) FormNavi->FormResize(form);
  if (FormLayer != nullptr) FormLayer->UpdateView();
  if (FormUndo != nullptr) FormUndo->UpdateControl();
  form->FormResize(form);
}

// A preview taken back: the layer redrawn from the restored object.
void PopupShowRestored(TMDIChild* w, kelm::CDizovLayer* layer, TFormObject* form) {
  // The canvas is drawn from the layer's buffer, which still shows the last preview after the
  // properties are put back. It is therefore rebuilt first, and only then is the view marked dirty
  // and the document window refreshed.
  layer->UpdateVectorBuffer();
  if (kelm::CDizovView* view = w->ac->View()) view->AddDirty();
  w->FormResize(form);
}

void PopupLocked(TFormObject* form) {
  kelm::NDialog::Show(form, kelm::S(kelm::TDizovString(75)), kelm::NDialog::TYPE_WARNING, kelm::NDialog::BUTTON_OK);
}

}  // namespace

// Works in two stages. The pointer's row picks an editor for a raster layer, then a vector layer
// goes on to the object at index. The active layer is looked up anew on each call, and without a
// document or a layer nothing happens.
void TFormObject::PopupProp(int index) {
  TMDIChild* w = MainForm != nullptr ? MainForm->AC() : nullptr;
  if (w == nullptr || w->ac == nullptr) return;
  kelm::CDizovEngine* e = w->ac->Core();
  kelm::CDizovLayer* layer = e->ActiveLayer();
  if (layer == nullptr) return;
  // A locked raster layer is refused before its rows are looked at. A locked vector layer is
  // refused further down, once an index is known, so a call with index -1 on it ends without a
  // message.
  if (!layer->IsVector() && layer->Locked()) {
    PopupLocked(this);
    return;
  }
  // Raster rows: the dither settings of a 1-bit layer, the level correction of a histogram row,
  // the halftone settings of an 8-bit layer's second row.
  const int rowHeight = kelm::CDizov::MagInt(70);
  // With a row height of 70, y = 75 gives row 1. The test for y >= 0 is needed because integer
  // division rounds toward zero: -1 / 70 would be 0 and open the editor of the first row.
  const int y = View ? View->PointerY() : -1;
  const int row = y >= 0 ? y / rowHeight : -1;
  const kelm::TLayerType kind = layer->Type();
  if (kind == kelm::LAYER_1BPP && row == 0) {
    if (DitherPropertyPopup(e)) UpdateView();
  } else if ((kind == kelm::LAYER_32BPP && (row == 0 || row == 1)) || (kind == kelm::LAYER_8BPP && row == 0)) {
    FilterLevelExecute(row);
    if (FormUndo != nullptr) FormUndo->UpdateControl();
  } else if (kind == kelm::LAYER_8BPP && row == 1) {
    if (FormLayer != nullptr) FormLayer->PopupHalftone(e->ActiveIndex());
    if (FormUndo != nullptr) FormUndo->UpdateControl();
  }
  // The raster branches end here. From this point on the layer is a vector layer and index names
  // one of its objects.
  if (index == -1 || !layer->IsVector()) return;
  if (layer->Locked()) {
    PopupLocked(this);
    return;
  }
  kelm::CDizovLayerVector& objects = layer->Vector();
  kelm::CDizovVector* object = objects.Object(index);
  if (object == nullptr) return;
  // More than one selected object changes two things: the view is not moved to the object, and a
  // text edit restyles the whole selection instead of loading one text.
  int selected = 0;
  for (int i = 0; i < objects.Num(); ++i) selected += objects.Selected(i) ? 1 : 0;
  const bool several = selected > 1;
  kelm::CDizovView* view = w->ac->View();
  // A single object whose centre lies outside the window is scrolled into view first, so that the
  // preview can be seen. The centre is in image coordinates and is converted to client coordinates
  // for the test; x equal to the width already counts as outside.
  if (!several && view != nullptr && view->View() != nullptr) {
    const kelm::NRECT r = object->RegionRect();
    const int cx = r.x + r.width / 2, cy = r.y + r.height / 2;
    double x = 0, yy = 0;
    view->ImageToClient(cx, cy, &x, &yy);
    if (x < 0 || x >= view->View()->Width() || yy < 0 || yy >= view->View()->Height()) {
      const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
      view->SetViewCenter(cx, cy);
      w->FormResize(this);
      kelm::EndWaitCursor(cursor);
    }
  }
  kelm::CDizovUndo* undo = w->ac->Event()->Undo();
  const int layerIndex = e->ActiveIndex();
  switch (object->prop.type) {
    case kelm::VECTOR_TEXT: PopupText(w, layer, object, index, several); break;
    case kelm::VECTOR_COMIC: {
      TFormObjectComic* f = FormObjectComic;
      f->GetStyle(object);
      const kelm::CDizovVectorProp saved = object->prop;
      f->EditName->setText(QString::fromStdWString(object->prop.name));
      if (f->Run() == shim::mrOk) {
        undo->PushUndoVector(*object, layerIndex, index, "Comic Template");
        object->prop.name = f->EditName->text().toStdWString();
        f->SetStyle(object->prop);
        object->ResizeThumb();
        object->UpdateThumb();
        e->Edit();
        layer->OnUpdate();
        PopupRefresh(w, this);
      } else {
        // Cancel puts back the whole property record, name included, from the copy taken before
        // the dialog ran.
        object->prop = saved;
        w->FormResize(this);
      }
      break;
    }
    case kelm::VECTOR_3D: {
      TFormObject3D* f = FormObject3D;
      f->GetStyle(object);
      // The 3D dialog keeps the backups itself. The object list may be null, so it is copied only
      // when present, and the Cancel branch tests the same condition before copying it back.
      if (object->objects != nullptr) f->BackupObjects.Copy(object->objects);
      f->BackupScene.Copy(&object->scene);
      if (f->ShowModal() == shim::mrOk) {
        const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
        undo->PushUndoVector(*object, layerIndex, index, "Vector(3D)");
        f->SetStyle(object);
        kelm::CDizovAct::AfterEdit3D(e);
        PopupRefresh(w, this);
        kelm::EndWaitCursor(cursor);
      } else {
        object->scene.Copy(&f->BackupScene);
        if (object->objects != nullptr) object->objects->Copy(&f->BackupObjects);
        w->FormResize(this);
      }
      break;
    }
    case kelm::VECTOR_IMAGE: {
      TFormObjectImg* f = FormObjectImg;
      f->GetStyle(object);
      // Taken before the dialog runs, because mouse releases in it write straight into
      // object->prop. Both results below start from this copy.
      f->SavedProp = object->prop;
      f->SetPicture(object);
      f->UpdateView();
      const int result = f->Run();
      // The preview goes back first, so that the step holds the object as it was.
      object->prop = f->SavedProp;
      if (result == shim::mrOk) {
        undo->PushUndoVector(*object, layerIndex, index, "Vector Property");
        // The preview was undone above, so the name and the style are written again from the
        // controls, this time on top of the recorded step.
        object->prop.name = f->EditName->text().toStdWString();
        f->SetStyle(object->prop);
        e->Edit();
        layer->OnUpdate();
        PopupRefresh(w, this);
      } else {
        PopupShowRestored(w, layer, this);
      }
      break;
    }
    default: {
      TFormObjectProperty* f = FormObjectProperty;
      f->GetStyle(object);
      f->SavedProp = object->prop;
      if (f->Run() == shim::mrOk) {
        // The step is built from SavedProp and not from the object, whose properties already hold
        // the previewed values by now. The name is written separately because SetStyle leaves it
        // alone.
        undo->PushUndoVectorProp(f->SavedProp, layerIndex, index, "Vector Property");
        object->prop.name = f->EditName->text().toStdWString();
        f->SetStyle(object->prop);
        object->UpdateThumb();
        if (isVisible()) {
          UpdateView();
          UpdateControl();
        }
        if (FormNavi != nullptr) FormNavi->FormResize(this);
        e->Edit();
        layer->OnUpdate();
        w->FormResize(this);
      } else {
        object->prop = f->SavedProp;
        PopupShowRestored(w, layer, this);
      }
      // Runs after OK and after Cancel alike, since it stands behind both branches.
      PopupRefresh(w, this);
      break;
    }
  }
  if (FormLayer != nullptr) FormLayer->UpdateView();
  if (FormUndo != nullptr) FormUndo->UpdateControl();
}

// Edits one text object or, with several, restyles the selected text objects. The dialog previews
// through its own UpdateChild while its timer runs, so this method keeps enough of the old state
// to rebuild the object on either result.
void TFormObject::PopupText(TMDIChild* w, kelm::CDizovLayer* layer, kelm::CDizovVector* object, int index,
                            bool several) {
  kelm::CDizovEngine* e = w->ac->Core();
  const std::wstring font = object->Text().font;
  // Asked before anything is loaded or copied, so declining leaves the object and the dialog
  // untouched. The message shows the name of the font that was not found.
  if (MainForm != nullptr && !MainForm->FontList.FontExists(font)) {
    const int answer = kelm::NDialog::Show(w, kelm::S(kelm::TDizovString(33)) + L"\n\n" + font,
                                           kelm::NDialog::TYPE_WARNING, kelm::NDialog::BUTTON_OK_CANCEL);
    if (answer != kelm::NDialog::RESULT_OK) return;
  }
  // What the preview changes besides the object's own fields.
  const int depth = object->bpp;
  // The preview renders the text anew, which replaces the object's pixels and may move its offset.
  // Copies of the three image kinds are kept, and the depth noted above tells which of them to
  // give back.
  const kelm::CDizovVector::TileImage32 kept32(&object->image32);
  const kelm::CDizovVector::TileImage8 kept8(&object->image8);
  const kelm::CDizovVector::TileImage1 kept1(&object->image1);
  const int ofsX = object->OfsX(), ofsY = object->OfsY();

  TFormObjectText* f = FormObjectText;
  kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  // The font list has to be filled before GetStyle, which selects the object's font by its index
  // in that list.
  f->UpdateFontList();
  f->GetStyle(object);
  // SavedObject serves both results: on OK it supplies the state for the undo step, on Cancel the
  // state to return to.
  f->SavedObject->Copy(object, e);
  f->CheckBoxPreview->setEnabled(!several);
  f->SpeedButton->setEnabled(TFormObjectText::EnabledRecentFont());
  if (several) {
    // With several objects there is no common text to edit. Hiding the memo also tells the
    // dialog's timer to enable OK without any text.
    f->Memo->setVisible(false);
    f->Memo->clear();
    f->setWindowTitle(QString::fromStdWString(kelm::S(kelm::TDizovString(109))));
  } else {
    f->Memo->setVisible(true);
    f->setWindowTitle(QString::fromStdWString(kelm::S(kelm::TDizovString(107))));
  }
  kelm::EndWaitCursor(cursor);
  // The timer enables OK and fires delayed previews, so it runs just for the time the dialog is
  // open.
  f->Timer->start();
  const int result = f->ShowModal();
  f->Timer->stop();
  kelm::CDizovUndo* undo = w->ac->Event()->Undo();
  if (result == shim::mrOk) {
    cursor = kelm::BeginWaitCursor();
    kelm::CDizovLayerVector& objects = layer->Vector();
    if (several) {
      // One step for the whole layer covers all objects changed by the loop, so a single undo
      // takes back the restyling.
      undo->PushUndoLayer(*layer, e->ActiveIndex(), "Vector Property");
      for (int i = 0; i < objects.Num(); ++i) {
        kelm::CDizovVector* v = objects.Object(i);
        // The selection may hold other kinds of objects, which are skipped. The texts that remain
        // keep their own lines and names, because SetStyle is called with false.
        if (!objects.Selected(i) || v == nullptr || v->prop.type != kelm::VECTOR_TEXT) continue;
        f->SetStyle(v, false);
        v->UpdateText();
      }
    } else {
      // The object is first returned to its state from before the preview, then recorded, then
      // styled from the controls. Recording it without the copy would store the previewed text as
      // the old state.
      object->Copy(f->SavedObject.get(), e);
      undo->PushUndoVector(*object, e->ActiveIndex(), index, "Vector Property");
      f->SetStyle(object, true);
      object->UpdateText();
    }
    e->Edit();
    layer->OnUpdate();
    PopupRefresh(w, this);
    UpdateRecentFont(f->ComboBoxFont->currentText().toStdWString());
    kelm::EndWaitCursor(cursor);
  } else if (!several) {
    // With several objects selected UpdateChild previews nothing, so only the single object has to
    // be restored: first its fields, then the image of the noted depth, then the offset, and last
    // the layer's buffer.
    object->Copy(f->SavedObject.get(), e);
    if (depth == 1) {
      object->SetImg1(kept1, kelm::VECTOR_TEXT);
    } else if (depth == 8) {
      object->SetImg8(kept8, kelm::VECTOR_TEXT);
    } else {
      object->SetImg32(kept32, kelm::VECTOR_TEXT);
    }
    object->SetOffset(ofsX, ofsY);
    layer->UpdateVectorBuffer();
    w->FormResize(this);
  }
}
