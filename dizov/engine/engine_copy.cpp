// The edit buffers: what the active layer, its mask and the current selection looked like after
// the last completed edit (undo takes the old pixels from them, a cancelled drag is reverted from
// them, brushes read the unpainted state), the layer-mask commands, the liquify field, the brush
// density buffers, the layers a through-layer stroke reaches and the edited flags.
//
// Copies work on whole cells and share flat colours, so a mostly empty layer costs little; a
// rectangle refresh touches only the cells under it.
#include <algorithm>
#include <cstring>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "kelm/base/run.h"
#include "kelm/stroke/brush_info.h"

namespace kelm {

namespace {

// Jobs of SyncWhole: one tile's bytes each.
struct CTileBytesThread {
  struct Param {
    void* dst;
    const void* src;
    size_t bytes;
  };
  using ParamOnce = NRunOnceGroup<Param>;
  static void Func(void* job) {
    int slot = 0, batch = 0, code = 0;
    const Param* p = static_cast<const Param*>(GetParallelFuncParam(job, slot, batch, code));
    std::memcpy(p->dst, p->src, p->bytes);
  }
  static void FuncOnce(void* job) { NRunOnceFunc<CTileBytesThread>(job); }
};

// Sync over the whole image, with its result and its counts: the cells are walked and the tiles
// made on the calling thread, and only the tiles' bytes are copied on the job runner.
template <class Tiled>
void SyncWhole(Tiled& dst, const Tiled& src) {
  constexpr size_t kTileBytes = size_t{Tiled::kTileSize} * Tiled::kRowBytes;
  std::vector<CTileBytesThread::Param> jobs;
  for (int r = 0; r < dst.Rows(); ++r) {
    for (int c = 0; c < dst.Columns(); ++c) {
      const auto* s = src.Tile(c, r);
      if (s == nullptr) {
        dst.SetTileColor(c, r, src.Color(c, r));
      } else if (auto* t = dst.TileAllocForOverwrite(c, r)) {
        jobs.push_back({t->Pixels(), s->Pixels(), kTileBytes});
      }
    }
  }
  NRun_Once<CTileBytesThread>(jobs, 0);
}

// Every cell of src into dst, dst taking src's size. At equal sizes the cells are synchronised
// in place: a tile dst already holds takes the pixels without being freed and made again, so
// activating a large layer costs about one copy of its bytes rather than a fresh allocation and
// page fault per tile. The result is the same as emptying dst first.
template <class Tiled>
void FullCopy(Tiled& dst, const Tiled& src) {
  if (dst.Width() == src.Width() && dst.Height() == src.Height()) {
    if (&dst != &src) SyncWhole(dst, src);
    return;
  }
  dst.Resize(src.Width(), src.Height());
  for (int r = 0; r < dst.Rows(); ++r) {
    for (int c = 0; c < dst.Columns(); ++c) dst.CopyTile(c, r, src);
  }
}

template <class Tiled>
bool WholeImage(const Tiled& img, int x, int y, int w, int h) {
  return x == 0 && y == 0 && w == img.Width() && h == img.Height();
}

// Calls fn(layer image, engine copy) for the pair of the layer's depth; kinds without one (folder,
// vector, text, adjustment) call nothing.
template <class Fn>
void WithCopyPair(CDizovLayer* l, CDizovCore& core, Fn&& fn) {
  if (l->Is64Bpp()) {
    fn(l->img64, core.copy64);
  } else if (l->Is32Bpp() || l->IsPen()) {
    fn(l->img32, core.copy32);
  } else if (l->Is16Bpp()) {
    fn(l->img16, core.copy16);
  } else if (l->Is8Bpp()) {
    fn(l->img8, core.copy8);
  } else if (l->Is1Bpp()) {
    fn(l->img1, core.copy1);
  }
}

// Whether r, taken into the layer's coordinates, meets the layer's content bounds.
bool MeetsLayer(const CDizovLayer* l, const NRECT& r) {
  NRECT lr = r;
  lr.Move(-l->OfsX(), -l->OfsY());
  const NRECT bound = l->BoundRect();
  return !NRECT::And(&lr, &bound).IsNull();
}

}  // namespace

void CDizovEngine::UpdateCopy() {
  CDizovLayer* a = ActiveLayer();
  // The copy of the active layer's depth is overwritten cell by cell below; the others empty.
  void* kept = nullptr;
  if (a != nullptr) WithCopyPair(a, *this, [&](auto&, auto& copy) { kept = &copy; });
  if (kept != &copy64) copy64.Clear();
  if (kept != &copy32) copy32.Clear();
  if (kept != &copy16) copy16.Clear();
  if (kept != &copy8) copy8.Clear();
  if (kept != &copy1) copy1.Clear();
  if (a == nullptr) return;
  copyLayerID = a->ID();
  WithCopyPair(a, *this, [](auto& img, auto& copy) { FullCopy(copy, img); });
  density.ResizeGauss(a->Width(), a->Height());
}

void CDizovEngine::UpdateCopy(int x, int y, int w, int h) {
  CDizovLayer* a = ActiveLayer();
  if (a == nullptr) return;
  copyLayerID = a->ID();
  WithCopyPair(a, *this, [&](auto& img, auto& copy) {
    if (WholeImage(img, x, y, w, h)) {
      FullCopy(copy, img);
    } else {
      const NRECT r(x, y, w, h);
      copy.Sync(img, &r);
    }
  });
  density.ClearGauss();
}

void CDizovEngine::UpdateCopySelect() {
  if (const CDizovSelect* s = CurrentSelect()) {
    FullCopy(copySelect, s->mask);
  } else {
    copySelect.Clear();
  }
}

void CDizovEngine::UpdateCopySelect(int x, int y, int w, int h) {
  const CDizovSelect* s = CurrentSelect();
  if (s == nullptr) return;
  if (WholeImage(s->mask, x, y, w, h)) {
    FullCopy(copySelect, s->mask);
  } else {
    const NRECT r(x, y, w, h);
    copySelect.Copy(s->mask, &r);
  }
}

void CDizovEngine::UpdateCopyLM() {
  const CDizovLayer* a = ActiveLayer();
  if (a != nullptr && a->HasMask()) {
    FullCopy(copyLM, a->Mask()->image);
  } else {
    copyLM.Clear();
  }
}

void CDizovEngine::UpdateCopyLM(int x, int y, int w, int h) {
  const CDizovLayer* a = ActiveLayer();
  if (a == nullptr || !a->HasMask()) return;
  const CImageTile<CImage16, 128>& m = a->Mask()->image;
  if (WholeImage(m, x, y, w, h)) {
    FullCopy(copyLM, m);
  } else {
    const NRECT r(x, y, w, h);
    copyLM.Copy(m, &r);
  }
}

void CDizovEngine::UnsyncCopy() {
  CDizovLayer* a = ActiveLayer();
  if (a == nullptr) return;
  WithCopyPair(a, *this, [](auto& img, auto& copy) { FullCopy(img, copy); });
  if (a->TypeBrush()) a->OnUpdate();
}

void CDizovEngine::UnsyncCopy(const NRECT* r) {
  CDizovLayer* a = ActiveLayer();
  if (a == nullptr || r == nullptr) return;
  // A copy blit at full opacity to the same place: the pixels of the copy inside r.
  WithCopyPair(a, *this, [&](auto& img, auto& copy) { img.Copy(copy, r); });
  if (a->TypeBrush()) a->OnUpdate(r);
}

void CDizovEngine::UnsyncCopySelect(const NRECT* r) {
  CDizovSelect* s = CurrentSelect();
  if (s == nullptr || r == nullptr) return;
  s->mask.Copy(copySelect, r);
  s->mipmap.Update(r->x, r->y, r->width, r->height, 10);
}

void CDizovEngine::AddLayerLM() {
  CDizovLayer* a = ActiveLayer();
  if (a != nullptr && !a->HasMask()) a->CreateMask();
}

void CDizovEngine::RemoveLayerLM() {
  CDizovLayer* a = ActiveLayer();
  if (a == nullptr || !a->HasMask()) return;
  a->RemoveMask();
  a->OnUpdate();
  AfterSetActive(ActiveIndex());
  SaveLastSelectedLayerID();
}

void CDizovEngine::LayerCopyClear() {
  for (int i = 0; i < layers.num; ++i) layers.items[i]->CopyClear();
}

void CDizovEngine::LayerCopyDirtyClear() {
  for (int i = 0; i < layers.num; ++i) layers.items[i]->copyDirty.Clear();
}

void CDizovEngine::LayerCopyRevert() {
  for (int i = 0; i < layers.num; ++i) layers.items[i]->CopyRevert();
}

bool CDizovEngine::LayerCopyExists() const {
  for (int i = 0; i < layers.num; ++i) {
    if (layers.items[i]->CopyExists()) return true;
  }
  return false;
}

void CDizovEngine::AllocateLayerTile(const NRECT* r) {
  for (int i = 0; i < layers.num; ++i) {
    CDizovLayer* l = layers.items[i];
    if (!l->HiddenOrLocked() && LayerSelected(i)) l->AllocateTile(r);
  }
}

void CDizovEngine::ApplyLayerLM() {
  CDizovLayer* a = ActiveLayer();
  if (a == nullptr || !a->HasMask()) return;
  a->ApplyMask();
  a->OnUpdate();
  AfterSetActive(ActiveIndex());
  SaveLastSelectedLayerID();
}

void CDizovEngine::ApplyLiquify(CBrushInfo* brush, const NRECT* r, bool copy, bool edit) {
  if (ActiveLayer() == nullptr || r == nullptr) return;
  CImageTile<CImage64, 128>& field = density.liquify[0];
  NRECT r2 = *r;
  if (copy) {
    int mx = 1, my = 1;
    LiquifyMax(field, *r, mx, my);
    r2.Extend(mx, my);
  }
  // The brush names no sampling filter of its own for liquify: bilinear, or nearest when the
  // first sub-stroke draws without anti-aliasing.
  const bool aaOff =
      brush != nullptr && brush->unified.Stroke(0).aa == CBrushUnifiedStroke::AA_OFF;
  const TPixelGetFilter filter = aaOff ? PGF_Nearest : PGF_Bilinear;
  std::vector<NRECT> reached;
  for (int i = 0; i < layers.num; ++i) {
    CDizovLayer* l = layers.items[i];
    // Hidden or locked through a folder counts too: the liquify's undo steps cover only the
    // layers the brush reaches by that rule (ThroughBrushIndex), and a layer moved outside
    // them could never be given back.
    if (!LayerVisible(i) || LayerLocked(i) || !LayerSelected(i)) continue;
    NRECT lr = r2;
    lr.Move(-l->OfsX(), -l->OfsY());
    const NRECT bound = l->BoundRect();
    if (NRECT::And(&lr, &bound).IsNull()) continue;
    reached.clear();
    if (copy) {
      // Each cell is backed up once per stroke: the grid hands out only cells not taken yet.
      l->copyDirty.Add(&lr);
      l->copyDirty.GetRectsOnce(reached);
    }
    l->OnUpdateLiquify(reached, &field, filter, *r);
    l->OnUpdate(&lr);
    if (edit) l->Edit();
  }
}

void CDizovEngine::ClearLiquifyBuffer() {
  density.liquify[0].Clear();
  density.liquify[1].Clear();
  LayerCopyClear();
}

void CDizovEngine::LiquifyMax(const CImageTile<CImage64, 128>& field, const NRECT& r, int& mx,
                              int& my) {
  NRECT t = r;
  t.AlignDiv(128);
  int ax = 0, ay = 0;
  const int c1 = std::min(t.x + t.width, field.Columns());
  const int r1 = std::min(t.y + t.height, field.Rows());
  for (int row = std::max(t.y, 0); row < r1; ++row) {
    for (int c = std::max(t.x, 0); c < c1; ++c) {
      const CImage64* tile = field.Tile(c, row);
      if (tile == nullptr) continue;
      int tx = 0, ty = 0;
      tile->AbsMaxFxFy(tx, ty);
      ax = std::max(ax, tx);
      ay = std::max(ay, ty);
    }
  }
  mx = (ax >> 16) + 1;
  my = (ay >> 16) + 1;
}

void CDizovEngine::ClearBrushDensity(bool clearCopies) {
  density.ClearDensity(true, false);
  density.ClearGauss();
  if (clearCopies) LayerCopyClear();
}

void CDizovEngine::OnUpdateBrush(const NRECT* r) {
  if (r == nullptr) return;
  for (int i = 0; i < layers.num; ++i) {
    CDizovLayer* l = layers.items[i];
    if (!MeetsLayer(l, *r)) continue;
    NRECT lr = *r;
    lr.Move(-l->OfsX(), -l->OfsY());
    l->OnUpdateBrush(&lr);
  }
}

std::vector<int> CDizovEngine::ThroughBrushIndex(const NRECT* r, bool selectedOnly,
                                                 bool skipClipped) const {
  std::vector<int> list;
  const bool skipSetting = system != nullptr && bool(system->throughSkipsClipping);
  for (int i = 0; i < layers.num; ++i) {
    const CDizovLayer* l = layers.items[i];
    if (selectedOnly && !LayerSelected(i)) continue;
    if (!LayerVisible(i) || LayerLocked(i) || l->IsFolder()) continue;
    if (skipClipped && skipSetting && l->Clipping()) continue;
    if (r != nullptr && !MeetsLayer(l, *r)) continue;
    list.push_back(i);
  }
  return list;
}

void CDizovEngine::SetLayerEdit(CDizovLayer* layer) {
  if (layer == nullptr) return;
  layer->Edit();
  int parent = layer->ParentID();
  for (int steps = 0; parent != -1 && layers.num > 0 && steps <= layers.num; ++steps) {
    CDizovLayer* p = FindLayerByID(parent);
    if (p == nullptr) return;
    p->Edit();
    parent = p->ParentID();
  }
}

void CDizovEngine::ClearLayerEdited() {
  for (int i = 0; i < layers.num; ++i) layers.items[i]->SetEdited(false);
}

void CDizovEngine::EditAllLayer() {
  for (int i = 0; i < layers.num; ++i) layers.items[i]->Edit();
}

}  // namespace kelm
