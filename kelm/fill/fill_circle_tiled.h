// Large dabs filled tile by tile. Tiles wholly inside a plain dab, drawn opaque or onto empty
// tiles, become a flat colour without touching a pixel; every other touched tile is one job of
// the per-tile kernels (CFillCircleTiledUtil), run on the job runner from radius 64 on. All tiles
// are made, and all change counters raised, on the calling thread before the jobs start.
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/base/run.h"
#include "kelm/fill/fill_circle.h"
#include "kelm/fill/fill_circle_tiled_util.h"

namespace kelm {

// Statistics of one FillCircleTiled call; every field is set at entry.
struct CFillCircleTiledResult {
  bool parallel = true;      // set at entry; the parallel path needs it
  int32_t skippedTiles = 0;  // tiles of the tile rectangle the dab does not touch
  int32_t jobTiles = 0;      // tiles queued for per-pixel work
  int32_t flatTiles = 0;     // tiles turned into a flat colour
  int32_t coveredTiles = 0;  // tiles of the rectangle covering the clipped box
  int64_t threads = 0;       // after a parallel run the thread limit, else 0
  int64_t tableTime = 0;     // ms building the falloff table
  int64_t classifyTime = 0;  // ms classifying tiles
  int64_t fillTime = 0;      // ms filling tiles
};

// The job of one tile.
template <class I>
struct CFillCircleTiledThread {
  using Tile = typename I::TileType;
  struct Param {
    const CCircleInfo<TCirclePixel<I>>* info;
    Tile* tile;
    CFillCircleTiledParam param;
  };
  using ParamOnce = NRunOnceGroup<Param>;
  static void Func(void* job) {
    int slot = 0, count = 0, code = 0;
    auto* p = static_cast<Param*>(GetParallelFuncParam(job, slot, count, code));
    CFillCircleTiledUtil::Fill(p->info, p->tile, p->param);
  }
  static void FuncOnce(void* job) { NRunOnceFunc<CFillCircleTiledThread>(job); }
};

// Instances: tiled 8-, 16-, 32- and 64-bit images with the 8-bit tiled mask. The mask cell at
// the same tile position as the image cell is used (no offsets).
template <class I, class M>
bool FillCircleTiled(CCircleInfo<TCirclePixel<I>>* info, I* image, const CCirclePos& pos,
                     const CMaskTexture<M>& maskTexture, CFillCircleTiledResult& result);
// The same pixels without the statistics, and so without reading the clock.
template <class I, class M>
bool FillCircleTiled(CCircleInfo<TCirclePixel<I>>* info, I* image, const CCirclePos& pos,
                     const CMaskTexture<M>& maskTexture);

}  // namespace kelm
