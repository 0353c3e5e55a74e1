#include "dizov/engine/raster_fast_bucket.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_option.h"
#include "dizov/model/layer.h"
#include "kelm/base/run_claim.h"
#include "kelm/pixel/blt_rect.h"

namespace kelm {

namespace {

constexpr int kBucketSlice = 128;

// Composite pixels to 0 (the reference colour within the tolerance) or 255.
CBltInfo<TBpp8> BucketRecord(const CRasterizeOption& option, TBpp32 color, int slot) {
  CBltInfo<TBpp8> rec;
  rec.type = BLT_BUCKET;
  rec.opacity = 255;
  rec.bucketColor = color;
  rec.bucketTolerance = option.bucketTolerance;
  rec.cacheSlot = slot;
  return rec;
}

// Whether an area tile among the 3 x 3 around (c, r) is allocated or flat in another colour
// than the area's clear colour.
bool AreaNear(const CImageTile<CImage8, 128>& area, int c, int r) {
  for (int y = r - 1; y <= r + 1; ++y) {
    for (int x = c - 1; x <= c + 1; ++x) {
      if (x < 0 || y < 0 || x >= area.Columns() || y >= area.Rows()) continue;
      if (area.Tile(x, y) != nullptr || area.Color(x, y) != area.ClearColor()) return true;
    }
  }
  return false;
}

}  // namespace

void CDizovEngineRaster::RasterizeBucket(CImageTile<CImage8, 128>* map,
                                         const CImageTile<CImage8, 128>* area,
                                         const CRasterizeOption* option, TBpp32 color) const {
  if (map == nullptr || option == nullptr) return;
  CImage32 tile(kBucketSlice, kBucketSlice);
  if (tile.Width() != kBucketSlice || tile.Height() != kBucketSlice) return;
  const CBltInfo<TBpp8> proto = BucketRecord(*option, color, -1);
  for (int i = 0; i < map->Rows(); ++i) {
    for (int j = 0; j < map->Columns(); ++j) {
      if (area != nullptr && !AreaNear(*area, j, i)) continue;
      RasterizeSlice(&tile, nullptr, option, i, -kBucketSlice * j, -1);
      CBltInfo<TBpp8> rec = proto;
      BltRect(&rec, *map, kBucketSlice * j, kBucketSlice * i, tile, 0, 0, kBucketSlice,
              kBucketSlice);
    }
  }
}

void CRasterBucketFastThread::Execute(const Param* p, int slot) {
  if (p == nullptr || p->engine == nullptr || p->option == nullptr) return;
  CImage32 own;
  const bool shared = p->strips != nullptr && slot >= 0 && size_t(slot) < p->strips->size();
  CImage32& strip = shared ? (*p->strips)[size_t(slot)] : own;
  if (!strip.Resize(p->engine->Width(), kBucketSlice)) return;
  p->engine->Raster()->RasterizeSlice(&strip, nullptr, p->option, p->slice, 0, slot);
  if (p->target == nullptr) return;
  CBltInfo<TBpp8> rec = BucketRecord(*p->option, p->color, slot);
  BltRect(&rec, *p->target, 0, kBucketSlice * p->slice, strip, 0, 0, strip.Width(), kBucketSlice);
}

void CRasterBucketFastThread::Func(void* job) {
  int slot = 0, batch = 0, code = 0;
  // The slot is known only once the job is unpacked: two statements, not two arguments.
  const auto* p = static_cast<const Param*>(GetParallelFuncParam(job, slot, batch, code));
  Execute(p, slot);
}

namespace {

// Whether any cell of img under the document rows y0 .. y0 + 127 holds something, per column of
// document cells, the image lying at (ox, oy): or-ed into hit, the number of columns returned.
template <class Img>
int ColouredColumns(const Img& img, int ox, int oy, int y0, std::vector<uint8_t>& hit) {
  const int top = std::max(y0 - oy, 0);
  const int bottom = std::min(y0 - oy + kBucketSlice - 1, img.Height() - 1);
  int n = 0;
  for (size_t j = 0; j < hit.size(); ++j) {
    const int x = int(j) * kBucketSlice - ox;
    const bool on = top <= bottom && (img.IsLineColored(x, top, kBucketSlice) ||
                                      img.IsLineColored(x, bottom, kBucketSlice));
    hit[j] = on;
    n += on;
  }
  return n;
}

// Whether slice k is cheaper cell by cell: the whole slice blends every layer holding something
// in its rows over the whole width, cell by cell only the layers holding something in each cell,
// for a pass over the layer stack per cell. A layer drawn from other than its own tiled image
// counts as holding something everywhere. Only the cost depends on the answer: either way each
// pixel is composited alone.
bool SliceByCells(const CDizovEngine& e, int k, int columns, std::vector<uint8_t>& hit) {
  int64_t whole = 0, cells = 0;
  for (int i = 0; i < e.LayerNum(); ++i) {
    const CDizovLayer* l = e.LayerAt(i);
    if (l == nullptr || !l->Visible()) continue;
    const bool own = !l->UseEffect() && !l->IsText() && !l->Overlay().Exists();
    int n = columns;
    if (own && l->Type32()) {
      n = ColouredColumns(l->img32, l->OfsX(), l->OfsY(), kBucketSlice * k, hit);
    } else if (own && l->Type64()) {
      n = ColouredColumns(l->img64, l->OfsX(), l->OfsY(), kBucketSlice * k, hit);
    } else if (own && l->Is8Bpp() && l->HalftoneType() == 0) {
      n = ColouredColumns(l->img8, l->OfsX(), l->OfsY(), kBucketSlice * k, hit);
    } else if (own && l->Is1Bpp()) {
      n = ColouredColumns(l->img1, l->OfsX(), l->OfsY(), kBucketSlice * k, hit);
    }
    cells += n;
    whole += n > 0 ? columns : 0;
  }
  return 2 * cells < whole;
}

}  // namespace

void RasterizeBucketFast(CImageTile<CImage8, 128>* map, CDizovEngine* engine,
                         const CRasterizeOption* option, TBpp32 color, const NRECT* range,
                         TProgressCallback callback) {
  if (engine == nullptr || option == nullptr) return;
  // Whatever the slices read lazily is built here, before any of them starts.
  engine->Raster()->PrepareSlices(option);
  std::vector<CImage32> strips(static_cast<size_t>(kRunMaxThread));
  std::vector<CRasterBucketFastThread::Param> jobs;
  const int slices = (engine->Height() + kBucketSlice - 1) / kBucketSlice;
  for (int k = 0; k < slices; ++k) {
    if (range != nullptr) {
      const int64_t y = range->y, h = range->height;
      if (!(y <= int64_t(kBucketSlice) * (k + 1) && y + h >= int64_t(kBucketSlice) * k)) continue;
    }
    jobs.push_back({map, engine, option, color, k, &strips});
  }
  if (callback != nullptr || map == nullptr) {
    NRun<CRasterBucketFastThread>(jobs, callback);
    return;
  }
  // Without a callback the slices and cells are claimed one at a time (run_claim.h). Vector
  // layers keep whole slices: their outlines are rendered for the target's rectangle.
  bool vectors = false;
  for (int i = 0; i < engine->LayerNum(); ++i) {
    if (const CDizovLayer* l = engine->LayerAt(i); l != nullptr && l->IsVector()) vectors = true;
  }
  const int columns = (engine->Width() + kBucketSlice - 1) / kBucketSlice;
  struct Item {
    int slice, column;  // column -1: the whole slice
  };
  std::vector<Item> items, cells;
  std::vector<uint8_t> hit(size_t(std::max(columns, 0)));
  for (const CRasterBucketFastThread::Param& j : jobs) {
    if (!vectors && SliceByCells(*engine, j.slice, columns, hit)) {
      for (int c = 0; c < columns; ++c) cells.push_back({j.slice, c});
    } else {
      items.push_back({j.slice, -1});
    }
  }
  // Whole slices first, so that the cells even out the end.
  items.insert(items.end(), cells.begin(), cells.end());
  std::vector<CImage32> tiles(static_cast<size_t>(kRunMaxThread));
  NRunClaimed(int64_t(items.size()), 0, nullptr, [&](int64_t i, int slot) {
    const Item& it = items[size_t(i)];
    if (it.column < 0) {
      const CRasterBucketFastThread::Param p{map, engine, option, color, it.slice, &strips};
      CRasterBucketFastThread::Execute(&p, slot);
      return;
    }
    CImage32& tile = tiles[size_t(slot)];
    if (!tile.Resize(kBucketSlice, kBucketSlice)) return;
    engine->Raster()->RasterizeSlice(&tile, nullptr, option, it.slice, -kBucketSlice * it.column,
                                     slot);
    CBltInfo<TBpp8> rec = BucketRecord(*option, color, slot);
    BltRect(&rec, *map, kBucketSlice * it.column, kBucketSlice * it.slice, tile, 0, 0,
            kBucketSlice, kBucketSlice);
  });
}

}  // namespace kelm
