// Exact rotations by a quarter turn (right = clockwise, left = counter-clockwise) and by a half
// turn, in place, with a second image of the same type as scratch space. Afterwards the scratch
// holds a copy of the unrotated picture. Progress is reported per row (plain) or per row of cells
// (tiled); the rotations do not stop on a false answer, since a half-turned image is useless.
// Tiled images also flip whole (left to right, top to bottom) through their own scratch.
//
// With W x H the size before the call, destination (x, y) takes the unrotated pixel
//   right: (y, H - 1 - x)    left: (W - 1 - y, x)    half: (W - 1 - x, H - 1 - y)
//   mirror: (W - 1 - x, y)   upside down: (x, H - 1 - y).
#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kelm/base/progress.h"
#include "kelm/base/run_claim.h"
#include "kelm/image/img_tile.h"

namespace kelm {

namespace rotate_detail {

enum class Turn { kRight, kLeft, kHalf, kMirror, kUpsideDown };

// The turns that keep the image's width and height.
template <Turn K>
constexpr bool kKeepsSize = K == Turn::kHalf || K == Turn::kMirror || K == Turn::kUpsideDown;

template <Turn K, class Img>
void RotPlain(Img* image, Img* scratch, TProgressCallback callback) {
  // Rotating through itself would read pixels it has already overwritten.
  if (image == nullptr || scratch == nullptr || image == scratch) return;
  const int w = image->Width(), h = image->Height();
  if (!scratch->Copy(*image)) return;
  if (scratch->Width() != w || scratch->Height() != h) return;
  const int nw = K == Turn::kHalf ? w : h;
  const int nh = K == Turn::kHalf ? h : w;
  // Virtual for 32-bit images, so that a screen surface gets a new section.
  image->Resize(nw, nh);
  if (image->Width() != nw || image->Height() != nh) return;
  for (int y = 0; y < nh; ++y) {
    for (int x = 0; x < nw; ++x) {
      int sx, sy;
      if constexpr (K == Turn::kRight) {
        sx = y;
        sy = h - 1 - x;
      } else if constexpr (K == Turn::kLeft) {
        sx = w - 1 - y;
        sy = x;
      } else {
        sx = w - 1 - x;
        sy = h - 1 - y;
      }
      image->PixelSet(x, y, scratch->PixelGet(sx, sy));
    }
    CallbackPercent(callback, y, nh);
  }
}

// Steps through the source cell's pixels (row pitch N) per destination step in x and in y.
template <Turn K, int N>
constexpr ptrdiff_t kStepX = K == Turn::kRight        ? -N
                             : K == Turn::kLeft       ? N
                             : K == Turn::kUpsideDown ? 1
                                                      : -1;
template <Turn K, int N>
constexpr ptrdiff_t kStepY = K == Turn::kRight   ? 1
                             : K == Turn::kLeft  ? -1
                             : K == Turn::kMirror ? N
                                                  : -N;

// Destination block bx0..bx1 x by0..by1 (image coordinates) from the source cell's pixels src,
// where destination (dx, dy) reads src[base + dx * kStepX + dy * kStepY]; out is the block's
// first pixel in a cell of pitch N. Square sub-blocks keep the lines read and written in L1.
template <Turn K, int N, class Pixel>
void CopyBlockScalar(const Pixel* src, ptrdiff_t base, Pixel* out, int bx0, int bx1, int by0,
                     int by1) {
  constexpr ptrdiff_t ax = kStepX<K, N>, ay = kStepY<K, N>;
  constexpr int kB = 8;
  for (int y = by0; y < by1; y += kB) {
    const int ye = std::min(y + kB, by1);
    for (int x = bx0; x < bx1; x += kB) {
      const int n = std::min(x + kB, bx1) - x;
      for (int yy = y; yy < ye; ++yy) {
        const Pixel* s = src + (base + ptrdiff_t{x} * ax + ptrdiff_t{yy} * ay);
        Pixel* d = out + ptrdiff_t{yy - by0} * N + (x - bx0);
        for (int i = 0; i < n; ++i) d[i] = s[i * ax];
      }
    }
  }
}

#if defined(__SSE2__)
// A quarter turn reads a destination row down a source column. Squares of 4 x 4 pixels
// (32-bit) or 2 x 2 (64-bit) are loaded as source rows and transposed in registers, so every
// load and store moves 16 bytes; a left turn also reverses each loaded row.
template <Turn K, int N, class Pixel>
void TransposeSquares(const Pixel* src, ptrdiff_t base, Pixel* out, int bx0, int bx1, int by0,
                      int by1) {
  constexpr ptrdiff_t ax = kStepX<K, N>;
  constexpr int kS = 16 / int(sizeof(Pixel));
  auto load = [&](int x, int y) {
    // Destination (x, y .. y + kS - 1) in source order: ascending for a right turn.
    const Pixel* s = src + (base + ptrdiff_t{x} * ax + (K == Turn::kRight ? y : -y));
    if constexpr (K == Turn::kRight) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s - (kS - 1)));
    return kS == 4 ? _mm_shuffle_epi32(v, 0x1B) : _mm_shuffle_epi32(v, 0x4E);
  };
  auto store = [&](int x, int y, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + ptrdiff_t{y - by0} * N + (x - bx0)), v);
  };
  for (int y = by0; y + kS <= by1; y += kS) {
    for (int x = bx0; x + kS <= bx1; x += kS) {
      if constexpr (kS == 4) {
        const __m128i r0 = load(x, y), r1 = load(x + 1, y), r2 = load(x + 2, y),
                      r3 = load(x + 3, y);
        const __m128i t0 = _mm_unpacklo_epi32(r0, r1), t1 = _mm_unpackhi_epi32(r0, r1);
        const __m128i t2 = _mm_unpacklo_epi32(r2, r3), t3 = _mm_unpackhi_epi32(r2, r3);
        store(x, y, _mm_unpacklo_epi64(t0, t2));
        store(x, y + 1, _mm_unpackhi_epi64(t0, t2));
        store(x, y + 2, _mm_unpacklo_epi64(t1, t3));
        store(x, y + 3, _mm_unpackhi_epi64(t1, t3));
      } else {
        const __m128i r0 = load(x, y), r1 = load(x + 1, y);
        store(x, y, _mm_unpacklo_epi64(r0, r1));
        store(x, y + 1, _mm_unpackhi_epi64(r0, r1));
      }
    }
  }
}
#endif

template <Turn K, int N, class Pixel>
void CopyBlock(const Pixel* src, ptrdiff_t base, Pixel* out, int bx0, int bx1, int by0, int by1) {
#if defined(__SSE2__)
  if constexpr ((K == Turn::kRight || K == Turn::kLeft) &&
                (sizeof(Pixel) == 4 || sizeof(Pixel) == 8)) {
    constexpr int kS = 16 / int(sizeof(Pixel));
    const int vx1 = bx0 + (bx1 - bx0) / kS * kS, vy1 = by0 + (by1 - by0) / kS * kS;
    TransposeSquares<K, N>(src, base, out, bx0, vx1, by0, vy1);
    // The strips the squares leave: right of them, then below them.
    if (vx1 < bx1) CopyBlockScalar<K, N>(src, base, out + (vx1 - bx0), vx1, bx1, by0, by1);
    if (vy1 < by1) {
      CopyBlockScalar<K, N>(src, base, out + ptrdiff_t{vy1 - by0} * N, bx0, vx1, vy1, by1);
    }
    return;
  }
#endif
  CopyBlockScalar<K, N>(src, base, out, bx0, bx1, by0, by1);
}

// Whether some pixel of that destination block differs from c.
template <Turn K, int N, class Pixel>
bool BlockDiffers(const Pixel* src, ptrdiff_t base, int bx0, int bx1, int by0, int by1, Pixel c) {
  constexpr ptrdiff_t ax = kStepX<K, N>, ay = kStepY<K, N>;
  for (int y = by0; y < by1; ++y) {
    const Pixel* s = src + (base + ptrdiff_t{bx0} * ax + ptrdiff_t{y} * ay);
    for (int i = 0; i < bx1 - bx0; ++i) {
      if (!(s[i * ax] == c)) return true;
    }
  }
  return false;
}

// Source pixel (sx, sy) of destination (dx, dy) for a w x h source.
template <Turn K>
void SourceOf(int w, int h, int dx, int dy, int* sx, int* sy) {
  if constexpr (K == Turn::kRight) {
    *sx = dy, *sy = h - 1 - dx;
  } else if constexpr (K == Turn::kLeft) {
    *sx = w - 1 - dy, *sy = dx;
  } else if constexpr (K == Turn::kMirror) {
    *sx = w - 1 - dx, *sy = dy;
  } else if constexpr (K == Turn::kUpsideDown) {
    *sx = dx, *sy = h - 1 - dy;
  } else {
    *sx = w - 1 - dx, *sy = h - 1 - dy;
  }
}

// The part of one source cell that lands on one destination cell: destination pixels
// [x0, x1) x [y0, y1), read from the source cell's tile, or all of its flat colour.
template <class T, class Pixel>
struct TurnBlock {
  const T* tile;
  Pixel flat;
  ptrdiff_t base;  // destination (dx, dy) reads tile pixel base + dx * kStepX + dy * kStepY
  int x0, x1, y0, y1;
};

// The turn moves cells, not pixels, wherever it can: the image's cells go to the scratch by
// exchange (the scratch then holds the unrotated picture without a copy), and every destination
// cell is built once from the up to four source cells it overlaps. A destination cell that only
// flat cells of one colour reach stays flat; one that only empty cells or blocks of zero pixels
// reach stays empty. Tiles the scratch held before are reused for the turned cells, so a scratch
// kept between turns saves freeing and faulting in a whole picture's memory each time.
template <Turn K, class T, int N>
void RotTile(CImageTile<T, N>& image, CImageTile<T, N>& scratch, TProgressCallback callback) {
  using Pixel = typename CImageTile<T, N>::PixelType;
  using Block = TurnBlock<T, Pixel>;
  // Cells of whole-byte pixels are moved with row pointers; 1-bit cells pixel by pixel.
  constexpr bool kDirect = !std::is_same_v<Pixel, TBpp1>;
  if (&image == &scratch) return;
  const int w = image.Width(), h = image.Height();
  const Pixel zero{};

  // The scratch's old tiles, parked until turned cells need them (freed with the pool).
  CImageTile<T, N> pool;
  std::vector<std::pair<int, int>> spare;
  for (int r = 0; r < scratch.Rows(); ++r) {
    for (int c = 0; c < scratch.Columns(); ++c) {
      if (scratch.Tile(c, r) == nullptr) continue;
      if (pool.Width() == 0 && !pool.Resize(scratch.Width(), scratch.Height())) break;
      if (pool.SwapTile(c, r, scratch, c, r)) spare.emplace_back(c, r);
    }
  }
  if (!scratch.Resize(w, h)) return;
  for (int r = 0; r < image.Rows(); ++r) {
    for (int c = 0; c < image.Columns(); ++c) {
      if (image.Tile(c, r) != nullptr || !(image.Color(c, r) == zero)) {
        scratch.SwapTile(c, r, image, c, r);
      }
    }
  }
  if constexpr (kKeepsSize<K>) {
    image.Clear();
  } else {
    if (!image.Resize(h, w)) return;
  }
  const int nw = image.Width(), nh = image.Height();

  // Where source cell (sc, sr) lands, clipped to destination cell [cx0, cx1) x [cy0, cy1).
  auto blockOf = [&](int sc, int sr, int cx0, int cx1, int cy0, int cy1, Block* b) {
    const int x0 = sc * N, y0 = sr * N;
    const int ye = std::min(N, h - y0), xe = std::min(N, w - x0);
    int dx0, dy0, dw, dh;
    ptrdiff_t base;
    if constexpr (K == Turn::kRight) {
      dx0 = h - y0 - ye, dy0 = x0, dw = ye, dh = xe;
      base = ptrdiff_t{h - 1 - y0} * N - x0;
    } else if constexpr (K == Turn::kLeft) {
      dx0 = y0, dy0 = w - x0 - xe, dw = ye, dh = xe;
      base = -ptrdiff_t{y0} * N + (w - 1 - x0);
    } else if constexpr (K == Turn::kMirror) {
      dx0 = w - x0 - xe, dy0 = y0, dw = xe, dh = ye;
      base = -ptrdiff_t{y0} * N + (w - 1 - x0);
    } else if constexpr (K == Turn::kUpsideDown) {
      dx0 = x0, dy0 = h - y0 - ye, dw = xe, dh = ye;
      base = ptrdiff_t{h - 1 - y0} * N - x0;
    } else {
      dx0 = w - x0 - xe, dy0 = h - y0 - ye, dw = xe, dh = ye;
      base = ptrdiff_t{h - 1 - y0} * N + (w - 1 - x0);
    }
    b->tile = scratch.Tile(sc, sr);
    b->flat = scratch.Color(sc, sr);
    b->base = base;
    b->x0 = std::max(dx0, cx0), b->x1 = std::min(dx0 + dw, cx1);
    b->y0 = std::max(dy0, cy0), b->y1 = std::min(dy0 + dh, cy1);
    return b->x0 < b->x1 && b->y0 < b->y1;
  };

  // A destination cell: the blocks that land on it, and what becomes of it.
  struct Cell {
    Block blocks[4];
    int n = 0;
    enum { kLeave, kFlat, kCopy } kind = kLeave;
    T* dst = nullptr;
  };
  auto plan = [&](int dc, int dr, Cell& cell) {
    const int cx0 = dc * N, cy0 = dr * N;
    const int cx1 = std::min(cx0 + N, nw), cy1 = std::min(cy0 + N, nh);
    // The source cells under the destination cell: those of its two opposite corners and
    // between (at most 2 x 2).
    int ax, ay, bx, by;
    SourceOf<K>(w, h, cx0, cy0, &ax, &ay);
    SourceOf<K>(w, h, cx1 - 1, cy1 - 1, &bx, &by);
    Block* blocks = cell.blocks;
    int n = 0;
    for (int sr = std::min(ay, by) / N; sr <= std::max(ay, by) / N; ++sr) {
      for (int sc = std::min(ax, bx) / N; sc <= std::max(ax, bx) / N; ++sc) {
        if (n < 4 && blockOf(sc, sr, cx0, cx1, cy0, cy1, &blocks[n])) ++n;
      }
    }
    cell.n = n;
    // Flat when flat cells of one colour cover it; empty when nothing but zero lands on it.
    bool oneFlat = true, allZero = true;
    for (int i = 0; i < n; ++i) {
      const Block& b = blocks[i];
      oneFlat = oneFlat && b.tile == nullptr && b.flat == blocks[0].flat;
      if (b.tile == nullptr) {
        allZero = allZero && b.flat == zero;
      } else if (allZero) {
        if constexpr (kDirect) {
          allZero = !BlockDiffers<K, N>(b.tile->Pixels(), b.base, b.x0, b.x1, b.y0, b.y1, zero);
        } else {
          for (int y = b.y0; y < b.y1 && allZero; ++y) {
            for (int x = b.x0; x < b.x1 && allZero; ++x) {
              int sx, sy;
              SourceOf<K>(w, h, x, y, &sx, &sy);
              allZero = b.tile->PixelGet(sx % N, sy % N) == zero;
            }
          }
        }
      }
    }
    cell.kind = n == 0 || allZero ? Cell::kLeave : oneFlat ? Cell::kFlat : Cell::kCopy;
  };
  auto copy = [&](int dc, int dr, const Cell& cell) {
    const int cx0 = dc * N, cy0 = dr * N;
    const int cx1 = std::min(cx0 + N, nw), cy1 = std::min(cy0 + N, nh);
    T* dst = cell.dst;
    // A reused tile holds old pixels and a new one is made unfilled (the blocks cover the
    // cell's part of the image, so filling it first would write it twice): every pixel of
    // the blocks, zero ones included, is written below, and every pixel beyond the image edge
    // set to zero, as in a tile made from the empty cell.
    if (cx1 - cx0 < N) dst->Fill(cx1 - cx0, 0, N - (cx1 - cx0), N, zero);
    if (cy1 - cy0 < N) dst->Fill(0, cy1 - cy0, cx1 - cx0, N - (cy1 - cy0), zero);
    for (int i = 0; i < cell.n; ++i) {
      const Block& b = cell.blocks[i];
      if constexpr (kDirect) {
        Pixel* const out = dst->Pixels() + ptrdiff_t{b.y0 - cy0} * N + (b.x0 - cx0);
        if (b.tile == nullptr) {
          for (int y = 0; y < b.y1 - b.y0; ++y) {
            std::fill_n(out + ptrdiff_t{y} * N, b.x1 - b.x0, b.flat);
          }
        } else {
          CopyBlock<K, N>(b.tile->Pixels(), b.base, out, b.x0, b.x1, b.y0, b.y1);
        }
      } else {
        for (int y = b.y0; y < b.y1; ++y) {
          for (int x = b.x0; x < b.x1; ++x) {
            int sx, sy;
            SourceOf<K>(w, h, x, y, &sx, &sy);
            dst->PixelSetNC(x - cx0, y - cy0,
                            b.tile != nullptr ? b.tile->PixelGet(sx % N, sy % N) : b.flat);
          }
        }
      }
    }
  };

  // A few rows of destination cells at a time: their plans (which read the source only) and
  // their pixels (each cell its own tile) on the job runner, the tiles handed out in between
  // on this thread in the cells' order, as the spare tiles' order and the image's cell list
  // are not shared safely. Progress is reported after each group of rows.
  const int cols = image.Columns(), rows = image.Rows();
  constexpr int kGroupRows = 8;
  std::vector<Cell> cells(size_t(cols) * size_t(std::min(rows, kGroupRows)));
  for (int r0 = 0; r0 < rows; r0 += kGroupRows) {
    const int r1 = std::min(rows, r0 + kGroupRows);
    const int64_t count = int64_t{r1 - r0} * cols;
    NRunClaimed(count, 0, nullptr, [&](int64_t i, int) {
      Cell& cell = cells[size_t(i)];
      cell = Cell{};
      plan(int(i % cols), r0 + int(i / cols), cell);
    });
    for (int64_t i = 0; i < count; ++i) {
      Cell& cell = cells[size_t(i)];
      const int dc = int(i % cols), dr = r0 + int(i / cols);
      if (cell.kind == Cell::kFlat) image.SetTileColor(dc, dr, cell.blocks[0].flat);
      if (cell.kind != Cell::kCopy) continue;
      T* dst = nullptr;
      while (dst == nullptr && !spare.empty()) {
        const auto [pc, pr] = spare.back();
        spare.pop_back();
        if (image.SwapTile(dc, dr, pool, pc, pr)) dst = image.Tile(dc, dr);
      }
      if (dst == nullptr) dst = image.TileAllocForOverwrite(dc, dr);
      if (dst == nullptr) cell.kind = Cell::kLeave;
      cell.dst = dst;
    }
    NRunClaimed(count, 0, nullptr, [&](int64_t i, int) {
      const Cell& cell = cells[size_t(i)];
      if (cell.kind == Cell::kCopy) copy(int(i % cols), r0 + int(i / cols), cell);
    });
    for (int dr = r0; dr < r1; ++dr) CallbackStep(callback, dr, rows);
  }
}

}  // namespace rotate_detail

// Plain images (CImage32, CImage8).
template <class Img>
void RotRight(Img* image, Img* scratch, TProgressCallback callback) {
  rotate_detail::RotPlain<rotate_detail::Turn::kRight>(image, scratch, callback);
}
template <class Img>
void RotLeft(Img* image, Img* scratch, TProgressCallback callback) {
  rotate_detail::RotPlain<rotate_detail::Turn::kLeft>(image, scratch, callback);
}
template <class Img>
void Rot180(Img* image, Img* scratch, TProgressCallback callback) {
  rotate_detail::RotPlain<rotate_detail::Turn::kHalf>(image, scratch, callback);
}

// Tiled images of every depth.
template <class T, int N>
void RotRightTile(CImageTile<T, N>& image, CImageTile<T, N>& scratch,
                  TProgressCallback callback) {
  rotate_detail::RotTile<rotate_detail::Turn::kRight>(image, scratch, callback);
}
template <class T, int N>
void RotLeftTile(CImageTile<T, N>& image, CImageTile<T, N>& scratch,
                 TProgressCallback callback) {
  rotate_detail::RotTile<rotate_detail::Turn::kLeft>(image, scratch, callback);
}
template <class T, int N>
void Rot180Tile(CImageTile<T, N>& image, CImageTile<T, N>& scratch,
                TProgressCallback callback) {
  rotate_detail::RotTile<rotate_detail::Turn::kHalf>(image, scratch, callback);
}

// The same turns in place: a scratch image lives for the call only.
template <class T, int N>
void RotRightTile(CImageTile<T, N>& image, TProgressCallback callback) {
  CImageTile<T, N> scratch;
  RotRightTile(image, scratch, callback);
}
template <class T, int N>
void RotLeftTile(CImageTile<T, N>& image, TProgressCallback callback) {
  CImageTile<T, N> scratch;
  RotLeftTile(image, scratch, callback);
}
template <class T, int N>
void Rot180Tile(CImageTile<T, N>& image, TProgressCallback callback) {
  CImageTile<T, N> scratch;
  Rot180Tile(image, scratch, callback);
}

// Tiled images of every depth, flipped in place: the image's cells are first copied into a
// scratch image of its own, then every pixel that is not in an empty cell lands on the emptied
// image at its reflection.
template <class T, int N>
void MirrorTile(CImageTile<T, N>& image, TProgressCallback callback) {
  CImageTile<T, N> scratch;
  rotate_detail::RotTile<rotate_detail::Turn::kMirror>(image, scratch, callback);
}
template <class T, int N>
void UpsideDownTile(CImageTile<T, N>& image, TProgressCallback callback) {
  CImageTile<T, N> scratch;
  rotate_detail::RotTile<rotate_detail::Turn::kUpsideDown>(image, scratch, callback);
}

}  // namespace kelm
