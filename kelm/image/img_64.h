// The plain 64-bit image: TBpp64 pixels (blue, green, red, alpha of 16 bits each), width x height
// pixels row after row. The tiles of 64-bit layers and the work buffer of 64-bit filters,
// transforms and brushes; the liquify tool stores its displacement field in it, each pixel read
// as two signed 32-bit numbers.
//
// As the 32-bit image, its size and addressing are virtual, and every pixel and row operation
// goes through PixelAddress. Reads outside the image return 0 and writes outside are ignored;
// only the NC variants and users of the row interface must stay inside themselves.
//
// Members marked "(kelm_pixel)" blend through the compositing kernels or per-pixel formulas and
// are defined with them, in kelm/pixel/img_64_blend.cpp; link kelm_pixel to use them.
#pragma once

#include <cstdint>

#include "kelm/image/img_filter.h"
#include "kelm/image/img_plain.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

// A per-pixel blend: fn(destination, source, opacity).
using TPixelSetFunc64 = void (*)(TBpp64* d, const TBpp64* s, unsigned short o);

class CImage64 : public CImagePlain<CImage64, TBpp64> {
  using Base = CImagePlain<CImage64, TBpp64>;

 public:
  // 1 x 1.
  CImage64() = default;
  // Sides below 1 become 1; a refused or failed size leaves 1 x 1 (see Resize).
  CImage64(int width, int height) : Base(width, height) {}
  CImage64(const CImage64& other) : Base(other) { Blt(0, 0, &other); }
  CImage64& operator=(const CImage64&) = delete;
  ~CImage64() override { CImage64::Free(); }

  // Releases the block; the image is then 0 x 0 without pixels until the next Resize.
  virtual void Free() { Base::Free(); }
  // As the 32-bit image: sides below 1 become 1, true at once for the current size, false with
  // a 1 x 1 image when the allocation fails or the size is refused.
  virtual bool Resize(int width, int height);

  // Null outside the image.
  virtual TBpp64* PixelAddress(int x, int y) { return Base::PixelAddress(x, y); }
  virtual const TBpp64* PixelAddress(int x, int y) const { return Base::PixelAddress(x, y); }
  virtual TBpp64* PixelAddressNC(int x, int y) { return pixels_ + Offset(x, y); }
  virtual const TBpp64* PixelAddressNC(int x, int y) const { return pixels_ + Offset(x, y); }

  // ---- Pixel writes (ignored outside); o is an opacity 0..65535 ----
  using Base::PixelSet;
  void PixelSetNC(int x, int y, TBpp64 c) { *PixelAddressNC(x, y) = c; }
  // c over the pixel, the result's alpha growing with what is painted. (kelm_pixel)
  void PixelSetDA(int x, int y, TBpp64 c, unsigned short o);
  // As PixelSet with opacity, only where the pixel is not fully transparent. (kelm_pixel)
  void PixelSetPA(int x, int y, TBpp64 c, unsigned short o);
  // With a = c.alpha x o / 65535: when a exceeds the pixel's alpha the pixel becomes c with alpha
  // a; otherwise its colour still moves toward c (weight a) and its alpha stays. (kelm_pixel)
  void PixelSetAbove(int x, int y, TBpp64 c, unsigned short o);
  // Moves colour and alpha toward c: alpha interpolates linearly by o, so mixing with a
  // transparent colour erases. (kelm_pixel)
  void PixelSetMix(int x, int y, TBpp64 c, unsigned short o);
  void PixelSetBlend(TPixelSetFunc64 fn, int x, int y, TBpp64 c, unsigned short o) {
    if (TBpp64* p = PixelAddress(x, y)) fn(p, &c, o);
  }
  // No effect on colour pixels: keep-the-larger and keep-the-smaller without opacity are
  // single-channel operations.
  void PixelSetAbove(int /*x*/, int /*y*/, TBpp64 /*c*/) {}
  void PixelSetBelow(int /*x*/, int /*y*/, TBpp64 /*c*/) {}

  // ---- Reads (0 outside) ----
  // 0 for a fully transparent pixel.
  TBpp64 PixelGetZF(int x, int y) const {
    const TBpp64 c = PixelGet(x, y);
    return c.a == 0 ? TBpp64{} : c;
  }

  // ---- Filter: kinds 0..3 bitwise on the whole 64-bit value; other kinds change nothing.
  // False only when the rectangle misses the image. ----
  bool Filter(int x, int y, int w, int h, TFilterType kind, TBpp64 c);
  bool Filter(TFilterType kind, TBpp64 c) { return Filter(0, 0, width_, height_, kind, c); }

  // ---- Clean-up ----
  // Fully transparent pixels become 0.
  void CleanColor();
  static void GetCleanColor(TBpp64* c) {
    if (c->a == 0) *c = TBpp64{};
  }

  // ---- Displacement fields: each pixel read as x (low 32 bits) and y (high 32 bits), signed
  // 16.16 fixed point ----
  // The largest |x| and |y| over all pixels (|-2^31| saturates to 2^31 - 1); 0 without pixels.
  void AbsMaxFxFy(int& ax, int& ay) const;
  // The smallest and largest x and y over all pixels; 0 without pixels.
  void MinMaxFxFy(int& minX, int& maxX, int& minY, int& maxY) const;
};

}  // namespace kelm
