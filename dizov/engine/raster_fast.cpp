/*
 * Composites a document, or one layer or folder of it, by cutting it into 128-row slices that run
 * as parallel jobs. RasterizeFast prepares the engine, queues one job per slice and undoes the
 * preparation on leaving; each job composites into a strip and copies that into the destinations.
 * The layer, folder and animation functions set up options and temporary document state, then go
 * through RasterizeFast for folders. The guards hold that state until the run returns, so the
 * document must not be changed meanwhile.
 */
#include "dizov/engine/raster_fast.h"

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_animation.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_option.h"
#include "dizov/model/layer.h"
#include "kelm/pixel/blt_rect.h"

namespace kelm {

namespace {

constexpr int kSlice = 128;

// Undoes a temporary change when the scope ends, also when a job threw.
template <class F>
class CUndoOnExit {
 public:
  // The callers' lambdas capture by reference, so whatever they use must be declared before the
  // guard and thus outlive it.
  explicit CUndoOnExit(F f) : f_(f) {}
  ~CUndoOnExit() { f_(); }
  CUndoOnExit(const CUndoOnExit&) = delete;
  CUndoOnExit& operator=(const CUndoOnExit&) = delete;

 private:
  F f_;
};

// A folder at full opacity for the duration of a scope.
class COpaqueFolder {
 public:
  // The old opacity is read before 255 is set; the folder must be non-null and outlive the guard.
  explicit COpaqueFolder(CDizovLayer* folder) : folder_(folder), alpha_(folder->Alpha()) {
    folder_->SetAlpha(255);
  }
  ~COpaqueFolder() { folder_->SetAlpha(alpha_); }
  COpaqueFolder(const COpaqueFolder&) = delete;
  COpaqueFolder& operator=(const COpaqueFolder&) = delete;

 private:
  CDizovLayer* folder_;
  uint8_t alpha_;
};

}  // namespace

void CRasterFastThread::Execute(const Param* p, int slot) {
  if (p == nullptr || p->engine == nullptr) return;
  CImage32 own;
  // A slot outside the vector, such as -1, falls back to a strip local to this job. Jobs running
  // at the same time need different slots, or they would draw into one strip.
  const bool shared = p->strips != nullptr && slot >= 0 && size_t(slot) < p->strips->size();
  CImage32& strip = shared ? (*p->strips)[size_t(slot)] : own;
  // The strip keeps 128 rows even for the last slice: at height 300, slice 2 stands for rows 256
  // to 383.
  strip.Resize(p->engine->Width(), kSlice);
  p->engine->Raster()->RasterizeSlice(&strip, nullptr, p->option, p->slice, 0, slot);
  CBltInfo<TBpp32> rec32;
  rec32.cacheSlot = slot;
  rec32.type = BLT_COPY;
  if (p->target32 != nullptr) {
    BltRect(&rec32, *p->target32, 0, kSlice * p->slice, strip, 0, 0, strip.Width(), kSlice);
  }
  if (p->target8 != nullptr) {
    // Kernel 0 from 32 into 8 bits stores the density of each pixel.
    CBltInfo<TBpp8> rec8;
    rec8.cacheSlot = slot;
    rec8.type = BLT_COPY;
    BltRect(&rec8, *p->target8, 0, kSlice * p->slice, strip, 0, 0, strip.Width(), kSlice);
  }
}

void CRasterFastThread::Func(void* job) {
  int slot = 0, batch = 0, code = 0;
  // The slot is known only once the job is unpacked: two statements, not two arguments.
  const auto* p = static_cast<const Param*>(GetParallelFuncParam(job, slot, batch, code));
  Execute(p, slot);
}

void RasterizeFast(CImageTile<CImage32, 128>* target32, CImageTile<CImage8, 128>* target8,
                   CDizovEngine* engine, CRasterizeOption* option, TProgressCallback callback) {
  if (engine == nullptr || option == nullptr) return;
  CDizovEngineRaster& raster = *engine->Raster();
  bool clipping = false, masking = false, draft = false;
  raster.BeforeRasterizeSlice(option, &clipping, &masking, &draft);
  // Set up before PrepareSlices, so that a throw there or in a job still restores the raster
  // state.
  CUndoOnExit restore([&] { raster.AfterRasterizeSlice(option, clipping, masking, draft); });
  // Whatever the slices read lazily is built here, before any of them starts.
  raster.PrepareSlices(option);
  std::vector<CImage32> strips(static_cast<size_t>(kRunMaxThread));
  std::vector<CRasterFastThread::Param> jobs;
  // Rounds the height up to whole slices: 300 rows give k = 0 to 2, 256 rows give 0 and 1, and
  // height 0 queues no job.
  for (int k = 0; k <= (engine->Height() + kSlice - 1) / kSlice - 1; ++k) {
    jobs.push_back({target32, target8, engine, option, k, &strips});
  }
  if (callback != nullptr) {
    NRun<CRasterFastThread>(jobs, callback);
  } else {
    NRun_Once<CRasterFastThread>(jobs, 0);
  }
}

void RasterizeLayerFast(CDizovLayer* layer, CImageTile<CImage32, 128>* target, CDizovEngine* engine,
                        TProgressCallback callback) {
  if (layer == nullptr || target == nullptr || engine == nullptr) return;
  if (!layer->IsFolder()) {
    engine->Raster()->RasterizeLayer(target, layer);
    return;
  }
  COpaqueFolder opaque(layer);
  CRasterizeOption option;
  // The option's default background is opaque white, which would fill the folder's empty areas.
  option.bgColor = TBpp32{};
  option.targetLayerID = layer->ID();
  target->Resize(engine->Width(), engine->Height());
  RasterizeFast(target, nullptr, engine, &option, callback);
}

void RasterizeFolderForTransformFast(int index, CImageTile<CImage32, 128>* target,
                                     CDizovEngine* engine, TProgressCallback callback) {
  if (target == nullptr || engine == nullptr) return;
  CDizovLayer* folder = engine->LayerAt(index);
  if (folder == nullptr || !folder->IsFolder()) return;
  COpaqueFolder opaque(folder);
  // The snapshot is taken with the opacity already at 255. Guards unwind in reverse order, so the
  // snapshot is put back first and the folder's own opacity last; swapping them could leave 255
  // behind.
  const std::vector<CDizovLayerProp> snapshot = CDizovEngineRaster::BeforeRasterizeFolder(engine, index);
  CUndoOnExit restore([&] { CDizovEngineRaster::AfterRasterizeFolder(snapshot, engine); });
  CRasterizeOption option;
  option.bgColor = TBpp32{};
  option.targetLayerID = folder->ID();
  option.forTransform = true;
  target->Resize(engine->Width(), engine->Height());
  RasterizeFast(target, nullptr, engine, &option, callback);
}

void RasterAnimation(CImageTile<CImage32, 128>* target, CDizovEngine* engine,
                     const std::vector<int32_t>& frames, int frame, int background) {
  if (target == nullptr || engine == nullptr || frame < 0 || size_t(frame) >= frames.size()) return;
  const int index = frames[size_t(frame)];
  CDizovLayer* layer = engine->LayerAt(index);
  if (layer == nullptr) return;
  if (!layer->Visible()) {
    target->Resize(engine->Width(), engine->Height());
    // Tiles are numbered row by row: with 3 columns, i = 7 is column 1, row 2.
    for (int i = 0; i < target->Count(); ++i) target->SetTileColor(i % target->Columns(), i / target->Columns(), TBpp32{});
    return;
  }
  RasterizeLayerFast(layer, target, engine, nullptr);
  CDizovLayer* bg = engine->LayerAt(background);
  // Each of these cases leaves the frame alone in the target, including a frame that is itself the
  // background layer.
  if (index == background || !engine->Animation()->baseLayer || bg == nullptr || !bg->Visible()) return;
  CImageTile<CImage32, 128> frameImage;
  frameImage.Resize(target->Width(), target->Height());
  for (int r = 0; r < target->Rows(); ++r) {
    // The frame is set aside because the target is drawn again with the background, over which the
    // copy is then blended.
    for (int c = 0; c < target->Columns(); ++c) frameImage.CopyTile(c, r, *target);
  }
  RasterizeLayerFast(bg, target, engine, nullptr);
  CBltInfo<TBpp32> rec;
  rec.type = BLT_NORMAL_DA;
  BltRect(&rec, *target, 0, 0, frameImage, 0, 0, frameImage.Width(), frameImage.Height());
}

void RasterAnimationBG(CImageTile<CImage32, 128>* target, const CDizovEngine* engine) {
  if (target == nullptr || engine == nullptr) return;
  const TBpp32 under = engine->checkerBG ? TBpp32::FromValue(0xFFFFFFFFu) : engine->bgColor;
  for (int r = 0; r < target->Rows(); ++r) {
    for (int c = 0; c < target->Columns(); ++c) {
      // A tile for which no image is returned is skipped and stays unflattened.
      if (CImage32* t = target->TileAlloc(c, r)) t->Filter(FILTER_FLATTEN, under);
    }
  }
}

}  // namespace kelm
