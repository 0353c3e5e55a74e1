#include "dizov/view/view_filter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "dizov/engine/engine.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/view/view.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/img_tile_blend.h"

namespace kelm {

CDizovViewFilter::Data::Data() = default;
CDizovViewFilter::Data::~Data() = default;
CDizovViewFilter::Data::Data(Data&&) noexcept = default;
CDizovViewFilter::Data& CDizovViewFilter::Data::operator=(Data&&) noexcept = default;

void CDizovViewFilter::Data::Clear() {
  work64.reset();
  work32.reset();
  work8.reset();
  work1.reset();
  workMask.reset();
}

void CDizovViewFilter::Ladder(double zoom, int* level, double* scale) {
  double s = 1.0;
  for (int l = 0; l <= 9; ++l, s *= 0.5)
    if (zoom > s * 0.5) {
      *level = l;
      *scale = s;
      return;
    }
  *level = -1;
  *scale = 1.0;
}

CDizovViewFilter::CDizovViewFilter(CDizovView* view) : view(view) {}
CDizovViewFilter::~CDizovViewFilter() = default;

void CDizovViewFilter::ClearData() { data.clear(); }

int CDizovViewFilter::LayerIndex(int i) const {
  return i >= 0 && i < WorkNum() ? data[i].layerIndex : -1;
}

int CDizovViewFilter::WorkIndex(int layer) const {
  for (int i = 0; i < WorkNum(); ++i)
    if (data[i].layerIndex == layer) return i;
  return -1;
}

void CDizovViewFilter::MaskOfs(int* x, int* y) const {
  *x = maskOfsX;
  *y = maskOfsY;
}

namespace {

// A source tile into the empty cell (c, r) of work as the blit's rows would put it when the
// rectangle takes all of the cell that lies in the image, its first `cols` x `rows` pixels: the
// first row holding a non-zero byte there makes the tile, and it and every row after it count
// one change. Pixels past the image's edge stay 0, as in a tile the blit makes.
template <class Tiled>
void CopyCell(Tiled& work, int c, int r, const typename Tiled::TileType& tile, int cols, int rows) {
  const auto* in = reinterpret_cast<const uint8_t*>(tile.Pixels());
  const size_t rowBytes = size_t(tile.BytesPerRow());
  const size_t used = size_t(cols) * sizeof(typename Tiled::PixelType);
  int first = 0;
  while (first < rows && tile_detail::IsZeroRow(in + size_t(first) * rowBytes, used)) ++first;
  if (first == rows) return;
  auto* t = work.TileAllocForOverwrite(c, r);
  if (t == nullptr) return;
  auto* out = reinterpret_cast<uint8_t*>(t->Pixels());
  if (cols == 128 && rows == 128) {
    std::memcpy(out, in, 128 * rowBytes);
  } else {
    std::memset(out, 0, 128 * rowBytes);
    for (int y = 0; y < rows; ++y) std::memcpy(out + size_t(y) * rowBytes, in + size_t(y) * rowBytes, used);
  }
  for (int y = first + 1; y < rows; ++y) work.TileAlloc(c, r);
}

// The source's rectangle r copied into a new empty image of the source's size; outside r the
// work image stays empty. Blit type 2 (or) into zeros is a copy. Colour images go cell by cell
// (the preview rebuilds its copy at every change): a cell with a tile whose part in the image
// lies wholly inside r is copied whole, the others take the blit over their part of r. That is
// the blit's result: it leaves a row of the image alone only where no cell under r has colour,
// and a cell without colour adds nothing to a row either.
template <class Image>
std::unique_ptr<CImageTile<Image, 128>> WorkCopy(const CImageTile<Image, 128>& src,
                                                 const NRECT& r) {
  using Tiled = CImageTile<Image, 128>;
  using P = typename Tiled::PixelType;
  auto work = std::make_unique<Tiled>();
  work->Resize(src.Width(), src.Height());
  CBltInfo<P> info;
  info.type = BLT_OR;
  constexpr bool kByCell = std::is_same_v<P, TBpp32> || std::is_same_v<P, TBpp64>;
  if (!kByCell || !(src.ClearColor() == P{}) || !(work->ClearColor() == P{})) {
    work->Blt(&info, r.x, r.y, src, r.x, r.y, r.width, r.height);
    return work;
  }
  const int w = src.Width(), h = src.Height();
  const int x0 = std::clamp(r.x, 0, w), x1 = int(std::clamp<int64_t>(int64_t{r.x} + r.width, 0, w));
  const int y0 = std::clamp(r.y, 0, h), y1 = int(std::clamp<int64_t>(int64_t{r.y} + r.height, 0, h));
  if (x0 >= x1 || y0 >= y1) return work;
  for (int row = y0 / 128; row * 128 < y1; ++row) {
    const int cy0 = std::max(y0, row * 128), cy1 = std::min(y1, row * 128 + 128);
    for (int col = x0 / 128; col * 128 < x1; ++col) {
      const int cx0 = std::max(x0, col * 128), cx1 = std::min(x1, col * 128 + 128);
      const auto* tile = src.Tile(col, row);
      if (tile == nullptr && src.Color(col, row) == P{}) continue;
      const bool whole = cx0 == col * 128 && cy0 == row * 128 && cx1 == std::min(w, col * 128 + 128) &&
                         cy1 == std::min(h, row * 128 + 128);
      if (tile != nullptr && whole) {
        CopyCell(*work, col, row, *tile, cx1 - cx0, cy1 - cy0);
      } else {
        work->Blt(&info, cx0, cy0, src, cx0, cy0, cx1 - cx0, cy1 - cy0);
      }
    }
  }
  return work;
}

template <class Image>
std::unique_ptr<CImageTile<Image, 128>> WorkEmpty(const CImageTile<Image, 128>& src) {
  auto work = std::make_unique<CImageTile<Image, 128>>();
  work->Resize(src.Width(), src.Height());
  return work;
}

// Level 0 is the image itself, 1..10 its pyramid's levels; none without a level.
template <class Tiled, class Mip>
const auto* LevelOf(const Tiled& base, Mip& mip, int level) {
  using Level = std::remove_pointer_t<decltype(mip.Level(1))>;
  const Level* out = nullptr;
  if constexpr (std::is_same_v<Tiled, Level>) {
    if (level == 0) return &base;
  }
  if (level >= 1 && level <= 10) out = mip.Level(level);
  return out;
}

}  // namespace

NRECT CDizovViewFilter::ShownMipmapRect(const CDizovLayer* layer, int kind) {
  int level;
  double s;
  Ladder(view->Info()->Zoom(), &level, &s);
  int ox = 0, oy = 0;
  if (layer != nullptr) {
    if (kind == 2) {
      if (const CDizovLayerMask* m = layer->Mask()) ox = m->OfsX(), oy = m->OfsY();
    } else if (kind == 1) {
      ox = layer->OfsX(), oy = layer->OfsY();
    } else {
      ox = layer->OpOfsX(), oy = layer->OpOfsY();
    }
  }
  NRECT r = view->ShownCanvasRect();
  r = NRECT(int((r.x - ox) * s), int((r.y - oy) * s), int((r.width + 128) * s),
            int((r.height + 128) * s));
  selectMask = nullptr;
  if (CDizovSelect* sel = view->Core()->CurrentSelect()) {
    if (level == 0)
      selectMask = &sel->mask;
    else if (level >= 1 && level <= 10)
      selectMask = sel->mipmap.Level(level);
  }
  scale = s;
  maskOfsX = int(ox * s);
  maskOfsY = int(oy * s);
  return r;
}

NRECT CDizovViewFilter::FilterRect() const {
  const CDizovEngine* engine = view->Core();
  NRECT r = view->ShownCanvasRect();
  if (const CDizovSelect* sel = engine->CurrentSelect(); sel != nullptr && HasAllocatedTile(sel->mask)) {
    const NRECT colored = sel->mask.ColoredRect();
    r = NRECT::And(&r, &colored);
  }
  int level;
  double s;
  Ladder(view->Info()->Zoom(), &level, &s);
  int ox = 0, oy = 0;
  if (const CDizovLayer* a = engine->ActiveLayer()) ox = a->OpOfsX(), oy = a->OpOfsY();
  return NRECT(int((r.x - ox) * s), int((r.y - oy) * s), int((r.width + 128) * s),
               int((r.height + 128) * s));
}

void CDizovViewFilter::SetupOneWorkLayer(Data& entry, int level, const CDizovLayer* layer,
                                         int margin) {
  if (layer == nullptr || !layer->TypeBitmap() || !layer->OpLayer()) return;
  NRECT r = ShownMipmapRect(layer, 1);
  r.Extend(margin, margin);
  CDizovLayer* l = const_cast<CDizovLayer*>(layer);  // the pyramids hand out levels unconst
  if (layer->Is64Bpp()) {
    if (const auto* src = LevelOf(l->img64, l->mip64, level)) entry.work64 = WorkCopy(*src, r);
  } else if (layer->Is32Bpp()) {
    if (const auto* src = LevelOf(l->img32, l->mip32, level)) entry.work32 = WorkCopy(*src, r);
  } else if (layer->Is8Bpp()) {
    if (const auto* src = LevelOf(l->img8, l->mip8, level)) entry.work8 = WorkCopy(*src, r);
  } else if (layer->Is1Bpp()) {
    const CImageTile<CImage8, 128>* mip =
        level >= 1 && level <= 10 ? l->mip1.Level(level) : nullptr;
    if (mip != nullptr && mip->Width() > 0 && mip->Height() > 0)
      entry.work8 = WorkCopy(*mip, r);
    else
      entry.work1 = WorkCopy(l->img1, r);
  }
}

void CDizovViewFilter::SetupOneWorkLayerFull(Data& entry, const CDizovLayer* layer) {
  if (layer == nullptr || !layer->TypeBitmap() || !layer->OpLayer()) return;
  if (layer->Is64Bpp()) entry.work64 = WorkEmpty(layer->img64);
  if (layer->Is32Bpp()) entry.work32 = WorkEmpty(layer->img32);
}

void CDizovViewFilter::WorkUpdate(const std::vector<int>& indices, int margin) {
  active = true;
  full = false;
  int level;
  double s;
  Ladder(view->Info()->Zoom(), &level, &s);
  ClearData();
  CDizovEngine* engine = view->Core();
  for (int index : indices) {
    CDizovLayer* layer = engine->LayerAt(index);
    Data entry;
    entry.layerIndex = index;
    SetupOneWorkLayer(entry, level, layer, margin);
    if (layer != nullptr && layer->HasMask() && layer->OpMask()) {
      NRECT r = ShownMipmapRect(layer, 2);
      r.Extend(margin, margin);
      CDizovLayerMask* m = layer->Mask();
      if (const auto* src = LevelOf(m->image, m->mip, level)) entry.workMask = WorkCopy(*src, r);
    }
    data.push_back(std::move(entry));
  }
}

void CDizovViewFilter::WorkUpdate(int margin) {
  WorkUpdate(std::vector<int>{view->Core()->ActiveIndex()}, margin);
}

void CDizovViewFilter::WorkUpdateFull(const std::vector<int>& indices) {
  active = full = true;
  ClearData();
  CDizovEngine* engine = view->Core();
  for (int index : indices) {
    Data entry;
    entry.layerIndex = index;
    SetupOneWorkLayerFull(entry, engine->LayerAt(index));
    data.push_back(std::move(entry));
  }
}

void CDizovViewFilter::WorkUpdateFull() {
  WorkUpdateFull(std::vector<int>{view->Core()->ActiveIndex()});
}

void CDizovViewFilter::WorkClear() {
  if (full) {
    CDizovEngine* engine = view->Core();
    for (int i : engine->SelectedIndexFilter())
      if (CDizovLayer* l = engine->LayerAt(i)) l->OnUpdate();
  }
  active = full = false;
  ClearData();
}

}  // namespace kelm
