// Drawing one level of a tiled image's pyramid into a thumbnail by area cover, shared by the
// layer and its mask. Level 0 is the image itself (a 1-bit image becomes grey levels there).
#pragma once

#include "kelm/base/rect.h"
#include "kelm/image/img_fwd.h"

namespace kelm {

// Whether the tiled image holds nothing: no tile and every flat value 0.
template <class Tiled>
bool ThumbLevelEmpty(const Tiled* level);

// The whole level stretched onto the whole target (area cover); with crop, only the part
// (int(R.x t), int(R.y t), int(R.w t), int(R.h t)), t = 0.5^levelIndex, of the level.
// Instances: the tiled images of 1 (into CImage8), 8, 16, 32 and 64 bits into their plain type.
template <class Tiled, class Target>
void ThumbDrawLevel(const Tiled* level, Target* target, const NRECT* crop, int levelIndex);

}  // namespace kelm
