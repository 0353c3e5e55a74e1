// The tile-job cut shared by the per-pixel colour kernels: one job per 128 x 128 tile, every tile
// made on the calling thread before the run, each job reading the selection and writing only its
// own tile.
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/base/run.h"
#include "kelm/filter/filter_info.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

// The mask value governing a pixel at (x, y) of the image's coordinates: 255 without a mask,
// 0 outside it (the test is unsigned, so negative positions are outside).
inline uint32_t FilterMaskValue(const CImageTile<CImage8, 128>* mask, int x, int y) {
  if (mask == nullptr) return 255;
  if (uint32_t(x) >= uint32_t(mask->Width()) || uint32_t(y) >= uint32_t(mask->Height())) return 0;
  return mask->PixelGet(x, y).v;
}

// R255(n m + o (255 - m)), the rounded division by 255, in 64 bits so that 16-bit channels fit.
inline uint32_t Blend8(uint32_t o, uint32_t n, uint32_t m) {
  const uint64_t t = uint64_t(o) * (255 - m) + uint64_t(n) * m;
  return uint32_t((((t + 1) >> 8) + t + 1) >> 8);
}

// The same mix at 16-bit precision: t = n (256 m) + o (256 (255 - m)) + 1, (t + (t >> 16)) >> 16.
inline uint32_t Blend16(uint32_t o, uint32_t n, uint32_t m) {
  const uint64_t t = uint64_t(n) * (m * 256) + uint64_t(o) * ((255 - m) * 256) + 1;
  return uint32_t((t + (t >> 16)) >> 16);
}

// One tile's job: its image, its origin in image pixels, the kernel's parameters and the
// selection with the image's offset in it.
template <class Tile, class Params>
struct CColorTileParam {
  Tile* tile;
  int x, y;
  Params params;
  const CImageTile<CImage8, 128>* mask;
  int ofsX, ofsY;
};

// The cells around info->rect inside the image's grid that hold pixels or a flat colour other
// than 0, each made into a tile on this thread, one Param each, row by row. A flat cell of 0 is
// left absent, as is a cell whose tile cannot be made.
template <class I, class Params>
std::vector<CColorTileParam<typename I::TileType, Params>> ColorTileJobs(const CFilterInfo* info, I& image,
                                                                       const Params& params) {
  std::vector<CColorTileParam<typename I::TileType, Params>> jobs;
  int c0 = 0, r0 = 0, columns = 0, rows = 0;
  GetFilterRange(&info->rect, c0, r0, columns, rows);
  for (int r = r0; r < r0 + rows; ++r) {
    for (int c = c0; c < c0 + columns; ++c) {
      if (image.CellIndex(c, r) < 0) continue;
      if (image.Tile(c, r) == nullptr && image.Color(c, r).Value() == 0) continue;
      if (auto* t = image.TileAlloc(c, r)) jobs.push_back({t, c * 128, r * 128, params, info->mask, info->ofsX, info->ofsY});
    }
  }
  return jobs;
}

// A job class for NRun whose worker walks its tile, rows outer, and hands every pixel with a
// mask value above 0 to Kernel::Pixel(pixel, m, params, x, y), (x, y) its image position
// (Kernel decides about alpha and blends).
template <class Tile, class Kernel>
struct CColorTileThread {
  using Param = CColorTileParam<Tile, typename Kernel::Params>;
  static void Func(void* job) {
    int slot = 0, count = 0, code = 0;
    auto* p = static_cast<Param*>(GetParallelFuncParam(job, slot, count, code));
    const int w = p->tile->Width(), h = p->tile->Height();
    for (int i = 0; i < h; ++i) {
      auto* row = p->tile->PixelAddress(0, i);
      for (int j = 0; j < w; ++j) {
        const uint32_t m = FilterMaskValue(p->mask, p->x + p->ofsX + j, p->y + p->ofsY + i);
        if (m != 0) Kernel::Pixel(row[j], m, p->params, p->x + j, p->y + i);
      }
    }
  }
};

// Runs Kernel over every tile job of the image with the context's callback.
template <class Kernel, class I>
void RunColorTiles(const CFilterInfo* info, I& image, const typename Kernel::Params& params) {
  if (info == nullptr) return;
  using Job = CColorTileThread<typename I::TileType, Kernel>;
  std::vector<typename Job::Param> jobs = ColorTileJobs(info, image, params);
  if (!jobs.empty()) NRun<Job>(jobs, info->callback);
}

}  // namespace kelm
