/*
 * Resizes a 64-bit image, applies bitwise filters to a clipped rectangle, clears fully transparent
 * pixels and measures displacement fields. The whole-image loops ask the virtual PixelAddress for
 * the start of each row and index from there, so the pixels within a row must be contiguous, while
 * the rows themselves may lie anywhere. A row whose address is null is skipped.
 */
#include "kelm/image/img_64.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace kelm {

namespace {

// A displacement pixel: x in the low 32 bits, y in the high 32 bits, both signed.
inline int32_t FieldX(const TBpp64& p) { return static_cast<int32_t>(p.Value() & 0xFFFFFFFFu); }
// The cast restores the sign: a high half of 0xFFFF0000 reads as -65536, which is -1.0 in 16.16.
inline int32_t FieldY(const TBpp64& p) { return static_cast<int32_t>(p.Value() >> 32); }

// |v| in 64 bits, so that -2^31 does not overflow, saturated back into int.
inline int64_t Abs64(int32_t v) { return v < 0 ? -int64_t{v} : int64_t{v}; }
// Only the upper end is tested because Abs64 never yields a negative value; 2^31 becomes
// 2147483647.
inline int SaturateInt(int64_t v) { return v > INT_MAX ? INT_MAX : static_cast<int>(v); }

}  // namespace

bool CImage64::Resize(int width, int height) {
  // Compares the sides as passed, before AllocateBlock raises them: Resize(0, 5) on a 1 x 5 image
  // allocates again and loses its pixels, while Resize(1, 5) keeps them.
  if (width == width_ && height == height_ && pixels_ != nullptr && width_ > 0 && height_ > 0) {
    return true;
  }
  // Has to precede AllocateBlock, which overwrites pixels_ and the sides from which ReleaseBlock
  // computes the old block's byte count.
  Free();  // virtual, as the 32-bit image: a derived image releases its own block
  return AllocateBlock(pixels_, &inlinePixel_, width, height, 64);
}

bool CImage64::Filter(int x, int y, int w, int h, TFilterType kind, TBpp64 c) {
  switch (kind) {
    case FILTER_AND:
    case FILTER_OR:
    case FILTER_XOR:
    case FILTER_NOT:
      return ForEachRowClipped(*this, x, y, w, h, [kind, c](TBpp64* row, int, int, int n) {
        FilterBitwise(row, n, kind, c);
      });
    default:
      // Leaves the pixels alone but still tells whether the rectangle meets the image, as the
      // bitwise kinds do.
      return FillTest(x, y, w, h);
  }
}

void CImage64::CleanColor() {
  for (int y = 0; y < height_; ++y) {
    TBpp64* row = PixelAddress(0, y);
    if (row == nullptr) continue;
    for (int x = 0; x < width_; ++x) GetCleanColor(&row[x]);
  }
}

void CImage64::AbsMaxFxFy(int& ax, int& ay) const {
  int64_t mx = 0, my = 0;
  for (int y = 0; y < height_; ++y) {
    const TBpp64* row = PixelAddress(0, y);
    if (row == nullptr) continue;
    for (int x = 0; x < width_; ++x) {
      mx = std::max(mx, Abs64(FieldX(row[x])));
      my = std::max(my, Abs64(FieldY(row[x])));
    }
  }
  ax = SaturateInt(mx);
  ay = SaturateInt(my);
}

void CImage64::MinMaxFxFy(int& minX, int& maxX, int& minY, int& maxY) const {
  int32_t x0 = INT32_MAX, x1 = INT32_MIN, y0 = INT32_MAX, y1 = INT32_MIN;
  bool any = false;
  for (int y = 0; y < height_; ++y) {
    const TBpp64* row = PixelAddress(0, y);
    if (row == nullptr) continue;
    for (int x = 0; x < width_; ++x) {
      const int32_t fx = FieldX(row[x]), fy = FieldY(row[x]);
      x0 = std::min(x0, fx);
      x1 = std::max(x1, fx);
      y0 = std::min(y0, fy);
      y1 = std::max(y1, fy);
      any = true;
    }
  }
  // Without this an image that yielded no pixel would report the start values, a minimum of
  // 2147483647 above a maximum of -2147483648.
  if (!any) x0 = x1 = y0 = y1 = 0;
  minX = x0;
  maxX = x1;
  minY = y0;
  maxY = y1;
}

}  // namespace kelm
