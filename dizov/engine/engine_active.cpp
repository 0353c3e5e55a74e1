// The active layer, the after-activation step every activation runs, folders' memory of their
// last active member, and the index lists commands draw from the selected flags.
#include <algorithm>

#include "dizov/diag/bench_counter.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_animation.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "kelm/pixel/mipmap_tile.h"

namespace kelm {

// The active index and the flag list are separate: layers.index is written without a test, while
// the flag writes are guarded because sel.num is its own count. No cache is refreshed here, so
// both callers follow with AfterSetActive.
void CDizovEngine::SelectOnly(int i) {
  layers.index = i;
  if (i < layers.sel.num) layers.sel.index = i;
  for (int k = 0; k < layers.sel.num; ++k) *layers.sel.items[k] = false;
  if (i < layers.sel.num) *layers.sel.items[i] = true;
  layers.select_adjust();
}

// Collapses any multiple selection to one layer. Indexes are clamped, not rejected: with 5 layers,
// 9 activates layer 4 and -1 activates layer 0. An empty stack still runs the activation step,
// with -1, so buffers and caches follow the emptied document.
void CDizovEngine::SetActive(int i) {
  if (layers.num == 0) {
    AfterSetActive(-1);
    SaveLastSelectedLayerID();
    return;
  }
  i = std::clamp(i, 0, layers.num - 1);
  SelectOnly(i);
  AfterSetActive(i);
  SaveLastSelectedLayerID();
}

// Reruns the activation step with index and flags as they are, which is what refreshes stale
// caches after a change of the stack.
void CDizovEngine::SetActive() {
  AfterSetActive(ActiveIndex());
  SaveLastSelectedLayerID();
}

// Unlike SetActive, this leaves the folders' lastSelectedId alone.
void CDizovEngine::SetActiveTo(int i) {
  if (layers.num == 0) {
    AfterSetActive(-1);
    return;
  }
  i = std::clamp(i, 0, layers.num - 1);
  layers.index = i;
  if (i < layers.sel.num) layers.sel.index = i;
  // Moving within the selection keeps it: with layers 1 and 3 flagged, going to 3 keeps both
  // flags, while going to 2 leaves only 2 flagged.
  if (!Flag(i)) SelectOnly(i);
  AfterSetActive(i);
}

void CDizovEngine::SetActiveByID(int id) {
  const int i = FindLayerIndexByID(id);
  if (i >= 0) SetActive(i);
}

void CDizovEngine::SetActiveAnime(int i) {
  const CDizovLayer* l = LayerAt(i);
  if (l == nullptr) return;
  if (!l->IsFolder()) {
    SetActive(i);
    return;
  }
  int target = -1;
  // -1 means the folder remembers no member yet; the scan then runs upward from index 0 and takes
  // the lowest direct member. If the folder has none, target stays -1 and the active layer does
  // not change.
  if (l->lastSelectedId == -1) {
    for (int k = 0; k < layers.num && target < 0; ++k) {
      if (layers.items[k]->ParentID() == l->ID()) target = k;
    }
  } else {
    target = FindLayerIndexByID(l->lastSelectedId);
  }
  if (target >= 0) SetActive(target);
}

void CDizovEngine::SetActiveNextPrev(bool next) {
  const std::vector<int> frames = animation->GetFrameLayerIndex();
  if (frames.size() < 2) return;
  int i = next ? animation->NextIndex() : animation->PrevIndex();
  // -1 from the animation wraps around: stepping forward continues at the first frame, stepping
  // back at the last.
  if (i == -1) i = next ? frames.front() : frames.back();
  if (i != -1) SetActiveAnime(i);
}

void CDizovEngine::AfterSetActive(int a) {
  CDizovBench* bench = DizovBench();
  bench->Begin(BENCH_ACTIVE_COPY);
  UpdateCopy();
  UpdateCopySelect();
  UpdateCopyLM();
  bench->End(BENCH_ACTIVE_COPY);

  bench->Begin(BENCH_ACTIVE_WORK);
  density.ResizeDensity(Width(), Height());
  bench->End(BENCH_ACTIVE_WORK);

  bench->Begin(BENCH_ACTIVE_PARENT);
  // ParentSelected, and through it Selected and the lists built on it, walks these cached parent
  // indexes, so those answers can be relied on only once this has run after a change of the stack.
  UpdateLayerParentIndex();
  bench->End(BENCH_ACTIVE_PARENT);

  bench->Begin(BENCH_ACTIVE_THROUGH);
  CacheThroughFolderFast(false);
  bench->End(BENCH_ACTIVE_THROUGH);

  bench->Begin(BENCH_ACTIVE_BOUND);
  UpdateFolderBoundRect();
  UpdateBoundRect();
  bench->End(BENCH_ACTIVE_BOUND);

  bench->Begin(BENCH_ACTIVE_ONION);
  if (animation->enabled) {
    const std::vector<int> frames = animation->GetFrameLayerIndex();
    animation->frames.assign(frames.begin(), frames.end());
    // The active layer may sit deep inside a frame, but frames are top-level folders, so the
    // animation is given the root's index. The frame list is refreshed first.
    const int r = RootLayerIndex(a);
    animation->SetActiveFromLayer(r);
    animation->UpdateOnion(r);
  }
  bench->End(BENCH_ACTIVE_ONION);
}

// Every folder above the active layer remembers it, not just the nearest: with layer 7 in folder 3
// inside folder 2, both store 7. An active folder changes nothing. SetActiveAnime reads this
// memory.
void CDizovEngine::SaveLastSelectedLayerID() {
  const CDizovLayer* a = ActiveLayer();
  if (a == nullptr || a->IsFolder()) return;
  CDizovLayer* p = FindLayerByID(a->ParentID());
  // The step limit ends the walk even if the parent IDs form a loop.
  for (int steps = 0; p != nullptr && steps <= layers.num; ++steps) {
    p->lastSelectedId = a->ID();
    p = FindLayerByID(p->ParentID());
  }
}

bool CDizovEngine::IsFrame(int i) const {
  const CDizovLayer* l = LayerAt(i);
  return l != nullptr && animation->enabled && l->IsFolder() && l->NoParent();
}

// Counts top-level layers of every kind, whether or not animation is enabled, so the result can
// differ from the number of layers IsFrame accepts.
int CDizovEngine::FrameNum() const {
  int n = 0;
  for (int i = 0; i < layers.num; ++i) n += layers.items[i]->NoParent() ? 1 : 0;
  return n;
}

// ---- Selection lists ----

std::vector<int> CDizovEngine::GetActiveSelected() const {
  // The active index leads because SetActiveSelected activates list[0]. With 1, 3 and 4 flagged
  // and 3 active, the list is {3, 1, 4}.
  std::vector<int> list{ActiveIndex()};
  for (int i = 0; i < layers.num; ++i) {
    if (i != ActiveIndex() && Flag(i)) list.push_back(i);
  }
  return list;
}

void CDizovEngine::SetActiveSelected(const std::vector<int>& list) {
  if (list.empty()) return;
  // Must come before the loop, since SetActive clears every flag. The first entry is clamped into
  // the stack; later entries outside it are skipped.
  SetActive(list[0]);
  for (size_t k = 1; k < list.size(); ++k) {
    if (list[k] >= 0 && list[k] < layers.sel.num) *layers.sel.items[list[k]] = true;
  }
  layers.select_adjust();
}

void CDizovEngine::AddSelected(const std::vector<int>& list) {
  for (int i : list) {
    if (i >= 0 && i < layers.sel.num && i != ActiveIndex()) *layers.sel.items[i] = true;
  }
  layers.select_adjust();
}

bool CDizovEngine::Selected(int i) const {
  if (LayerAt(i) == nullptr) return false;
  return Flag(i) || ParentSelected(i);
}

// Walks cached parent indexes, so it needs an activation since the last change of the stack. A
// layer that is its own parent stops the walk at once, longer loops stop at the step limit.
bool CDizovEngine::ParentSelected(int i) const {
  if (LayerAt(i) == nullptr) return false;
  int k = layers.items[i]->ParentIndex();
  for (int steps = 0; k >= 0 && k < layers.num && steps <= layers.num; ++steps) {
    if (Flag(k)) return true;
    const int p = layers.items[k]->ParentIndex();
    if (p == k) break;
    k = p;
  }
  return false;
}

// Answers the same question as Selected but looks parents up by ID, so it also holds between a
// change of the stack and the next activation, at the cost of a search per level.
bool CDizovEngine::LayerSelected(int i) const {
  const CDizovLayer* l = LayerAt(i);
  if (l == nullptr) return false;
  if (Flag(i)) return true;
  for (int steps = 0; steps <= layers.num; ++steps) {
    const int p = FindLayerIndexByID(l->ParentID());
    if (p < 0) return false;
    if (Flag(p)) return true;
    l = layers.items[p];
  }
  return false;
}

// The counterpart of SelectedIndex for use while the parent indexes are stale.
std::vector<int> CDizovEngine::AffectedLayerIndex() const {
  std::vector<int> list;
  for (int i = 0; i < layers.num; ++i) {
    if (LayerSelected(i)) list.push_back(i);
  }
  return list;
}

std::vector<int> CDizovEngine::SelectedIndex() const {
  std::vector<int> list;
  for (int i = 0; i < layers.num; ++i) {
    if (Selected(i)) list.push_back(i);
  }
  return list;
}

std::vector<int> CDizovEngine::SelectedIndexSimple() const {
  std::vector<int> list;
  for (int i = 0; i < layers.num; ++i) {
    if (Flag(i)) list.push_back(i);
  }
  return list;
}

// target is a layer depth of 32, 8 or 1. Text layers qualify only for 32, and layers already of
// the target type are left out.
std::vector<int> CDizovEngine::SelectedIndexConvert(int target) const {
  std::vector<int> list;
  for (int i = 0; i < layers.num; ++i) {
    if (!Selected(i)) continue;
    const CDizovLayer* l = layers.items[i];
    if (l->HiddenOrLocked() || l->Masking()) continue;
    if (!l->TypeBitmap() && !(l->IsText() && target == 32)) continue;
    const bool already = (target == 32 && l->TypeARGB()) || (target == 8 && l->TypeDensity()) ||
                         (target == 1 && l->Is1Bpp());
    if (!already) list.push_back(i);
  }
  return list;
}

// Here target counts bits per channel: 8 leaves out 32-bit layers and 16 leaves out 64-bit ones.
std::vector<int> CDizovEngine::SelectedIndexConvertLC(int target) const {
  std::vector<int> list;
  for (int i = 0; i < layers.num; ++i) {
    if (!Selected(i)) continue;
    const CDizovLayer* l = layers.items[i];
    if (!l->TypeARGB() || l->HiddenOrLocked() || l->Masking()) continue;
    if ((target == 8 && l->Is32Bpp()) || (target == 16 && l->Is64Bpp())) continue;
    list.push_back(i);
  }
  return list;
}

std::vector<int> CDizovEngine::SelectedIndexBitmap() const {
  std::vector<int> list;
  for (int i = 0; i < layers.num; ++i) {
    const CDizovLayer* l = layers.items[i];
    if (Selected(i) && l->TypeBitmap() && !l->HiddenOrLocked()) list.push_back(i);
  }
  return list;
}

std::vector<int> CDizovEngine::SelectedIndexFilter() const {
  const CDizovLayer* a = ActiveLayer();
  // Such an active folder is the whole answer, whatever else is selected.
  if (a != nullptr && a->IsFolder() && a->OpMask()) return {ActiveIndex()};
  std::vector<int> list;
  for (int i = 0; i < layers.num; ++i) {
    const CDizovLayer* l = layers.items[i];
    if (!Selected(i) || l->HiddenOrLocked()) continue;
    if (l->TypeBitmap() || (l->IsFolder() && l->OpMask())) list.push_back(i);
  }
  return list;
}

// SelectedIndex also lists the members of selected folders; here a folder stands for them. With a
// selected folder at 3 holding 1 and 2, {1, 2, 3} becomes {3}.
std::vector<int> CDizovEngine::SelectedIndexCopy() const {
  const std::vector<int> selected = SelectedIndex();
  std::vector<int> list;
  for (int i : selected) {
    bool covered = false;
    for (int other : selected) {
      if (other != i && ExistsParent(i, layers.items[other]->ID())) covered = true;
    }
    if (!covered) list.push_back(i);
  }
  return list;
}

// Colour layers count as 32 whatever their channel depth; 0 means no selected layer qualified.
int CDizovEngine::SelectedMaxBpp() const {
  int m = 0;
  for (int i = 0; i < layers.num; ++i) {
    const CDizovLayer* l = layers.items[i];
    if (!Selected(i) || l->HiddenOrLocked() || !l->TypeBitmap()) continue;
    m = std::max(m, l->TypeARGB() ? 32 : l->TypeDensity() ? 8 : 1);
  }
  return m;
}

std::vector<int> CDizovEngine::TransformIndex(bool brushOnly) const {
  std::vector<int> list;
  for (int i = 0; i < layers.num; ++i) {
    if (!Flag(i) && !ParentSelected(i)) continue;
    const CDizovLayer* l = layers.items[i];
    // A layer without brush pixels still stays in the list when it has a mask.
    if (brushOnly && !l->TypeBrush() && !l->HasMask()) continue;
    list.push_back(i);
  }
  return list;
}

// A selection mask with any content decides the result alone; the layers are looked at only
// without one.
NRECT CDizovEngine::TransformRect(bool exact) {
  if (const CDizovSelect* s = CurrentSelect()) {
    const NRECT colored = s->mask.ColoredRect();
    if (!colored.IsNull()) {
      if (!exact) return colored;
      NRECT r = s->mask.ColoredRectDetail();
      r.Extend(1, 1);
      return r;
    }
  }
  NRECT u;
  for (int i = 0; i < layers.num; ++i) {
    // Only the layer's own flag counts: members of a selected folder enter through FolderRect.
    if (!Flag(i)) continue;
    CDizovLayer* l = layers.items[i];
    bool image = false, mask = false;
    l->OpLinked(image, mask);
    if (image && l->IsFolder()) {
      const NRECT r = FolderRect(i, exact);
      u.Add(&r);
    } else if (image && l->TypeBrush() && !l->IsPen()) {
      NRECT r = exact ? l->ColoredRectDetail() : l->ColoredRectLayer();
      if (!r.IsNull()) {
        // The pixel rectangle is relative to the layer's image, so the offset is added before the
        // union: a left edge of 10 at offset 5 joins as 15. Masks below carry an offset of their
        // own.
        r.Move(l->OfsX(), l->OfsY());
        u.Add(&r);
      }
    }
    // A linked layer reports its mask side even when it has no mask.
    if (mask && l->HasMask()) {
      const CDizovLayerMask* m = l->Mask();
      NRECT r = exact ? m->image.ColoredRectDetail() : m->image.ColoredRect();
      if (!r.IsNull()) {
        r.Move(m->OfsX(), m->OfsY());
        u.Add(&r);
      }
    }
  }
  u.Extend(1, 1);
  return u;
}

// Turns a position in the list into a stack index, with ends for positions outside it. For {2, 5,
// 9} and 12 layers, 1 gives 5, -1 gives 0 and 3 gives 12, one past the top layer.
int CDizovEngine::LayerIndexAbs(const std::vector<int>& list, int i, int layerNum) {
  if (i < 0) return 0;
  if (size_t(i) < list.size()) return list[size_t(i)];
  return layerNum;
}

// The list holds stack indexes, not IDs; entries outside the stack are passed over.
bool CDizovEngine::IsLayerExistsByID(const std::vector<int>& list, int id) const {
  for (int i : list) {
    const CDizovLayer* l = LayerAt(i);
    if (l != nullptr && l->ID() == id) return true;
  }
  return false;
}

}  // namespace kelm
