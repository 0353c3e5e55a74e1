// The family of plain images that hold one value of type T per pixel in one block, row after
// row: the 8-, 16- and 64-bit images (the 32-bit image has the same shape). What they share is
// written once here: storage with its inline fallback pixel, Resize and Free with the failure
// rules of CImageBase, addressing, the row interface, copies, solid fills and the whole-image
// tests. Derived is the concrete image (CRTP), so that row-wise code reaches the pixels through
// the derived class's own PixelAddress (virtual in the 64-bit image).
//
// Members marked "(kelm_pixel)" blend through the compositing kernels; their definitions are in
// kelm/pixel/img_plain_blend.h and are instantiated in kelm/pixel/img_<depth>_blend.cpp.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "kelm/base/numeric.h"
#include "kelm/base/rect.h"
#include "kelm/image/clip.h"
#include "kelm/image/img_base.h"
#include "kelm/image/img_filter.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

template <class T>
struct CBltInfo;

// Opacity has the precision of the channels: 8 bits for 8-bit values, 16 bits for 16-bit ones.
template <class T>
using TPlainOpacity = std::conditional_t<std::is_same_v<T, TBpp16> || std::is_same_v<T, TBpp64>,
                                         uint16_t, uint8_t>;

template <class Derived, class T>
class CImagePlain : public CImageBase {
 public:
  using Pixel = T;
  using Opacity = TPlainOpacity<T>;

  bool ConsecutiveMemory() const override { return true; }

  // Releases the block; the image is then 0 x 0 without pixels until the next Resize.
  void Free() { ReleaseBlock(pixels_, &inlinePixel_); }
  // New uninitialised pixels of the given size (sides below 1 become 1); true at once when the
  // size is the current one. False with a 1 x 1 image when the allocation fails or the size is
  // refused (negative side, 2^31 pixels or more, a row past int32); NImageMallocFailed then
  // stays true.
  bool Resize(int width, int height) {
    // After Free (0 x 0, no block) every request allocates.
    if (width == width_ && height == height_ && pixels_ != nullptr && width_ > 0 &&
        height_ > 0) {
      return true;
    }
    Free();
    return AllocateBlock(pixels_, &inlinePixel_, width, height, int(sizeof(T) * 8));
  }

  // Null outside the image.
  T* PixelAddress(int x, int y) { return Inside(x, y) ? pixels_ + Offset(x, y) : nullptr; }
  const T* PixelAddress(int x, int y) const {
    return Inside(x, y) ? pixels_ + Offset(x, y) : nullptr;
  }

  // The pixel block (null without one); width x height pixels.
  T* Pixels() { return pixels_; }
  const T* Pixels() const { return pixels_; }
  bool HasPixels() const { return pixels_ != nullptr; }
  // Number of pixels, in 64 bits.
  ptrdiff_t PixelCount() const { return ptrdiff_t{width_} * height_; }

  // Resizes to the other's size and copies its pixels; false when nothing could be copied.
  bool Copy(const Derived& other) {
    if (&other == &Self()) return width_ > 0 && height_ > 0 && pixels_ != nullptr;
    Self().Resize(other.Width(), other.Height());
    return Blt(0, 0, &other);
  }
  bool Copy(const Derived* other) { return other != nullptr && Copy(*other); }

  // ---- Row interface shared with tiled images: a plain image hands out its rows in place ----
  T* CacheMT(int /*slot*/, int y) { return Self().PixelAddress(0, y); }
  const T* CacheMT(int /*slot*/, int y) const { return Self().PixelAddress(0, y); }
  T* CachePush(int /*slot*/, int y, int /*unused*/) { return Self().PixelAddress(0, y); }
  void CachePush(T* /*buf*/, int /*x*/, int /*y*/, int /*w*/) const {}
  bool CachePop(const void* /*buf*/, int /*x*/, int /*y*/, int /*w*/) { return true; }
  bool IsLineColored(int /*x*/, int /*y*/, int /*w*/) const { return true; }

  // ---- Pixels (writes outside are ignored, reads outside give 0) ----
  void PixelSet(int x, int y, T v) {
    if (T* p = Self().PixelAddress(x, y)) *p = v;
  }
  // v over the pixel at opacity o by the depth's blend kernel. (kelm_pixel)
  void PixelSet(int x, int y, T v, Opacity o);
  T PixelGet(int x, int y) const {
    const T* p = Self().PixelAddress(x, y);
    return p != nullptr ? *p : T{};
  }
  // The 2 x 2 average of (x, y)..(x + 1, y + 1) by the depth's kernel; 0 unless the whole block
  // is inside. (kelm_pixel)
  T PixelGetAverage2x2(int x, int y) const {
    if (x < 0 || y < 0 || int64_t{x} + 1 >= width_ || int64_t{y} + 1 >= height_) return T{};
    return PixelGetAverage2x2NC(x, y);
  }
  T PixelGetAverage2x2NC(int x, int y) const;  // (kelm_pixel)

  // ---- Blits: false when nothing is left after clipping ----
  // Through the record's row kernel. (kelm_pixel)
  bool Blt(const CBltInfo<T>* info, int dx, int dy, const Derived* source, int sx, int sy,
           int width, int height);
  bool Blt(const CBltInfo<T>* info, int dx, int dy, const Derived* source) {
    if (source == nullptr) return false;
    return Blt(info, dx, dy, source, 0, 0, source->Width(), source->Height());
  }
  bool Blt(const CBltInfo<T>* info, const Derived* source, const NRECT* r) {
    if (r == nullptr) return false;
    return Blt(info, r->x, r->y, source, r->x, r->y, r->width, r->height);
  }
  // Copies of the source's pixels (what the copy kernel at full opacity does).
  bool Blt(int dx, int dy, const Derived* source, int sx, int sy, int width, int height) {
    if (source == nullptr) return false;
    TClipBltInfo c;
    SetClipBltInfo(&c, sx, sy, width, height, dx, dy);
    const TClipSize ss{source->Width(), source->Height()};
    const TClipSize ds{width_, height_};
    if (!ClipBltInfo(&ss, &ds, &c)) return false;
    // Within one image, rows are walked so that none is read after being written; memmove
    // takes care of overlap inside a row.
    const bool upward = source == &Self() && c.dy > c.sy;
    const size_t bytes = size_t(c.width) * sizeof(T);
    for (int k = 0; k < c.height; ++k) {
      const int i = upward ? c.height - 1 - k : k;
      const T* s = source->PixelAddress(c.sx, c.sy + i);
      T* d = Self().PixelAddress(c.dx, c.dy + i);
      if (s != nullptr && d != nullptr) std::memmove(d, s, bytes);
    }
    return true;
  }
  bool Blt(int dx, int dy, const Derived* source) {
    if (source == nullptr) return false;
    return Blt(dx, dy, source, 0, 0, source->Width(), source->Height());
  }
  bool Blt(const Derived* source, const NRECT* r) {
    if (r == nullptr) return false;
    return Blt(r->x, r->y, source, r->x, r->y, r->width, r->height);
  }

  // ---- Fills ----
  // Through the record's fill kernel, row by row. (kelm_pixel)
  bool Fill(const CBltInfo<T>* info, int x, int y, int w, int h);
  bool Fill(const CBltInfo<T>* info) { return Fill(info, 0, 0, width_, height_); }
  // `Fill({})` would pick the record form above with no record and draw nothing: name the value.
  void Fill(std::nullptr_t) = delete;
  // v over the rectangle at opacity o with the normal kernel (index 4). (kelm_pixel)
  bool Fill(int x, int y, int w, int h, T v, Opacity o);
  bool Fill(T v, Opacity o) { return Fill(0, 0, width_, height_, v, o); }
  // The rectangle becomes v.
  bool Fill(int x, int y, int w, int h, T v) {
    return ForEachRowClipped(Self(), x, y, w, h,
                             [v](T* row, int, int, int n) { std::fill_n(row, n, v); });
  }
  // Every pixel becomes v.
  void Fill(T v) {
    if (pixels_ != nullptr) std::fill_n(pixels_, PixelCount(), v);
  }

  // ---- Whole-image tests ----
  // Cheap proof of "not one value" from the corners; false proves nothing.
  bool NeverFlat() const {
    if (width_ < 2 || height_ < 2) return false;
    if (!(PixelGet(0, 0) == PixelGet(width_ - 1, height_ - 1))) return true;
    return !(PixelGet(width_ - 1, 0) == PixelGet(0, height_ - 1));
  }
  bool IsFlat(T v) const {
    if (pixels_ == nullptr) return true;
    const ptrdiff_t n = PixelCount();
    for (ptrdiff_t i = 0; i < n; ++i) {
      if (!(pixels_[i] == v)) return false;
    }
    return true;
  }
  // Stores pixel (0, 0) in *v and tells whether every pixel equals it.
  bool IsFlat(T* v) const {
    *v = PixelGet(0, 0);
    return IsFlat(*v);
  }

 protected:
  // 1 x 1 (the default constructor) or the given size; sides below 1 become 1.
  CImagePlain() : pixels_(&inlinePixel_) { Resize(1, 1); }
  CImagePlain(int width, int height) : pixels_(&inlinePixel_) { Resize(width, height); }
  // The concrete image copies the pixels once it is complete.
  CImagePlain(const CImagePlain& other) : CImageBase(), pixels_(&inlinePixel_) {
    Resize(other.width_, other.height_);
  }
  ~CImagePlain() override { Free(); }

  Derived& Self() { return static_cast<Derived&>(*this); }
  const Derived& Self() const { return static_cast<const Derived&>(*this); }

  bool Inside(int x, int y) const {
    return static_cast<uint32_t>(x) < static_cast<uint32_t>(width_) &&
           static_cast<uint32_t>(y) < static_cast<uint32_t>(height_);
  }
  ptrdiff_t Offset(int x, int y) const { return ptrdiff_t{y} * width_ + x; }

  // The pixel at (x, y) wrapped into the image, which tiles the plane: masks when both sides
  // are powers of two, non-negative remainders otherwise. The image must have pixels.
  T LoopAt(int x, int y) const {
    if (powerOfTwo_) {
      x &= width_ - 1;
      y &= height_ - 1;
    } else {
      x = static_cast<int>(IMod32(x, static_cast<uint32_t>(width_)));
      y = static_cast<int>(IMod32(y, static_cast<uint32_t>(height_)));
    }
    return pixels_[Offset(x, y)];
  }

  // Runs op(pixel&) over the rectangle clipped to the image; false when it misses the image.
  template <class Op>
  bool ForEachPixel(int x, int y, int w, int h, Op op) {
    return ForEachRowClipped(Self(), x, y, w, h, [&op](T* row, int, int, int n) {
      for (int i = 0; i < n; ++i) op(row[i]);
    });
  }

  T* pixels_ = nullptr;
  T inlinePixel_{};
};

// The single-channel images (8 and 16 bits): the value is grey, density or alpha, so there is
// no alpha of its own to keep, and keep-the-larger and keep-the-smaller work on the value.
template <class Derived, class T>
class CImageChannel : public CImagePlain<Derived, T> {
  using Base = CImagePlain<Derived, T>;

 public:
  using typename Base::Opacity;
  using Value = decltype(T{}.v);
  static constexpr uint32_t kMax = std::is_same_v<Value, uint8_t> ? 255u : 65535u;

  using Base::PixelSet;
  void PixelSetNC(int x, int y, T v) { this->pixels_[this->Offset(x, y)] = v; }
  // A single channel has no destination alpha to grow or keep: both are PixelSet with
  // opacity. (kelm_pixel)
  void PixelSetDA(int x, int y, T v, Opacity o);
  void PixelSetPA(int x, int y, T v, Opacity o);
  // The value moves linearly toward v by o (the alpha rule of the colour images' mix, with the
  // exact division by the channel maximum). (kelm_pixel)
  void PixelSetMix(int x, int y, T v, Opacity o);
  // a = v x o / max, truncated; the pixel becomes a when a is not below it.
  void PixelSetAbove(int x, int y, T v, Opacity o) {
    T* p = this->PixelAddress(x, y);
    if (p == nullptr) return;
    uint64_t a;
    if constexpr (kMax == 255) {
      a = Div255(uint32_t{v.v} * o);
    } else {
      a = Div65535(uint64_t{v.v} * o);
    }
    if (a >= p->v) p->v = static_cast<Value>(a);
  }
  void PixelSetAbove(int x, int y, T v) {
    T* p = this->PixelAddress(x, y);
    if (p != nullptr && v.v > p->v) *p = v;
  }
  void PixelSetBelow(int x, int y, T v) {
    T* p = this->PixelAddress(x, y);
    if (p != nullptr && v.v < p->v) *p = v;
  }

  // No alpha, so nothing is ever fully transparent.
  T PixelGetZF(int x, int y) const { return this->PixelGet(x, y); }
  void CleanColor() {}
  static void GetCleanColor(T* /*v*/) {}

  // Kinds 0..3 bitwise with v, 4 threshold (top bit set: the maximum, else 0); other kinds
  // change nothing. False when the rectangle misses the image.
  bool Filter(int x, int y, int w, int h, TFilterType kind, T v) {
    switch (kind) {
      case FILTER_AND:
      case FILTER_OR:
      case FILTER_XOR:
      case FILTER_NOT:
        return ForEachRowClipped(this->Self(), x, y, w, h, [kind, v](T* row, int, int, int n) {
          FilterBitwise(row, n, kind, v);
        });
      case FILTER_THRESHOLD:
        return this->ForEachPixel(x, y, w, h, [](T& p) {
          p.v = static_cast<Value>(p.v > kMax / 2 ? kMax : 0);
        });
      default:
        return this->FillTest(x, y, w, h);
    }
  }
  bool Filter(TFilterType kind, T v) {
    return Filter(0, 0, this->width_, this->height_, kind, v);
  }

 protected:
  using Base::Base;
};

}  // namespace kelm
