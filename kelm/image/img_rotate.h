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

#include "kelm/base/progress.h"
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
void CopyBlock(const Pixel* src, ptrdiff_t base, Pixel* out, int bx0, int bx1, int by0, int by1) {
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

template <Turn K, class T, int N>
void RotTile(CImageTile<T, N>& image, CImageTile<T, N>& scratch, TProgressCallback callback) {
  using Pixel = typename CImageTile<T, N>::PixelType;
  // Cells of whole-byte pixels are moved with row pointers; 1-bit cells pixel by pixel.
  constexpr bool kDirect = !std::is_same_v<Pixel, TBpp1>;
  if (&image == &scratch) return;
  const int w = image.Width(), h = image.Height();
  if (!scratch.Resize(w, h)) return;
  for (int r = 0; r < scratch.Rows(); ++r) {
    for (int c = 0; c < scratch.Columns(); ++c) scratch.CopyTile(c, r, image);
  }
  if constexpr (kKeepsSize<K>) {
    image.Clear();
  } else {
    if (!image.Resize(h, w)) return;
  }
  const Pixel zero{};
  for (int r = 0; r < scratch.Rows(); ++r) {
    for (int c = 0; c < scratch.Columns(); ++c) {
      const T* tile = scratch.Tile(c, r);
      const Pixel flat = scratch.Color(c, r);
      // Empty cells land on the emptied image as they are: no pixel is touched.
      if (tile == nullptr && flat == zero) continue;
      // Reading a tile is counted as a use of the cell, as its other readers-for-writing do.
      if (tile != nullptr) tile = scratch.TileAlloc(c, r);
      const int x0 = c * N, y0 = r * N;
      const int ye = std::min(N, h - y0), xe = std::min(N, w - x0);
      // The source cell's footprint on the turned image; it spans up to four destination cells.
      int dx0, dy0, dw, dh;
      if constexpr (K == Turn::kRight) {
        dx0 = h - y0 - ye, dy0 = x0, dw = ye, dh = xe;
      } else if constexpr (K == Turn::kLeft) {
        dx0 = y0, dy0 = w - x0 - xe, dw = ye, dh = xe;
      } else if constexpr (K == Turn::kMirror) {
        dx0 = w - x0 - xe, dy0 = y0, dw = xe, dh = ye;
      } else if constexpr (K == Turn::kUpsideDown) {
        dx0 = x0, dy0 = h - y0 - ye, dw = xe, dh = ye;
      } else {
        dx0 = w - x0 - xe, dy0 = h - y0 - ye, dw = xe, dh = ye;
      }
      // Source pixel of destination (dx, dy), relative to the source cell.
      auto source = [&](int dx, int dy) {
        int sx, sy;
        if constexpr (K == Turn::kRight) {
          sx = dy, sy = h - 1 - dx;
        } else if constexpr (K == Turn::kLeft) {
          sx = w - 1 - dy, sy = dx;
        } else if constexpr (K == Turn::kMirror) {
          sx = w - 1 - dx, sy = dy;
        } else if constexpr (K == Turn::kUpsideDown) {
          sx = dx, sy = h - 1 - dy;
        } else {
          sx = w - 1 - dx, sy = h - 1 - dy;
        }
        return tile != nullptr ? tile->PixelGet(sx - x0, sy - y0) : flat;
      };
      // Whole-byte cells: destination (dx, dy) reads the source cell's pixel
      // base + dx * kStepX + dy * kStepY.
      ptrdiff_t base = 0;
      if constexpr (K == Turn::kRight) {
        base = ptrdiff_t{h - 1 - y0} * N - x0;
      } else if constexpr (K == Turn::kLeft) {
        base = -ptrdiff_t{y0} * N + (w - 1 - x0);
      } else if constexpr (K == Turn::kMirror) {
        base = -ptrdiff_t{y0} * N + (w - 1 - x0);
      } else if constexpr (K == Turn::kUpsideDown) {
        base = ptrdiff_t{h - 1 - y0} * N - x0;
      } else {
        base = ptrdiff_t{h - 1 - y0} * N + (w - 1 - x0);
      }
      // Whether some pixel of a destination block differs from c.
      auto differs = [&](int bx0, int bx1, int by0, int by1, Pixel c) {
        if (tile == nullptr) return !(flat == c);
        if constexpr (kDirect) {
          return BlockDiffers<K, N>(tile->Pixels(), base, bx0, bx1, by0, by1, c);
        } else {
          for (int y = by0; y < by1; ++y) {
            for (int x = bx0; x < bx1; ++x) {
              if (!(source(x, y) == c)) return true;
            }
          }
          return false;
        }
      };
      for (int dr = dy0 / N; dr <= (dy0 + dh - 1) / N; ++dr) {
        for (int dc = dx0 / N; dc <= (dx0 + dw - 1) / N; ++dc) {
          const int bx0 = std::max(dx0, dc * N), bx1 = std::min(dx0 + dw, (dc + 1) * N);
          const int by0 = std::max(dy0, dr * N), by1 = std::min(dy0 + dh, (dr + 1) * N);
          // As pixel-wise setting would: a flat cell is only made a tile when some pixel of the
          // block differs from its colour.
          if (image.Tile(dc, dr) == nullptr && !differs(bx0, bx1, by0, by1, image.Color(dc, dr))) {
            continue;
          }
          T* dst = image.TileAlloc(dc, dr);
          if (dst == nullptr) continue;
          if constexpr (kDirect) {
            Pixel* const out = dst->Pixels() + ptrdiff_t{by0 - dr * N} * N + (bx0 - dc * N);
            if (tile == nullptr) {
              for (int y = 0; y < by1 - by0; ++y) {
                std::fill_n(out + ptrdiff_t{y} * N, bx1 - bx0, flat);
              }
            } else {
              CopyBlock<K, N>(tile->Pixels(), base, out, bx0, bx1, by0, by1);
            }
          } else {
            for (int y = by0; y < by1; ++y) {
              for (int x = bx0; x < bx1; ++x) dst->PixelSetNC(x - dc * N, y - dr * N, source(x, y));
            }
          }
        }
      }
    }
    CallbackStep(callback, r, scratch.Rows());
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
