// Smoothing of hard 8-bit mask edges into anti-aliased ones (the bucket's and the wand's
// anti-aliasing). Along every row, then every column, of a rectangle, each run of empty pixels
// that borders a step of the mask in the next or previous row (column) receives a ramp of
// coverage: rising toward a full pixel, falling away from one, a peak where the run ends empty
// on both sides or a valley between two full ends. The coverage is gathered in a temporary image
// from the unchanged mask and then or-ed into the mask (mask | coverage, not the maximum).
#pragma once

#include "kelm/base/rect.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

// Smooths the edges of mask inside rect (not null). Runs on the calling thread; true.
template <class T8>
bool FilterAA(T8* mask, const NRECT* rect);

template <class T8>
class CFilterAA {
 public:
  // Ramp kinds.
  static constexpr int kRising = 0;
  static constexpr int kPeak = 1;
  static constexpr int kFalling = 2;
  static constexpr int kValley = 3;

  // The horizontal and the vertical pass: read mask, write coverage.
  static void FilterAA_X(const NRECT* rect, T8* mask, T8& coverage);
  static void FilterAA_Y(const NRECT* rect, T8* mask, T8& coverage);
  // Writes a ramp of `count` pixels from (x, y) along the row (column) and advances x (y).
  static void FilterAAInterpolateX(T8& coverage, int kind, int& x, int y, int count);
  static void FilterAAInterpolateY(T8& coverage, int kind, int x, int& y, int count);
};

extern template class CFilterAA<CImageTile<CImage8, 128>>;

}  // namespace kelm
