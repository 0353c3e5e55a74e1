// Drawing shared by the track bars.
#pragma once

#include <cstdint>

#include "kelm/image/img_32.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

constexpr uint32_t kTrackDisabled = 0xFFC0C0C0u;  // a disabled bar, whole
constexpr uint32_t kTrackFrame = 0xFF606060u;

// from mixed toward the opaque colour `to` by weight 0..255 (from's alpha kept).
TBpp32 TrackMix(TBpp32 from, TBpp32 to, int weight);
// A handle's pixel column, truncated; held far outside any surface so that the conversion is
// defined for any value a host passes.
int TrackColumn(double x);
// The 1-pixel frame around the image.
void DrawTrackFrame(CImage32* image);

}  // namespace kelm
