// Ending a pending liquify edit: the displacement field left by liquify strokes becomes one undo
// step over the layers it reaches, and the field is emptied.
#include "dizov/engine/engine.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/undo/act.h"
#include "dizov/undo/edit_context.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/wait_cursor.h"

namespace kelm {

// Without a view, a document or an active layer it returns and leaves the field as it is. A
// missing history skips only the undo step: the sync and the emptying still run.
void CDizovAct::EndLiquify(CDizovEventBase* ev) {
  CDizovViewBase* view = ev != nullptr ? ev->View() : nullptr;
  CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  if (e == nullptr) return;
  CDizovLayer* active = e->ActiveLayer();
  if (active == nullptr) return;
  CWaitCursor wait;
  CImageTile<CImage64, 128>& field = e->density.liquify[0];
  const NRECT content = field.ColoredRectDetail();
  // An empty field alone does not end the work: dirty cells of the active layer still need the
  // sync below.
  if (content.IsNull() && active->copyDirty.IsNull()) return;
  NRECT area = content;
  int mx = 0, my = 0;
  CDizovEngine::LiquifyMax(field, content, mx, my);
  // Widened by the largest shift before the layers are listed, so that list and step share the
  // wider area; the sync keeps to content.
  area.Extend(mx, my);
  const std::vector<int> list = e->ThroughBrushIndex(&area, true, false);
  if (CDizovUndo* undo = ev->Undo()) {
    undo->PushUndoLayerLiquifyDone(*e, list, field, area, "Liquify Done");
  }
  ev->SyncCopy(active, content);
  // Comes last, because field refers to the engine's own buffer and the undo step is made from it.
  e->ClearLiquifyBuffer();
}

void CDizovAct::EndLiquifyBeforeEdit(CDizovEventBase* ev) {
  CDizovViewBase* view = ev != nullptr ? ev->View() : nullptr;
  CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  if (e == nullptr) return;
  if (e->tool != nullptr && e->tool->IsBrushLiquify()) return;
  if (e->liquifyPending || e->LayerCopyExists()) {
    EndLiquify(ev);
    // Lowered here even when EndLiquify returned early.
    e->liquifyPending = false;
  }
}

}  // namespace kelm
