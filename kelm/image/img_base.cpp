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
}  // namespace

void* NImageMalloc(uint64_t size) {
  void* p = size <= std::numeric_limits<size_t>::max() ? std::malloc(static_cast<size_t>(size))
                                                       : nullptr;
  if (p == nullptr) g_imageMallocFailed.store(true, std::memory_order_relaxed);
  return p;
}

bool NImageMallocFailed() { return g_imageMallocFailed.load(std::memory_order_relaxed); }

void CImageBase::NoteRefusedSize() { g_imageMallocFailed.store(true, std::memory_order_relaxed); }

void CImageBase::SetWidthHeight(int width, int height, double bytesPerPixel) {
  width_ = width;
  height_ = height;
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
  if (int64_t{width} * height >= kImageMaxPixels) return false;
  const int64_t row = (int64_t{width} * bitsPerPixel + 7) / 8;
  if (row > std::numeric_limits<int32_t>::max()) return false;
  *rowBytes = static_cast<int>(row);
  *blockBytes = static_cast<uint64_t>(row) * static_cast<uint64_t>(height);
  return true;
}

}  // namespace kelm
