/*
 * Handles the storage, plain copies and whole-image queries of a 32-bit pixel block. A change of
 * size discards the old pixels, so code that must keep them, such as Crop, parks them in a second
 * image first. The copying methods all end in the seven-argument Blt, which clips once and then
 * moves whole rows. Bounds-checked access goes through PixelAddress, whose null for an outside
 * position becomes a zero read or a skipped write. IsFlat, IsNull and CleanColor walk the block
 * directly, so they test for a missing one first.
 */
#include "kelm/image/img_32.h"

#include <algorithm>
#include <cstring>

#include "kelm/base/numeric.h"
#include "kelm/image/clip.h"
#include "kelm/image/pixel_convert.h"

namespace kelm {

// ---- Construction and size ----

// The one pixel of an image not sized yet is clear: an icon never loaded blends as nothing.
CImage32::CImage32() : pixels_(&inlinePixel_) {
  // A virtual call in a constructor runs this class's own Resize, never an override of a derived
  // class.
  Resize(1, 1);
  Fill(TBpp32::FromValue(0));
}

CImage32::CImage32(int width, int height) : pixels_(&inlinePixel_) { Resize(width, height); }

CImage32::CImage32(const CImage32& other) : CImageBase(), pixels_(&inlinePixel_) {
  Resize(other.width_, other.height_);
  Blt(0, 0, &other);
}

CImage32::CImage32(void*) {}

CImage32::~CImage32() {
  // The screen surface releases its own block in its own destructor; by now this class's Free
  // is the one that runs.
  CImage32::Free();
}

void CImage32::Free() { ReleaseBlock(pixels_, &inlinePixel_); }

bool CImage32::Resize(int width, int height) {
  // Only a real image can already have the requested size: after Free (0 x 0, no block) every
  // request allocates.
  if (width == width_ && height == height_ && pixels_ != nullptr && width_ > 0 && height_ > 0) {
    // The pixels keep their old contents here, so a caller wanting a blank image must fill it in
    // either case.
    return true;
  }
  // The old block goes before the new one is requested, so the two never coexist and the old
  // pixels are lost even when the allocation fails.
  Free();
  return AllocateBlock(pixels_, &inlinePixel_, width, height, 32);
}

bool CImage32::Copy(const CImage32& other) {
  if (&other == this) return width_ > 0 && height_ > 0 && pixels_ != nullptr;
  Resize(other.width_, other.height_);
  return Blt(0, 0, &other);
}

void CImage32::Crop(const NRECT* rect) {
  if (rect == nullptr || (rect->width == width_ && rect->height == height_)) return;
  const NRECT whole(0, 0, width_, height_);
  const NRECT c = NRECT::And(rect, &whole);
  CImage32 temp(c.width, c.height);
  // The negative offset brings the corner of the kept part to (0, 0). With c at (10, 20) and 30 x
  // 40 in size, source pixel (10, 20) lands on (0, 0) and clipping drops the rest.
  temp.Blt(-c.x, -c.y, this);
  Resize(temp.width_, temp.height_);
  Blt(0, 0, &temp);
}

// ---- Pixel writes and reads ----

void CImage32::PixelSetAbove(int x, int y, TBpp32 c, unsigned char o) {
  TBpp32* p = PixelAddress(x, y);
  if (p == nullptr) return;
  // With c.a = 128 and o = 128 this is 16384 / 255, truncated to 64: a pixel of alpha 63 is
  // replaced, one of alpha 64 stays.
  const uint8_t a = static_cast<uint8_t>(Div255(uint32_t{c.a} * o));
  if (a > p->a) {
    *p = c;
    p->a = a;
  }
}

uint8_t CImage32::PixelGetY(int x, int y) const { return ARGB2Y(PixelGet(x, y)); }

TBpp32 CImage32::PixelGetLoop(int x, int y) const {
  if (powerOfTwo_) {
    // The mask equals a modulo only for power-of-two sides, and it wraps negatives too: for width
    // 8, x = -1 gives 7.
    x &= width_ - 1;
    y &= height_ - 1;
  } else {
    x = static_cast<int>(IMod32(x, static_cast<uint32_t>(width_)));
    y = static_cast<int>(IMod32(y, static_cast<uint32_t>(height_)));
  }
  return pixels_[Offset(x, y)];
}

void CImage32::PixelGet2x2(int x, int y, TBpp32& a, TBpp32& b, TBpp32& c, TBpp32& d) const {
  // The sums are made in 64 bits because x + 1 would overflow an int at its largest value.
  if (x >= 0 && y >= 0 && int64_t{x} + 1 < width_ && int64_t{y} + 1 < height_) {
    PixelGet2x2NC(x, y, a, b, c, d);
    return;
  }
  // x + 1 and y + 1 wrap at the int limits, where both positions are outside anyway.
  const int x1 = Wrap32Add(x, 1), y1 = Wrap32Add(y, 1);
  a = PixelGet(x, y);
  b = PixelGet(x1, y);
  c = PixelGet(x, y1);
  d = PixelGet(x1, y1);
}

void CImage32::PixelGet2x2NC(int x, int y, TBpp32& a, TBpp32& b, TBpp32& c, TBpp32& d) const {
  const TBpp32* p = PixelAddressNC(x, y);
  a = p[0];
  b = p[1];
  // Rows follow each other without padding, so the pixel below is exactly width_ further on.
  c = p[width_];
  d = p[width_ + 1];
}

// ---- Copies ----

bool CImage32::Blt(int dx, int dy, const CImage32* source, int sx, int sy, int width,
                   int height) {
  if (source == nullptr) return false;
  TClipBltInfo c;
  SetClipBltInfo(&c, sx, sy, width, height, dx, dy);
  const TClipSize ss{source->width_, source->height_};
  const TClipSize ds{width_, height_};
  if (!ClipBltInfo(&ss, &ds, &c)) return false;
  // A blit within one image walks its rows so that none is read after being written.
  const bool upward = source == this && c.dy > c.sy;
  const size_t bytes = size_t(c.width) * sizeof(TBpp32);
  for (int k = 0; k < c.height; ++k) {
    // Moving down by one row within an image, the last row goes first; top-down order would
    // overwrite row 1 before it was read.
    const int i = upward ? c.height - 1 - k : k;
    const TBpp32* s = source->PixelAddress(c.sx, c.sy + i);
    TBpp32* d = PixelAddress(c.dx, c.dy + i);
    // When source and destination are the same row, the spans can overlap sideways, which memmove
    // allows and memcpy does not.
    if (s != nullptr && d != nullptr) std::memmove(d, s, bytes);
  }
  return true;
}

bool CImage32::Blt(int dx, int dy, const CImage32* source) {
  if (source == nullptr) return false;
  return Blt(dx, dy, source, 0, 0, source->width_, source->height_);
}

bool CImage32::Blt(const CImage32* source, const NRECT* r) {
  if (r == nullptr) return false;
  return Blt(r->x, r->y, source, r->x, r->y, r->width, r->height);
}

// ---- Whole-image tests ----

bool CImage32::NeverFlat() const {
  if (width_ < 2 || height_ < 2) return false;
  if (PixelGet(0, 0) != PixelGet(width_ - 1, height_ - 1)) return true;
  // Corners A B over B A pass both diagonal tests, so such an image returns false although it has
  // two colours.
  return PixelGet(width_ - 1, 0) != PixelGet(0, height_ - 1);
}

bool CImage32::IsFlat(TBpp32 c) const {
  if (pixels_ == nullptr) return true;
  const TBpp32* p = pixels_;
  const ptrdiff_t n = PixelCount();
  for (ptrdiff_t i = 0; i < n; ++i) {
    if (p[i] != c) return false;
  }
  return true;
}

bool CImage32::IsFlat(TBpp32* c) const {
  *c = PixelGet(0, 0);
  return IsFlat(*c);
}

bool CImage32::IsNull() const {
  if (pixels_ == nullptr) return true;
  const ptrdiff_t n = PixelCount();
  for (ptrdiff_t i = 0; i < n; ++i) {
    if (pixels_[i].a != 0) return false;
  }
  return true;
}

bool CImage32::IncludeTransparency() const {
  if (pixels_ == nullptr) return false;
  const ptrdiff_t n = PixelCount();
  for (ptrdiff_t i = 0; i < n; ++i) {
    if (pixels_[i].a != 255) return true;
  }
  return false;
}

bool CImage32::IsSame(const CImage32* other) const {
  if (other == nullptr || other->width_ != width_ || other->height_ != height_) return false;
  const ptrdiff_t n = PixelCount();
  if (n == 0 || other == this) return true;
  if (pixels_ == nullptr || other->pixels_ == nullptr) return pixels_ == other->pixels_;
  // Compares raw bytes, so two fully transparent pixels with different hidden colours count as
  // different.
  return std::memcmp(pixels_, other->pixels_, size_t(n) * sizeof(TBpp32)) == 0;
}

NRECT CImage32::DiffRect(const CImage32* other) const {
  if (other == nullptr || other->width_ != width_ || other->height_ != height_) {
    return NRECT(0, 0, width_, height_);
  }
  // The bounding box of the differing pixels: what growing a null rectangle by each of them
  // gives, without a union per pixel.
  int left = width_, right = -1, top = -1, bottom = -1;
  for (int y = 0; y < height_; ++y) {
    const TBpp32* a = PixelAddress(0, y);
    const TBpp32* b = other->PixelAddress(0, y);
    if (a == nullptr || b == nullptr) continue;
    int first = -1, last = -1;
    for (int x = 0; x < width_; ++x) {
      if (a[x] != b[x]) {
        // Only the first and last difference of a row matter, since the box spans whatever lies
        // between them.
        if (first < 0) first = x;
        last = x;
      }
    }
    if (first < 0) continue;
    if (top < 0) top = y;
    bottom = y;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  if (top < 0) return NRECT();
  // Both ends are inclusive, hence the + 1: differences at (3, 2) and (7, 5) give x 3, y 2, width
  // 5, height 4.
  return NRECT(left, top, right - left + 1, bottom - top + 1);
}

void CImage32::CleanColor() {
  if (pixels_ == nullptr) return;
  const ptrdiff_t n = PixelCount();
  // Afterwards transparent pixels are all equal, so IsSame and DiffRect no longer see leftover
  // colour under alpha 0.
  for (ptrdiff_t i = 0; i < n; ++i) GetCleanColor(&pixels_[i]);
}

}  // namespace kelm
