/*
 * Builds the engine with its companions, keeps the buffers at the size of the canvas, fills the
 * layer and mask lists from images or from another engine, and finds layers by ID or index. The
 * Initialize forms lead to Initialize(w, h), which resizes first and then empties the lists, so
 * layers are added only after it. A layer names its folder by ID, with -1 for the top level, so
 * code that copies, renumbers or drops layers has to keep the parent IDs in step. Layers and masks
 * also point back to their engine, and that pointer must be set to the new owner on a copy.
 */
#include "dizov/engine/engine.h"

#include <algorithm>
#include <climits>
#include <string_view>
#include <unordered_set>

#include "dizov/diag/trace_log.h"
#include "dizov/engine/engine_animation.h"
#include "dizov/engine/engine_cms.h"
#include "dizov/engine/engine_merged.h"
#include "dizov/engine/engine_overlay.h"
#include "dizov/engine/engine_param.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/model/select.h"
#include "dizov/model/vector_object.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/str.h"
#include "kelm/pixel/mipmap_tile.h"

namespace kelm {

namespace {

// A document that asks for none is given this first layer size.
constexpr int kEmptyListWidth = 320, kEmptyListHeight = 240;
// The smallest-ID search starts here, so an empty document gives it back.
constexpr int kMinIdStart = 9999999;

// Resizing dst to the size of src gives both the same tile grid, so a column and row mean the same
// tile in each.
template <class Tiled>
void CopyEveryTile(Tiled& dst, const Tiled& src) {
  dst.Resize(src.Width(), src.Height());
  for (int r = 0; r < dst.Rows(); ++r) {
    for (int c = 0; c < dst.Columns(); ++c) dst.CopyTile(c, r, src);
  }
}

}  // namespace

// ---- Construction and destruction ----

CDizovEngine::CDizovEngine(CDizovTool* tool_, CDizovControl* control_, CDizovAlign* align_,
                           CDizovSystem* system_)
    : CDizovCore(tool_, control_, align_, system_) {
  InitConstructor();
}

// The core receives the addresses of param's own members, so param has to outlive the engine.
CDizovEngine::CDizovEngine(CDizovEngineParam& param)
    : CDizovCore(&param.tool, &param.control, &param.align, &param.system) {
  InitConstructor();
}

// Shared by both constructors. The counts of 0 and the null arrays let FreeLineCache run before
// the first OnResize, when its loops have nothing to visit. The companions receive a pointer to an
// engine that is still being built and has no canvas buffers of its own set up yet.
void CDizovEngine::InitConstructor() {
  working = false;
  layerScroll = 0;
  liquifyPending = false;
  soloMode = false;
  lc = LAYER_CHANNEL_8;
  lineCache.reset();
  lineCacheNum = 0;
  lineBands.reset();
  lineBandNum = 0;
  lineBandAhead.reset();
  lineBuffer.reset();
  animation = std::make_unique<CDizovEngineAnimation>(this);
  timeline = std::make_unique<CDizovEngineTimeline>(this);
  merged = std::make_unique<CDizovEngineMerged>(this);
  raster = std::make_unique<CDizovEngineRaster>(this);
  overlay = std::make_unique<CDizovEngineOverlay>(this);
  cms = std::make_unique<CDizovEngineCMS>();
}

CDizovEngine::~CDizovEngine() {
  // Must come before the resets: it indexes the bands and their flags up to lineBandNum, which the
  // resets do not set back to 0.
  FreeLineCache();
  pixelCache.Clear();
  lineCache.reset();
  lineBands.reset();
  lineBandAhead.reset();
  lineBuffer.reset();
  // Companions go in the order they were made; the members below them then go in reverse
  // declaration order: density, pixelCache, the masks, the flags, the layers.
  animation.reset();
  timeline.reset();
  merged.reset();
  raster.reset();
  overlay.reset();
  cms.reset();
}

// Forgets the cached rows: each row pointer becomes null and each band's ahead value 0, while the
// arrays keep their length for the next fill. Whether a band's pixel block stays is decided band
// by band.
void CDizovEngine::FreeLineCache() {
  if (lineCache != nullptr) {
    for (int y = 0; y < lineCacheNum; ++y) lineCache[size_t(y)] = nullptr;
  }
  // The bands' blocks stay for the next fill (fresh pages can cost more than compositing them
  // again), but only up to a budget: a fill across a huge canvas must not keep a second copy of
  // its composite for good.
  constexpr size_t kKeptBandBytes = size_t{64} << 20;
  size_t kept = 0;
  for (int i = 0; i < lineBandNum; ++i) {
    lineBandAhead[size_t(i)] = 0;
    CImage32& band = lineBands[size_t(i)];
    const size_t bytes = size_t(band.Width()) * size_t(band.Height()) * sizeof(TBpp32);
    // The budget is 67108864 bytes. Bands of 4000 x 1000 pixels take 16000000 bytes each, so four
    // stay and the fifth is freed. Only kept bytes count, so a later band of up to 3108864 bytes
    // would still be kept.
    if (kept + bytes > kKeptBandBytes) {
      band.Free();
    } else {
      kept += bytes;
    }
  }
}

// ---- Canvas size ----

void CDizovEngine::OnResize(int w, int h) {
  CDizov::ForceResolution(w, h);
  Resize(w, h);
  // Has to run while lineCacheNum still describes the old array; with the new height set first,
  // the loop could run past its end.
  FreeLineCache();
  pixelCache.Clear();
  pixelCache.Resize(w, h);
  merged->OnResize(w, h);
  lineCacheNum = h;
  // make_unique value-initialises the array, so each of the h row pointers starts as null. The
  // bands are not made here: their arrays stay null with a count of 0.
  lineCache = std::make_unique<TBpp32*[]>(size_t(h));
  lineBands.reset();
  lineBandNum = 0;
  lineBandAhead.reset();
  lineBuffer = std::make_unique<TBpp32[]>(size_t(w));
  density.ResizeDensity(w, h);
  copy64.Resize(w, h);
  copy32.Resize(w, h);
  copy16.Resize(w, h);
  copy8.Resize(w, h);
  copy1.Resize(w, h);
  copySelect.Resize(w, h);
  copyLM.Resize(w, h);
  // A quarter of the canvas in each direction, rounded down: 1000 x 750 gives 250 x 187.
  // ResizePreview can give this cache another size later.
  previewCache->Resize(w / 4, h / 4);
  previewCache->Fill(TBpp32{});
}

// ---- Initialisation ----

void CDizovEngine::Initialize(int w, int h) {
  CDizovLog::Begin("Engine Resize");
  OnResize(w, h);
  CDizovLog::End();
  CDizovLog::Begin("Engine Clear");
  layers.clear();
  selects.clear();
  overlay->ClearOverlay();
  CDizovLog::End();
  CDizovLog::Begin("Engine AddSelect");
  // The list was emptied above, so this mask gets index 0, the one CopySelected reads.
  AddSelect(w, h);
  CDizovLog::End();
  CDizovLog::Begin("Engine Comic");
  comicGuide.Init(this);
  // Set after Init, so the guide ends up hidden whatever Init did with the flag.
  comicGuide.visible = false;
  CDizovLog::End();
}

void CDizovEngine::Initialize(int w, int h, TLayerType kind) {
  Initialize(w, h);
  int at = 0;
  CDizovLayer* layer = layers.add(&at);
  if (layer != nullptr) {
    // The size is read back from the canvas and not taken from w and h, so the layer fits the
    // canvas even if OnResize settled on another size.
    layer->Initialize(kind, Width(), Height(), this);
    layer->SetName(NextLayerName(S(TDizovString(0))));
    layer->UpdateHistogram();
  }
  SetActive(layers.index);
}

void CDizovEngine::InitializeARGB(int w, int h) {
  Initialize(w, h, TLayerType(system->LayerARGB()));
}

template <class Tiled>
void CDizovEngine::InitializeFromTiled(Tiled* src, TLayerType kind, Tiled CDizovLayer::*img) {
  if (src == nullptr) return;
  Initialize(src->Width(), src->Height(), kind);
  CDizovLayer* layer = ActiveLayer();
  if (layer == nullptr) return;
  CopyEveryTile(layer->*img, *src);
  AfterInitializeFromImage(layer);
}

template <class Plain, class Tiled>
void CDizovEngine::InitializeFromPlain(Plain* src, TLayerType kind, Tiled CDizovLayer::*img) {
  if (src == nullptr) return;
  Initialize(src->Width(), src->Height(), kind);
  CDizovLayer* layer = ActiveLayer();
  if (layer == nullptr) return;
  // The freshly sized layer image is empty, so a copy blit of the whole image at (0, 0) is a
  // plain copy.
  (layer->*img).Copy(src);
  AfterInitializeFromImage(layer);
}

void CDizovEngine::Initialize(CImageTile<CImage64, 128>* src) {
  InitializeFromTiled(src, LAYER_64BPP, &CDizovLayer::img64);
}
void CDizovEngine::Initialize(CImageTile<CImage32, 128>* src) {
  InitializeFromTiled(src, LAYER_32BPP, &CDizovLayer::img32);
}
void CDizovEngine::Initialize(CImageTile<CImage8, 128>* src) {
  InitializeFromTiled(src, LAYER_8BPP, &CDizovLayer::img8);
}
void CDizovEngine::Initialize(CImageTile<CImage1, 128>* src) {
  InitializeFromTiled(src, LAYER_1BPP, &CDizovLayer::img1);
}
void CDizovEngine::Initialize(CImage32* src) {
  InitializeFromPlain(src, LAYER_32BPP, &CDizovLayer::img32);
}
void CDizovEngine::Initialize(CImage8* src) {
  InitializeFromPlain(src, LAYER_8BPP, &CDizovLayer::img8);
}
void CDizovEngine::Initialize(CImage1* src) {
  InitializeFromPlain(src, LAYER_1BPP, &CDizovLayer::img1);
}

// The pixels were written straight into the layer's image, so the layer has to be told through
// OnUpdate. The histogram is taken again because the one from Initialize was made while the image
// was still empty.
void CDizovEngine::AfterInitializeFromImage(CDizovLayer* layer) {
  layer->OnUpdate();
  layer->UpdateHistogram();
  SetActive(layers.index);
}

void CDizovEngine::Initialize(class_array<CImage32, 1024>& images, bool inFolders) {
  if (images.num == 0) {
    Initialize(kEmptyListWidth, kEmptyListHeight, LAYER_32BPP);
    return;
  }
  // Each image layer is alone in a folder added directly above it, at top level.
  auto wrap = [&](CDizovLayer* image) {
    if (!inFolders || image == nullptr) return;
    int at = 0;
    if (CDizovLayer* folder = AddLayerFolder(&at, false, false)) image->SetParentID(folder->ID());
  };
  // The first image sets the canvas size; the others are added to that canvas.
  Initialize(images.items[0]);
  wrap(ActiveLayer());
  for (int k = 1; k < images.num; ++k) {
    // The position is read afresh on each turn because wrap may have added a folder. With folders,
    // the second image goes to index 2 and the third to index 4; without them, to 1 and 2.
    CDizovLayer* layer = AddLayerImage(layers.num, images.items[size_t(k)], nullptr, nullptr);
    wrap(layer);
  }
}

// ---- Copies ----

void CDizovEngine::CopyProp(const CDizovEngine& src) {
  CDizovCore::Copy(src);
  lc = src.lc;
  OnResize(src.Width(), src.Height());
  layers.clear();
  for (int i = 0; i < src.layers.num; ++i) {
    int at = 0;
    if (CDizovLayer* l = layers.add(&at)) l->core = this;
  }
  selects.clear();
  for (int i = 0; i < src.selects.num; ++i) {
    if (CDizovSelect* s = selects.add(-1)) s->engine = this;
  }
}

void CDizovEngine::Copy(CDizovEngine& src) {
  // CopyProp empties this engine's lists, so copying an engine onto itself would lose its layers
  // before they were read.
  if (&src == this) return;
  CopyProp(src);
  // Both counts are tested because an add that failed in CopyProp leaves this list shorter than
  // the source's.
  for (int i = 0; i < layers.num && i < src.layers.num; ++i) {
    layers.items[i]->Copy(*src.layers.items[i], this);
    AdjustLayerID(layers.items[i], &src, src.layers.items[i], 0);
  }
  for (int i = 0; i < selects.num && i < src.selects.num; ++i) {
    selects.items[i]->Copy(src.selects.items[i]);
    selects.items[i]->engine = this;
  }
  overlay->ClearOverlay();
  for (int i = 0; i < src.overlay->OverlayNum(); ++i) {
    if (COverlayImage* o = overlay->AddOverlay()) o->Copy(src.overlay->Overlay(i));
  }
  SetActive(src.layers.num == 0 || src.layers.index < 0 ? 0 : src.layers.index);
}

// Shifts a copied layer's ID and parent ID by the same amount, base - minId + 1, so the links
// between layers survive. Source IDs 5, 7 and 9 with base 10 become 11, 13 and 15, and the layer
// that was 7 with parent 9 gets 9 - 7 + 13 = 15 as its parent. The layer must still carry the
// source's IDs, so this runs once per copy.
void CDizovEngine::AdjustLayerID(CDizovLayer* layer, const CDizovEngine* srcEngine,
                                 const CDizovLayer* srcLayer, int base) {
  if (layer == nullptr || srcEngine == nullptr || srcLayer == nullptr) return;
  const int oldId = layer->ID();
  const int minId = srcEngine->MinLayerID();
  const int newId = base + oldId - minId + 1;
  layer->SetID(newId);
  // A parent that does not exist in the source is dropped before the shift; a shifted dead ID
  // could otherwise name an unrelated layer.
  if (srcLayer->ParentID() == -1 || srcEngine->FindLayerByID(srcLayer->ParentID()) == nullptr) {
    layer->SetParentID(-1);
  }
  if (layer->ParentID() != -1) layer->SetParentID(layer->ParentID() - oldId + newId);
}

void CDizovEngine::CopySelected(CDizovEngine& src) {
  if (&src == this) return;
  CDizovCore::Copy(src);
  Initialize(src.Width(), src.Height());
  // The source's first mask is used, whichever one is current. It belongs to src, so it stays
  // valid when this engine's own masks are cleared below.
  const CDizovSelect* cut = src.selects.num > 0 ? src.selects.items[0] : nullptr;
  const std::vector<int> affected = src.AffectedLayerIndex();
  for (int i : affected) {
    int at = 0;
    CDizovLayer* l = layers.add(&at);
    if (l == nullptr) break;
    // The layers are not renumbered here as they are in Copy; the parent check below looks up
    // folders by the IDs they came with.
    l->Copy(*src.layers.items[i], this);
    if (cut != nullptr) l->ApplySelect(const_cast<CImageTile<CImage8, 128>*>(&cut->mask));
  }
  // A layer whose folder was not copied would hang below a missing parent and never be
  // composited: it goes to the top level, as removing layers does.
  for (int i = 0; i < layers.num; ++i) {
    CDizovLayer* l = layers.items[i];
    if (!l->NoParent() && FindLayerByID(l->ParentID()) == nullptr) l->SetParentID(-1);
  }
  // With nothing to copy, the result still gets one blank 32-bit layer of the canvas size.
  if (affected.empty()) Initialize(src.Width(), src.Height(), LAYER_32BPP);
  selects.clear();
  AddSelect(Width(), Height());
  // The copy is cut to the selection's bounds; a selection of allocated but empty tiles has no
  // bounds, and the copy keeps the canvas as an empty selection does.
  if (cut != nullptr && !cut->mask.ColoredRect().IsNull()) {
    const NRECT bounds = cut->mask.ColoredRectDetail();
    if (!bounds.IsNull()) Trim(&bounds, true, nullptr);
  }
  SetActive(layers.num - 1);
}

// ---- Resolution ----

void CDizovEngine::SetDpiAndUpdate(int d) {
  SetDpi(d);
  AfterDpiChanged();
}

// Redoes the two kinds of content handled here when the resolution changes: the halftone of 8-bit
// layers and the text objects of vector layers. Other layers and vector objects are left as they
// are.
void CDizovEngine::AfterDpiChanged() {
  for (int i = 0; i < layers.num; ++i) {
    CDizovLayer* l = layers.items[i];
    if (l->Is8Bpp()) {
      l->SetHalftone();
      l->UpdateHalftone();
    }
    if (!l->IsVector()) continue;
    for (int j = 0; j < l->Vector().Num(); ++j) {
      CDizovVector* v = l->Vector().Object(j);
      if (v->prop.type == VECTOR_TEXT) v->UpdateText();
    }
  }
}

// ---- Identifiers and names ----

int CDizovEngine::MaxLayerID() const {
  // Starting at 0 means that an empty document gives 0, so the next free ID, the maximum plus 1,
  // is at least 1.
  int m = 0;
  for (int i = 0; i < layers.num; ++i) m = std::max(m, layers.items[i]->ID());
  return m;
}

int CDizovEngine::MinLayerID() const {
  int m = kMinIdStart;
  for (int i = 0; i < layers.num; ++i) m = std::min(m, layers.items[i]->ID());
  return m;
}

CDizovLayer* CDizovEngine::FindLayerByID(int id) {
  return const_cast<CDizovLayer*>(std::as_const(*this).FindLayerByID(id));
}

const CDizovLayer* CDizovEngine::FindLayerByID(int id) const {
  const int i = FindLayerIndexByID(id);
  return i < 0 ? nullptr : layers.items[i];
}

int CDizovEngine::FindLayerIndexByID(int id) const {
  // -1 stands for no parent, so it is never matched with a layer. Callers can pass a ParentID()
  // without testing it first.
  if (id == -1) return -1;
  for (int i = 0; i < layers.num; ++i) {
    if (layers.items[i]->ID() == id) return i;
  }
  return -1;
}

// Each pass settles one pair of equal IDs and starts again until none is left. The layer with the
// lower index keeps the ID and the other gets the maximum plus 1, so IDs 3, 3, 3 become 3, 4, 3
// and then 3, 4, 5. A new ID is above all others and so makes no new duplicate, which is why the
// loop ends. Layers found below the shared ID go to the top level, since it no longer tells which
// folder was meant.
void CDizovEngine::SanitizeLayerID() {
  for (;;) {
    int dupI = -1, dupJ = -1;
    for (int i = 0; i < layers.num && dupI < 0; ++i) {
      for (int j = 0; j < layers.num; ++j) {
        if (j != i && layers.items[j]->ID() == layers.items[i]->ID()) {
          dupI = i;
          dupJ = j;
          break;
        }
      }
    }
    if (dupI < 0) return;
    const int dup = layers.items[dupI]->ID();
    layers.items[dupJ]->SetID(MaxLayerID() + 1);
    for (int i = 0; i < layers.num; ++i) {
      // The layer and its ancestors by cached parent index; a self-pointing cache ends the walk.
      bool under = false;
      int k = i, steps = 0;
      // The step count limits the walk to layers.num + 1 rounds, so a loop through several cached
      // parent indexes ends as well.
      while (k >= 0 && k < layers.num && steps++ <= layers.num) {
        if (layers.items[k]->ParentID() == dup) {
          under = true;
          break;
        }
        const int p = layers.items[k]->ParentIndex();
        if (p == k) break;
        k = p;
      }
      if (under) layers.items[i]->SetParentID(-1);
    }
  }
}

std::wstring CDizovEngine::NextLayerName(const std::wstring& base) const {
  // The names are gathered once, so naming the thousandth layer does not compare every
  // candidate with every name.
  std::unordered_set<std::wstring_view> names;
  for (int i = 0; i < layers.num; ++i) names.insert(layers.items[i]->Name());
  // Gives the first free number from 1 up: with 1 and 3 taken, the result is 2. At most layers.num
  // names are in the set, so a free one turns up by layers.num + 1.
  for (int n = 1;; ++n) {
    std::wstring name = base + IntToStringN(n);
    if (!names.contains(name)) return name;
  }
}

// ---- Selection masks ----

void CDizovEngine::AddSelect(int w, int h) {
  // At the limit the call does nothing and reports nothing.
  if (selects.num >= kMaxSelects) return;
  CDizovSelect* s = selects.add(-1);
  if (s == nullptr) return;
  s->engine = this;
  s->Resize(w, h);
  s->ResizeThumb();
  s->ClearThumb();
}

// Unlike AddSelect, this leaves sizing the mask to the caller. At the limit index is not written;
// otherwise it is written before the add, so it means something only when the result is not null.
CDizovSelect* CDizovEngine::AddSelect8(int* index) {
  if (selects.num >= kMaxSelects) return nullptr;
  if (index != nullptr) *index = selects.num;
  CDizovSelect* s = selects.add(-1);
  if (s != nullptr) s->engine = this;
  return s;
}

CDizovSelect* CDizovEngine::CurrentSelect() {
  return const_cast<CDizovSelect*>(std::as_const(*this).CurrentSelect());
}

const CDizovSelect* CDizovEngine::CurrentSelect() const {
  // The current index may lie outside the list, for instance when there are no masks, so callers
  // have to expect null.
  if (selects.index < 0 || selects.index >= selects.num) return nullptr;
  return selects.items[selects.index];
}

// ---- Direct access ----

CDizovLayer* CDizovEngine::LayerAt(int i) {
  return i >= 0 && i < layers.num ? layers.items[i] : nullptr;
}

const CDizovLayer* CDizovEngine::LayerAt(int i) const {
  return i >= 0 && i < layers.num ? layers.items[i] : nullptr;
}

CDizovVector* CDizovEngine::VectorAt(int i, int j) {
  CDizovLayer* l = LayerAt(i);
  return l == nullptr || !l->IsVector() ? nullptr : l->Vector().Object(j);
}

class_array_sel<CDizovVector, 1024>* CDizovEngine::ActiveVectors() {
  CDizovLayer* a = ActiveLayer();
  return a == nullptr || !a->IsVector() ? nullptr : &a->Vector().List();
}

CDizovVector* CDizovEngine::AddVector(CDizovLayer* layer, int index) {
  if (layer == nullptr || !layer->IsVector()) return nullptr;
  CDizovVector* v = layer->Vector().List().add(index);
  // The back pointer is set here, so an object added directly to the list has to be given it
  // separately.
  if (v != nullptr) v->core = this;
  return v;
}

// Replaces only the pointer in the slot: the layer that stood there is not deleted here, so the
// caller must know who owns it. obj must not be null, because the loops over the layers use each
// entry without a test. The selection flags are cleared before select_adjust runs.
void CDizovEngine::SetLayer(int i, CDizovLayer* obj) {
  if (i < 0 || i >= layers.num) return;
  layers.items[i] = obj;
  for (int k = 0; k < layers.sel.num; ++k) *layers.sel.items[k] = false;
  layers.select_adjust();
}

int CDizovEngine::SelectedCount() const {
  int n = 0;
  for (int i = 0; i < layers.sel.num; ++i) n += *layers.sel.items[i] ? 1 : 0;
  return n;
}

// ---- Memory and caches ----

namespace {

// Counts only the tiles that have a block; a null tile adds nothing to the memory total.
template <class Tiled>
uint64_t AllocatedTiles(const Tiled& img) {
  uint64_t n = 0;
  for (int i = 0; i < img.Count(); ++i) n += img.TileAt(i) != nullptr ? 1 : 0;
  return n;
}

uint64_t PlainBytes(const CImage32& img) {
  // Both factors are widened before multiplying, so 40000 rows of 160000 bytes give 6400000000 and
  // do not overflow an int. A negative size counts as 0.
  return uint64_t(std::max(img.Height(), 0)) * uint64_t(std::max(img.BytesPerRow(), 0));
}

}  // namespace

uint64_t CDizovEngine::Size() const {
  uint64_t n = PlainBytes(*previewCache) + PlainBytes(*previewCacheSmall);
  n += density.Size();
  // Bytes per tile of 128 x 128 = 16384 pixels: 8, 4, 2 and 1 bytes per pixel give 131072, 65536,
  // 32768 and 16384, and one bit per pixel gives 2048.
  n += AllocatedTiles(copy64) * 131072 + AllocatedTiles(copy32) * 65536 +
       AllocatedTiles(copy16) * 32768 + AllocatedTiles(copy8) * 16384 + AllocatedTiles(copy1) * 2048;
  n += AllocatedTiles(pixelCache) * 65536;
  for (int i = 0; i < layers.num; ++i) n += layers.items[i]->Size();
  for (int i = 0; i < selects.num; ++i) n += selects.items[i]->Size();
  return n;
}

uint64_t CDizovEngine::MaxSizeLayerImg() const {
  uint64_t m = 0;
  for (int i = 0; i < layers.num; ++i) m = std::max(m, layers.items[i]->MaxSizeImg());
  return m;
}

void CDizovEngine::ClearCache() {
  FreeLineCache();
  pixelCache.Clear();
}

void CDizovEngine::FreeLayerMipmap() {
  for (int i = 0; i < layers.num; ++i) {
    CDizovLayer* l = layers.items[i];
    // All three depths are cleared without asking for the layer's kind.
    l->mip32.Clear();
    l->mip8.Clear();
    l->mip1.Clear();
  }
}

// The counterpart of FreeLayerMipmap: each layer runs OnUpdate, the same call that follows a
// change of its pixels.
void CDizovEngine::RevertLayerMipmap() {
  for (int i = 0; i < layers.num; ++i) layers.items[i]->OnUpdate();
}

namespace {

// A cache given a new size starts clear (the navigator can show it before its first draw); one
// that keeps its size keeps its picture, which the navigator only redraws when the document or
// the view changed.
void ResizePreviewImage(CImage32& image, int w, int h) {
  const int oldW = image.Width(), oldH = image.Height();
  image.Resize(w, h);
  // Compares what the image reports before and after Resize, not w and h, so only a real change of
  // size wipes the picture.
  if (image.Width() != oldW || image.Height() != oldH) image.Fill(TBpp32{});
}

}  // namespace

void CDizovEngine::ResizePreview(int w, int h) {
  ResizePreviewImage(*previewCache, w, h);
  int pw = 1, ph = 1;
  const double scale = PreviewSmallSize(w, h, &pw, &ph);
  ResizePreviewImage(*previewCacheSmall, pw, ph);
  // This is the scale of the small cache against the canvas, not of previewCache.
  previewScale = scale;
}

// Halves the canvas once per mipmap level and returns the resulting scale. At level 3 the scale is
// 0.125, so 4000 x 3000 becomes 500 x 375. A canvas of 4000 x 3 would give a height of 0.375, cut
// to 0, so each side is raised to at least 1. pw and ph must not be null.
double CDizovEngine::PreviewSmallSize(int w, int h, int* pw, int* ph) const {
  const int level = CMipmapStatic<10>::FitLevel(Width(), Height(), w, h);
  double scale = 1.0;
  for (int k = 0; k < level; ++k) scale *= 0.5;
  *pw = std::max(int(Width() * scale), 1);
  *ph = std::max(int(Height() * scale), 1);
  return scale;
}

// Sizes density alone to the current canvas; unlike OnResize, it leaves the caches and copy images
// as they are.
void CDizovEngine::ResizeWorkBuffer() { density.ResizeDensity(Width(), Height()); }

}  // namespace kelm
