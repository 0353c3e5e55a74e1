// Circle fills: every round dab of the program ends here. Entry points by destination:
//   plain images      FillCircle16 (16-bit, raise-only capable), FillCircle<CImage8/CImage32>
//   tiled 32-bit, screen surface   FillCircle<...> (pixel by pixel through the image's setters)
//   tiled 1-, 16-bit  FillCircleSimple (hard spans)
//   tiled 8-, 1-bit   FillCircleStamp (clone stamp: the image copied onto itself from an offset)
//   tiled 16-bit      FillCircleFinger (smudge: a source image blended in under the dab)
//   tiled any depth   FillCircleTile (row spans, FillLineTile), FillCircle_MT (bands of rows on
//                     several threads), FillCircle_Auto (threads from radius 256)
//   tiled 64-bit mix  FillCircleMix, FillCircleMix_MT, FillCircleMix_Auto
// The tile-by-tile fill of large dabs is FillCircleTiled (fill_circle_tiled.h).
//
// All take the dab record and the circle, return false for a radius of 0 or less (or above
// kMaxCircleRadius) or a bounding box that misses the image, true otherwise.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "kelm/fill/fill_circle_info.h"
#include "kelm/fill/fill_line_tile.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_view.h"

namespace kelm {

// The pixel type of a plain image (Pixel) or of a tiled one (PixelType).
template <class I>
struct CirclePixelOf {
  using Type = typename I::Pixel;
};
template <class T, int N>
struct CirclePixelOf<CImageTile<T, N>> {
  using Type = typename T::Pixel;
};
template <class I>
using TCirclePixel = typename CirclePixelOf<I>::Type;

// ---- Plain images, the 32-bit tiled image and the screen surface ----
// Anti-aliased, pixel by pixel, geometry in 1/32 pixel: pixels with all four corners inside
// take the dab's opacity, pixels with none are left alone, the rest (every pixel of a dab of
// radius 3 or less) are sub-sampled on the dab's grid.
// Instances: CImage8, CImage32, CImageViewWin32, CImageTile<CImage32, 128>, and CImageWindow32
// (fill_polygon_window.h: the circle set up on the whole image, written on one tile).
template <class I>
bool FillCircle(CCircleInfo<TCirclePixel<I>>* info, I* image, const CCirclePos& pos);
// The 16-bit plain image; `above` raises pixels only.
bool FillCircle16(CCircleInfo<TBpp16>* info, CImage16* image, const CCirclePos& pos);

// Hard circle as horizontal spans, rows measured at their top edge. Instances: 1-bit tiled
// (pixels take the colour) and 16-bit tiled (pixels take the colour, or with `above` keep the
// larger of their value and color * alpha / 65535).
template <class I>
bool FillCircleSimple(CCircleInfo<TCirclePixel<I>>* info, I* image, const CCirclePos& pos);

// Clone stamp into an 8- or 1-bit tiled image: each covered pixel takes the image's own pixel at
// (x + offsetX, y + offsetY), wrapped around the image. Geometry in 1/32 pixel; the stamp's
// opacity (or falloff) weighs the coverage and then the write, so it counts twice. The mask is
// read at pixel + mask offset. Reads and writes go to the same image in one pass.
template <class I, class M>
bool FillCircleStamp(CCircleInfo<TCirclePixel<I>>* info, I* image, const CCirclePos& pos,
                     const CMaskTexture<M>& maskTexture, int offsetX, int offsetY);

// Smudge into a 16-bit tiled image: each covered pixel moves toward the source pixel at
// (x + srcX - trunc(cx), y + srcY - trunc(cy)), clamped into the source, by the dab's opacity
// (or falloff) and coverage. Geometry in 1/8 pixel. False also without a source.
template <class I, class M>
bool FillCircleFinger(CCircleInfo<TBpp16>* info, I* image, const CCirclePos& pos,
                      const CMaskTexture<M>& maskTexture, const I* src, int srcX, int srcY);
// The same pixel by pixel, every rim pixel's sub-samples tested point by point: the plain form
// the tests hold FillCircleFinger to.
template <class I, class M>
bool FillCircleFingerReference(CCircleInfo<TBpp16>* info, I* image, const CCirclePos& pos,
                               const CMaskTexture<M>& maskTexture, const I* src, int srcX,
                               int srcY);

// ---- Row spans into tiled images (single-threaded) ----
// Instances: tiled 1-, 8-, 16-, 32- and 64-bit images with the 8-bit tiled mask.
template <class I, class M>
bool FillCircleTile(CCircleInfo<TCirclePixel<I>>* info, I* image, const CCirclePos& pos,
                    CMaskTexture<M>& maskTexture);
// 64-bit with the mixing write.
template <class I, class M>
bool FillCircleMix(CCircleInfo<TBpp64>* info, I* image, const CCirclePos& pos,
                   CMaskTexture<M>& maskTexture);

// ---- Banded threaded fills ----
// Dabs of radius 256 and more.
bool UseFillCircleMT(const CCirclePos& pos);

// One band of rows of a threaded span fill.
template <class I, bool kMix>
struct CFillCircleThreadT {
  struct Param {
    CFillLineInfo<TCirclePixel<I>>* fill;
    I* dst;
    CMaskTexture8* maskTexture;
    int32_t yBegin;
    int32_t yEnd;
  };
  static void Func(void* job);
};
using CFillCircle1Thread = CFillCircleThreadT<CImageTile<CImage1, 128>, false>;
using CFillCircle8Thread = CFillCircleThreadT<CImageTile<CImage8, 128>, false>;
using CFillCircle16Thread = CFillCircleThreadT<CImageTile<CImage16, 128>, false>;
using CFillCircle32Thread = CFillCircleThreadT<CImageTile<CImage32, 128>, false>;
using CFillCircle64Thread = CFillCircleThreadT<CImageTile<CImage64, 128>, false>;
using CFillCircleMix64Thread = CFillCircleThreadT<CImageTile<CImage64, 128>, true>;

// Up to 8 bands of equal height on the job runner. Every tile under the bands is made, and
// every mask tile under them counted, on the calling thread before the jobs start; the dither
// table is built first too, so the jobs only read shared data. Same pixels as FillCircleTile.
template <class I>
bool FillCircle_MT(CCircleInfo<TCirclePixel<I>>* info, I* image, const CCirclePos& pos,
                   CMaskTexture8& maskTexture);
bool FillCircleMix_MT(CCircleInfo<TBpp64>* info, CImageTile<CImage64, 128>* image,
                      const CCirclePos& pos, CMaskTexture8& maskTexture);
// FillCircle_MT from radius 256, FillCircleTile below.
template <class I>
bool FillCircle_Auto(CCircleInfo<TCirclePixel<I>>* info, I* image, const CCirclePos& pos,
                     CMaskTexture8& maskTexture);
bool FillCircleMix_Auto(CCircleInfo<TBpp64>* info, CImageTile<CImage64, 128>* image,
                        const CCirclePos& pos, CMaskTexture8& maskTexture);

// Diagnostic: paints how the tiled fill classifies the tiles of the dab (covered tiles flat in
// the colour, edge tiles filled with the colour at half alpha).
bool FillCircleTiled_Test(CCircleInfo<TBpp32>* info, CImageTile<CImage32, 128>* image,
                          CCirclePos pos);

}  // namespace kelm
