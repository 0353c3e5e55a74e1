/*
 * Keeps a selection's reduced levels, thumbnail and outlines in step with its mask when that is
 * resized, copied, scaled, cut or refilled. Levels form a chain: the first is made from the mask,
 * each later one from the level before it. Resample and Trim draw the old mask into the resized
 * one and finish in AfterReshape. Tests for content look for an allocated tile, so a mask of flat
 * cells counts as having none.
 */
#include "dizov/model/select.h"

#include <cmath>
#include <memory>

#include "kelm/image/img_stretch.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/img_tile_blend.h"

namespace kelm {

namespace {

using Tile8 = CImageTile<CImage8, 128>;

uint64_t AllocatedTiles(const Tile8* img) {
  if (img == nullptr) return 0;
  uint64_t n = 0;
  for (int i = 0; i < img->Count(); ++i) n += img->TileAt(i) != nullptr ? 1 : 0;
  return n;
}

// Cell by cell (tiles and flat values alike) after sizing dst to src.
void CopyCells(Tile8* dst, const Tile8& src) {
  dst->Resize(src.Width(), src.Height());
  for (int r = 0; r < src.Rows(); ++r)
    for (int c = 0; c < src.Columns(); ++c) dst->CopyTile(c, r, src);
}

}  // namespace

bool HasAllocatedTile(const Tile8& img) { return img.AnyTile(); }

CDizovSelect::CDizovSelect() {
  mipmap.source = &mask;
  mipmap.ResizeLevels();
  ants.Set(&mipmap);
}

void CDizovSelect::Resize(int w, int h) {
  mask.Resize(w, h);
  mipmap.source = &mask;
  mipmap.ResizeLevels();
}

void CDizovSelect::Copy(const CDizovSelect* src) {
  if (src == nullptr || src == this) return;
  engine = src->engine;
  CopyCells(&mask, src->mask);
  // Levels are numbered from 1, and CopyCells gives each the size of its counterpart in src, so no
  // ResizeLevels is needed after the mask changes size.
  for (int k = 1; k <= 10; ++k) {
    if (mipmap.levels[k] != nullptr && src->mipmap.levels[k] != nullptr)
      CopyCells(mipmap.levels[k], *src->mipmap.levels[k]);
  }
  thumb.Copy(src->thumb);
  ants.Copy(src->ants);
  type = src->type;
}

void CDizovSelect::Resample(int w, int h, TProgressCallback callback) {
  const int oldW = mask.Width(), oldH = mask.Height();
  if (HasAllocatedTile(mask) && oldW > 0 && oldH > 0) {
    // The old picture must be held apart, because Resize empties the mask it is then drawn into.
    auto tmp = std::make_unique<Tile8>(&mask);
    mask.Resize(w, h);
    const NRECT c = tmp->ColoredRect();
    const double fx = double(w) / oldW, fy = double(h) / oldH;
    // The added pixel keeps a small region from vanishing: a width of 128 at factor 0.005 is 0.64,
    // which truncates to 0 and becomes 1.
    const int x = int(std::trunc(c.x * fx)), y = int(std::trunc(c.y * fy));
    const int cw = int(std::trunc(c.width * fx)) + 1, ch = int(std::trunc(c.height * fy)) + 1;
    Stretch8Tile(&mask, tmp.get(), x, y, cw, ch, STRETCH_AREA_COVER, callback);
  } else {
    mask.Resize(w, h);
  }
  AfterReshape();
}

void CDizovSelect::Trim(const NRECT* r) {
  if (r == nullptr) return;
  if (HasAllocatedTile(mask)) {
    auto tmp = std::make_unique<Tile8>(&mask);
    mask.Resize(r->width, r->height);
    CBltInfo<TBpp8> info;
    info.type = BLT_OR;
    info.opacity = 255;
    // The negated offset moves r's corner to the origin: with r at (100, 50), old pixel (100, 50)
    // lands on (0, 0). A negative r->x shifts the picture right and leaves an empty margin.
    mask.Blt(&info, -r->x, -r->y, *tmp, 0, 0, tmp->Width(), tmp->Height());
  } else {
    mask.Resize(r->width, r->height);
  }
  AfterReshape();
}

void CDizovSelect::AfterReshape() {
  if (mipmap.source != nullptr) {
    mipmap.ResizeLevels();
    OnUpdate();
  }
  ants.Clear();
  ants.GetRegionAll(&mask);
}

void CDizovSelect::Clear() {
  mask.Clear();
  mipmap.Clear();
  ants.Clear();
  type = TYPE_NONE;
}

CImageTile<CImage8, 128>* CDizovSelect::GetMask() { return HasAllocatedTile(mask) ? &mask : nullptr; }

const CImageTile<CImage8, 128>* CDizovSelect::GetMask() const {
  return HasAllocatedTile(mask) ? &mask : nullptr;
}

void CDizovSelect::OnUpdate() {
  if (mipmap.source == nullptr) return;
  CMipmapTile8::CreateMipmapFirst(mipmap.levels[1], mipmap.source);
  for (int k = 2; k <= 10; ++k) CMipmapTile8::CreateMipmap(mipmap.levels[k], mipmap.levels[k - 1]);
}

void CDizovSelect::OnUpdate(int x, int y, int w, int h) {
  NRECT r(x, y, w, h);
  // For example, (130, 10, 20, 20) grows to (128, 0, 128, 128).
  r.Align(128);
  mipmap.Update(r.x, r.y, r.width, r.height, 10);
}

void CDizovSelect::OnUpdateNew(int x, int y, int w, int h) {
  // The update below covers the rectangle alone, so without this the previous selection would
  // linger in level cells outside it.
  mipmap.Clear();
  OnUpdate(x, y, w, h);
  thumb.Fill(TBpp8{0});
}

void CDizovSelect::OnUpdateClear() {
  mipmap.Clear();
  thumb.Fill(TBpp8{0});
}

void CDizovSelect::OnUpdateFill() {
  if (mipmap.source != nullptr) {
    for (int k = 1; k <= 10; ++k) {
      Tile8* level = mipmap.levels[k];
      if (level == nullptr) continue;
      // A flat cell already at 255 stays untouched and uncounted.
      for (int r = 0; r < level->Rows(); ++r)
        for (int c = 0; c < level->Columns(); ++c) level->SetTileColor(c, r, TBpp8{255});
    }
  }
  thumb.Fill(TBpp8{255});
}

void CDizovSelect::ResizeThumb() {
  const NRECT f = FitRect(kThumbBox, kThumbBox, mask.Width(), mask.Height());
  thumb.Resize(f.width, f.height);
}

// Flat cells cost nothing here; three allocated tiles count as 3 * 16384 = 49152 bytes.
uint64_t CDizovSelect::Size() const {
  uint64_t n = AllocatedTiles(&mask);
  for (int k = 1; k <= 10; ++k) n += AllocatedTiles(mipmap.levels[k]);
  return n * kTileBytes;
}

// A mask with a tile but still TYPE_NONE passes as well.
bool CDizovSelect::CanConvertRect() const {
  return HasAllocatedTile(mask) && type != TYPE_RECT && type != TYPE_ALL;
}

}  // namespace kelm
