// The cell-wise operations of the tiled image: copies from plain and tiled images, export to a
// plain image, synchronisation of a working copy by rectangle or dirty grid, the collapse of
// uniform tiles and the coverage queries. None of them runs a compositing kernel, so they live
// with the image library. Included by img_tile.h; include that one.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kelm/base/dirty_rect.h"
#include "kelm/base/run_claim.h"
#include "kelm/image/img_tile.h"

namespace kelm {

// ---- Copies ----

template <class T, int N>
void CImageTile<T, N>::Copy(const T* p) {
  if (p == nullptr) return;
  Resize(p->Width(), p->Height());
  PixelType* buf = CacheMT(0, 0);
  if (buf == nullptr || p->Pixels() == nullptr) return;
  const int rowBytes = p->BytesPerRow();
  if (rowBytes <= 0 || int64_t{rowBytes} > int64_t{columns_} * kRowBytes) return;
  uint8_t* out = reinterpret_cast<uint8_t*>(buf);
  for (int i = 0; i < height_; ++i) {
    // The image was just cleared and its clear colour is 0, so the pushed rows are zero: or-ing
    // the plain row onto them, as the row copy of a bitwise-or blit would, is a byte copy.
    CachePush(buf, 0, i, width_);
    const uint8_t* src = reinterpret_cast<const uint8_t*>(p->Pixels()) + ptrdiff_t{i} * rowBytes;
    if constexpr (kBitsPerPixel == 1) {
      // Bits past the width in the last byte are not pixels of the plain row.
      const int full = width_ / 8, rest = width_ % 8;
      std::memcpy(out, src, size_t(full));
      if (rest != 0) {
        const uint8_t mask = static_cast<uint8_t>((1u << rest) - 1);
        out[full] = static_cast<uint8_t>((out[full] & ~mask) | (src[full] & mask));
      }
    } else {
      std::memcpy(out, src, size_t(rowBytes));
    }
    CachePop(buf, 0, i, width_);
  }
}

template <class T, int N>
void CImageTile<T, N>::Copy(const CImageTile& src, const NRECT* r) {
  if (r == nullptr || src.width_ != width_ || src.height_ != height_) return;
  ForEachCell(*r, [&](int c, int row) {
    const int i = c + row * columns_;
    const NRECT square(c * N, row * N, N, N);
    NRECT q = NRECT::And(&square, r);
    q.Move(-c * N, -row * N);
    const T* s = src.tiles_[i];
    const PixelType m = src.colors_[i];
    T* t = tiles_[i];
    if (t != nullptr) CountChange(i);
    if (q.width == N && q.height == N && s == nullptr && t == nullptr) {
      SetCellColorAt(i, m);
      return;
    }
    if (t == nullptr) {
      t = AllocAt(i);
      if (t == nullptr) return;
    }
    if (s != nullptr) {
      t->Blt(s, &q);
    } else {
      t->Fill(q.x, q.y, q.width, q.height, m);
    }
  });
}

template <class T, int N>
void CImageTile<T, N>::CopyAligned(int x, int y, const CImageTile& src) {
  if (&src == this) {
    // Clearing first would wipe the source: copy from a snapshot.
    const CImageTile snapshot(this);
    CopyAligned(x, y, snapshot);
    return;
  }
  Clear();
  const int oc = x / N, orow = y / N;
  for (int i = 0; i < src.rows_; ++i) {
    for (int j = 0; j < src.columns_; ++j) {
      const int64_t dc = int64_t{oc} + j, dr = int64_t{orow} + i;
      if (dc < 0 || dr < 0 || dc >= columns_ || dr >= rows_) continue;
      CopyTile(int(dc), int(dr), src, j, i);
    }
  }
}

template <class T, int N>
void CImageTile<T, N>::Export(T* p) const
  requires(kTileBits<T> == 8 || kTileBits<T> == 16 || kTileBits<T> == 32)
{
  if (p == nullptr) return;
  p->Resize(width_, height_);
  // Each row of cells writes its own rows of p: the rows go to the job runner.
  NRunClaimed(rows_, 0, nullptr, [&](int64_t r64, int) {
    const int r = int(r64);
    for (int c = 0; c < columns_; ++c) {
      const int i = c + r * columns_;
      if (const T* t = tiles_[i]) {
        p->Blt(c * N, r * N, t);
      } else {
        p->Fill(c * N, r * N, N, N, colors_[i]);
      }
    }
  });
}

template <class T, int N>
void CImageTile<T, N>::Sync(const CImageTile& src, const NRECT* r) {
  if (r == nullptr || r->IsNull() || src.width_ != width_ || src.height_ != height_) return;
  if (&src == this) return;
  ForEachCell(*r, [&](int c, int row) {
    const int i = c + row * columns_;
    if (const T* s = src.tiles_[i]) {
      if (T* t = AllocAt(i, false)) CopyTilePixels(t, s);  // unfilled: every byte is copied
    } else {
      SetCellColorAt(i, src.colors_[i]);
    }
  });
}

template <class T, int N>
bool CImageTile<T, N>::Sync(const CImageTile& src, const CDirtyRect* d)
  requires(kTileBits<T> == 32)
{
  if (d == nullptr || d->Unit() != N || src.width_ != width_ || src.height_ != height_) {
    return false;
  }
  std::vector<NRECT> squares;
  d->GetRects(squares);
  for (const NRECT& s : squares) CopyTile(s.x / N, s.y / N, src);
  return true;
}

// ---- Optimisation ----

template <class T, int N>
void CImageTile<T, N>::OptimizeTile(int c, int r, bool clean) {
  const int i = CellIndex(c, r);
  if (i < 0 || tiles_[i] == nullptr) return;
  T* t = tiles_[i];
  PixelType v{};
  // The tile's own pixel walk, done on the raw rows (pixels past the image edge take part).
  if (tile_detail::IsFlatBlock<PixelType, kRowBytes>(TileRow(t, 0), N, &v)) {
    // A colour of no opacity stands for nothing: store it as 0 (depths without alpha keep it).
    if constexpr (requires { T::GetCleanColor(&v); }) T::GetCleanColor(&v);
    // SetCellColorAt without its count: neither the counters nor the no-count flag are touched,
    // which keeps this safe beside other cells' optimisation on other threads.
    delete t;
    tiles_[i] = nullptr;
    colors_[i] = v;
  } else if (clean) {
    for (int y = 0; y < N; ++y) tile_detail::CleanRow(TileRow(t, y), N, PixelType{});
  }
}

template <class T, int N>
void CImageTile<T, N>::Optimize(int x, int y, int w, int h) {
  ForEachCell(NRECT(x, y, w, h), [&](int c, int row) { OptimizeTile(c, row, true); });
}

// ---- Coverage ----

template <class T, int N>
NRECT CImageTile<T, N>::ColoredRect() const {
  int c0 = INT_MAX, r0 = INT_MAX, c1 = -1, r1 = -1;
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < columns_; ++c) {
      if (!IsColoredCell(c + r * columns_)) continue;
      c0 = std::min(c0, c);
      c1 = std::max(c1, c);
      r0 = std::min(r0, r);
      r1 = std::max(r1, r);
    }
  }
  if (c1 < 0) return NRECT();
  // The cells' squares clipped to the image, in 64 bits: the last square may end past 2^31.
  const int64_t left = int64_t{c0} * N, top = int64_t{r0} * N;
  const int64_t right = std::min<int64_t>((int64_t{c1} + 1) * N, width_);
  const int64_t bottom = std::min<int64_t>((int64_t{r1} + 1) * N, height_);
  if (right <= left || bottom <= top) return NRECT();
  return NRECT(int(left), int(top), int(right - left), int(bottom - top));
}

template <class T, int N>
NRECT CImageTile<T, N>::ColoredRectDetail() const {
  const NRECT box = ColoredRect();
  if (box.IsNull()) return box;
  const int x0 = box.x, x1 = box.x + box.width - 1;
  const int y0 = box.y, y1 = box.y + box.height - 1;
  // Row ty of tile t holds a non-zero pixel in [xa, xb] (tile coordinates).
  auto segmentColored = [&](const T* t, int ty, int xa, int xb) {
    if constexpr (kBitsPerPixel >= 8) {
      constexpr int bpp = kBitsPerPixel / 8;
      return !tile_detail::IsZeroRow(TileRow(t, ty) + xa * bpp, size_t(xb - xa + 1) * bpp);
    } else {
      for (int tx = xa; tx <= xb; ++tx) {
        if (tile_detail::Value(t->PixelGet(tx, ty)) != 0) return true;
      }
      return false;
    }
  };
  // The first (or, with last, the final) row of [ya, yb] holding a non-zero pixel in [x0, x1], or
  // -1. A band of cells at a time, each tile read down its own rows (which lie one after the
  // other) and only up to the best row found in the band so far; flat cells answer for all their
  // pixels at once. Reading whole image rows across the tiles missed a page per tile.
  auto edgeRow = [&](int ya, int yb, bool last) {
    const int ra = ya / N, rb = yb / N;
    for (int k = 0; k <= rb - ra; ++k) {
      const int r = last ? rb - k : ra + k;
      const int ba = std::max(ya, r * N), bb = std::min(yb, r * N + N - 1);
      int best = -1;
      for (int c = x0 / N; c <= x1 / N; ++c) {
        const int i = r * columns_ + c;
        const T* t = tiles_[i];
        if (t == nullptr) {
          if (tile_detail::Value(colors_[i]) == 0) continue;
          best = last ? bb : ba;
          break;
        }
        const int xa = std::max(x0, c * N) - c * N, xb = std::min(x1, c * N + N - 1) - c * N;
        if (!last) {
          const int end = best >= 0 ? best - 1 : bb;
          for (int y = ba; y <= end; ++y) {
            if (segmentColored(t, y % N, xa, xb)) {
              best = y;
              break;
            }
          }
          if (best == ba) break;
        } else {
          const int end = best >= 0 ? best + 1 : ba;
          for (int y = bb; y >= end; --y) {
            if (segmentColored(t, y % N, xa, xb)) {
              best = y;
              break;
            }
          }
          if (best == bb) break;
        }
      }
      if (best >= 0) return best;
    }
    return -1;
  };
  // The first (or, with last, the final) pixel of row y in [xa, xb] that is not 0, or -1. The
  // sides are found row by row, each row read only where it could still widen them: reading
  // them column by column touched a cache line per pixel.
  auto edgeColored = [&](int y, int xa, int xb, bool last) {
    if (xa > xb) return -1;
    const int base = (y / N) * columns_;
    const int ca = xa / N, cb = xb / N;
    for (int k = 0; k <= cb - ca; ++k) {
      const int c = last ? cb - k : ca + k;
      const int i = base + c;
      const int sa = std::max(xa, c * N) - c * N, sb = std::min(xb, c * N + N - 1) - c * N;
      const T* t = tiles_[i];
      if (t == nullptr) {
        if (tile_detail::Value(colors_[i]) != 0) return c * N + (last ? sb : sa);
        continue;
      }
      // Runs of 8 zero bytes are passed over whole before single pixels are looked at.
      constexpr int kRun = kBitsPerPixel >= 8 ? 64 / kBitsPerPixel : 1;
      if (!last) {
        for (int tx = sa; tx <= sb;) {
          if (kRun > 1 && tx + kRun - 1 <= sb &&
              tile_detail::IsZeroRow(TileRow(t, y % N) + tx * (kBitsPerPixel / 8), 8)) {
            tx += kRun;
            continue;
          }
          if (segmentColored(t, y % N, tx, tx)) return c * N + tx;
          ++tx;
        }
      } else {
        for (int tx = sb; tx >= sa;) {
          if (kRun > 1 && tx - kRun + 1 >= sa &&
              tile_detail::IsZeroRow(TileRow(t, y % N) + (tx - kRun + 1) * (kBitsPerPixel / 8), 8)) {
            tx -= kRun;
            continue;
          }
          if (segmentColored(t, y % N, tx, tx)) return c * N + tx;
          --tx;
        }
      }
    }
    return -1;
  };
  const int top = edgeRow(y0, y1, false);
  // Coloured cells without a single non-zero pixel (allocated tiles left all 0) cover nothing.
  if (top < 0) return NRECT();
  const int bottom = edgeRow(top, y1, true);  // row top is one
  // Row top holds a coloured pixel, so both sides are found.
  int left = x1, right = x0;
  for (int y = top; y <= bottom; ++y) {
    const int l = edgeColored(y, x0, left - 1, false);
    if (l >= 0) left = l;
    const int r = edgeColored(y, right + 1, x1, true);
    if (r >= 0) right = r;
  }
  // A single coloured column: the scans above meet it from both sides.
  if (right < left) right = left;
  return NRECT(left, top, right - left + 1, bottom - top + 1);
}

template <class T, int N>
bool CImageTile<T, N>::IsTileColored(const NRECT& r) const {
  if (tiles_ == nullptr || r.width <= 0 || r.height <= 0) return false;
  bool found = false;
  // Exactly the cells whose squares overlap r.
  ForEachCell(r, [&](int c, int row) { found = found || IsColoredCell(c + row * columns_); });
  return found;
}

template <class T, int N>
std::vector<NPOS> CImageTile<T, N>::ColoredTilePos() const {
  std::vector<NPOS> out;
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < columns_; ++c) {
      if (IsColoredCell(c + r * columns_)) out.push_back(NPOS{c, r});
    }
  }
  return out;
}

template <class T, int N>
std::vector<NRECT> CImageTile<T, N>::AllocatedTileRects() const {
  std::vector<NRECT> out;
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < columns_; ++c) {
      if (tiles_[c + r * columns_] != nullptr) out.emplace_back(c * N, r * N, N, N);
    }
  }
  return out;
}

}  // namespace kelm
