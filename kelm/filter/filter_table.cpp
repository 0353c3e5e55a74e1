/*
 * Applies lookup tables to a tiled image, in colour or with a single channel. Each FilterTable
 * overload enters Walk, which rejects null tables and binds them into three callbacks; WalkCells
 * then visits the cells of the filter rectangle and hands each tile to one callback. The callback
 * for unaligned masks goes through TableTransform, which can also be called directly, to PerPixel.
 * Single-channel entry points pass their one table three times so that both kinds of image share
 * the same templates.
 */
#include "kelm/filter/filter_table.h"

#include <cstdint>
#include <type_traits>

#include "kelm/base/numeric.h"
#include "kelm/filter/color_table.h"
#include "kelm/filter/table_blend.h"

namespace kelm {

namespace {

using Mask = CImageTile<CImage8, 128>;

template <class P>
constexpr bool kColorPixel = std::is_same_v<P, TBpp32> || std::is_same_v<P, TBpp64>;

template <class T, class E>
void PerPixel(T* tile, int x0, int y0, const Mask* mask, int ofsX, int ofsY, const E* r, const E* g, const E* b) {
  using P = typename T::Pixel;
  if (tile == nullptr || !tile->HasPixels() || mask == nullptr || r == nullptr || g == nullptr || b == nullptr) return;
  // A negative mask size becomes 0, so the unsigned comparisons below reject every position.
  const uint64_t mw = uint64_t(std::max(mask->Width(), 0)), mh = uint64_t(std::max(mask->Height(), 0));
  for (int y = 0; y < tile->Height(); ++y) {
    // Starting from a 64-bit value keeps the whole sum in 64 bits, so a large offset cannot
    // overflow int before the range test.
    const int64_t my = int64_t{y0} + y + ofsY;
    if (my < 0 || uint64_t(my) >= mh) continue;
    P* row = tile->PixelAddress(0, y);
    for (int x = 0; x < tile->Width(); ++x) {
      const int64_t mx = int64_t{x0} + x + ofsX;
      if (mx < 0 || uint64_t(mx) >= mw) continue;
      const uint8_t m = mask->PixelGet(int(mx), int(my)).v;
      if (m == 0) continue;
      if constexpr (kColorPixel<P>) {
        // Skipping here leaves the colour stored under a fully transparent pixel as it was.
        if (row[x].a == 0) continue;
      }
      TableBlend(&row[x], TableMap(row[x], r, g, b), m);
    }
  }
}

// The flat value is consulted only when the cell has no tile: an existing tile counts as not empty
// even if all its pixels are zero.
template <class I>
bool IsEmptyCell(const I& image, int c, int r) {
  using P = typename I::PixelType;
  if (image.Tile(c, r) != nullptr) return false;
  const P flat = image.Color(c, r);
  if constexpr (kColorPixel<P>) {
    return flat.Value() == 0;
  } else {
    return flat.v == 0;
  }
}

// The cell walk. `whole(tile)`, `aligned(tile, maskTile, flat)` and `perPixel(tile, x, y)` apply
// the tables by the three paths.
template <class I, class Whole, class Aligned, class PerPix>
void WalkCells(const CFilterInfo* info, I& image, Whole whole, Aligned aligned, PerPix perPixel) {
  using P = typename I::PixelType;
  if (info == nullptr) return;
  int c0 = 0, r0 = 0, columns = 0, rows = 0;
  GetFilterRange(&info->rect, c0, r0, columns, rows);
  if (rows <= 0 || columns <= 0) return;
  const bool isAligned = MTA_Aligned(info->ofsX, info->ofsY);
  const double total = double(columns) * rows;
  int64_t visits = 0;
  for (int r = r0; r < r0 + rows; ++r) {
    for (int c = c0; c < c0 + columns; ++c) {
      // Counted before the empty test, so skipped cells still advance progress: with four cells of
      // which the first three are empty, the only report is 100.
      ++visits;
      // An empty colour cell maps to nothing visible (its alpha stays 0), so it gets no tile.
      if constexpr (kColorPixel<P>) {
        if (IsEmptyCell(image, c, r)) continue;
      }
      auto* tile = image.TileAlloc(c, r);
      if (tile == nullptr) continue;
      if (info->mask == nullptr) {
        whole(tile);
      } else if (isAligned) {
        // The division is exact because this branch needs offsets that are multiples of 128,
        // negative ones included: cell 3 with ofsX -256 reads mask cell 1.
        const int mc = c + info->ofsX / 128, mr = r + info->ofsY / 128;
        aligned(tile, info->mask->Tile(mc, mr), info->mask->Color(mc, mr));
      } else {
        // Passes the tile's origin in layer pixels, so cell 2 starts at 256.
        perPixel(tile, c * 128, r * 128);
      }
      CallbackPercent(info->callback, double(visits) / total * 100);
    }
  }
  if constexpr (!kColorPixel<P>) {
    for (int r = 0; r < image.Rows(); ++r) {
      for (int c = 0; c < image.Columns(); ++c) image.OptimizeTile(c, r, true);
    }
  }
}

// The callbacks dereference info without a test of their own; they run only after WalkCells has
// returned early for a null info.
template <class I, class E>
void Walk(const CFilterInfo* info, I& image, const E* r, const E* g, const E* b) {
  using T = typename I::TileType;
  if (r == nullptr || g == nullptr || b == nullptr) return;
  if constexpr (kColorPixel<typename I::PixelType>) {
    WalkCells(
        info, image, [&](T* t) { CColorTable::Transform(t, r, g, b); },
        [&](T* t, const CImage8* m, TBpp8 flat) { CColorTable::Transform(t, m, flat, r, g, b); },
        [&](T* t, int x, int y) { TableTransform(t, x, y, info->mask, info->ofsX, info->ofsY, r, g, b); });
  } else {
    // Using r alone loses nothing, since the single-channel callers pass the same table as r, g
    // and b.
    WalkCells(
        info, image, [&](T* t) { CColorTable::Transform(t, r); },
        [&](T* t, const CImage8* m, TBpp8 flat) { CColorTable::Transform(t, m, flat, r); },
        [&](T* t, int x, int y) { TableTransform(t, x, y, info->mask, info->ofsX, info->ofsY, r); });
  }
}

}  // namespace

void TableTransform(CImage64* tile, int x, int y, const Mask* mask, int ofsX, int ofsY, const uint16_t* r,
                    const uint16_t* g, const uint16_t* b) {
  PerPixel(tile, x, y, mask, ofsX, ofsY, r, g, b);
}
void TableTransform(CImage32* tile, int x, int y, const Mask* mask, int ofsX, int ofsY, const uint8_t* r,
                    const uint8_t* g, const uint8_t* b) {
  PerPixel(tile, x, y, mask, ofsX, ofsY, r, g, b);
}
void TableTransform(CImage16* tile, int x, int y, const Mask* mask, int ofsX, int ofsY, const uint16_t* t) {
  PerPixel(tile, x, y, mask, ofsX, ofsY, t, t, t);
}
void TableTransform(CImage8* tile, int x, int y, const Mask* mask, int ofsX, int ofsY, const uint8_t* t) {
  PerPixel(tile, x, y, mask, ofsX, ofsY, t, t, t);
}

void FilterTable(const CFilterInfo* info, CImageTile<CImage64, 128>& image, const uint16_t* r, const uint16_t* g,
                 const uint16_t* b) {
  Walk(info, image, r, g, b);
}
void FilterTable(const CFilterInfo* info, CImageTile<CImage32, 128>& image, const uint8_t* r, const uint8_t* g,
                 const uint8_t* b) {
  Walk(info, image, r, g, b);
}
// A null table is caught by the check in Walk, before any tile is allocated.
void FilterTable(const CFilterInfo* info, CImageTile<CImage16, 128>& image, const uint16_t* t) {
  Walk(info, image, t, t, t);
}
void FilterTable(const CFilterInfo* info, CImageTile<CImage8, 128>& image, const uint8_t* t) {
  Walk(info, image, t, t, t);
}

}  // namespace kelm
