// Writing uncompressed Windows bitmaps (BMP) of 32, 8 and 1 bits a pixel from plain and tiled
// images, with the 14-byte file header and the 40-byte information header. Rows are stored
// bottom-up, each padded with zeros to a multiple of 4 bytes; the resolution in dots per inch is
// stored as pixels per metre (dpi2PPM) in both resolution fields.
#pragma once

#include <string>

#include "kelm/base/progress.h"

namespace kelm {

// All three: progress once per row, its answer not used. The file is written beside the path and
// renamed over it when complete, so a failed save leaves whatever stood at the path. False when
// the file cannot be created, a write falls short, or the file would pass the format's 32-bit
// size fields (4 GiB).

// 32-bit: each pixel as its bytes blue, green, red, alpha. Instantiated for CImage32.
template <class T32>
bool SaveBitmap32(const T32& image, const std::wstring& path, int dpi, TProgressCallback callback);
// 24-bit: blue, green, red of each pixel over white paper (the normal blend onto opaque white),
// so transparent pixels are stored white. Instantiated for CImage32 and the 32-bit tiled image.
template <class T32>
bool SaveBitmap24(const T32& image, const std::wstring& path, int dpi, TProgressCallback callback);

// 8-bit with a grey ramp palette; each value v is stored as 255 - v, so that density 255 shows
// black and 0 white. Instantiated for CImage8 and the 8-bit tiled image.
template <class T8>
bool SaveBitmap8(const T8& image, const std::wstring& path, int dpi, TProgressCallback callback);
// 1-bit with the palette black, white; the leftmost pixel in the top bit, each bit inverted, so
// that set pixels (ink) show black on white. Instantiated for CImage1 and the 1-bit tiled image.
template <class T1>
bool SaveBitmap1(const T1& image, const std::wstring& path, int dpi, TProgressCallback callback);

}  // namespace kelm
