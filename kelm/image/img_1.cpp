#include "kelm/image/img_1.h"

#include <cstring>

#include "kelm/base/numeric.h"

namespace kelm {

using img1_detail::Bytes;

// ---- Construction and size ----

CImage1::CImage1() : pixels_(&inlinePixel_) { Resize(1, 1); }

CImage1::CImage1(int width, int height) : pixels_(&inlinePixel_) { Resize(width, height); }

CImage1::CImage1(const CImage1& other) : CImageBase(), pixels_(&inlinePixel_) {
  Resize(other.width_, other.height_);
  CopyBlock(other);
}

CImage1::~CImage1() { Free(); }

void CImage1::Free() { ReleaseBlock(pixels_, &inlinePixel_); }

bool CImage1::Resize(int width, int height) {
  // After Free (0 x 0, no block) every request allocates.
  if (width == width_ && height == height_ && pixels_ != nullptr && width_ > 0 && height_ > 0) {
    return true;
  }
  Free();
  return AllocateBlock(pixels_, &inlinePixel_, width, height, 1);
}

bool CImage1::Copy(const CImage1& other) {
  if (&other == this) return width_ > 0 && height_ > 0 && pixels_ != nullptr;
  Resize(other.width_, other.height_);
  return CopyBlock(other);
}

bool CImage1::CopyBlock(const CImage1& other) {
  // A copy carries the padding bits too, so that it is the same block (IsSame, IsFlat) and no
  // uninitialised byte is ever read; a copy blit would leave them as malloc gave them.
  if (other.width_ == width_ && other.height_ == height_ && pixels_ != nullptr &&
      other.pixels_ != nullptr) {
    std::memcpy(Bytes(pixels_), Bytes(other.pixels_), size_t(BlockBytes()));
    return BlockBytes() > 0;
  }
  return Blt(0, 0, &other);
}

// ---- Reads ----

TBpp1 CImage1::PixelGetLoop(int x, int y) const {
  x = static_cast<int>(IMod32(x, static_cast<uint32_t>(width_)));
  y = static_cast<int>(IMod32(y, static_cast<uint32_t>(height_)));
  return TBpp1{uint8_t(GetBit(x, y))};
}

namespace {

// n set pixels of a 2 x 2 block as coverage: 0, 64, 128, 192, 255.
inline TBpp8 Coverage(uint32_t n) { return TBpp8{uint8_t(n >= 4 ? 255 : n * 64)}; }

// The pair of bits at bit (and bit + 1, when it lies in this byte) of top and bottom, masked by
// pair (3 for both pixels, 1 for the left one only).
inline TBpp8 CountPairs(uint8_t top, uint8_t bottom, int bit, uint32_t pair) {
  if (top == 0 && bottom == 0) return TBpp8{0};
  if (top == 0xFF && bottom == 0xFF && pair == 3) return TBpp8{255};
  const auto& count2 = BitFlags().count2;
  return Coverage(uint32_t(count2[(top >> bit) & pair] + count2[(bottom >> bit) & pair]));
}

}  // namespace

TBpp8 CImage1::PixelGetAverage2x2(int x, int y) const {
  if (!Inside(x, y)) return TBpp8{0};
  const uint8_t top = pixels_[Offset(x, y)].v;
  const uint8_t bottom = int64_t{y} + 1 < height_ ? pixels_[Offset(x, y + 1)].v : 0;
  // Past the last column lies a padding bit, which is no pixel.
  const uint32_t pair = int64_t{x} + 1 < width_ ? 3 : 1;
  return CountPairs(top, bottom, x & 7, pair);
}

TBpp8 CImage1::PixelGetAverage2x2NC(int x, int y) const {
  return CountPairs(pixels_[Offset(x, y)].v, pixels_[Offset(x, y + 1)].v, x & 7, 3);
}

// ---- Fills ----

bool CImage1::Fill(int x, int y, int w, int h, TBpp1 v) {
  const TClipSize size{width_, height_};
  TClipFillInfo r{x, y, w, h};
  if (!ClipFillInfo(&size, &r)) return false;
  const bool set = v.v == 1;
  for (int i = 0; i < r.height; ++i) {
    if (TBpp1* row = PixelAddressY(r.y + i)) CBitOp::Fill(Bytes(row), r.x, r.width, set, ROP_COPY);
  }
  return true;
}

void CImage1::Fill(bool b) {
  if (pixels_ != nullptr) std::memset(Bytes(pixels_), b ? 0xFF : 0, size_t(BlockBytes()));
}

// ---- Copies ----

bool CImage1::Blt(int dx, int dy, const CImage1* source, int sx, int sy, int width, int height) {
  return img1_detail::BltRows(
      *this, dx, dy, source, sx, sy, width, height,
      [](const TBpp1* s, int srcX, TBpp1* d, int dstX, int n) {
        CBitOp::Copy(Bytes(s), srcX, n, Bytes(d), dstX, ROP_COPY);
      });
}

bool CImage1::Blt(int dx, int dy, const CImage1* source) {
  if (source == nullptr) return false;
  return Blt(dx, dy, source, 0, 0, source->width_, source->height_);
}

bool CImage1::Blt(const CImage1* source, const NRECT* r) {
  if (r == nullptr) return false;
  return Blt(r->x, r->y, source, r->x, r->y, r->width, r->height);
}

// ---- Whole-image tests ----

bool CImage1::NeverFlat() const {
  if (width_ < 2 || height_ < 2) return false;
  if (PixelGet(0, 0) != PixelGet(width_ - 1, height_ - 1)) return true;
  return PixelGet(width_ - 1, 0) != PixelGet(0, height_ - 1);
}

bool CImage1::AllBytes(uint8_t b) const {
  if (pixels_ == nullptr) return true;
  const uint8_t* p = Bytes(pixels_);
  const ptrdiff_t n = BlockBytes();
  for (ptrdiff_t i = 0; i < n; ++i) {
    if (p[i] != b) return false;
  }
  return true;
}

bool CImage1::IsFlat(TBpp1 v) const { return AllBytes((v.v & 1) != 0 ? 0xFF : 0x00); }

bool CImage1::IsFlat(TBpp1* v) const {
  *v = PixelGet(0, 0);
  return IsFlat(*v);
}

bool CImage1::IsFlat() const { return IsFlat(PixelGet(0, 0)); }

bool CImage1::IsNull() const { return AllBytes(0); }

bool CImage1::IsSame(const CImage1* other) const {
  if (other == nullptr || other->width_ != width_ || other->height_ != height_) return false;
  const ptrdiff_t n = BlockBytes();
  if (n == 0 || other == this) return true;
  if (pixels_ == nullptr || other->pixels_ == nullptr) return pixels_ == other->pixels_;
  return std::memcmp(pixels_, other->pixels_, size_t(n)) == 0;
}

}  // namespace kelm
