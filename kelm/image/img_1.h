// The plain 1-bit image: one bit a pixel, for halftone and line layers, 1-bit masks and the tiles
// of 1-bit tiled images. Each row starts on a byte boundary and takes ceil(width / 8) bytes;
// pixel x of a row is bit x mod 8 (least significant bit first) of byte x / 8. The bits of the
// last byte beyond the width (padding) belong to no pixel: single-pixel writes never touch them,
// while whole-block operations (Fill of the whole image, IsFlat, IsNull, IsSame) treat them like
// any other bit.
//
// Rows are handed out as TBpp1 pointers to their first byte, as the 1-bit kernels take them.
// Reads outside the image return 0 and writes outside are ignored; only the NC variants and users
// of the row interface must stay inside themselves.
//
// Members marked "(kelm_pixel)" run the compositing kernels and are defined with them, in
// kelm/pixel/img_1_blend.cpp; link kelm_pixel to use them.
#pragma once

#include <cstddef>
#include <cstdint>

#include <memory>

#include "kelm/base/bit_ops.h"
#include "kelm/base/rect.h"
#include "kelm/image/clip.h"
#include "kelm/image/img_base.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

template <class T>
struct CBltInfo;

class CImage1 : public CImageBase {
 public:
  using Pixel = TBpp1;

  // 1 x 1.
  CImage1();
  // Sides below 1 become 1; a refused or failed size leaves 1 x 1 (see Resize).
  CImage1(int width, int height);
  CImage1(const CImage1& other);
  CImage1& operator=(const CImage1&) = delete;
  ~CImage1() override;

  bool ConsecutiveMemory() const override { return true; }

  // Releases the block; the image is then 0 x 0 without pixels until the next Resize.
  void Free();
  // New uninitialised pixels of the given size (sides below 1 become 1); true at once when the
  // size is the current one. False with a 1 x 1 image when the allocation fails or the size is
  // refused (negative side, 2^31 pixels or more); NImageMallocFailed then stays true.
  bool Resize(int width, int height);

  // The byte holding pixel (x, y), or null outside.
  TBpp1* PixelAddress(int x, int y) { return Inside(x, y) ? pixels_ + Offset(x, y) : nullptr; }
  const TBpp1* PixelAddress(int x, int y) const {
    return Inside(x, y) ? pixels_ + Offset(x, y) : nullptr;
  }
  // The same, and *bit = x & 7 (left untouched outside).
  TBpp1* PixelAddress(int x, int y, int* bit) {
    TBpp1* p = PixelAddress(x, y);
    if (p != nullptr) *bit = x & 7;
    return p;
  }
  const TBpp1* PixelAddress(int x, int y, int* bit) const {
    const TBpp1* p = PixelAddress(x, y);
    if (p != nullptr) *bit = x & 7;
    return p;
  }
  // The first byte of row y, or null when y is outside.
  TBpp1* PixelAddressY(int y) { return RowOrNull(y); }
  const TBpp1* PixelAddressY(int y) const { return RowOrNull(y); }

  // The block (null without one): height rows of BytesPerRow() bytes.
  TBpp1* Pixels() { return pixels_; }
  const TBpp1* Pixels() const { return pixels_; }
  bool HasPixels() const { return pixels_ != nullptr; }
  // Bytes of the block, in 64 bits.
  ptrdiff_t BlockBytes() const { return ptrdiff_t{bytesPerRow_} * height_; }

  // Resizes to the other's size and copies its block, padding bits included; false when nothing
  // could be copied.
  bool Copy(const CImage1& other);
  bool Copy(const CImage1* other) { return other != nullptr && Copy(*other); }

  // ---- Row interface shared with tiled images: the row itself, null when the width is 0 or y
  // is outside ----
  TBpp1* CacheMT(int /*slot*/, int y) { return RowOrNull(y); }
  const TBpp1* CacheMT(int /*slot*/, int y) const { return RowOrNull(y); }
  TBpp1* CachePush(int /*slot*/, int y, int /*unused*/) { return RowOrNull(y); }
  void CachePush(TBpp1* /*buf*/, int /*x*/, int /*y*/, int /*w*/) const {}
  bool CachePop(const void* /*buf*/, int /*x*/, int /*y*/, int /*w*/) { return true; }
  bool IsLineColored(int /*x*/, int /*y*/, int /*w*/) const { return true; }

  // ---- Pixel writes (ignored outside); the pixel's bit is bit 0 of v ----
  void PixelSet(int x, int y, TBpp1 v) {
    if (Inside(x, y)) PutBit(x, y, v.v & 1);
  }
  void PixelSetNC(int x, int y, TBpp1 v) { PutBit(x, y, v.v & 1); }
  // A bit has no partial value: the opacity is ignored.
  void PixelSet(int x, int y, TBpp1 v, unsigned char /*o*/) { PixelSet(x, y, v); }
  // The bit is written where the opacity is at least half (128), else left.
  void PixelSetDA(int x, int y, TBpp1 v, unsigned char o) {
    if (o >= 128) PixelSet(x, y, v);
  }
  // As PixelSetDA: the value moved toward v by o, rounded to a bit.
  void PixelSetMix(int x, int y, TBpp1 v, unsigned char o) { PixelSetDA(x, y, v, o); }
  // Keep-the-larger by v x o, rounded to a bit: sets the bit when v is set and o is at least
  // half; never clears it.
  void PixelSetAbove(int x, int y, TBpp1 v, unsigned char o) {
    if (o >= 128) PixelSetAbove(x, y, v);
  }
  // Sets the bit when v is set (OR).
  void PixelSetAbove(int x, int y, TBpp1 v) {
    if ((v.v & 1) != 0 && Inside(x, y)) PutBit(x, y, true);
  }
  // Clears the bit when v is clear (AND).
  void PixelSetBelow(int x, int y, TBpp1 v) {
    if ((v.v & 1) == 0 && Inside(x, y)) PutBit(x, y, false);
  }
  // The whole byte holding the pixel becomes v.v (eight pixels at once).
  void PixelSet8(int x, int y, TBpp1 v) {
    if (TBpp1* p = PixelAddress(x, y)) *p = v;
  }

  // ---- Pixel reads (0 outside) ----
  TBpp1 PixelGet(int x, int y) const {
    return TBpp1{uint8_t(Inside(x, y) ? GetBit(x, y) : 0)};
  }
  TBpp1 PixelGetZF(int x, int y) const { return PixelGet(x, y); }
  // The image repeats over the plane (by remainders, whatever the sides); it must have pixels.
  TBpp1 PixelGetLoop(int x, int y) const;
  // The whole byte holding the pixel.
  TBpp1 PixelGet8(int x, int y) const {
    const TBpp1* p = PixelAddress(x, y);
    return p != nullptr ? *p : TBpp1{};
  }
  // Coverage of the 2 x 2 block at (x, y) as 0, 64, 128, 192 or 255, from the bytes holding
  // (x, y) and (x, y + 1): two full bytes give 255 and two empty ones 0 at once; otherwise the
  // set pixels are counted, and pixels past the right or bottom edge, and a right-hand pixel in
  // the next byte, count as clear (mipmaps step x by 2 from 0, so blocks never straddle).
  // 0 when (x, y) is outside.
  TBpp8 PixelGetAverage2x2(int x, int y) const;
  // The same without tests: (x, y + 1) must be inside.
  TBpp8 PixelGetAverage2x2NC(int x, int y) const;

  // ---- Fills ----
  // The bits of the rectangle become 1 when v.v is exactly 1, else 0; false when the rectangle
  // misses the image.
  bool Fill(int x, int y, int w, int h, TBpp1 v);
  // Every byte of the block, padding included, becomes 0xFF when v is set, else 0.
  void Fill(TBpp1 v) { Fill((v.v & 1) != 0); }
  void Fill(bool b);

  // ---- Blits: false when nothing is left after clipping ----
  // Through the record's row kernel. (kelm_pixel)
  bool Blt(const CBltInfo<TBpp1>* info, int dx, int dy, const CImage1* source, int sx, int sy,
           int width, int height);
  bool Blt(const CBltInfo<TBpp1>* info, int dx, int dy, const CImage1* source);
  bool Blt(const CBltInfo<TBpp1>* info, const CImage1* source, const NRECT* r);
  // Copies of the source's bits; padding bits of the destination are left alone.
  bool Blt(int dx, int dy, const CImage1* source, int sx, int sy, int width, int height);
  bool Blt(int dx, int dy, const CImage1* source);
  bool Blt(const CImage1* source, const NRECT* r);

  // ---- Whole-image tests (on whole bytes, padding included, except NeverFlat) ----
  // Cheap proof of "not one value" from the corner pixels; false proves nothing.
  bool NeverFlat() const;
  // Every byte is 0xFF (v set) or 0x00 (v clear).
  bool IsFlat(TBpp1 v) const;
  // Stores pixel (0, 0) in *v and tests as above.
  bool IsFlat(TBpp1* v) const;
  bool IsFlat() const;
  // Every byte is 0.
  bool IsNull() const;
  // Same size and identical blocks.
  bool IsSame(const CImage1* other) const;
  // No alpha: nothing to clean.
  void CleanColor() {}
  static void GetCleanColor(TBpp1* /*v*/) {}

 private:
  bool Inside(int x, int y) const {
    return static_cast<uint32_t>(x) < static_cast<uint32_t>(width_) &&
           static_cast<uint32_t>(y) < static_cast<uint32_t>(height_);
  }
  ptrdiff_t Offset(int x, int y) const { return ptrdiff_t{y} * bytesPerRow_ + (x >> 3); }
  TBpp1* RowOrNull(int y) const {
    if (width_ == 0 || static_cast<uint32_t>(y) >= static_cast<uint32_t>(height_)) return nullptr;
    return pixels_ + ptrdiff_t{y} * bytesPerRow_;
  }
  bool GetBit(int x, int y) const { return (pixels_[Offset(x, y)].v >> (x & 7)) & 1; }
  void PutBit(int x, int y, bool v) {
    uint8_t& b = pixels_[Offset(x, y)].v;
    const uint8_t m = uint8_t(1u << (x & 7));
    b = v ? uint8_t(b | m) : uint8_t(b & ~m);
  }
  // The other's block when the sizes agree (after a failed Resize, the clipped copy blit).
  bool CopyBlock(const CImage1& other);
  // Whether every byte of the block equals b.
  bool AllBytes(uint8_t b) const;

  TBpp1* pixels_ = nullptr;
  TBpp1 inlinePixel_{};
};

namespace img1_detail {

inline uint8_t* Bytes(TBpp1* p) { return &p->v; }
inline const uint8_t* Bytes(const TBpp1* p) { return &p->v; }

// The blit of source (sx, sy, width, height) to (dx, dy) of dst, clipped to both images, as
// rowOp(sourceRow, sourceX, destinationRow, destinationX, count) per row. A blit within one image
// reads from a copy of the clipped rectangle: bits of one row may overlap in either direction.
// False when nothing is left after clipping (or that copy cannot be allocated).
template <class RowOp>
bool BltRows(CImage1& dst, int dx, int dy, const CImage1* source, int sx, int sy, int width,
             int height, RowOp rowOp) {
  if (source == nullptr) return false;
  TClipBltInfo c;
  SetClipBltInfo(&c, sx, sy, width, height, dx, dy);
  const TClipSize ss{source->Width(), source->Height()};
  const TClipSize ds{dst.Width(), dst.Height()};
  if (!ClipBltInfo(&ss, &ds, &c)) return false;
  const CImage1* src = source;
  int srcX = c.sx, srcY = c.sy;
  std::unique_ptr<CImage1> copy;
  if (source == &dst) {
    copy = std::make_unique<CImage1>(c.width, c.height);
    if (copy->Width() != c.width || copy->Height() != c.height) return false;
    for (int i = 0; i < c.height; ++i) {
      const TBpp1* s = source->PixelAddressY(c.sy + i);
      if (s != nullptr) {
        CBitOp::Copy(Bytes(s), c.sx, c.width, Bytes(copy->PixelAddressY(i)), 0, ROP_COPY);
      }
    }
    src = copy.get();
    srcX = 0;
    srcY = 0;
  }
  for (int i = 0; i < c.height; ++i) {
    const TBpp1* s = src->PixelAddressY(srcY + i);
    TBpp1* d = dst.PixelAddressY(c.dy + i);
    if (s != nullptr && d != nullptr) rowOp(s, srcX, d, c.dx, c.width);
  }
  return true;
}

}  // namespace img1_detail

}  // namespace kelm
