// Plain-to-tiled blits: a rectangle of a plain 8- or 32-bit image (a brush dab, a working
// buffer) blended into a tiled image straight into its tile memory, tile by tile, without row
// caches. Every destination tile the clipped rectangle touches is made (or counted) even where
// the source is clear. The record's x and y receive the destination position of each row; the
// parallel form blends with per-job copies of the record and leaves the caller's untouched.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "kelm/base/run.h"
#include "kelm/base/run_claim.h"
#include "kelm/image/clip.h"
#include "kelm/pixel/blt_rect_tiled.h"

namespace kelm {

// Jobs of BltRectP2T_MT, one per destination tile; the source type comes first.
template <class S, class D>
struct CBltRectP2TThread {
  using SP = TImagePixel<S>;
  using DP = TImagePixel<D>;
  struct Param {
    CBltInfo<DP> info;               // the job's own record
    TClipBltInfo clip;               // the source rectangle clipped to this tile
    int tileX = 0, tileY = 0;        // the tile's origin in destination pixels
    const S* src = nullptr;
    typename D::TileType* tile = nullptr;
    NRECT rect;                      // what to write, in tile coordinates 0..127
  };
  using ParamOnce = NRunOnceGroup<Param>;

  static void Execute(Param* p) {
    if (p->rect.width <= 0 || p->rect.height <= 0) return;
    const auto fn = GetBltFunc(&p->info, static_cast<const SP*>(nullptr));
    Rows(&p->info, fn, *p->src, p->clip.sx, p->clip.sy, p->tile, p->tileX, p->tileY, p->rect);
  }
  static void Func(void* job) {
    int slot = 0, batch = 0, code = 0;
    Execute(static_cast<Param*>(GetParallelFuncParam(job, slot, batch, code)));
  }
  static void FuncOnce(void* job) { NRunOnceFunc<CBltRectP2TThread>(job); }

  // Source rows from (sx, sy) on, one per tile row of rect.
  template <class Fn>
  static void Rows(CBltInfo<DP>* rec, Fn fn, const S& src, int sx, int sy,
                   typename D::TileType* tile, int tileX, int tileY, const NRECT& rect) {
    for (int k = 0; k < rect.height; ++k) {
      const int j = rect.y + k;
      rec->x = tileX + rect.x;
      rec->y = tileY + j;
      Blt(rec, fn, src.PixelAddress(sx, sy + k), 0, blt_tiled_detail::TileRow(tile, j), rect.x,
          rect.width);
    }
  }
};

namespace blt_p2t_detail {

// Walks the destination tiles of the clipped rectangle on the calling thread, making or counting
// each, and hands fn(tile, tx, ty, part, tile clip) every tile that has something to blit.
// False when clipping leaves nothing.
template <class D, class S, class Fn>
bool ForEachTile(D& dst, int dx, int dy, const S& src, int sx, int sy, int w, int h, Fn&& fn) {
  constexpr int N = blt_tiled_detail::kTile;
  TClipBltInfo clip;
  SetClipBltInfo(&clip, sx, sy, w, h, dx, dy);
  const TClipSize ss{src.Width(), src.Height()};
  const TClipSize ds{dst.Width(), dst.Height()};
  if (!ClipBltInfo(&ss, &ds, &clip)) return false;
  const NRECT r(clip.dx, clip.dy, clip.width, clip.height);
  const blt_tiled_detail::CellRange cells(r);
  const TClipSize tileSize{N, N};
  for (int64_t ty = cells.r0; ty < cells.r1; ++ty) {
    for (int64_t tx = cells.c0; tx < cells.c1; ++tx) {
      const NRECT part = blt_tiled_detail::CellPart(tx, ty, r);
      auto* tile = dst.TileAlloc(int(tx), int(ty));
      if (tile == nullptr) continue;
      TClipBltInfo local;
      SetClipBltInfo(&local, sx, sy, w, h, int(dx - tx * N), int(dy - ty * N));
      if (!ClipBltInfo(&ss, &tileSize, &local) || part.width <= 0 || part.height <= 0) continue;
      fn(tile, int(tx), int(ty), part, local);
    }
  }
  return true;
}

}  // namespace blt_p2t_detail

// Blends the source rectangle (sx, sy, w, h) onto (dx, dy) of the tiled image, tile by tile on
// the calling thread. False when nothing of the rectangle lies inside both images.
template <class D, class S>
bool BltRectP2T(CBltInfo<TImagePixel<D>>* info, D& dst, int dx, int dy, const S& src, int sx,
                int sy, int w, int h) {
  static_assert(kIsTiledImage<D> && !kIsTiledImage<S>, "plain source, tiled destination");
  using SP = TImagePixel<S>;
  using Job = CBltRectP2TThread<S, D>;
  if (info == nullptr) return false;
  const auto fn = GetBltFunc(info, static_cast<const SP*>(nullptr));
  return blt_p2t_detail::ForEachTile(
      dst, dx, dy, src, sx, sy, w, h,
      [&](auto* tile, int tx, int ty, const NRECT& part, const TClipBltInfo& local) {
        constexpr int N = blt_tiled_detail::kTile;
        Job::Rows(info, fn, src, local.sx, local.sy, tile, tx * N, ty * N, part);
      });
}

// Requested heights below this run serially.
inline constexpr int kBltRectP2TSerialHeight = 128;
// One thread per this many tile jobs, at least one, at most the thread limit.
inline constexpr int kBltRectP2TJobsPerThread = 16;

// As BltRectP2T, one job per destination tile on min(thread limit, max(1, jobs / 16)) threads,
// each thread claiming the next tile until none is left;
// every tile is made or counted on the calling thread before the jobs start. Heights below 128
// and 1-bit destinations run serially.
template <class D, class S>
bool BltRectP2T_MT(CBltInfo<TImagePixel<D>>* info, D& dst, int dx, int dy, const S& src, int sx,
                   int sy, int w, int h) {
  static_assert(kIsTiledImage<D> && !kIsTiledImage<S>, "plain source, tiled destination");
  using Job = CBltRectP2TThread<S, D>;
  if (info == nullptr) return false;
  if (h < kBltRectP2TSerialHeight || std::is_same_v<TImagePixel<D>, TBpp1>) {
    return BltRectP2T(info, dst, dx, dy, src, sx, sy, w, h);
  }
  std::vector<typename Job::Param> jobs;
  const bool any = blt_p2t_detail::ForEachTile(
      dst, dx, dy, src, sx, sy, w, h,
      [&](auto* tile, int tx, int ty, const NRECT& part, const TClipBltInfo& local) {
        constexpr int N = blt_tiled_detail::kTile;
        jobs.push_back({*info, local, tx * N, ty * N, &src, tile, part});
      });
  if (!any) return false;
  if (jobs.empty()) return true;
  const int threads = int(std::clamp<int64_t>(int64_t(jobs.size() / kBltRectP2TJobsPerThread), 1,
                                              std::max(1, NMaxThread())));
  // The tiles are claimed one at a time rather than dealt out in fixed groups: a thread that
  // starts late or is held up takes fewer tiles instead of making the others wait for its group.
  NRunClaimed(int64_t(jobs.size()), threads, nullptr,
              [&](int64_t i, int) { Job::Execute(&jobs[size_t(i)]); });
  return true;
}

#define KELM_BLT_RECT_P2T_PAIRS(X)                                                         \
  X(CImageTile8, CImage8) X(CImageTile8, CImage32) X(CImageTile16, CImage8)                \
  X(CImageTile16, CImage32) X(CImageTile64, CImage8) X(CImageTile64, CImage32)             \
  X(CImageTile1, CImage8) X(CImageTile1, CImage32) X(CImageTile32, CImage32)               \
  X(CImageTile32, CImage8)

#define KELM_BLT_RECT_P2T_EXTERN(D, S)                                                       \
  extern template bool BltRectP2T<D, S>(CBltInfo<TImagePixel<D>>*, D&, int, int, const S&, int, \
                                        int, int, int);                                      \
  extern template bool BltRectP2T_MT<D, S>(CBltInfo<TImagePixel<D>>*, D&, int, int, const S&,   \
                                           int, int, int, int);
KELM_BLT_RECT_P2T_PAIRS(KELM_BLT_RECT_P2T_EXTERN)
#undef KELM_BLT_RECT_P2T_EXTERN

}  // namespace kelm
