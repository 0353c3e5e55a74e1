// Moving, duplicating and removing layers, and removing a layer mask.
#include <algorithm>
#include <vector>

#include "dizov/command/layer_commands.h"
#include "dizov/command/layer_context.h"
#include "dizov/model/layer.h"
#include "dizov/undo/act.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/wait_cursor.h"

namespace kelm::command {

namespace {

// The folder at f and every folder inside it: a folder moved under one of these would hold
// itself.
bool InsideOrSelf(const CDizovEngine& e, int f, int parentId) {
  const CDizovLayer* folder = e.LayerAt(f);
  if (folder == nullptr || parentId == -1) return false;
  if (parentId == folder->ID()) return true;
  const int p = e.FindLayerIndexByID(parentId);
  return p >= 0 && e.BelongFolder(p, folder->ID());
}

}  // namespace

int LayerInsertParentID(const CDizovLayer* layer, int parentId) {
  if (parentId != -1) return parentId;
  return layer != nullptr ? layer->ParentID() : -1;
}

int EventLayerInsert(CDizovEventBase* ev, int dst, int src, int parentId, bool withUndo) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr || !e->CanLayerInsert(dst, src, parentId)) return 0;
  // The paste of copied layers passes no source; it relies on the multi form.
  if (SingleForm(*e) && e->LayerAt(src) != nullptr) {
    if (!EventLayerInsert_One(ev, dst, src, parentId, withUndo)) return 0;
  } else {
    EventLayerInsert_Many(ev, dst, parentId, withUndo);
  }
  return kLayerInsertFlags;
}

bool EventLayerInsert_One(CDizovEventBase* ev, int dst, int src, int parentId, bool withUndo) {
  CDizovEngine& e = *EngineOf(ev);
  CDizovLayer* moved = e.LayerAt(src);
  if (moved == nullptr) return false;
  const int id = moved->ID();
  // B is looked up before anything moves.
  const CDizovLayer* below = e.LayerAt(dst - 1);
  const int parent = parentId != -1 ? parentId : below != nullptr ? below->ParentID() : -1;
  if (moved->IsFolder()) {
    if (InsideOrSelf(e, src, parent)) return false;
    if (withUndo) ev->Undo()->PushUndoLayerInserts(e, "Layer (Inserts)");
    const int n = int(e.BelongLayerIndex(src).size());
    // Dropped on its own place (the layer below the gap lies inside it) the block stays put:
    // only the parent changes.
    const bool inPlace = below != nullptr && e.BelongFolder(dst - 1, id);
    if (!inPlace) {
      // The flags travel with their layers: the same block move on both arrays.
      e.layers.sel.inserts(dst, src - n, n + 1);
      e.layers.inserts(dst, src - n, n + 1);
    }
  } else {
    if (InsideOrSelf(e, src, parent)) return false;
    const int to = src < dst ? dst - 1 : dst;
    if (withUndo) ev->Undo()->PushUndoLayerInsert(e, to, src, "Layer (Insert)");
    e.layers.insert(to, src);
  }
  moved->SetParentID(parent);
  ev->View()->AddDirty();
  e.SetActiveByID(id);
  return true;
}

void EventLayerInsert_Many(CDizovEventBase* ev, int dst, int parentId, bool withUndo) {
  CDizovEngine& e = *EngineOf(ev);
  const std::vector<int> list = e.AffectedLayerIndex();
  // Nothing to move records nothing.
  if (list.empty()) return;
  if (withUndo) ev->Undo()->PushUndoLayerInserts(e, "Layer (Inserts)");
  const int parent = LayerInsertParentID(e.LayerAt(dst - 1), parentId);
  const CDizovLayer* active = e.ActiveLayer();
  const int activeId = active != nullptr ? active->ID() : -1;
  const int top = e.GetLevel(list.back());
  std::vector<int> ids;
  ids.reserve(list.size());
  for (int i : list) ids.push_back(e.LayerAt(i)->ID());
  for (int i : list) {
    CDizovLayer* l = e.LayerAt(i);
    const bool inMovedFolder = std::find(ids.begin(), ids.end(), l->ParentID()) != ids.end();
    // A layer inside a moved folder goes along inside it; every other joins the new parent.
    if (!(inMovedFolder && e.GetLevel(i) > top)) l->SetParentID(parent);
  }
  e.layers.sel.inserts(dst, list);
  e.layers.inserts(dst, list);
  for (int i = 0; i < e.layers.sel.num; ++i) *e.layers.sel.items[i] = false;
  e.SetActiveByID(activeId);
  std::vector<int> moved;
  for (int id : ids) moved.push_back(e.FindLayerIndexByID(id));
  e.AddSelected(moved);
  ev->View()->AddDirty();
}

void EventLayerDuplicate(CDizovEventBase* ev) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr || !e->CanDuplicateLayer()) return;
  const CWaitCursor wait;
  CDizovAct::EndLiquify(ev);
  if (SingleForm(*e)) {
    const int before = e->ActiveIndex();
    if (e->CanSimpleDuplicate()) {
      int at = 0;
      if (e->DuplicateLayer(&at) == nullptr) return;
      ev->Undo()->PushUndoLayerAdd(e->ActiveIndex(), before, "Layer (Duplicate)");
      e->SetActive(e->ActiveIndex());
    } else {
      if (!ev->Undo()->PushUndoCore(*e, nullptr, "Folder (Duplicate)")) return;
      e->DuplicateLayer(nullptr);
      e->SetActive();
    }
  } else {
    if (!ev->Undo()->PushUndoCore(*e, nullptr, "Layers (Duplicate)")) return;
    e->DuplicateLayerSelected();
  }
  e->Edit();
}

bool EventLayerRemove(CDizovEventBase* ev) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr || !e->CanRemoveLayer()) return false;
  const CWaitCursor wait;
  CDizovAct::EndLiquify(ev);
  if (SingleForm(*e)) {
    CDizovLayer* layer = e->ActiveLayer();
    const int a = e->ActiveIndex();
    if (layer->HasMask() && layer->OpMask()) {
      EventLayerRemoveLM(ev);
      return true;
    }
    if (layer->IsFolder()) {
      if (!ev->Undo()->PushUndoCore(*e, nullptr, "Layer (Deletes)")) return false;
    } else {
      ev->Undo()->PushUndoLayerDelete(*layer, a, "Layer (Delete)");
    }
    e->RemoveLayer(a);
    return true;
  }
  if (!ev->Undo()->PushUndoCore(*e, nullptr, "Layer (Deletes)")) return false;
  e->RemoveLayerSelected();
  return true;
}

void EventLayerRemoveLM(CDizovEventBase* ev) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return;
  CDizovAct::EndLiquify(ev);
  CDizovLayer* layer = e->ActiveLayer();
  if (layer == nullptr) return;
  ev->Undo()->PushUndoLayerRemoveLM(*layer, e->ActiveIndex(), "Remove Mask");
  e->RemoveLayerLM();
}

}  // namespace kelm::command
