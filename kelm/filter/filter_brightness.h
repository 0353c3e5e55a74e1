// Brightness and contrast of a plain 8-bit image (brush textures).
#pragma once

namespace kelm {

class CImage8;

// Every pixel p becomes CColorTable::MakeBright's table (brightness, contrast) at p. Contrast 0
// is neutral, -100 flattens the image to clamp(brightness + 128), 100 stretches every distance
// from 128 by 4. Nothing for a null image.
void FilterBrightness(CImage8* image, int brightness, int contrast);

}  // namespace kelm
