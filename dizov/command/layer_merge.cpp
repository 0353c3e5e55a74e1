// Merging layers (all, down, a folder, the selected ones), gathering the selected layers into a
// new folder and dissolving a folder.
#include <algorithm>
#include <memory>
#include <vector>

#include "dizov/command/layer_commands.h"
#include "dizov/command/layer_context.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_fast.h"
#include "dizov/engine/raster_option.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "dizov/model/vector_object.h"
#include "dizov/undo/act.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/wait_cursor.h"
#include "dizov/view/view.h"

namespace kelm::command {

namespace {

using Tile32 = CImageTile<CImage32, 128>;

bool IsTextObject(const CDizovVector* v) { return v->prop.type == VECTOR_TEXT; }

bool HoldsTextObject(const CDizovLayer* l) {
  if (!l->IsVector()) return false;
  const auto& list = l->Vector().List();
  for (int k = 0; k < list.num; ++k) {
    if (IsTextObject(list.items[k])) return true;
  }
  return false;
}

// Whether the layer at i stays through a merge all with these options. A vector layer that stays
// for its text has lost its other objects by then.
bool StaysThroughMerge(CDizovEngine& e, int i, const CLayerMergeInfo& info) {
  CDizovLayer* l = e.LayerAt(i);
  if (info.keepHidden && !e.LayerVisible(i)) return true;
  if (info.keepText && l->IsText()) return true;
  if (l->IsFolder()) {
    for (int k : e.BelongLayerIndex(i)) {
      const CDizovLayer* member = e.LayerAt(k);
      if (info.keepHidden && !e.LayerVisible(k)) return true;
      if (info.keepText && (member->IsText() || HoldsTextObject(member))) return true;
    }
    return false;
  }
  if (info.keepText && l->IsVector()) {
    std::vector<CDizovVector*> drop;
    const auto& list = l->Vector().List();
    for (int k = list.num - 1; k >= 0; --k) {
      if (!IsTextObject(list.items[k])) drop.push_back(list.items[k]);
    }
    if (!drop.empty()) l->Vector().Delete(drop);
    return HoldsTextObject(l);
  }
  return false;
}

void RedrawWhole(CDizovViewBase* view) {
  if (auto* v = dynamic_cast<CDizovView*>(view)) {
    v->UpdateViewDirty();
  } else {
    view->AddDirty();
  }
}

// A merge the engine makes whole, after a whole-document step; nothing to merge records nothing.
bool MergeRecordedWhole(CDizovEventBase* ev, bool (CDizovEngine::*can)() const, void (CDizovEngine::*merge)(),
                        const char* caption) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return false;
  CDizovAct::EndLiquify(ev);
  const CWaitCursor wait;
  if (!(e->*can)()) return false;
  if (!ev->Undo()->PushUndoCore(*e, nullptr, caption)) return false;
  (e->*merge)();
  return true;
}

}  // namespace

bool EventLayerMergeAll(CDizovEventBase* ev) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return false;
  CDizovAct::EndLiquify(ev);
  const CWaitCursor wait;
  auto image = std::make_unique<Tile32>();
  image->Resize(e->Width(), e->Height());
  CRasterizeOption option;
  option.SetBGColor(e);
  RasterizeFast(image.get(), nullptr, e, &option, nullptr);
  if (!ev->Undo()->PushUndoCore(*e, nullptr, "Merge All")) return false;
  e->Initialize(image.get());
  return true;
}

bool EventLayerMergeAll(CDizovEventBase* ev, const CLayerMergeInfo& info) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return false;
  CDizovAct::EndLiquify(ev);
  const CWaitCursor wait;
  if (!ev->Undo()->PushUndoCore(*e, nullptr, "Merge All")) return false;
  auto image = std::make_unique<Tile32>();
  image->Resize(e->Width(), e->Height());
  CRasterizeOption option;
  option.SetBGColor(e);
  if (!info.withBackground) option.bgColor = TBpp32{};
  option.ignoreText = info.keepText;
  e->Raster()->Rasterize(image.get(), &option);
  std::vector<bool> stays(size_t(e->LayerNum()), false);
  for (int i = 0; i < e->LayerNum(); ++i) stays[size_t(i)] = StaysThroughMerge(*e, i, info);
  for (int i = e->LayerNum() - 1; i >= 0; --i) {
    if (!stays[size_t(i)]) e->layers.erase(i);
  }
  e->AddLayerImage(0, image.get(), nullptr, nullptr);
  e->SetActive(0);
  if (info.withBackground) {
    e->checkerBG = true;
    e->bgColor = TBpp32{};
  }
  return true;
}

void EventLayerMergeDown(CDizovEventBase* ev) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return;
  CDizovAct::EndLiquify(ev);
  const int a = e->ActiveIndex();
  const CDizovLayer* upper = e->LayerAt(a);
  const CDizovLayer* lower = e->LayerAt(a - 1);
  if (a <= 0 || upper == nullptr || lower == nullptr) return;
  // The engine leaves the stack as it is for pairs it cannot merge: no step for those.
  if (!e->CanMergeDownLayer()) return;
  const CWaitCursor wait;
  ev->Undo()->PushUndoLayerMerge(*upper, a, *lower, a - 1, 0, "Merge Down");
  e->MergeDownLayer(a);
  ev->View()->AddDirty();
}

bool EventLayerMergeFolder(CDizovEventBase* ev) {
  return MergeRecordedWhole(ev, &CDizovEngine::CanMergeFolder, &CDizovEngine::MergeFolder, "Merge Folder");
}

bool EventLayerMergeSelected(CDizovEventBase* ev) {
  return MergeRecordedWhole(ev, &CDizovEngine::CanMergeSelected, &CDizovEngine::MergeSelected, "Merge Selected");
}

void EventLayerCombineInFolder(CDizovEventBase* ev) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return;
  CDizovAct::EndLiquify(ev);
  const CWaitCursor wait;
  const std::vector<int> list = e->AffectedLayerIndex();
  // Nothing to gather, or no room for the folder: the layers would move to a missing index.
  if (list.empty() || !e->CanCombineInFolder()) return;
  ev->Undo()->PushUndoLayerCombineInFolder(*e, "Combine In Folder");
  std::vector<int> ids;
  for (int i : list) ids.push_back(e->LayerAt(i)->ID());
  const int t = list.back();
  const int topParent = e->LayerAt(t)->ParentID();
  e->SetActive(t);
  int at = 0;
  CDizovLayer* folder = e->AddLayerFolder(&at, true, false);
  if (folder == nullptr) return;
  // Directly above the topmost gathered layer, even when that one is an open folder that would
  // take the new folder inside.
  if (at != t + 1) e->layers.insert(t + 1, at);
  const int f = t + 1;
  folder->SetParentID(topParent);
  if (e->system->folderAddMode == 1) folder->SetMode(BLEND_NORMAL);
  e->layers.sel.inserts(f, list);
  e->layers.inserts(f, list);
  const int folderId = folder->ID();
  for (int id : ids) {
    CDizovLayer* l = e->FindLayerByID(id);
    if (l == nullptr) continue;
    if (std::find(ids.begin(), ids.end(), l->ParentID()) == ids.end()) l->SetParentID(folderId);
  }
  folder->SetOpenFolder(true);
  e->OpenBelongFolder(e->FindLayerIndexByID(folderId));
  e->SetActive();
  RedrawWhole(ev->View());
}

void EventLayerCancelFolder(CDizovEventBase* ev) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return;
  const CDizovLayer* layer = e->ActiveLayer();
  // A folder that is the whole document would leave it without layers.
  if (layer == nullptr || (layer->IsFolder() && e->LayerNum() == 1)) return;
  const int a = e->ActiveIndex();
  ev->Undo()->PushUndoLayerCancelFolder(*e, *layer, a, "Cancel Folder");
  e->CancelFolder(a);
}

}  // namespace kelm::command
