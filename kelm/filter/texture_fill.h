// Texture fill: a pattern (32-bit colour, 8-bit coverage or 1-bit) magnified by `zoom`, turned by
// `angle`, its centre anchored at (centerX, centerY), repeated or placed once, written into one
// 32-, 8- or 1-bit target with an opacity through the selection, one job per 128 x 128 target
// tile (the calling thread allocates every tile of the rectangle's cell range first).
//
// Target pixel (X, Y) maps to the 16.16 pattern point start + X stepX + Y stepY. Positions and
// products are 64-bit, so small zooms on large canvases do not overflow; identical where the
// 32-bit form would not.
#pragma once

#include <cstdint>

#include "kelm/base/progress.h"
#include "kelm/base/rect.h"
#include "kelm/filter/dither.h"
#include "kelm/filter/filter_info.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

class CFilterTextureInfo {
 public:
  CFilterTextureInfo() = default;

  int32_t density = 255;      // 0..255
  double hue = 0;             // degrees added to a colour pattern's hue; 0 none
  double scale = 1.0;         // target scale to the document: multiplies the shift, and below 1 the anchor
  int32_t ofsX = 0, ofsY = 0; // target pixel + offset = document pixel: where the selection and the pattern are read
  int32_t shiftX = 0, shiftY = 0;  // pattern pixels, turned with the pattern
  double zoom = 1.0;
  double angle = 0;           // radians
  bool smooth = false;        // bilinear instead of nearest
  bool repeat = true;
  int32_t centerX = 0, centerY = 0;  // document pixel the pattern's centre lands on
  bool protectAlpha = false;
  bool bilevel = false;       // 8-bit targets: values and opacities 0 or 255
  bool lumToAlpha = false;    // colour -> black at alpha x darkness
  TProgressCallback callback = nullptr;
};

// The mapping for a pattern of w x h (doubles: a mipmap level passes its level-0 size times its
// scale): shift (turned and scaled, whole pattern pixels), start and the steps per pixel and per
// row in 16.16. Out-of-range values saturate instead of overflowing.
void GetFillTextureVar(const CFilterTextureInfo* info, double w, double h, int64_t& shiftX, int64_t& shiftY,
                       int64_t& startX, int64_t& startY, int64_t& stepXx, int64_t& stepXy, int64_t& stepYx,
                       int64_t& stepYy);

// True when a hue shift is asked of a pattern of more than 65,535 pixels: it is shifted per target
// pixel instead of through a cache.
bool IsFillTextureSlow(const CImageTile<CImage32, 128>* pattern, const CFilterTextureInfo* info);
// With a hue shift and at most 65,535 pattern pixels: cache becomes the shifted pattern, true.
bool CreateFilterTextureCache(CImageTile<CImage32, 128>& cache, const CImageTile<CImage32, 128>* pattern,
                              const CFilterTextureInfo* info);
// One colour's hue turned by `hue` degrees through HLS in single precision; greys keep.
TBpp32 FilterTextureHue(TBpp32 c, double hue);

// One target of the three is set, the others null. rect in target pixels; mask may be null.
void FilterTexture32(CImageTile<CImage32, 128>* target32, CImageTile<CImage8, 128>* target8,
                     CImageTile<CImage1, 128>* target1, const NRECT& rect, const CImageTile<CImage8, 128>* mask,
                     const CImageTile<CImage32, 128>* pattern, const CFilterTextureInfo* info, const CDither& dither);
void FilterTexture8(CImageTile<CImage32, 128>* target32, CImageTile<CImage8, 128>* target8,
                    CImageTile<CImage1, 128>* target1, const NRECT& rect, const CImageTile<CImage8, 128>* mask,
                    const CImageTile<CImage8, 128>* pattern, const CFilterTextureInfo* info, const CDither& dither);
void FilterTexture1(CImageTile<CImage32, 128>* target32, CImageTile<CImage8, 128>* target8,
                    CImageTile<CImage1, 128>* target1, const NRECT& rect, const CImageTile<CImage8, 128>* mask,
                    const CImageTile<CImage1, 128>* pattern, const CFilterTextureInfo* info, const CDither& dither);
// The same with the mapping computed for a pattern of patternW x patternH (a mipmap level drawn
// at its level-0 size); the pattern still repeats at its own size.
void FilterTexture32(CImageTile<CImage32, 128>* target32, CImageTile<CImage8, 128>* target8,
                     CImageTile<CImage1, 128>* target1, const NRECT& rect, const CImageTile<CImage8, 128>* mask,
                     const CImageTile<CImage32, 128>* pattern, double patternW, double patternH,
                     const CFilterTextureInfo* info, const CDither& dither);

}  // namespace kelm
