// Whole-image copy of a tiled single-channel image into a tiled colour image of the same size,
// cell by cell through the copy kernel: each coverage value becomes the default fill colour
// with that value as alpha. Used by the layer effects to turn a mask into a paintable layer.
//
// A source cell flat 0 makes the destination cell flat in its clear colour (its tile is freed);
// every other cell gets a destination tile. Runs on the calling thread; uses no row caches.
#pragma once

#include <algorithm>
#include <type_traits>

#include "kelm/pixel/blend_mode.h"
#include "kelm/pixel/blt_dispatch.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/pixel/blt_rect_tiled.h"

namespace kelm {

// Copies src into dst cell by cell. False (nothing changed) when the widths or heights differ.
// A copied source tile is taken through TileAlloc and so counts one change of its cell, as
// every tile handed out writable does; destination cells count as TileAlloc and ClearTile do.
// A destination tile that cannot be made leaves its cell as it was.
template <class D, class S>
bool BltCopyTiled(D& dst, S& src) {
  static_assert(kIsTiledImage<D> && kIsTiledImage<S>, "copies between tiled images");
  static_assert(D::kTileSize == S::kTileSize, "cells of one size");
  using DP = TImagePixel<D>;
  using SP = TImagePixel<S>;
  static_assert(!std::is_same_v<SP, TBpp1> && !std::is_same_v<DP, TBpp1>,
                "rows are addressed by pixel, not by bit");
  constexpr int N = S::kTileSize;
  if (dst.Width() != src.Width() || dst.Height() != src.Height()) return false;

  const CBltInfo<DP> info;  // copy kernel, full opacity, default colour, no texture
  const auto fn = GetBltFunc(&info, static_cast<const SP*>(nullptr));
  SP flat[N];
  for (int r = 0; r < src.Rows(); ++r) {
    for (int c = 0; c < src.Columns(); ++c) {
      if (src.Tile(c, r) != nullptr) {
        const auto* st = src.TileAlloc(c, r);
        auto* dt = dst.TileAlloc(c, r);
        if (st == nullptr || dt == nullptr) continue;
        for (int y = 0; y < N; ++y) {
          Blt(&info, fn, blt_tiled_detail::TileRow(st, y), 0, blt_tiled_detail::TileRow(dt, y), 0,
              N);
        }
        continue;
      }
      const SP v = src.Color(c, r);
      if (tile_detail::Value(v) == 0) {
        dst.ClearTile(c, r);
        continue;
      }
      auto* dt = dst.TileAlloc(c, r);
      if (dt == nullptr) continue;
      std::fill(flat, flat + N, v);
      for (int y = 0; y < N; ++y) Blt(&info, fn, flat, 0, blt_tiled_detail::TileRow(dt, y), 0, N);
    }
  }
  return true;
}

#define KELM_BLT_COPY_TILED_PAIRS(X) X(CImageTile32, CImageTile8)

#define KELM_BLT_COPY_TILED_EXTERN(D, S) extern template bool BltCopyTiled<D, S>(D&, S&);
KELM_BLT_COPY_TILED_PAIRS(KELM_BLT_COPY_TILED_EXTERN)
#undef KELM_BLT_COPY_TILED_EXTERN

}  // namespace kelm
