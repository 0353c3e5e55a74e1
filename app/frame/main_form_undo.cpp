// Undo, redo and clear as the Edit menu and the undo bar reach them: undo and redo both go
// through UndoRedo, so that each keeps the same refusals and the same place behind strokes the
// worker still replays.
#include "app/frame/main_form.h"

void TMainForm::ActionEditUndoExecute(TObject*) { UndoRedo(0); }

void TMainForm::ActionEditRedoExecute(TObject*) { UndoRedo(1); }

void TMainForm::ActionEditClearExecute(TObject*) {
  LayerClear();
  AfterAction();
}
