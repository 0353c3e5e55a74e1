// The plain 32-bit image: one block of width x height TBpp32 pixels, row after row. It is the
// tile of 32-bit tiled images, the work buffer of filters and file code, and the base of the
// screen surface, which brings its own block and overrides Free and Resize.
//
// Reads outside the image return 0 and writes outside are ignored; only the NC variants,
// PixelGetLoop and users of the row interface must stay inside themselves.
//
// Members marked "(kelm_pixel)" blend through the compositing kernels or per-pixel formulas and
// are defined with the kernels, in kelm/pixel/img_32_blend.cpp; link kelm_pixel to use them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kelm/base/rect.h"
#include "kelm/image/img_base.h"
#include "kelm/image/img_filter.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

template <class T>
struct CBltInfo;

// A per-pixel blend: fn(destination, source, opacity).
using TPixelSetFunc32 = void (*)(TBpp32* d, const TBpp32* s, unsigned char o);

class CImage32 : public CImageBase {
 public:
  using Pixel = TBpp32;

  // 1 x 1.
  CImage32();
  // Sides below 1 become 1; a refused or failed size leaves 1 x 1 (see Resize).
  CImage32(int width, int height);
  CImage32(const CImage32& other);
  // 0 x 0 without a block, for the screen surface, which installs its own.
  explicit CImage32(void*);
  CImage32& operator=(const CImage32&) = delete;
  ~CImage32() override;

  bool ConsecutiveMemory() const override { return true; }

  // Releases the block; the image is then 0 x 0 without pixels until the next Resize.
  virtual void Free();
  // New uninitialised pixels of the given size (sides below 1 become 1); true at once when the
  // size is the current one. False with a 1 x 1 image when the allocation fails or the size is
  // refused (negative side, 2^31 pixels or more); NImageMallocFailed then stays true.
  virtual bool Resize(int width, int height);

  // Null outside the image.
  virtual TBpp32* PixelAddress(int x, int y) {
    return Inside(x, y) ? pixels_ + Offset(x, y) : nullptr;
  }
  virtual const TBpp32* PixelAddress(int x, int y) const {
    return Inside(x, y) ? pixels_ + Offset(x, y) : nullptr;
  }
  virtual TBpp32* PixelAddressNC(int x, int y) { return pixels_ + Offset(x, y); }
  virtual const TBpp32* PixelAddressNC(int x, int y) const { return pixels_ + Offset(x, y); }

  // The pixel block (null without one); width x height pixels.
  TBpp32* Pixels() { return pixels_; }
  const TBpp32* Pixels() const { return pixels_; }
  bool HasPixels() const { return pixels_ != nullptr; }
  // Number of pixels, in 64 bits.
  ptrdiff_t PixelCount() const { return ptrdiff_t{width_} * height_; }

  // Resizes to the other's size and copies its pixels; false when nothing could be copied.
  bool Copy(const CImage32& other);
  bool Copy(const CImage32* other) { return other != nullptr && Copy(*other); }
  // Keeps only the part inside rect (nothing when rect is null or of the image's own size).
  void Crop(const NRECT* rect);

  // ---- Row interface shared with tiled images: a plain image hands out its rows in place ----
  TBpp32* CacheMT(int /*slot*/, int y) { return PixelAddress(0, y); }
  const TBpp32* CacheMT(int /*slot*/, int y) const { return PixelAddress(0, y); }
  TBpp32* CachePush(int /*slot*/, int y, int /*unused*/) { return PixelAddress(0, y); }
  void CachePush(TBpp32* /*buf*/, int /*x*/, int /*y*/, int /*w*/) const {}
  bool CachePop(const void* /*buf*/, int /*x*/, int /*y*/, int /*w*/) { return true; }
  bool IsLineColored(int /*x*/, int /*y*/, int /*w*/) const { return true; }

  // ---- Pixel writes (ignored outside) ----
  void PixelSet(int x, int y, TBpp32 c) {
    if (TBpp32* p = PixelAddress(x, y)) *p = c;
  }
  void PixelSetNC(int x, int y, TBpp32 c) { *PixelAddressNC(x, y) = c; }
  // c over the pixel at opacity o, keeping its alpha. (kelm_pixel)
  void PixelSet(int x, int y, TBpp32 c, unsigned char o);
  // c over the pixel, the result's alpha growing with what is painted. (kelm_pixel)
  void PixelSetDA(int x, int y, TBpp32 c, unsigned char o);
  // As PixelSet with opacity, only where the pixel is not fully transparent. (kelm_pixel)
  void PixelSetPA(int x, int y, TBpp32 c, unsigned char o);
  // c weighted by its alpha and o added to the pixel. (kelm_pixel)
  void PixelSetAdd(int x, int y, TBpp32 c, unsigned char o);
  // Moves colour and alpha toward c: alpha interpolates linearly by o, so mixing with a
  // transparent colour erases. (kelm_pixel)
  void PixelSetMix(int x, int y, TBpp32 c, unsigned char o);
  // With a = Div255(c.alpha x o): when a exceeds the pixel's alpha the pixel becomes c with
  // alpha a, otherwise it stays.
  void PixelSetAbove(int x, int y, TBpp32 c, unsigned char o);
  // No effect on 32-bit pixels: keep-the-larger without opacity is a single-channel operation.
  void PixelSetAbove(int /*x*/, int /*y*/, TBpp32 /*c*/) {}
  void PixelSetBelow(int /*x*/, int /*y*/, TBpp32 /*c*/) {}
  void PixelSetBlend(TPixelSetFunc32 fn, int x, int y, TBpp32 c, unsigned char o) {
    if (TBpp32* p = PixelAddress(x, y)) fn(p, &c, o);
  }

  // ---- Pixel reads (0 outside) ----
  TBpp32 PixelGet(int x, int y) const {
    const TBpp32* p = PixelAddress(x, y);
    return p != nullptr ? *p : TBpp32{};
  }
  // 0 for a fully transparent pixel.
  TBpp32 PixelGetZF(int x, int y) const {
    const TBpp32 c = PixelGet(x, y);
    return c.a == 0 ? TBpp32{} : c;
  }
  TBpp32 PixelGetNC(int x, int y) const { return *PixelAddressNC(x, y); }
  // The luma of the pixel.
  uint8_t PixelGetY(int x, int y) const;
  // The image repeats over the plane; the image must have pixels.
  TBpp32 PixelGetLoop(int x, int y) const;
  // Alpha-weighted 2 x 2 average of (x, y)..(x + 1, y + 1); 0 unless the block is inside.
  // (kelm_pixel)
  TBpp32 PixelGetAverage2x2(int x, int y) const;
  // As above, but at the right and bottom edges the single pixel nearest (x, y). (kelm_pixel)
  TBpp32 PixelGetAverage2x2Clamp(int x, int y) const;
  TBpp32 PixelGetAverage2x2NC(int x, int y) const;  // (kelm_pixel)
  // (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1); 0 for those outside.
  void PixelGet2x2(int x, int y, TBpp32& a, TBpp32& b, TBpp32& c, TBpp32& d) const;
  void PixelGet2x2NC(int x, int y, TBpp32& a, TBpp32& b, TBpp32& c, TBpp32& d) const;

  // ---- Blits: false when nothing is left after clipping ----
  // Through the record's row kernel. (kelm_pixel)
  bool Blt(const CBltInfo<TBpp32>* info, int dx, int dy, const CImage32* source, int sx, int sy,
           int width, int height);
  bool Blt(const CBltInfo<TBpp32>* info, int dx, int dy, const CImage32* source);
  bool Blt(const CBltInfo<TBpp32>* info, const CImage32* source, const NRECT* r);
  // Copies of the source's pixels (the copy kernel at full opacity).
  bool Blt(int dx, int dy, const CImage32* source, int sx, int sy, int width, int height);
  bool Blt(int dx, int dy, const CImage32* source);
  bool Blt(const CImage32* source, const NRECT* r);
  // Nearest-neighbour stretch of the source rectangle onto the destination one. (kelm_pixel)
  bool BltStr(const CBltInfo<TBpp32>* info, int dx, int dy, int dw, int dh,
              const CImage32* source, int sx, int sy, int sw, int sh);
  bool BltStr(const CBltInfo<TBpp32>* info, int dx, int dy, int dw, int dh,
              const CImage32* source);
  // The same blit, writing only its destination rows top .. bottom - 1 (each stepped as the
  // whole blit steps it), so that bands of one blit can be drawn apart with the same pixels.
  bool BltStrRows(const CBltInfo<TBpp32>* info, int dx, int dy, int dw, int dh,
                  const CImage32* source, int sx, int sy, int sw, int sh, int top, int bottom);
  bool BltStr(int dx, int dy, int dw, int dh, const CImage32* source);
  bool BltStr(const CImage32* source);

  // ---- Whole-image tests and clean-up ----
  // Cheap proof of "not one colour" from the corners; false proves nothing.
  bool NeverFlat() const;
  bool IsFlat(TBpp32 c) const;
  // Stores pixel (0, 0) in *c and tells whether every pixel equals it.
  bool IsFlat(TBpp32* c) const;
  // Every alpha is 0.
  bool IsNull() const;
  // Some alpha is not 255.
  bool IncludeTransparency() const;
  // Same size and same pixel values.
  bool IsSame(const CImage32* other) const;
  // The bounds of the differing pixels (null when equal); the whole image when sizes differ.
  NRECT DiffRect(const CImage32* other) const;
  // Fully transparent pixels become 0.
  void CleanColor();
  static void GetCleanColor(TBpp32* c) {
    if (c->a == 0) *c = TBpp32{};
  }

  // ---- Fills ----
  // Through the record's fill kernel. (kelm_pixel)
  bool Fill(const CBltInfo<TBpp32>* info, int x, int y, int w, int h);
  bool Fill(const CBltInfo<TBpp32>* info);
  // `Fill({})` would pick the record form above with no record and draw nothing: name the colour.
  void Fill(std::nullptr_t) = delete;
  // c over the rectangle at opacity o, onto destination alpha. (kelm_pixel)
  bool Fill(int x, int y, int w, int h, TBpp32 c, unsigned char o);
  bool Fill(const NRECT* r, TBpp32 c, unsigned char o);
  bool Fill(TBpp32 c, unsigned char o);
  // The rectangle becomes c.
  bool Fill(int x, int y, int w, int h, TBpp32 c);
  bool Fill(const NRECT* r, TBpp32 c);
  // Every pixel becomes c.
  void Fill(TBpp32 c);
  // Vertical gradient: row i is bottom over top at opacity i x 255 / height. (kelm_pixel)
  void Fill(TBpp32 top, TBpp32 bottom);

  // ---- Checkerboards: period size (a power of two), squares of size / 2, the square at
  // (ox, oy) mod size is c1 ----
  bool FillChecker(int x, int y, int w, int h, TBpp32 c1, TBpp32 c2, int size, int ox, int oy);
  bool FillChecker(TBpp32 c1, TBpp32 c2, int size) { return FillChecker(c1, c2, size, 0, 0); }
  bool FillChecker(TBpp32 c1, TBpp32 c2, int size, int ox, int oy) {
    return FillChecker(0, 0, width_, height_, c1, c2, size, ox, oy);
  }
  // As FillChecker, keeping each pixel's alpha.
  bool ReplaceChecker(int x, int y, int w, int h, TBpp32 c1, TBpp32 c2, int size, int ox,
                      int oy);
  bool ReplaceChecker(TBpp32 c1, TBpp32 c2, int size) {
    return ReplaceChecker(c1, c2, size, 0, 0);
  }
  bool ReplaceChecker(TBpp32 c1, TBpp32 c2, int size, int ox, int oy) {
    return ReplaceChecker(0, 0, width_, height_, c1, c2, size, ox, oy);
  }
  // Composites the image onto the checkerboard; the result is opaque.
  bool MergeChecker(int x, int y, int w, int h, TBpp32 c1, TBpp32 c2, int size, int ox, int oy);
  bool MergeChecker(TBpp32 c1, TBpp32 c2, int size) { return MergeChecker(c1, c2, size, 0, 0); }
  bool MergeChecker(TBpp32 c1, TBpp32 c2, int size, int ox, int oy) {
    return MergeChecker(0, 0, width_, height_, c1, c2, size, ox, oy);
  }
  // Composites the image onto colour c; fully transparent pixels become c itself.
  bool MergeColor(int x, int y, int w, int h, TBpp32 c);
  bool MergeColor(TBpp32 c) { return MergeColor(0, 0, width_, height_, c); }

  // ---- Lines and circles, blended onto destination alpha (kelm_pixel) ----
  bool DrawXLine(int x1, int x2, int y, TBpp32 c, unsigned char o);
  bool DrawYLine(int x, int y1, int y2, TBpp32 c, unsigned char o);
  // DrawYLine of each line in turn over the same rows y1 .. y2, drawn row by row: one pass down
  // the image for a whole grid, with every pixel written as the calls one after another write
  // it. False when no line is drawn.
  struct TYLine {
    int x;
    TBpp32 c;
    unsigned char o;
  };
  bool DrawYLines(const TYLine* lines, size_t n, int y1, int y2);
  bool DrawXLineAA(double x1, double x2, int y, TBpp32 c, unsigned char o);
  bool DrawYLineAA(int x, double y1, double y2, TBpp32 c, unsigned char o);
  bool FillCircle(double cx, double cy, double r, TBpp32 c, unsigned char o, bool aa);

  // ---- Filters and conversions ----
  // Per-pixel filter of the kind on the rectangle; unknown kinds change nothing. (kelm_pixel)
  bool Filter(int x, int y, int w, int h, TFilterType kind, TBpp32 c);
  bool Filter(TFilterType kind, TBpp32 c) { return Filter(0, 0, width_, height_, kind, c); }
  // Pixels of alpha 0 and 255 are left alone by both.
  void DoPremultipliedAlpha();
  void RevertPremultipliedAlpha();
  // Mirror left-right and top-bottom.
  void InvertX();
  void InvertY();

 protected:
  bool Inside(int x, int y) const {
    return static_cast<uint32_t>(x) < static_cast<uint32_t>(width_) &&
           static_cast<uint32_t>(y) < static_cast<uint32_t>(height_);
  }
  ptrdiff_t Offset(int x, int y) const { return ptrdiff_t{y} * width_ + x; }

  TBpp32* pixels_ = nullptr;
  TBpp32 inlinePixel_{};
};

}  // namespace kelm
