/*
 * Allocates image memory, remembers failure for the whole process, and checks and records image
 * sizes. NImageMalloc passes each result through NImageFillFresh, which writes only while a test
 * pattern is set. Failed allocations and refused sizes raise the same flag, which nothing here
 * lowers. The flag and the pattern are atomics, as threads share them.
 */
#include "kelm/image/img_base.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "kelm/base/numeric.h"

namespace kelm {

namespace {
// Written from any thread that allocates; read by whoever reports memory trouble.
std::atomic<bool> g_imageMallocFailed{false};

// The fresh-block pattern as 8 bytes (the pattern repeated), set only by tests; 0 bytes is off.
std::atomic<int> g_freshPatternBytes{0};
std::atomic<uint64_t> g_freshPattern{0};
}  // namespace

void NImageSetFreshPattern(uint64_t pattern, int bytes) {
  if (bytes != 1 && bytes != 2 && bytes != 4 && bytes != 8) bytes = 0;
  uint64_t wide = 0;
  for (int i = 0; bytes != 0 && i < 8; i += bytes) {
    // Masks the pattern to its width and repeats it: 0x1234 with 2 bytes becomes
    // 0x1234123412341234. Eight bytes skip the mask, because shifting a 64-bit value by 64 is
    // undefined.
    wide |= (bytes == 8 ? pattern : pattern & ((uint64_t{1} << (8 * bytes)) - 1)) << (8 * i);
  }
  g_freshPattern.store(wide, std::memory_order_relaxed);
  // Stored last with release, pairing with the acquire load in NImageFillFresh: a thread that sees
  // this count also sees the pattern stored before it.
  g_freshPatternBytes.store(bytes, std::memory_order_release);
}

void NImageFillFresh(void* block, uint64_t size) {
  if (g_freshPatternBytes.load(std::memory_order_acquire) == 0 || block == nullptr) [[likely]] {
    return;
  }
  uint8_t bytes[8];
  const uint64_t wide = g_freshPattern.load(std::memory_order_relaxed);
  // Shifts rather than copying memory, so the byte order is little-endian on any host.
  for (int i = 0; i < 8; ++i) bytes[i] = uint8_t(wide >> (8 * i));
  auto* p = static_cast<uint8_t*>(block);
  for (uint64_t i = 0; i < size; ++i) p[i] = bytes[i & 7];
}

void* NImageMalloc(uint64_t size) {
  // Where size_t is narrower than 64 bits, the cast alone would cut the size down and return a
  // block that is too small.
  void* p = size <= std::numeric_limits<size_t>::max() ? std::malloc(static_cast<size_t>(size))
                                                       : nullptr;
  if (p == nullptr) g_imageMallocFailed.store(true, std::memory_order_relaxed);
  NImageFillFresh(p, size);
  return p;
}

bool NImageMallocFailed() { return g_imageMallocFailed.load(std::memory_order_relaxed); }

void CImageBase::NoteRefusedSize() { g_imageMallocFailed.store(true, std::memory_order_relaxed); }

void CImageBase::SetWidthHeight(int width, int height, double bytesPerPixel) {
  width_ = width;
  height_ = height;
  // Rounds a partial byte up: 10 pixels at 0.125 bytes take 2 bytes. The result is not
  // range-checked here, so the size must have passed CheckedBlockSize or be known to fit.
  bytesPerRow_ = static_cast<int>(std::ceil(width * bytesPerPixel));
  powerOfTwo_ = PowerOfTwo32(static_cast<uint32_t>(width)) &&
                PowerOfTwo32(static_cast<uint32_t>(height));
}

void CImageBase::ForceWidthHeight(int& width, int& height) {
  if (width < 1) width = 1;
  if (height < 1) height = 1;
}

bool CImageBase::FillTest(int x, int y, int width, int height) const {
  TClipSize size{width_, height_};
  TClipFillInfo r{x, y, width, height};
  return ClipFillInfo(&size, &r);
}

bool CImageBase::CheckedBlockSize(int width, int height, int bitsPerPixel, uint64_t* blockBytes,
                                  int* rowBytes) {
  if (width < 0 || height < 0 || bitsPerPixel <= 0) return false;
  // Multiplied in 64 bits, as the product can exceed an int: 46340 x 46340 = 2147395600 passes,
  // 46341 x 46341 = 2147488281 is refused.
  if (int64_t{width} * height >= kImageMaxPixels) return false;
  const int64_t row = (int64_t{width} * bitsPerPixel + 7) / 8;
  // A separate limit from the pixel count: 300000000 x 1 at 64 bits is few enough pixels, but its
  // row needs 2400000000 bytes. The outputs are written only once every check has passed.
  if (row > std::numeric_limits<int32_t>::max()) return false;
  *rowBytes = static_cast<int>(row);
  *blockBytes = static_cast<uint64_t>(row) * static_cast<uint64_t>(height);
  return true;
}

}  // namespace kelm
