// Reading simple TIFF files: little-endian, uncompressed, one image of 24-bit RGB, 8-bit grey or
// 1-bit pixels, in one or several strips (the shape the program writes, and what other programs
// write uncompressed). Pixels go straight into the image of the matching depth.
#pragma once

#include <string>

#include "kelm/base/progress.h"

namespace kelm {

// Fills the image that matches the file: 24-bit RGB into image32 (opaque), 8-bit grey into
// image8 as density (255 = full ink), 1-bit into image1 (1 = ink). Each image may be null.
// *depth receives 24, 8, 1, or 0 for any other pixel layout (then nothing is filled and the
// answer is still true); *dpi receives the file's resolution when it has one.
// False for a file that cannot be opened or read, is not a little-endian TIFF, is compressed,
// has no strips, sizes out of range or strips that lie past its end, or when the image for its
// depth is null. Progress once per row; the callback's answer is not used.
// Instantiated for the plain and for the tiled 32-, 8- and 1-bit images.
template <class T32, class T8, class T1>
bool OpenTiff(T32* image32, T8* image8, T1* image1, int* depth, int* dpi, const std::wstring& path,
              TProgressCallback callback);

}  // namespace kelm
