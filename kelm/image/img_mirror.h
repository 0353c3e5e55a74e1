// In-place reflections of a rectangle: Mirror reverses it left to right, UpsideDown top to
// bottom. Tiled images of every depth (1, 8, 16, 32 and 64 bits) and the plain 32- and 8-bit
// images.
//
// The rectangle is not clipped first: pixel (x, y) of the rectangle takes the value that lay at
// its reflection, which reads 0 when the reflection lies outside the image, and writes outside
// the image are dropped. So reflecting a rectangle that sticks out of the image brings zeros
// into the part inside. Only the part inside the image is ever buffered (at most one row), so a
// rectangle far larger than the image costs nothing extra.
//
// Tiled writes go through PixelSet, so a flat cell stays flat wherever the value written equals
// its colour. Progress is reported once per row (Mirror) or row pair (UpsideDown) with the
// counting CallbackPercent; its answer is ignored, since a half-reflected image is useless.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "kelm/base/progress.h"
#include "kelm/base/rect.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

namespace mirror_detail {

// The rectangle's span [lo, hi] along one axis and its part [a, b] inside 0 .. size - 1, in 64
// bits so that no sum of int32 fields can overflow. Empty when b < a.
struct Span {
  int64_t lo = 0, hi = -1, a = 0, b = -1;
  Span(int32_t start, int32_t length, int size) {
    if (length <= 0) return;
    lo = start;
    hi = int64_t{start} + length - 1;
    a = std::max<int64_t>(lo, 0);
    b = std::min<int64_t>(hi, int64_t{size} - 1);
  }
  bool Empty() const { return b < a; }
  int64_t Count() const { return b - a + 1; }
  // Where the value written at p comes from.
  int64_t Reflect(int64_t p) const { return lo + hi - p; }
  bool Inside(int64_t p) const { return p >= a && p <= b; }
};

// to[i] = from[n - 1 - i]. Bytes go eight at a time through a byte swap: the compiler leaves a
// byte-wise reversed copy as a loop of single bytes.
template <class P>
void ReverseCopy(const P* from, int64_t n, P* to) {
  if constexpr (sizeof(P) == 1) {
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t v;
      std::memcpy(&v, static_cast<const void*>(from + (n - 8 - i)), 8);
      v = __builtin_bswap64(v);
      std::memcpy(static_cast<void*>(to + i), &v, 8);
    }
    for (; i < n; ++i) to[i] = from[n - 1 - i];
  } else {
    std::reverse_copy(from, from + n, to);
  }
}

template <class P>
std::unique_ptr<P[]> Buffer(int64_t n) {
  return std::unique_ptr<P[]>(new (std::nothrow) P[static_cast<size_t>(n)]);
}

// Img offers Width, Height, PixelGet and PixelSet (0 outside, writes outside ignored).
template <class Img, class P>
void MirrorPixels(Img& image, const NRECT* rect, TProgressCallback callback) {
  if (rect == nullptr) return;
  const Span xs(rect->x, rect->width, image.Width());
  const Span ys(rect->y, rect->height, image.Height());
  if (xs.Empty() || ys.Empty()) return;
  auto row = Buffer<P>(xs.Count());
  if (row == nullptr) return;
  for (int64_t y = ys.a; y <= ys.b; ++y) {
    for (int64_t x = xs.a; x <= xs.b; ++x) {
      const int64_t s = xs.Reflect(x);
      row[x - xs.a] = xs.Inside(s) ? image.PixelGet(int(s), int(y)) : P{};
    }
    for (int64_t x = xs.a; x <= xs.b; ++x) image.PixelSet(int(x), int(y), row[x - xs.a]);
    CallbackPercent(callback, int(y - ys.a), int(ys.Count()));
  }
}

// Rows are exchanged in pairs (y, its reflection): row by row is how both plain and tiled
// images are laid out, and every pixel still takes exactly its reflection's old value.
template <class Img, class P>
void UpsideDownPixels(Img& image, const NRECT* rect, TProgressCallback callback) {
  if (rect == nullptr) return;
  const Span xs(rect->x, rect->width, image.Width());
  const Span ys(rect->y, rect->height, image.Height());
  if (xs.Empty() || ys.Empty()) return;
  auto upper = Buffer<P>(xs.Count());
  auto lower = Buffer<P>(xs.Count());
  if (upper == nullptr || lower == nullptr) return;
  for (int64_t y = ys.a; y <= ys.b; ++y) {
    const int64_t r = ys.Reflect(y);
    // Each pair once: from its upper row, or from the row inside when its partner is outside.
    if (r < y && ys.Inside(r)) continue;
    const bool pair = ys.Inside(r) && r != y;
    for (int64_t x = xs.a; x <= xs.b; ++x) {
      upper[x - xs.a] = image.PixelGet(int(x), int(y));
      lower[x - xs.a] = ys.Inside(r) ? image.PixelGet(int(x), int(r)) : P{};
    }
    for (int64_t x = xs.a; x <= xs.b; ++x) {
      image.PixelSet(int(x), int(y), lower[x - xs.a]);
      if (pair) image.PixelSet(int(x), int(r), upper[x - xs.a]);
    }
    CallbackPercent(callback, int(y - ys.a), int(ys.Count()));
  }
}

// Tiled images of whole-byte pixels, as MirrorPixels: each row comes out of the cells at once
// (the row-cache copy), is reflected in a buffer and goes back cell by cell. A flat cell stays
// flat where its part of the row keeps its colour, as PixelSet leaves it; a written cell counts
// one change.
template <class T, int N>
void MirrorTiledRows(CImageTile<T, N>& image, const NRECT* rect, TProgressCallback callback) {
  using P = typename CImageTile<T, N>::PixelType;
  if (rect == nullptr) return;
  const Span xs(rect->x, rect->width, image.Width());
  const Span ys(rect->y, rect->height, image.Height());
  if (xs.Empty() || ys.Empty()) return;
  auto whole = Buffer<P>(int64_t{image.Columns()} * N);
  auto row = Buffer<P>(xs.Count());
  if (whole == nullptr || row == nullptr) return;
  const int c0 = int(xs.a / N), c1 = int(xs.b / N);
  // The reflection is monotonic, so the columns whose source lies inside are one run: it is a
  // reversed copy, the columns either side of it are clear.
  const int64_t in0 = std::max(xs.a, xs.Reflect(xs.b)), in1 = std::min(xs.b, xs.Reflect(xs.a));
  for (int64_t y = ys.a; y <= ys.b; ++y) {
    image.CachePush(whole.get(), 0, int(y), image.Width());
    if (in0 > in1) {
      std::fill(row.get(), row.get() + xs.Count(), P{});
    } else {
      std::fill(row.get(), row.get() + (in0 - xs.a), P{});
      ReverseCopy(whole.get() + xs.Reflect(in1), in1 - in0 + 1, row.get() + (in0 - xs.a));
      std::fill(row.get() + (in1 + 1 - xs.a), row.get() + xs.Count(), P{});
    }
    const int r = int(y / N), ty = int(y % N);
    for (int c = c0; c <= c1; ++c) {
      const int64_t x0 = std::max<int64_t>(xs.a, int64_t{c} * N), x1 = std::min<int64_t>(xs.b, int64_t{c} * N + N - 1);
      const P* from = row.get() + (x0 - xs.a);
      const int64_t n = x1 - x0 + 1;
      if (image.Tile(c, r) == nullptr) {
        const P flat = image.Color(c, r);
        bool same = true;
        for (int64_t k = 0; k < n && same; ++k) same = from[k] == flat;
        if (same) continue;
      }
      T* t = image.TileAlloc(c, r);
      if (t == nullptr) continue;
      P* to = reinterpret_cast<P*>(reinterpret_cast<uint8_t*>(t->Pixels()) + ptrdiff_t{ty} * t->BytesPerRow()) +
              (x0 - int64_t{c} * N);
      std::memcpy(to, from, size_t(n) * sizeof(P));
    }
    CallbackPercent(callback, int(y - ys.a), int(ys.Count()));
  }
}

}  // namespace mirror_detail

template <class T, int N>
void Mirror(CImageTile<T, N>* image, const NRECT* rect, TProgressCallback callback) {
  if (image == nullptr) return;
  if constexpr (CImageTile<T, N>::kBitsPerPixel >= 8) {
    mirror_detail::MirrorTiledRows(*image, rect, callback);
  } else {
    mirror_detail::MirrorPixels<CImageTile<T, N>, typename CImageTile<T, N>::PixelType>(*image, rect, callback);
  }
}

template <class T, int N>
void UpsideDown(CImageTile<T, N>* image, const NRECT* rect, TProgressCallback callback) {
  if (image == nullptr) return;
  mirror_detail::UpsideDownPixels<CImageTile<T, N>, typename CImageTile<T, N>::PixelType>(
      *image, rect, callback);
}

// Plain images: rows are reversed and exchanged in memory.
void Mirror(CImage32* image, const NRECT* rect, TProgressCallback callback);
void Mirror(CImage8* image, const NRECT* rect, TProgressCallback callback);
void UpsideDown(CImage32* image, const NRECT* rect, TProgressCallback callback);
void UpsideDown(CImage8* image, const NRECT* rect, TProgressCallback callback);

}  // namespace kelm
