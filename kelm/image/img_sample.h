// Point samplers over plain and tiled images: bilinear (PixelGetAA, PixelGetAALoop), bicubic
// (PixelGetBC on CBicubicFloat::Get4) and the area average of the source pixels that one
// destination pixel covers (CoveredPixel, CoveredPixel1 for bit coverage). Stretch
// (kelm/image/img_stretch.h) is built on them, and the rotate-zoom and texture-mapping code calls
// them directly.
//
// Positions are 16.16 fixed point: integer pixel = value >> 16 (toward minus infinity), 8-bit
// fraction = (value >> 8) & 255; bits 0..7 are not used. They are taken as 64-bit numbers so that
// index x step products of sources of 32768 pixels and more stay exact; any int position is
// accepted unchanged.
//
// Colour pixels (32 and 64 bits) are interpolated with their alpha as weight; single-channel
// pixels (8 and 16 bits) directly. Pixels outside the image read 0 (a tiled image's flat cells
// read as their colour). All of these only read their image and may run on several threads over
// the same source.
//
// Instances: CImage8, CImage16, CImage32, CImage64, CImageViewWin32 and CImageTile<…, 128> of
// 8, 16, 32 and 64 bits, the row forms too (PixelGetAALoop: CImage32, CImageViewWin32 and the
// tiled images, with CImage8 in kelm/pixel/sample_loop8.h; CoveredPixel1: CImage1 and the 1-bit
// tiled image).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "kelm/image/pixel_types.h"

namespace kelm {

class CImage1;
class CImage8;
class CImage32;
template <class T, int N>
class CImageTile;

// The resampling kind of Stretch.
enum TStretchType : int32_t {
  STRETCH_NEAREST = 0,
  STRETCH_BILINEAR = 1,
  STRETCH_BICUBIC = 2,
  STRETCH_AREA_COVER = 3,
};

namespace sample_detail {
template <class Image, class = void>
struct PixelOf {
  using type = typename Image::Pixel;
};
template <class Image>
struct PixelOf<Image, std::void_t<typename Image::PixelType>> {
  using type = typename Image::PixelType;
};
}  // namespace sample_detail

// The pixel type of a plain or tiled image.
template <class Image>
using TSamplePixel = typename sample_detail::PixelOf<Image>::type;

// One-dimensional cubic convolution (a = -0.75) of four samples p0..p3 at t in [0, 1] between p1
// and p2, with single-precision weights; +0.45 before truncation, every channel clamped to the
// range of its four samples. Four equal samples come back unchanged. The 64-bit form sums in
// double, where its colour x alpha products (up to 2^32) are exact; the others in single
// precision.
struct CBicubicFloat {
  static TBpp8 Get4(TBpp8 p0, TBpp8 p1, TBpp8 p2, TBpp8 p3, float t);
  static TBpp16 Get4(TBpp16 p0, TBpp16 p1, TBpp16 p2, TBpp16 p3, float t);
  static TBpp32 Get4(TBpp32 p0, TBpp32 p1, TBpp32 p2, TBpp32 p3, float t);
  static TBpp64 Get4(TBpp64 p0, TBpp64 p1, TBpp64 p2, TBpp64 p3, float t);
};

// Bilinear sample of the 2 x 2 block at (x >> 16, y >> 16). False, with out = 0, when the
// column or row index is below -1 or at least the width or height.
template <class Image>
bool PixelGetAA(const Image* image, int64_t x, int64_t y, TSamplePixel<Image>& out);

// The same over the image repeating in both directions; no range test. The image must have
// pixels.
template <class Image>
void PixelGetAALoop(const Image* image, int64_t x, int64_t y, TSamplePixel<Image>& out);

// Bicubic sample over the 4 x 4 block around (x >> 16, y >> 16); with wrap an index off one edge
// is brought back by the size once, without it pixels outside read 0. Always true.
template <class Image>
bool PixelGetBC(const Image* image, int64_t x, int64_t y, TSamplePixel<Image>& out, bool wrap);

// n samples at (x + i stepX, y + i stepY), i = 0 .. n - 1, into out: bilinear as PixelGetAA
// gives them (0 where it returns false), bicubic as PixelGetBC without wrap. The bits are those
// of the single-sample calls; over a tiled image a row of samples looks its cells up once per
// cell it enters, not per sample.
template <class Image>
void PixelGetAARow(const Image* image, int64_t x, int64_t y, int64_t stepX, int64_t stepY, int n,
                   TSamplePixel<Image>* out);
// rows such rows of a plain 8-bit image, row r from (x + r rowX, y + r rowY) into out + r pitch
// (pitch at least n): the bits of PixelGetAARow row by row, the short rows of a small tip turned
// sampled together.
void PixelGetAARows(const CImage8* image, int64_t x, int64_t y, int64_t stepX, int64_t stepY,
                    int64_t rowX, int64_t rowY, int n, int rows, TBpp8* out, ptrdiff_t pitch);
// n samples at (x + i stepX, y + i stepY) of a tiled image, i = 0 .. n - 1, into out: each the
// pixel holding the position (x >> 16, y >> 16), 0 outside the image; the cell is looked up
// once per cell the row enters.
template <class Image>
void PixelGetNearestRow(const Image* image, int64_t x, int64_t y, int64_t stepX, int64_t stepY,
                        int n, TSamplePixel<Image>* out);
template <class Image>
void PixelGetBCRow(const Image* image, int64_t x, int64_t y, int64_t stepX, int64_t stepY, int n,
                   TSamplePixel<Image>* out);

// n samples at (x + i stepX, y + i stepY) of a plain 32-bit image repeating in both directions,
// i = 0 .. n - 1, into out: the bits PixelGetAALoop gives; the samples whose blocks need no wrap
// are read straight from the rows, four at a time where the CPU allows.
void PixelGetAALoopRow(const CImage32* image, int64_t x, int64_t y, int64_t stepX, int64_t stepY,
                       int n, TBpp32* out);

// n bilinear samples of a plain 32-bit image at the 16.16 positions (x[i], y[i]), every sample's
// 2 x 2 block inside the image (0 <= x[i] >> 16 < width - 1, likewise y): the bits PixelGetAA
// gives, read straight from the rows without a test per pixel.
void PixelGetAAInside(const CImage32* image, const int32_t* x, const int32_t* y, int n, TBpp32* out);

// Eased bilinear sample of an 8-bit image between the pixels (ix - 1, iy - 1) and (ix, iy),
// ix = x >> 16 and iy = y >> 16, with the 8-bit fractions passed through ease (256 entries, may
// be null); with wrap the coordinates are taken modulo the size, without it pixels outside read
// 0. Each division by 255 is (t + 1 + ((t + 1) >> 8)) >> 8. Always true.
bool PixelGetBL(const CImage8* image, int64_t x, int64_t y, TBpp8& out, const int* ease, bool wrap);

// Area average of the source box of destination pixel (x, y) at 16.16 steps (source pixels per
// destination pixel): columns (x * stepX) >> 16 .. min(((x + 1) * stepX) >> 16, width - 1),
// rows likewise, the box's first and last row and column weighted by their 8-bit coverage (a
// box cut by the image edge covers its last pixel fully). A uniform area gives its value
// exactly; a colour's alpha is exact where all covered alphas are equal.
template <class Image>
void CoveredPixel(const Image* image, int64_t stepX, int64_t stepY, int x, int y,
                  TSamplePixel<Image>& out);

// The same box over bits: (sum of the weights of set bits) x 255 / (sum of weights).
void CoveredPixel1(const CImage1* image, int64_t stepX, int64_t stepY, int x, int y, TBpp8& out);
void CoveredPixel1(const CImageTile<CImage1, 128>* image, int64_t stepX, int64_t stepY, int x,
                   int y, TBpp8& out);

}  // namespace kelm
