// Exact rotations by a quarter turn (right = clockwise, left = counter-clockwise) and by a half
// turn, in place, with a second image of the same type as scratch space. Afterwards the scratch
// holds a copy of the unrotated picture. Progress is reported per row (plain) or per row of cells
// (tiled); the rotations do not stop on a false answer, since a half-turned image is useless.
//
// With W x H the size before the call, destination (x, y) takes the unrotated pixel
//   right: (y, H - 1 - x)    left: (W - 1 - y, x)    half: (W - 1 - x, H - 1 - y).
#pragma once

#include <algorithm>

#include "kelm/base/progress.h"
#include "kelm/image/img_tile.h"

namespace kelm {

namespace rotate_detail {

enum class Turn { kRight, kLeft, kHalf };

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

template <Turn K, class T, int N>
void RotTile(CImageTile<T, N>& image, CImageTile<T, N>& scratch, TProgressCallback callback) {
  using Pixel = typename CImageTile<T, N>::PixelType;
  if (&image == &scratch) return;
  const int w = image.Width(), h = image.Height();
  if (!scratch.Resize(w, h)) return;
  for (int r = 0; r < scratch.Rows(); ++r) {
    for (int c = 0; c < scratch.Columns(); ++c) scratch.CopyTile(c, r, image);
  }
  if constexpr (K == Turn::kHalf) {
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
      for (int ty = 0; ty < ye; ++ty) {
        const int sy = y0 + ty;
        for (int tx = 0; tx < xe; ++tx) {
          const int sx = x0 + tx;
          const Pixel v = tile != nullptr ? tile->PixelGet(tx, ty) : flat;
          if constexpr (K == Turn::kRight) {
            image.PixelSet(h - 1 - sy, sx, v);
          } else if constexpr (K == Turn::kLeft) {
            image.PixelSet(sy, w - 1 - sx, v);
          } else {
            image.PixelSet(w - 1 - sx, h - 1 - sy, v);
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

// Tiled images (1-, 8- and 32-bit cells).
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

}  // namespace kelm
