// The general rectangle blit between any two rasters: plain images (1 to 64 bits, the screen
// surface) and tiled images, in any blend mode. Rows travel through the rasters' row caches (a
// plain image hands out its own rows, a tiled image loads the tile rows of the span into the
// cache of the record's `cacheSlot` and stores them back), so every kernel sees one contiguous
// row across tile seams. Layer masks (16-bit tiled images) can thin a tiled source on its way.
//
// Threads: a tiled image has one row cache per slot; blits that run at the same time over one
// tiled image must use different `cacheSlot` values. Everything else is per call.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "kelm/base/rect.h"
#include "kelm/image/clip.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_kind.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/img_view.h"
#include "kelm/image/pixel_types.h"
#include "kelm/pixel/blend_mode.h"
#include "kelm/pixel/blt_dispatch.h"
#include "kelm/pixel/blt_info.h"

namespace kelm {

using CImageTile1 = CImageTile<CImage1, 128>;
using CImageTile8 = CImageTile<CImage8, 128>;
using CImageTile16 = CImageTile<CImage16, 128>;
using CImageTile32 = CImageTile<CImage32, 128>;
using CImageTile64 = CImageTile<CImage64, 128>;

// Erasing masks applied to a tiled source row before the kernel sees it: 0 keeps a pixel,
// 65535 erases it fully. The caller owns the list and the images.
struct CBltRectMask {
  struct Mask {
    const CImageTile16* image = nullptr;  // an entry without image is ignored
    int32_t ofsX = 0;  // source pixel (x, y) is governed by mask pixel (x + ofsX, y + ofsY)
    int32_t ofsY = 0;
  };
  std::vector<Mask> masks;  // applied in order, each on the result of the ones before
};

namespace blt_rect_detail {

// One source value thinned by mask value f (non-zero). Coverage is the alpha of the colour
// types and the value of the single-channel ones; 8-bit coverage takes the mask's high byte.
inline uint32_t Thin8(uint32_t p, uint32_t f) {
  const uint32_t m = f >> 8;
  return p == 255 ? 255 - m : p - Div255(m * p);
}
inline uint32_t Thin16(uint64_t p, uint64_t f) {
  return static_cast<uint32_t>(p == 65535 ? 65535 - f : p - Div65535(f * p));
}
inline void Thin(TBpp8* row, int64_t k, uint32_t f) {
  row[k].v = static_cast<uint8_t>(Thin8(row[k].v, f));
}
inline void Thin(TBpp32* row, int64_t k, uint32_t f) {
  row[k].a = static_cast<uint8_t>(Thin8(row[k].a, f));
}
inline void Thin(TBpp16* row, int64_t k, uint32_t f) {
  row[k].v = static_cast<uint16_t>(Thin16(row[k].v, f));
}
inline void Thin(TBpp64* row, int64_t k, uint32_t f) {
  row[k].a = static_cast<uint16_t>(Thin16(row[k].a, f));
}
// A bit is either kept or cleared: cleared from half coverage of the mask on.
inline void Thin(TBpp1* row, int64_t k, uint32_t f) {
  if (f >= 0x8000) row[k >> 3].v = static_cast<uint8_t>(row[k >> 3].v & ~(1u << (k & 7)));
}

// Thins pixels sx .. sx + w - 1 of a row buffer (indexed by absolute x) of source row ys.
template <class P>
void ApplyMasks(const CBltRectMask& list, P* row, int sx, int ys, int w) {
  constexpr int N = CImageTile16::kTileSize;
  for (const CBltRectMask::Mask& m : list.masks) {
    const CImageTile16* img = m.image;
    if (img == nullptr) continue;
    const int64_t my = int64_t{ys} + m.ofsY;
    if (my < 0 || my >= img->Height()) continue;
    const int cellRow = int(my / N), ty = int(my % N);
    const int64_t end = int64_t{sx} + w;
    int64_t k = sx;
    while (k < end) {
      const int64_t mx = k + m.ofsX;
      if (mx < 0) {
        k = std::min(end, k - mx);  // to the first column inside the mask
        continue;
      }
      if (mx >= img->Width()) break;
      const int cell = int(mx / N);
      const int tx = int(mx % N);
      const int64_t runEnd = std::min({end, k + (N - tx), k + (img->Width() - mx)});
      if (const CImage16* t = img->Tile(cell, cellRow)) {
        const TBpp16* mrow = t->PixelAddress(0, ty);
        for (int64_t i = k; i < runEnd; ++i) {
          const uint32_t f = mrow[tx + (i - k)].v;
          if (f != 0) Thin(row, i, f);
        }
      } else if (const uint32_t f = img->Color(cell, cellRow).v; f != 0) {
        for (int64_t i = k; i < runEnd; ++i) Thin(row, i, f);
      }
      k = runEnd;
    }
  }
}

// Bytes of a full row buffer of the image: the cache width of a tiled image, the row of a
// plain one.
template <class I>
int64_t RowBufferBytes(const I& image) {
  if constexpr (kIsTiledImage<I>) {
    return int64_t{image.Columns()} * std::remove_cv_t<I>::kRowBytes;
  } else {
    return image.BytesPerRow();
  }
}

}  // namespace blt_rect_detail

// Blends the source rectangle (sx, sy, w, h) so that its top-left pixel lands on (dx, dy),
// through the kernel of info->type. Rows whose source span is empty are skipped where the kernel
// leaves the destination unchanged over an empty source (SkipableOp). Per row the record's x, y
// receive the destination position and `dirty` grows by (dx, y) and (dx + w + 1, y). Masks thin
// a tiled source only. False when clipping leaves nothing (nothing changed); true otherwise,
// also when rows were skipped or a slot has no row cache.
//
// Source and destination may be the same image: the source row is then read through a private
// buffer, never through the cache that the destination row uses, and rows are walked so that
// none is read after it was written.
template <class D, class S>
bool BltRect(CBltInfo<TImagePixel<D>>* info, D& dst, int dx, int dy, S& src, int sx, int sy,
             int w, int h, const CBltRectMask* masks = nullptr) {
  using DP = TImagePixel<D>;
  using SP = TImagePixel<S>;
  if (info == nullptr) return false;
  TClipBltInfo clip;
  SetClipBltInfo(&clip, sx, sy, w, h, dx, dy);
  const TClipSize ss{src.Width(), src.Height()};
  const TClipSize ds{dst.Width(), dst.Height()};
  if (!ClipBltInfo(&ss, &ds, &clip)) return false;

  const auto fn = GetBltFunc(info, static_cast<const SP*>(nullptr));
  const int slot = info->cacheSlot == -1 ? 0 : info->cacheSlot;
  const bool skippable = SkipsEmptySource<SP, DP>(info);
  if (clip.height <= 0) return true;

  constexpr bool kSameKind = kIsTiledImage<D> == kIsTiledImage<S> && std::is_same_v<DP, SP>;
  bool same = false;
  if constexpr (kSameKind) {
    same = static_cast<const void*>(&dst) == static_cast<const void*>(&src);
  }
  std::vector<uint64_t> own;
  if (same) {
    const int64_t bytes = blt_rect_detail::RowBufferBytes(src);
    own.assign(size_t(std::max<int64_t>(bytes, 8) + 7) / 8, 0);
  }
  // Rows downward read below what they write; in one image with the target lower, walk upward.
  const bool upward = same && clip.dy > clip.sy;

  // Rows k below this lie in a cell row found to have colour.
  int colouredBefore = 0;
  // The first and last rows blitted: `dirty` grows by their ends once, after the loop, which
  // gives the same rectangle as growing it by each row's ends (a call each was 4 % of a cold
  // zoom-12 display pass).
  int firstRow = 0, lastRow = 0;
  bool any = false;
  // A span inside one tile is read where it lies: the tile is looked up once per cell row, not
  // per row (the lookup's chain of loads was a third of the loop's own time over the many short
  // rows of a zoom-12 display band). inRow0: row 0 of the tile, null where the span leaves the
  // image, crosses a cell seam or the cell has no tile.
  [[maybe_unused]] int inCellRow = -1, inOrigin = 0;
  [[maybe_unused]] const uint8_t* inRow0 = nullptr;
  for (int k = 0; k < clip.height; ++k) {
    const int r = upward ? clip.height - 1 - k : k;
    const int y = clip.dy + r;
    const int ys = clip.sy + r;
    if (skippable && k >= colouredBefore) {
      // The answer holds for every row of the cell row, as it is asked of cells: a layer with
      // nothing where a display tile lies (the active one, never culled) was asked again row by
      // row, about 0.6 us of each tile part drawn at zoom 12. Only downward and from another
      // image: a blit onto itself may make tiles in the rows it passes.
      const bool coloured = src.IsLineColored(clip.sx, ys, clip.width);
      if constexpr (kIsTiledImage<S>) {
        constexpr int kCell = std::remove_cv_t<S>::kTileSize;
        const int rest = kCell - 1 - ys % kCell;  // rows after this one in its cell row
        if (!same && coloured) colouredBefore = k + 1 + rest;
        if (!same && !coloured) k += std::min(clip.height - 1 - k, rest);
      }
      if (!coloured) continue;
    }
    auto* sbuf = src.CacheMT(slot, ys);
    DP* dbuf = dst.CacheMT(slot, y);
    if (sbuf == nullptr || dbuf == nullptr) continue;
    const SP* srow = sbuf;
    int sx = clip.sx;  // of srow
    if (same) {
      SP* copy = reinterpret_cast<SP*>(own.data());
      if constexpr (kIsTiledImage<S>) {
        src.CachePush(copy, clip.sx, ys, clip.width);
      } else {
        std::memcpy(copy, sbuf, size_t(src.BytesPerRow()));
      }
      srow = copy;
    } else if constexpr (kIsTiledImage<S>) {
      // A span inside one tile is read where it lies, unless masks are to thin it: the load
      // into the row cache was an eighth of a cold zoom-12 display pass.
      const SP* in = nullptr;
      if constexpr (!std::is_same_v<SP, TBpp1>) {
        using ST = std::remove_cv_t<S>;
        constexpr int kCell = ST::kTileSize;
        const int cellRow = ys / kCell, ty = ys % kCell;
        if (masks == nullptr && cellRow != inCellRow) {
          inCellRow = cellRow;
          inRow0 = reinterpret_cast<const uint8_t*>(
              src.TileRowAt(clip.sx, cellRow * kCell, clip.width, &inOrigin));
        }
        // Not the cell's last row: a vector load past the span then still lands in the tile.
        if (inRow0 != nullptr && ty != kCell - 1)
          in = reinterpret_cast<const SP*>(inRow0 + ptrdiff_t{ty} * ST::kRowBytes);
      }
      if (in != nullptr) {
        srow = in;
        sx = clip.sx - inOrigin;
      } else {
        src.CachePush(sbuf, clip.sx, ys, clip.width);
      }
    }
    if constexpr (kIsTiledImage<D>) dst.CachePush(dbuf, clip.dx, y, clip.width);
    info->x = clip.dx;
    info->y = y;
    if constexpr (kIsTiledImage<S>) {
      if (masks != nullptr) {
        blt_rect_detail::ApplyMasks(*masks, const_cast<SP*>(srow), clip.sx, ys, clip.width);
      }
    }
    Blt(info, fn, srow, sx, dbuf, clip.dx, clip.width);
    if constexpr (kIsTiledImage<D>) dst.CachePop(dbuf, clip.dx, y, clip.width);
    if (!any) firstRow = y;
    lastRow = y;
    any = true;
  }
  if (any) {
    info->dirty.Add(clip.dx, firstRow);
    info->dirty.Add(clip.dx + clip.width + 1, lastRow);
  }
  return true;
}

// The instances compiled once in blt_rect.cpp.
#define KELM_BLT_RECT_INSTANCES(X)                                                             \
  X(CImage32, CImage32) X(CImage32, CImage8) X(CImage32, CImage16) X(CImage32, CImage1)        \
  X(CImage8, CImage32) X(CImageViewWin32, CImage32) X(CImageViewWin32, CImage8)                \
  X(CImageViewWin32, CImage16) X(CImageViewWin32, CImage64) X(CImageViewWin32, CImageTile32)   \
  X(CImageViewWin32, CImageTile8) X(CImageViewWin32, CImageTile1) X(CImage32, CImageTile32)    \
  X(CImage32, CImageTile8) X(CImage8, CImageTile8) X(CImage16, CImageTile16)                   \
  X(CImage1, CImageTile1) X(CImageTile32, CImage32) X(CImageTile8, CImage8)                    \
  X(CImageTile1, CImage1) X(CImageTile32, CImageTile32) X(CImageTile32, CImageTile8)           \
  X(CImageTile32, CImageTile16) X(CImageTile32, CImageTile64) X(CImageTile32, CImageTile1)     \
  X(CImageTile64, CImageTile32) X(CImageTile64, CImageTile64) X(CImageTile64, CImageTile8)     \
  X(CImageTile64, CImageTile16) X(CImageTile64, CImageTile1) X(CImageTile16, CImageTile16)     \
  X(CImageTile16, CImageTile8) X(CImageTile8, CImageTile8) X(CImageTile8, CImageTile16)        \
  X(CImageTile8, CImageTile32) X(CImageTile8, CImageTile64) X(CImageTile1, CImageTile1)        \
  X(CImageTile1, CImageTile8) X(CImageTile1, CImageTile16) X(CImageTile1, CImageTile32)     \
  X(CImage64, CImageTile32) X(CImage64, CImageTile64) X(CImage64, CImageTile8)                 \
  X(CImage64, CImageTile1) X(CImage64, CImage64) X(CImage32, CImageTile64)                     \
  X(CImage32, CImageTile1) X(CImageTile64, CImage64) X(CImageTile8, CImage32)   \
  X(CImage32, CImage64) X(CImage8, CImage16)

#define KELM_BLT_RECT_EXTERN(D, S)                                                          \
  extern template bool BltRect<D, S>(CBltInfo<TImagePixel<D>>*, D&, int, int, S&, int, int, \
                                     int, int, const CBltRectMask*);
KELM_BLT_RECT_INSTANCES(KELM_BLT_RECT_EXTERN)
#undef KELM_BLT_RECT_EXTERN

}  // namespace kelm
