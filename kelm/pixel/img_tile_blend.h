// The members of the tiled image that run compositing kernels: the spans, the rectangle fill and
// blit, and Expand (which blits), and the 8-bit logical filters. They live with the kernels so
// that the image library stays below them. Every depth's are instantiated in
// img_tile_blend.cpp.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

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

namespace kelm {

namespace tile_detail {

template <class P, class O>
inline CBltInfo<P> SpanRecord(TBltType type, P c, O o) {
  CBltInfo<P> info;
  info.type = type;
  info.color = c;
  info.opacity = static_cast<typename CBltInfo<P>::TChannel>(o);
  return info;
}

// The pixel holding the real coordinate v, clamped into [lo, hi] before the conversion so that
// huge or infinite ends stay defined.
inline int64_t FloorClamped(double v, int64_t lo, int64_t hi) {
  if (!(v > double(lo))) return lo;
  if (v >= double(hi)) return hi;
  return static_cast<int64_t>(std::floor(v));
}

// Whether the kernel the record selects leaves the destination as it is over an all-zero source
// row. The route may send a type to another kernel (1-bit rows copy for the blends they lack),
// and then that kernel's rule holds, not the type's.
template <class P>
bool SkipsZeroSource(const CBltInfo<P>* info) {
  return SkipsEmptySource<P, P>(info);
}

// Pixels x0..x1 (either order, clipped) of row y filled by one span kernel through the row cache.
template <class Img, class Pixel, class Op>
bool FillRowSpan(Img& img, int x0, int x1, int y, TBltType type, Pixel c, Op o) {
  if (y < 0 || y >= img.Height()) return false;
  const int lo = std::min(x0, x1), hi = std::max(x0, x1);
  if (hi < 0 || lo >= img.Width()) return false;
  const int start = std::max(lo, 0);
  const int n = std::min(hi, img.Width() - 1) - start + 1;
  const CBltInfo<Pixel> info = SpanRecord(type, c, o);
  if constexpr (Img::kBitsPerPixel >= 8) {
    // A span inside one cell that has its block (a panel border, most spans of a small shape)
    // is filled in the block's row: the row cache would copy the whole tile row in and out for
    // it. TileAlloc counts the one change that the cache's store would.
    constexpr int kN = Img::kTileSize;
    const int column = start / kN;
    if ((start + n - 1) / kN == column && img.Tile(column, y / kN) != nullptr) {
      auto* t = img.TileAlloc(column, y / kN);
      if (t == nullptr) return true;
      auto* row = reinterpret_cast<Pixel*>(reinterpret_cast<uint8_t*>(t->Pixels()) +
                                           ptrdiff_t{y % kN} * t->BytesPerRow());
      kelm::Fill(&info, row, start % kN, n);
      return true;
    }
  }
  Pixel* buf = img.CacheMT(0, y);
  img.CachePush(buf, start, y, n);
  kelm::Fill(&info, buf, start, n);
  img.CachePop(buf, start, y, n);
  return true;
}

}  // namespace tile_detail

template <class T, int N>
bool CImageTile<T, N>::DrawXLine(int x0, int x1, int y, PixelType c, Opacity o) {
  return tile_detail::FillRowSpan(*this, x0, x1, y, BLT_NORMAL_DA, c, o);
}

template <class T, int N>
bool CImageTile<T, N>::DrawXLineAbove(int x0, int x1, int y, PixelType c, uint16_t o)
  requires(kBitsPerPixel == 16)
{
  return tile_detail::FillRowSpan(*this, x0, x1, y, BLT_ABOVE, c, o);
}

template <class T, int N>
bool CImageTile<T, N>::DrawXLineAA(double x0, double x1, int y, PixelType c, Opacity o) {
  if (y < 0 || y >= height_) return false;
  if (std::isnan(x0) || std::isnan(x1)) return true;
  const double lo = std::min(x0, x1), hi = std::max(x0, x1);
  if (hi < 0 || lo >= width_) return true;
  // The span kernel writes every pixel from the one holding lo to the one holding hi (clamped to
  // the row); the cache must carry all of them, including an end pixel that falls into the next
  // tile column, or that pixel would be lost at the tile seam.
  int64_t first = tile_detail::FloorClamped(lo, 0, width_ - 1);
  int64_t last = tile_detail::FloorClamped(hi, 0, width_ - 1);
  if constexpr (kBitsPerPixel == 1) {
    // The 1-bit span is trunc(lo) .. trunc(lo) + trunc(hi - lo + 1) - 1: truncation rounds a
    // negative start up, so the span may end one or two pixels past the one holding hi.
    const double from = std::trunc(lo), to = from + std::trunc(hi - lo + 1.0) - 1.0;
    if (to < 0) return true;
    first = tile_detail::FloorClamped(from, 0, width_ - 1);
    last = tile_detail::FloorClamped(to, 0, width_ - 1);
  }
  const int start = int(first), n = int(last - first + 1);
  // The span kernel picks its blend from each pixel's alpha, not from the record's type.
  const CBltInfo<PixelType> info = tile_detail::SpanRecord(BLT_NORMAL_DA, c, o);
  PixelType* buf = CacheMT(0, y);
  CachePush(buf, start, y, n);
  kelm::FillAA(&info, buf, width_, lo, hi);
  CachePop(buf, start, y, n);
  return true;
}

template <class T, int N>
bool CImageTile<T, N>::Fill(const CBltInfo<PixelType>* info, int x, int y, int w, int h) {
  if (info == nullptr) return false;
  const TClipSize size{width_, height_};
  TClipFillInfo r{x, y, w, h};
  if (!ClipFillInfo(&size, &r)) return false;
  if (r.height <= 0) return true;
  const TFillFunc<PixelType> fn = GetFillFunc(info);
  PixelType* buf = CacheMT(0, 0);
  for (int row = r.y; row < r.y + r.height; ++row) {
    CachePush(buf, r.x, row, r.width);
    blt_detail::FillWith(info, fn, buf, r.x, r.width);
    CachePop(buf, r.x, row, r.width);
  }
  return true;
}

template <class T, int N>
bool CImageTile<T, N>::Blt(const CBltInfo<PixelType>* info, int dx, int dy, const CImageTile& src,
                           int sx, int sy, int w, int h) {
  // The source's row cache is the same memory as this image's when they are one object.
  if (info == nullptr || &src == this) return false;
  TClipBltInfo clip;
  SetClipBltInfo(&clip, sx, sy, w, h, dx, dy);
  const TClipSize ss{src.width_, src.height_};
  const TClipSize ds{width_, height_};
  if (!ClipBltInfo(&ss, &ds, &clip)) return false;
  const auto fn = GetBltFunc(info, static_cast<const PixelType*>(nullptr));
  if (clip.height <= 0) return true;
  const bool skipEmpty = tile_detail::SkipsZeroSource(info);
  PixelType* sbuf = src.CacheMT(0, 0);
  PixelType* dbuf = CacheMT(0, 0);
  for (int i = clip.dy; i < clip.dy + clip.height; ++i) {
    const int j = clip.sy + (i - clip.dy);
    if (skipEmpty && !src.IsLineColored(clip.sx, j, clip.width)) continue;
    src.CachePush(sbuf, clip.sx, j, clip.width);
    CachePush(dbuf, clip.dx, i, clip.width);
    kelm::Blt(info, fn, static_cast<const PixelType*>(sbuf), clip.sx, dbuf, clip.dx, clip.width);
    CachePop(dbuf, clip.dx, i, clip.width);
  }
  return true;
}

template <class T, int N>
void CImageTile<T, N>::Expand(int top, int bottom, int left, int right) {
  const int64_t w = int64_t{width_} + left + right;
  const int64_t h = int64_t{height_} + top + bottom;
  if (w < 0 || h < 0 || w > std::numeric_limits<int32_t>::max() ||
      h > std::numeric_limits<int32_t>::max()) {
    return;
  }
  // Growth by whole cells on the left and top keeps every cell whole: the blocks move by
  // pointer instead of being copied out and back (a layer grown for a transform is large).
  if (left >= 0 && top >= 0 && right >= 0 && bottom >= 0 && left % N == 0 && top % N == 0 && count_ > 0) {
    CImageTile grown;
    grown.clearColor_ = clearColor_;
    grown.noCount_ = noCount_;
    if (grown.Resize(int(w), int(h))) {
      // As Resize counts: every counter above all old ones.
      uint64_t m = 0;
      for (int i = 0; i < count_ && size_t(i) < counters_.size(); ++i) m = std::max(m, counters_[size_t(i)].count);
      if (m != 0 && !noCount_) {
        for (TileCounter& k : grown.counters_) k.count = m + 1;
      }
      const int dc = left / N, dr = top / N;
      // Pixels of the last column and row of cells beyond the old edge: the copy leaves them 0.
      const int cutX = width_ % N, cutY = height_ % N;
      for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < columns_; ++c) {
          grown.SwapTile(c + dc, r + dr, *this, c, r);
          const bool lastC = cutX != 0 && c == columns_ - 1, lastR = cutY != 0 && r == rows_ - 1;
          if (!lastC && !lastR) continue;
          const int gi = grown.CellIndex(c + dc, r + dr);
          T* t = grown.tiles_[gi];
          if (t == nullptr) {
            if (tile_detail::Value(grown.colors_[gi]) == 0) continue;
            t = grown.AllocAt(gi);
            if (t == nullptr) continue;
          }
          for (int y = 0; y < N; ++y) {
            const int x0 = (lastR && y >= cutY) ? 0 : (lastC ? cutX : N);
            if constexpr (kBitsPerPixel >= 8) {
              // Whole bytes: the rest of the row at once.
              constexpr size_t kBytes = kBitsPerPixel / 8;
              if (x0 < N) {
                std::memset(TileRow(t, y) + size_t(x0) * kBytes, 0, size_t(N - x0) * kBytes);
              }
            } else {
              for (int x = x0; x < N; ++x) t->PixelSet(x, y, PixelType{});
            }
          }
        }
      }
      std::swap(tiles_, grown.tiles_);
      std::swap(colors_, grown.colors_);
      std::swap(counters_, grown.counters_);
      std::swap(cache_, grown.cache_);
      std::swap(cacheCount_, grown.cacheCount_);
      std::swap(width_, grown.width_);
      std::swap(height_, grown.height_);
      std::swap(columns_, grown.columns_);
      std::swap(rows_, grown.rows_);
      std::swap(count_, grown.count_);
      return;
    }
  }
  const CImageTile copy(this);
  Resize(int(w), int(h));
  CBltInfo<PixelType> info;
  info.type = BLT_COPY;
  Blt(&info, left, top, copy, 0, 0, copy.width_, copy.height_);
}

template <class T, int N>
bool CImageTile<T, N>::Filter(TFilterType type, PixelType value)
  requires(kBitsPerPixel == 8)
{
  for (int i = 0; i < count_; ++i) {
    if (type == 3) {
      // Inverting keeps flat cells flat: their colour is inverted instead.
      if (T* t = tiles_[i]) {
        CountChange(i);
        t->Filter(type, value);
      } else {
        SetCellColorAt(i, PixelType{static_cast<uint8_t>(255 - colors_[i].v)});
      }
    } else if (T* t = AllocAt(i)) {
      t->Filter(type, value);
    }
  }
  return true;
}

// Every depth's members are compiled once, in img_tile_blend.cpp.
#define KELM_TILE_BLEND_EXTERN(Image, Pixel, Opacity)                                           \
  extern template bool CImageTile<Image, 128>::DrawXLine(int, int, int, Pixel, Opacity);        \
  extern template bool CImageTile<Image, 128>::DrawXLineAA(double, double, int, Pixel, Opacity); \
  extern template bool CImageTile<Image, 128>::Fill(const CBltInfo<Pixel>*, int, int, int, int); \
  extern template bool CImageTile<Image, 128>::Blt(                                             \
      const CBltInfo<Pixel>*, int, int, const CImageTile<Image, 128>&, int, int, int, int);     \
  extern template void CImageTile<Image, 128>::Expand(int, int, int, int);

KELM_TILE_BLEND_EXTERN(CImage1, TBpp1, uint8_t)
KELM_TILE_BLEND_EXTERN(CImage8, TBpp8, uint8_t)
KELM_TILE_BLEND_EXTERN(CImage16, TBpp16, uint16_t)
KELM_TILE_BLEND_EXTERN(CImage32, TBpp32, uint8_t)
KELM_TILE_BLEND_EXTERN(CImage64, TBpp64, uint16_t)
#undef KELM_TILE_BLEND_EXTERN

extern template bool CImageTile<CImage16, 128>::DrawXLineAbove(int, int, int, TBpp16, uint16_t);
extern template bool CImageTile<CImage8, 128>::Filter(TFilterType, TBpp8);

}  // namespace kelm
