// Lifting layers into the floating selection and putting their backups back.
//
// Each lifted depth gets two images of the floating rectangle: the backup (the layer's pixels,
// unmasked) and the floating image (the backup cut out by the selection's coverage), with a
// pyramid over the floating image for the display. Kernels: 2 (or) copies onto the empty
// backup; 53 / 59 keep only the selected part (alpha or value lowered by 255 minus the
// coverage); 52 / 7 take the selected part out of the layer; 0 puts a backup back (a restore that
// ends the lift moves the backup's tiles where they line up with the layer's cells).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "dizov/diag/bench_counter.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/raster_fast.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_floating_blit.h"
#include "kelm/base/run.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/pixel/mipmap_boost.h"
#include "kelm/pixel/mipmap_tile.h"

namespace kelm {

namespace {

// Counts a bench span for the life of the scope.
class CBenchSpan {
 public:
  explicit CBenchSpan(int counter) : counter_(counter) { DizovBench()->Begin(counter_); }
  ~CBenchSpan() { DizovBench()->End(counter_); }
  CBenchSpan(const CBenchSpan&) = delete;
  CBenchSpan& operator=(const CBenchSpan&) = delete;

 private:
  int counter_;
};

// An empty selection has no cells, or every cell without a tile and flat 0.
bool SelectionEmpty(const CImageTile8* mask) {
  if (mask == nullptr || mask->Count() == 0) return true;
  for (int i = 0; i < mask->Count(); ++i)
    if (mask->TileAt(i) != nullptr || mask->ColorAt(i).v != 0) return false;
  return true;
}

}  // namespace

// Jobs of the lift's passes, named rather than anonymous so that they stay apart from other
// files' helpers when sources are compiled together.
namespace floating_lift_detail {

// One row of cells copied (tile or flat colour); rows own their cells and counters. With
// moveFrom (src itself, writable), tiles change hands instead: the destination cell was just
// cleared, so it ends as CopyTile leaves it (tile, colour, two counts) and src keeps nothing.
template <class Img>
struct CCopyRow {
  struct Param {
    Img* dst = nullptr;
    const Img* src = nullptr;
    int row = 0;
    Img* moveFrom = nullptr;
  };
  static void Func(void* job) {
    const Param& p = *static_cast<const Param*>(GetTaskFuncParam(job));
    for (int c = 0; c < p.src->Columns(); ++c) {
      if (p.moveFrom != nullptr && p.src->Tile(c, p.row) != nullptr &&
          p.dst->SwapTile(c, p.row, *p.moveFrom, c, p.row)) {
        if (!p.dst->NoCount()) ++p.dst->Counter(p.dst->CellIndex(c, p.row)).count;
        continue;
      }
      p.dst->CopyTile(c, p.row, *p.src);
    }
  }
};

}  // namespace floating_lift_detail

namespace {

// dst becomes a cell-for-cell copy of src (same size, tiles and flat values), a row of cells per
// job. With moveFrom (&src), src's tiles move into dst instead of being copied.
template <class Img>
void CopyCells(Img& dst, const Img& src, Img* moveFrom = nullptr) {
  using Job = floating_lift_detail::CCopyRow<Img>;
  dst.Resize(src.Width(), src.Height());
  std::vector<typename Job::Param> rows;
  rows.reserve(size_t(std::max(src.Rows(), 0)));
  for (int r = 0; r < src.Rows(); ++r) rows.push_back({&dst, &src, r, moveFrom});
  NRun<Job>(rows);
}

// The pyramid over a floating image: 64, 32, 16 and 8 bits on the job runner; the 1-bit one's
// 8-bit levels on the calling thread.
template <class Mip>
void BuildPyramid(Mip& mip) {
  mip.ResizeLevels();
  CMipmapBoost::UpdateMT(mip);
}
void BuildPyramid(CMipmapTile1& mip) { CMipmapBoost::Update(mip); }

// What one lift applies to every depth pass of a layer.
struct CLiftPass {
  NRECT layerRect;                        // the floating rectangle in layer coordinates
  const NRECT* canvasRect = nullptr;      // the floating rectangle on the canvas
  CImageTile8* select = nullptr;          // null: empty selection
  int layerOfsX = 0, layerOfsY = 0;
  bool cut = false;
};

// One depth of one layer: backup, floating copy, keep, pyramid, cut, notify.
template <class Img, class Mip>
void LiftDepth(CDizovLayer& layer, Img& image, const CLiftPass& p, TBltType keep, TBltType cutType,
               bool thumbs, std::unique_ptr<Img>& backup, std::unique_ptr<Img>& floating,
               std::unique_ptr<Mip>& mip) {
  const NRECT& L = p.layerRect;
  backup = std::make_unique<Img>();
  floating = std::make_unique<Img>();
  mip = std::make_unique<Mip>();
  mip->source = floating.get();
  // Level 1 of the floating pyramid is made as the floating copy goes, from cells still in the
  // cache, each group of them kept through the selection first (the blit tells whether it could).
  std::vector<char> built;
  Img* level1 = nullptr;
  bool kept = false;
  {
    CBenchSpan span(BENCH_FLOAT_PART);
    backup->Resize(L.width, L.height);
    floating->Resize(L.width, L.height);
    if constexpr (!std::is_same_v<Img, CImageTile1>) {
      mip->ResizeLevels();
      level1 = mip->Level(1);
    }
    const CFloatingTwinKeep twinKeep{p.select, -p.canvasRect->x, -p.canvasRect->y, keep};
    kept = FloatingBlit(*backup, -L.x, -L.y, image, BLT_OR, floating.get(), level1 != nullptr ? &built : nullptr,
                        level1, &twinKeep);
  }
  if (p.select != nullptr && !kept) {
    CBenchSpan span(BENCH_FLOAT_SELECT);
    FloatingBlit(*floating, -p.canvasRect->x, -p.canvasRect->y, *p.select, keep);
  }
  {
    CBenchSpan span(BENCH_FLOAT_MIPMAP);
    if constexpr (!std::is_same_v<Img, CImageTile1>) {
      if (level1 != nullptr) {
        const CMipmapBoostKnownCells done(floating.get(), &built);
        CMipmapBoost::UpdateMT(*mip);
      } else {
        BuildPyramid(*mip);
      }
    } else {
      BuildPyramid(*mip);
    }
  }
  if (!p.cut) return;
  // Cells the cut left wholly of alpha 0: the layer's pyramid need not read them back.
  std::vector<char> cleared;
  {
    CBenchSpan span(BENCH_FLOAT_CUT);
    if (p.select != nullptr) {
      FloatingBlit(image, -p.layerOfsX, -p.layerOfsY, *p.select, cutType, static_cast<Img*>(nullptr), &cleared);
    } else {
      image.Clear();
    }
  }
  CBenchSpan span(BENCH_FLOAT_UPDATE);
  // The layer's update optimises its levels right after updating them over the same rectangle.
  const CMipmapBoostKnownCells known(&image, &cleared, true);
  layer.OnUpdate(L.x, L.y, L.width, L.height, thumbs);
}

// The image of a member's exact kind (5, 4, 2, 1) handed to fn, with its cut kernel.
template <class Fn>
void WithKindImage(CDizovLayer& l, Fn&& fn) {
  switch (l.Type()) {
    case LAYER_64BPP: fn(l.img64, BLT_SUB_ALPHA); break;
    case LAYER_32BPP: fn(l.img32, BLT_SUB_ALPHA); break;
    case LAYER_8BPP: fn(l.img8, BLT_SUB); break;
    case LAYER_1BPP: fn(l.img1, BLT_SUB); break;
    default: break;
  }
}

// A copy of a folder member: its depths' images cell by cell, its mask, kind and identifier.
std::unique_ptr<CDizovLayer> CopyMember(const CDizovLayer& m, CDizovEngine* engine) {
  auto c = std::make_unique<CDizovLayer>();
  c->core = engine;
  if (m.TypeBrush64()) CopyCells(c->img64, m.img64);
  if (m.TypeBrush32()) CopyCells(c->img32, m.img32);
  if (m.Is8Bpp()) CopyCells(c->img8, m.img8);
  if (m.Is1Bpp()) CopyCells(c->img1, m.img1);
  if (const CDizovLayerMask* mask = m.Mask()) {
    CDizovLayerMask* own = c->CreateMask(mask->Width(), mask->Height(), CDizovLayerProp::OP_MASK);
    if (own != nullptr) CopyCells(own->image, mask->image);
  }
  c->SetType(m.Type());
  c->SetID(m.ID());
  return c;
}

}  // namespace

void CDizovViewFloating::CreateFloating(bool cutLayers) {
  CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  CDizovSelect* sel = e != nullptr ? e->CurrentSelect() : nullptr;
  CImageTile8* selMask = sel != nullptr ? &sel->mask : nullptr;
  const bool selEmpty = SelectionEmpty(selMask);
  cut = cutLayers;
  state.Init();
  if (e == nullptr) return;
  {
    CBenchSpan span(BENCH_FLOAT_RECT);
    rect = e->TransformRect(true);
  }
  if (e->LayerNum() == 0) return;

  for (int i = 0; i < e->LayerNum(); ++i) {
    CDizovLayer* l = e->LayerAt(i);
    if (l == nullptr || !e->Flag(i) || e->ParentSelected(i) || !l->TypeTransform()) continue;
    bool opLayer = false, opMask = false;
    l->OpLinked(opLayer, opMask);
    Data d;
    d.layerIndex = i;
    CLiftPass pass;
    pass.layerRect = rect;
    pass.layerRect.Move(-l->OfsX(), -l->OfsY());
    pass.canvasRect = &rect;
    pass.select = selEmpty ? nullptr : selMask;
    pass.layerOfsX = l->OfsX();
    pass.layerOfsY = l->OfsY();
    pass.cut = cut;

    l->LockTileEditCount();
    if (opLayer) {
      if (l->TypeBrush64()) {
        LiftDepth(*l, l->img64, pass, BLT_SUB_ALPHA_I, BLT_SUB_ALPHA, true, d.backup64,
                  d.floating64, d.mip64);
      }
      if (l->TypeBrush32()) {
        CLiftPass p32 = pass;
        // A pen layer moves as its whole rectangle: a full-coverage mask over it stands in for
        // the selection.
        CImageTile8 penMask;
        if (l->IsPen()) {
          penMask.Resize(selMask != nullptr ? selMask->Width() : e->Width(),
                         selMask != nullptr ? selMask->Height() : e->Height());
          CBltInfo<TBpp8> fill;
          fill.cacheSlot = -1;
          fill.type = BLT_COPY;
          fill.color = TBpp8{255};
          penMask.Fill(&fill, rect.x, rect.y, rect.width, rect.height);
          p32.select = SelectionEmpty(&penMask) ? nullptr : &penMask;
        }
        LiftDepth(*l, l->img32, p32, BLT_SUB_ALPHA_I, BLT_SUB_ALPHA, false, d.backup32,
                  d.floating32, d.mip32);
      }
      if (l->Is8Bpp()) {
        LiftDepth(*l, l->img8, pass, BLT_SUB_I, BLT_SUB, true, d.backup8, d.floating8, d.mip8);
      }
      if (l->Is1Bpp()) {
        LiftDepth(*l, l->img1, pass, BLT_SUB_I, BLT_SUB, true, d.backup1, d.floating1, d.mip1);
      }
    }
    l->UnlockTileEditCount();

    if (opLayer && l->IsFolder()) {
      const NRECT& L = pass.layerRect;
      d.floating32 = std::make_unique<CImageTile32>();
      d.backup32 = std::make_unique<CImageTile32>();
      d.mip32 = std::make_unique<TMip32>();
      d.mip32->source = d.floating32.get();
      CImageTile32 merged;
      {
        CBenchSpan span(BENCH_FLOAT_RASTER);
        RasterizeFolderForTransformFast(i, &merged, e, nullptr);
      }
      d.floating32->Resize(L.width, L.height);
      FloatingBlit(*d.floating32, -L.x, -L.y, merged, BLT_OR);
      if (pass.select != nullptr) FloatingBlit(*d.floating32, -rect.x, -rect.y, *pass.select, BLT_SUB_ALPHA_I);
      BuildPyramid(*d.mip32);
      int first = 0, last = 0;
      if (e->FolderRange(i, &first, &last)) {
        for (int k = first; k <= last; ++k) {
          CDizovLayer* m = e->LayerAt(k);
          if (m == nullptr) continue;
          d.children.push_back(CopyMember(*m, e));
          if (cut) {
            m->LockTileEditCount();
            WithKindImage(*m, [&](auto& image, TBltType type) {
              if (pass.select != nullptr) {
                FloatingBlit(image, -m->OfsX(), -m->OfsY(), *pass.select, type);
              } else {
                image.Clear();
              }
            });
            m->UnlockTileEditCount();
          }
          NRECT own = rect;
          own.Move(-m->OfsX(), -m->OfsY());
          m->OnUpdate(own.x, own.y, own.width, own.height, false);
        }
      }
    }

    if (opMask && l->HasMask()) {
      CDizovLayerMask& mask = *l->Mask();
      NRECT M = rect;
      M.Move(-mask.OfsX(), -mask.OfsY());
      d.backupMask = std::make_unique<CImageTile16>();
      d.floatingMask = std::make_unique<CImageTile16>();
      d.mipMask = std::make_unique<TMip16>();
      d.mipMask->source = d.floatingMask.get();
      d.backupMask->Resize(M.width, M.height);
      d.floatingMask->Resize(M.width, M.height);
      FloatingBlit(*d.backupMask, -M.x, -M.y, mask.image, BLT_OR, d.floatingMask.get());
      if (pass.select != nullptr) FloatingBlit(*d.floatingMask, -rect.x, -rect.y, *pass.select, BLT_SUB_I);
      BuildPyramid(*d.mipMask);
    }
    data.push_back(std::move(d));
  }
}

void CDizovViewFloating::RestoreFloating() { Restore(false); }

void CDizovViewFloating::RestoreAndEnd() {
  Restore(true);
  ClearFloatingData();
}

void CDizovViewFloating::Restore(bool move) {
  CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  if (e == nullptr) return;
  for (Data& d : data) {
    CDizovLayer* l = e->LayerAt(d.layerIndex);
    if (l == nullptr) continue;
    bool opLayer = false, opMask = false;
    l->OpLinked(opLayer, opMask);
    const int a = rect.x - l->OfsX(), b = rect.y - l->OfsY();
    l->LockTileEditCount();
    if (opLayer) {
      // level1: level 1 of the pyramid that the layer's update rebuilds over the image with
      // CMipmapBoost's updater, or null. It is then made as the copy goes, from cells still in
      // the cache, and the update leaves those quarters alone.
      auto put = [&](auto& image, auto* backup, decltype(&image) level1) {
        if (backup == nullptr) return;
        std::vector<char> known;
        if (move) {
          FloatingMove(image, a, b, *backup, &known, level1);
        } else {
          FloatingBlit(image, a, b, *backup, BLT_COPY, decltype(&image){}, &known, level1);
        }
        const CMipmapBoostKnownCells done(&image, &known);
        l->OnUpdate(a, b, rect.width, rect.height);
      };
      auto level1 = [](auto& mip, auto& image, bool boosted) {
        return boosted && mip.source == &image ? mip.Level(1) : nullptr;
      };
      const TLayerType kind = l->Type();
      if (l->TypeBrush64()) put(l->img64, d.backup64.get(), level1(l->mip64, l->img64, kind == LAYER_64BPP));
      if (l->TypeBrush32()) {
        put(l->img32, d.backup32.get(),
            level1(l->mip32, l->img32, kind == LAYER_32BPP || kind == LAYER_PEN));
      }
      if (l->Is8Bpp()) put(l->img8, d.backup8.get(), level1(l->mip8, l->img8, kind == LAYER_8BPP));
      if (l->Is1Bpp()) put(l->img1, d.backup1.get(), nullptr);
    }
    if (opMask && l->HasMask() && d.backupMask) {
      CDizovLayerMask& mask = *l->Mask();
      const int mx = rect.x - mask.OfsX(), my = rect.y - mask.OfsY();
      if (move) {
        FloatingMove(mask.image, mx, my, *d.backupMask);
      } else {
        FloatingBlit(mask.image, mx, my, *d.backupMask, BLT_COPY);
      }
      mask.OnUpdate(mx, my, rect.width, rect.height);
    }
    l->UnlockTileEditCount();

    if (opLayer && l->IsFolder()) {
      for (std::unique_ptr<CDizovLayer>& child : d.children) {
        CDizovLayer* m = nullptr;
        for (int k = 0; k < e->LayerNum() && m == nullptr; ++k) {
          CDizovLayer* candidate = e->LayerAt(k);
          if (candidate != nullptr && candidate->ID() == child->ID()) m = candidate;
        }
        if (m == nullptr) continue;
        m->LockTileEditCount();
        auto put = [&](auto& image, auto& copy) { CopyCells(image, copy, move ? &copy : nullptr); };
        switch (m->Type()) {
          case LAYER_64BPP: put(m->img64, child->img64); break;
          case LAYER_32BPP: put(m->img32, child->img32); break;
          case LAYER_8BPP: put(m->img8, child->img8); break;
          case LAYER_1BPP: put(m->img1, child->img1); break;
          default: break;
        }
        m->OnUpdate();
        m->UnlockTileEditCount();
      }
    }
  }
}

}  // namespace kelm
