// Bilinear sampling of an 8-bit image that repeats over the whole plane, for textures that tile
// a surface (the texture-mapping blits): the 8-bit instance of the wrapped sampler of
// kelm/image/img_sample.h, whose generic form weighs colours by alpha.
#pragma once

#include <cstdint>

#include "kelm/image/img_8.h"
#include "kelm/image/img_sample.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

// The value at (x, y) in 16.16 fixed point, mixed from the four surrounding pixels with the
// bilinear weights of the samplers (8-bit fractions, weights summing to 255). Columns and rows
// wrap around the image, negative ones to the far side. An image without pixels gives 0.
template <>
void PixelGetAALoop<CImage8>(const CImage8* image, int64_t x, int64_t y, TBpp8& out);

}  // namespace kelm
