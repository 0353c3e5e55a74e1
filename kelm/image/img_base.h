// What every plain raster image shares: its size, the allocation of its pixel block with the
// process-wide failure flag, and the clipped walk over the rows of a rectangle.
//
// Limits (sizes reach this code from files): an image holds fewer than 2^31 pixels and its
// bytes per row fit in an int32. A request past either, or with a negative side, is refused like
// a failed allocation: the image falls back to 1 x 1 and the failure flag is set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kelm/image/clip.h"
#include "kelm/image/img_block_pool.h"

namespace kelm {

// malloc that remembers failure: on a null result the process-wide flag is set for good.
void* NImageMalloc(uint64_t size);
// True once any image allocation has failed (or a size was refused); never cleared.
bool NImageMallocFailed();

// Test seam: while a pattern is set, every block NImageMalloc or NImageBlockAlloc hands out
// (fresh or recycled) is filled with it, its bytes little-endian bytes repeated from the block's
// start (bytes 1, 2, 4 or 8; 0 turns it off). A test sets a value its scenario never produces
// and checks it never reaches a composite or a file: pixels read before anything wrote them.
// Off, as in the program, it costs one predictable branch an allocation.
void NImageSetFreshPattern(uint64_t pattern, int bytes);
// Fills a block handed out by the allocators above when a pattern is set.
void NImageFillFresh(void* block, uint64_t size);

// Pixel count from which an image is refused (2^31).
inline constexpr int64_t kImageMaxPixels = int64_t{1} << 31;

class CImageBase {
 public:
  virtual ~CImageBase() = default;
  // True when all rows lie one after another in one block, each width pixels long.
  virtual bool ConsecutiveMemory() const = 0;

  int Width() const { return width_; }
  int Height() const { return height_; }
  int BytesPerRow() const { return bytesPerRow_; }
  // Both sides have at most one bit set: wrapping reads mask instead of dividing.
  bool IsPowerOfTwo() const { return powerOfTwo_; }

  // Raises each side below 1 to 1.
  static void ForceWidthHeight(int& width, int& height);
  // Whether the rectangle meets the image at all.
  bool FillTest(int x, int y, int width, int height) const;

  // The bytes of a width x height block of bitsPerPixel (1, 8, 16, 32 or 64) and of one of its
  // rows, or false when the size is refused (negative side, 2^31 pixels or more, or a row past
  // the int32 range). Sides of 0 are valid here: the caller raises them first.
  static bool CheckedBlockSize(int width, int height, int bitsPerPixel, uint64_t* blockBytes,
                               int* rowBytes);

 protected:
  CImageBase() = default;
  CImageBase(const CImageBase&) = default;
  CImageBase& operator=(const CImageBase&) = delete;

  // bytes per row = ceil(width x bytesPerPixel). Only image classes set their size, after
  // checking it and installing a block that holds it (the screen surface does so for its own).
  void SetWidthHeight(int width, int height, double bytesPerPixel);

  // Steps shared by every depth's Resize once its old block is released: raise the sides to 1,
  // allocate, and on refusal or failure fall back to the inline pixel as a 1 x 1 image (the flag
  // is set then). block receives the new block (img_block_pool.h); ReleaseBlock frees it.
  template <class T>
  bool AllocateBlock(T*& block, T* inlinePixel, int width, int height, int bitsPerPixel) {
    bool refused = width < 0 || height < 0;
    ForceWidthHeight(width, height);
    uint64_t bytes = 0;
    int rowBytes = 0;
    if (!refused && !CheckedBlockSize(width, height, bitsPerPixel, &bytes, &rowBytes)) {
      refused = true;
    }
    void* p = refused ? nullptr : NImageBlockAlloc(bytes);
    if (p == nullptr) {
      if (refused) NoteRefusedSize();
      block = inlinePixel;
      SetWidthHeight(1, 1, bitsPerPixel / 8.0);
      return false;
    }
    block = static_cast<T*>(p);
    SetWidthHeight(width, height, bitsPerPixel / 8.0);
    return true;
  }
  // Releases a block that is neither null nor the inline pixel, and forgets the size, so that a
  // later Resize to the former size allocates again instead of finding "nothing to do".
  template <class T>
  void ReleaseBlock(T*& block, const T* inlinePixel) {
    if (block != nullptr && block != inlinePixel) {
      NImageBlockFree(block, uint64_t(bytesPerRow_) * uint64_t(height_));
    }
    block = nullptr;
    width_ = height_ = bytesPerRow_ = 0;
    powerOfTwo_ = false;
  }

  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t bytesPerRow_ = 0;
  bool powerOfTwo_ = false;

 private:
  static void NoteRefusedSize();
};

// Calls op(row, x, y, count) for every row of the rectangle clipped to the image, row pointing
// at pixel (x, y); false when nothing of the rectangle lies inside. The image's PixelAddress is
// asked once per row.
template <class Image, class Op>
bool ForEachRowClipped(Image& image, int x, int y, int w, int h, Op&& op) {
  TClipSize size{image.Width(), image.Height()};
  TClipFillInfo r{x, y, w, h};
  if (!ClipFillInfo(&size, &r)) return false;
  for (int i = 0; i < r.height; ++i) {
    auto* row = image.PixelAddress(r.x, r.y + i);
    if (row != nullptr) op(row, r.x, r.y + i, r.width);
  }
  return true;
}

}  // namespace kelm
