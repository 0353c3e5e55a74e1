// The line stream: a layer image as a run of padded pixel rows, each "y (u32 LE) + row bytes".
// Rows are ceil(width / 64) x 64 pixels in the image type's row layout; only rows whose tile row
// holds something other than the clear colour are written, and readers take records in any
// order. Bitmap materials and vector-layer images are stored this way.
#pragma once

#include <cstdint>

#include "kelm/image/img_fwd.h"

namespace kelm {

class CBitBuffer;

// Bytes of one padded row of an image `width` pixels wide at the given bits per pixel
// (1, 8, 16, 32 or 64); 0 for a width of 0 or less.
int64_t LineStreamRowBytes(int width, int bitsPerPixel);

// Appends the image's rows to the buffer; false only when the buffer could not grow.
bool GetPackedTile_Old(const CImageTile<CImage1, 128>& image, CBitBuffer& out);
bool GetPackedTile_Old(const CImageTile<CImage8, 128>& image, CBitBuffer& out);
bool GetPackedTile_Old(const CImageTile<CImage16, 128>& image, CBitBuffer& out);
bool GetPackedTile_Old(const CImageTile<CImage32, 128>& image, CBitBuffer& out);
bool GetPackedTile_Old(const CImageTile<CImage64, 128>& image, CBitBuffer& out);

// Reads a whole stream into an image already sized to the layer. A length of 0 is an empty
// stream. Rows at or below the image's height are skipped. False when the data does not end
// exactly after a whole record (the rows read so far stay, not optimised); on success every
// tile is optimised with its clean option.
bool ExtractPackedTile_Old(CImageTile<CImage1, 128>& image, const unsigned char* data, int length);
bool ExtractPackedTile_Old(CImageTile<CImage8, 128>& image, const unsigned char* data, int length);
bool ExtractPackedTile_Old(CImageTile<CImage16, 128>& image, const unsigned char* data, int length);
bool ExtractPackedTile_Old(CImageTile<CImage32, 128>& image, const unsigned char* data, int length);
bool ExtractPackedTile_Old(CImageTile<CImage64, 128>& image, const unsigned char* data, int length);

}  // namespace kelm
