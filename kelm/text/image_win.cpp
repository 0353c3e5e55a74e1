/*
 * Holds one zeroed block of bottom-up rows and copies it, top row first, into images. bitCount_ is
 * zero while nothing is held, and Free and the Paste methods go by it. Creating a block frees the
 * earlier one, which also detaches the text context, so the context does not keep an address into
 * released memory; Create1 then points it at the new block.
 */
#include "kelm/text/image_win.h"

#include <cstring>
#include <new>

#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/text/font_dc.h"

namespace kelm {

namespace {

// Beyond this many bytes a block is refused rather than attempted: the largest text block
// (20000 x 20000 pixels) takes 50 MB.
constexpr int64_t kMaxBlockBytes = int64_t{1} << 28;

// Swaps nibbles, then pairs, then single bits: 0x01 becomes 0x10, 0x40 and at last 0x80.
uint8_t ReverseBits(uint8_t b) {
  b = uint8_t((b & 0xF0u) >> 4 | (b & 0x0Fu) << 4);
  b = uint8_t((b & 0xCCu) >> 2 | (b & 0x33u) << 2);
  return uint8_t((b & 0xAAu) >> 1 | (b & 0x55u) << 1);
}

}  // namespace

CImageWin::CImageWin() : dc_(std::make_unique<CFontDC>()) {}
CImageWin::~CImageWin() { Free(); }

bool CImageWin::Create1(int width, int height) {
  if (!CreateBlock(width, height, 1)) return false;
  // Bottom-up: image row 0 is the last row of the block.
  dc_->SetTarget1(bits_.data() + ptrdiff_t{height - 1} * rowBytes_, width, height, -rowBytes_);
  return true;
}

bool CImageWin::Create8(int width, int height) { return CreateBlock(width, height, 8); }
bool CImageWin::Create24(int width, int height) { return CreateBlock(width, height, 24); }

bool CImageWin::CreateBlock(int width, int height, int bits) {
  Free();
  if (width <= 0 || height <= 0) return false;
  // Rounds up to whole 32-bit words: 33 pixels of 1 bit need 64 / 32 = 2 words, 8 bytes. The
  // 64-bit product keeps width * bits from overflowing.
  const int64_t rowBytes = ((int64_t{width} * bits + 31) / 32) * 4;
  if (rowBytes * height > kMaxBlockBytes) return false;
  try {
    bits_.assign(size_t(rowBytes * height), 0);
  } catch (const std::bad_alloc&) {
    bits_.clear();
    return false;
  }
  // Set only once the memory is there, so a failed attempt leaves the object empty.
  width_ = width;
  height_ = height;
  bitCount_ = bits;
  rowBytes_ = int(rowBytes);
  return true;
}

void CImageWin::Paste(CImage1* target) const {
  if (target == nullptr || bitCount_ != 1 || bits_.empty()) return;
  target->Resize(width_, height_);
  if (target->Width() != width_ || target->Height() != height_ || !target->HasPixels()) return;
  // Bytes that carry pixels, without the row padding: width 10 copies 2 of 4.
  const int n = (width_ + 7) / 8;
  for (int y = 0; y < height_; ++y) {
    const uint8_t* s = bits_.data() + ptrdiff_t{height_ - 1 - y} * rowBytes_;
    TBpp1* d = target->PixelAddressY(y);
    // The block keeps the leftmost pixel of a byte in the top bit, the target in the lowest.
    for (int i = 0; i < n; ++i) d[i].v = ReverseBits(s[i]);
  }
}

void CImageWin::Paste(CImage8* target) const {
  if (target == nullptr || bitCount_ != 8 || target->Width() != width_ ||
      target->Height() != height_ || !target->HasPixels()) {
    return;
  }
  for (int y = 0; y < height_; ++y) {
    std::memcpy(target->PixelAddress(0, y), bits_.data() + ptrdiff_t{height_ - 1 - y} * rowBytes_,
                size_t(width_));
  }
}

void CImageWin::Paste(CImage32* target) const {
  if (target == nullptr || bitCount_ != 24 || target->Width() != width_ ||
      target->Height() != height_ || !target->HasPixels()) {
    return;
  }
  for (int y = 0; y < height_; ++y) {
    const uint8_t* s = bits_.data() + ptrdiff_t{height_ - 1 - y} * rowBytes_;
    TBpp32* d = target->PixelAddress(0, y);
    for (int x = 0; x < width_; ++x, s += 3) d[x] = TBpp32{s[0], s[1], s[2], 255};
  }
}

void CImageWin::Free() {
  if (bitCount_ == 0) return;
  dc_->ClearTarget();
  // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
  std::vector<uint8_t>().swap(bits_);
  width_ = height_ = bitCount_ = rowBytes_ = 0;
}

}  // namespace kelm
