// The disc rasteriser of the halftone screens: hard 1-bit pixels decided by oversampled
// coverage, so that a round dot's set-pixel count grows smoothly with its radius.
#pragma once

#include "kelm/fill/fill_circle_info.h"

namespace kelm {

class CImage1;

// Sets to info->color every pixel of the disc (pos) whose coverage, sampled on a grid of
// info->sample x info->sample points per pixel taken every sampleStepX / sampleStepY, is at
// least half (255 x inside / samples >= 128). Pixels whose four corners lie within the radius
// are set without sampling, and for radii above 3 so are pixels within radius - 2 of the centre.
// False when the radius is not positive or the disc misses the image. Instance: CImage1.
template <class I>
bool FillCircle1(CCircleInfo<TBpp1>* info, I* image, const CCirclePos& pos);

extern template bool FillCircle1<CImage1>(CCircleInfo<TBpp1>*, CImage1*, const CCirclePos&);

}  // namespace kelm
