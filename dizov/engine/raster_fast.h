// Parallel compositing: a composite cut into 128-row slices, one job per slice on the job
// runner, each job on its own buffer slot writing only its own rows (the tile height, so no two
// jobs share a tile). Temporary changes of the document are made on the calling thread before
// the first job and undone after the last.
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/base/progress.h"
#include "kelm/base/run.h"
#include "kelm/image/img_fwd.h"

namespace kelm {

class CDizovEngine;
class CDizovLayer;
class CRasterizeOption;

class CRasterFastThread {
 public:
  struct Param {
    CImageTile<CImage32, 128>* target32;
    CImageTile<CImage8, 128>* target8;  // density of the composite
    CDizovEngine* engine;
    CRasterizeOption* option;
    int32_t slice;  // rows 128 x slice .. 128 x slice + 127
    // One strip per slot for the whole run, or null for a strip per job: a fresh block per
    // slice costs a page fault per page, and faults of several threads queue on one memory map.
    std::vector<CImage32>* strips = nullptr;
  };
  using ParamOnce = NRunOnceGroup<Param>;

  // Slice `slice` into a strip on the slot, then copied into the destinations.
  static void Execute(const Param* p, int slot);
  static void Func(void* job);
  static void FuncOnce(void* job) { NRunOnceFunc<CRasterFastThread>(job); }
};

// The whole document into both destinations (each null or of the document's size). With a
// callback one job per thread in batches, stoppable between batches (slices not run are then
// missing); without, the slices dealt to the allowed threads.
void RasterizeFast(CImageTile<CImage32, 128>* target32, CImageTile<CImage8, 128>* target8,
                   CDizovEngine* engine, CRasterizeOption* option, TProgressCallback callback);
// A folder in parallel with its blend mode at full opacity; any other layer as RasterizeLayer.
void RasterizeLayerFast(CDizovLayer* layer, CImageTile<CImage32, 128>* target, CDizovEngine* engine,
                        TProgressCallback callback);
// A folder's content for a transform; nothing unless index names a folder.
void RasterizeFolderForTransformFast(int index, CImageTile<CImage32, 128>* target,
                                     CDizovEngine* engine, TProgressCallback callback);
// Frame `frame` of the list (layer indexes per frame), over the background layer when the
// animation's background switch is on and that layer is visible.
void RasterAnimation(CImageTile<CImage32, 128>* target, CDizovEngine* engine,
                     const std::vector<int32_t>& frames, int frame, int background);
// Every pixel put over opaque white (transparent document) or the document's background.
void RasterAnimationBG(CImageTile<CImage32, 128>* target, const CDizovEngine* engine);

}  // namespace kelm
