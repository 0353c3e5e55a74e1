#include "kelm/fill/filter_aa.h"

#include <cstdint>

#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/img_tile_blend.h"

namespace kelm {

namespace {

// Opacity of pixel j of a ramp of m pixels: with d = m + 2, h = m / 2, q(k) = 255 k / d,
//   rising  q(j + 1);   falling 255 - q(j + 1);
//   peak    2 q(j + 1) before h, then 255 - 2 q(j - h + 1);
//   valley  255 - 2 q(j + 1) before h, then 2 q(j - h + 1).
int RampOpacity(int kind, int j, int m) {
  const int64_t d = int64_t{m} + 2;
  const int h = m / 2;
  auto q = [d](int64_t k) { return static_cast<int>(255 * k / d); };
  switch (kind) {
    case 0:
      return q(j + 1);
    case 1:
      return j < h ? 2 * q(j + 1) : 255 - 2 * q(j - h + 1);
    case 2:
      return 255 - q(j + 1);
    default:
      return j < h ? 255 - 2 * q(j + 1) : 2 * q(j - h + 1);
  }
}

// The coverage pixel combined with 255 at opacity a: a itself on an empty pixel, a union of
// the two ramps where ramps overlap.
template <class T8>
void Combine(T8& coverage, int x, int y, int a) {
  if (a <= 0) return;
  const int c = coverage.PixelGet(x, y).v;
  const int v = a >= 255 ? 255 : (255 * a + (255 - a) * c) / 255;
  coverage.PixelSet(x, y, TBpp8{uint8_t(v)});
}

// Whether the tile holding (x, y) is flat with a non-zero value (outside the grid: the mask's
// outside value), so that a pass may step over it whole.
template <class T8>
bool SkipTile(const T8& mask, int x, int y) {
  constexpr int N = T8::kTileSize;
  const int c = x >= 0 ? x / N : -((-x + N - 1) / N);
  const int r = y >= 0 ? y / N : -((-y + N - 1) / N);
  return mask.Tile(c, r) == nullptr && mask.Color(c, r).v != 0;
}

// One pass along lines. Get(a, b) reads the mask at position a along the line b; the line b + 1
// is "below" (right), b - 1 "above" (left). Ramp(kind, a, b, m) writes the coverage.
template <class T8, class Get, class Ramp, class Skip>
void Pass(int lineStart, int lineCount, int posStart, int posCount, Get get, Ramp ramp,
          Skip skip) {
  constexpr int N = T8::kTileSize;
  if (lineCount < 1) return;
  const int64_t posEnd = int64_t{posStart} + posCount;
  for (int64_t bl = lineStart; bl < int64_t{lineStart} + lineCount; ++bl) {
    const int b = static_cast<int>(bl);
    int64_t a = posStart;
    while (a < posEnd) {
      const int ai = static_cast<int>(a);
      if (ai % N == 0 && skip(ai, b)) {
        a += N;
        continue;
      }
      if (get(ai, b) != 0) {
        ++a;
        continue;
      }
      int last = 0;
      bool wrote = false;
      // Scans from the current position along line b with the neighbour line n; `step` picks
      // the run kind: a run from a step stops rising at a full pixel, or as a peak where both
      // lines are empty; a continuing run falls to empty or ends in a valley at a full pixel.
      auto run = [&](int n, bool fromStep) {
        const int start = static_cast<int>(a);
        for (int m = 1;; ++m) {
          const int l = get(start + m, b);
          const int u = get(start + m, n);
          int kind = -1;
          if (fromStep) {
            if (l == 255) kind = 0;
            else if (l == 0 && u == 0) kind = 1;
          } else {
            if (l == 0 && u == 0) kind = 2;
            else if (l == 255) kind = 3;
          }
          if (kind >= 0) {
            ramp(kind, start, b, m);
            a += m;
            last = l;
            wrote = true;
            return;
          }
        }
      };
      for (int side = 0; side < 2; ++side) {
        const int n = side == 0 ? b + 1 : b - 1;
        const int ac = static_cast<int>(a);
        if (get(ac - 1, n) == 0 && get(ac, n) == 255 && (side == 0 || last == 0)) run(n, true);
        const int ac2 = static_cast<int>(a);
        if (get(ac2 - 1, n) == 255 && get(ac2, n) == 255 && last == 0) run(n, false);
      }
      if (!wrote) ++a;
    }
  }
}

}  // namespace

template <class T8>
void CFilterAA<T8>::FilterAAInterpolateX(T8& coverage, int kind, int& x, int y, int count) {
  for (int j = 0; j < count; ++j) Combine(coverage, x + j, y, RampOpacity(kind, j, count));
  x += count;
}

template <class T8>
void CFilterAA<T8>::FilterAAInterpolateY(T8& coverage, int kind, int x, int& y, int count) {
  for (int j = 0; j < count; ++j) Combine(coverage, x, y + j, RampOpacity(kind, j, count));
  y += count;
}

template <class T8>
void CFilterAA<T8>::FilterAA_X(const NRECT* rect, T8* mask, T8& coverage) {
  auto get = [mask](int a, int b) { return int(mask->PixelGet(a, b).v); };
  auto ramp = [&coverage](int kind, int a, int b, int m) {
    FilterAAInterpolateX(coverage, kind, a, b, m);
  };
  auto skip = [mask](int a, int b) { return SkipTile(*mask, a, b); };
  Pass<T8>(rect->y, rect->height, rect->x, rect->width, get, ramp, skip);
}

template <class T8>
void CFilterAA<T8>::FilterAA_Y(const NRECT* rect, T8* mask, T8& coverage) {
  auto get = [mask](int a, int b) { return int(mask->PixelGet(b, a).v); };
  auto ramp = [&coverage](int kind, int a, int b, int m) {
    FilterAAInterpolateY(coverage, kind, b, a, m);
  };
  auto skip = [mask](int a, int b) { return SkipTile(*mask, b, a); };
  Pass<T8>(rect->x, rect->width, rect->y, rect->height, get, ramp, skip);
}

template <class T8>
bool FilterAA(T8* mask, const NRECT* rect) {
  if (mask == nullptr || rect == nullptr) return false;
  T8 coverage;
  if (!coverage.Resize(mask->Width(), mask->Height())) return false;
  for (int r = 0; r < mask->Rows(); ++r) {
    for (int c = 0; c < mask->Columns(); ++c) mask->OptimizeTile(c, r, true);
  }
  // No run starts outside the image (a step needs a full pixel beside it), and coverage outside
  // is dropped, so the rectangle is cut to the image: a caller's oversized rectangle costs
  // nothing.
  const NRECT image(0, 0, mask->Width(), mask->Height());
  const NRECT r = NRECT::And(rect, &image);
  CFilterAA<T8>::FilterAA_X(&r, mask, coverage);
  CFilterAA<T8>::FilterAA_Y(&r, mask, coverage);
  CBltInfo<TBpp8> info;
  info.type = BLT_OR;
  info.opacity = 255;
  mask->Blt(&info, 0, 0, coverage, 0, 0, mask->Width(), mask->Height());
  return true;
}

using T8 = CImageTile<CImage8, 128>;
template class CFilterAA<T8>;
template bool FilterAA(T8*, const NRECT*);

}  // namespace kelm
