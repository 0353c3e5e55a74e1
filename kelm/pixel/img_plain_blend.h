// The members of the plain 8-, 16- and 64-bit images that blend: pixel writes through the
// per-pixel kernels, blits and fills through the row kernels. They live with the kernels so that
// the image library stays below them; each depth instantiates them in img_<depth>_blend.cpp.
#pragma once

#include <cstdint>
#include <memory>

#include "kelm/image/clip.h"
#include "kelm/image/img_plain.h"
#include "kelm/pixel/blend_table.h"
#include "kelm/pixel/blt_dispatch.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/pixel_blend.h"

namespace kelm {

namespace plain_blend_detail {

template <class T>
CBltInfo<T> FillRecord(TBltType type, T v, TBltChannel<T> o) {
  CBltInfo<T> info;
  info.type = type;
  info.color = v;
  info.opacity = o;
  return info;
}

// Whether the clipped source and destination rectangles of a blit within one image share a
// pixel.
inline bool Overlap(const TClipBltInfo& c) {
  return c.sx < c.dx + c.width && c.dx < c.sx + c.width && c.sy < c.dy + c.height &&
         c.dy < c.sy + c.height;
}

}  // namespace plain_blend_detail

template <class Derived, class T>
void CImagePlain<Derived, T>::PixelSet(int x, int y, T v, Opacity o) {
  if (T* p = Self().PixelAddress(x, y)) kelm::PixelSet(p, &v, o);
}

template <class Derived, class T>
T CImagePlain<Derived, T>::PixelGetAverage2x2NC(int x, int y) const {
  return kelm::PixelGetAverage2x2(pixels_ + Offset(x, y), width_);
}

template <class Derived, class T>
bool CImagePlain<Derived, T>::Blt(const CBltInfo<T>* info, int dx, int dy, const Derived* source,
                                  int sx, int sy, int width, int height) {
  if (info == nullptr || source == nullptr) return false;
  TClipBltInfo c;
  SetClipBltInfo(&c, sx, sy, width, height, dx, dy);
  const TClipSize ss{source->Width(), source->Height()};
  const TClipSize ds{width_, height_};
  if (!ClipBltInfo(&ss, &ds, &c)) return false;
  // A kernel reads and writes pixel by pixel, so a blit within one image whose rectangles
  // overlap reads from a copy of the source rectangle.
  std::unique_ptr<Derived> copy;
  if (source == &Self() && plain_blend_detail::Overlap(c)) {
    copy = std::make_unique<Derived>(c.width, c.height);
    if (copy->Width() != c.width || copy->Height() != c.height) return false;
    copy->Blt(0, 0, source, c.sx, c.sy, c.width, c.height);
    source = copy.get();
    c.sx = 0;
    c.sy = 0;
  }
  const auto fn = GetBltFunc(info, static_cast<const T*>(nullptr));
  for (int i = 0; i < c.height; ++i) {
    const T* s = source->PixelAddress(0, c.sy + i);
    T* d = Self().PixelAddress(0, c.dy + i);
    kelm::Blt(info, fn, s, c.sx, d, c.dx, c.width);
  }
  return true;
}

template <class Derived, class T>
bool CImagePlain<Derived, T>::Fill(const CBltInfo<T>* info, int x, int y, int w, int h) {
  if (info == nullptr) return false;
  const TFillFunc<T> fn = GetFillFunc(info);
  return ForEachRowClipped(Self(), x, y, w, h, [&](T* row, int rx, int, int n) {
    blt_detail::FillWith(info, fn, row - rx, rx, n);
  });
}

template <class Derived, class T>
bool CImagePlain<Derived, T>::Fill(int x, int y, int w, int h, T v, Opacity o) {
  const CBltInfo<T> info = plain_blend_detail::FillRecord(BLT_NORMAL, v, o);
  return Fill(&info, x, y, w, h);
}

// ---- Single channel ----

template <class Derived, class T>
void CImageChannel<Derived, T>::PixelSetDA(int x, int y, T v, Opacity o) {
  if (T* p = this->PixelAddress(x, y)) kelm::PixelSet(p, &v, o);
}

template <class Derived, class T>
void CImageChannel<Derived, T>::PixelSetPA(int x, int y, T v, Opacity o) {
  if (T* p = this->PixelAddress(x, y)) kelm::PixelSet(p, &v, o);
}

// p = divM(v * o + p * (M - o)): the linear move of the colour images' mixed alpha.
template <class Derived, class T>
void CImageChannel<Derived, T>::PixelSetMix(int x, int y, T v, Opacity o) {
  T* p = this->PixelAddress(x, y);
  if (p == nullptr) return;
  if constexpr (kMax == 255) {
    p->v = static_cast<Value>(Div255(uint32_t{v.v} * o + uint32_t{p->v} * (255u - o)));
  } else {
    p->v = static_cast<Value>(Div65535(uint64_t{v.v} * o + uint64_t{p->v} * (65535u - o)));
  }
}

}  // namespace kelm
