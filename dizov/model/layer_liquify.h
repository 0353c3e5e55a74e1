// The liquify re-render jobs: one job per 128 x 128 destination tile of a layer, each pixel
// fetched from the layer's pre-stroke backup (its copy-buffer twin) at its displaced position.
//
// Displacement map: a 64-bit tiled image in canvas coordinates; the low 32 bits of a pixel are
// the horizontal displacement, the high 32 bits the vertical, both signed 16.16 pixels. An
// absent tile means no displacement.
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/pixel_convert.h"

namespace kelm {

template <class T>
class CUpdateLiquifyThreadT {
 public:
  struct Param {
    // The map's tile over the destination, or null. A layer off the tile grid (a canvas turn
    // leaves such offsets) meets up to four map tiles per tile: the job then reads the map
    // itself around its canvas place.
    const CImage64* displacement = nullptr;
    const CImageTile<CImage64, 128>* map = nullptr;
    int32_t column = 0;  // the destination's layer tile
    int32_t row = 0;
    int32_t ofsx = 0;    // layer offset
    int32_t ofsy = 0;
    TPixelGetFilter filter = PGF_Nearest;
    const CImageTile<T, 128>* source = nullptr;  // the backup twin
    T* destination = nullptr;                    // the layer tile written by this job alone
  };
  static void Func(void* job);
  // Renders one tile; what Func does with its record.
  static void Render(const Param& p);

 private:
  // The filtered reads through a plain copy of the source window the tile reaches; false when
  // that window would be too large.
  static bool RenderWindowed(const Param& p, int64_t x0, int64_t y0);
};

using CUpdateLiquifyThread64 = CUpdateLiquifyThreadT<CImage64>;
using CUpdateLiquifyThread32 = CUpdateLiquifyThreadT<CImage32>;
using CUpdateLiquifyThread16 = CUpdateLiquifyThreadT<CImage16>;
using CUpdateLiquifyThread8 = CUpdateLiquifyThreadT<CImage8>;
// Bits are always fetched nearest, whatever the filter.
using CUpdateLiquifyThread1 = CUpdateLiquifyThreadT<CImage1>;

// The displacement (dx, dy) packed into a map pixel, and back.
inline TBpp64 LiquifyDisplacement(int32_t dx, int32_t dy) {
  return TBpp64::FromValue(uint64_t(uint32_t(dx)) | uint64_t(uint32_t(dy)) << 32);
}
inline int32_t LiquifyDX(TBpp64 p) { return int32_t(uint32_t(p.Value())); }
inline int32_t LiquifyDY(TBpp64 p) { return int32_t(uint32_t(p.Value() >> 32)); }

}  // namespace kelm
