// Screening an 8-bit density image into a 1-bit tiled image through a halftone screen, one job
// per 128 x 128 target tile. Every target tile is allocated (and counted) on the calling thread
// before the jobs start; each job writes only its own tile and its own change counter, so no
// lock is needed. The screen's phase follows the layer offset, so that a layer moved by whole
// cells keeps its dots on the canvas grid.
#pragma once

#include <vector>

#include "kelm/filter/halftone_data.h"
#include "kelm/image/img_fwd.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

class CUpdateHalftoneThread {
 public:
  struct Param {
    const CHalftoneData* data = nullptr;
    CImageTile<CImage1, 128>* dst = nullptr;
    const CImage8* src = nullptr;  // null: the source cell is flat
    TBpp8 flat{};
    int column = 0;
    int row = 0;
    int ofsx = 0;
    int ofsy = 0;
  };
  static void Func(void* job);
};

// The screen phase of a layer offset: 0 for an offset of 0 or more; for a negative one,
// period - ((-offset) mod period) (0 when that remainder is 0). The period is the cell side,
// doubled for round dots, whose cells alternate in a checkerboard.
void GetHalftoneOffset(const CHalftoneData& data, int ofsx, int ofsy, int* px, int* py);

// The tiles of dst under the rectangle (grown to whole tiles, clipped to dst) screened from src
// with the offset's phase. A source cell without a tile and of density 0 frees the target cell
// (no job); every other cell gets one job that writes the whole target tile.
void UpdateHalftone(const CHalftoneData& data, CImageTile<CImage1, 128>& dst,
                    const CImageTile<CImage8, 128>& src, int x, int y, int w, int h, int ofsx,
                    int ofsy);
// One target tile (column, row) from a source tile, or from the flat density when src is null;
// nothing when the target cell has no tile.
void UpdateHalftone_Tile(const CHalftoneData& data, CImageTile<CImage1, 128>& dst,
                         const CImage8* src, TBpp8 flat, int column, int row, int ofsx, int ofsy);

}  // namespace kelm
