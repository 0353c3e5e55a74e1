// JPEG files and memory blocks through libjpeg-turbo. Decoding writes straight into the rows of
// a 32-bit image as blue, green, red and opaque alpha; grey pictures read red = green = blue.
// CMYK and YCCK pictures go through their embedded ICC profile to sRGB (Little CMS, perceptual);
// without a usable one each channel is 255·(1 − C)(1 − K) of its ink, C the cyan, magenta or
// yellow. Inks that Adobe's APP14 marker says are stored inverted are read inverted. Encoding takes the colour
// bytes of every pixel as stored, whatever its alpha: callers flatten transparent pictures first.
//
// Outside data is trusted in nothing: a side above kJpegMaxSide (or a picture past the images'
// pixel limit) is refused from the frame header before anything is allocated, a damaged stream or
// one that ends early answers false, and libjpeg's errors never leave the process.
#pragma once

#include <cstdint>

namespace kelm {

class CImage32;

// Largest side read or written.
constexpr int kJpegMaxSide = 32760;

// The file into target (resized to the picture). False for a missing, damaged or unsupported
// file; when the picture is too large or the target cannot take its size, also the warning
// "Not enough memory\n\n<w·h/262144> MB" (kelm::NDialog::Show).
bool LoadJpeg(CImage32* target, const wchar_t* path);
// length bytes of JPEG data into target. False without a message on any failure, the target
// then holding whatever it had or an unfinished picture.
bool LoadJpegStream(CImage32* target, const unsigned char* data, int length);

// The picture's size from the headers of length bytes of JPEG data, nothing decoded. False for
// data that is not JPEG or breaks off before its frame header, and for sizes the readers refuse.
bool ReadJpegSize(const unsigned char* data, int length, int* width, int* height);

// The source into a file at quality 1..100 (clamped), 4:2:0, accurate integer DCT. The file is
// written beside the path and renamed over it when complete. False for a null source or a failed
// write; a source too large to encode shows the out-of-memory warning.
bool SaveJpeg(const CImage32* source, const wchar_t* path, int quality);
// The same bytes as SaveJpeg writes, in a block from malloc (*block, *size; free it with free).
// False without a message on any failure, block and size untouched.
bool SaveJpegStream(const CImage32* source, int quality, unsigned char** block, int* size);
// Packed rows of width × height pixels, each red, green, blue at (y·width + x)·3, encoded as an
// opaque picture like the image form.
bool SaveJpegStream(const unsigned char* rgb, int width, int height, int quality, unsigned char** block,
                    int* size);

}  // namespace kelm
