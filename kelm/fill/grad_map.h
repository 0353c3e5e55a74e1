// Gradient maps: a table of 65536 colours indexed by a 16-bit position along a gradient, the
// geometry that turns a pixel into a table index (linear, radial or conic, with pad, repeat or
// reflect beyond the end), the anti-aliased lookup, and the tiled painter that runs one job per
// 128 x 128 tile, the tiles claimed one at a time by a job per thread.
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/base/progress.h"
#include "kelm/base/rect.h"
#include "kelm/fill/fill_grad_param.h"
#include "kelm/fill/grad_map_table.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

// The gradient's geometry prepared for per-pixel lookup.
struct CGradMapIterator {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // Linear position t(x, y) = stepX·x + stepY·y + base: 0 at the start, 1 at the end.
  double stepX = 0, stepY = 0, base = 0;
  double lengthSq = 0;
  double length = 0;
  double invLength = 0;
  // Direction from start to end, in radians (Atan3).
  double angle = 0;

  // False when start and end coincide (or lie so far apart that the distance is not a finite
  // number); the points and the angle are copied all the same.
  bool Set(const CGradParam* param);
};

// The table index 0..65535 of point (x, y); integer coordinates address a pixel's top-left
// corner. Raw positions are taken in double and clamped before they become integers, so far
// points and huge repeats stay defined; an unknown kind gives 0 and an unknown spread pads.
int GetGradMapValue(const CGradParam* param, const CGradMapIterator* it, int x, int y);
int GetGradMapValueF(const CGradParam* param, const CGradMapIterator* it, double x, double y);

// The colour of pixel (x, y) from a table of 65536 entries: the entry at its top-left corner when
// the four corners differ by at most 16 in every channel, else the alpha-weighted average of
// 10 x 10 samples over the pixel.
template <class T>
T GetGradMapColorAA(const CGradParam* param, const CGradMapIterator* it, const T* table, int x,
                    int y);

// The tile job of DrawGradMapTile: paints every pixel of one whole tile.
template <class I, class M>
struct CDrawGradMapThread {
  using PixelType = typename I::PixelType;
  struct Param {
    int32_t x = 0;  // tile column x 128
    int32_t y = 0;  // tile row x 128
    typename I::TileType* tile = nullptr;
    const M* mask = nullptr;  // may be null
    int32_t maskOfsX = 0;     // added to image coordinates
    int32_t maskOfsY = 0;
    const CGradMap<PixelType>* map = nullptr;
    const CGradParam* param = nullptr;
    const CGradMapIterator* iterator = nullptr;
  };
  static void Func(void* job);
  // The corner indices of a tile, (N + 1)² of them.
  static constexpr size_t kCorners = size_t(I::kTileSize + 1) * (I::kTileSize + 1);
  // Paints the tile of p, with corners (kCorners entries) as scratch.
  static void Paint(const Param* p, int32_t* corners);
};

// Paints the gradient map over the whole tiles under rect (allocated first, on the calling
// thread), one job per tile on the job runner. A non-zero mask value lets the pixel be painted
// at full opacity, zero or outside the mask skips it; keepAlpha keeps each pixel's alpha. False,
// changing nothing, when the gradient's start equals its end. An empty table is given its 65536
// (zero) entries here, before the jobs start.
// Instances: I = CImageTile<CImage32> and CImageTile<CImage64>, M = CImageTile<CImage8>.
template <class I, class M>
bool DrawGradMapTile(I& image, const M* mask, const NRECT* rect, int maskOfsX, int maskOfsY,
                     const CGradParam* param, CGradMap<typename I::PixelType>* map,
                     TProgressCallback callback);

// Paints the gradient map into the pixels of rect on the calling thread, row by row: the plain
// image's counterpart of DrawGradMapTile, pixel for pixel the same inside rect (which is not
// grown to tiles). Mask, keepAlpha, anti-aliasing and an empty table as there. False, changing
// nothing, when the gradient's start equals its end. The callback is not asked.
// Instance: I = CImage32, M = CImageTile<CImage8> (the interface's gradient previews).
template <class I, class M>
bool DrawGradMap(I& image, const M* mask, const NRECT* rect, int maskOfsX, int maskOfsY,
                 const CGradParam* param, CGradMap<typename I::Pixel>* map,
                 TProgressCallback callback);

}  // namespace kelm
