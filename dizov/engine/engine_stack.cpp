// Adding, duplicating, removing and cancelling layers, and their capability tests. The
// operations change the stack only: callers record undo before and refresh afterwards.
#include <algorithm>

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_animation.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "kelm/base/str.h"

namespace kelm {

namespace {

// Message ids of the default names.
constexpr int kMsgLayer = 0, kMsgFolder = 2, kMsgFrame = 3, kMsgMask = 4, kMsgStencil = 5;
// The word is looked for in a source's name, and the "copy of" text is built only when it is
// absent, so both ids have to stay a matching pair in every translation.
constexpr int kMsgCopyOf = 17, kMsgCopyOfWord = 18;

std::wstring Msg(int id) { return S(TDizovString(id)); }

// Inserting a layer makes it current and alone selected; the duplications that leave the
// selection as it was take it down first and put it back by layer identity afterwards.
class CKeepSelection {
 public:
  // Layers are remembered by pointer, because each insertion shifts the indices above it. Create
  // the object before the first add, as the add already changes the selection.
  explicit CKeepSelection(CDizovEngine& e) : engine(e), active(e.ActiveLayer()) {
    for (int i = 0; i < e.LayerNum(); ++i) {
      if (e.Flag(i)) selected.push_back(e.LayerAt(i));
    }
  }
  // Every flag is rewritten, so layers missing from the saved list, the new copies among them, end
  // up unselected. If the former active layer is no longer in the stack, the current index stays
  // as the insertions left it.
  ~CKeepSelection() {
    CDizovEngine::TLayers& layers = engine.layers;
    for (int i = 0; i < layers.num && i < layers.sel.num; ++i) {
      CDizovLayer* l = layers.items[i];
      *layers.sel.items[i] = std::find(selected.begin(), selected.end(), l) != selected.end();
      if (l == active) layers.index = layers.sel.index = i;
    }
    layers.select_adjust();
  }
  // A copy would run the destructor a second time and restore the selection at an unexpected
  // moment.
  CKeepSelection(const CKeepSelection&) = delete;
  CKeepSelection& operator=(const CKeepSelection&) = delete;

 private:
  CDizovEngine& engine;
  CDizovLayer* active;
  std::vector<CDizovLayer*> selected;
};

}  // namespace

// Slot 0 is the bottom of the stack and a folder sits above its members. The return value is the
// folder the new layer must join, or null for the top level; the slot goes to index. below is both
// input and output: it is read as the request and set to true when the layer goes into an open
// folder or there is no active layer.
CDizovLayer* CDizovEngine::GetAddLayerPosition(bool* inFolder, bool* below, bool forFolder,
                                               bool relative, int* index) {
  const int n = layers.num;
  const int a = layers.index;
  int at = n == 0 ? 0 : a + 1;
  auto done = [&](CDizovLayer* folder) {
    if (index != nullptr) *index = at;
    return folder;
  };
  if (!relative) {
    // A top-level layer put directly above a layer inside a folder would split the folder's
    // run: it goes directly above the active layer's top-level entry instead.
    const int root = RootLayerIndex(a);
    // With members at 1 and 2, their folder at 3 and layer 1 active, the root is 3 and the new
    // layer goes to slot 4. If the parent chain is broken the root is -1 and the slot above the
    // active layer stands.
    if (root >= 0) at = root + 1;
    return done(nullptr);
  }
  CDizovLayer* active = LayerAt(a);
  if (active == nullptr) {
    if (inFolder != nullptr) *inFolder = true;
    if (below != nullptr) *below = true;
    at = n == 0 ? -1 : a;
    return done(nullptr);
  }
  // Taking the folder's own slot pushes the folder up by one, so the new layer becomes its topmost
  // member: a folder at 3 moves to 4 and the layer lands at 3. A new folder enters only an open
  // folder that already has members; next to an empty one it becomes a sibling.
  if (active->IsFolder() && active->OpenFolder() &&
      (!forFolder || !BelongLayerIndex(a).empty())) {
    if (inFolder != nullptr) *inFolder = true;
    if (below != nullptr) *below = true;
    at = a;
    return done(active);
  }
  CDizovLayer* result = nullptr;
  // Otherwise the new layer becomes a sibling of the active one and shares its parent.
  if (!active->NoParent()) {
    if (inFolder != nullptr) *inFolder = true;
    result = FindLayerByID(active->ParentID());
  }
  if (below != nullptr && *below) {
    at = a;
    // Below a closed folder with members the new layer goes below the folder's whole run, so
    // that the run stays unbroken; it joins the folder's own parent, as above.
    int first = 0, last = 0;
    // With members at 2 and 3 and the folder at 4, the slot becomes 2. An empty folder has no
    // range, so the slot stays at the folder itself.
    if (active->IsFolder() && FolderRange(a, &first, &last)) at = first;
  }
  return done(result);
}

// Second half of adding a bitmap layer, run once AddLayerSlot has put it in the stack. The folder
// comes as a pointer because the insertion may have shifted its index.
void CDizovEngine::AddLayerInit(int bits, int maskType, CDizovLayer* folder, CDizovLayer* layer) {
  if (layer == nullptr) return;
  TLayerType kind = LAYER_32BPP;
  bool known = true;
  switch (bits) {
    case 1: kind = LAYER_1BPP; break;
    case 8: kind = LAYER_8BPP; break;
    case 16: kind = LAYER_16BPP; break;
    case 32: kind = LAYER_32BPP; break;
    case 64: kind = LAYER_64BPP; break;
    default: known = false; break;
  }
  // A depth outside the list skips Initialize, yet the layer still gets its ID, name and parent.
  // The wrappers below pass only listed depths.
  if (known) layer->Initialize(kind, Width(), Height(), this);
  layer->SetID(NextLayerID());
  std::wstring base = Msg(kMsgLayer);
  // maskType counts only at 8 bits, and its numbers differ from those stored in the layer: 2 gives
  // a stencil with masking type 1, and 1 gives a mask with masking type 0. Other values leave an
  // ordinary layer.
  if (bits == 8 && maskType == 2) {
    base = Msg(kMsgStencil);
    layer->SetMasking(true);
    layer->SetMaskingType(1);
  } else if (bits == 8 && maskType == 1) {
    base = Msg(kMsgMask);
    layer->SetMasking(true);
    layer->SetMaskingType(0);
  }
  layer->SetName(NextLayerName(base));
  if (folder != nullptr) layer->SetParentID(folder->ID());
}

// Shared path of the fixed-depth adders: choose the slot and insert, then initialize. Null means
// the stack took no layer, and nothing has been initialized then.
CDizovLayer* CDizovEngine::AddLayerBits(int* index, bool relative, bool below, int bits,
                                        int maskType) {
  CDizovLayer* folder = nullptr;
  CDizovLayer* layer = AddLayerSlot(index, relative, below, false, &folder);
  if (layer == nullptr) return nullptr;
  AddLayerInit(bits, maskType, folder, layer);
  return layer;
}

CDizovLayer* CDizovEngine::AddLayer1(int* index, bool relative, bool below) {
  return AddLayerBits(index, relative, below, 1, 0);
}
CDizovLayer* CDizovEngine::AddLayer8(int* index, bool relative, bool below, int maskType) {
  return AddLayerBits(index, relative, below, 8, maskType);
}
// The mask type is accepted so that the signature matches AddLayer8, but it has no effect at this
// depth.
CDizovLayer* CDizovEngine::AddLayer16(int* index, bool relative, bool below, int) {
  return AddLayerBits(index, relative, below, 16, 0);
}
CDizovLayer* CDizovEngine::AddLayer32(int* index, bool relative, bool below) {
  return AddLayerBits(index, relative, below, 32, 0);
}
CDizovLayer* CDizovEngine::AddLayer64(int* index, bool relative, bool below) {
  return AddLayerBits(index, relative, below, 64, 0);
}

// The document's depth per channel picks the pixel size: 8 bits per channel give 32 bits per
// pixel, 16 give 64. At another depth nothing is added and index is left unwritten.
CDizovLayer* CDizovEngine::AddLayerARGB(int* index, bool relative, bool below) {
  if (LayerDepth8()) return AddLayer32(index, relative, below);
  if (LayerDepth16()) return AddLayer64(index, relative, below);
  return nullptr;
}

CDizovLayer* CDizovEngine::AddLayerDensity(int* index, bool relative, bool below, int maskType) {
  if (LayerDepth8()) return AddLayer8(index, relative, below, maskType);
  if (LayerDepth16()) return AddLayer16(index, relative, below, maskType);
  return nullptr;
}

CDizovLayer* CDizovEngine::AddLayerFolder(int* index, bool relative, bool below) {
  const CDizovLayer* active = ActiveLayer();
  // With animation on, an active top-level folder stands for a frame, so the new folder is another
  // frame.
  const bool frame = animation->enabled && active != nullptr && active->IsFolder() &&
                     active->NoParent();
  // Placement relative to an open frame with members would nest the new folder inside it; the
  // absolute placement puts it directly above, at the top level.
  if (frame) relative = false;
  CDizovLayer* folder = nullptr;
  CDizovLayer* layer = AddLayerSlot(index, relative, below, true, &folder);
  if (layer == nullptr) return nullptr;
  layer->Initialize(LAYER_FOLDER, Width(), Height(), this);
  layer->SetID(NextLayerID());
  layer->SetMode(BLEND_THROUGH);
  if (frame) {
    layer->SetName(Msg(kMsgFrame) + L" " + IntToStringN(FrameNum()));
  } else {
    layer->SetName(NextLayerName(Msg(kMsgFolder)));
  }
  layer->UpdateHistogram();
  if (folder != nullptr) layer->SetParentID(folder->ID());
  return layer;
}

// Common first step of most adders. below is a by-value copy, so what GetAddLayerPosition writes
// to it stays here. index is filled before the insertion, so it holds the intended slot even when
// null is returned.
CDizovLayer* CDizovEngine::AddLayerSlot(int* index, bool relative, bool below, bool forFolder,
                                        CDizovLayer** folder) {
  bool inFolder = false;
  int at = 0;
  *folder = GetAddLayerPosition(&inFolder, &below, forFolder, relative, &at);
  if (index != nullptr) *index = at;
  return layers.add(at);
}

// Shared by the vector, text and pen adders, which differ only in kind. The ID is assigned after
// Initialize and the parent last, as in the bitmap path.
CDizovLayer* CDizovEngine::AddLayerContent(int* index, bool relative, bool below,
                                           TLayerType kind) {
  CDizovLayer* folder = nullptr;
  CDizovLayer* layer = AddLayerSlot(index, relative, below, false, &folder);
  if (layer == nullptr) return nullptr;
  layer->Initialize(kind, Width(), Height(), this);
  layer->SetID(NextLayerID());
  if (kind == LAYER_VECTOR) ResizePreview(previewCache->Width(), previewCache->Height());
  layer->SetName(NextLayerName(Msg(kMsgLayer)));
  if (kind == LAYER_PEN) layer->UpdateHistogram();
  if (folder != nullptr) layer->SetParentID(folder->ID());
  return layer;
}

CDizovLayer* CDizovEngine::AddLayerVector(int* index, bool relative, bool below) {
  return AddLayerContent(index, relative, below, LAYER_VECTOR);
}
CDizovLayer* CDizovEngine::AddLayerText(int* index, bool relative, bool below) {
  return AddLayerContent(index, relative, below, LAYER_TEXT);
}
CDizovLayer* CDizovEngine::AddLayerPen(int* index, bool relative, bool below) {
  return AddLayerContent(index, relative, below, LAYER_PEN);
}

// An adjustment layer is set up by hand, without Initialize: it gets the engine pointer, type, ID
// and parent, but no canvas size and no name here.
CDizovLayer* CDizovEngine::AddLayerAdjust(int* index, bool relative, bool below) {
  CDizovLayer* folder = nullptr;
  CDizovLayer* layer = AddLayerSlot(index, relative, below, false, &folder);
  if (layer == nullptr) return nullptr;
  layer->core = this;
  layer->SetType(LAYER_ADJUST);
  layer->SetID(NextLayerID());
  if (folder != nullptr) layer->SetParentID(folder->ID());
  return layer;
}

// Puts a one-bit layer at the very bottom with every tile filled with set pixels, so that the
// layer's colour alone makes a uniform background over the whole canvas.
CDizovLayer* CDizovEngine::AddLayerForPSD(TBpp32 color) {
  CDizovLayer* layer = layers.add(0);
  if (layer == nullptr) return nullptr;
  layer->Initialize(LAYER_1BPP, Width(), Height(), this);
  CImageTile<CImage1, 128>& img = layer->img1;
  for (int r = 0; r < img.Rows(); ++r) {
    for (int c = 0; c < img.Columns(); ++c) img.SetTileColor(c, r, TBpp1{1});
  }
  layer->SetID(NextLayerID());
  layer->SetColor(color);
  layer->SetName(L"BG");
  return layer;
}

// The layer takes its size from the image, not from the canvas, and the engine pointer is set by
// hand because Initialize is not called. Null images are skipped; if all three are null, the layer
// is added without pixels or an assigned kind.
CDizovLayer* CDizovEngine::AddLayerImage(int index, CImageTile<CImage32, 128>* i32,
                                         CImageTile<CImage8, 128>* i8,
                                         CImageTile<CImage1, 128>* i1) {
  CDizovLayer* layer = layers.add(index);
  if (layer == nullptr) return nullptr;
  layer->core = this;
  layer->SetID(NextLayerID());
  layer->SetName(NextLayerName(Msg(kMsgLayer)));
  // With several images the last one given decides the kind.
  auto take = [&](auto* src, TLayerType kind, auto& dst) {
    if (src == nullptr) return;
    layer->SetType(kind);
    layer->Resize(src->Width(), src->Height());
    // The target needs the source's size before the loop, so that both have the same tile grid and
    // each tile is copied to its own position.
    dst.Resize(src->Width(), src->Height());
    for (int r = 0; r < dst.Rows(); ++r) {
      for (int c = 0; c < dst.Columns(); ++c) dst.CopyTile(c, r, *src);
    }
  };
  take(i32, LAYER_32BPP, layer->img32);
  take(i8, LAYER_8BPP, layer->img8);
  take(i1, LAYER_1BPP, layer->img1);
  layer->UpdateHistogram();
  layer->ClearThumb();
  layer->OnUpdate();
  return layer;
}

// Converts plain images to tiled ones and hands them to the tiled overload. The temporaries live
// until that call returns, which is enough because it copies the tiles; an image not given stays
// null on the way.
CDizovLayer* CDizovEngine::AddLayerImage(int index, CImage32* i32, CImage8* i8, CImage1* i1) {
  std::unique_ptr<CImageTile<CImage32, 128>> t32;
  std::unique_ptr<CImageTile<CImage8, 128>> t8;
  std::unique_ptr<CImageTile<CImage1, 128>> t1;
  if (i32 != nullptr) (t32 = std::make_unique<CImageTile<CImage32, 128>>())->Copy(i32);
  if (i8 != nullptr) (t8 = std::make_unique<CImageTile<CImage8, 128>>())->Copy(i8);
  if (i1 != nullptr) (t1 = std::make_unique<CImageTile<CImage1, 128>>())->Copy(i1);
  return AddLayerImage(index, t32.get(), t8.get(), t1.get());
}

// Inserts above index, so -1 means the bottom. Unlike the other adders it assigns no fresh ID or
// name itself, which leaves identity to Copy and the caller.
CDizovLayer* CDizovEngine::AddLayer(int index, CDizovLayer* src) {
  CDizovLayer* layer = layers.add(index + 1);
  if (layer == nullptr) return nullptr;
  if (src != nullptr) layer->Copy(*src, this);
  return layer;
}

// Tells whether a layer added above the active one should clip. With a base at 0 and a clipping
// layer at 1, an unclipped layer inserted between them would become the new base of the upper one.
// Ask before adding, because the insertion changes the active layer.
bool CDizovEngine::GetAddLayerProp(bool* clipping) const {
  bool f = false;
  const int a = ActiveIndex();
  const CDizovLayer* above = LayerAt(a + 1);
  if (a >= 0 && above != nullptr) {
    f = above->Clipping();
    // Next to a folder on either side the new layer does not inherit clipping.
    if (above->IsFolder() || ActiveLayer()->IsFolder()) f = false;
  }
  if (clipping != nullptr) *clipping = f;
  return f;
}

// Second half of GetAddLayerProp, applied to the new layer. It can only switch clipping on; false
// leaves the layer as it is.
void CDizovEngine::ApplyAddLayerProp(CDizovLayer* layer, bool clipping) {
  if (layer != nullptr && clipping) layer->SetClipping(true);
}

// ---- Duplicating ----

CDizovLayer* CDizovEngine::DuplicateLayer(int* index) {
  const int a = ActiveIndex();
  CDizovLayer* active = ActiveLayer();
  int first = 0, last = 0;
  // A folder with members is copied as a whole block. This path returns null and leaves index
  // unwritten, so a null result does not by itself mean failure.
  if (active != nullptr && active->IsFolder() && FolderRange(a, &first, &last)) {
    // The pointers are taken out first because inserting the copies changes the slots. The end is
    // last + 1, so the folder itself is included as the final entry.
    std::vector<CDizovLayer*> list(layers.items.get() + first, layers.items.get() + last + 1);
    DuplicateLayer(list, last);
    return nullptr;
  }
  const int at = layers.num == 0 ? 0 : a + 1;
  if (index != nullptr) *index = at;
  CDizovLayer* copy = layers.add(at);
  if (copy == nullptr) return nullptr;
  if (active != nullptr) {
    copy->Copy(*active, this);
    const std::wstring& name = active->Name();
    // A source already named as a copy passes its name on unchanged, so repeated duplication does
    // not pile up prefixes.
    if (name.find(Msg(kMsgCopyOfWord)) != std::wstring::npos) {
      copy->SetName(name);
    } else {
      // The parameter has to be set before Msg builds the text that contains the name.
      SParam(0, name);
      copy->SetName(Msg(kMsgCopyOf));
    }
  }
  // Set after Copy, so the duplicate ends with an ID of its own whatever Copy brought along.
  copy->SetID(NextLayerID());
  copy->UpdateHistogram();
  copy->SetEdited(true);
  SetActive(at);
  return copy;
}

// Copies a block to the slots above top while keeping its inner structure. The list runs from
// bottom to top and ends with the folder that encloses the rest.
void CDizovEngine::DuplicateLayer(std::vector<CDizovLayer*>& list, int top) {
  if (list.empty()) return;
  const CKeepSelection keep(*this);
  // Read before the first copy exists, so that the base of the new IDs stays fixed during the
  // loop.
  const int maxId = MaxLayerID();
  int minId = list[0]->ID();
  for (const CDizovLayer* l : list) minId = std::min(minId, l->ID());
  for (size_t k = 0; k < list.size(); ++k) {
    CDizovLayer* copy = layers.add(top + 1 + int(k));
    if (copy == nullptr) return;
    const CDizovLayer* src = list[k];
    copy->Copy(*src, this);
    // New IDs keep the spacing of the old ones, so parent links can be computed without a table.
    // With IDs 4 and 6 and a maximum of 9, the copies get 10 and 12, and a member whose parent was
    // 6 now points to 12.
    copy->SetID(maxId + (src->ID() - minId) + 1);
    copy->SetEdited(true);
    const int p = src->ParentID();
    // The last entry is the folder heading the block. Its parent lies outside the block, so it
    // must not be shifted like the others.
    if (p != -1 && k + 1 < list.size()) copy->SetParentID(maxId + (p - minId) + 1);
  }
  DetachCopiesOfMissing(top + 1, int(list.size()), list.back()->ParentID());
}

// Checks the count slots from first on, stopping at the top of the stack because fewer copies may
// have been made than planned. Copies at the top level are left alone.
void CDizovEngine::DetachCopiesOfMissing(int first, int count, int parent) {
  // When the stack filled up before a folder's copy was made, the copies of its members would
  // name a folder that does not exist; they join the parent the block lies in instead.
  for (int i = first; i < first + count && i < layers.num; ++i) {
    CDizovLayer* l = layers.items[i];
    if (!l->NoParent() && FindLayerByID(l->ParentID()) == nullptr) l->SetParentID(parent);
  }
}

// Copies the affected layers as one block above the topmost of them. It counts on
// AffectedLayerIndex listing slots in ascending order, since the last entry is taken as the top.
void CDizovEngine::DuplicateLayerSelected() {
  const std::vector<int> affected = AffectedLayerIndex();
  if (affected.empty()) return;
  std::vector<int> ids;
  for (int i : affected) ids.push_back(layers.items[i]->ID());
  const int top = affected.back();
  // A copy whose parent is not being copied joins the parent of the topmost source, because that
  // is where the block lies.
  const int parent0 = layers.items[top]->ParentID();
  const int maxId = MaxLayerID();
  CDizovLayer* const active = ActiveLayer();
  for (size_t k = 0; k < ids.size(); ++k) {
    const CDizovLayer* src = FindLayerByID(ids[k]);
    if (src == nullptr) continue;
    CDizovLayer* copy = layers.add(top + 1 + int(k));
    if (copy == nullptr) break;
    copy->Copy(*src, this);
    // IDs are handed out densely by position in the list, which lets a parent's new ID be computed
    // before its copy exists.
    copy->SetID(maxId + 1 + int(k));
    copy->SetEdited(true);
    const auto j = std::find(ids.begin(), ids.end(), src->ParentID());
    // With source IDs 5 and 8, where 8 is the folder of 5, and a maximum of 9, the copies get 10
    // and 11. The parent 8 is found at position 1, so the copy of 5 gets 9 + 1 + 1 = 11.
    copy->SetParentID(j != ids.end() ? maxId + 1 + int(j - ids.begin()) : parent0);
  }
  DetachCopiesOfMissing(top + 1, int(ids.size()), parent0);
  // The source stays active (and alone selected); the copies all land above it.
  int a = layers.index;
  // The active layer is searched by pointer because each insertion has moved the current index to
  // a copy.
  for (int i = 0; i < layers.num; ++i) {
    if (layers.items[i] == active) a = i;
  }
  SetActive(a);
}

// True when duplicating the active layer needs a single slot: it is no folder, or a folder without
// members.
bool CDizovEngine::CanSimpleDuplicate() const {
  const CDizovLayer* a = ActiveLayer();
  return a == nullptr || !a->IsFolder() || BelongLayerIndex(ActiveIndex()).empty();
}

bool CDizovEngine::CanDuplicateLayer() const {
  const int s = SelectedCount();
  const int n = layers.num;
  if (s == 0) return true;
  if (s != 1) return n + s <= kMaxLayers;
  if (CanSimpleDuplicate()) return n < kMaxLayers;
  int first = 0, last = 0;
  // A folder needs room for its whole run: members at 2 to 4 and the folder at 5 take four more
  // slots.
  return FolderRange(ActiveIndex(), &first, &last) && n + (last - first + 1) <= kMaxLayers;
}

// ---- Removing ----

void CDizovEngine::RemoveLayer(int i) {
  CDizovLayer* l = LayerAt(i);
  if (l == nullptr) return;
  if (l->IsFolder()) {
    // The members are counted before anything is erased, while the parent links still describe the
    // stack.
    const int m = int(BelongLayerIndex(i).size());
    // The same slot is erased each time because the layers above slide down. For a folder at 5
    // with two members, slot 3 is erased three times, taking old slots 3, 4 and 5. This relies on
    // the members lying directly below their folder.
    for (int k = 0; k <= m; ++k) layers.erase(i - m);
  } else {
    layers.erase(i);
  }
  SetActive(layers.index);
}

void CDizovEngine::RemoveLayerSelected(bool all) {
  const std::vector<int> affected = AffectedLayerIndex();
  // Unless all is set, a selection covering the whole stack is refused, so at least one layer
  // remains.
  if (!all && int(affected.size()) == layers.num) return;
  // Erasing from the top down keeps the remaining, lower indices valid.
  for (auto it = affected.rbegin(); it != affected.rend(); ++it) layers.erase(*it);
  if (layers.num == 0) return;
  for (int i = 0; i < layers.num; ++i) {
    CDizovLayer* l = layers.items[i];
    // A layer left behind by its removed folder moves to the top level instead of naming a parent
    // that is gone.
    if (!l->NoParent() && FindLayerByID(l->ParentID()) == nullptr) l->SetParentID(-1);
  }
  SetActive(layers.index);
}

bool CDizovEngine::CanRemoveLayer() const {
  const CDizovLayer* a = ActiveLayer();
  if (a == nullptr) return false;
  if (LayerLocked(ActiveIndex())) return false;
  // While the layer's mask is being operated on, the tests below are skipped, so even a single
  // layer passes.
  if (a->OpMask()) return true;
  const int affected = int(AffectedLayerIndex().size());
  if (!(layers.num > 1 && affected < layers.num)) return false;
  // The folder goes together with its members, so at least one layer outside them must remain.
  if (a->IsFolder()) return int(BelongLayerIndex(ActiveIndex()).size()) + 1 < layers.num;
  return true;
}

bool CDizovEngine::CanRemoveLayerMask() const {
  const CDizovLayer* a = ActiveLayer();
  return a != nullptr && a->HasMask();
}

bool CDizovEngine::CanLayerUpper() const {
  return layers.num > 1 && ActiveIndex() != layers.num - 1;
}

bool CDizovEngine::CanLayerLower() const {
  if (layers.num < 2) return false;
  // The bottom layer can still go lower when it is inside a folder, since leaving the folder is a
  // step of its own.
  return ActiveIndex() != 0 || !layers.items[0]->NoParent();
}

// t is the target slot, s the source slot and parentId the parent the layer would get there.
bool CDizovEngine::CanLayerInsert(int t, int s, int parentId) const {
  if (layers.num == 1) return false;
  const CDizovLayer* src = LayerAt(s);
  // Same slot and same parent would change nothing. The same slot with another parent is a real
  // move into or out of a folder.
  if (t == s && src != nullptr && src->ParentID() == parentId) return false;
  const std::vector<int> affected = AffectedLayerIndex();
  // Several layers move as a block, so a target within their span, ends included, is refused.
  if (affected.size() >= 2) return t < affected.front() || t > affected.back();
  if (t == s || t == s + 1) return true;
  if (src == nullptr || !src->IsFolder()) return true;
  const CDizovLayer* target = LayerAt(t);
  // A folder cannot be dropped among its own members, at any depth, or it would end up inside
  // itself.
  if (target != nullptr && !target->NoParent() && BelongFolder(t, src->ID())) return false;
  return true;
}

// The list holds triples of layer index, dx and dy; an incomplete triple at the end is ignored.
// {2, 5, -3} moves layer 2 by (5, -3), and with reverse by (-5, 3), which takes the same move
// back.
void CDizovEngine::MoveEach(const std::vector<int>& list, bool reverse) {
  for (size_t k = 0; k + 3 <= list.size(); k += 3) {
    CDizovLayer* l = LayerAt(list[k]);
    if (l == nullptr || !(l->TypeBitmap() || l->IsText() || l->IsVector())) continue;
    const int dx = list[k + 1], dy = list[k + 2];
    l->Move(reverse ? -dx : dx, reverse ? -dy : dy);
  }
  UpdateCopy();
}

// ---- Folder cancel ----

void CDizovEngine::CancelFolder(int pos) {
  // A position outside the stack names no folder: nothing happens.
  if (pos < 0 || pos >= layers.num) return;
  // The folder is made active first because AffectedLayerIndex works from the current selection.
  SetActive(pos);
  CDizovLayer* folder = ActiveLayer();
  if (folder == nullptr || !folder->IsFolder()) return;
  // Both IDs are read now, as the folder must not be touched once it has been erased.
  const int id = folder->ID();
  const int parent = folder->ParentID();
  for (int i : AffectedLayerIndex()) {
    // Only direct members change parent. Layers in nested folders keep theirs, so the inner
    // structure moves up one level intact.
    if (layers.items[i]->ParentID() == id) layers.items[i]->SetParentID(parent);
  }
  layers.erase(pos);
  SetActive(pos);
}

}  // namespace kelm
