// The sparse tiled raster that holds every layer, mask, selection and brush working image: a grid
// of N x N cells (N = 128) over a plain image type T. A cell either owns a tile (a T of N x N
// pixels) or owns none and stands for one flat colour, so empty canvas costs one pixel value per
// cell. Each cell carries a change counter that rises whenever a write may have changed it; undo
// and fast save compare counters instead of pixels, so the counting rules below are exact and
// tested, not approximate.
//
// Row-wise drawing reaches the tiles through full-width row caches (16 slots, one per worker):
// CachePush loads the tile rows of an image row into a slot, the row kernels work on that plain
// memory, CachePop stores the rows back and makes tiles only where something non-zero lands. A
// slot's buffer is allocated at its first use, so layers never drawn row by row cost none.
//
// What T must offer: `Pixel` (its pixel type), `Resize`, a (width, height) constructor that
// sizes like Resize, `Width`, `Height`, `Pixels`,
// `BytesPerRow`, `PixelGet`, `PixelSetNC` and the other pixel setters used, `PixelAddress` (for
// PixelAddressTC), copy and fill blits (`Blt(dx, dy, const T*)`, `Blt(const T*, const NRECT*)`,
// `Fill(x, y, w, h, Pixel)`), and optionally the static `GetCleanColor`. Tile rows are moved and
// tested as bytes: a tile row is N x bits-per-pixel / 8 bytes with no padding, the same layout as
// the row caches.
//
// Members are split by what they need: this header holds the grid, allocation, row caches and
// pixel access; img_tile_ops.h (included below) the cell-wise copies, exports and coverage
// queries; the members that run compositing kernels (spans, fills, blits, Expand, Filter) are
// defined in kelm/pixel/img_tile_blend.h, which callers of those include or link.
//
// Limits: sides are 0 .. 2^31 - 1 and the grid holds at most kTileMaxCells cells; a larger or
// negative size is refused by Resize like a failed allocation (the image becomes 0 x 0).
#pragma once

#include <algorithm>
#include <utility>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <vector>

#include "kelm/base/numeric.h"
#include "kelm/base/rect.h"
#include "kelm/image/img_base.h"
#include "kelm/image/img_filter.h"
#include "kelm/image/pixel_sum.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

class CDirtyRect;
template <class T>
struct CBltInfo;

// The change record of one cell. Only `count` is used by the tiled image; the two other fields are
// carried for the undo history and stay 0 here.
struct TileCounter {
  uint64_t count = 0;
  uint64_t reserved0 = 0;
  uint64_t reserved1 = 0;
};

// Most cells a tiled image may have (a 2^19 x 2^19 pixel canvas at 128-pixel cells); each costs a
// pointer, a colour and a counter even when flat.
inline constexpr int64_t kTileMaxCells = int64_t{1} << 24;

namespace tile_detail {

template <class P>
inline constexpr int kBits = int(sizeof(P) * 8);
template <>
inline constexpr int kBits<TBpp1> = 1;

}  // namespace tile_detail

// Bits per pixel of the tiles of type T.
template <class T>
inline constexpr int kTileBits = tile_detail::kBits<typename T::Pixel>;

namespace tile_detail {

// Pixels compared as unsigned numbers of their full width (for TBpp32 alpha decides first).
constexpr uint64_t Value(TBpp1 p) { return p.v; }
constexpr uint64_t Value(TBpp8 p) { return p.v; }
constexpr uint64_t Value(TBpp16 p) { return p.v; }
constexpr uint64_t Value(TBpp32 p) { return p.Value(); }
constexpr uint64_t Value(TBpp64 p) { return p.Value(); }

template <class P>
struct SumOf;
template <>
struct SumOf<TBpp1> {
  using type = CBpp1Sum;
};
template <>
struct SumOf<TBpp8> {
  using type = CBpp8Sum;
};
template <>
struct SumOf<TBpp16> {
  using type = CBpp16Sum;
};
template <>
struct SumOf<TBpp32> {
  using type = CBpp32Sum;
};
template <>
struct SumOf<TBpp64> {
  using type = CBpp64Sum;
};

// bytes of row filled with c repeated; for 1-bit rows all bits take bit 0 of c.
inline void FillRow(uint8_t* row, size_t bytes, TBpp1 c) {
  std::memset(row, (c.v & 1) != 0 ? 0xFF : 0, bytes);
}
inline void FillRow(uint8_t* row, size_t bytes, TBpp8 c) { std::memset(row, c.v, bytes); }
template <class P>
inline void FillRow(uint8_t* row, size_t bytes, P c) {
  const size_t n = bytes / sizeof(P);
  for (size_t i = 0; i < n; ++i) std::memcpy(row + i * sizeof(P), &c, sizeof(P));
}

// Every byte 0; bytes is a multiple of 8 except for 1-bit rows of 16 bytes (also a multiple).
inline bool IsZeroRow(const uint8_t* row, size_t bytes) {
  uint64_t any = 0;
  size_t i = 0;
  for (; i + 8 <= bytes; i += 8) {
    uint64_t w;
    std::memcpy(&w, row + i, 8);
    any |= w;
  }
  for (; i < bytes; ++i) any |= row[i];
  return any == 0;
}

// Whether all pixels of a block of rows of RowBytes bytes each equal its first pixel; *first
// receives that pixel. 1-bit rows hold 8 pixels a byte and no padding, so the block is flat
// exactly when every byte is 0x00 or every byte is 0xFF.
template <class P, int RowBytes>
inline bool IsFlatBlock(const uint8_t* block, int rows, P* first) {
  std::memcpy(first, block, sizeof(P));
  if constexpr (std::is_same_v<P, TBpp1>) {
    if (block[0] != 0 && block[0] != 0xFF) return false;
    first->v = block[0] & 1;
  }
  // One row of the first pixel, compared with each row: memcmp runs at memory speed.
  uint8_t pattern[RowBytes];
  if constexpr (std::is_same_v<P, TBpp1>) {
    std::memset(pattern, block[0], RowBytes);
  } else {
    FillRow(pattern, RowBytes, *first);
  }
  for (int y = 0; y < rows; ++y) {
    if (std::memcmp(block + size_t(y) * RowBytes, pattern, RowBytes) != 0) return false;
  }
  return true;
}

// Pixels of alpha 0 become 0 (the colour of a pixel nobody sees is not kept); only the 32- and
// 64-bit types have alpha. Rows without such a pixel are only read.
inline void CleanRow(uint8_t* row, int pixels, TBpp32) {
  int dirty = 0;
  for (int i = 0; i < pixels; ++i) {
    uint32_t w;
    std::memcpy(&w, row + size_t(i) * 4, 4);
    dirty += (w >> 24) == 0 && w != 0;
  }
  if (dirty == 0) return;
  for (int i = 0; i < pixels; ++i) {
    uint32_t w;
    std::memcpy(&w, row + size_t(i) * 4, 4);
    w = (w >> 24) == 0 ? 0 : w;
    std::memcpy(row + size_t(i) * 4, &w, 4);
  }
}
inline void CleanRow(uint8_t* row, int pixels, TBpp64) {
  int dirty = 0;
  for (int i = 0; i < pixels; ++i) {
    uint64_t w;
    std::memcpy(&w, row + size_t(i) * 8, 8);
    dirty += (w >> 48) == 0 && w != 0;
  }
  if (dirty == 0) return;
  for (int i = 0; i < pixels; ++i) {
    uint64_t w;
    std::memcpy(&w, row + size_t(i) * 8, 8);
    w = (w >> 48) == 0 ? 0 : w;
    std::memcpy(row + size_t(i) * 8, &w, 8);
  }
}
template <class P>
inline void CleanRow(uint8_t*, int, P) {}

}  // namespace tile_detail

template <class T, int N = 128>
class CImageTile {
  static_assert(N > 0 && (N & (N - 1)) == 0 && N % 8 == 0, "cells are a power of two >= 8");

 public:
  using TileType = T;
  using PixelType = typename T::Pixel;
  // 16-bit for 16- and 64-bit images, 8-bit otherwise.
  using Opacity = std::conditional_t<std::is_same_v<PixelType, TBpp16> ||
                                         std::is_same_v<PixelType, TBpp64>,
                                     uint16_t, uint8_t>;
  static constexpr int kTileSize = N;
  static constexpr int kBitsPerPixel = tile_detail::kBits<PixelType>;
  // Bytes of one tile row, in a tile and in a row cache (the 1-bit image packs 8 pixels a byte).
  static constexpr int kRowBytes = N * kBitsPerPixel / 8;
  // Row-cache slots of every successful Resize (their buffers come at first use).
  static constexpr int kCacheSlots = 16;

  CImageTile() = default;
  // A copy of src's pixels, cell by cell; the counters start from this image's own counting.
  explicit CImageTile(const CImageTile* src) {
    if (src == nullptr) return;
    Resize(src->width_, src->height_);
    for (int r = 0; r < rows_; ++r) {
      for (int c = 0; c < columns_; ++c) CopyTile(c, r, *src);
    }
  }
  CImageTile(const CImageTile&) = delete;
  CImageTile& operator=(const CImageTile&) = delete;
  ~CImageTile() { Free(); }

  // ---- Grid ----
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  int Count() const { return count_; }
  PixelType ClearColor() const { return clearColor_; }
  int CacheCount() const { return cacheCount_; }
  // Slots whose buffer has been allocated.
  int CacheSlotsInUse() const {
    int n = 0;
    for (int i = 0; i < cacheCount_; ++i) n += cache_[i] != nullptr;
    return n;
  }
  // Whether any cell holds a tile (flat cells do not count). Asked once per brush pass of a
  // whole canvas, so the pointers are OR-ed a block at a time (which vectorises) instead of
  // branching on each.
  bool AnyTile() const {
    constexpr int kBlock = 32;
    int i = 0;
    for (; i + kBlock <= count_; i += kBlock) {
      uintptr_t any = 0;
      for (int k = 0; k < kBlock; ++k) any |= reinterpret_cast<uintptr_t>(tiles_[i + k]);
      if (any != 0) return true;
    }
    for (; i < count_; ++i)
      if (tiles_[i] != nullptr) return true;
    return false;
  }
  // Cell index, or -1 outside the grid.
  int CellIndex(int c, int r) const {
    if (static_cast<uint32_t>(c) >= static_cast<uint32_t>(columns_) ||
        static_cast<uint32_t>(r) >= static_cast<uint32_t>(rows_)) {
      return -1;
    }
    return c + r * columns_;
  }
  // The tile of a cell, null for a flat cell or outside the grid.
  T* Tile(int c, int r) { return TileAt(CellIndex(c, r)); }
  const T* Tile(int c, int r) const { return TileAt(CellIndex(c, r)); }
  T* TileAt(int i) { return InGrid(i) ? tiles_[i] : nullptr; }
  const T* TileAt(int i) const { return InGrid(i) ? tiles_[i] : nullptr; }
  // The flat colour of a cell (what it reads as while it has no tile); clearColor outside.
  PixelType Color(int c, int r) const { return ColorAt(CellIndex(c, r)); }
  PixelType ColorAt(int i) const { return InGrid(i) ? colors_[i] : clearColor_; }
  // The change record of cell i; the undo history also writes it back. Throws std::out_of_range
  // for an index beyond the counters.
  TileCounter& Counter(int i) { return counters_.at(static_cast<size_t>(i)); }
  const TileCounter& Counter(int i) const { return counters_.at(static_cast<size_t>(i)); }
  const std::vector<TileCounter>& Counters() const { return counters_; }
  // While set, writes leave the change counters alone (a layer locks them while pixels are
  // lifted out and put back unchanged).
  bool NoCount() const { return noCount_; }
  void SetNoCount(bool on) { noCount_ = on; }

  // A new size starts over with every cell flat 0, every counter above all old ones (or 0 when
  // they were all 0) and 16 new row-cache slots, whose buffers are made at first use. The
  // present size only clears. On failure (refused size or allocation) the image is left 0 x 0
  // without arrays and false is returned.
  bool Resize(int w, int h);
  // Every cell flat in the clear colour; counts each cell that changes.
  void Clear() {
    for (int i = 0; i < count_; ++i) ClearCellAt(i);
  }
  // Releases tiles, arrays, counters and row caches; the image is then 0 x 0.
  void Free();

  // The cell becomes flat in the clear colour / in v; counted when it changes. Ignored outside.
  void ClearTile(int c, int r) { ClearCellAt(CellIndex(c, r)); }
  void SetTileColor(int c, int r, PixelType v) { SetCellColorAt(CellIndex(c, r), v); }

  // The tile of the cell, made from its flat colour when absent; counts one change whenever it
  // returns a tile. Null outside the grid or when the tile cannot be made.
  T* TileAlloc(int c, int r) {
    const int i = CellIndex(c, r);
    return i < 0 ? nullptr : AllocAt(i);
  }
  // As TileAlloc; the caller guarantees that the cell exists.
  T* TileAllocNC(int c, int r) { return AllocAt(c + r * columns_); }
  // As TileAlloc, but a tile made by this call holds undefined pixels instead of the flat
  // colour: for callers that write every pixel of it, those beyond the image edge included.
  T* TileAllocForOverwrite(int c, int r) {
    const int i = CellIndex(c, r);
    return i < 0 ? nullptr : AllocAt(i, false);
  }
  // TileAlloc for every cell under the pixel rectangle.
  void TileAllocRect(const NRECT* r)
    requires(kBitsPerPixel == 32 || kBitsPerPixel == 64)
  {
    if (r == nullptr) return;
    ForEachCell(*r, [&](int c, int row) { TileAlloc(c, row); });
  }

  // Cell (sc, sr) of src (its tile or its flat colour) into cell (dc, dr); a copied tile counts
  // twice (allocation and copy). A destination outside the grid is left alone.
  void CopyTile(int dc, int dr, const CImageTile& src, int sc, int sr);
  void CopyTile(int c, int r, const CImageTile& src) { CopyTile(c, r, src, c, r); }
  // Exchanges cell (c, r) with cell (oc, orow) of other: blocks move by pointer, flat colours
  // with them, and both cells count as changed. Pixels of a block beyond either image's edge
  // travel as they are. False, changing nothing, when either cell is outside its grid.
  bool SwapTile(int c, int r, CImageTile& other, int oc, int orow) {
    const int i = CellIndex(c, r), j = other.CellIndex(oc, orow);
    if (i < 0 || j < 0) return false;
    if (&other == this && i == j) return true;
    std::swap(tiles_[i], other.tiles_[j]);
    std::swap(colors_[i], other.colors_[j]);
    CountChange(i);
    other.CountChange(j);
    return true;
  }

  // ---- Row caches ----
  // Replaces the row caches by n full-width buffers, allocated now; false when one cannot be.
  bool AllocateCacheMT(int n);
  // The buffer of a slot (-1 means slot 0), null without one. The buffers are scratch space: a
  // const image hands them out too, so that it can serve as the source of a row-wise blit. A
  // slot without a buffer gets one here; a slot serves one thread at a time, so this needs no
  // lock. A buffer that cannot be allocated gives null (NImageMalloc notes the failure), as a
  // missing slot does, and is asked for again at the next call.
  PixelType* CacheMT(int slot, int /*y*/) const {
    if (slot == -1) slot = 0;
    if (slot < 0 || slot >= cacheCount_) return nullptr;
    PixelType* p = cache_[slot];
    return p != nullptr ? p : CacheAlloc(slot);
  }
  // Loads into buf the whole tile rows of row y that [x, x + w) touches; buf, or null when
  // nothing was loaded.
  PixelType* CachePush(PixelType* buf, int x, int y, int w) const;
  // Stores those tile rows back, making tiles where needed; an all-zero row over a cell flat in
  // the clear colour is skipped. True when a row was written.
  bool CachePop(const void* buf, int x, int y, int w);
  // Row y of the one tile under [x, x + w), to be read in place of a loaded row: the tile's
  // row, indexed from the first column of its cell, whose image x goes to *origin. Null where
  // the span leaves the image or crosses a cell seam, the cell has no tile, or y is the last row
  // of its cell (a vector load past the span then still lands inside the tile's block).
  const PixelType* TileRowAt(int x, int y, int w, int* origin) const {
    if (x < 0 || w <= 0 || y < 0 || y >= height_ || int64_t{x} + w > width_) return nullptr;
    const int c = x / N;
    if ((int64_t{x} + w - 1) / N != c || y % N == N - 1) return nullptr;
    const T* t = tiles_[(y / N) * columns_ + c];
    if (t == nullptr) return nullptr;
    *origin = c * N;
    return reinterpret_cast<const PixelType*>(TileRow(t, y % N));
  }

  // ---- Pixels ----
  PixelType PixelGet(int x, int y) const {
    if (!Inside(x, y)) return PixelType{};
    const int i = PixelCell(x, y);
    const T* t = tiles_[i];
    return t != nullptr ? t->PixelGet(x % N, y % N) : colors_[i];
  }
  void PixelGet2x2(int x, int y, PixelType& a, PixelType& b, PixelType& c, PixelType& d) const
    requires(kBitsPerPixel == 8 || kBitsPerPixel == 32)
  {
    a = PixelGet(x, y);
    b = PixelGet(x + 1, y);
    c = PixelGet(x, y + 1);
    d = PixelGet(x + 1, y + 1);
  }
  // Average over the square of radius r around (x, y), pixels outside counting as 0.
  PixelType PixelGetAverage(int x, int y, int r) const;

  // The address of the pixel in its tile, null for a flat cell (the caller then allocates the
  // tile before writing) or outside; *flat receives the cell's flat colour (0 outside). The
  // writing form counts one change of a tiled cell.
  PixelType* PixelAddressTC(int x, int y, PixelType* flat)
    requires(kBitsPerPixel != 1)
  {
    const int i = AddressCell(x, y, flat);
    if (i < 0 || tiles_[i] == nullptr) return nullptr;
    CountChange(i);
    return tiles_[i]->PixelAddress(x % N, y % N);
  }
  const PixelType* PixelAddressTC(int x, int y, PixelType* flat) const
    requires(kBitsPerPixel == 8 || kBitsPerPixel == 32 || kBitsPerPixel == 64)
  {
    const int i = AddressCell(x, y, flat);
    if (i < 0 || tiles_[i] == nullptr) return nullptr;
    return static_cast<const T*>(tiles_[i])->PixelAddress(x % N, y % N);
  }

  // The setters keep a flat cell flat where the write cannot change it, else allocate its tile;
  // each write to a tile counts one change (after the allocation's own).
  void PixelSet(int x, int y, PixelType c) {
    SetWith(x, y, [c](PixelType f) { return f == c; },
            [c](T* t, int tx, int ty) { t->PixelSetNC(tx, ty, c); });
  }
  void PixelSet(int x, int y, PixelType c, Opacity o) {
    SetWith(x, y, [c](PixelType f) { return f == c; },
            [c, o](T* t, int tx, int ty) { t->PixelSet(tx, ty, c, o); });
  }
  void PixelSetDA(int x, int y, PixelType c, Opacity o) {
    SetWith(x, y,
            [c, o](PixelType f) {
              // A partly transparent colour blended over itself raises the alpha: such a write
              // changes a flat cell of its own colour, as it would change the same pixels
              // stored in a tile.
              if constexpr (kBitsPerPixel == 32 || kBitsPerPixel == 64) {
                constexpr auto kFull = kBitsPerPixel == 32 ? 255u : 65535u;
                if (o != 0 && c.a != 0 && c.a != kFull) return false;
              }
              return f == c;
            },
            [c, o](T* t, int tx, int ty) { t->PixelSetDA(tx, ty, c, o); });
  }
  void PixelSetPA(int x, int y, PixelType c, Opacity o)
    requires(kBitsPerPixel == 32)
  {
    SetWith(x, y, [c](PixelType f) { return f == c; },
            [c, o](T* t, int tx, int ty) { t->PixelSetPA(tx, ty, c, o); });
  }
  void PixelSetMix(int x, int y, PixelType c, Opacity o) {
    SetWith(x, y, [](PixelType) { return false; },
            [c, o](T* t, int tx, int ty) { t->PixelSetMix(tx, ty, c, o); });
  }
  void PixelSetAbove(int x, int y, PixelType c, Opacity o) {
    // The 64-bit setter still moves the colour toward c when c is below the pixel, so only an
    // equal colour leaves a flat cell as it is there.
    SetWith(x, y,
            [c](PixelType f) {
              if constexpr (kBitsPerPixel == 64) return f == c;
              return tile_detail::Value(c) < tile_detail::Value(f);
            },
            [c, o](T* t, int tx, int ty) { t->PixelSetAbove(tx, ty, c, o); });
  }
  void PixelSetAbove(int x, int y, PixelType c)
    requires(kBitsPerPixel <= 16)
  {
    SetWith(x, y, [c](PixelType f) { return tile_detail::Value(c) < tile_detail::Value(f); },
            [c](T* t, int tx, int ty) { t->PixelSetAbove(tx, ty, c); });
  }
  void PixelSetBelow(int x, int y, PixelType c)
    requires(kBitsPerPixel <= 8)
  {
    SetWith(x, y, [c](PixelType f) { return tile_detail::Value(c) > tile_detail::Value(f); },
            [c](T* t, int tx, int ty) { t->PixelSetBelow(tx, ty, c); });
  }
  // 1-bit: stores the byte c.v as the eight pixels of the tile-row byte holding (x, y). A zero
  // byte never makes a tile; readers of 1-bit files write into fresh images flat 0.
  void PixelSet8(int x, int y, PixelType c)
    requires(kBitsPerPixel == 1)
  {
    if (!Inside(x, y)) return;
    const int i = PixelCell(x, y);
    if (c.v == 0 && tiles_[i] == nullptr) return;
    T* t = AllocAt(i);
    if (t == nullptr) return;
    t->PixelSet8(x % N, y % N, c);
    CountChange(i);
  }

  // ---- Spans (kelm/pixel/img_tile_blend.h) ----
  // Pixels min(x0, x1) .. max(x0, x1) of row y blended onto destination alpha; false when the
  // row or the span misses the image.
  bool DrawXLine(int x0, int x1, int y, PixelType c, Opacity o);
  bool DrawXLineAbove(int x0, int x1, int y, PixelType c, uint16_t o)
    requires(kBitsPerPixel == 16);
  // Anti-aliased span with fractional end pixels; false only for a row outside the image.
  bool DrawXLineAA(double x0, double x1, int y, PixelType c, Opacity o);
  // Whether a cell of row y under [x, x + w) has a tile or a flat colour other than the clear
  // colour (cells, not pixels).
  bool IsLineColored(int x, int y, int w) const {
    if (y < 0 || y >= height_ || columns_ == 0) return false;
    const int64_t first = std::max(x, 0) / N;
    const int64_t last = std::min<int64_t>((int64_t{x} + w - 1) / N, columns_ - 1);
    const int base = (y / N) * columns_;
    for (int64_t c = first; c <= last; ++c) {
      const int i = base + int(c);
      if (tiles_[i] != nullptr || !(colors_[i] == clearColor_)) return true;
    }
    return false;
  }

  // ---- Fills, blits and copies ----
  // Rows of the clipped rectangle through the record's fill kernel (kelm/pixel). False when
  // nothing of the rectangle lies inside.
  bool Fill(const CBltInfo<PixelType>* info, int x, int y, int w, int h);
  // Blends the rectangle of src (another image) at (sx, sy) onto (dx, dy) through the record's
  // kernel, skipping empty source rows where the kernel allows (kelm/pixel).
  bool Blt(const CBltInfo<PixelType>* info, int dx, int dy, const CImageTile& src, int sx, int sy,
           int w, int h);
  // This image becomes a copy of the plain image, size included; only cells with a non-zero
  // pixel get tiles.
  void Copy(const T* p);
  // The pixels of src inside r; nothing when the sizes differ. Whole flat cells stay flat.
  void Copy(const CImageTile& src, const NRECT* r);
  // Clears this image and copies every cell of src to the cell offset (x / N, y / N).
  void CopyAligned(int x, int y, const CImageTile& src);
  // Draws the whole image into the plain image p, resizing it.
  // (Spelled through the pixel type: clang matches an out-of-line constraint only when it does
  // not name a member.)
  void Export(T* p) const
    requires(kTileBits<T> == 8 || kTileBits<T> == 16 || kTileBits<T> == 32);
  // The cells under r made equal to src (same size only).
  void Sync(const CImageTile& src, const NRECT* r);
  // The cells of d's dirty cells made equal to src; false when d's unit is not N or the sizes
  // differ.
  bool Sync(const CImageTile& src, const CDirtyRect* d)
    requires(kTileBits<T> == 32);
  // The logical filters of the 8-bit image (kelm/pixel).
  bool Filter(TFilterType type, PixelType value)
    requires(kBitsPerPixel == 8);
  // Grows the image by the margins and moves the content by (left, top); negative margins crop.
  // A resulting side below 0 or beyond int32 changes nothing (kelm/pixel).
  void Expand(int top, int bottom, int left, int right);

  // ---- Optimisation and coverage ----
  // A uniform tile becomes a flat cell; with clean, fully transparent pixels are first zeroed.
  // Neither is counted: the pixels do not change. Only the cell itself is touched (no
  // image-wide state), so different cells may be optimised on different threads at once.
  void OptimizeTile(int c, int r, bool clean);
  void Optimize(int x, int y, int w, int h);
  // Bounds of the coloured cells (a tile, or a flat colour other than 0) clipped to the image.
  NRECT ColoredRect() const;
  // Bounds of the non-zero pixels; null when there is none.
  NRECT ColoredRectDetail() const;
  // Whether a coloured cell meets r.
  bool IsTileColored(const NRECT& r) const;
  std::vector<NPOS> ColoredTilePos() const;
  // The squares of the cells that have a tile, not clipped to the image.
  std::vector<NRECT> AllocatedTileRects() const;

 private:
  bool InGrid(int i) const { return i >= 0 && i < count_; }
  bool Inside(int x, int y) const {
    return static_cast<uint32_t>(x) < static_cast<uint32_t>(width_) &&
           static_cast<uint32_t>(y) < static_cast<uint32_t>(height_);
  }
  int PixelCell(int x, int y) const { return x / N + (y / N) * columns_; }
  bool IsColoredCell(int i) const {
    return tiles_[i] != nullptr || tile_detail::Value(colors_[i]) != 0;
  }
  void CountChange(int i) {
    if (!noCount_) ++counters_[static_cast<size_t>(i)].count;
  }
  void ClearCellAt(int i) { SetCellColorAt(i, clearColor_); }
  void SetCellColorAt(int i, PixelType v) {
    if (!InGrid(i)) return;
    if (tiles_[i] != nullptr) {
      delete tiles_[i];
      tiles_[i] = nullptr;
    } else if (colors_[i] == v) {
      return;
    }
    colors_[i] = v;
    CountChange(i);
  }
  // The tile of cell i, made when absent (filled with the cell's flat colour when fill is set);
  // counts one change whenever it returns a tile.
  T* AllocAt(int i, bool fill = true);
  int AddressCell(int x, int y, PixelType* flat) const {
    *flat = PixelType{};
    if (!Inside(x, y)) return -1;
    const int i = PixelCell(x, y);
    *flat = colors_[i];
    return i;
  }
  template <class KeepFlat, class Apply>
  void SetWith(int x, int y, KeepFlat keepFlat, Apply apply) {
    if (!Inside(x, y)) return;
    const int i = PixelCell(x, y);
    T* t = tiles_[i];
    if (t == nullptr) {
      if (keepFlat(colors_[i])) return;
      t = AllocAt(i);
      if (t == nullptr) return;
    }
    apply(t, x % N, y % N);
    CountChange(i);
  }
  // Calls fn(c, r) for every grid cell under the pixel rectangle, rows outer.
  template <class Fn>
  void ForEachCell(const NRECT& r, Fn&& fn) const {
    if (r.IsNull()) return;
    NRECT cells(r);
    cells.AlignDiv(N);
    const int64_t c0 = std::max<int64_t>(cells.x, 0);
    const int64_t c1 = std::min<int64_t>(int64_t{cells.x} + cells.width, columns_);
    const int64_t r0 = std::max<int64_t>(cells.y, 0);
    const int64_t r1 = std::min<int64_t>(int64_t{cells.y} + cells.height, rows_);
    for (int64_t row = r0; row < r1; ++row) {
      for (int64_t c = c0; c < c1; ++c) fn(int(c), int(row));
    }
  }
  static uint8_t* TileRow(T* t, int y) {
    return reinterpret_cast<uint8_t*>(t->Pixels()) + ptrdiff_t{y} * t->BytesPerRow();
  }
  static const uint8_t* TileRow(const T* t, int y) {
    return reinterpret_cast<const uint8_t*>(t->Pixels()) + ptrdiff_t{y} * t->BytesPerRow();
  }
  static void CopyTilePixels(T* dst, const T* src) {
    std::memcpy(TileRow(dst, 0), TileRow(src, 0), size_t{N} * kRowBytes);
  }
  bool NonZeroPixel(int x, int y) const { return tile_detail::Value(PixelGet(x, y)) != 0; }
  void FreeCaches();
  // An array of n slots without buffers; false when it cannot be allocated.
  bool ReserveCaches(int n);
  PixelType* CacheAlloc(int slot) const;

  int32_t width_ = 0;
  int32_t height_ = 0;
  PixelType** cache_ = nullptr;
  int32_t cacheCount_ = 0;
  T** tiles_ = nullptr;
  int32_t columns_ = 0;
  int32_t rows_ = 0;
  int32_t count_ = 0;
  PixelType* colors_ = nullptr;
  PixelType clearColor_{};
  std::vector<TileCounter> counters_;
  bool noCount_ = false;
};

// ---- Grid and allocation ----

template <class T, int N>
bool CImageTile<T, N>::Resize(int w, int h) {
  uint64_t m = 0;
  const size_t known = std::min(counters_.size(), static_cast<size_t>(std::max(count_, 0)));
  for (size_t i = 0; i < known; ++i) m = std::max(m, counters_[i].count);
  Clear();
  if (w == width_ && h == height_) return true;

  Free();
  // Checked before anything is allocated: the cell count in 64 bits, within the cap.
  if (w < 0 || h < 0) return false;
  const int64_t columns = (int64_t{w} + N - 1) / N;
  const int64_t rows = (int64_t{h} + N - 1) / N;
  const int64_t count = columns * rows;
  if (count > kTileMaxCells) return false;

  T** tiles = new (std::nothrow) T*[static_cast<size_t>(count)]();
  PixelType* colors = new (std::nothrow) PixelType[static_cast<size_t>(count)]();
  if (tiles == nullptr || colors == nullptr) {
    delete[] tiles;
    delete[] colors;
    return false;
  }
  try {
    counters_.assign(static_cast<size_t>(count), TileCounter{});
  } catch (const std::bad_alloc&) {
    delete[] tiles;
    delete[] colors;
    return false;
  }
  tiles_ = tiles;
  colors_ = colors;
  width_ = w;
  height_ = h;
  columns_ = static_cast<int32_t>(columns);
  rows_ = static_cast<int32_t>(rows);
  count_ = static_cast<int32_t>(count);
  // Above every counter of the old grid, so that nothing compares equal to an earlier state.
  if (m != 0 && !noCount_) {
    for (TileCounter& k : counters_) k.count = m + 1;
  }
  if (!ReserveCaches(kCacheSlots)) {
    Free();
    return false;
  }
  return true;
}

template <class T, int N>
void CImageTile<T, N>::Free() {
  if (tiles_ != nullptr) {
    for (int i = 0; i < count_; ++i) delete tiles_[i];
    delete[] tiles_;
    tiles_ = nullptr;
  }
  delete[] colors_;
  colors_ = nullptr;
  counters_.clear();
  counters_.shrink_to_fit();
  FreeCaches();
  // No dimensions without arrays: everything after Free sees an empty grid.
  width_ = height_ = columns_ = rows_ = count_ = 0;
}

template <class T, int N>
void CImageTile<T, N>::FreeCaches() {
  if (cache_ != nullptr) {
    for (int i = 0; i < cacheCount_; ++i) std::free(cache_[i]);
    delete[] cache_;
    cache_ = nullptr;
  }
  cacheCount_ = 0;
}

template <class T, int N>
T* CImageTile<T, N>::AllocAt(int i, bool fill) {
  T* t = tiles_[i];
  if (t == nullptr) {
    // Made at its size: the default constructor would allocate a 1 x 1 block only to free it.
    t = new (std::nothrow) T(N, N);
    if (t == nullptr) return nullptr;
    if (t->Width() != N || t->Height() != N || t->Pixels() == nullptr) {
      delete t;
      return nullptr;
    }
    // Tile blocks come through the image block pool (img_block_pool.h): a recycled one is
    // resident, a fresh one backed in one request.
    if (fill) tile_detail::FillRow(TileRow(t, 0), size_t{N} * kRowBytes, colors_[i]);
    tiles_[i] = t;
  }
  CountChange(i);
  return t;
}

template <class T, int N>
void CImageTile<T, N>::CopyTile(int dc, int dr, const CImageTile& src, int sc, int sr) {
  const int d = CellIndex(dc, dr);
  if (d < 0) return;
  const int s = src.CellIndex(sc, sr);
  const PixelType v = s >= 0 ? src.colors_[s] : src.clearColor_;
  const T* st = s >= 0 ? src.tiles_[s] : nullptr;
  if (st == nullptr) {
    SetCellColorAt(d, v);
    return;
  }
  // Unfilled: the copy writes every byte. (A tile copied onto itself already exists.)
  T* t = AllocAt(d, false);
  if (t != nullptr && t != st) CopyTilePixels(t, st);
  colors_[d] = v;
  if (t != nullptr) CountChange(d);
}

// ---- Row caches ----

template <class T, int N>
bool CImageTile<T, N>::ReserveCaches(int n) {
  FreeCaches();
  if (n < 0) n = 0;
  cache_ = new (std::nothrow) PixelType*[static_cast<size_t>(n)]();
  if (cache_ == nullptr) return false;
  cacheCount_ = n;
  return true;
}

template <class T, int N>
typename CImageTile<T, N>::PixelType* CImageTile<T, N>::CacheAlloc(int slot) const {
  // At least one tile row, so that a 0-wide image still gets real buffers.
  const uint64_t bytes = uint64_t(std::max(columns_, 1)) * kRowBytes;
  cache_[slot] = static_cast<PixelType*>(NImageMalloc(bytes));
  return cache_[slot];
}

template <class T, int N>
bool CImageTile<T, N>::AllocateCacheMT(int n) {
  if (!ReserveCaches(n)) return false;
  for (int i = 0; i < n; ++i) {
    if (CacheAlloc(i) == nullptr) return false;
  }
  return true;
}

template <class T, int N>
typename CImageTile<T, N>::PixelType* CImageTile<T, N>::CachePush(PixelType* buf, int x, int y,
                                                                  int w) const {
  if (buf == nullptr || w <= 0) return nullptr;
  int64_t sx = x, sw = w;
  if (sx < 0) {
    sw += sx;
    if (sw <= 0) return nullptr;
    sx = 0;
  }
  if (sx + sw > width_) sw = width_ - sx;
  if (y < 0 || y >= height_) return nullptr;
  const int64_t first = std::min<int64_t>(sx / N, columns_ - 1);
  const int64_t last = std::clamp<int64_t>((sx + sw - 1) / N, 0, columns_ - 1);
  if (first > last) return buf;
  uint8_t* out = reinterpret_cast<uint8_t*>(buf);
  const int base = (y / N) * columns_;
  const int ty = y % N;
  for (int64_t c = first; c <= last; ++c) {
    const int i = base + int(c);
    uint8_t* dst = out + c * kRowBytes;
    if (const T* t = tiles_[i]) {
      // Through the library's copy: a constant 512-byte memcpy inlines to a slow string move.
      NMemCpy(dst, TileRow(t, ty), kRowBytes);
    } else {
      tile_detail::FillRow(dst, kRowBytes, colors_[i]);
    }
  }
  return buf;
}

template <class T, int N>
bool CImageTile<T, N>::CachePop(const void* buf, int x, int y, int w) {
  // Rows outside the image were never pushed; refusing them keeps a stray call harmless.
  if (buf == nullptr || w <= 0 || y < 0 || y >= height_ || columns_ == 0) return false;
  const int64_t first = std::clamp<int64_t>(x / N, 0, columns_ - 1);
  const int64_t last = std::clamp<int64_t>((int64_t{x} + w - 1) / N, 0, columns_ - 1);
  if (first > last) return false;
  const uint8_t* in = static_cast<const uint8_t*>(buf);
  const int base = (y / N) * columns_;
  const int ty = y % N;
  bool written = false;
  for (int64_t c = first; c <= last; ++c) {
    const int i = base + int(c);
    const uint8_t* src = in + c * kRowBytes;
    T* t = tiles_[i];
    if (t != nullptr) {
      CountChange(i);  // what TileAlloc counts for an existing tile
    } else {
      if (colors_[i] == clearColor_ && tile_detail::IsZeroRow(src, kRowBytes)) continue;
      t = AllocAt(i);
      if (t == nullptr) continue;
    }
    NMemCpy(TileRow(t, ty), src, kRowBytes);
    written = true;
  }
  return written;
}

// ---- Pixels ----

template <class T, int N>
typename CImageTile<T, N>::PixelType CImageTile<T, N>::PixelGetAverage(int x, int y,
                                                                       int r) const {
  if (r == 0) return PixelGet(x, y);
  typename tile_detail::SumOf<PixelType>::type sum;
  const PixelType zero{};
  for (int64_t yy = int64_t{y} - r; yy <= int64_t{y} + r; ++yy) {
    for (int64_t xx = int64_t{x} - r; xx <= int64_t{x} + r; ++xx) {
      const bool inside = xx >= 0 && yy >= 0 && xx < width_ && yy < height_;
      const PixelType p = inside ? PixelGet(int(xx), int(yy)) : zero;
      sum.Add(&p);
    }
  }
  return sum.Average();
}

}  // namespace kelm

#include "kelm/image/img_tile_ops.h"
