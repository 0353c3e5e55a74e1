// Tile-direct blits of the floating selection (see view_floating_blit.h). Every row of a
// destination cell is worked where it lies: over a tile in place, over a flat cell in a scratch
// row that becomes the cell's tile only when the cached form's store would make one. Source runs
// come straight from the source tiles, or from a row of a flat cell's colour.
#include "dizov/view/view_floating_blit.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "kelm/base/run.h"
#include "kelm/base/run_claim.h"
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
#include "kelm/pixel/mipmap_boost.h"

namespace kelm {

namespace floating_blit_detail {

// What a run of a destination row needs: nothing (the kernel leaves it alone), the kernel, a
// plain copy of the source pixels, or zeros.
enum TRunMode { RUN_KEEP, RUN_KERNEL, RUN_COPY, RUN_CLEAR };

// Runs of whole pixels of a byte or more can be copied or cleared as bytes.
template <class SP, class DP>
inline constexpr bool kBytePixels = !std::is_same_v<DP, TBpp1>;

// What the kernel the type selects for the pair does under a source cell flat in v: the keep
// kernels leave the destination alone at full coverage and the cut kernels at none, or leaves it
// alone with 0; the keep kernels at no coverage and the cut kernels at full coverage clear
// 32-, 16- and 8-bit pixels (64-bit ones keep the colour under alpha 0, 1-bit ones are worked).
// Only the kernels the lift and the restore use are listed; anything else is worked.
template <class SP, class DP>
TRunMode FlatMode(TBltType type, SP v) {
  if constexpr (std::is_same_v<SP, TBpp8>) {
    constexpr bool kAlpha = std::is_same_v<DP, TBpp32> || std::is_same_v<DP, TBpp64>;
    constexpr bool kValue =
        std::is_same_v<DP, TBpp8> || std::is_same_v<DP, TBpp16> || std::is_same_v<DP, TBpp1>;
    constexpr bool kClears = std::is_same_v<DP, TBpp32> || std::is_same_v<DP, TBpp16> ||
                             std::is_same_v<DP, TBpp8>;
    if ((kAlpha && type == BLT_SUB_ALPHA_I) || (kValue && type == BLT_SUB_I)) {
      if (v.v == 255) return RUN_KEEP;
      return kClears && v.v == 0 ? RUN_CLEAR : RUN_KERNEL;
    }
    if ((kAlpha && type == BLT_SUB_ALPHA) || (kValue && type == BLT_SUB)) {
      if (v.v == 0) return RUN_KEEP;
      return kClears && v.v == 255 ? RUN_CLEAR : RUN_KERNEL;
    }
  }
  if constexpr (std::is_same_v<SP, DP>) {
    if (type == BLT_OR && tile_detail::Value(v) == 0) return RUN_KEEP;
  }
  return RUN_KERNEL;
}

// Whether the kernel under a source uniform in v leaves every pixel it works at alpha 0 (value 0
// for 8- and 16-bit pixels): the clears, and full coverage taken from 64-bit alphas, which keep
// their colour.
template <class SP, class DP>
bool Zeroes(TBltType type, SP v) {
  if (FlatMode<SP, DP>(type, v) == RUN_CLEAR) return true;
  if constexpr (std::is_same_v<SP, TBpp8> && std::is_same_v<DP, TBpp64>) {
    return (type == BLT_SUB_ALPHA && v.v == 255) || (type == BLT_SUB_ALPHA_I && v.v == 0);
  }
  return false;
}

// Images with pyramids whose level 1 the blit can update as it goes.
template <class D>
inline constexpr bool kHasLevels = !std::is_same_v<D, CImageTile1>;

// Whether every one of n bytes is v.
inline bool Uniform(const uint8_t* p, int n, uint8_t v) {
  const uint64_t pattern = 0x0101010101010101ull * v;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    if (w != pattern) return false;
  }
  for (; i < n; ++i)
    if (p[i] != v) return false;
  return true;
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
    D* twin = nullptr;
    std::vector<char>* known = nullptr;  // CMipmapBoostKnownCells states per cell
    D* level1 = nullptr;                 // with it, cellRow starts a pair of cell rows
    const void* twinKeep = nullptr;      // the keep's CBand<D, CImageTile8>::Param, on the twin
    int cBegin = 0;                      // the columns of cells worked (with the blit's own)
    int cEnd = INT_MAX;
    int group = -1;                      // with level1: the one 2 x 2 group worked, or all (-1)
    bool move = false;  // a copy that may take the source's tiles (src is the caller's, writable)
  };

  // A part of a destination cell row and where its source pixels come from.
  struct Run {
    int dx = 0;  // first destination pixel, in the cell
    int count = 0;
    const SP* src = nullptr;  // the source row (a tile row or a flat colour row)
    int sx = 0;               // first source pixel in that row
    TRunMode mode = RUN_KERNEL;
    bool zeroes = false;  // every pixel of the run comes out of alpha 0 (see Zeroes)
  };

  static void Work(const Param& p) {
    D& dst = *p.dst;
    const S& src = *p.src;
    const TClipBltInfo& clip = p.clip;
    CBltInfo<DP> info;
    info.type = p.type;
    SetDefaultFillColor(info.color);
    const auto fn = GetBltFunc(&info, static_cast<const SP*>(nullptr));
    constexpr bool kSame = std::is_same_v<SP, DP> && kBytePixels<SP, DP>;
    constexpr size_t kRowBytes = size_t(D::kRowBytes);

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

    const int xEnd = clip.dx + clip.width;
    const int cFirst = clip.dx / N, cLast = (xEnd - 1) / N;
    // Cell (c, r) of the destination.
    auto cell = [&](const int r, const int c) {
      const int y0 = std::max(clip.dy, r * N), y1 = std::min(clip.dy + clip.height, r * N + N);
      const int cx0 = std::max(clip.dx, c * N), cx1 = std::min(xEnd, c * N + N);
      // A flat cell's own row, and whether storing it unchanged would be skipped.
      const DP flat = dst.Color(c, r);
      tile_detail::FillRow(reinterpret_cast<uint8_t*>(scratchWords), D::kRowBytes, flat);
      const bool flatZero = tile_detail::IsZeroRow(reinterpret_cast<uint8_t*>(scratchWords),
                                                   D::kRowBytes);
      const bool flatSkips = flat == dst.ClearColor() && flatZero;
      // A cell flat in 0 stays 0 in every row not reached yet, so or copies onto it. A tile made
      // here for a cell the blit spans across is made unfilled: rows the blit does not write
      // whole get the flat colour before they are worked or when the cell is done.
      const bool wasFlat = dst.Tile(c, r) == nullptr;
      const TRunMode tileMode =
          kSame && (p.type == BLT_COPY || (p.type == BLT_OR && wasFlat && flatZero)) ? RUN_COPY
                                                                                    : RUN_KERNEL;
      const bool spans = wasFlat && cx0 == c * N && cx1 == c * N + N;
      bool unfilled = false;  // the cell's tile was made here without the flat colour
      bool written[N] = {};   // rows of such a tile that hold their pixels
      auto fillRow = [&](typename D::TileType* t, int ty) {
        tile_detail::FillRow(reinterpret_cast<uint8_t*>(TileRowOf(t, ty)), kRowBytes, flat);
        written[ty] = true;
      };
      // Rows written into a tile that was there already, counted when the cell is done.
      uint64_t counted = 0;
      // Whether every pixel of the cell, all inside dst, is written to alpha 0.
      bool zero = p.known != nullptr && cx0 == c * N && cx1 == c * N + N && y0 == r * N &&
                  y1 == r * N + N && (c + 1) * N <= dst.Width() && (r + 1) * N <= dst.Height();
      auto noteZero = [&] {
        if (p.known != nullptr) {
          (*p.known)[size_t(dst.CellIndex(c, r))] = zero ? CMipmapBoostKnownCells::kZero : 0;
        }
      };
      bool cleared = false;
      if (WholeCell(p, c, r, flat, flatSkips, tileMode, counted, cleared)) {
        zero = zero && cleared;
        noteZero();
        AddCount(dst, c, r, counted);
        if (p.twin != nullptr) p.twin->CopyTile(c, r, dst);
        return;
      }
      for (int y = y0; y < y1; ++y) {
        const int ys = y - clip.dy + clip.sy;
        if (p.skippable && (*p.lineColored)[size_t(ys / N)] == 0) {
          zero = false;
          continue;
        }
        Run runs[2];
        int n = 0;
        bool keeps = true, whole = true;  // whole: the runs write every pixel they cover
        for (int x = cx0, xs = cx0 - clip.dx + clip.sx; x < cx1;) {
          const int count = std::min(cx1 - x, N - xs % N);
          Run& run = runs[n++];
          run.dx = x - c * N;
          run.count = count;
          run.sx = xs % N;
          if (const auto* st = src.Tile(xs / N, ys / N)) {
            run.src = TileRowOf(st, ys % N);
            run.mode = tileMode;
            // Coverage rows are mostly full or empty inside a tile too: worked as flat.
            if constexpr (std::is_same_v<SP, TBpp8>) {
              const uint8_t v = run.src[run.sx].v;
              if ((v == 0 || v == 255) && fn != nullptr &&
                  Uniform(reinterpret_cast<const uint8_t*>(run.src + run.sx), count, v)) {
                run.mode = FlatMode<SP, DP>(p.type, run.src[run.sx]);
                run.zeroes = Zeroes<SP, DP>(p.type, run.src[run.sx]);
              }
            }
          } else {
            const SP v = src.Color(xs / N, ys / N);
            run.mode = fn == nullptr ? RUN_KEEP : FlatMode<SP, DP>(p.type, v);
            run.zeroes = fn != nullptr && Zeroes<SP, DP>(p.type, v);
            if (run.mode == RUN_KERNEL) run.src = flatSource(n - 1, v);
          }
          zero = zero && run.zeroes;
          keeps = keeps && run.mode == RUN_KEEP;
          whole = whole && (run.mode == RUN_COPY || run.mode == RUN_CLEAR);
          x += count;
          xs += count;
        }
        auto apply = [&](DP* row) {
          for (int k = 0; k < n; ++k) {
            const Run& run = runs[k];
            switch (run.mode) {
              case RUN_KEEP: break;
              case RUN_COPY:
                if constexpr (kSame) {
                  std::memcpy(static_cast<void*>(row + run.dx), run.src + run.sx,
                              size_t(run.count) * sizeof(DP));
                }
                break;
              case RUN_CLEAR:
                if constexpr (kBytePixels<SP, DP>) {
                  std::memset(static_cast<void*>(row + run.dx), 0, size_t(run.count) * sizeof(DP));
                }
                break;
              case RUN_KERNEL:
                info.x = c * N + run.dx;
                info.y = y;
                Blt(&info, fn, run.src, run.sx, row, run.dx, run.count);
                break;
            }
          }
        };
        if (auto* t = dst.Tile(c, r)) {
          if (unfilled && !written[y % N] && !whole) fillRow(t, y % N);
          if (!keeps) apply(TileRowOf(t, y % N));
          written[y % N] = true;
          ++counted;  // as storing the row back counts it
          continue;
        }
        if (keeps) {
          if (!flatSkips) dst.TileAlloc(c, r);  // a tile of the flat colour
          continue;
        }
        tile_detail::FillRow(reinterpret_cast<uint8_t*>(scratchWords), D::kRowBytes, flat);
        apply(scratch);
        if (flatSkips &&
            tile_detail::IsZeroRow(reinterpret_cast<const uint8_t*>(scratchWords), D::kRowBytes)) {
          continue;
        }
        auto* made = spans ? dst.TileAllocForOverwrite(c, r) : dst.TileAlloc(c, r);
        if (made == nullptr) continue;
        unfilled = spans;
        std::memcpy(TileRowOf(made, y % N), scratch, kRowBytes);
        written[y % N] = true;
      }
      if (unfilled) {
        auto* t = dst.Tile(c, r);
        for (int ty = 0; ty < N; ++ty)
          if (!written[ty]) fillRow(t, ty);
      }
      noteZero();
      AddCount(dst, c, r, counted);
      if (p.twin != nullptr) p.twin->CopyTile(c, r, dst);
    };
    // The cells of a row that the blit does not reach.
    auto untouched = [&](int r) {
      if (p.twin == nullptr) return;
      for (int c = 0; c < dst.Columns(); ++c)
        if (c < cFirst || c > cLast) p.twin->CopyTile(c, r, dst);
    };
    if constexpr (kHasLevels<D>) {
      if (p.level1 != nullptr) {
        // Each 2 x 2 group of cells, then its quarters of level 1 while they are in the cache,
        // in the order a level update takes them (a level tile is this job's alone).
        const int r0 = std::max(p.cellRow, clip.dy / N);
        const int r1 = std::min(p.cellRow + 1, (clip.dy + clip.height - 1) / N);
        const int gFirst = p.group >= 0 ? p.group : cFirst / 2;
        const int gLast = p.group >= 0 ? p.group : cLast / 2;
        for (int g = gFirst; g <= gLast; ++g) {
          const int c0 = std::max(2 * g, cFirst), c1 = std::min(2 * g + 1, cLast);
          for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) cell(r, c);
          if (p.twinKeep != nullptr) KeepTwin(p.twinKeep, r0, r1, c0, c1);
          CMipmapBoost::Update(p.level1, p.twin != nullptr ? p.twin : &dst,
                               NRECT(c0, r0, c1 - c0 + 1, r1 - r0 + 1));
          for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
              (*p.known)[size_t(dst.CellIndex(c, r))] = CMipmapBoostKnownCells::kDone;
            }
        }
        if (gFirst == cFirst / 2) {
          for (int r = r0; r <= r1; ++r) untouched(r);
        }
        return;
      }
    }
    for (int c = std::max(cFirst, p.cBegin); c <= std::min(cLast, p.cEnd); ++c) cell(p.cellRow, c);
    untouched(p.cellRow);
  }

  // The keep's blit over twin cells [c0, c1] x [r0, r1], those it reaches.
  static void KeepTwin(const void* keepParam, int r0, int r1, int c0, int c1) {
    if constexpr (kHasLevels<D>) {
      using Keep = CBand<D, CImageTile8>;
      typename Keep::Param k = *static_cast<const typename Keep::Param*>(keepParam);
      const int kFirst = k.clip.dy / N, kLast = (k.clip.dy + k.clip.height - 1) / N;
      k.cBegin = c0;
      k.cEnd = c1;
      for (int r = std::max(r0, kFirst); r <= std::min(r1, kLast); ++r) {
        k.cellRow = r;
        Keep::Work(k);
      }
    }
  }

  static void AddCount(D& dst, int c, int r, uint64_t rows) {
    if (rows != 0 && !dst.NoCount()) dst.Counter(dst.CellIndex(c, r)).count += rows;
  }

  // The copy of whole source cell (sc, sr), a tile, onto cell (c, r) done by exchanging the
  // tiles: what the copy leaves (the same bytes, flat colour and count) at no pixel copied. The
  // exchange carries the flat colours with the tiles, so it is done only where the two cells'
  // colours agree; false, changing nothing, elsewhere.
  static bool MoveCell(const Param& p, int c, int r, int sc, int sr, bool flatSkips, uint64_t& counted) {
    if constexpr (std::is_same_v<D, S>) {
      D& dst = *p.dst;
      S& src = const_cast<S&>(*p.src);
      const auto* st = src.Tile(sc, sr);
      const bool flatDst = dst.Tile(c, r) == nullptr;
      // Rows stored as all zero over a clear cell are skipped until the first that is not; a
      // tile of nothing but such rows leaves the cell as it is.
      int first = 0;
      if (flatDst && flatSkips) {
        while (first < N &&
               tile_detail::IsZeroRow(reinterpret_cast<const uint8_t*>(TileRowOf(st, first)),
                                      size_t(D::kRowBytes))) {
          ++first;
        }
        if (first == N) return true;
      }
      if (!(dst.Color(c, r) == src.Color(sc, sr))) return false;
      if (!dst.SwapTile(c, r, src, sc, sr)) return false;
      // The exchange counted one change; the copy counts one per row it writes.
      counted += uint64_t(N - first - 1);
      return true;
    } else {
      (void)p, (void)c, (void)r, (void)sc, (void)sr, (void)flatSkips, (void)counted;
      return false;
    }
  }

  // A destination cell that the blit covers whole from one source cell (the placement is a
  // whole number of cells), where every row takes the same form: copied from a source tile,
  // cleared or kept under a flat source. Worked as one block; false when the cell is not such.
  // cleared: the block was cleared.
  static bool WholeCell(const Param& p, int c, int r, DP flat, bool flatSkips, TRunMode tileMode,
                        uint64_t& counted, bool& cleared) {
    D& dst = *p.dst;
    const S& src = *p.src;
    const TClipBltInfo& clip = p.clip;
    constexpr size_t kBytes = size_t(N) * D::kRowBytes;
    if ((clip.dx - clip.sx) % N != 0 || (clip.dy - clip.sy) % N != 0) return false;
    if (clip.dx > c * N || clip.dx + clip.width < c * N + N) return false;
    if (clip.dy > r * N || clip.dy + clip.height < r * N + N) return false;
    const int sc = c - (clip.dx - clip.sx) / N, sr = r - (clip.dy - clip.sy) / N;
    const auto* st = src.Tile(sc, sr);
    TRunMode mode = tileMode;
    if (st == nullptr) {
      CBltInfo<DP> info;
      info.type = p.type;
      const bool any = GetBltFunc(&info, static_cast<const SP*>(nullptr)) != nullptr;
      mode = any ? FlatMode<SP, DP>(p.type, src.Color(sc, sr)) : RUN_KEEP;
    }
    // A move takes whole source tiles at any depth (a copy of a whole cell is its bytes).
    if (p.move && st != nullptr) mode = RUN_COPY;
    if (mode == RUN_KERNEL) return false;
    // A source line without anything skips the whole row of cells (a tile is something).
    if (p.skippable && (*p.lineColored)[size_t(sr)] == 0) return true;
    if (p.move && st != nullptr) {
      if (MoveCell(p, c, r, sc, sr, flatSkips, counted)) return true;
      // Cells whose tiles cannot move are copied as the blit copies them.
      if (tileMode != RUN_COPY) return false;
    }
    cleared = mode == RUN_CLEAR;
    if (auto* t = dst.Tile(c, r)) {
      uint8_t* block = reinterpret_cast<uint8_t*>(TileRowOf(t, 0));
      if (mode == RUN_COPY) std::memcpy(block, TileRowOf(st, 0), kBytes);
      if (mode == RUN_CLEAR) std::memset(block, 0, kBytes);
      counted += N;
      return true;
    }
    if (mode == RUN_KEEP) {
      if (!flatSkips && dst.TileAlloc(c, r) != nullptr) counted += N - 1;
      return true;
    }
    // Rows stored as all zero over a clear cell are skipped until the first that is not.
    int first = 0;
    if (flatSkips) {
      if (mode == RUN_CLEAR) return true;
      while (first < N &&
             tile_detail::IsZeroRow(reinterpret_cast<const uint8_t*>(TileRowOf(st, first)),
                                    size_t(D::kRowBytes))) {
        ++first;
      }
      if (first == N) return true;
    }
    auto* made = dst.TileAllocForOverwrite(c, r);
    if (made == nullptr) return true;
    uint8_t* block = reinterpret_cast<uint8_t*>(TileRowOf(made, 0));
    const size_t head = size_t(first) * D::kRowBytes;
    tile_detail::FillRow(block, head, flat);
    if (mode == RUN_COPY) {
      std::memcpy(block + head, reinterpret_cast<const uint8_t*>(TileRowOf(st, first)), kBytes - head);
    } else {
      std::memset(block + head, 0, kBytes - head);
    }
    counted += uint64_t(N - first - 1);
    return true;
  }
};

// The record of a blit's bands (all but the row and the twin's parts), with whether each source
// line holds anything where the kernel may skip empty ones; lines must outlive the record.
template <class D, class S>
void MakeBand(D& dst, const S& src, const TClipBltInfo& clip, TBltType type, std::vector<char>* lines,
              typename CBand<D, S>::Param* band) {
  constexpr int N = D::kTileSize;
  CBltInfo<typename D::PixelType> info;
  info.type = type;
  const bool skippable = SkipsEmptySource<typename S::PixelType, typename D::PixelType>(&info);
  // Whether a source line holds anything depends only on its row of cells.
  if (skippable) {
    lines->assign(size_t(src.Rows()), 0);
    for (int r = clip.sy / N; r <= (clip.sy + clip.height - 1) / N; ++r) {
      (*lines)[size_t(r)] = src.IsLineColored(clip.sx, std::max(r * N, clip.sy), clip.width);
    }
  }
  *band = {};
  band->dst = &dst;
  band->src = &src;
  band->clip = clip;
  band->type = type;
  band->skippable = skippable;
  band->lineColored = lines;
}

// Cell rows [r0, r1) of src copied into twin, when there is one.
template <class Img>
void CopyRows(Img* twin, const Img& src, int r0, int r1) {
  if (twin == nullptr) return;
  for (int r = r0; r < r1; ++r)
    for (int c = 0; c < src.Columns(); ++c) twin->CopyTile(c, r, src);
}

}  // namespace floating_blit_detail

namespace floating_blit_detail {

// FloatingBlit, and with move FloatingMove (src is then writable and type BLT_COPY).
template <class D, class S>
bool Blit(D& dst, int x, int y, const S& src, TBltType type, D* twin, std::vector<char>* known, D* level1,
          const CFloatingTwinKeep* twinKeep, bool move) {
  using Band = floating_blit_detail::CBand<D, S>;
  using DP = typename D::PixelType;
  using floating_blit_detail::CopyRows;
  constexpr int N = D::kTileSize;
  if (known != nullptr) known->assign(size_t(std::max(dst.Count(), 0)), 0);
  if (known == nullptr || !floating_blit_detail::kHasLevels<D>) level1 = nullptr;
  if (static_cast<const void*>(&dst) == static_cast<const void*>(&src)) {
    // One image read and written: the cached form orders its rows for that.
    CBltInfo<DP> info;
    info.type = type;
    SetDefaultFillColor(info.color);
    BltRect(&info, dst, x, y, const_cast<S&>(src), 0, 0, src.Width(), src.Height());
    CopyRows(twin, dst, 0, dst.Rows());
    return false;
  }
  TClipBltInfo clip;
  SetClipBltInfo(&clip, 0, 0, src.Width(), src.Height(), x, y);
  const TClipSize ss{src.Width(), src.Height()};
  const TClipSize ds{dst.Width(), dst.Height()};
  if (!ClipBltInfo(&ss, &ds, &clip) || clip.width <= 0 || clip.height <= 0) {
    CopyRows(twin, dst, 0, dst.Rows());
    return false;
  }
  // A pyramid over the twin is updated as the twin is made only when the blit reaches every
  // cell: the cells it does not reach would come later, out of the update's order.
  if (twin != nullptr && (clip.dx / N != 0 || (clip.dx + clip.width - 1) / N != dst.Columns() - 1 ||
                          clip.dy / N != 0 || (clip.dy + clip.height - 1) / N != dst.Rows() - 1)) {
    level1 = nullptr;
  }

  typename Band::Param band;
  std::vector<char> lineColored;
  floating_blit_detail::MakeBand(dst, src, clip, type, &lineColored, &band);
  band.twin = twin;
  band.known = known;
  band.level1 = level1;
  band.move = move;
  // The keep over the twin, worked group by group with level 1; nothing when it reaches no cell.
  using KeepBand = floating_blit_detail::CBand<D, CImageTile8>;
  typename KeepBand::Param keep;
  std::vector<char> keepLines;
  if constexpr (floating_blit_detail::kHasLevels<D>) {
    if (level1 != nullptr && twin != nullptr && twinKeep != nullptr && twinKeep->src != nullptr) {
      TClipBltInfo kc;
      SetClipBltInfo(&kc, 0, 0, twinKeep->src->Width(), twinKeep->src->Height(), twinKeep->x, twinKeep->y);
      const TClipSize ks{twinKeep->src->Width(), twinKeep->src->Height()};
      const TClipSize ts{twin->Width(), twin->Height()};
      if (static_cast<const void*>(twin) != static_cast<const void*>(twinKeep->src) &&
          ClipBltInfo(&ks, &ts, &kc) && kc.width > 0 && kc.height > 0) {
        floating_blit_detail::MakeBand(*twin, *twinKeep->src, kc, twinKeep->type, &keepLines, &keep);
        band.twinKeep = &keep;
      }
    }
  }
  const int rFirst = clip.dy / N, rLast = (clip.dy + clip.height - 1) / N;
  // Items claimed one at a time by the runner's threads: a row of cells, or with level 1 a 2 x 2
  // group of cells that makes one level tile. Rows or pairs of rows dealt out whole left threads
  // idle behind the last batch (a floating rectangle of 24 cell rows is 12 pairs for 8 threads).
  const int step = level1 != nullptr ? 2 : 1;
  const int rStart = level1 != nullptr ? rFirst / 2 * 2 : rFirst;
  const int64_t lines = (rLast - rStart) / step + 1;
  const int gFirst = clip.dx / N / 2, gLast = (clip.dx + clip.width - 1) / N / 2;
  const int64_t groups = level1 != nullptr ? gLast - gFirst + 1 : 1;
  NRunClaimed(lines * groups, 0, nullptr, [&](int64_t item, int) {
    typename Band::Param one = band;
    one.cellRow = rStart + int(item / groups) * step;
    if (level1 != nullptr) one.group = gFirst + int(item % groups);
    Band::Work(one);
  });
  CopyRows(twin, dst, 0, clip.dy / N);
  CopyRows(twin, dst, (clip.dy + clip.height - 1) / N + 1, dst.Rows());
  return level1 != nullptr;
}

}  // namespace floating_blit_detail

template <class D, class S>
bool FloatingBlit(D& dst, int x, int y, const S& src, TBltType type, D* twin,
                  std::vector<char>* known, D* level1, const CFloatingTwinKeep* twinKeep) {
  return floating_blit_detail::Blit(dst, x, y, src, type, twin, known, level1, twinKeep, false);
}

template <class D>
bool FloatingMove(D& dst, int x, int y, D& src, std::vector<char>* known, D* level1) {
  // One image read and written has nothing to move.
  const bool move = &dst != &src;
  return floating_blit_detail::Blit(dst, x, y, src, BLT_COPY, static_cast<D*>(nullptr), known, level1,
                                    nullptr, move);
}

#define KELM_FLOATING_BLIT(D, S)                                                                  \
  template bool FloatingBlit<D, S>(D&, int, int, const S&, TBltType, D*, std::vector<char>*, D*, \
                                   const CFloatingTwinKeep*);
#define KELM_FLOATING_MOVE(D) template bool FloatingMove<D>(D&, int, int, D&, std::vector<char>*, D*);
KELM_FLOATING_MOVE(CImageTile64)
KELM_FLOATING_MOVE(CImageTile32)
KELM_FLOATING_MOVE(CImageTile16)
KELM_FLOATING_MOVE(CImageTile8)
KELM_FLOATING_MOVE(CImageTile1)
#undef KELM_FLOATING_MOVE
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
