// A level of a tiled pyramid built in windows of whole cells, so that windows can be built on
// different threads. The level cells [c0, c1) x [r0, r1) are cleared and rebuilt from the source
// cells [2 c0, 2 c1) x [2 r0, 2 r1) that feed them, in the order a full build (CMipmapTile's
// CreateMipmap) takes them; a level cell is fed by one window only, so building every cell of the
// level in windows, in any order, gives the full build's pixels, flat cells and change counters.
#pragma once

#include <algorithm>

#include "kelm/pixel/mipmap_tile.h"

namespace kelm {

template <class TL, class TS>
void BuildMipmapCells(TL* dst, const TS* src, int c0, int c1, int r0, int r1) {
  if (dst == nullptr || src == nullptr) return;
  c0 = std::max(c0, 0), r0 = std::max(r0, 0);
  c1 = std::min(c1, dst->Columns()), r1 = std::min(r1, dst->Rows());
  for (int r = r0; r < r1; ++r)
    for (int c = c0; c < c1; ++c) dst->ClearTile(c, r);
  // Source cells past twice the level's land outside it, where a full build writes nothing.
  const int tx1 = std::min(2 * c1, src->Columns()), ty1 = std::min(2 * r1, src->Rows());
  for (int ty = 2 * r0; ty < ty1; ++ty)
    for (int tx = 2 * c0; tx < tx1; ++tx) mipmap_detail::BuildQuarter(dst, src, tx, ty, true);
}

}  // namespace kelm
