// The blits of the floating selection's lift and restore, between two tiled images, read and
// written in the tiles themselves instead of through row caches.
//
// The result is that of one BltRect of the whole source over the destination with a plain record
// of the kernel type (slot 0, default colour): the same pixels, the same cells with tiles, the
// same flat colours and the same change counts (a written row of a tile counts once, a flat
// cell gets a tile at its first row that is not all zero or not over the clear colour, rows of
// an empty source line are skipped where the kernel allows). What it saves: the three row
// copies per row of the cached form, and the kernel itself where a source cell is flat in a
// value that leaves the destination alone (full coverage for keep, none for cut, 0 for or):
// such rows only count.
#pragma once

#include <vector>

#include "kelm/image/img_fwd.h"
#include "kelm/pixel/blt_type.h"

namespace kelm {

// The whole of src onto dst with src's top-left at (x, y), one job per row of destination cells
// on the job runner. Source and destination must be different images with cells of one size.
// With a twin (already sized like dst), every cell of dst is then copied into it as CopyTile
// copies, each right after the blit finished it, while its pixels are still in the cache.
// With known, it receives a CMipmapBoostKnownCells state per cell of dst (index as CellIndex):
// kZero where the blit wrote every pixel of the cell, the cell lies wholly inside dst, and each
// pixel it wrote came out of alpha 0 (value 0 for 8- and 16-bit pixels), so that a tile there
// holds nothing else; 0 elsewhere, also where that is so but the blit cannot tell. With known and
// level1 (level 1 of a pyramid over dst, updated as CMipmapBoost::UpdateMT updates it), the
// quarters of level 1 that the cells the blit reaches make are updated as the blit goes, each
// 2 x 2 group of cells right after it is written, while it is in the cache; those cells are kDone.
// With a twin as well, level1 belongs to a pyramid over the twin, and is updated only when the
// blit reaches every cell of dst. True when level 1 was updated.
//
// With twinKeep as well (the lift's keep through the selection), each group of twin cells goes
// through that blit (of src at (x, y), of the type) right after it is copied and before its
// level-1 quarters are made, as the blit over the whole twin would work those cells; that is
// done only when level 1 is (true returned), otherwise the caller still owes the twin that blit.
struct CFloatingTwinKeep {
  const CImageTile<CImage8, 128>* src = nullptr;
  int x = 0;
  int y = 0;
  TBltType type = BLT_COPY;
};
template <class D, class S>
bool FloatingBlit(D& dst, int x, int y, const S& src, TBltType type, D* twin = nullptr,
                  std::vector<char>* known = nullptr, D* level1 = nullptr,
                  const CFloatingTwinKeep* twinKeep = nullptr);

// FloatingBlit of src with BLT_COPY, for a source that is discarded afterwards: a destination
// cell that the copy would fill whole from a tile of src, over a cell of the same flat colour,
// takes that tile and leaves its own in src (which then holds what dst held there, for freeing).
// dst, known and level1 come out exactly as after the copy (bytes, flat colours, counts).
template <class D>
bool FloatingMove(D& dst, int x, int y, D& src, std::vector<char>* known = nullptr, D* level1 = nullptr);

}  // namespace kelm
