// The layer stack of one display rectangle: per layer visibility, folder targets, clipping
// groups, masking layers, layer and pass-through folder masks, solo mode, culling by content,
// filter-preview work images, transformed copies, materials and folder buffers, bottom to top.
#include <algorithm>
#include <vector>

#include "dizov/diag/bench_counter_mt.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_animation.h"
#include "dizov/model/layer.h"
#include "dizov/view/view.h"
#include "dizov/view/view_filter.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_draw_layer.h"
#include "dizov/view/view_draw_pos.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/pixel/blt_rect.h"

namespace kelm {

namespace {

using view_draw::CLayerRoute;
using view_draw::DisplayPos;
using view_draw::KIND_1;
using view_draw::KIND_32;
using view_draw::KIND_64;
using view_draw::KIND_8;
using view_draw::KIND_NONE;
using view_draw::MaskLevel;
using view_draw::TDrawKind;

// Brackets one phase of a layer with the per-slot benchmark row.
class CPhase {
 public:
  CPhase(int slot, int column) : slot_(slot), column_(column) { DizovBenchMT()->Begin(slot_, column_); }
  ~CPhase() { DizovBenchMT()->End(slot_, column_); }
  CPhase(const CPhase&) = delete;
  CPhase& operator=(const CPhase&) = delete;

 private:
  int slot_, column_;
};

// The filter preview's entry for a layer when its work images stand in at this level; null
// otherwise. Work images limited to full size stand in at level 0 only.
const CDizovViewFilter::Data* FilterEntry(const CDizovViewFilter* filter, int index, int level) {
  if (filter == nullptr || !filter->active) return nullptr;
  if (filter->full && level != 0) return nullptr;
  const int k = filter->WorkIndex(index);
  if (k < 0 || k >= int(filter->data.size())) return nullptr;
  return &filter->data[size_t(k)];
}

// Whether the layer loop below would pass over layer i for its content bounds (step 14) with
// nothing done before: a bitmap layer outside any folder, neither clipped nor masked nor the base
// of a group, without material, that is not the active one and lies outside rect. Asked first,
// it spares such a layer the lookups of its visibility, group buffer and folder: most layers of
// a small part of a large page, for every band of rows (about 0.3 us of ten layers in a zoom-12
// band). Not while a transform runs (a moved copy draws outside the bounds).
bool CulledAlone(const CDizovEngine& e, const CDizovLayer& l, int i, int active, const NRECT& rect) {
  if (i == active || !l.TypeBitmap() || !l.NoParent() || l.ClippingOrMasking() ||
      l.Overlay().Exists())
    return false;
  NRECT bound = l.BoundRect();
  const bool moves = !l.IsVector();
  bound.Move(l.OfsX() + (moves ? l.MovingX_Int() : 0), l.OfsY() + (moves ? l.MovingY_Int() : 0));
  return NRECT::And(&bound, &rect).IsNull() && !e.ClipBase(i);
}

}  // namespace

void CDizovViewDraw::DrawLayers(CImage32* dst, const NRECT& rect, int level, double scale,
                                int slot) {
  CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  if (dst == nullptr || e == nullptr) return;
  const int bufSlot = slot < 0 ? 0 : slot;
  if (bufSlot >= CDizovLayer::kWorkers) return;
  {
    CPhase phase(slot, BENCHMT_DL_ONION);
    DrawOnion(dst, rect, level, scale, slot);
  }
  e->InitFirstFolder(bufSlot);

  const CDizovViewFilter* filter = view->filter.get();
  CDizovViewFloating* floating = view->floating.get();
  const bool filterRunning = filter != nullptr && filter->active;
  const bool transformRunning = floating != nullptr && floating->TransformMode();
  const CDizovEngineAnimation* anim = e->Animation();
  const bool animOn = anim != nullptr && anim->Enabled();
  const int active = e->ActiveIndex();
  const CDizovLayer* activeLayer = e->LayerAt(active);
  const bool solo = e->SoloMode();
  const bool gamma = CDizov::LayerGamma();
  const int rx = rect.x, ry = rect.y;

  // One route for all layers: Reset rewrites its records, steps 3 and 4 its buffers, step 8 its
  // merge type, each before their first use.
  CLayerRoute route;
  for (int i = 0; i < e->LayerNum(); ++i) {
    CDizovLayer& l = *e->LayerAt(i);
    if (!transformRunning && CulledAlone(*e, l, i, active, rect)) continue;
    // 1. Shown in the stack, and in the animation's frame.
    bool broken = false;
    bool lvf = e->LayerVisibleFast(i, broken);
    e->ClippingLVF(i, lvf);
    if (!lvf || !(!animOn || i == active || e->LayerVisibleAnime(i))) continue;
    // 2.
    bool layerLinked = false, maskLinked = false;
    l.OpLinked(layerLinked, maskLinked);
    bool shown = l.Visible();
    int alpha = l.Alpha();
    // 3. The group's clipping buffer.
    route.clipDirty = nullptr;
    int baseIndex = -1;
    {
      CPhase phase(slot, BENCHMT_DL_CLIP_BUFFER);
      route.clip = e->ClipBuffer32(i, &route.clipDirty, &baseIndex, bufSlot);
    }
    if (route.clip == nullptr && !l.Base()) continue;
    if (const CDizovLayer* b = e->LayerAt(baseIndex); b != nullptr && !b->Visible()) continue;
    // 4. The target: dst, or the nearest folder that is not pass-through.
    {
      CPhase phase(slot, BENCHMT_DL_FOLDER_INIT);
      const int folder = e->FolderIndexThrough(i, &shown, &alpha, -1);
      route.target = dst;
      if (folder >= 0) {
        CDizovLayer& f = *e->LayerAt(folder);
        route.target = f.FolderBuffer32(bufSlot);
        if (f.FirstFolder(bufSlot) && route.target != nullptr) {
          route.target->Resize(dst->Width(), dst->Height());
          route.target->Fill(TBpp32{});
          f.SetFirstFolder(false, bufSlot);
        }
      }
    }
    // Without a transform the layer's selection flag is not read.
    const bool transforming = transformRunning && Transforming(e, floating, i);
    if (animOn && !anim->LayerVisible(i)) shown = false;
    // 6. A group base clears its buffer.
    const bool groupStart = l.Base() && e->ClipBase(i);
    if (groupStart && route.clip != nullptr) {
      CPhase phase(slot, BENCHMT_DL_CREATE_CLIP);
      route.clip->Resize(dst->Width(), dst->Height());
      route.clip->Fill(TBpp32{});
      if (route.clipDirty != nullptr) route.clipDirty->SetNull();
    }
    const bool moves = !l.IsVector();
    // 8.
    route.mergeType = solo ? 0 : CDizov::MergeType(l.Clipping(), l.Masking(), groupStart);
    // 13. Solo mode: only the active layer, or the active folder's members, put pixels down.
    bool draws = true;
    if (solo && i != active) {
      draws = activeLayer != nullptr && activeLayer->IsFolder() && e->BelongFolder(i, activeLayer->ID());
    }
    // 14. Culling by content bounds; never the layers whose pixels matter beyond their bounds.
    const bool hasOverlay = l.Overlay().Exists();
    if (draws && route.mergeType != 3 && i != active && !hasOverlay && l.TypeBitmap() &&
        !(l.Masking() && l.MaskingTypeStencil() && l.TypeDensity())) {
      NRECT bound = l.BoundRect();
      bound.Move(l.OfsX() + (moves ? l.MovingX_Int() : 0), l.OfsY() + (moves ? l.MovingY_Int() : 0));
      if (NRECT::And(&bound, &rect).IsNull()) draws = false;
    }
    // A layer that puts no pixels down, is no folder, has no transformed copy and ends no group
    // leaves nothing to do past this point: most layers of a small part of a large page, whose
    // records, positions and masks would be made for every band of rows again.
    if (!draws && !transforming && !l.IsFolder() && e->MergeClippingIndex(i) < 0) continue;
    // 5. The four records.
    route.Reset(l, alpha, slot, gamma);
    if (transformRunning && i == active && l.MaskingType() == 1) route.masking.type = BLT_NORMAL_DA;
    // 7. Positions. Vector layers are drawn where their objects are, never shifted.
    int px = l.OfsX(), py = l.OfsY();
    if (l.IsText()) {
      px += l.Text().OfsX();
      py += l.Text().OfsY();
    }
    if (layerLinked && moves) {
      px += l.MovingX_Int();
      py += l.MovingY_Int();
    }
    const bool maskOn = l.MergeMask();
    int mx = 0, my = 0;
    if (maskOn) {
      mx = l.Mask()->OfsX();
      my = l.Mask()->OfsY();
      if (maskLinked && moves) {
        mx += l.MovingX_Int();
        my += l.MovingY_Int();
      }
    }
    const int lx = DisplayPos(px, rx, scale), ly = DisplayPos(py, ry, scale);
    const int mdx = DisplayPos(mx, rx, scale), mdy = DisplayPos(my, ry, scale);
    // 9. Filter work images in place of the layer's.
    const CDizovViewFilter::Data* work =
        l.IsText() || l.IsVector() ? nullptr : FilterEntry(filter, i, level);
    const CDizovViewFilter::Data* workImage = work != nullptr && l.OpLayer() ? work : nullptr;
    CImageTile16* ownMask = maskOn ? MaskLevel(l.Mask(), level) : nullptr;
    if (maskOn && work != nullptr && l.OpMask()) ownMask = work->workMask.get();
    // 10. Draw kind.
    TDrawKind kind = KIND_NONE;
    if (l.Type32() || l.IsVector()) kind = KIND_32;
    if (l.Type64()) kind = KIND_64;
    if (l.Is8Bpp()) kind = KIND_8;
    if (l.Is1Bpp()) kind = KIND_1;
    if (l.Is8Bpp() && l.HalftoneType() != 0 && !filterRunning && !transformRunning) kind = KIND_1;
    if (l.UseEffect() && l.Is32Bpp()) kind = KIND_32;
    if (l.UseEffect() && l.Is64Bpp()) kind = KIND_64;
    if (!shown) kind = KIND_NONE;
    // 12. Mask lists: pass-through folders' masks, then the layer's own.
    CBltRectMask masks;
    const int fx = DisplayPos(l.OfsX() + (l.TypeBitmap() && layerLinked ? l.MovingX_Int() : 0), rx, scale);
    const int fy = DisplayPos(l.OfsY() + (l.TypeBitmap() && layerLinked ? l.MovingY_Int() : 0), ry, scale);
    std::vector<CBltRectMask::Mask> folderMasks;  // relative to the display origin
    for (const int32_t p : l.throughFolderCache) {
      CDizovLayer* f = e->LayerAt(p);
      if (f == nullptr || !f->MergeMask()) continue;
      int fmx = f->Mask()->OfsX(), fmy = f->Mask()->OfsY();
      bool fLinkedLayer = false, fLinkedMask = false;
      f->OpLinked(fLinkedLayer, fLinkedMask);
      if (activeLayer != nullptr && activeLayer->IsFolder() && e->Flag(p) && fLinkedMask &&
          !(p != active && activeLayer->OpMask())) {
        fmx += activeLayer->MovingX_Int();
        fmy += activeLayer->MovingY_Int();
      }
      CImageTile16* img = MaskLevel(f->Mask(), level);
      if (const CDizovViewFilter::Data* fw = FilterEntry(filter, p, level); fw != nullptr && f->OpMask()) {
        img = fw->workMask.get();
      }
      const int fdx = DisplayPos(fmx, rx, scale), fdy = DisplayPos(fmy, ry, scale);
      folderMasks.push_back({img, -fdx, -fdy});
      masks.masks.push_back({img, fx - fdx, fy - fdy});
    }
    const bool maskAlone = transforming && maskLinked && !layerLinked;
    if (maskOn && !maskAlone) masks.masks.push_back({ownMask, lx - mdx, ly - mdy});
    const CBltRectMask* maskList = masks.masks.empty() ? nullptr : &masks;
    // 15. The layer's image.
    if (draws && kind != KIND_NONE) {
      CPhase phase(slot, BENCHMT_DL_BLT_RECT);
      view_draw::WithKindImage(l, kind, level, workImage,
                               [&](auto& img) { route.Draw(lx, ly, img, maskList); });
    }
    // 16. The transformed copy of a layer the floating selection moves.
    if (transforming) {
      CPhase phase(slot, BENCHMT_DL_TRANS);
      view_draw::DrawTransformed(*this, route, i, dst, rect, level, scale, slot, folderMasks, lx - mdx, ly - mdy);
    }
    // 17. Materials, at the canvas origin and without masks.
    if (draws && shown && hasOverlay) {
      CPhase phase(slot, BENCHMT_DL_BLT_OVER);
      if (CImageTile32* img = l.Overlay().mipmap.Level(level)) {
        route.Draw(DisplayPos(0, rx, scale), DisplayPos(0, ry, scale), *img, nullptr);
      }
    }
    // 18. A folder that received members merges like one layer, through its own mask.
    if (l.IsFolder() && shown && !l.FirstFolder(bufSlot)) {
      CPhase phase(slot, BENCHMT_DL_BLT_FOLDER);
      CImage32* buffer = l.FolderBuffer32(bufSlot);
      if (buffer != nullptr) {
        CImageTile16* own = maskOn && !maskAlone ? ownMask : nullptr;
        route.DrawFolderBuffer(*buffer, own, mdx, mdy, maskList, slot);
      }
    }
    // 19. The last member of a group merges the group's buffer onto the target.
    if (const int b = e->MergeClippingIndex(i); b >= 0) {
      CPhase phase(slot, BENCHMT_DL_BLT_CLIP);
      const CDizovLayer& baseLayer = *e->LayerAt(b);
      if (route.clip != nullptr && route.target != nullptr && route.clipDirty != nullptr &&
          !route.clipDirty->IsNull()) {
        CBltInfo<TBpp32> rec;
        rec.cacheSlot = slot;
        rec.type = baseLayer.MergeOp();
        const NRECT d = *route.clipDirty;
        BltRect(&rec, *route.target, d.x, d.y, *route.clip, d.x, d.y, d.width, d.height);
      }
    }
  }
  view_draw::DrawMaskOnlyTransforms(*this, dst, rect, level, scale, slot);
}

}  // namespace kelm
