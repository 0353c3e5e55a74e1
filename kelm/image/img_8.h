// The plain 8-bit image: one byte a pixel (grey, density or alpha), width x height bytes row after
// row. Selection and layer masks, brush tips, textures and the tiles of 8-bit tiled images.
//
// Reads outside the image return 0 and writes outside are ignored; only the NC variants,
// PixelGetLoop and users of the row interface must stay inside themselves.
//
// Members marked "(kelm_pixel)" blend through the compositing kernels and are defined with them,
// in kelm/pixel/img_8_blend.cpp; link kelm_pixel to use them.
#pragma once

#include <cstdint>

#include "kelm/image/img_plain.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

class CImage8 : public CImageChannel<CImage8, TBpp8> {
  using Base = CImageChannel<CImage8, TBpp8>;

 public:
  // 1 x 1.
  CImage8() = default;
  // Sides below 1 become 1; a refused or failed size leaves 1 x 1 (see Resize).
  CImage8(int width, int height) : Base(width, height) {}
  CImage8(const CImage8& other) : Base(other) { Blt(0, 0, &other); }
  CImage8& operator=(const CImage8&) = delete;
  ~CImage8() override = default;

  // ---- Reads ----
  // The image repeats over the plane; the image must have pixels.
  TBpp8 PixelGetLoop(int x, int y) const { return LoopAt(x, y); }
  // As PixelGetAverage2x2, but at the right and bottom edges the single pixel nearest (x, y).
  // (kelm_pixel)
  TBpp8 PixelGetAverage2x2Clamp(int x, int y) const;
  // (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1); 0 for those outside.
  void PixelGet2x2(int x, int y, TBpp8& a, TBpp8& b, TBpp8& c, TBpp8& d) const;
  void PixelGet2x2NC(int x, int y, TBpp8& a, TBpp8& b, TBpp8& c, TBpp8& d) const;

  // ---- Spans of the polygon fills (kelm_pixel) ----
  // Pixels x1..x2 inclusive (either order) of row y, v at opacity o; false when nothing lies
  // inside.
  bool DrawXLine(int x1, int x2, int y, TBpp8 v, unsigned char o);
  // The real span x1..x2 of row y with fractional coverage at both ends; false when y is
  // outside.
  bool DrawXLineAA(double x1, double x2, int y, TBpp8 v, unsigned char o);

  // ---- Whole image ----
  // Every value equals the first.
  bool IsFlat() const;
  using Base::IsFlat;
  // Every value is 0.
  bool IsNull() const;
  // Smallest and largest value over all pixels.
  void MinMax(TBpp8* min, TBpp8* max) const;
  // Every value becomes min(255, trunc(value x k)); a negative or NaN k changes nothing.
  void Mul(double k);
  // Mirror left-right and top-bottom.
  void InvertX();
  void InvertY();
};

}  // namespace kelm
