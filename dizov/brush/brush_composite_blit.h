// The two ways the stroke compositing moves a canvas-coordinate buffer into a layer-coordinate
// image: tile-aligned (single- or multi-threaded) where the layer offset allows it, else the
// plain rectangle blend, which gives the same pixels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "kelm/base/numeric.h"
#include "kelm/base/rect.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/pixel/blt_rect_mt.h"
#include "kelm/pixel/blt_rect_tiled.h"
#include "kelm/pixel/blt_src8.h"

namespace kelm::composite_detail {

// The source rectangle: r (destination coordinates) moved by (ox, oy), cut to the source.
template <class S>
NRECT SourceRect(const S& src, const NRECT& r, int ox, int oy) {
  NRECT s = r;
  s.Move(ox, oy);
  const NRECT whole(0, 0, src.Width(), src.Height());
  return NRECT::And(&s, &whole);
}

// Source pixel (px, py) lands on (px - ox, py - oy). sameSpace: the destination is in the
// source's coordinates too (a canvas work buffer), so it lands on (px, py).
template <class D, class S>
void Blit(CBltInfo<TImagePixel<D>>* rec, D* dst, const S* src, const NRECT& r, int ox, int oy,
          bool mt, bool sameSpace = false) {
  if (dst == nullptr || src == nullptr) return;
  const NRECT s = SourceRect(*src, r, ox, oy);
  if (s.width <= 0 || s.height <= 0) return;
  const int dx = sameSpace ? 0 : -ox, dy = sameSpace ? 0 : -oy;
  if (MTA_Aligned(dx, dy)) {
    if (mt) {
      BltRectTiledMT(rec, *dst, dx, dy, *src, &s);
    } else {
      BltRectTiled(rec, *dst, dx, dy, *src, &s);
    }
    return;
  }
  BltRect(rec, *dst, s.x + dx, s.y + dy, const_cast<S&>(*src), s.x, s.y, s.width, s.height);
}

// ---- Restore and blend in one pass ----

// Under a position-free record a pixel's result depends on its layer pixel and its source value
// alone. A 64-bit layer cell restored from a flat colour of its copy is that colour throughout,
// so over a 16-bit source each result is a function of the source value: a table of all 65536
// results on that colour, made by the kernel itself, gives every such cell at one lookup a pixel
// and without restoring it first. It pays once a rectangle has this many such cells (a table costs
// about four cells of kernel work).
constexpr int kFlatTableMinCells = 16;

// Whether two position-free records give the same results: every field but the run position,
// the dirty rectangle and the row-cache slot.
inline bool SameResults(const CBltInfo<TBpp64>& a, const CBltInfo<TBpp64>& b) {
  return a.type == b.type && a.opacity == b.opacity && a.linear == b.linear && a.color == b.color &&
         a.keyColor == b.keyColor && a.bucketColor == b.bucketColor && a.bucketTolerance == b.bucketTolerance &&
         a.texture == b.texture && a.textureMode == b.textureMode && a.textureDensity == b.textureDensity &&
         a.textureX == b.textureX && a.textureY == b.textureY && a.textureFirst == b.textureFirst &&
         a.falloff == b.falloff;
}

// Scratch memory of the tables, kept per thread (threads never share one). The table stays
// for the next call: a stroke composites pass after pass with one record over the same copy
// colour, and the table is made again only when the record or the colour differs.
struct FlatTableScratch {
  std::vector<TBpp16> values;
  std::vector<TBpp64> table;
  bool built = false;
  TBpp64 colour{};
  CBltInfo<TBpp64> rec;

  void Build(const CBltInfo<TBpp64>* r, const TBpp64& m) {
    if (built && colour == m && SameResults(rec, *r)) return;
    std::fill(table.begin(), table.end(), m);
    Blt(r, GetBltFunc(r, static_cast<const TBpp16*>(nullptr)), values.data(), 0, table.data(), 0, 65536);
    built = true;
    colour = m;
    rec = *r;
  }
};

inline FlatTableScratch& FlatScratch() {
  thread_local FlatTableScratch s;
  if (s.values.empty()) {
    s.values.resize(65536);
    for (int i = 0; i < 65536; ++i) s.values[size_t(i)] = TBpp16{uint16_t(i)};
    s.table.resize(65536);
  }
  return s;
}

// Whether cell (c, r) of the layer takes the table: wholly inside r, its copy flat, its source
// cell a tile of contiguous rows wholly inside the source image (the blit reads no pixel beyond
// the source's edge, so a cell it cuts keeps its restored pixels there). The source cell is the
// one under (c, r) moved by the tile-aligned offset (ox, oy).
template <class D, class S>
bool FlatTableCell(const D* dst, const D* copy, const S* src, const NRECT& r, int64_t c, int64_t row,
                   int ox, int oy) {
  using namespace blt_tiled_detail;
  if (c < 0 || row < 0 || c >= dst->Columns() || row >= dst->Rows()) return false;
  const NRECT square(int(c * kTile), int(row * kTile), kTile, kTile);
  const NRECT part = NRECT::And(&square, &r);
  if (part.width != kTile || part.height != kTile) return false;
  if (copy->Tile(int(c), int(row)) != nullptr) return false;
  const int64_t sc = c + ox / kTile, sr = row + oy / kTile;
  if (sc < 0 || sr < 0 || sc >= src->Columns() || sr >= src->Rows()) return false;
  if ((sc + 1) * kTile > src->Width() || (sr + 1) * kTile > src->Height()) return false;
  const auto* st = src->Tile(int(sc), int(sr));
  return st != nullptr && ContiguousTile(st);
}

// A 32-bit layer cell restored from a flat colour of its copy is likewise that colour throughout,
// and over an 8-bit source a table of 256 results on the colour gives each pixel: it costs less
// than a row of kernel work, so every such cell takes it. Made again only when a cell's colour
// differs from the cell before it, within one call.
struct FlatTable32 {
  bool built = false;
  TBpp32 colour{};
  alignas(64) TBpp32 table[256];

  template <class Fn>
  void Build(const CBltInfo<TBpp32>* r, Fn fn, const TBpp32& m) {
    if (built && colour == m) return;
    blt_tiled_detail::ByteTable32(r, fn, m, table);
    built = true;
    colour = m;
  }
};

// Restores r of dst from its pre-stroke copy (none: nothing to restore), then blits src over it
// as Blit does. Where a table above pays (one thread, a tile-aligned offset, a position-free
// record; enough cells restored from a flat copy colour) the rectangle goes cell by cell: those
// cells written from the table without being restored first, the others restored and blended as
// before. An 8-bit layer under an 8-bit source goes so where its kernel has a form over one layer
// value (CBlt8::OnFlatFunc), which writes such a cell in one pass instead of a table. A cell's
// restore and blend touch that cell alone, so the pixels are those of restoring everything first;
// the change counters get what the restore and the blit give them.
template <class D, class S>
void RestoreAndBlit(CBltInfo<TImagePixel<D>>* rec, D* dst, const D* copy, const S* src, const NRECT& r,
                    int ox, int oy, bool mt) {
  using namespace blt_tiled_detail;
  using DP = TImagePixel<D>;
  using SP = TImagePixel<S>;
  if (dst == nullptr) return;
  constexpr bool kTable64 = std::is_same_v<DP, TBpp64> && std::is_same_v<SP, TBpp16>;
  constexpr bool kTable32 = std::is_same_v<DP, TBpp32> && std::is_same_v<SP, TBpp8>;
  constexpr bool kFlat8 = std::is_same_v<DP, TBpp8> && std::is_same_v<SP, TBpp8>;
  if constexpr (kTable64 || kTable32 || kFlat8) {
    [[maybe_unused]] CBlt8::FnOnFlat8 onFlat = nullptr;
    if constexpr (kFlat8) onFlat = CBlt8::OnFlatFunc(rec);
    if (!mt && copy != nullptr && src != nullptr && MTA_Aligned(ox, oy) && PositionFree(rec) &&
        (!kFlat8 || onFlat != nullptr) && copy->Width() == dst->Width() && copy->Height() == dst->Height()) {
      const CellRange cells(r);
      const int need = kTable64 ? kFlatTableMinCells : 1;
      int count = 0;
      for (int64_t ty = cells.r0; ty < cells.r1 && count < need; ++ty) {
        for (int64_t tx = cells.c0; tx < cells.c1 && count < need; ++tx) {
          count += FlatTableCell(dst, copy, src, r, tx, ty, ox, oy);
        }
      }
      if (count >= need) {
        [[maybe_unused]] FlatTable32 table32;
        for (int64_t ty = cells.r0; ty < cells.r1; ++ty) {
          for (int64_t tx = cells.c0; tx < cells.c1; ++tx) {
            const NRECT square(int(tx * kTile), int(ty * kTile), kTile, kTile);
            const NRECT part = NRECT::And(&square, &r);
            if (part.width <= 0 || part.height <= 0) continue;
            if (!FlatTableCell(dst, copy, src, r, tx, ty, ox, oy)) {
              dst->Copy(*copy, &part);
              Blit(rec, dst, src, part, ox, oy, false);
              continue;
            }
            const int c = int(tx), row = int(ty);
            const int sc = int(tx + ox / kTile), sr = int(ty + oy / kTile);
            const DP m = copy->Color(c, row);
            // What the restore counts (a refilled tile, or a flat cell's new colour), then what
            // the blit's TileAlloc counts; the table writes every pixel of the tile.
            if (dst->Tile(c, row) != nullptr) {
              dst->TileAlloc(c, row);
            } else {
              dst->SetTileColor(c, row, m);
            }
            auto* dt = dst->TileAllocForOverwrite(c, row);
            if (dt == nullptr) continue;
            const auto* st = src->Tile(sc, sr);
            if constexpr (kTable64) {
              FlatTableScratch& scratch = FlatScratch();
              scratch.Build(rec, m);
              const TBpp64* table = scratch.table.data();
              // Four pixels a step: a loop of one would run at the speed its placement in the
              // code allows, a third slower where it crosses a 64-byte fetch line.
              for (int j = 0; j < kTile; ++j) {
                const TBpp16* s = TileRow(st, j);
                TBpp64* d = TileRow(dt, j);
                for (int i = 0; i < kTile; i += 4) {
                  d[i] = table[s[i].v];
                  d[i + 1] = table[s[i + 1].v];
                  d[i + 2] = table[s[i + 2].v];
                  d[i + 3] = table[s[i + 3].v];
                }
              }
            } else if constexpr (kFlat8) {
              if (ContiguousTile(dt)) {
                onFlat(rec, m, TileRow(dt, 0), TileRow(st, 0), kTile * kTile);
              } else {
                for (int j = 0; j < kTile; ++j) onFlat(rec, m, TileRow(dt, j), TileRow(st, j), kTile);
              }
            } else {
              table32.Build(rec, GetBltFunc(rec, static_cast<const TBpp8*>(nullptr)), m);
              LookupRows(TileRow(dt, 0), dt->BytesPerRow(), reinterpret_cast<const uint8_t*>(TileRow(st, 0)),
                         st->BytesPerRow(), kTile, kTile, table32.table, nullptr);
            }
            rec->x = sc * kTile;
            rec->y = sr * kTile + kTile - 1;
          }
        }
        return;
      }
    }
  }
  if (copy != nullptr) dst->Copy(*copy, &r);
  Blit(rec, dst, src, r, ox, oy, mt);
}

// The plain rectangle blend, whatever the offset.
template <class D, class S>
void Rect(CBltInfo<TImagePixel<D>>* rec, D* dst, const S* src, const NRECT& r, int ox, int oy) {
  if (dst == nullptr || src == nullptr) return;
  const NRECT s = SourceRect(*src, r, ox, oy);
  if (s.width <= 0 || s.height <= 0) return;
  BltRect(rec, *dst, s.x - ox, s.y - oy, const_cast<S&>(*src), s.x, s.y, s.width, s.height);
}

}  // namespace kelm::composite_detail
