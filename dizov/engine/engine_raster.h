// Companion 4: the layer compositor. Every composite of a document (screen cache, pickers,
// merging, export, printing, thumbnails) ends in RasterizeSlice, which composites one band of
// 128 rows (or one 128 x 128 tile) into a 32-bit image, a 64-bit image or both, with the same
// decisions in both depths.
//
// Threads: calls with different slots (0..15) and their own targets may run at once on one
// document; each writes only its targets, its slot's folder and clipping buffers and flags in the
// layers, and its own scratch. Slot -1 (the single-threaded forms below) shares slot 0's buffers.
// Nothing else of the document may change meanwhile.
#pragma once

#include <cstdint>
#include <vector>

#include "dizov/model/layer_prop.h"
#include "kelm/base/progress.h"
#include "kelm/image/img_fwd.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

class CDizovEngine;
class CDizovLayer;
class CRasterizeOption;

class CDizovEngineRaster {
 public:
  explicit CDizovEngineRaster(CDizovEngine* engine_) : engine(engine_) {}

  // One slice: document pixel (X, Y) lands on target pixel (X + offsetX, Y - slice x H), H the
  // targets' height. Targets must be the slice's size (document width or 128, by H).
  void RasterizeSlice(CImage32* target32, CImage64* target64, const CRasterizeOption* option,
                      int slice, int offsetX, int slot) const;
  void RasterizeSlice(CImage32* target32, CImage64* target64, const CRasterizeOption* option,
                      int slice, int offsetX) const {
    RasterizeSlice(target32, target64, option, slice, offsetX, -1);
  }

  // Builds on the calling thread whatever the slices of a call with this option would otherwise
  // build lazily (colour transforms), so that parallel slices only read it.
  void PrepareSlices(const CRasterizeOption* option) const;

  // ---- Whole documents, ranges, tiles and bands, on the calling thread with slot -1 ----
  // Into a plain image of the document's size; progress only, no cancel. True.
  bool Rasterize(CImage32* target, const CRasterizeOption* option, TProgressCallback callback) const;
  bool Rasterize(CImage64* target, const CRasterizeOption* option, TProgressCallback callback) const;
  // Into a tiled image of the document's size that holds zero where the document lies (just
  // resized): strips are OR-ed in and optimised.
  void Rasterize(CImageTile<CImage32, 128>* target, const CRasterizeOption* option) const;
  void Rasterize(CImageTile<CImage64, 128>* target, const CRasterizeOption* option) const;
  // The strips that meet rows top .. top + height - 1; the 8-bit form stores the density of the
  // composite. True.
  bool Rasterize(CImageTile<CImage32, 128>* target, const CRasterizeOption* option, int top,
                 int height, TProgressCallback callback) const;
  bool Rasterize(CImageTile<CImage64, 128>* target, const CRasterizeOption* option, int top,
                 int height, TProgressCallback callback) const;
  bool Rasterize(CImageTile<CImage8, 128>* target, const CRasterizeOption* option, int top,
                 int height, TProgressCallback callback) const;
  // Tile (column, row) into a 128 x 128 image; any other size is left untouched.
  void RasterizeTile(CImage32* target, const CRasterizeOption* option, int column, int row) const;
  // Band `row` resized into the target (document width x 128); true while the document height
  // is at least 128 x row.
  bool RasterizePrint(CImageTile<CImage32, 128>* target, int row, const CRasterizeOption* option) const;
  // A layer's own pixels at its offset (no opacity, mode, colour or mask), or a folder
  // composited alone; the target is resized to the document.
  void RasterizeLayer(CImageTile<CImage32, 128>* target, CDizovLayer* layer) const;
  // Only the layers at the listed indexes; visibility is restored afterwards.
  void RasterizeSelected(CImageTile<CImage32, 128>* target, const std::vector<int32_t>& list,
                         const CRasterizeOption* option) const;

  // ---- The bucket reference map (raster_fast_bucket.cpp) ----
  // The map (8-bit, the document's grid) gets 0 where the composite matches the colour within
  // the option's bucketTolerance and 255 elsewhere, tile by tile. With an area only the tiles
  // that have an area tile with content among their 3 x 3 neighbours are composited; the other
  // map tiles keep what they hold.
  void RasterizeBucket(CImageTile<CImage8, 128>* map, const CImageTile<CImage8, 128>* area,
                       const CRasterizeOption* option, TBpp32 color) const;

  // ---- Temporary changes around compositing one layer or folder alone ----
  // Snapshot of every property block, then the flags that would tie the folder to layers
  // outside it (its own, and those of layers outside its range) are cleared.
  static std::vector<CDizovLayerProp> BeforeRasterizeFolder(CDizovEngine* engine, int index);
  static void AfterRasterizeFolder(const std::vector<CDizovLayerProp>& snapshot, CDizovEngine* engine);
  // The target layer's clipping, masking and draft flags cleared, each reported when it was set.
  void BeforeRasterizeSlice(const CRasterizeOption* option, bool* clipping, bool* masking,
                            bool* draft) const;
  void AfterRasterizeSlice(const CRasterizeOption* option, bool clipping, bool masking,
                           bool draft) const;

  // ---- The developer benchmark's simplified tile-by-tile composite ----
  void Rasterize2(CImageTile<CImage32, 128>* target, const CRasterizeOption* option) const;
  void RasterizeTile2(CImage32* target, const CRasterizeOption* option, int column, int row) const;

  CDizovEngine* engine;

 private:
  // The colour-management transform over a finished 32-bit slice.
  void ColorPass(CImage32* target) const;
};

}  // namespace kelm
