// The quick PSD readers beside the layered one: the merged composite into a plain 32-, 8- or
// 1-bit image, and the thumbnail resource (1036) into a 32-bit image. Neither builds a document.
//
// Outside data is trusted in nothing: a file under 26 bytes, a side of 0 or above kPsdMaxSide, a
// depth other than 8 (1 for a bitmap file) or a composite whose first channel the rest of the
// file cannot hold is refused before the image is sized; blocks are bounded by their section and
// the file; PackBits runs never pass the channel's buffer.
#pragma once

#include <string>

#include "kelm/image/img_fwd.h"

namespace kelm {

// The largest side a PSD file may state.
constexpr int kPsdMaxSide = 32760;

// JPEG bytes of a thumbnail into the image (resizing it); true when decoded.
using TPsdJpegDecoder = bool (*)(CImage32* target, const unsigned char* data, int length);

// The composite of a bitmap, grey, indexed or RGB file into image, resized to the file's size and
// filled over opaque white: a fourth RGB channel (or a second grey one) is alpha. False for CMYK
// and later colour modes, and for the refusals above; the image is then untouched. A PackBits
// channel that does not decode to its size ends the reading with true.
bool OpenPSD(std::wstring path, CImage32* image);
// The composite of a one-channel grey file into densities (255 - grey) or of a one-channel
// bitmap file into ink; the image of the file's kind must be given, the other may be null.
// False for any other file, nothing touched.
bool OpenPSD(std::wstring path, CImage8* image8, CImage1* image1);
// The last usable thumbnail resource into image; *width and *height get the file's size (0 for a
// file too short to have one). Without a usable thumbnail (none, JPEG without a decoder, a failed
// decoder, sizes past the block) the image becomes a 128 x 128 checkerboard and the answer is
// false. The layer section and the image data are never read.
bool OpenPSDThumb(std::wstring path, CImage32* image, int* width, int* height, TPsdJpegDecoder decoder);

}  // namespace kelm
