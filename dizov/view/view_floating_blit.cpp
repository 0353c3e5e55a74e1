// Tile-direct blits of the floating selection (see view_floating_blit.h). Every row of a
// destination cell is worked where it lies: over a tile in place, over a flat cell in a scratch
// row that becomes the cell's tile only when the cached form's store would make one. Source runs
// come straight from the source tiles, or from a row of a flat cell's colour.
#include "dizov/view/view_floating_blit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "kelm/base/run.h"
#include "kelm/image/clip.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/blend_mode.h"
#include "kelm/pixel/blt_dispatch.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/blt_rect.h"

namespace kelm {

namespace floating_blit_detail {

// Whether a source cell flat in v leaves every destination pixel as it is under the kernel the
// type selects for the pair: the keep kernels at full coverage, the cut kernels at none, and or
// with 0. Only the kernels the lift and the restore use are listed; anything else is worked.
template <class SP, class DP>
bool FlatKeeps(TBltType type, SP v) {
  if constexpr (std::is_same_v<SP, TBpp8>) {
    constexpr bool kAlpha = std::is_same_v<DP, TBpp32> || std::is_same_v<DP, TBpp64>;
    constexpr bool kValue =
        std::is_same_v<DP, TBpp8> || std::is_same_v<DP, TBpp16> || std::is_same_v<DP, TBpp1>;
    if ((kAlpha && type == BLT_SUB_ALPHA_I) || (kValue && type == BLT_SUB_I)) return v.v == 255;
    if ((kAlpha && type == BLT_SUB_ALPHA) || (kValue && type == BLT_SUB)) return v.v == 0;
  }
  if constexpr (std::is_same_v<SP, DP>) {
    if (type == BLT_OR) return tile_detail::Value(v) == 0;
  }
  return false;
}

// Row y of a tile as pixels of its type (for 1-bit tiles: the row's first byte).
template <class T>
typename T::Pixel* TileRowOf(T* t, int y) {
  return reinterpret_cast<typename T::Pixel*>(reinterpret_cast<uint8_t*>(t->Pixels()) +
                                              ptrdiff_t{y} * t->BytesPerRow());
}
template <class T>
const typename T::Pixel* TileRowOf(const T* t, int y) {
  return reinterpret_cast<const typename T::Pixel*>(
      reinterpret_cast<const uint8_t*>(t->Pixels()) + ptrdiff_t{y} * t->BytesPerRow());
}

// One row of destination cells of a blit.
template <class D, class S>
struct CBand {
  using DP = typename D::PixelType;
  using SP = typename S::PixelType;
  static constexpr int N = D::kTileSize;
  static_assert(S::kTileSize == N, "cells of one size");

  struct Param {
    D* dst = nullptr;
    const S* src = nullptr;
    TClipBltInfo clip;
    TBltType type = BLT_COPY;
    bool skippable = false;
    const std::vector<char>* lineColored = nullptr;  // per source cell row
    int cellRow = 0;
  };

  // A part of a destination cell row and where its source pixels come from.
  struct Run {
    int dx = 0;  // first destination pixel, in the cell
    int count = 0;
    const SP* src = nullptr;  // the source row (a tile row or a flat colour row)
    int sx = 0;               // first source pixel in that row
    bool keeps = false;       // the kernel leaves these destination pixels alone
  };

  static void Func(void* job) { Work(*static_cast<const Param*>(GetTaskFuncParam(job))); }

  static void Work(const Param& p) {
    D& dst = *p.dst;
    const S& src = *p.src;
    const TClipBltInfo& clip = p.clip;
    CBltInfo<DP> info;
    info.type = p.type;
    SetDefaultFillColor(info.color);
    const auto fn = GetBltFunc(&info, static_cast<const SP*>(nullptr));

    // Scratch rows: the destination row of a flat cell, and per run of a cell row (at most two:
    // a destination cell meets at most two source cells across) a row of one flat colour.
    uint64_t scratchWords[(D::kRowBytes + 7) / 8];
    DP* scratch = reinterpret_cast<DP*>(scratchWords);
    struct FlatRow {
      uint64_t words[(S::kRowBytes + 7) / 8];
      SP color{};
      bool loaded = false;
    } flatRows[2];
    auto flatSource = [&](int k, SP v) -> const SP* {
      FlatRow& f = flatRows[k];
      if (!f.loaded || !(f.color == v)) {
        tile_detail::FillRow(reinterpret_cast<uint8_t*>(f.words), S::kRowBytes, v);
        f.color = v;
        f.loaded = true;
      }
      return reinterpret_cast<const SP*>(f.words);
    };

    const int r = p.cellRow;
    const int y0 = std::max(clip.dy, r * N), y1 = std::min(clip.dy + clip.height, r * N + N);
    const int xEnd = clip.dx + clip.width;
    for (int c = clip.dx / N; c <= (xEnd - 1) / N; ++c) {
      const int cx0 = std::max(clip.dx, c * N), cx1 = std::min(xEnd, c * N + N);
      // A flat cell's own row, and whether storing it unchanged would be skipped.
      const DP flat = dst.Color(c, r);
      tile_detail::FillRow(reinterpret_cast<uint8_t*>(scratchWords), D::kRowBytes, flat);
      const bool flatSkips = flat == dst.ClearColor() &&
                             tile_detail::IsZeroRow(reinterpret_cast<uint8_t*>(scratchWords),
                                                    D::kRowBytes);
      for (int y = y0; y < y1; ++y) {
        const int ys = y - clip.dy + clip.sy;
        if (p.skippable && (*p.lineColored)[size_t(ys / N)] == 0) continue;
        Run runs[2];
        int n = 0;
        bool keeps = true;
        for (int x = cx0, xs = cx0 - clip.dx + clip.sx; x < cx1;) {
          const int count = std::min(cx1 - x, N - xs % N);
          Run& run = runs[n++];
          run.dx = x - c * N;
          run.count = count;
          run.sx = xs % N;
          if (const auto* st = src.Tile(xs / N, ys / N)) {
            run.src = TileRowOf(st, ys % N);
          } else {
            const SP v = src.Color(xs / N, ys / N);
            run.keeps = fn == nullptr || FlatKeeps<SP, DP>(p.type, v);
            run.src = run.keeps ? nullptr : flatSource(n - 1, v);
          }
          keeps = keeps && run.keeps;
          x += count;
          xs += count;
        }
        auto apply = [&](DP* row) {
          for (int k = 0; k < n; ++k) {
            const Run& run = runs[k];
            if (run.keeps) continue;
            info.x = c * N + run.dx;
            info.y = y;
            Blt(&info, fn, run.src, run.sx, row, run.dx, run.count);
          }
        };
        if (auto* t = dst.Tile(c, r)) {
          if (!keeps) apply(TileRowOf(t, y % N));
          dst.TileAlloc(c, r);  // counts the written row, as storing it back does
          continue;
        }
        if (keeps) {
          if (!flatSkips) dst.TileAlloc(c, r);  // a tile of the flat colour
          continue;
        }
        tile_detail::FillRow(reinterpret_cast<uint8_t*>(scratchWords), D::kRowBytes, flat);
        apply(scratch);
        if (flat == dst.ClearColor() &&
            tile_detail::IsZeroRow(reinterpret_cast<const uint8_t*>(scratchWords), D::kRowBytes)) {
          continue;
        }
        if (auto* made = dst.TileAlloc(c, r)) {
          std::memcpy(TileRowOf(made, y % N), scratch, size_t(D::kRowBytes));
        }
      }
    }
  }
};

}  // namespace floating_blit_detail

template <class D, class S>
void FloatingBlit(D& dst, int x, int y, const S& src, TBltType type) {
  using Band = floating_blit_detail::CBand<D, S>;
  using DP = typename D::PixelType;
  using SP = typename S::PixelType;
  constexpr int N = D::kTileSize;
  if (static_cast<const void*>(&dst) == static_cast<const void*>(&src)) {
    // One image read and written: the cached form orders its rows for that.
    CBltInfo<DP> info;
    info.type = type;
    SetDefaultFillColor(info.color);
    BltRect(&info, dst, x, y, const_cast<S&>(src), 0, 0, src.Width(), src.Height());
    return;
  }
  TClipBltInfo clip;
  SetClipBltInfo(&clip, 0, 0, src.Width(), src.Height(), x, y);
  const TClipSize ss{src.Width(), src.Height()};
  const TClipSize ds{dst.Width(), dst.Height()};
  if (!ClipBltInfo(&ss, &ds, &clip) || clip.width <= 0 || clip.height <= 0) return;

  CBltInfo<DP> info;
  info.type = type;
  const bool skippable = SkipsEmptySource<SP, DP>(&info);
  // Whether a source line holds anything depends only on its row of cells.
  std::vector<char> lineColored;
  if (skippable) {
    lineColored.resize(size_t(src.Rows()), 0);
    for (int r = clip.sy / N; r <= (clip.sy + clip.height - 1) / N; ++r) {
      lineColored[size_t(r)] = src.IsLineColored(clip.sx, std::max(r * N, clip.sy), clip.width);
    }
  }
  std::vector<typename Band::Param> bands;
  for (int r = clip.dy / N; r <= (clip.dy + clip.height - 1) / N; ++r) {
    bands.push_back({&dst, &src, clip, type, skippable, &lineColored, r});
  }
  NRun<Band>(bands);
}

#define KELM_FLOATING_BLIT(D, S) \
  template void FloatingBlit<D, S>(D&, int, int, const S&, TBltType);
KELM_FLOATING_BLIT(CImageTile64, CImageTile64)
KELM_FLOATING_BLIT(CImageTile32, CImageTile32)
KELM_FLOATING_BLIT(CImageTile16, CImageTile16)
KELM_FLOATING_BLIT(CImageTile8, CImageTile8)
KELM_FLOATING_BLIT(CImageTile1, CImageTile1)
KELM_FLOATING_BLIT(CImageTile64, CImageTile8)
KELM_FLOATING_BLIT(CImageTile32, CImageTile8)
KELM_FLOATING_BLIT(CImageTile16, CImageTile8)
KELM_FLOATING_BLIT(CImageTile1, CImageTile8)
#undef KELM_FLOATING_BLIT

}  // namespace kelm
