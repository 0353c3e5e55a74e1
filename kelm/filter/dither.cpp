/*
 * Decides whether a 1-bit dot is drawn at a position for an 8-bit density. SetType prepares the
 * data of the chosen kind, and Exists then asks the halftone screen, a fixed threshold or the
 * repeating matrix. New lines and resolution reach the screen only through another SetType call
 * with the halftone kind.
 */
#include "kelm/filter/dither.h"

#include <algorithm>

namespace kelm {

namespace {

// The standard 4 x 4 Bayer index matrix, row by row.
constexpr int kBayer4[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};

}  // namespace

CDither::CDither() { SetType(DITHER_HALFTONE); }

void CDither::SetType(TDither k) {
  kind = k;
  if (k == DITHER_HALFTONE) {
    halftone.Create(HALFTONE_CIRCLE, halftoneLines, halftoneDpi);
    return;
  }
  if (k != DITHER_ORDER && k != DITHER_XLINE && k != DITHER_YLINE) return;
  SetSize(4);
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      int v = kBayer4[row * 4 + col];
      // Ranks rise along one row before the next begins, so growing density fills whole rows in
      // turn.
      if (k == DITHER_XLINE) v = 4 * row + col;
      if (k == DITHER_YLINE) v = 4 * col + row;
      matrix[size_t(row * 4 + col)] = v;
    }
  }
}

void CDither::SetSize(int n) {
  size = std::max(n, 0);
  matrix.assign(size_t(size) * size_t(size), 0);
}

void CDither::Set(int x, int y, unsigned char threshold) {
  if (x < 0 || y < 0 || x >= size || y >= size) return;
  matrix[size_t(x) + size_t(size) * size_t(y)] = threshold;
}

void CDither::Clear() { std::fill(matrix.begin(), matrix.end(), 0); }

bool CDither::Exists(int x, int y, unsigned char v) const {
  if (kind == DITHER_HALF) return v >= 128;
  if (kind == DITHER_HALFTONE) return (halftone.DitherPixel(x, y, v) & 1) != 0;
  // An empty matrix has no thresholds to compare with.
  if (size <= 0) return false;
  const int64_t n = size;
  // The factor n * n spreads the ranks over the density range: in a 4 x 4 matrix rank 8 becomes
  // 128, so density 128 draws the 8 cells of ranks 0 to 7. The strict comparison leaves density 0
  // without dots.
  const int64_t t = std::min<int64_t>(n * n * matrix[size_t((x % n) + n * (y % n))], 255);
  return t < v;
}

}  // namespace kelm
