// Reading uncompressed Windows bitmaps (BMP) of 24, 8 and 1 bits a pixel into images: colour,
// colour from a palette, density from a grey palette, and 1-bit ink. Information headers of 40
// bytes and the longer layouts (dib_header.h) are read; rows may be stored bottom-up (positive
// height) or top-down (negative height); the pixels are taken from the file header's offset.
#pragma once

#include <string>

#include "kelm/base/progress.h"

namespace kelm {

// All four: *dpi = 96 before opening, then the file's horizontal resolution. False when the file
// cannot be opened or read to the end of its pixels, is not an uncompressed BMP of the reader's
// bit count, has sizes out of range or a palette of more than 256 colours. Progress once per
// row; the callback's answer is not used. Instantiated for the plain and the tiled images.

// The header of an uncompressed "BM" file of 1, 8 or 24 bits a pixel that the readers below
// accept: *bits the file's bit count, *compressed its compression field is set, *colour (8 bits)
// some palette entry is not grey. False for any other file; the outs then say what was seen.
bool CheckBitmapHeader(const std::wstring& path, int* bits, bool* compressed, bool* colour);

// 24-bit file into opaque colour.
template <class T32>
bool OpenBitmap24(T32& image, const std::wstring& path, int* dpi, TProgressCallback callback);
// 8-bit file into the opaque palette colours.
template <class T32>
bool OpenBitmap8Color(T32& image, const std::wstring& path, int* dpi, TProgressCallback callback);
// 8-bit file into densities: 255 - (r + g + b) / 3 of the palette colour.
template <class T8>
bool OpenBitmap8(T8& image, const std::wstring& path, int* dpi, TProgressCallback callback);
// 1-bit file: 1 is the darker of the two palette colours (ink).
template <class T1>
bool OpenBitmap1(T1& image, const std::wstring& path, int* dpi, TProgressCallback callback);

}  // namespace kelm
