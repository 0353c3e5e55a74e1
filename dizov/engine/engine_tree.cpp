// The layer tree in the flat stack: members, ranges, ancestors, the layer window's rows, the
// consistency test and repair, bounds, visibility through folders, pass-through lists and
// clipping groups. Each query walks either by parent ID (always right, a linear search per step)
// or by cached parent index (constant per step, right only after UpdateLayerParentIndex), as
// documented in engine.h; the compositor relies on the cached walks being cheap.
#include <algorithm>

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_animation.h"
#include "dizov/model/layer.h"

namespace kelm {

namespace {

// The cached parent index of layer k, or -1 when it does not lead to another stack slot.
int CachedParent(const CDizovEngine::TLayers& layers, int k) {
  // Only a link to the layer itself is caught here. A loop through two or more layers still
  // passes, which is why the walks below count their steps.
  const int p = layers.items[k]->ParentIndex();
  return p >= 0 && p < layers.num && p != k ? p : -1;
}

}  // namespace

// Run this after layers are added, removed, reordered or given another parent: the cache holds
// slots, not IDs, and goes stale with each such change. A parent that is not found leaves -1.
void CDizovEngine::UpdateLayerParentIndex() {
  const int n = layers.num;
  for (int i = 0; i < n; ++i) {
    CDizovLayer* l = layers.items[i];
    l->SetParentIndex(-1);
    if (l->NoParent()) continue;
    for (int s = 0; s < n; ++s) {
      // The search starts at the layer and goes upwards, wrapping round, because a folder normally
      // lies above its members. With five layers and i = 3 the order is 3, 4, 0, 1, 2.
      const int k = (i + s) % n;
      if (layers.items[k]->ID() == l->ParentID()) {
        l->SetParentIndex(k);
        break;
      }
    }
  }
}

// Lists the members at any depth in ascending order, without the folder itself in a sound tree. It
// relies on the cached parents through BelongFolder.
std::vector<int> CDizovEngine::BelongLayerIndex(int f) const {
  std::vector<int> list;
  const CDizovLayer* folder = LayerAt(f);
  if (folder == nullptr) return list;
  const int id = folder->ID();
  for (int i = 0; i < layers.num; ++i) {
    if (BelongFolder(i, id)) list.push_back(i);
  }
  return list;
}

// The range runs from the lowest member to the folder's own slot. It does not check that the slots
// between belong to the folder. An empty folder returns false with first set to -1 and last
// unwritten.
bool CDizovEngine::FolderRange(int f, int* first, int* last) const {
  const CDizovLayer* folder = LayerAt(f);
  if (folder == nullptr || !folder->IsFolder()) return false;
  if (first != nullptr) *first = -1;
  for (int i = 0; i < layers.num; ++i) {
    if (!BelongFolder(i, folder->ID())) continue;
    if (first != nullptr) *first = i;
    if (last != nullptr) *last = f;
    return true;
  }
  return false;
}

// Unlike FolderRange, this follows only the unbroken run directly below the folder, and an empty
// folder succeeds with both ends at f. With members at 1, 3 and 4 and the folder at 5 it gives 3
// to 5, where FolderRange gives 1 to 5.
bool CDizovEngine::FolderRange2(int f, int* first, int* last) const {
  const CDizovLayer* folder = LayerAt(f);
  if (folder == nullptr || !folder->IsFolder()) return false;
  int lo = f;
  for (int i = f - 1; i >= 0 && BelongFolder(i, folder->ID()); --i) lo = i;
  if (first != nullptr) *first = lo;
  if (last != nullptr) *last = f;
  return true;
}

int CDizovEngine::FolderIndex(int i) const {
  const CDizovLayer* l = LayerAt(i);
  return l == nullptr ? -1 : FindLayerIndexByID(l->ParentID());
}

// Compares the stored parent ID at each level and climbs by cached index, so a direct member is
// recognised even with a stale cache, but deeper nesting is not. The step limit ends the walk if
// parents form a loop.
bool CDizovEngine::BelongFolder(int i, int folderId) const {
  if (LayerAt(i) == nullptr) return false;
  for (int k = i, steps = 0; k >= 0 && steps <= layers.num; k = CachedParent(layers, k), ++steps) {
    if (layers.items[k]->ParentID() == folderId) return true;
  }
  return false;
}

// The same question as BelongFolder, answered by ID at every step, so it also holds while the
// cache is out of date.
bool CDizovEngine::ExistsParent(int i, int id) const {
  const CDizovLayer* l = LayerAt(i);
  for (int steps = 0; l != nullptr && steps <= layers.num; ++steps) {
    if (l->ParentID() == id) return true;
    l = FindLayerByID(l->ParentID());
  }
  return false;
}

// The indent is the number of ancestors, so a top-level layer gives 0. The counter also serves as
// the loop limit. For an invalid index clipping is left unwritten.
int CDizovEngine::LayerIndent(int i, bool* clipping) const {
  const CDizovLayer* l = LayerAt(i);
  if (l == nullptr) return 0;
  if (clipping != nullptr) *clipping = l->ClippingOrMasking();
  int n = 0;
  for (const CDizovLayer* p = FindLayerByID(l->ParentID()); p != nullptr && n <= layers.num;
       p = FindLayerByID(p->ParentID())) {
    ++n;
  }
  return n;
}

// Gives the slot of the outermost ancestor, which is i itself for a top-level layer. A missing
// parent or a loop gives -1, so callers must test the result before using it as a slot.
int CDizovEngine::RootLayerIndex(int i) const {
  const CDizovLayer* l = LayerAt(i);
  if (l == nullptr) return -1;
  int k = i;
  for (int steps = 0; steps <= layers.num; ++steps) {
    if (layers.items[k]->NoParent()) return k;
    k = FindLayerIndexByID(layers.items[k]->ParentID());
    if (k < 0) return -1;
  }
  return -1;
}

// The search includes the layer itself: a top-level folder returns itself, while a top-level layer
// that is no folder returns null.
CDizovLayer* CDizovEngine::FindRootFolderByID(int id) {
  CDizovLayer* l = FindLayerByID(id);
  for (int steps = 0; l != nullptr && steps <= layers.num; ++steps) {
    if (l->IsFolder() && l->NoParent()) return l;
    if (l->NoParent()) return nullptr;
    l = FindLayerByID(l->ParentID());
  }
  return nullptr;
}

// Only the starting layer is searched by ID; the climb uses the cached parents and needs them up
// to date.
const CDizovLayer* CDizovEngine::FindRootFolderByIDFast(int id) const {
  int k = FindLayerIndexByID(id);
  for (int steps = 0; k >= 0 && steps <= layers.num; ++steps) {
    const CDizovLayer* l = layers.items[k];
    if (l->IsFolder() && l->NoParent()) return l;
    if (l->NoParent()) return nullptr;
    k = CachedParent(layers, k);
  }
  return nullptr;
}

// Opens every ancestor so that the layer gets a row in the layer window. If the layer is itself a
// folder, its own state is not changed.
void CDizovEngine::OpenBelongFolder(int i) {
  const CDizovLayer* l = LayerAt(i);
  for (int steps = 0; l != nullptr && steps <= layers.num; ++steps) {
    CDizovLayer* p = FindLayerByID(l->ParentID());
    if (p == nullptr) return;
    p->SetOpenFolder(true);
    l = p;
  }
}

// Only the open state of the ancestors counts, not whether layers are shown on the canvas. A
// parent that cannot be found ends the walk as visible, so an orphaned layer still has a row and
// stays reachable.
bool CDizovEngine::LayerVisibleUI(int i) const {
  const CDizovLayer* l = LayerAt(i);
  if (l == nullptr) return false;
  for (int steps = 0; steps <= layers.num; ++steps) {
    const CDizovLayer* p = FindLayerByID(l->ParentID());
    if (p == nullptr) return true;
    if (!p->OpenFolder()) return false;
    l = p;
  }
  return true;
}

// Both lists run in step from the bottom of the stack to the top, the reverse of the row numbers
// from LayerIndexUI.
void CDizovEngine::UILayerList(std::vector<CDizovLayer*>& list, std::vector<int>& indexes) {
  list.clear();
  indexes.clear();
  for (int i = 0; i < layers.num; ++i) {
    if (!LayerVisibleUI(i)) continue;
    list.push_back(layers.items[i]);
    indexes.push_back(i);
  }
}

// Rows count from the top of the window. With five layers, where layer 3 is hidden in a closed
// folder at 4, layer 1 has the rows of 4 and 2 above it and gets row 2.
int CDizovEngine::LayerIndexUI(int i) const {
  if (LayerAt(i) == nullptr || !LayerVisibleUI(i)) return -1;
  int row = 0;
  for (int k = layers.num - 1; k > i; --k) row += LayerVisibleUI(k) ? 1 : 0;
  return row;
}

// A layer is in order when it is at the top level, or when its parent exists, is a folder, and has
// the layer in its unbroken run. The run is found through cached parents, so the cache must be
// current.
bool CDizovEngine::CheckLayerRelation(int i) const {
  const CDizovLayer* l = LayerAt(i);
  if (l == nullptr) return false;
  if (l->NoParent()) return true;
  const int p = FindLayerIndexByID(l->ParentID());
  if (p < 0) return false;
  int first = 0, last = 0;
  if (!FolderRange2(p, &first, &last)) return false;
  return i >= first && i <= last;
}

bool CDizovEngine::CheckLayerRelation() const {
  for (int i = 0; i < layers.num; ++i) {
    if (!CheckLayerRelation(i)) return false;
  }
  return true;
}

void CDizovEngine::RepairLayerRelation() {
  for (int i = 0; i < layers.num; ++i) {
    CDizovLayer* l = layers.items[i];
    // Folders with a missing parent are detached before the ranges are tested, so their members
    // are judged against a valid folder. Other layers with a missing parent are caught by the
    // check below.
    if (l->IsFolder() && FindLayerByID(l->ParentID()) == nullptr) l->SetParentID(-1);
  }
  // The ranges below walk cached parents: they must describe the stack as it is now.
  UpdateLayerParentIndex();
  // Collected as pointers before anything moves, because each move shifts the slots.
  std::vector<CDizovLayer*> broken;
  for (int i = 0; i < layers.num; ++i) {
    if (!CheckLayerRelation(i)) broken.push_back(layers.items[i]);
  }
  for (CDizovLayer* l : broken) {
    l->SetParentID(-1);
    for (int i = 0; i < layers.num; ++i) {
      if (layers.items[i] == l) {
        // Each broken layer goes to the top of the stack, outside every folder's run. Handling
        // them in stack order keeps their order among themselves.
        layers.insert(layers.num - 1, i);
        break;
      }
    }
  }
  // The moves have changed slots and parents, so the cache is rebuilt before anyone else walks it.
  UpdateLayerParentIndex();
  layers.select_adjust();
}

// Cancelling erases the folder's own slot, so a folder that is the only layer cannot be cancelled.
bool CDizovEngine::CanCancelFolder() const {
  const CDizovLayer* a = ActiveLayer();
  return SelectedCount() <= 1 && a != nullptr && a->IsFolder() && layers.num > 1;
}

// ---- Bounds ----

NRECT CDizovEngine::FolderRect(int f, bool exact) const {
  NRECT u;
  int first = 0, last = 0;
  // A folder without members yields the default rectangle.
  if (!FolderRange(f, &first, &last)) return u;
  // Hidden layers are included here, unlike in UpdateFolderBoundRect. exact selects the detailed
  // measurement of the coloured area.
  for (int i = first; i <= last; ++i) {
    const CDizovLayer* l = layers.items[i];
    NRECT r;
    if (l->Is64Bpp()) {
      r = exact ? l->img64.ColoredRectDetail() : l->img64.ColoredRect();
    } else if (l->Is32Bpp()) {
      r = exact ? l->img32.ColoredRectDetail() : l->img32.ColoredRect();
    } else if (l->Is8Bpp()) {
      r = exact ? l->img8.ColoredRectDetail() : l->img8.ColoredRect();
    } else if (l->Is1Bpp()) {
      r = exact ? l->img1.ColoredRectDetail() : l->img1.ColoredRect();
    } else {
      // Kinds without one of these four bitmaps, nested folders included, add nothing; the members
      // of nested folders lie in the range themselves.
      continue;
    }
    if (r.IsNull()) continue;
    // The rectangle is relative to the layer, so it is shifted by the layer's offset before
    // rectangles of different layers are joined.
    r.Move(l->OfsX(), l->OfsY());
    u.Add(&r);
  }
  return u;
}

// Joins the stored bounds of the visible members at any depth. Only a member's own visibility is
// tested, so a layer in a hidden subfolder still counts.
void CDizovEngine::UpdateFolderBoundRect(int f) {
  CDizovLayer* folder = LayerAt(f);
  if (folder == nullptr || !folder->IsFolder()) return;
  NRECT u;
  for (int i = 0; i < layers.num; ++i) {
    const CDizovLayer* l = layers.items[i];
    if (l->IsFolder() || !l->Visible() || !BelongFolder(i, folder->ID())) continue;
    NRECT r = l->BoundRect();
    if (r.IsNull()) continue;
    r.Move(l->OfsX(), l->OfsY());
    u.Add(&r);
  }
  folder->SetBoundRect(u);
}

// Each folder is computed from the layers and not from the rectangles of nested folders, so the
// order of the loop does not matter.
void CDizovEngine::UpdateFolderBoundRect() {
  for (int i = 0; i < layers.num; ++i) {
    if (layers.items[i]->IsFolder()) UpdateFolderBoundRect(i);
  }
}

void CDizovEngine::UpdateBoundRect() {
  boundRect.SetNull();
  for (int i = 0; i < layers.num; ++i) {
    const CDizovLayer* l = layers.items[i];
    if (l->IsFolder()) continue;
    // No offset is added here, as this rectangle is already in canvas coordinates.
    const NRECT r = l->ColoredRectCanvas();
    if (!r.IsNull()) boundRect.Add(&r);
  }
}

// ---- Visibility ----

bool CDizovEngine::LayerVisible(int i) const {
  const CDizovLayer* l = LayerAt(i);
  for (int steps = 0; l != nullptr && steps <= layers.num; ++steps) {
    if (!l->Visible()) return false;
    if (l->NoParent()) return true;
    // A missing parent ends the loop with false, so an orphaned layer is not shown, although
    // LayerVisibleUI still gives it a row.
    l = FindLayerByID(l->ParentID());
  }
  return false;
}

// The cached counterpart of LayerVisible. broken separates a damaged tree from a layer that is
// merely hidden: it is set for an invalid index, a layer that is its own parent, and a loop.
bool CDizovEngine::LayerVisibleFast(int i, bool& broken) const {
  broken = false;
  if (LayerAt(i) == nullptr) {
    broken = true;
    return false;
  }
  int k = i;
  for (int steps = 0; steps <= layers.num; ++steps) {
    const CDizovLayer* l = layers.items[k];
    if (!l->Visible()) return false;
    if (l->NoParent()) return true;
    const int p = l->ParentIndex();
    if (p == k) {
      broken = true;
      return false;
    }
    // No valid cached parent, as when the parent was not found, counts as hidden but is not
    // reported as broken.
    if (p < 0 || p >= layers.num) return false;
    k = p;
  }
  broken = true;
  return false;
}

// Starts at the parent, so the layer's own visibility has no influence on the answer.
bool CDizovEngine::ParentFolderHidden(int i) const {
  if (LayerAt(i) == nullptr) return false;
  int k = CachedParent(layers, i);
  for (int steps = 0; k >= 0 && steps <= layers.num; ++steps, k = CachedParent(layers, k)) {
    if (!layers.items[k]->Visible()) return true;
  }
  return false;
}

// Limits display to the frame being edited: a layer is shown when its top-level folder is also
// that of the active layer. Layers outside any top-level folder are shown in every frame, and so
// is everything when the active layer has no such folder.
bool CDizovEngine::LayerVisibleAnime(int i) const {
  const CDizovLayer* l = LayerAt(i);
  if (l == nullptr) return true;
  const CDizovLayer* root = FindRootFolderByIDFast(l->ID());
  if (root != nullptr && animation->baseLayer) {
    const std::vector<int32_t>& frames = animation->frames;
    const CDizovLayer* f0 = frames.empty() ? nullptr : LayerAt(frames[0]);
    // With the base layer option on, the first frame stays visible whichever frame is active.
    if (f0 != nullptr && f0->ID() == root->ID()) return true;
  }
  const CDizovLayer* active = ActiveLayer();
  const CDizovLayer* activeRoot = active == nullptr ? nullptr : FindRootFolderByIDFast(active->ID());
  if (root != nullptr && activeRoot != nullptr && root != activeRoot) return false;
  return true;
}

// Finds the container a layer is really composed into by climbing past pass-through folders; -1
// means the canvas. visible is only ever cleared and alpha is scaled in place, so the caller must
// set both beforehand. The folder returned does not contribute its own visibility or alpha.
int CDizovEngine::FolderIndexThrough(int i, bool* visible, int* alpha, int skip) const {
  const CDizovLayer* l = LayerAt(i);
  if (l == nullptr) return -1;
  int k = FindLayerIndexByID(l->ParentID());
  for (int steps = 0; k >= 0 && steps <= layers.num; ++steps) {
    const CDizovLayer* f = layers.items[k];
    if (!f->IsFolder() || !f->ModeThrough()) return k;
    if (k != skip) {
      if (!f->Visible() && visible != nullptr) *visible = false;
      // Each folder scales the alpha and truncates: 200 through a folder at 128 gives 100, and
      // through a second one at 128 gives 50.
      if (alpha != nullptr) *alpha = *alpha * int(f->Alpha()) / 255;
    }
    k = FindLayerIndexByID(f->ParentID());
  }
  return -1;
}

// Lists the pass-through folders above a layer from the innermost outwards. Folders that are not
// pass-through are left out but do not stop the climb. A folder given as the layer gets an empty
// list.
std::vector<int32_t> CDizovEngine::GetThroughFolderFast(int i, bool nearestOnly) const {
  std::vector<int32_t> list;
  const CDizovLayer* l = LayerAt(i);
  if (l == nullptr || l->IsFolder()) return list;
  int k = CachedParent(layers, i);
  for (int steps = 0; k >= 0 && steps <= layers.num; ++steps, k = CachedParent(layers, k)) {
    const CDizovLayer* f = layers.items[k];
    if (f->IsFolder() && f->ModeThrough()) list.push_back(k);
    // With nearestOnly just the direct parent is looked at, so the list is empty if that one is
    // not pass-through.
    if (nearestOnly) break;
  }
  return list;
}

void CDizovEngine::CacheThroughFolderFast(bool nearestOnly) {
  for (int i = 0; i < layers.num; ++i) {
    CDizovLayer* l = layers.items[i];
    // Cleared for hidden layers too, so that no slots from an earlier stack remain. The cache
    // stores indices and has to be rebuilt after UpdateLayerParentIndex whenever the stack
    // changes.
    l->throughFolderCache.clear();
    bool broken = false;
    if (LayerVisibleFast(i, broken)) l->throughFolderCache = GetThroughFolderFast(i, nearestOnly);
  }
}

// ---- Clipping groups ----

int CDizovEngine::ClipBaseIndex(int i) const {
  const CDizovLayer* l = LayerAt(i);
  if (l == nullptr || !l->ClippingOrMasking()) return -1;
  for (int k = i; k >= 0; --k) {
    const CDizovLayer* b = layers.items[k];
    // Layers with another parent are passed over, so members of a folder lying in between do not
    // end the search.
    if (b->ParentID() == l->ParentID() && !b->ClippingOrMasking()) return k;
  }
  return -1;
}

// Only the nearest sibling above decides; layers with another parent are skipped. With no sibling
// above, there is no group and the answer is false.
bool CDizovEngine::ClipBase(int i) const {
  const CDizovLayer* l = LayerAt(i);
  if (l == nullptr || l->ClippingOrMasking()) return false;
  for (int k = i + 1; k < layers.num; ++k) {
    const CDizovLayer* a = layers.items[k];
    if (a->ParentID() != l->ParentID()) continue;
    return !a->Base();
  }
  return false;
}

// Gives the base only for the last member of a clipping group, the point at which the group can be
// merged. With a base at 0 and clipped layers at 1 and 2, layer 1 gives -1 and layer 2 gives 0.
int CDizovEngine::MergeClippingIndex(int i) const {
  const CDizovLayer* l = LayerAt(i);
  if (l == nullptr || !l->ClippingOrMasking()) return -1;
  const int b = ClipBaseIndex(i);
  if (b < 0) return -1;
  for (int k = i + 1; k < layers.num; ++k) {
    const CDizovLayer* a = layers.items[k];
    if (a->ParentID() != l->ParentID() || !a->ClippingOrMasking()) continue;
    // A clipping sibling with another base belongs to a later group and does not count.
    if (ClipBaseIndex(k) != b) continue;
    // A pass-through folder higher in the group does not count as a later member, so the layer
    // below it can still be the last.
    if (!(a->IsFolder() && a->ModeThrough())) return -1;
  }
  return b;
}

// Finds the base of the layer's group, which may be the layer itself, and returns that base's
// buffer for one worker slice. buffers selects the 32-bit or 64-bit set. Buffer and rectangle
// belong to the base layer and must not outlive it. On failure base is -1 and rect is left
// unwritten.
template <class Image>
Image* CDizovEngine::ClipBuffer(int i, NRECT** rect, int* base, int slice,
                               std::array<Image, 16> CDizovLayer::*buffers) {
  if (base != nullptr) *base = -1;
  const CDizovLayer* l = LayerAt(i);
  if (l == nullptr || slice < 0 || slice >= CDizovLayer::kWorkers) return nullptr;
  for (int k = i; k >= 0; --k) {
    CDizovLayer* b = layers.items[k];
    if (b->ParentID() != l->ParentID() || !b->Base()) continue;
    if (base != nullptr) *base = k;
    if (rect != nullptr) *rect = &b->dirtyRect[size_t(slice)];
    return &(b->*buffers)[size_t(slice)];
  }
  return nullptr;
}

CImage32* CDizovEngine::ClipBuffer32(int i, NRECT** rect, int* base, int slice) {
  return ClipBuffer(i, rect, base, slice, &CDizovLayer::clipBuffer32);
}

CImage64* CDizovEngine::ClipBuffer64(int i, NRECT** rect, int* base, int slice) {
  return ClipBuffer(i, rect, base, slice, &CDizovLayer::clipBuffer64);
}

// groupEnd is only ever set to true here, so the caller has to clear it first. A hidden ancestor
// leaves it unchanged, because then the whole group is not shown.
void CDizovEngine::ClippingLVF(int i, bool& groupEnd) const {
  const CDizovLayer* l = LayerAt(i);
  if (l == nullptr || !l->ClippingOrMasking()) return;
  for (int k = CachedParent(layers, i), steps = 0; k >= 0 && steps <= layers.num;
       k = CachedParent(layers, k), ++steps) {
    if (!layers.items[k]->Visible()) return;
  }
  const CDizovLayer* above = LayerAt(i + 1);
  // The layer itself may be hidden: a group still ends at its last member.
  if (above == nullptr || !above->ClippingOrMasking() || above->ParentID() != l->ParentID()) {
    groupEnd = true;
  }
}

// Resets both first-use marks of every layer for one slot and leaves the other slots as they are.
void CDizovEngine::InitFirstFolder(int slot) {
  for (int i = 0; i < layers.num; ++i) {
    layers.items[i]->SetFirstFolder(true, slot);
    layers.items[i]->SetFirstClip(true, slot);
  }
}

}  // namespace kelm
