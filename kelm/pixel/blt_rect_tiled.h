// Tile-aligned blits between two tiled images, tile by tile, straight on tile memory: no row
// caches, no masks, `dirty` untouched. The destination position is a multiple of 128, so each
// source cell lands on exactly one destination cell. The record's x and y receive the source
// position of each row (tile origin plus the local offset), not the destination's.
//
// Multi-threaded form: blt_rect_mt.h.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "kelm/base/numeric.h"
#include "kelm/base/rect.h"
#include "kelm/pixel/blend_mode.h"
#include "kelm/pixel/blt_dispatch.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/blt_rect.h"

namespace kelm {

namespace blt_tiled_detail {

constexpr int kTile = 128;

template <class T>
inline auto* TileRow(T* t, int y) {
  using P = std::conditional_t<std::is_const_v<T>, const typename std::remove_cv_t<T>::Pixel,
                               typename T::Pixel>;
  using B = std::conditional_t<std::is_const_v<T>, const uint8_t, uint8_t>;
  return reinterpret_cast<P*>(reinterpret_cast<B*>(t->Pixels()) + ptrdiff_t{y} * t->BytesPerRow());
}

// The stand-in row of a cell without tile: 128 pixels, zero except part.x .. part.x + part.w - 1,
// which hold the colour. Storage for one row of any depth.
template <class P>
struct FlatRow {
  alignas(8) uint8_t bytes[kTile * sizeof(P)] = {};
  FlatRow(P colour, const NRECT& part) {
    if constexpr (std::is_same_v<P, TBpp1>) {
      if ((colour.v & 1) == 0) return;
      for (int i = part.x; i < part.x + part.width; ++i) bytes[i >> 3] |= uint8_t(1u << (i & 7));
    } else {
      P* p = reinterpret_cast<P*>(bytes);
      for (int i = part.x; i < part.x + part.width; ++i) p[i] = colour;
    }
  }
  const P* Row() const { return reinterpret_cast<const P*>(bytes); }
};

inline bool WholeCell(const NRECT& part) {
  return part.x == 0 && part.y == 0 && part.width == kTile && part.height == kTile;
}

// Whether a tile's rows follow one another without padding, so that its kTile rows read as one
// run of kTile * kTile pixels (1-bit rows: 16 bytes of 8 pixels each).
template <class T>
inline bool ContiguousTile(const T* t) {
  using P = typename T::Pixel;
  constexpr int kRowBytes = std::is_same_v<P, TBpp1> ? kTile / 8 : kTile * int(sizeof(P));
  return t->Width() == kTile && t->Height() == kTile && t->BytesPerRow() == kRowBytes;
}

// Whether the kernel's result for a pixel depends on nothing but the pixel pair and the record's
// constants: only the texture and the falloff read the run's position (x, y). Then a whole cell
// is one run of 16384 pixels, with the same bytes as 128 runs of 128.
template <class DP>
inline bool PositionFree(const CBltInfo<DP>* rec) {
  return rec->texture == nullptr && rec->falloff == nullptr;
}

// Rows part.y .. part.y + part.h - 1 of one cell: source row j (or the flat row) onto
// destination tile row j, pixels part.x .. part.x + part.w - 1. rec's x and y take the source
// position (origin + part.x, origin + j) before each row.
template <class ST, class DT, class Fn>
void BlitCellRows(CBltInfo<typename DT::Pixel>* rec, Fn fn, const ST* srcTile,
                  typename ST::Pixel srcColor, DT* dstTile, int originX, int originY,
                  const NRECT& part) {
  using SP = typename ST::Pixel;
  if (part.width <= 0 || part.height <= 0) return;
  if (srcTile != nullptr) {
    for (int j = part.y; j < part.y + part.height; ++j) {
      rec->x = originX + part.x;
      rec->y = originY + j;
      Blt(rec, fn, TileRow(srcTile, j), part.x, TileRow(dstTile, j), part.x, part.width);
    }
  } else {
    const FlatRow<SP> flat(srcColor, part);
    for (int j = part.y; j < part.y + part.height; ++j) {
      rec->x = originX + part.x;
      rec->y = originY + j;
      Blt(rec, fn, flat.Row(), part.x, TileRow(dstTile, j), part.x, part.width);
    }
  }
}

// BlitCellRows with the same bytes and the same final x and y in rec. A whole cell of a source
// tile under a position-free record runs as one kernel call over the tile instead of one per
// row.
template <class ST, class DT, class Fn>
void BlitCell(CBltInfo<typename DT::Pixel>* rec, Fn fn, const ST* srcTile,
              typename ST::Pixel srcColor, DT* dstTile, int originX, int originY,
              const NRECT& part) {
  if (srcTile != nullptr && WholeCell(part) && PositionFree(rec) && ContiguousTile(srcTile) &&
      ContiguousTile(dstTile)) {
    rec->x = originX;
    rec->y = originY;
    Blt(rec, fn, TileRow(srcTile, 0), 0, TileRow(dstTile, 0), 0, kTile * kTile);
    rec->y = originY + kTile - 1;
    return;
  }
  BlitCellRows(rec, fn, srcTile, srcColor, dstTile, originX, originY, part);
}

// Rows of pixels from a table indexed by source bytes: d[i] = table[s[i]] for n pixels of each
// row (strides in bytes). With only set, each row is first checked to hold *only throughout, and
// the first that does not ends the run untouched. The number of rows written.
int LookupRows(TBpp32* d, ptrdiff_t dStride, const uint8_t* s, ptrdiff_t sStride, int rows, int n,
               const TBpp32* table, const TBpp32* only);

// The instruction-set forms of LookupRows that this processor runs, the plain byte loop first
// and the one LookupRows takes last, for tests that hold each against the byte loop.
using LookupRowsFn = int (*)(TBpp32* d, ptrdiff_t dStride, const uint8_t* s, ptrdiff_t sStride, int rows, int n,
                             const TBpp32* table, const TBpp32* only);
struct LookupRowsForm {
  const char* name;
  LookupRowsFn fn;
};
std::vector<LookupRowsForm> LookupRowsForms();

// table[i] = the kernel's result for source byte i over colour, for all 256 bytes: under a
// position-free record the result at each pixel of a one-colour cell is its source byte's entry.
template <class Fn>
void ByteTable32(const CBltInfo<TBpp32>* rec, Fn fn, TBpp32 colour, TBpp32* table) {
  alignas(64) TBpp8 bytes[256];
  for (int i = 0; i < 256; ++i) {
    bytes[i] = TBpp8{uint8_t(i)};
    table[i] = colour;
  }
  Blt(rec, fn, bytes, 0, table, 0, 256);
}

// A whole cell of an 8-bit source onto a 32-bit destination cell of one colour, flat or a tile
// (a painted layer just restored from its copy): under a position-free record each result
// depends on the source byte alone, so the kernel runs once over the 256 byte values on that
// colour and the rows are written from the table. A tile is checked row by row just before its
// row is written, while the row is in cache; from the first row of another colour on, the kernel
// blends the rest. False when the cell does not qualify and nothing was done; rec's x and y end
// as BlitCell leaves them.
template <class D, class ST, class Fn>
bool BlitUniformCell(CBltInfo<TImagePixel<D>>* rec, Fn fn, const ST* srcTile, D& dst, int dc, int dr,
                     int originX, int originY, const NRECT& part) {
  using DP = TImagePixel<D>;
  if constexpr (std::is_same_v<DP, TBpp32> && std::is_same_v<typename ST::Pixel, TBpp8>) {
    if (srcTile == nullptr || !WholeCell(part) || !PositionFree(rec)) return false;
    auto* dt = dst.Tile(dc, dr);
    const bool flat = dt == nullptr;
    DP colour;
    if (flat) {
      colour = dst.Color(dc, dr);
      dt = dst.TileAllocForOverwrite(dc, dr);
      if (dt == nullptr) return false;
    } else {
      // A tile of other colours is mostly told by its first row, before any work.
      const DP* first = TileRow(dt, 0);
      colour = first[0];
      for (int i = 1; i < kTile; ++i) {
        if (!(first[i] == colour)) return false;
      }
      dst.TileAlloc(dc, dr);  // counts the change, as the usual route does
    }
    alignas(64) DP table[256];
    rec->x = originX;
    rec->y = originY;
    ByteTable32(rec, fn, colour, table);
    const auto* src = reinterpret_cast<const uint8_t*>(TileRow(srcTile, 0));
    const ptrdiff_t srcStride = srcTile->BytesPerRow(), dstStride = dt->BytesPerRow();
    // A tile of one colour is checked row by row just before the row is written, while in cache.
    int j = LookupRows(TileRow(dt, 0), dstStride, src, srcStride, kTile, kTile, table, flat ? nullptr : &colour);
    if (j < kTile && ContiguousTile(srcTile) && ContiguousTile(dt)) {
      Blt(rec, fn, TileRow(srcTile, j), 0, TileRow(dt, j), 0, (kTile - j) * kTile);
    } else {
      for (; j < kTile; ++j) Blt(rec, fn, TileRow(srcTile, j), 0, TileRow(dt, j), 0, kTile);
    }
    rec->y = originY + kTile - 1;
    return true;
  } else {
    (void)rec, (void)fn, (void)srcTile, (void)dst, (void)dc, (void)dr, (void)originX, (void)originY, (void)part;
    return false;
  }
}

// The part of source cell (tx, ty) inside r, in cell coordinates.
inline NRECT CellPart(int64_t tx, int64_t ty, const NRECT& r) {
  const NRECT square(int(tx * kTile), int(ty * kTile), kTile, kTile);
  NRECT part = NRECT::And(&square, &r);
  part.Move(int(-tx * kTile), int(-ty * kTile));
  return part;
}

// Cell rows and columns that the pixel rectangle touches, as [first, end) ranges in 64 bits.
struct CellRange {
  int64_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;
  explicit CellRange(const NRECT& r) {
    if (r.width <= 0 || r.height <= 0) return;
    NRECT cells(r);
    cells.AlignDiv(kTile);
    c0 = cells.x;
    r0 = cells.y;
    c1 = c0 + std::max(cells.width, 0);
    r1 = r0 + std::max(cells.height, 0);
  }
  int64_t Count() const { return (c1 - c0) * (r1 - r0); }
};

}  // namespace blt_tiled_detail

// Blits the part of src inside rect (source coordinates) so that source pixel (px, py) lands on
// destination pixel (x + px, y + py), cell by cell. An empty source cell that the rectangle
// covers wholly is passed over when the kernel allows it (SkipableOp); every other visited
// destination cell gets its tile (TileAlloc: made from its flat colour, or counted). Cells beyond
// the source grid read as its clear colour; cells beyond the destination grid are skipped. False
// (nothing done) when x or y is not a multiple of 128 or rect is null.
template <class D, class S>
bool BltRectTiled(CBltInfo<TImagePixel<D>>* info, D& dst, int x, int y, const S& src,
                  const NRECT* rect) {
  static_assert(kIsTiledImage<D> && kIsTiledImage<S>, "tile-aligned blits join tiled images");
  using namespace blt_tiled_detail;
  using SP = TImagePixel<S>;
  if (info == nullptr || rect == nullptr || !MTA_Aligned(x, y)) return false;
  const CellRange cells(*rect);
  const bool skippable = SkipableOp(info->type);
  const auto fn = GetBltFunc(info, static_cast<const SP*>(nullptr));
  for (int64_t ty = cells.r0; ty < cells.r1; ++ty) {
    for (int64_t tx = cells.c0; tx < cells.c1; ++tx) {
      const NRECT part = CellPart(tx, ty, *rect);
      if (part.width <= 0 || part.height <= 0) continue;
      const auto* st = src.Tile(int(tx), int(ty));
      const SP sc = src.Color(int(tx), int(ty));
      if (st == nullptr && tile_detail::Value(sc) == 0 && skippable && WholeCell(part)) continue;
      const int64_t dc = x / kTile + tx, dr = y / kTile + ty;
      if (dc < 0 || dr < 0 || dc > INT32_MAX || dr > INT32_MAX) continue;
      if (BlitUniformCell(info, fn, st, dst, int(dc), int(dr), int(tx * kTile), int(ty * kTile), part)) continue;
      auto* dt = dst.TileAlloc(int(dc), int(dr));
      if (dt == nullptr) continue;
      BlitCell(info, fn, st, sc, dt, int(tx * kTile), int(ty * kTile), part);
    }
  }
  return true;
}

#define KELM_BLT_RECT_TILED_PAIRS(X)                                                          \
  X(CImageTile64, CImageTile8) X(CImageTile32, CImageTile8) X(CImageTile8, CImageTile8)       \
  X(CImageTile16, CImageTile8) X(CImageTile1, CImageTile8) X(CImageTile64, CImageTile16)      \
  X(CImageTile32, CImageTile16) X(CImageTile16, CImageTile16) X(CImageTile8, CImageTile16)    \
  X(CImageTile1, CImageTile16) X(CImageTile64, CImageTile64) X(CImageTile32, CImageTile64)    \
  X(CImageTile8, CImageTile64) X(CImageTile32, CImageTile32)

#define KELM_BLT_RECT_TILED_EXTERN(D, S)                                                 \
  extern template bool BltRectTiled<D, S>(CBltInfo<TImagePixel<D>>*, D&, int, int, const S&, \
                                          const NRECT*);
KELM_BLT_RECT_TILED_PAIRS(KELM_BLT_RECT_TILED_EXTERN)
#undef KELM_BLT_RECT_TILED_EXTERN

}  // namespace kelm
