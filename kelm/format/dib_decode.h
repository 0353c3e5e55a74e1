// Any bitmap into an opaque 32-bit image: the core, information, V4 and V5 headers, 1, 4, 8,
// 16, 24 and 32 bits a pixel, uncompressed, run-length packed (8 and 4 bits) or with bit fields
// (dib_header.h). Alpha in the file is not used. Palette indices at or past the palette's count
// read entry 0; pixels that run-length rows skip or leave out read entry 0 as well. Runs that
// pass the end of a row are clipped to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kelm {

class CImage32;

// Largest side of the bitmaps decoded here.
constexpr int kDibMaxSide = 32760;

enum class EDibDecode {
  kOk,
  kBad,        // not a bitmap we read, or its data is cut short or lies
  kTooLarge,   // a side above kDibMaxSide: nothing was allocated
  kNoMemory,   // the image could not take the size
};

// Decodes a bitmap block: the information header at dib, then its bit fields and palette, and
// the pixel data at dataOffset bytes from dib (0: right after the palette). size is the bytes
// readable at dib. *width and *height (may be null) receive the header's size once it was read.
EDibDecode DecodeDib(const uint8_t* dib, size_t size, size_t dataOffset, CImage32* image, int* width = nullptr,
                     int* height = nullptr);

// A BMP file ("BM", then the block above with the pixels at the file header's offset) into
// image. *dpi (may be null) = 96 at first, then the file's horizontal resolution. False when the
// file cannot be read or is not such a bitmap; a picture too large for us or for memory also
// shows the warning "Not enough memory\n\n<w·h/262144> MB".
bool OpenBitmapDIB(CImage32* image, const std::wstring& path, int* dpi = nullptr);

}  // namespace kelm
