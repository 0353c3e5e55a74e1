// Undo, redo and clear of the active document as the undo bar calls them. Undo and redo go to
// the window's controller, through its stroke worker when one runs so that they keep their
// place behind strokes still queued.
#include <mutex>

#include "app/forms_stub.h"
#include "app/form_undo.h"
#include "app/main_form.h"
#include "app/mdi_child.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_canvas_thread.h"

namespace {

void StepHistory(TMainForm* frame, bool redo) {
  TMDIChild* w = frame->ACI();
  if (w == nullptr || w->ac == nullptr || w->EditDisabled()) return;
  if (redo ? !w->CanRedo() : !w->CanUndo()) return;
  int flags = 0;
  if (w->thread != nullptr) {
    flags = redo ? w->thread->OnRedo() : w->thread->OnUndo();
  } else {
    std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
    flags = redo ? w->ac->OnRedo() : w->ac->OnUndo();
  }
  w->CheckRepaint();
  frame->FormUpdate(flags);
  if (FormUndo != nullptr) FormUndo->UpdateControl();
  if (FormNavi != nullptr) FormNavi->UpdateControl();
}

}  // namespace

void TMainForm::ActionEditUndoExecute(TObject*) { StepHistory(this, false); }

void TMainForm::ActionEditRedoExecute(TObject*) { StepHistory(this, true); }

void TMainForm::ActionEditClearExecute(TObject*) { LayerClear(); }
