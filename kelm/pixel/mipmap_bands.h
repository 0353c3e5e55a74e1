// A level of a tiled pyramid built in bands of whole cell rows, so that bands can be built on
// different threads. Band rows [r0, r1) of the level are cleared and rebuilt from the source cell
// rows 2 r0 .. 2 r1 - 1 that feed them, in the order a full build (CMipmapTile's CreateMipmap)
// takes them; a level cell is fed by one band only, so building every row of the level in bands,
// in any order, gives the full build's pixels, flat cells and change counters.
#pragma once

#include <algorithm>

#include "kelm/pixel/mipmap_tile.h"

namespace kelm {

template <class TL, class TS>
void BuildMipmapBand(TL* dst, const TS* src, int r0, int r1) {
  if (dst == nullptr || src == nullptr) return;
  r0 = std::max(r0, 0);
  r1 = std::min(r1, dst->Rows());
  for (int r = r0; r < r1; ++r)
    for (int c = 0; c < dst->Columns(); ++c) dst->ClearTile(c, r);
  // Source rows past twice the level's rows land outside it, where a full build writes nothing.
  const int ty1 = std::min(2 * r1, src->Rows());
  for (int ty = 2 * r0; ty < ty1; ++ty)
    for (int tx = 0; tx < src->Columns(); ++tx) mipmap_detail::BuildQuarter(dst, src, tx, ty, true);
}

}  // namespace kelm
