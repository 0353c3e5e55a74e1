/*
 * Builds engines over one shared set of tool, control, align and system objects, and keeps the
 * open documents in fixed slots with a holder count beside each. A slot is free exactly when its
 * pointer is null, and its count sits at the same index of the second array. CreateData takes a
 * slot with one holder, ReferenceData adds one, and FreeData takes one away and deletes the
 * document with the last. The internal clipboard keeps a document of its own outside the slots.
 * Host defaults write into the shared objects, so they reach every open document at once.
 */
#include "dizov/input/corvan_manager.h"

#include <algorithm>

#include "dizov/engine/engine.h"
#include "dizov/input/command_standins.h"
#include "dizov/input/command_table.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/undo/undo.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/release_freed_memory.h"
#include "kelm/base/sys.h"
#include "kelm/image/img_block_pool.h"
#include "kelm/stroke/dizov_align.h"
#include "kelm/stroke/tablet.h"
#include "kelm/win/util_clipboard.h"

namespace kelm {

// ---- Documents ----

CorvanData::CorvanData(CorvanManager* manager) : engine(manager->CreateCore()), undo(new CDizovUndo(engine)) {}

CorvanData::~CorvanData() {
  // Its history and large layers ask for a release as they go: one pass after all of it.
  CFreedMemoryBatch batch;
  // The ring is bound to the engine, so it goes while the engine still exists.
  delete undo;
  delete engine;
}

void CorvanData::SetCore(CDizovEngine* e) {
  // Without this test, setting the engine already held would free it and then store the dead
  // pointer.
  if (e == engine) return;
  delete engine;
  engine = e;
  // Until this call the ring is still bound to the engine just freed, so nothing may use it in
  // between.
  undo->SetCore(e);
}

// ---- Internal clipboard ----

void CorvanClipboard::Clear() {
  delete data;
  data = nullptr;
}

// The copy is made directly, not by CreateData, so it takes no slot and has no holder count; Clear
// frees it. The source must not be the document the clipboard holds, because Clear runs first. A
// null source leaves the clipboard empty.
void CorvanClipboard::Copy(CorvanManager* manager, CorvanData* source) {
  Clear();
  if (source == nullptr || source->engine == nullptr) return;
  data = new CorvanData(manager);
  CDizovEngine& src = *source->engine;
  data->engine->CopySelected(src);
  // The rectangle's corner is the distance EventPaste moves each layer. With no selection, or an
  // empty one, it stays 0, 0 and layers land where they lay; a selection starting at 120, 80 moves
  // them by 120, 80.
  rect = NRECT{0, 0, src.Width(), src.Height()};
  if (const CDizovSelect* select = src.CurrentSelect()) {
    const NRECT cells = select->mask.ColoredRect();
    if (cells.width > 0 && cells.height > 0) rect = select->mask.ColoredRectDetail();
  }
}

bool CorvanClipboard::SystemDataPreferred() const {
  if (data == nullptr) return true;
  const CDizovEngine& e = *data->engine;
  if (const CDizovLayer* l = e.ActiveLayer()) {
    if (l->HasMask() || l->Overlay().Exists() || l->IsVector() || l->IsFolder() || l->Is16Bpp() ||
        l->Is64Bpp() || l->IsPen64()) {
      return false;
    }
  }
  // One plain layer gives true, two plain layers false. That is why looking at the active layer
  // alone is enough above: with more layers the count already decides.
  return e.LayerNum() < 2;
}

// ---- Manager ----

CorvanManager::CorvanManager()
    : tool(new CDizovTool),
      align(new CDizovAlign),
      control(new CDizovControl),
      system(new CDizovSystem),
      tablet(new CTablet) {}

CorvanManager::~CorvanManager() {
  // Documents first: their engines point into the shared objects below.
  for (CorvanData*& d : documents) {
    delete d;
    d = nullptr;
  }
  // Cleared by hand because the member's own destructor runs only after this body, when the shared
  // objects its engine points to are already deleted.
  clipboard.Clear();
  delete tool;
  delete align;
  delete control;
  delete system;
  delete tablet;
}

CDizovEngine* CorvanManager::CreateCore() { return new CDizovEngine(tool, control, align, system); }

CDizovEngine* CorvanManager::CreateCore(int width, int height, TLayerType type, int dpi) {
  CDizovEngine* e = CreateCore();
  e->Initialize(width, height, type);
  e->SetDpi(dpi);
  return e;
}

CDizovEngine* CorvanManager::CreateCore(CImageTile<CImage64, 128>* i64, CImageTile<CImage32, 128>* i32,
                                        CImageTile<CImage8, 128>* i8, CImageTile<CImage1, 128>* i1, int dpi) {
  CDizovEngine* e = CreateCore();
  if (i64 != nullptr) e->Initialize(i64);
  if (i32 != nullptr) e->Initialize(i32);
  if (i8 != nullptr) e->Initialize(i8);
  if (i1 != nullptr) e->Initialize(i1);
  e->SetDpi(dpi);
  return e;
}

CDizovEngine* CorvanManager::CreateCore(CImage32* i32, CImage8* i8, CImage1* i1, int dpi) {
  CDizovEngine* e = CreateCore();
  if (i32 != nullptr) e->Initialize(i32);
  if (i8 != nullptr) e->Initialize(i8);
  if (i1 != nullptr) e->Initialize(i1);
  e->SetDpi(dpi);
  return e;
}

bool CorvanManager::CanCreateData() const {
  return std::find(documents.begin(), documents.end(), nullptr) != documents.end();
}

CorvanData* CorvanManager::CreateData() {
  const auto free = std::find(documents.begin(), documents.end(), nullptr);
  if (free == documents.end()) return nullptr;
  *free = new CorvanData(this);
  // The creator counts as the first holder and owes one FreeData.
  references[size_t(free - documents.begin())] = 1;
  return *free;
}

int CorvanManager::SlotOf(const CorvanData* data) const {
  // Free slots hold null, so a search for null would find one and report it as a document's slot.
  if (data == nullptr) return -1;
  const auto it = std::find(documents.begin(), documents.end(), data);
  return it == documents.end() ? -1 : int(it - documents.begin());
}

CorvanData* CorvanManager::ReferenceData(CorvanData* data) {
  const int slot = SlotOf(data);
  if (slot < 0) return nullptr;
  ++references[size_t(slot)];
  return data;
}

int CorvanManager::ReferenceCount(const CorvanData* data) const {
  const int slot = SlotOf(data);
  return slot < 0 ? 0 : references[size_t(slot)];
}

void CorvanManager::FreeData(CorvanData* data) {
  const int slot = SlotOf(data);
  if (slot < 0) return;
  // A document created and then referenced once has count 2: the first FreeData lowers it to 1,
  // the second arrives here and deletes it.
  if (references[size_t(slot)] <= 1) {
    // The heap gives the document's memory back to the system once all of it is freed, off
    // this thread: its tiles lie between chunks still in use, which free() keeps. A pass
    // started earlier would hold the heap's locks these frees wait for.
    CFreedMemoryBatch batch;
    delete documents[size_t(slot)];
    // Emptied before the test below, which must count this slot as free too.
    documents[size_t(slot)] = nullptr;
    references[size_t(slot)] = 0;
    // The image blocks kept for the next tiles serve the documents still open; with none left
    // they go too.
    if (std::all_of(documents.begin(), documents.end(), [](const CorvanData* d) { return d == nullptr; })) {
      NImageBlockPoolTrim();
    }
    ReleaseFreedMemory();
  } else {
    --references[size_t(slot)];
  }
}

// ---- Host defaults ----

void CorvanManager::SetVelmioDefault() {
  control->lowBrushLatency = true;
  singleTouchPaint = true;
  multiTouchRotate = true;
  system->brushThread = true;
  CDizov::SetUpdateDirty(true);
}

void CorvanManager::SetSorvelDefault() {
  system->rulerShow = false;
  system->grid.SetEnabled(false);
  system->selectShow = 3;
  system->wheelInvert = false;
  system->viewRotDeg = 30;
  system->rightSpoit = true;
  system->dragZoomType = 1;
  system->hostOption = 1;
  CDizov::SetUpdateDirty(true);
}

void CorvanManager::SetMobileRows() {
  SetSorvelDefault();
  control->lowBrushLatency = true;
  system->grid.SetPixelGrid(false);
  control->fillBucketDrag = false;
  system->pinchDraw = false;
  system->throughSkipsClipping = true;
  CDizov::SetUpdateDirty(true);
}

void CorvanManager::SetTabletHostDefault() { SetMobileRows(); }
void CorvanManager::SetPhoneHostDefault() { SetMobileRows(); }
void CorvanManager::SetMobileHostDefault() { SetMobileRows(); }

void CorvanManager::SetSketchOption() {
  control->sketchOption = true;
  control->moveUndoFollow = true;
  control->spoitSketch = true;
  control->moveUndo = false;
  system->transformFrame = false;
}

// Later tests win: dot over liquify, liquify over stamp. The caller's brush is used only when the
// tool is none of the three.
bool CorvanManager::SetBrushInfo(CBrushInfo* brush) {
  CBrushInfo* chosen = brush;
  if (tool->IsBrushStamp()) chosen = &control->brushStamp;
  if (tool->IsBrushLiquify()) chosen = &control->brushLiquify;
  const bool dot = tool->IsBrushDot();
  if (dot) chosen = &control->brushDot;
  control->SetBrushInfo(chosen);
  return dot;
}

bool CorvanManager::IgnoreMouseMove() { return IgnoreMouseMove(false); }

bool CorvanManager::IgnoreMouseMove(bool brushing) {
  if (brushing) return false;  // every move of a stroke counts
  const uint64_t now = NTick();
  // The time is stored only for accepted moves, so a steady stream still gets through: after one
  // accepted at 1000, moves at 1004 and 1009 are dropped and one at 1010 passes.
  if (now - lastMouseMove_ < kMouseMoveThinMs) return true;
  lastMouseMove_ = now;
  return false;
}

bool CorvanManager::HeapTestForSave(CDizovEngine* engine, unsigned long long* needed) const {
  const uint64_t largest = engine != nullptr ? engine->MaxSizeLayerImg() : 0;
  // A largest layer of 10 MiB, or a null engine, gives 64 MiB; one of 100 MiB gives 100 MiB.
  if (needed != nullptr) *needed = std::max<uint64_t>(largest, kSaveHeapMin);
  return true;
}

// ---- Clipboard ----

bool CorvanManager::HasClipboardSystem() const { return ClipboardIsImage(); }

int CorvanManager::EventCopy(CDizovEvent* event, CorvanData* data) {
  // The kelm:: prefix reaches the free function; the bare name would find only this class's
  // overloads.
  const int flags = kelm::EventCopy(event);
  clipboard.Copy(this, data);
  return flags;
}

int CorvanManager::EventCut(CDizovEvent* event, CorvanData* data) {
  // Copies first, while the layers still hold what the cut takes; only the cut's flags are
  // returned.
  EventCopy(event, data);
  return kelm::EventCut(event);
}

// Kind 0 pastes the system image, kind 1 the internal copy. Neither falls back to the other, and
// the same flags are returned even when nothing was pasted.
int CorvanManager::EventPaste(CDizovEvent* event, CorvanData* target, int kind) {
  constexpr int kPasteFlags = 0xAA0;  // layer window, document size, object window, navigator
  if (kind == 0 && HasClipboardSystem()) {
    kelm::EventPaste(event);
  } else if (kind == 1 && HasClipboardOwn() && target != nullptr) {
    static const std::string kCaption = "Paste Own Clipboard";
    CDizovEngine& e = *target->engine;
    CDizovEngine& held = *clipboard.data->engine;
    // Read before any layer is added, so that new IDs start above those in use: with a highest ID
    // of 7, a single pasted layer gets 8.
    const int maxId = e.MaxLayerID();
    const int active = e.ActiveIndex();
    if (held.LayerNum() == 1) {
      const int parent = e.ActiveLayer() != nullptr ? e.ActiveLayer()->ParentID() : -1;
      if (CDizovLayer* layer = e.AddLayer(active, held.LayerAt(0))) {
        layer->Move(clipboard.rect.x, clipboard.rect.y);
        layer->SetID(maxId + 1);
        layer->SetParentID(parent);
        target->undo->PushUndoLayerAdd(active + 1, active, kCaption);
      }
      e.SetActive(active + 1);
    } else if (held.LayerNum() > 1) {
      target->undo->PushUndoCore(e, nullptr, kCaption);
      // Worked out before the loop, since afterwards the layer count no longer tells whether the
      // document was empty.
      const int insertAt = e.LayerNum() > 0 ? active + 1 : 0;
      std::vector<int> pasted;
      for (int i = 0; i < held.LayerNum(); ++i) {
        // Each layer is appended at the end first: with 5 layers present and 3 held, the pasted
        // indices are 5, 6 and 7. They are then selected together and handed to EventLayerInsert
        // with the place above the formerly active layer.
        CDizovLayer* layer = e.AddLayer(e.LayerNum() - 1, held.LayerAt(i));
        // Layers added before a failure stay and are still placed below.
        if (layer == nullptr) break;
        layer->Move(clipboard.rect.x, clipboard.rect.y);
        CDizovEngine::AdjustLayerID(layer, &held, held.LayerAt(i), maxId);
        pasted.push_back(e.LayerNum() - 1);
      }
      if (!pasted.empty()) {
        e.SetActive(pasted.front());
        e.AddSelected(pasted);
        kelm::EventLayerInsert(event, insertAt, active, -1, false);
      }
      e.SetActive();
    }
  }
  return kPasteFlags;
}

// ---- Process access ----

CorvanManager* AM() {
  // A local static is initialised once even if several threads make the first call together. The
  // object is never deleted, so its destructor does not run at exit.
  static CorvanManager* manager = new CorvanManager;  // lives until the process ends
  return manager;
}

CorvanManager* GetCorvanManager() { return AM(); }

}  // namespace kelm
