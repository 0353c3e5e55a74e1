// Rotated tip blits: a small tip image, scaled and turned, drawn into a 128-pixel tiled buffer.
// Each destination pixel of the turned tip's bounding box samples the tip bilinearly at its
// inverse-mapped position (16.16 fixed point, two additions per pixel along a row), and the
// weight (the record's opacity times the sample, the selection mask, the paper texture and an
// optional radial falloff) goes to a writer of the caller's choice, a run of a tile row at a
// time: the pixels of a run are consecutive non-empty samples within one cell.
//
// The C forms paint a coverage tip in the record's colour; the others pass the tip's own sampled
// colour widened to 16 bits a channel. AA samples one level of the tip's pyramid, Tri two
// neighbouring levels blended by the share of the smaller one. Instances (brush_tip_blit.cpp):
//   AAC, TriC: 16- and 64-bit tiled destinations, 8-bit tips;
//   AA, Tri:   64-bit tiled destinations, 32-bit tips.
// All take the selection as an 8-bit tiled mask (null: none) read at pixel + mask offset.
#pragma once

#include <cstdint>

#include "kelm/image/img_fwd.h"
#include "kelm/image/img_kind.h"
#include "kelm/image/pixel_types.h"
#include "kelm/pixel/blt_info.h"

namespace kelm {

// Writes n pixels from d on: d[i] takes colours[i] at weights[i], in order.
template <class P>
using TTipWriter = void (*)(P* d, const P* colours, const TBltChannel<P>* weights, int n);

// The row writer of a per-pixel write.
template <class P, void (*Write)(P*, const P*, TBltChannel<P>)>
void TipWriterOf(P* d, const P* colours, const TBltChannel<P>* weights, int n) {
  for (int i = 0; i < n; ++i) Write(d + i, colours + i, weights[i]);
}

// Mirror: 0 none, 1 left to right, 2 top to bottom.
template <class D, class Tip, class Mask>
void BltRectRotAAC(CBltInfo<TImagePixel<D>>* info, D* dst, double cx, double cy, double scale,
                   double angle, const Tip& tip, int mirror, const Mask* mask, int maskOfsX,
                   int maskOfsY, TTipWriter<TImagePixel<D>> writer);
template <class D, class Tip, class Mask>
void BltRectRotTriC(CBltInfo<TImagePixel<D>>* info, D* dst, double cx, double cy, double scale,
                    double angle, const Tip& tip, const Tip& next, double weight, int mirror,
                    const Mask* mask, int maskOfsX, int maskOfsY,
                    TTipWriter<TImagePixel<D>> writer);
template <class D, class Tip, class Mask>
void BltRectRotAA(CBltInfo<TImagePixel<D>>* info, D* dst, double cx, double cy, double scale,
                  double angle, const Tip& tip, int mirror, const Mask* mask, int maskOfsX,
                  int maskOfsY, TTipWriter<TImagePixel<D>> writer);
template <class D, class Tip, class Mask>
void BltRectRotTri(CBltInfo<TImagePixel<D>>* info, D* dst, double cx, double cy, double scale,
                   double angle, const Tip& tip, const Tip& next, double weight, int mirror,
                   const Mask* mask, int maskOfsX, int maskOfsY,
                   TTipWriter<TImagePixel<D>> writer);

}  // namespace kelm
