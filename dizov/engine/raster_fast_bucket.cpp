#include "dizov/engine/raster_fast_bucket.h"

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_option.h"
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
  NRun<CRasterBucketFastThread>(jobs, callback);
}

}  // namespace kelm
