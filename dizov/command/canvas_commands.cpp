// The whole-canvas commands: each records its step, then hands the work to the engine.
#include "dizov/command/canvas_commands.h"

#include <string>

#include "dizov/command/busy_hold.h"
#include "dizov/command/command_install.h"
#include "dizov/command/layer_context.h"
#include "dizov/input/command_table.h"
#include "dizov/input/event.h"
#include "dizov/model/comic_guide.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/undo/act.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/undo_data.h"
#include "dizov/undo/wait_cursor.h"
#include "dizov/view/view.h"
#include "kelm/base/sys.h"

namespace kelm::command {

namespace {

// The engine after a pending liquify edit has ended: a whole-document record taken while one is
// pending would hold the old geometry, and the liquify's own step would land after it.
CDizovEngine* EndLiquifyFirst(CDizovEvent* ev) {
  CDizovEngine* e = EngineOf(ev);
  if (e != nullptr) CDizovAct::EndLiquify(ev);
  return e;
}

// Shared tail of a rectangle resize. Callers must have ended a pending liquify already, and false
// means the document is unchanged.
bool TrimTo(CDizovEvent* ev, CDizovEngine* e, const NRECT& r, bool crop, TProgressCallback progress) {
  if (!ev->Undo()->PushUndoCore(*e, nullptr, "Resize")) return false;
  e->Trim(&r, crop, progress);
  e->Edit();
  return true;
}

}  // namespace

bool EventTrim(CDizovEvent* ev, bool crop, TProgressCallback progress) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return false;
  CDizovAct::EndLiquify(ev);
  // Tested before the hold is taken: CBusyHold clears the flag when it ends, so a nested trim that
  // got past this point would release the outer one's hold.
  if (ev->busy) return false;
  CBusyHold busy(ev);
  CDizovSelect* s = e->CurrentSelect();
  // Without a selection the default rectangle is meant to fail the size test below, which is what
  // allows s to be used unchecked after it.
  const NRECT box = s != nullptr ? s->mask.ColoredRectDetail() : NRECT();
  // An empty selection would leave a canvas of no pixels.
  if (box.width <= 0 || box.height <= 0) return false;
  if (!ev->Undo()->PushUndoCore(*e, nullptr, "Trimming")) return false;
  // box is a copy, so clearing the selection here does not alter the trim. Only a rectangular
  // selection is dropped; other types are still in place when Trim runs.
  if (s->type == CDizovSelect::TYPE_RECT) s->Clear();
  e->Trim(&box, crop, progress);
  e->Edit();
  return true;
}

void EventRotate(CDizovEvent* ev, TCanvasRotateType kind, TProgressCallback progress) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return;
  CDizovAct::EndLiquify(ev);
  CWaitCursor wait;
  struct TTurn {
    const char* caption;
    TUndoRotType undo;
    TRotateType engine;
  };
  // Indexed by TCanvasRotateType, so the rows must keep the enum's order: kind 2,
  // CANVAS_ROTATE_180, takes the third row with UNDO_ROT_180 and ROTATE_180.
  static constexpr TTurn kTurns[] = {
      {"Rotate (Right)", UNDO_ROT_RIGHT, ROTATE_RIGHT},
      {"Rotate (Left)", UNDO_ROT_LEFT, ROTATE_LEFT},
      {"Rotate (180deg)", UNDO_ROT_180, ROTATE_180},
      {"Rotate (Mirror)", UNDO_ROT_MIRROR, ROTATE_MIRROR},
      {"Rotate (Upside Down)", UNDO_ROT_UPSIDE_DOWN, ROTATE_UPSIDE_DOWN},
  };
  if (kind >= 0 && kind < int(std::size(kTurns))) {
    const TTurn& t = kTurns[kind];
    ev->Undo()->PushUndoRotate(t.undo, t.caption);
    e->Rotate(t.engine, progress);
  }
  e->Edit();
}

// undoMs and resampleMs are written only on success; after a false return they hold whatever the
// caller put there.
bool EventCanvasResample(CDizovEvent* ev, int width, int height, int dpi, TResampleType filter,
                         unsigned long long& undoMs, unsigned long long& resampleMs, TProgressCallback progress) {
  CDizovEngine* e = EndLiquifyFirst(ev);
  if (e == nullptr) return false;
  uint64_t start = NTick();
  // The record comes before both the new resolution and the new size, so a cancelled one leaves
  // the two as they were.
  if (!ev->Undo()->PushUndoCore(*e, progress, "Resolution")) return false;
  e->SetDpi(dpi);
  undoMs = NTick() - start;
  start = NTick();
  e->Resample(width, height, filter, progress);
  e->Edit();
  resampleMs = NTick() - start;
  return true;
}

bool EventCanvasResample(CDizovEvent* ev, int width, int height, int dpi, TResampleType filter,
                         TProgressCallback progress) {
  unsigned long long undoMs = 0, resampleMs = 0;
  return EventCanvasResample(ev, width, height, dpi, filter, undoMs, resampleMs, progress);
}

bool EventCanvasResize(CDizovEvent* ev, int anchor, int width, int height, bool crop, TProgressCallback progress) {
  CDizovEngine* e = EndLiquifyFirst(ev);
  if (e == nullptr || !ev->Undo()->PushUndoCore(*e, progress, "Resize")) return false;
  e->Resize(width, height, anchor, crop, progress);
  e->Edit();
  return true;
}

// rect is in old canvas pixels and may reach outside them: x -10 with width 120 over a canvas 100
// wide adds 10 columns on each side. A null rect is refused, but only after a pending liquify has
// been ended.
bool EventCanvasResize(CDizovEvent* ev, const NRECT* rect, bool crop, TProgressCallback progress) {
  CDizovEngine* e = EndLiquifyFirst(ev);
  if (e == nullptr || rect == nullptr) return false;
  return TrimTo(ev, e, *rect, crop, progress);
}

bool EventCanvasLC(CDizovEvent* ev, TLayerChannel channel, bool convert) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return false;
  // Already at that depth counts as success, with no undo step and no edit mark.
  if (e->LC() == channel) return true;
  // Converting takes a whole-document record, which needs the liquify ended first and can fail.
  // Otherwise only the channel setting is recorded and switched.
  if (convert) {
    CDizovAct::EndLiquify(ev);
    if (!ev->Undo()->PushUndoCore(*e, nullptr, "Canvas LC (convert)")) return false;
    e->ConvertLC(channel);
  } else {
    ev->Undo()->PushUndoLC(*e, "Canvas LC");
    e->SetLC(channel);
  }
  e->Edit();
  return true;
}

void EventGuideAdd(CDizovEvent* ev, CDizovGuideData guide) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return;
  // Recorded before the list changes, so the step holds the guides without the new one. No
  // whole-document record is taken, hence no liquify is ended here.
  ev->Undo()->PushUndoGuide(*e, "Guide Add");
  e->guides.push_back(guide);
  e->Edit();
}

void EventGuideClear(CDizovEvent* ev) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return;
  ev->Undo()->PushUndoGuide(*e, "Guide Clear");
  e->guides.clear();
  e->Edit();
}

void EventDraftDelete(CDizovEvent* ev) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return;
  CDizovAct::EndLiquify(ev);
  CWaitCursor wait;
  if (!ev->Undo()->PushUndoCore(*e, nullptr, "Delete Draft")) return;
  CDizovSystem& system = *e->system;
  // Switched off only once the record exists, so the early return above cannot leave it off.
  system.antsShown = false;
  // Removing a layer shifts the indices after it, so each removal restarts the scan. With layers
  // A, draft B, draft C, the first pass removes index 1, the second finds C now at index 1, and
  // the third finds none and ends the loop.
  for (bool found = true; found;) {
    found = false;
    for (int i = 0; i < e->LayerNum() && !found; ++i) {
      if (!e->LayerAt(i)->Draft()) continue;
      e->RemoveLayer(i);
      found = true;
    }
  }
  e->Edit();
  // The old active index may no longer exist, so the last remaining layer becomes active.
  e->SetActive(e->LayerNum() - 1);
  system.antsShown = true;
}

bool CanEventDraftDelete(const CDizovEvent* ev) {
  const CDizovEngine* e = ev != nullptr ? ev->Engine() : nullptr;
  if (e == nullptr) return false;
  bool draft = false, other = false;
  // The conditional picks which of the two flags is set to true. A document of drafts alone leaves
  // other false, so the command is not offered when it would remove every layer.
  for (int i = 0; i < e->LayerNum(); ++i) (e->LayerAt(i)->Draft() ? draft : other) = true;
  return draft && other;
}

// The same refresh flags come back whether or not anything changed; when the record fails, the
// parents stay as they are.
int EventRemoveLayerRelation(CDizovEvent* ev) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return kRemoveRelationFlags;
  CWaitCursor wait;
  if (ev->Undo()->PushUndoCore(*e, nullptr, "Remove Layer Relation")) {
    // A parent ID of -1 puts the layer at the top level.
    for (int i = 0; i < e->LayerNum(); ++i) e->LayerAt(i)->SetParentID(-1);
    if (ev->view != nullptr) ev->view->UpdateViewDirty();
  }
  return kRemoveRelationFlags;
}

void InstallCanvasCommands() {
  // kelm::EventTrim is the command table's slot, while the plain name inside the lambda is this
  // namespace's function, whose bool becomes 1 or 0.
  kelm::EventTrim.Install([](CDizovEvent* ev, bool crop, TProgressCallback progress) {
    return EventTrim(ev, crop, progress) ? 1 : 0;
  });
}

}  // namespace kelm::command
