// The tile-aligned blit of blt_rect_tiled.h on several threads: one job per destination tile.
// The calling thread does all bookkeeping before any job runs (tile allocation, change counters,
// and the folding of a flat source cell over a tile-less destination cell into a new flat
// colour), so jobs only write the pixels of their own tile and no tile is made on a worker.
// Each job blits with its own copy of the record; the caller's record is left as it was.
//
// Source and destination must be different images, and nothing else may write either during
// the call.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kelm/base/run.h"
#include "kelm/pixel/blt_rect_tiled.h"

namespace kelm {

// Work to do on a destination tile right after a job has blitted it, on the same thread while
// its pixels are still in that thread's cache: fn(ctx, column, row, tile). Calls for different
// tiles may run at the same time on different threads; nothing else runs between a tile's blit
// and its call.
template <class Tile>
struct CBltTileHook {
  void (*fn)(void* ctx, int c, int r, const Tile* tile) = nullptr;
  void* ctx = nullptr;
};

// Jobs of BltRectTiledMT; the source type comes first.
template <class S, class D>
struct CBltRectTiledThread {
  using SP = TImagePixel<S>;
  using DP = TImagePixel<D>;
  struct Param {
    const CBltInfo<DP>* info = nullptr;        // read only, copied by the job
    const typename S::TileType* srcTile = nullptr;  // null: the cell is flat
    SP srcColor{};                             // flat colour of the source cell
    typename D::TileType* dstTile = nullptr;   // never null
    NRECT tileRect;                            // the source cell's square
    NRECT localRect;                           // what to blit, in cell coordinates 0..127
    const CBltTileHook<typename D::TileType>* after = nullptr;  // null: none
    int dstColumn = 0, dstRow = 0;             // the destination cell
  };
  using ParamOnce = NRunOnceGroup<Param>;

  static void Execute(Param* p) {
    CBltInfo<DP> rec = *p->info;  // kernels read x and y, which every row rewrites
    const auto fn = GetBltFunc(&rec, static_cast<const SP*>(nullptr));
    blt_tiled_detail::BlitCell(&rec, fn, p->srcTile, p->srcColor, p->dstTile, p->tileRect.x,
                               p->tileRect.y, p->localRect);
    if (p->after != nullptr && p->after->fn != nullptr) {
      p->after->fn(p->after->ctx, p->dstColumn, p->dstRow, p->dstTile);
    }
  }
  static void Func(void* job) {
    int slot = 0, batch = 0, code = 0;
    Execute(static_cast<Param*>(GetParallelFuncParam(job, slot, batch, code)));
  }
  static void FuncOnce(void* job) { NRunOnceFunc<CBltRectTiledThread>(job); }
};

// Regions of this many cells or fewer run serially (BltRectTiled).
inline constexpr int64_t kBltRectTiledSerialCells = 15;
// One thread per this many jobs, at least one, at most the thread limit.
inline constexpr int kBltRectTiledJobsPerThread = 32;

// Threads for a run of n jobs.
inline int BltRectTiledThreads(size_t jobs) {
  const int64_t t = int64_t(jobs / kBltRectTiledJobsPerThread);
  return int(std::clamp<int64_t>(t, 1, std::max(1, NMaxThread())));
}

// As BltRectTiled, with the same results pixel for pixel. From 16 cells on, a flat source cell
// over a tile-less destination cell that it covers wholly is folded instead of blitted: the
// destination cell's flat colour becomes the kernel's result for one pixel (BlendTest), counted
// only when it changes, and no tile is made. There is no fold when the record has a texture or a
// falloff (their results depend on the position) or for pairs without a one-pixel test.
// `after`, when given, is called for each destination tile a job blits (not for folded or
// skipped cells, nor on the serial path under 16 cells).
template <class D, class S>
bool BltRectTiledMT(CBltInfo<TImagePixel<D>>* info, D& dst, int x, int y, const S& src,
                    const NRECT* rect, const CBltTileHook<typename D::TileType>* after = nullptr) {
  static_assert(kIsTiledImage<D> && kIsTiledImage<S>, "tile-aligned blits join tiled images");
  using namespace blt_tiled_detail;
  using SP = TImagePixel<S>;
  using DP = TImagePixel<D>;
  using Job = CBltRectTiledThread<S, D>;
  if (info == nullptr || rect == nullptr || !MTA_Aligned(x, y)) return false;
  const CellRange cells(*rect);
  if (cells.Count() <= kBltRectTiledSerialCells) return BltRectTiled(info, dst, x, y, src, rect);

  const bool skippable = SkipableOp(info->type);
  const bool foldable = info->texture == nullptr && info->falloff == nullptr;
  std::vector<typename Job::Param> jobs;
  for (int64_t ty = cells.r0; ty < cells.r1; ++ty) {
    for (int64_t tx = cells.c0; tx < cells.c1; ++tx) {
      const NRECT part = CellPart(tx, ty, *rect);
      if (part.width <= 0 || part.height <= 0) continue;
      const auto* st = src.Tile(int(tx), int(ty));
      const SP sc = src.Color(int(tx), int(ty));
      const bool whole = WholeCell(part);
      if (st == nullptr && tile_detail::Value(sc) == 0 && skippable && whole) continue;
      const int64_t dc = x / kTile + tx, dr = y / kTile + ty;
      if (dc < 0 || dr < 0 || dc > INT32_MAX || dr > INT32_MAX) continue;
      const int c = int(dc), r = int(dr);
      typename D::TileType* dt = nullptr;
      if (dst.Tile(c, r) != nullptr) {
        dt = dst.TileAlloc(c, r);  // counts the change
      } else {
        bool folded = false;
        if constexpr (blt_detail::kHasBlendTest<SP, DP>) {
          if (st == nullptr && whole && foldable) {
            folded = true;
            if (dst.CellIndex(c, r) >= 0) {
              const DP d = dst.Color(c, r);
              const DP v = BlendTest(info, &d, &sc);
              dst.SetTileColor(c, r, v);  // counts only a change
            }
          }
        }
        if (folded) continue;
        dt = dst.TileAlloc(c, r);
      }
      if (dt == nullptr) continue;
      jobs.push_back({info, st, sc, dt, NRECT(int(tx * kTile), int(ty * kTile), kTile, kTile),
                      part, after, c, r});
    }
  }
  if (jobs.empty()) return true;
  NRun_Once<Job>(jobs, BltRectTiledThreads(jobs.size()));
  return true;
}

#define KELM_BLT_RECT_MT_EXTERN(D, S)                                                      \
  extern template bool BltRectTiledMT<D, S>(CBltInfo<TImagePixel<D>>*, D&, int, int, const S&, \
                                            const NRECT*, const CBltTileHook<D::TileType>*);
KELM_BLT_RECT_TILED_PAIRS(KELM_BLT_RECT_MT_EXTERN)
#undef KELM_BLT_RECT_MT_EXTERN

}  // namespace kelm
