// The two ways the stroke compositing moves a canvas-coordinate buffer into a layer-coordinate
// image: tile-aligned (single- or multi-threaded) where the layer offset allows it, else the
// plain rectangle blend, which gives the same pixels.
#pragma once

#include "kelm/base/numeric.h"
#include "kelm/base/rect.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/pixel/blt_rect_mt.h"
#include "kelm/pixel/blt_rect_tiled.h"

namespace kelm::composite_detail {

// The source rectangle: r (destination coordinates) moved by (ox, oy), cut to the source.
template <class S>
NRECT SourceRect(const S& src, const NRECT& r, int ox, int oy) {
  NRECT s = r;
  s.Move(ox, oy);
  const NRECT whole(0, 0, src.Width(), src.Height());
  return NRECT::And(&s, &whole);
}

// Source pixel (px, py) lands on (px - ox, py - oy). sameSpace: the destination is in the
// source's coordinates too (a canvas work buffer), so it lands on (px, py).
template <class D, class S>
void Blit(CBltInfo<TImagePixel<D>>* rec, D* dst, const S* src, const NRECT& r, int ox, int oy,
          bool mt, bool sameSpace = false) {
  if (dst == nullptr || src == nullptr) return;
  const NRECT s = SourceRect(*src, r, ox, oy);
  if (s.width <= 0 || s.height <= 0) return;
  const int dx = sameSpace ? 0 : -ox, dy = sameSpace ? 0 : -oy;
  if (MTA_Aligned(dx, dy)) {
    if (mt) {
      BltRectTiledMT(rec, *dst, dx, dy, *src, &s);
    } else {
      BltRectTiled(rec, *dst, dx, dy, *src, &s);
    }
    return;
  }
  BltRect(rec, *dst, s.x + dx, s.y + dy, const_cast<S&>(*src), s.x, s.y, s.width, s.height);
}

// The plain rectangle blend, whatever the offset.
template <class D, class S>
void Rect(CBltInfo<TImagePixel<D>>* rec, D* dst, const S* src, const NRECT& r, int ox, int oy) {
  if (dst == nullptr || src == nullptr) return;
  const NRECT s = SourceRect(*src, r, ox, oy);
  if (s.width <= 0 || s.height <= 0) return;
  BltRect(rec, *dst, s.x - ox, s.y - oy, const_cast<S&>(*src), s.x, s.y, s.width, s.height);
}

}  // namespace kelm::composite_detail
