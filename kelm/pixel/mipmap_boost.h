// The fast updater of the tiled mipmap pyramids (kelm/pixel/mipmap_tile.h). It works in whole
// tiles: a 128 x 128 tile of level k always makes exactly one 64 x 64 quarter of one tile of
// level k + 1, written straight into that tile's storage (beyond the level's edge too), so a
// level splits into independent jobs, one per source tile. UpdateMT runs a level's jobs on the
// job runner once it has 16 tiles or more; Update runs them on the calling thread.
//
// Threads: every tile allocation, change count and read of the grids happens on the calling
// thread while the jobs are built; a job reads one source tile and writes one destination
// quarter, nothing else. A level's jobs end before the next level's are built. The pyramid and
// its source must not change on other threads during a call.
//
// The reductions are those of kelm::PixelGetAverage2x2 except one: a 64-bit block whose four
// alphas are equal takes the plain mean here, where the pyramid's own builders weight by
// quartered alphas; the two differ when that alpha is not a multiple of 4.
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/base/rect.h"
#include "kelm/base/run.h"
#include "kelm/image/pixel_types.h"
#include "kelm/pixel/mipmap_tile.h"

namespace kelm {

// The job class of UpdateMT for one pixel type.
template <class P>
struct CMipmapBoostTread {
  struct Param {
    const P* src = nullptr;  // first pixel of the source tile's storage; null: fill with flat
    P* dst = nullptr;        // top-left pixel of the destination quarter
    P flat{};
  };
  using ParamOnce = NRunOnceGroup<Param>;
  static void Func(void* job);
  static void FuncOnce(void* job) { NRunOnceFunc<CMipmapBoostTread>(job); }
};

// What is known of cells of a source image, for the updates of pyramids over it:
//   kZero  the tile reduces to a zero quarter: every pixel of its storage, beyond the image's
//          edge too, of alpha 0 (32 and 64 bits) or of value 0 (8 and 16 bits);
//   kDone  its level-1 quarter has been updated already, as the update would (the owner ran
//          CMipmapBoost::Update for it after the tile's last change, in the update's order).
// While an object lives, the level-1 jobs built on its thread over that source fill kZero
// quarters with 0 instead of reading the tiles and leave kDone ones alone; the levels come out as
// a full update would make them. One who has just cleared or copied the cells (a cut, a restore)
// saves the pyramid a pass over them. The source must not change and `cells` (one byte per cell,
// index as CellIndex) must outlive the object.
//
// With `optimized`, the owner promises that every update of the pyramid's levels under the object
// is followed by the pyramid's Optimize over the same rectangle (as a layer's update does). A
// level-1 tile whose four source cells lie inside the update and are all kZero (or, for a tile
// without storage and flat 0 over a group cut by the grid's edge, those of its cells inside the
// grid) would be written with 0 there and then freed as uniform; it is made flat 0 at once
// instead, with the change counts of the writes, and level 2 reads it as those zeros. After the Optimize every level is
// what it would have been.
class CMipmapBoostKnownCells {
 public:
  static constexpr char kZero = 1;
  static constexpr char kDone = 2;

  CMipmapBoostKnownCells(const void* source, const std::vector<char>* cells, bool optimized = false);
  ~CMipmapBoostKnownCells();
  CMipmapBoostKnownCells(const CMipmapBoostKnownCells&) = delete;
  CMipmapBoostKnownCells& operator=(const CMipmapBoostKnownCells&) = delete;

  // The state of cell i of source under the innermost object of this thread that names it; 0
  // when none does.
  static char Known(const void* source, int i);
  // Whether the innermost object of this thread that names source was made with `optimized`.
  static bool Optimized(const void* source);

 private:
  const void* source_;
  const std::vector<char>* cells_;
  const CMipmapBoostKnownCells* outer_;
  bool optimized_;
};

class CMipmapBoost {
 public:
  CMipmapBoost() = delete;

  // One source tile (rows of 128 pixels) into one destination quarter (rows of 128 pixels), or
  // the quarter filled with flat when src is null.
  static void BltMipmap(const TBpp8* src, TBpp8* dst, TBpp8 flat);
  static void BltMipmap(const TBpp16* src, TBpp16* dst, TBpp16 flat);
  static void BltMipmap(const TBpp32* src, TBpp32* dst, TBpp32 flat);
  static void BltMipmap(const TBpp64* src, TBpp64* dst, TBpp64 flat);

  // The quarters of dst fed by the source tiles in `tiles` (tile indices of src), serially. A
  // source tile without storage and of flat 0 leaves a destination tile without storage alone.
  static void Update(CImageTile<CImage8, 128>* dst, const CImageTile<CImage8, 128>* src,
                     const NRECT& tiles);
  static void Update(CImageTile<CImage16, 128>* dst, const CImageTile<CImage16, 128>* src,
                     const NRECT& tiles);
  static void Update(CImageTile<CImage32, 128>* dst, const CImageTile<CImage32, 128>* src,
                     const NRECT& tiles);
  static void Update(CImageTile<CImage64, 128>* dst, const CImageTile<CImage64, 128>* src,
                     const NRECT& tiles);

  // Levels 1..10 over a rectangle of source pixels, serially; stops at the first missing level.
  static void Update(CMipmapTile8& mipmap, int x, int y, int w, int h);
  static void Update(CMipmapTile32& mipmap, int x, int y, int w, int h);
  static void Update(CMipmapTile64& mipmap, int x, int y, int w, int h);
  // The pyramid's own rectangle update.
  static bool Update(CMipmapTile16& mipmap, int x, int y, int w, int h);

  // Levels 1..10 over the rectangle, each level on the job runner when it has 16 tiles or more.
  static void UpdateMT(CMipmapTile8& mipmap, int x, int y, int w, int h);
  static void UpdateMT(CMipmapTile16& mipmap, int x, int y, int w, int h);
  static void UpdateMT(CMipmapTile32& mipmap, int x, int y, int w, int h);
  static void UpdateMT(CMipmapTile64& mipmap, int x, int y, int w, int h);
  static void UpdateMT(CMipmapTile8& mipmap, const NRECT& r);
  static void UpdateMT(CMipmapTile16& mipmap, const NRECT& r);
  static void UpdateMT(CMipmapTile32& mipmap, const NRECT& r);
  static void UpdateMT(CMipmapTile64& mipmap, const NRECT& r);
  // The whole source; nothing without one.
  static void UpdateMT(CMipmapTile8& mipmap);
  static void UpdateMT(CMipmapTile16& mipmap);
  static void UpdateMT(CMipmapTile32& mipmap);
  static void UpdateMT(CMipmapTile64& mipmap);

  // Sizes levels 1..10 from the source and rebuilds them all, per destination tile; a
  // destination tile over four empty source tiles is left without storage. Nothing without a
  // source.
  static void Update(CMipmapTile1& mipmap);
  static void Update(CMipmapTile8& mipmap);
  static void Update(CMipmapTileLoop8& mipmap);
};

}  // namespace kelm
