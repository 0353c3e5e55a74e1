// Writing TIFF files of one fixed shape: little-endian, uncompressed, one image in one strip, the
// directory at offset 8 with 11 entries in ascending tag order (width, length, bits per sample,
// compression, photometric interpretation, strip offsets, samples per pixel, strip byte counts,
// x and y resolution, resolution unit), then the bits-per-sample values of an RGB file, the two
// resolutions as dpi / 1 per inch, and the rows from the top: the pixels start at 168 in an RGB
// file and at 162 otherwise.
#pragma once

#include <string>

#include "kelm/base/progress.h"

namespace kelm {

// All three: progress once per row, its answer not used. The file is written beside the path and
// renamed over it when complete, so a failed save leaves whatever stood at the path. False when
// the file cannot be created, a write falls short, closing fails, or the pixels would pass the
// format's 32-bit offsets (4 GiB). Instantiated for the plain and the tiled images of each depth;
// absent tiles are read as their flat value, never allocated.

// RGB, 8 bits a sample, each pixel over white paper (the normal blend onto opaque white).
template <class T32>
bool SaveTiff24(const T32& image, int dpi, const std::wstring& path, TProgressCallback callback);
// One 8-bit sample, white is zero: the densities as they are.
template <class T8>
bool SaveTiff8(const T8& image, int dpi, const std::wstring& path, TProgressCallback callback);
// One 1-bit sample, white is zero: ink is 1, the leftmost pixel in the top bit of a byte.
template <class T1>
bool SaveTiff1(const T1& image, int dpi, const std::wstring& path, TProgressCallback callback);

}  // namespace kelm
