/*
 * Reflects a rectangle of a plain image directly in its row memory, clipping each axis with a Span
 * and walking the rows inside the image. MirrorPlain reverses within each row, UpsideDownPlain
 * exchanges whole row pairs, and both write zeros where the reflection lies outside the image.
 */
#include "kelm/image/img_mirror.h"

#include <algorithm>

namespace kelm {

namespace {

using mirror_detail::Span;

template <class Img>
void MirrorPlain(Img* image, const NRECT* rect, TProgressCallback callback) {
  using P = typename Img::Pixel;
  if (image == nullptr || rect == nullptr || !image->HasPixels()) return;
  const Span xs(rect->x, rect->width, image->Width());
  const Span ys(rect->y, rect->height, image->Height());
  if (xs.Empty() || ys.Empty()) return;
  // Wholly inside along x, every row reverses in place; otherwise zeros come in from outside.
  const bool inPlace = xs.a == xs.lo && xs.b == xs.hi;
  std::unique_ptr<P[]> buffer;
  if (!inPlace) {
    buffer = mirror_detail::Buffer<P>(xs.Count());
    if (buffer == nullptr) return;
  }
  const int n = int(xs.Count());
  for (int64_t y = ys.a; y <= ys.b; ++y) {
    // Taken from column 0, not xs.a, because row is indexed by image column below.
    P* row = image->PixelAddress(0, int(y));
    if (row == nullptr) continue;
    if (inPlace) {
      std::reverse(row + xs.a, row + xs.a + n);
    } else {
      for (int64_t x = xs.a; x <= xs.b; ++x) {
        // With x = -2 and width 6 in a wider image, lo = -2 and hi = 3: columns 0 and 1 trade
        // values, while 2 and 3 reflect to -1 and -2 and become zero.
        const int64_t s = xs.Reflect(x);
        buffer[x - xs.a] = xs.Inside(s) ? row[s] : P{};
      }
      std::copy_n(buffer.get(), n, row + xs.a);
    }
    CallbackPercent(callback, int(y - ys.a), int(ys.Count()));
  }
}

template <class Img>
void UpsideDownPlain(Img* image, const NRECT* rect, TProgressCallback callback) {
  using P = typename Img::Pixel;
  if (image == nullptr || rect == nullptr || !image->HasPixels()) return;
  const Span xs(rect->x, rect->width, image->Width());
  const Span ys(rect->y, rect->height, image->Height());
  if (xs.Empty() || ys.Empty()) return;
  const int n = int(xs.Count());
  for (int64_t y = ys.a; y <= ys.b; ++y) {
    const int64_t r = ys.Reflect(y);
    // For rows 0 to 3, row 0 swaps with 3 and 1 with 2; a second swap at rows 2 and 3 would undo
    // that.
    if (r < y && ys.Inside(r)) continue;  // done with its upper row
    P* row = image->PixelAddress(int(xs.a), int(y));
    if (row == nullptr) continue;
    // The middle row of an odd height is its own reflection (r == y) and stays as it is.
    if (!ys.Inside(r)) {
      std::fill_n(row, n, P{});
    } else if (r != y) {
      P* other = image->PixelAddress(int(xs.a), int(r));
      if (other != nullptr) std::swap_ranges(row, row + n, other);
    }
    CallbackPercent(callback, int(y - ys.a), int(ys.Count()));
  }
}

}  // namespace

void Mirror(CImage32* image, const NRECT* rect, TProgressCallback callback) {
  MirrorPlain(image, rect, callback);
}
void Mirror(CImage8* image, const NRECT* rect, TProgressCallback callback) {
  MirrorPlain(image, rect, callback);
}
void UpsideDown(CImage32* image, const NRECT* rect, TProgressCallback callback) {
  UpsideDownPlain(image, rect, callback);
}
void UpsideDown(CImage8* image, const NRECT* rect, TProgressCallback callback) {
  UpsideDownPlain(image, rect, callback);
}

}  // namespace kelm
