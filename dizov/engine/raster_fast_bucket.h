// The bucket reference map in parallel: the composite cut into 128-row slices, each composited on
// its own buffer slot and mapped into its own rows of the map (the tile height, so no two jobs
// share a map tile). Without a progress callback a slice whose layers hold something in few of
// its cells is composited cell by cell instead, and slices and cells are claimed one at a time
// by as many jobs as there are threads. The document must not change while the jobs run.
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/base/progress.h"
#include "kelm/base/rect.h"
#include "kelm/base/run.h"
#include "kelm/image/img_fwd.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

class CDizovEngine;
class CRasterizeOption;

class CRasterBucketFastThread {
 public:
  struct Param {
    CImageTile<CImage8, 128>* target;  // the map; null composites only
    CDizovEngine* engine;
    const CRasterizeOption* option;    // its bucketTolerance is the tolerance
    TBpp32 color;                      // the reference colour
    int32_t slice;                     // rows 128 x slice .. 128 x slice + 127
    // One strip per slot for the whole run, or null for a strip per job (see CRasterFastThread).
    std::vector<CImage32>* strips = nullptr;
  };

  static void Execute(const Param* p, int slot);
  static void Func(void* job);
};

// The map of the whole document, or of the slices that meet rows range->y .. range->y +
// range->height (a slice that only touches the range counts). A callback that returns false
// stops the run between batches; slices not run keep the map's old content.
void RasterizeBucketFast(CImageTile<CImage8, 128>* map, CDizovEngine* engine,
                         const CRasterizeOption* option, TBpp32 color, const NRECT* range,
                         TProgressCallback callback);

}  // namespace kelm
