/*
 * Keeps the undo history as a ring of kSlots steps, each with an undo record and a redo record at
 * the same slot number. A push writes the data needed to take an edit back into the slot at
 * position and then moves the counters. PopUndo steps back, fills the redo record of that slot
 * from the engine's present state and hands the undo record to its caller, which must apply it
 * only after that capture. PopRedo hands out the redo record and steps forward again. Pushes that
 * read the engine or a layer record what they find at the call, so old values are kept only if the
 * push comes before the edit.
 */
#include "dizov/undo/undo.h"

#include <atomic>
#include <new>
#include <type_traits>
#include <utility>

#include "dizov/engine/engine.h"
#include "dizov/model/layer.h"
#include "dizov/model/pen_object.h"
#include "dizov/model/vector_object.h"
#include "dizov/model/vector_prop.h"
#include "dizov/undo/engine_packed.h"
#include "kelm/base/dirty_rect.h"
#include "kelm/base/release_freed_memory.h"

namespace kelm {

namespace {

// PushCaught asks this hook before it fills a record. Being atomic, it can be swapped while
// another thread loads it.
std::atomic<TUndoStoreHook> gStoreHook{nullptr};

// Slot numbers wrap into 0..127 (a negative sum gets 128 added).
int Wrap(int slot) {
  // The C++ remainder keeps the sign of the dividend, so -1 stays -1 here and becomes 127 below,
  // while 130 becomes 2. Callers can therefore add offsets to position without checking the range
  // first.
  slot %= CDizovUndo::kSlots;
  return slot < 0 ? slot + CDizovUndo::kSlots : slot;
}

using Pack64 = CDizovLayerPacked::Pack64;
using Pack32 = CDizovLayerPacked::Pack32;
using Pack16 = CDizovLayerPacked::Pack16;
using Pack8 = CDizovLayerPacked::Pack8;
using Pack1 = CDizovLayerPacked::Pack1;

// A pack of image over the tiles r touches (flat tiles detected). r is never a null pointer
// here: a null rectangle packs no tile, where a null pointer would pack the whole image.
template <class P, class I>
std::unique_ptr<P> PackRect(const I& image, const NRECT& r, int mode) {
  auto p = std::make_unique<P>(mode);
  p->Encode(image, &r, true);
  return p;
}

// The null rectangle pointer makes Encode take every tile of the image, so undo and redo do not
// depend on a recorded rectangle.
template <class P, class I>
std::unique_ptr<P> PackWhole(const I& image, int mode) {
  auto p = std::make_unique<P>(mode);
  p->Encode(image, nullptr, true);
  return p;
}

// Encode leaves the pack without data when no cell is dirty, and Decode would then return false.
// The callers therefore test the dirty area for null first.
template <class P, class I>
std::unique_ptr<P> PackDirty(const I& image, const CDirtyRect& dirty, int mode) {
  auto p = std::make_unique<P>(mode);
  p->Encode(image, dirty, true);
  return p;
}

std::unique_ptr<CDizovLayerPacked> PackLayer(const CDizovLayer& layer, CDizovCore* core) {
  auto p = std::make_unique<CDizovLayerPacked>();
  p->Encode(layer, core);
  return p;
}

// Entry i belongs to the layer at stack position i, so the list fits only a stack with the same
// layers in the same order, or one paired with LayerIDs.
std::vector<int32_t> ParentIDs(const CDizovEngine& e) {
  std::vector<int32_t> v;
  v.reserve(size_t(e.LayerNum()));
  for (int i = 0; i < e.LayerNum(); ++i) v.push_back(e.LayerAt(i)->ParentID());
  return v;
}

std::vector<int32_t> LayerIDs(const CDizovEngine& e) {
  std::vector<int32_t> v;
  v.reserve(size_t(e.LayerNum()));
  for (int i = 0; i < e.LayerNum(); ++i) v.push_back(e.LayerAt(i)->ID());
  return v;
}

std::vector<int32_t> VisibleFlags(const CDizovEngine& e) {
  std::vector<int32_t> v;
  v.reserve(size_t(e.LayerNum()));
  for (int i = 0; i < e.LayerNum(); ++i) v.push_back(e.LayerAt(i)->Visible() ? 1 : 0);
  return v;
}

std::vector<CDizovLayerProp> AllProps(const CDizovEngine& e) {
  std::vector<CDizovLayerProp> v;
  v.reserve(size_t(e.LayerNum()));
  for (int i = 0; i < e.LayerNum(); ++i) v.push_back(e.LayerAt(i)->Prop());
  return v;
}

// A layer that is not found still gets a default entry, so that entry i of the result stays
// matched to entry i of list. Leaving it out would shift every later property onto the wrong
// layer.
std::vector<CDizovLayerProp> ListProps(const CDizovEngine& e, const std::vector<int32_t>& list) {
  std::vector<CDizovLayerProp> v;
  v.reserve(list.size());
  for (int i : list) {
    const CDizovLayer* l = e.LayerAt(i);
    v.push_back(l != nullptr ? l->Prop() : CDizovLayerProp());
  }
  return v;
}

// Both the push and CaptureRedo fill their record through this function, which keeps the field
// layout equal on both sides: index is the checker flag, index2 to index4 are red, green and blue.
void ReadBG(const CDizovEngine& e, CUndoData& d) {
  d.index = e.checkerBG ? 1 : 0;
  d.index2 = e.bgColor.r;
  d.index3 = e.bgColor.g;
  d.index4 = e.bgColor.b;
}

// The conditional operator binds weaker than &&, so the whole chain is its test. The result is 0
// for no layer, for no mask and for a disabled mask alike.
int MaskEnabledFlag(const CDizovLayer* l) {
  return l != nullptr && l->Mask() != nullptr && l->Mask()->enabled ? 1 : 0;
}

// The objects of a layer that are selected and visible.
std::vector<int32_t> SelectedVisibleObjects(const CDizovLayer& layer) {
  std::vector<int32_t> v;
  const CDizovLayerVector& list = layer.Vector();
  for (int i = 0; i < list.Num(); ++i) {
    if (list.Selected(i) && list.Object(i)->prop.visible) v.push_back(i);
  }
  return v;
}

// A missing object gives a null result instead of an error, so CaptureRedo can pass on the answer
// of VectorAt without testing it.
std::unique_ptr<CDizovVector> CopyVector(const CDizovVector* src, CDizovCore* core) {
  if (src == nullptr) return nullptr;
  auto v = std::make_unique<CDizovVector>();
  v->Copy(src, core);
  return v;
}

// The stored index counts only while there are materials; with none the result is -1, whatever
// index holds.
int CurrentMaterial(const CDizovLayer& layer) {
  const auto& m = layer.Overlay().materials;
  return m.num > 0 ? m.index : -1;
}

// A material's placement by its kind: a picture's position, scale and angle; a rectangle
// frame's corners and line width; a polygon frame's points and line width.
void ReadPlacement(const CDizovLayerOverlayData& m, int kind, CUndoData& d) {
  switch (kind) {
    case CDizovLayerOverlayData::TYPE_IMAGE:
      d.value0 = m.x, d.value1 = m.y, d.value2 = m.mulx, d.value3 = m.muly, d.value4 = m.rot;
      break;
    case CDizovLayerOverlayData::TYPE_FRAME_RECT:
      d.value0 = m.x0, d.value1 = m.y0, d.value2 = m.x1, d.value3 = m.y1, d.value4 = m.fw;
      break;
    case CDizovLayerOverlayData::TYPE_FRAME_POLY:
      d.points = m.points;
      // The line width goes into value0 here but into value4 for a rectangle frame, so a reader of
      // the record must know the kind before using the values.
      d.value0 = m.fw;
      break;
    default: break;
  }
}

// Index, kind, colour and placement of the layer's current material (index -1 without one).
void ReadCurrentMaterial(const CDizovLayer& layer, CUndoData& d) {
  // The index is written before the lookup, so a layer without a current material still leaves -1
  // in the record, with kind, colour and placement untouched.
  d.index2 = CurrentMaterial(layer);
  const CDizovLayerOverlayData* m = layer.Overlay().Material(d.index2);
  if (m == nullptr) return;
  d.index3 = m->type;
  d.materialColour = m->color;
  ReadPlacement(*m, m->type, d);
}

}  // namespace

// The engine pointer is kept but not owned. Both arrays are allocated once at full length, so
// pointers to records stay valid while the history lives; what changes is the content of a slot.
CDizovUndo::CDizovUndo(CDizovEngine* e)
    : engine(e),
      undoData_(std::make_unique<CUndoData[]>(kSlots)),
      redoData_(std::make_unique<CUndoData[]>(kSlots)) {}

CDizovUndo::~CDizovUndo() { Clear(); }

void CDizovUndo::Clear() {
  // A history holding this much asks the heap to give it back once emptied; dropping the
  // oldest steps after a push (CutBySize) never does, it runs at every step.
  constexpr int64_t kReleaseClearedBytes = int64_t{16} << 20;
  // The size has to be read before the loop, since the emptied records would no longer show what
  // was held. The limit is 16 * 1,048,576 = 16,777,216 bytes.
  const bool release = Size() >= kReleaseClearedBytes;
  for (int i = 0; i < kSlots; ++i) {
    undoData_[i].Clear();
    redoData_[i].Clear();
  }
  // serial is left alone, so it goes on counting across a Clear instead of repeating earlier
  // values.
  count = position = redoOffset = changeCount = 0;
  if (release) ReleaseFreedMemory();
}

// Only looks at the step that PopUndo would take; no counter moves. redoOffset is zero or
// negative: with position 5 and redoOffset -2, two steps are undone and slot 5 - 2 - 1 = 2 is the
// next to undo.
CUndoData* CDizovUndo::NextUndo() {
  return CanUndo() ? &undoData_[Wrap(position + redoOffset - 1)] : nullptr;
}

// The oldest undone step lies one slot after the next one to undo: with position 5 and redoOffset
// -2 that is slot 3.
CUndoData* CDizovUndo::NextRedo() {
  return CanRedo() ? &redoData_[Wrap(position + redoOffset)] : nullptr;
}

// These accessors take a raw slot number, not a distance from the newest step. A number outside
// 0..127 gives null instead of being wrapped.
CUndoData* CDizovUndo::DataUndo(int slot) {
  return slot >= 0 && slot < kSlots ? &undoData_[slot] : nullptr;
}
const CUndoData* CDizovUndo::DataUndo(int slot) const {
  return slot >= 0 && slot < kSlots ? &undoData_[slot] : nullptr;
}
CUndoData* CDizovUndo::DataRedo(int slot) {
  return slot >= 0 && slot < kSlots ? &redoData_[slot] : nullptr;
}
const CUndoData* CDizovUndo::DataRedo(int slot) const {
  return slot >= 0 && slot < kSlots ? &redoData_[slot] : nullptr;
}

// Prepares the slot for a new step and returns its undo record. AfterPush must follow once the
// record is filled, as only that makes the step reachable.
CUndoData* CDizovUndo::BeforePush() {
  if (redoOffset != 0) {
    // The undone steps become unreachable; their records stay until the slot is reused.
    position = Wrap(position + redoOffset);
    // redoOffset is negative, so this lowers count. With position 5, count 5 and redoOffset -2,
    // the next step goes into slot 3 and three steps remain before it.
    count += redoOffset;
    redoOffset = 0;
  }
  // Both records are emptied, because the slot may still hold an undone step or, in a full ring,
  // the oldest one. A stale redo record would also count towards the size limit.
  undoData_[position].Clear();
  redoData_[position].Clear();
  return &undoData_[position];
}

// Publishes the record filled since BeforePush. The position must move before CutBySize runs,
// which counts back from position - 1 and would otherwise miss the new step.
void CDizovUndo::AfterPush() {
  // A full ring stays at 128 steps: position then points at the oldest one, which the next push
  // overwrites.
  if (count < kSlots) ++count;
  position = Wrap(position + 1);
  ++serial;
  if (engine != nullptr) engine->PushEditID();
  CutBySize();
  ++changeCount;
}

// Drops the oldest steps once the history grows past kCutSize. It relies on redoOffset being 0, as
// it is after BeforePush, since it takes the slot before position for the newest step.
void CDizovUndo::CutBySize() {
  if (count <= 0) return;
  int64_t sum = 0;
  int keep = -1;
  for (int k = 0; k < count; ++k) {
    const int slot = Wrap(position - 1 - k);
    // The sum runs from the newest step to the oldest and includes redo records, which steps that
    // were undone and redone still hold.
    sum += undoData_[slot].Size() + redoData_[slot].Size();
    if (sum > kCutSize) {
      keep = k;
      break;
    }
  }
  if (keep < 0) return;
  // The step at distance keep is the first that goes over the limit, so the keep newer ones
  // remain. If the newest step alone is too large, keep is 0 and that step is still retained, so
  // the last edit can be undone.
  count = keep == 0 ? 1 : keep;
  // Going forward from position reaches the slots outside the kept steps. With sizes of 50, 40 and
  // 30 percent of the limit, newest first, the sum passes it at k = 2: count becomes 2 and the
  // other 126 slots are emptied.
  for (int i = 0; i < kSlots - count; ++i) {
    const int slot = Wrap(position + i);
    undoData_[slot].Clear();
    redoData_[slot].Clear();
  }
}

// The record was filled by PopUndo when the step was undone. The undo record of the slot is not
// touched, so the step can be undone again, and PopUndo then captures a new redo record.
CUndoData* CDizovUndo::PopRedo() {
  if (redoOffset == 0) return nullptr;
  if (engine != nullptr) engine->PushEditID();
  ++serial;
  // The slot has to be computed before redoOffset moves. With position 5 and redoOffset -2 it is
  // slot 3, and the offset becomes -1.
  const int r = Wrap(position + redoOffset);
  ++redoOffset;
  ++changeCount;
  return &redoData_[r];
}

// Returns the previous hook so that the caller can put it back; a null pointer switches the check
// off.
TUndoStoreHook NSetUndoStoreHook(TUndoStoreHook hook) { return gStoreHook.exchange(hook); }

// ---- Pushes ----

template <class Fill>
void CDizovUndo::Push(TUndoType t, const std::string& name, Fill&& fill) {
  // The common path of the pushes that let a failure through to the caller. Steps already undone
  // can no longer be redone from this call on, even if fill throws.
  CUndoData* d = BeforePush();
  d->type = t;
  d->name = name;
  // A failure propagates from here: the counters have not moved and the next push clears the
  // half-filled slot.
  fill(*d);
  AfterPush();
}

// Like Push, but a failure while filling is caught and reported as false. The caller then knows
// that the edit it is about to make cannot be taken back by this step.
template <class Fill>
bool CDizovUndo::PushCaught(TUndoType t, const std::string& name, Fill&& fill) {
  CUndoData* d = BeforePush();
  d->type = t;
  d->name = name;
  bool ok = true;
  try {
    // A hook that returns false takes the same way out as a failed allocation, before fill has
    // touched the record.
    if (TUndoStoreHook hook = gStoreHook.load(); hook != nullptr && !hook()) throw std::bad_alloc();
    fill(*d);
  } catch (...) {
    // The history keeps an empty step whose undo and redo change nothing.
    d->Clear();
    ok = false;
  }
  // Runs after a failure too, so the counters and the engine's edit ID advance once per push
  // whatever the result.
  AfterPush();
  return ok;
}

bool CDizovUndo::PushUndoCore(CDizovEngine& e, TProgressCallback callback,
                              const std::string& name) {
  return PushCaught(UNDO_ALL, name, [&](CUndoData& d) {
    d.document = std::make_unique<CDizovEnginePacked>();
    d.document->Encode(e, callback);
  });
}

// Both values are kept because CaptureRedo moves the new one into index of the redo record. For a
// change from 300 to 600, index is 300 in the undo record and 600 in the redo record, so either
// record has its target in the same field.
void CDizovUndo::PushUndoDpi(int oldDpi, int newDpi, const std::string& name) {
  Push(UNDO_DPI, name, [&](CUndoData& d) {
    d.index = oldDpi;
    d.index2 = newDpi;
  });
}

void CDizovUndo::PushUndoBG(CDizovEngine& e, const std::string& name) {
  Push(UNDO_BG, name, [&](CUndoData& d) { ReadBG(e, d); });
}

// No pixels are stored, only the kind of rotation; CaptureRedo gives the redo record the same
// value.
void CDizovUndo::PushUndoRotate(TUndoRotType t, const std::string& name) {
  Push(UNDO_ROT, name, [&](CUndoData& d) { d.rotType = t; });
}

void CDizovUndo::PushUndoLC(CDizovEngine& e, const std::string& name) {
  Push(UNDO_LC, name, [&](CUndoData& d) { d.index = e.LC(); });
}

void CDizovUndo::PushUndoGuide(CDizovEngine& e, const std::string& name) {
  Push(UNDO_GUIDE, name, [&](CUndoData& d) { d.guides = e.guides; });
}

// pack is a pointer to the member of CUndoData that receives the pixels. It decides the pack type
// P, and it must be the member that CaptureRedo fills for the same kind t.
template <class P, class I>
void CDizovUndo::PushRect(TUndoType t, std::unique_ptr<P> CUndoData::*pack, const I& img,
                          const NRECT& r, int index, const std::string& name) {
  // Leaving before BeforePush matters: an edit that touched nothing takes no slot and does not cut
  // off the steps that can still be redone.
  if (r.IsNull()) return;
  Push(t, name, [&](CUndoData& d) {
    d.index = index;
    d.rect = r;
    d.*pack = PackRect<P>(img, r, compress);
  });
}

// Stores the tiles of the dirty cells only, which can be far fewer than those under the rectangle
// around them. As with PushRect, an empty area leaves the history as it was.
template <class P, class I>
void CDizovUndo::PushDirty(TUndoType t, std::unique_ptr<P> CUndoData::*pack, const I& img,
                           const CDirtyRect* dirty, int index, const std::string& name) {
  if (dirty == nullptr || dirty->IsNull()) return;
  Push(t, name, [&](CUndoData& d) {
    d.index = index;
    // CaptureRedo packs by this rectangle and not by the cells, so the redo pack can hold more
    // tiles. If the rectangle runs from tile (0,0) to tile (3,3) and only those two are dirty,
    // undo stores 2 tiles and redo 16.
    dirty->GetRect(&d.rect);
    d.*pack = PackDirty<P>(img, *dirty, compress);
  });
}

// The overload is chosen by the image type, and the recorded kind has to name the same depth, as
// CaptureRedo picks img64, img32, img8 or img1 of the layer by kind alone.
void CDizovUndo::PushUndoRect(const Tile64& img, const NRECT& r, int layerIndex,
                              const std::string& name) {
  PushRect(UNDO_RECT_64, &CUndoData::pack64, img, r, layerIndex, name);
}
void CDizovUndo::PushUndoRect(const Tile32& img, const NRECT& r, int layerIndex,
                              const std::string& name) {
  PushRect(UNDO_RECT_32, &CUndoData::pack32, img, r, layerIndex, name);
}
void CDizovUndo::PushUndoRect(const Tile8& img, const NRECT& r, int layerIndex,
                              const std::string& name) {
  PushRect(UNDO_RECT_8, &CUndoData::pack8, img, r, layerIndex, name);
}
void CDizovUndo::PushUndoRect(const Tile1& img, const NRECT& r, int layerIndex,
                              const std::string& name) {
  PushRect(UNDO_RECT_1, &CUndoData::pack1, img, r, layerIndex, name);
}
void CDizovUndo::PushUndoRect(const Tile64& img, const CDirtyRect* dirty, int layerIndex,
                              const std::string& name) {
  PushDirty(UNDO_RECT_64, &CUndoData::pack64, img, dirty, layerIndex, name);
}
void CDizovUndo::PushUndoRect(const Tile32& img, const CDirtyRect* dirty, int layerIndex,
                              const std::string& name) {
  PushDirty(UNDO_RECT_32, &CUndoData::pack32, img, dirty, layerIndex, name);
}
void CDizovUndo::PushUndoRect(const Tile8& img, const CDirtyRect* dirty, int layerIndex,
                              const std::string& name) {
  PushDirty(UNDO_RECT_8, &CUndoData::pack8, img, dirty, layerIndex, name);
}
void CDizovUndo::PushUndoRect(const Tile1& img, const CDirtyRect* dirty, int layerIndex,
                              const std::string& name) {
  PushDirty(UNDO_RECT_1, &CUndoData::pack1, img, dirty, layerIndex, name);
}

// Unlike PushRect, this has no early return for a null rectangle: the step is still recorded,
// since it also carries the selection's type. index counts selections here, not layers.
void CDizovUndo::PushUndoSelectRect(const Tile8& img, const NRECT& r, int selectIndex,
                                    CDizovSelect::TType type, const std::string& name) {
  Push(UNDO_RECT_S, name, [&](CUndoData& d) {
    d.index = selectIndex;
    d.rect = r;
    d.selectType = type;
    d.pack8 = PackRect<Pack8>(img, r, compress);
  });
}

void CDizovUndo::PushUndoSelectRect(const Tile8& img, const CDirtyRect* dirty, int selectIndex,
                                    CDizovSelect::TType type, const std::string& name) {
  Push(UNDO_RECT_S, name, [&](CUndoData& d) {
    d.index = selectIndex;
    d.selectType = type;
    if (dirty != nullptr && !dirty->IsNull()) {
      dirty->GetRect(&d.rect);
      d.pack8 = PackDirty<Pack8>(img, *dirty, compress);
    } else {
      // With nothing dirty the record's own rectangle is used as BeforePush left it, and the step
      // serves to carry the type.
      d.pack8 = PackRect<Pack8>(img, d.rect, compress);
    }
  });
}

// The index names the layer that owns the mask; CaptureRedo looks the mask up again through it and
// captures no pixels if the mask is gone.
void CDizovUndo::PushUndoMaskRect(const Tile16& img, const NRECT& r, int layerIndex,
                                  const std::string& name) {
  PushRect(UNDO_RECT_LM, &CUndoData::pack16, img, r, layerIndex, name);
}
void CDizovUndo::PushUndoMaskRect(const Tile16& img, const CDirtyRect* dirty, int layerIndex,
                                  const std::string& name) {
  PushDirty(UNDO_RECT_LM, &CUndoData::pack16, img, dirty, layerIndex, name);
}

// Stores the same pixels as PushUndoRect but under a kind of its own, for which CaptureRedo also
// saves the layer's last pen object.
void CDizovUndo::PushUndoPenRect(const Tile32& img, const NRECT& r, int layerIndex,
                                 const std::string& name) {
  PushRect(UNDO_PEN_32, &CUndoData::pack32, img, r, layerIndex, name);
}
void CDizovUndo::PushUndoPenRect(const Tile64& img, const NRECT& r, int layerIndex,
                                 const std::string& name) {
  PushRect(UNDO_PEN_64, &CUndoData::pack64, img, r, layerIndex, name);
}
void CDizovUndo::PushUndoPenRect(const Tile32& img, const CDirtyRect* dirty, int layerIndex,
                                 const std::string& name) {
  PushDirty(UNDO_PEN_32, &CUndoData::pack32, img, dirty, layerIndex, name);
}
void CDizovUndo::PushUndoPenRect(const Tile64& img, const CDirtyRect* dirty, int layerIndex,
                                 const std::string& name) {
  PushDirty(UNDO_PEN_64, &CUndoData::pack64, img, dirty, layerIndex, name);
}

// Only the offset and the stroke numbers are kept, so the step holds no pixels. The numbers refer
// to the stroke list as it is at this step.
void CDizovUndo::PushUndoPenMove(int layerIndex, double dx, double dy,
                                 const std::vector<int>& strokes, const std::string& name) {
  Push(UNDO_PEN_MOVE, name, [&](CUndoData& d) {
    d.index = layerIndex;
    d.value0 = dx;
    d.value1 = dy;
    d.indexes.assign(strokes.begin(), strokes.end());
  });
}

void CDizovUndo::PushUndoLayer(const CDizovLayer& layer, int layerIndex, const std::string& name) {
  Push(UNDO_LAYER, name, [&](CUndoData& d) {
    d.index = layerIndex;
    d.layer = PackLayer(layer, engine);
  });
}

// Both layers share one step, so a single undo covers an edit that changed the two together.
void CDizovUndo::PushUndoLayer2(const CDizovLayer& layer, const CDizovLayer& layer2,
                                int layerIndex, int layerIndex2, const std::string& name) {
  Push(UNDO_LAYER2, name, [&](CUndoData& d) {
    d.index = layerIndex;
    d.index2 = layerIndex2;
    d.layer = PackLayer(layer, engine);
    d.layer2 = PackLayer(layer2, engine);
  });
}

// The selection mask is packed whole, not by rectangle, because the step records no rectangle for
// it.
void CDizovUndo::PushUndoLayerSelect(const CDizovLayer& layer, int layerIndex,
                                     const CDizovSelect& select, const std::string& name) {
  Push(UNDO_LAYER_SELECT, name, [&](CUndoData& d) {
    d.index = layerIndex;
    d.layer = PackLayer(layer, engine);
    d.pack8 = PackWhole<Pack8>(select.mask, compress);
  });
}

// index serves as a flag here, not as a layer number; CaptureRedo reads it to encode the same
// extent, with or without the selection.
bool CDizovUndo::PushUndoLayerIndex(CDizovEngine& e, const std::vector<int>& list,
                                    bool withSelect, const std::string& name) {
  return PushCaught(UNDO_LAYER_INDEX, name, [&](CUndoData& d) {
    d.indexes.assign(list.begin(), list.end());
    d.index = withSelect ? 1 : 0;
    d.document = std::make_unique<CDizovEnginePacked>();
    d.document->EncodeIndexed(e, list, withSelect);
  });
}

bool CDizovUndo::PushUndoLayerIndexRect(CDizovEngine& e, const std::vector<int>& list,
                                        const NRECT& r, bool editCopies,
                                        const std::string& name) {
  return PushCaught(UNDO_LAYER_INDEX_RECT, name, [&](CUndoData& d) {
    d.indexes.assign(list.begin(), list.end());
    d.rect = r;
    d.document = std::make_unique<CDizovEnginePacked>();
    d.document->EncodeIndexedRect(e, list, r, editCopies);
  });
}

// CaptureRedo packs e.density.liquify[0] over the same rectangle, so img has to be that image for
// undo and redo to fit together. The pixels of the listed layers are not part of this step.
void CDizovUndo::PushUndoLayerLiquify(CDizovEngine& e, const std::vector<int>& list,
                                      const Tile64& img, const NRECT& r,
                                      const std::string& name) {
  Push(UNDO_LAYER_LIQUIFY, name, [&](CUndoData& d) {
    d.indexes.assign(list.begin(), list.end());
    d.index = e.ActiveIndex();
    d.rect = r;
    d.pack64 = PackRect<Pack64>(img, r, compress);
  });
}

// Keeps the listed layers' pixels under r in addition to the liquify image, so one undo covers
// both.
void CDizovUndo::PushUndoLayerLiquifyDone(CDizovEngine& e, const std::vector<int>& list,
                                          const Tile64& img, const NRECT& r,
                                          const std::string& name) {
  Push(UNDO_LAYER_LIQUIFY_DONE, name, [&](CUndoData& d) {
    d.indexes.assign(list.begin(), list.end());
    d.index = e.ActiveIndex();
    d.rect = r;
    d.document = std::make_unique<CDizovEnginePacked>();
    d.document->EncodeIndexedRect(e, list, r, true);
    d.pack64 = PackRect<Pack64>(img, r, compress);
  });
}

// The new layer's content is not stored now: CaptureRedo packs it when the step is undone, just
// before the layer goes away, and so includes what the layer holds at that moment.
void CDizovUndo::PushUndoLayerAdd(int layerIndex, int activeBefore, const std::string& name) {
  Push(UNDO_LAYER_ADD, name, [&](CUndoData& d) {
    d.index = layerIndex;
    d.index2 = activeBefore;
  });
}

// The reverse of adding: the content must be packed now, while the layer exists, and the redo
// record needs just the index.
void CDizovUndo::PushUndoLayerDelete(const CDizovLayer& layer, int layerIndex,
                                     const std::string& name) {
  Push(UNDO_LAYER_DELETE, name, [&](CUndoData& d) {
    d.index = layerIndex;
    d.layer = PackLayer(layer, engine);
  });
}

// The parent IDs of the whole stack are read along with the folder, so this has to run while the
// children still point to it.
void CDizovUndo::PushUndoLayerCancelFolder(CDizovEngine& e, const CDizovLayer& folder,
                                           int folderIndex, const std::string& name) {
  Push(UNDO_LAYER_CANCEL_FOLDER, name, [&](CUndoData& d) {
    d.index = folderIndex;
    d.layer = PackLayer(folder, &e);
    d.indexes = ParentIDs(e);
  });
}

// Moving a layer can change its nesting as well as its place, which the two positions alone would
// not tell; hence the parent IDs.
void CDizovUndo::PushUndoLayerInsert(CDizovEngine& e, int dst, int src, const std::string& name) {
  Push(UNDO_LAYER_INSERT, name, [&](CUndoData& d) {
    d.index = dst;
    d.index2 = src;
    d.indexes = ParentIDs(e);
  });
}

// The two lists run in parallel: ids gives the order of the stack and indexes the parent of the
// layer at the same place. Neither is enough to rebuild the arrangement without the other.
void CDizovUndo::PushUndoLayerInserts(CDizovEngine& e, const std::string& name) {
  Push(UNDO_LAYER_INSERT_MANY, name, [&](CUndoData& d) {
    d.ids = LayerIDs(e);
    d.indexes = ParentIDs(e);
    d.index = e.ActiveIndex();
  });
}

void CDizovUndo::PushUndoLayerAddLM(int layerIndex, const std::string& name) {
  Push(UNDO_LAYER_ADD_LM, name, [&](CUndoData& d) { d.index = layerIndex; });
}

// Without a mask only the layer index is recorded and pack16 stays null, so a reader must test the
// pack before use.
void CDizovUndo::PushUndoLayerRemoveLM(const CDizovLayer& layer, int layerIndex,
                                       const std::string& name) {
  Push(UNDO_LAYER_REMOVE_LM, name, [&](CUndoData& d) {
    d.index = layerIndex;
    if (const CDizovLayerMask* m = layer.Mask()) {
      d.pack16 = PackWhole<Pack16>(m->image, compress);
      d.index2 = m->enabled ? 1 : 0;
      d.index3 = m->OfsX();
      d.index4 = m->OfsY();
      // The edit target, which the mask's return brings back.
      d.value0 = double(layer.Op());
    }
  });
}

// Both layers are packed as they were before the merge. The redo record gets the two indexes and
// the flag but no pixels, so redoing means merging again.
void CDizovUndo::PushUndoLayerMerge(const CDizovLayer& upper, int upperIndex,
                                    const CDizovLayer& lower, int lowerIndex, int flag,
                                    const std::string& name) {
  Push(UNDO_LAYER_MERGE, name, [&](CUndoData& d) {
    d.index = upperIndex;
    d.index2 = lowerIndex;
    d.index3 = flag;
    d.layer = PackLayer(upper, engine);
    d.layer2 = PackLayer(lower, engine);
  });
}

// The values come from the caller and not from the layer, so this may run after the change,
// provided that the old values are passed. CaptureRedo reads the layer's own values later.
void CDizovUndo::PushUndoLayerProp(int layerIndex, const CDizovLayerProp& prop,
                                   const CDizovLayerEffect::Property& effect,
                                   const std::string& name) {
  Push(UNDO_LAYER_PROP, name, [&](CUndoData& d) {
    d.index = layerIndex;
    d.prop = std::make_unique<CDizovLayerProp>(prop);
    d.effect = std::make_unique<CDizovLayerEffect::Property>(effect);
  });
}

// Here the properties are read from the engine, so the call has to come before they change.
void CDizovUndo::PushUndoLayerProps(CDizovEngine& e, const std::vector<int>& list,
                                    const std::string& name) {
  Push(UNDO_LAYER_PROP_MANY, name, [&](CUndoData& d) {
    d.indexes.assign(list.begin(), list.end());
    d.props = ListProps(e, d.indexes);
  });
}

void CDizovUndo::PushUndoLayerPropLM(const CDizovLayer& layer, int layerIndex,
                                     const std::string& name) {
  Push(UNDO_LAYER_PROP_LM, name, [&](CUndoData& d) {
    d.index = layerIndex;
    d.index2 = MaskEnabledFlag(&layer);
    // Disabling a mask also moves the edit target to the pixels: the step keeps the target.
    d.index3 = int(layer.Op());
  });
}

void CDizovUndo::PushUndoLayerVisibles(CDizovEngine& e, const std::string& name) {
  Push(UNDO_LAYER_VISIBLES, name, [&](CUndoData& d) { d.indexes = VisibleFlags(e); });
}

// Takes the properties of all layers in stack order, without IDs, so they can be matched by
// position only.
void CDizovUndo::PushUndoLayerCombineInFolder(CDizovEngine& e, const std::string& name) {
  Push(UNDO_LAYER_COMBINE_IN_FOLDER, name, [&](CUndoData& d) {
    d.props = AllProps(e);
    d.index = e.ActiveIndex();
  });
}

void CDizovUndo::PushUndoLayerMove(const CDizovLayer& layer, int layerIndex, int dx, int dy,
                                   const std::string& name) {
  Push(UNDO_LAYER_MOVE, name, [&](CUndoData& d) {
    d.index = layerIndex;
    d.index2 = dx;
    d.index3 = dy;
    // A move re-lays the image around its content; undoing it puts the image back on this
    // layout, where the older rectangle steps of the layer were recorded.
    d.rect = NRECT(layer.OfsX(), layer.OfsY(), layer.Width(), layer.Height());
    if (const CDizovLayerMask* m = layer.Mask()) {
      // index4 marks value0 to value3 as a mask's offset and size; without this mark they say
      // nothing. The integers fit into the doubles exactly.
      d.index4 = 1;
      d.value0 = m->OfsX();
      d.value1 = m->OfsY();
      d.value2 = m->Width();
      d.value3 = m->Height();
    }
  });
}

void CDizovUndo::PushUndoLayerMoveMany(const std::vector<int>& list, int dx, int dy,
                                       const std::string& name) {
  Push(UNDO_LAYER_MOVE_MANY, name, [&](CUndoData& d) {
    d.indexes.assign(list.begin(), list.end());
    d.index2 = dx;
    d.index3 = dy;
  });
}

// Keeps the layer numbers but no distance, in contrast to PushUndoLayerMoveMany, where one dx and
// dy applies to the whole list.
void CDizovUndo::PushUndoLayerMoveEach(const std::vector<int>& list, const std::string& name) {
  Push(UNDO_LAYER_MOVE_EACH, name,
       [&](CUndoData& d) { d.indexes.assign(list.begin(), list.end()); });
}

// The whole object is copied, so obj must still be in its state before the edit.
void CDizovUndo::PushUndoVector(const CDizovVector& obj, int layerIndex, int objIndex,
                                const std::string& name) {
  Push(UNDO_VECTOR, name, [&](CUndoData& d) {
    d.index = layerIndex;
    d.index2 = objIndex;
    d.vector = CopyVector(&obj, engine);
  });
}

// No object is stored: CaptureRedo copies it when the step is undone, so that redo can bring it
// back.
void CDizovUndo::PushUndoVectorAdd(int layerIndex, int objIndex, const std::string& name) {
  Push(UNDO_VECTOR_ADD, name, [&](CUndoData& d) {
    d.index = layerIndex;
    d.index2 = objIndex;
  });
}

void CDizovUndo::PushUndoVectorDelete(const CDizovVector& obj, int layerIndex, int objIndex,
                                      const std::string& name) {
  Push(UNDO_VECTOR_DELETE, name, [&](CUndoData& d) {
    d.index = layerIndex;
    d.index2 = objIndex;
    d.vector = CopyVector(&obj, engine);
  });
}

void CDizovUndo::PushUndoVectorProp(const CDizovVectorProp& prop, int layerIndex, int objIndex,
                                    const std::string& name) {
  Push(UNDO_VECTOR_PROP, name, [&](CUndoData& d) {
    d.index = layerIndex;
    d.index2 = objIndex;
    d.vectorProp = std::make_unique<CDizovVectorProp>(prop);
  });
}

// The target goes into index2 and the source into index3. PushUndoMatInsert stores them the other
// way round, so the two kinds cannot share code that reads these fields.
void CDizovUndo::PushUndoVectorInsert(int layerIndex, int dst, int src, const std::string& name) {
  Push(UNDO_VECTOR_INSERT, name, [&](CUndoData& d) {
    d.index = layerIndex;
    d.index2 = dst;
    d.index3 = src;
  });
}

// The affected objects are listed now because the selection may differ by the time of the undo;
// moving whatever is selected then would shift the wrong objects.
void CDizovUndo::PushUndoVectorMoves(const CDizovLayer& layer, int layerIndex, double dx,
                                     double dy, const std::string& name) {
  Push(UNDO_VECTOR_MOVES, name, [&](CUndoData& d) {
    d.index = layerIndex;
    d.value0 = dx;
    d.value1 = dy;
    d.indexes = SelectedVisibleObjects(layer);
  });
}

// value0 is the angle, value1 and value2 are the centre. The centre has to be kept, since turning
// back about another point would leave the objects displaced.
void CDizovUndo::PushUndoVectorRotates(const CDizovLayer& layer, int layerIndex, double angle,
                                       double cx, double cy, const std::string& name) {
  Push(UNDO_VECTOR_ROTATES, name, [&](CUndoData& d) {
    d.index = layerIndex;
    d.value0 = angle;
    d.value1 = cx;
    d.value2 = cy;
    d.indexes = SelectedVisibleObjects(layer);
  });
}

// Only the picture comes from img; index, kind, colour and placement are read from the layer's
// current material. The picture is kept so that CaptureRedo can hand it to the redo record.
void CDizovUndo::PushUndoMatAdd(const CDizovLayer& layer, int layerIndex, const Tile32& img,
                                const std::string& name) {
  Push(UNDO_MAT_ADD, name, [&](CUndoData& d) {
    d.index = layerIndex;
    d.material = std::make_unique<Tile32>(&img);
    ReadCurrentMaterial(layer, d);
  });
}

// The picture is taken through the index that ReadCurrentMaterial has just stored, so the order of
// the two steps matters. With no current material the index is -1 and no picture is kept.
void CDizovUndo::PushUndoMatDelete(const CDizovLayer& layer, int layerIndex,
                                   const std::string& name) {
  Push(UNDO_MAT_DELETE, name, [&](CUndoData& d) {
    d.index = layerIndex;
    ReadCurrentMaterial(layer, d);
    if (const CDizovLayerOverlayData* m = layer.Overlay().Material(d.index2)) {
      d.material = std::make_unique<Tile32>(&m->image);
    }
  });
}

void CDizovUndo::PushUndoMatMove(const CDizovLayer& layer, int layerIndex,
                                 const std::string& name) {
  Push(UNDO_MAT_MOVE, name, [&](CUndoData& d) {
    d.index = layerIndex;
    ReadCurrentMaterial(layer, d);
  });
}

void CDizovUndo::PushUndoMatInsert(const CDizovLayer& layer, int layerIndex, int src, int dst,
                                   const std::string& name) {
  (void)layer;
  Push(UNDO_MAT_INSERT, name, [&](CUndoData& d) {
    d.index = layerIndex;
    d.index2 = src;
    d.index3 = dst;
  });
}

// ---- Undo ----

CUndoData* CDizovUndo::PopUndo(CDizovEngine& e) {
  if (!CanUndo()) return nullptr;
  e.PopEditID();
  ++serial;
  // Must be computed before redoOffset is lowered. With position 5 and redoOffset 0 the slot is 4,
  // and the next undo, at offset -1, takes slot 3.
  const int w = Wrap(position + redoOffset - 1);
  --redoOffset;
  --changeCount;
  CUndoData& u = undoData_[w];
  CUndoData& r = redoData_[w];
  // The slot may still hold the redo record of an earlier undo of the same step, and CaptureRedo
  // sets only the fields its kind needs.
  r.Clear();
  // The plain fields are copied first, so that CaptureRedo has to replace only those in which the
  // two directions differ. Kinds without a case of their own rely on this copy entirely.
  r.type = u.type;
  r.name = u.name;
  r.rect = u.rect;
  r.index = u.index, r.index2 = u.index2, r.index3 = u.index3, r.index4 = u.index4;
  r.value0 = u.value0, r.value1 = u.value1, r.value2 = u.value2, r.value3 = u.value3;
  r.value4 = u.value4;
  try {
    CaptureRedo(e, u, r);
  } catch (...) {
    // The counters have moved: the step counts as undone, and its redo changes nothing.
    r.Clear();
  }
  return &u;
}

// What the state about to be replaced looks like, by kind.
void CDizovUndo::CaptureRedo(CDizovEngine& e, const CUndoData& u, CUndoData& r) {
  // The lookup runs for every kind, even where index is a resolution, a flag or a selection
  // number. Only kinds that store a layer number there use the result, and they test it for null.
  CDizovLayer* layer = e.LayerAt(u.index);
  auto rectPack = [&](auto& member, const auto& image) {
    using P = typename std::remove_reference_t<decltype(member)>::element_type;
    // Uses the rectangle of the undo record, so the redo pack covers the area that the undo is
    // about to overwrite. The pack type P follows from the member passed in.
    member = PackRect<P>(image, u.rect, compress);
  };
  switch (u.type) {
    case UNDO_ALL:
      r.document = std::make_unique<CDizovEnginePacked>();
      r.document->Encode(e, nullptr);
      break;
    case UNDO_DPI: r.index = u.index2; break;
    case UNDO_BG: ReadBG(e, r); break;
    case UNDO_ROT: r.rotType = u.rotType; break;
    case UNDO_LC: r.index = e.LC(); break;
    case UNDO_GUIDE: r.guides = e.guides; break;
    case UNDO_RECT_64:
      if (layer != nullptr) rectPack(r.pack64, layer->img64);
      break;
    case UNDO_RECT_32:
      if (layer != nullptr) rectPack(r.pack32, layer->img32);
      break;
    case UNDO_RECT_8:
      if (layer != nullptr) rectPack(r.pack8, layer->img8);
      break;
    case UNDO_RECT_1:
      if (layer != nullptr) rectPack(r.pack1, layer->img1);
      break;
    case UNDO_RECT_S:
      // The selection may no longer exist, so the index is checked; if it fails, the redo record
      // has no pixels.
      if (u.index >= 0 && u.index < e.selects.num) {
        const CDizovSelect& s = *e.selects.items[u.index];
        // The type is derived from the mask's present content instead of being copied: a mask with
        // an allocated tile or a flat value other than 0 counts as a shape.
        r.selectType = HoldsAnyPixel(s.mask) ? CDizovSelect::TYPE_SHAPE : CDizovSelect::TYPE_NONE;
        rectPack(r.pack8, s.mask);
      }
      break;
    case UNDO_RECT_LM:
      if (layer != nullptr && layer->Mask() != nullptr) rectPack(r.pack16, layer->Mask()->image);
      break;
    case UNDO_LAYER:
    // For an added layer this is the only place where its content is saved; the undo record has
    // just the indexes.
    case UNDO_LAYER_ADD:
      if (layer != nullptr) r.layer = PackLayer(*layer, &e);
      break;
    case UNDO_LAYER2:
      if (layer != nullptr) r.layer = PackLayer(*layer, &e);
      if (const CDizovLayer* l2 = e.LayerAt(u.index2)) r.layer2 = PackLayer(*l2, &e);
      break;
    case UNDO_LAYER_SELECT:
      if (layer != nullptr) r.layer = PackLayer(*layer, &e);
      // The mask is read from the selection that is current now, since the step records no
      // selection number.
      if (const CDizovSelect* s = e.CurrentSelect()) r.pack8 = PackWhole<Pack8>(s->mask, compress);
      break;
    case UNDO_LAYER_INDEX:
      r.indexes = u.indexes;
      r.document = std::make_unique<CDizovEnginePacked>();
      // Tests for the same value 1 that PushUndoLayerIndex stored, so both records cover the
      // selection or neither does.
      r.document->EncodeIndexed(e, u.indexes, u.index == 1);
      break;
    case UNDO_LAYER_INDEX_RECT:
      r.indexes = u.indexes;
      r.document = std::make_unique<CDizovEnginePacked>();
      r.document->EncodeIndexedRect(e, u.indexes, u.rect, false);
      break;
    case UNDO_LAYER_LIQUIFY:
      r.indexes = u.indexes;
      rectPack(r.pack64, e.density.liquify[0]);
      break;
    case UNDO_LAYER_LIQUIFY_DONE:
      r.indexes = u.indexes;
      r.document = std::make_unique<CDizovEnginePacked>();
      r.document->EncodeIndexedRect(e, u.indexes, u.rect, true);
      rectPack(r.pack64, e.density.liquify[0]);
      break;
    case UNDO_LAYER_CANCEL_FOLDER:
    case UNDO_LAYER_MOVE_MANY:
    case UNDO_LAYER_MOVE_EACH:
    case UNDO_VECTOR_MOVES:
    case UNDO_VECTOR_ROTATES:
    case UNDO_PEN_MOVE: r.indexes = u.indexes; break;
    // The parents are read anew, as the list in the undo record describes the nesting before the
    // move.
    case UNDO_LAYER_INSERT: r.indexes = ParentIDs(e); break;
    case UNDO_LAYER_INSERT_MANY:
      r.ids = LayerIDs(e);
      r.indexes = ParentIDs(e);
      r.index = e.ActiveIndex();
      break;
    case UNDO_LAYER_PROP:
      if (layer != nullptr) {
        r.prop = std::make_unique<CDizovLayerProp>(layer->Prop());
        r.effect = std::make_unique<CDizovLayerEffect::Property>(layer->Effect().Prop());
      }
      break;
    case UNDO_LAYER_PROP_MANY:
      r.indexes = u.indexes;
      r.props = ListProps(e, u.indexes);
      break;
    case UNDO_LAYER_PROP_LM:
      // The layer may be null here; the helper turns that into 0, and the next line does the same
      // for the edit target.
      r.index2 = MaskEnabledFlag(layer);
      r.index3 = layer != nullptr ? int(layer->Op()) : 0;
      break;
    case UNDO_LAYER_VISIBLES: r.indexes = VisibleFlags(e); break;
    case UNDO_LAYER_COMBINE_IN_FOLDER:
      r.props = AllProps(e);
      r.index = e.ActiveIndex();
      break;
    case UNDO_VECTOR:
    case UNDO_VECTOR_ADD: r.vector = CopyVector(e.VectorAt(u.index, u.index2), &e); break;
    case UNDO_VECTOR_PROP:
      if (const CDizovVector* v = e.VectorAt(u.index, u.index2)) {
        r.vectorProp = std::make_unique<CDizovVectorProp>(v->prop);
      }
      break;
    case UNDO_MAT_ADD:
      r.materialColour = u.materialColour;
      if (u.material != nullptr) r.material = std::make_unique<Tile32>(u.material.get());
      break;
    case UNDO_MAT_DELETE: r.materialColour = u.materialColour; break;
    case UNDO_MAT_MOVE:
      if (layer != nullptr) {
        if (const CDizovLayerOverlayData* m = layer->Overlay().Material(u.index2)) {
          // The kind comes from the undo record and not from the material, so both records use the
          // same fields for the same values.
          ReadPlacement(*m, u.index3, r);
          r.materialColour = m->color;
        }
      }
      break;
    case UNDO_PEN_32:
    case UNDO_PEN_64:
      if (layer != nullptr) {
        if (u.type == UNDO_PEN_32) {
          rectPack(r.pack32, layer->img32);
        } else {
          rectPack(r.pack64, layer->img64);
        }
        // The last pen object is saved next to the pixels, because the push did not store it. A
        // layer without pen objects leaves r.pen null.
        if (!layer->Pen().objects.empty()) {
          r.pen = std::make_unique<CPenObject>(layer->Pen().objects.back());
        }
      }
      break;
    // Deleting or merging layers, adding or removing a mask, moving one layer, deleting a vector
    // object and reordering vector objects or materials end here. Their redo has only the fields
    // copied by PopUndo to work from.
    default: break;
  }
}

// Adds up all slots, including undone steps that a new push has made unreachable but that are not
// yet overwritten. The result can therefore exceed the sum that CutBySize compares with the limit.
int64_t CDizovUndo::Size() const {
  int64_t n = 0;
  for (int i = 0; i < kSlots; ++i) n += undoData_[i].Size() + redoData_[i].Size();
  return n;
}

}  // namespace kelm
