/*
 * Moves one displacement pixel part of the way toward the source position found at a sample point.
 * Both overloads wrap their field in a reader and hand it to one shared template, so the
 * arithmetic cannot differ between them.
 */
#include "kelm/fill/fill_circle_pixel.h"

#include "kelm/fill/fill_liquify.h"

namespace kelm {

namespace {

// The rule, reading the field through read(sx, sy).
template <class Read>
inline void SetLiquify(Read read, TBpp64* d, TLiquifyType type, int x, int cx, int y, int cy,
                       int radius, int v, int strength, int dirX, int dirY) {
  int64_t sx, sy;
  if (!LiquifySample(type, x, cx, y, cy, dirX, dirY, sx, sy)) return;
  const uint64_t f = read(sx, sy);
  // The casts through 32 bits restore each half's sign.
  const int64_t fdx = int32_t(uint32_t(f)), fdy = int32_t(uint32_t(f >> 32));
  const uint64_t cur = d->Value();
  const int64_t ddx = int32_t(uint32_t(cur)), ddy = int32_t(uint32_t(cur >> 32));
  const int64_t tx = sx * 65536 + fdx, ty = sy * 65536 + fdy;
  const int64_t ax = int64_t{x} * 65536 + ddx, ay = int64_t{y} * 65536 + ddy;
  const int64_t k = CLiquifyDivisor(type, strength, radius).At(v);
  // Strengths past the formula's range give no divisor: nothing moves.
  if (k == 0) return;
  // The step truncates toward zero. With x = 10, ddx = 0, tx = 12 * 65536 and v / k = 1/4, nx is
  // 32768, half a pixel.
  const int64_t nx = int64_t{v} * (tx - ax) / k + ax - int64_t{x} * 65536;
  const int64_t ny = int64_t{v} * (ty - ay) / k + ay - int64_t{y} * 65536;
  // Without the uint32_t cast, a negative dx would sign-extend over dy.
  d->SetValue(uint64_t(uint32_t(int32_t(nx))) | (uint64_t(uint32_t(int32_t(ny))) << 32));
}

}  // namespace

void PixelSetLiquify_Inline(const CTiledImage64* field, TBpp64* d, TLiquifyType type, int x,
                            int cx, int y, int cy, int radius, int v, int strength, int dirX,
                            int dirY) {
  const auto read = [field](int64_t sx, int64_t sy) -> uint64_t {
    // Bounds are tested in 64 bits, before the narrowing to int.
    if (field != nullptr && sx >= 0 && sy >= 0 && sx < field->Width() && sy < field->Height()) {
      return field->PixelGet(int(sx), int(sy)).Value();
    }
    // Zero displacement makes the sample point itself the target.
    return 0;
  };
  SetLiquify(read, d, type, x, cx, y, cy, radius, v, strength, dirX, dirY);
}

void PixelSetLiquify_Inline(const CLiquifyWindow& window, TBpp64* d, TLiquifyType type, int x,
                            int cx, int y, int cy, int radius, int v, int strength, int dirX,
                            int dirY) {
  const auto read = [&window](int64_t sx, int64_t sy) { return window.At(sx, sy); };
  SetLiquify(read, d, type, x, cx, y, cy, radius, v, strength, dirX, dirY);
}

}  // namespace kelm
