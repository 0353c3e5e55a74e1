// Merging layers: the active layer into the one below it (pixels blended directly, kind by
// kind), a folder into one layer and the selected layers into one (both composited). The stack
// changes only; undo and refreshing belong to the callers.
#include <algorithm>
#include <optional>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_option.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_effect.h"
#include "dizov/model/layer_mask.h"
#include "dizov/model/layer_overlay.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/pixel/blt_rect_mt.h"
#include "kelm/pixel/mipmap_boost.h"

namespace kelm {

namespace {

template <class Tiled>
void CopyCells(Tiled& dst, const Tiled& src) {
  dst.Resize(src.Width(), src.Height());
  for (int r = 0; r < dst.Rows(); ++r)
    for (int c = 0; c < dst.Columns(); ++c) dst.CopyTile(c, r, src);
}

template <class Tiled>
void BlitWhole(CBltInfo<typename Tiled::PixelType>* info, Tiled& dst, int dx, int dy,
               Tiled& src) {
  BltRect(info, dst, dx, dy, src, 0, 0, src.Width(), src.Height());
}

// BlitWhole with the same pixels. Layers a whole number of cells apart (nearly always: same
// offsets) are blended tile by tile on the job runner; the rectangle is first cut to where the
// destination exists, as BltRect's clipping does. `after` as BltRectTiledMT's.
template <class Tiled>
void BlitWholeMT(CBltInfo<typename Tiled::PixelType>* info, Tiled& dst, int dx, int dy,
                 Tiled& src, const CBltTileHook<typename Tiled::TileType>* after = nullptr) {
  if (!MTA_Aligned(dx, dy)) return BlitWhole(info, dst, dx, dy, src);
  const NRECT whole(0, 0, src.Width(), src.Height());
  const NRECT under(-dx, -dy, dst.Width(), dst.Height());
  const NRECT r = NRECT::And(&whole, &under);
  if (r.width <= 0 || r.height <= 0) return;
  BltRectTiledMT(info, dst, dx, dy, src, &r, after);
}

// Level 1 of the lower 32-bit layer's pyramid, reduced from each merged tile by the thread that
// has just blended it, while the tile is still in its cache: the layer's update would otherwise
// read the whole layer from memory once more. The update then leaves those quarters alone
// (CMipmapBoostKnownCells::kDone) and builds the rest, and the levels below, as always.
class CMergeLevel1 {
 public:
  // Readies the level-1 tiles over the destination rectangle part (in the lower image, where
  // src lands at dx, dy, both multiples of the cell side) that the merge will write through a
  // tile: those whose source cells hold a tile in either image. They are made (and counted) here
  // on the calling thread; the others are left to the update. False, with no hook, when the
  // pyramid is not bound to the layer's image at its size.
  bool Prepare(CDizovLayer* d, const CImageTile<CImage32, 128>& src, int dx, int dy,
               const NRECT& part) {
    CImageTile<CImage32, 128>& img = d->img32;
    level1_ = d->mip32.levels[1];
    if (d->mip32.source != &img || level1_ == nullptr || part.width <= 0 || part.height <= 0 ||
        level1_->Width() != CMipmapTile32::LevelSide(img.Width(), 1) ||
        level1_->Height() != CMipmapTile32::LevelSide(img.Height(), 1)) {
      return false;
    }
    constexpr int N = CImageTile<CImage32, 128>::kTileSize;
    columns_ = img.Columns();
    done_.assign(size_t(std::max(img.Count(), 0)), 0);
    prepared_.assign(size_t(std::max(level1_->Count(), 0)), 0);
    const int c0 = part.x / N, c1 = (part.x + part.width - 1) / N;
    const int r0 = part.y / N, r1 = (part.y + part.height - 1) / N;
    for (int r = r0 / 2; r <= r1 / 2; ++r) {
      for (int c = c0 / 2; c <= c1 / 2; ++c) {
        bool tiled = false;
        for (int k = 0; k < 4 && !tiled; ++k) {
          const int sc = 2 * c + (k & 1), sr = 2 * r + (k >> 1);
          if (sc < c0 || sc > c1 || sr < r0 || sr > r1) continue;
          tiled = img.Tile(sc, sr) != nullptr || src.Tile(sc - dx / N, sr - dy / N) != nullptr;
        }
        const int i = level1_->CellIndex(c, r);
        if (tiled && i >= 0 && level1_->TileAlloc(c, r) != nullptr) prepared_[size_t(i)] = 1;
      }
    }
    hook_.fn = &CMergeLevel1::Reduce;
    hook_.ctx = this;
    return true;
  }
  const CBltTileHook<CImage32>* Hook() const { return &hook_; }
  const std::vector<char>& Done() const { return done_; }

 private:
  static void Reduce(void* ctx, int c, int r, const CImage32* tile) {
    auto* self = static_cast<CMergeLevel1*>(ctx);
    const int i = self->level1_->CellIndex(c / 2, r / 2);
    if (i < 0 || self->prepared_[size_t(i)] == 0) return;
    CImage32* quarterTile = self->level1_->TileAt(i);
    constexpr int Q = CImageTile<CImage32, 128>::kTileSize / 2;
    CMipmapBoost::BltMipmap(tile->PixelAddress(0, 0),
                            quarterTile->PixelAddress(Q * (c % 2), Q * (r % 2)), TBpp32{});
    self->done_[size_t(c) + size_t(r) * size_t(self->columns_)] = CMipmapBoostKnownCells::kDone;
  }

  CImageTile<CImage32, 128>* level1_ = nullptr;
  int columns_ = 0;
  std::vector<char> done_;      // per cell of the layer's image
  std::vector<char> prepared_;  // per cell of level 1: made here, written by the hook
  CBltTileHook<CImage32> hook_;
};

// Lower layers whose pixels a merge can blend into. Onto 16-bit density, pen and adjustment
// layers (and kinds without pixels of their own) the upper layer would vanish without a trace.
bool TakesMerge(const CDizovLayer* d) {
  return d->Is1Bpp() || d->Is8Bpp() || d->Is32Bpp() || d->Is64Bpp();
}

}  // namespace

void CDizovEngine::MergeDownLayer() { MergeDownLayer(layers.num == 0 ? -1 : ActiveIndex()); }

void CDizovEngine::MergeDownLayer(int i) {
  if (i <= 0 || i >= layers.num) return;
  CDizovLayer* u = layers.items[i];
  CDizovLayer* d = layers.items[i - 1];
  if (!TakesMerge(d)) return;
  const int dx = u->OfsX() - d->OfsX(), dy = u->OfsY() - d->OfsY();
  const bool shape = u->IsText() || u->IsVector();
  const TBltType op = u->Clipping() && !d->Clipping() ? u->ClipOp() : u->MergeOp();
  const bool gamma = CDizov::LayerGamma();
  CMergeLevel1 level1;
  bool level1Done = false;

  if (d->Is64Bpp()) {
    if (shape) ConvertLayerTo32bpp(u, nullptr);
    ConvertLayerTo64bpp(u, nullptr);
    CBltInfo<TBpp64> info;
    info.type = op;
    info.opacity = uint16_t(u->Alpha16());
    info.linear = gamma;
    BlitWholeMT(&info, d->img64, dx, dy, u->img64);
  } else if (d->Is32Bpp()) {
    ConvertLayerTo32bpp(u, nullptr);
    CBltInfo<TBpp32> info;
    info.type = op;
    if (u->Masking()) info.type = u->MaskingType() == 0 ? BLT_SUB_ALPHA : BLT_SUB_ALPHA_I;
    info.opacity = u->Alpha();
    info.linear = gamma;
    CImageTile<CImage32, 128>* src = &u->img32;
    if (u->UseEffect() && !d->UseEffect()) src = &u->Effect().image32;
    CImageTile<CImage32, 128> withOverlay;
    if (u->Overlay().Exists()) {
      CopyCells(withOverlay, *src);
      CBltInfo<TBpp32> over;
      over.type = BLT_NORMAL_DA;
      BlitWhole(&over, withOverlay, -u->OfsX(), -u->OfsY(), u->Overlay().image);
      src = &withOverlay;
    }
    const NRECT placed(dx, dy, src->Width(), src->Height());
    const NRECT canvas(0, 0, d->img32.Width(), d->img32.Height());
    level1Done =
        MTA_Aligned(dx, dy) && level1.Prepare(d, *src, dx, dy, NRECT::And(&placed, &canvas));
    BlitWholeMT(&info, d->img32, dx, dy, *src, level1Done ? level1.Hook() : nullptr);
  } else if (d->Is8Bpp()) {
    if (shape) ConvertLayerTo32bpp(u, nullptr);
    ConvertLayerTo8bpp(u, true, nullptr);
    CBltInfo<TBpp8> info;
    info.type = BLT_NORMAL;
    info.opacity = u->Alpha();
    info.color = TBpp8{255};
    BlitWholeMT(&info, d->img8, dx, dy, u->img8);
  } else {
    if (shape) ConvertLayerTo32bpp(u, nullptr);
    ConvertLayerTo1bpp(u, nullptr);
    CBltInfo<TBpp1> info;
    info.type = BLT_OR;
    BlitWhole(&info, d->img1, dx, dy, u->img1);
  }

  if (CDizovLayerMask* um = u->Mask()) {
    CDizovLayerMask* dm = d->Mask();
    if (dm == nullptr) dm = d->CreateMask(CDizovLayerProp::OP_LAYER);
    if (dm != nullptr) {
      // The upper mask's values are the coverage of full mask; its opacity plays no part.
      CBltInfo<TBpp16> info;
      info.type = BLT_NORMAL;
      info.color = TBpp16{65535};
      BlitWholeMT(&info, dm->image, um->OfsX() - dm->OfsX(), um->OfsY() - dm->OfsY(), um->image);
      dm->OnUpdate();
    }
  }

  // The update skips the level-1 quarters the merge's jobs already reduced.
  std::optional<CMipmapBoostKnownCells> known;
  if (level1Done) known.emplace(&d->img32, &level1.Done());
  d->OnUpdate();
  known.reset();
  d->Edit();
  for (int id = d->ParentID(); id != -1;) {
    CDizovLayer* p = FindLayerByID(id);
    if (p == nullptr) break;
    p->Edit();
    id = p->ParentID();
  }
  layers.erase(i);
  if (layers.num > 0) SetActive(i - 1);
  CDizovCore::Edit();
}

bool CDizovEngine::CanMergeDownLayer() const {
  const int a = ActiveIndex();
  if (layers.num == 0 || a <= 0) return false;
  const CDizovLayer* u = layers.items[a];
  const CDizovLayer* d = layers.items[a - 1];
  if (u->ParentID() != d->ParentID()) return false;
  if (u->Locked() || d->Locked() || u->IsFolder() || d->IsFolder()) return false;
  if (d->IsText() || d->IsVector()) return false;
  if (!TakesMerge(d)) return false;
  const bool differ = (!u->TypeBitmap() || !d->TypeBitmap()) && u->Type() != d->Type();
  if (differ && !(u->IsText() || u->IsVector())) return false;
  if (!d->TypeARGB() && u->Mode() != d->Mode()) return false;
  if (!u->TypeARGB() && u->ClippingOrMasking() && !d->Is32Bpp()) return false;
  return true;
}

void CDizovEngine::MergeFolder() {
  const int a = ActiveIndex();
  CDizovLayer* f = LayerAt(a);
  if (f == nullptr || !f->IsFolder() || layers.num >= kMaxLayers) return;
  const std::wstring name = f->Name();
  const bool clipping = f->Clipping(), masking = f->Masking(), visible = f->Visible();
  const int maskingType = f->MaskingType();
  const int parent = f->ParentID();
  const TBlendMode mode = f->Mode();
  f->SetVisible(true);
  CImageTile<CImage32, 128> rendered;
  raster->RasterizeLayer(&rendered, f);

  CDizovLayer* n = layers.add(a + 1);
  if (n == nullptr) return;
  AddLayerInit(32, 0, nullptr, n);
  CopyCells(n->img32, rendered);
  n->OnUpdate();
  n->UpdateThumb();
  n->SetParentID(parent);
  n->SetMode(mode);
  const int id = n->ID();

  SetActive(a);
  RemoveLayer(a);
  SetActiveByID(id);
  n->SetName(name);
  if (n->Mode() == BLEND_THROUGH) n->SetMode(BLEND_NORMAL);
  if (clipping) n->SetClipping(true);
  if (masking) {
    n->SetMasking(true);
    n->SetMaskingType(maskingType);
  }
  n->SetVisible(visible);
}

bool CDizovEngine::CanMergeFolder() const {
  const CDizovLayer* f = ActiveLayer();
  return layers.num < kMaxLayers && f != nullptr && f->IsFolder() &&
         !BelongLayerIndex(ActiveIndex()).empty();
}

void CDizovEngine::MergeSelected() {
  const std::vector<int> affected = AffectedLayerIndex();
  if (affected.size() < 2) return;
  bool folderCase = false, folderClipping = false, folderVisible = true;
  if (CDizovLayer* f = ActiveLayer(); SelectedCount() == 1 && f != nullptr && f->IsFolder()) {
    folderCase = true;
    folderClipping = f->Clipping();
    folderVisible = f->Visible();
    f->SetClipping(false);
    f->SetMasking(false);
    f->SetVisible(true);
  }
  const int below = affected[0] - 1;
  const bool clip = layers.items[affected[0]]->Clipping();
  if (clip) {
    for (int i : affected) layers.items[i]->SetClipping(false);
  }

  CRasterizeOption option;
  option.bgColor = TBpp32{};
  option.selectedOnly = true;
  CImageTile<CImage32, 128> composite32;
  CImageTile<CImage64, 128> composite64;
  // The compositor ORs its strips into an image of the document's size that holds zero.
  if (LC16()) {
    composite64.Resize(Width(), Height());
    raster->Rasterize(&composite64, &option);
  } else {
    composite32.Resize(Width(), Height());
    raster->Rasterize(&composite32, &option);
  }
  const int maxId = std::max(MaxLayerID(), 0);
  RemoveLayerSelected(true);

  // The result joins the folder its place lies in, so that every folder's run stays unbroken
  // even when the merged layers came from different folders.
  CDizovLayer* folder = nullptr;
  int at = 0;
  if (layers.num > 0) {
    const int b = std::clamp(below, 0, layers.num - 1);
    SetActive(b);
    bool inFolder = false;
    bool placeBelow = below < 0;
    const bool relative = below < 0 || !layers.items[b]->IsFolder();
    folder = GetAddLayerPosition(&inFolder, &placeBelow, false, relative, &at);
  }
  CDizovLayer* n = layers.add(at);
  if (n == nullptr) return;
  AddLayerInit(LC16() ? 64 : 32, 0, folder, n);
  if (LC16()) {
    CopyCells(n->img64, composite64);
  } else {
    CopyCells(n->img32, composite32);
  }
  n->OnUpdate();
  n->SetID(maxId + 1);
  n->SetParentID(folder != nullptr ? folder->ID() : -1);
  if (clip) n->SetClipping(true);
  if (folderCase) {
    n->SetClipping(folderClipping);
    n->SetVisible(folderVisible);
  }
  SetActiveByID(n->ID());
}

bool CDizovEngine::CanMergeSelected() const { return AffectedLayerIndex().size() >= 2; }

}  // namespace kelm
