// Reading TIFF files through libtiff: every compression this build of libtiff decodes, either
// byte order, strips or tiles, interleaved or (at 8 and 16 bits) in separate planes, 1- to 16-bit
// samples, grey, RGB(A), palette and what libtiff's RGBA interface turns into 8-bit RGB(A) (CMYK,
// YCbCr, CIE L*a*b*, narrower samples in separate planes). Only the first image of a file is read. Pixels go straight into the image of the matching depth.
#pragma once

#include <string>

#include "kelm/base/progress.h"

namespace kelm {

// Why a TIFF file was refused, for the message the user sees.
enum class TTiffRefusal {
  kNone,         // the file was read
  kCannotOpen,   // the file could not be opened
  kNotTiff,      // it has no TIFF header
  kDamaged,      // its directory or pixel data is broken or cut short
  kCompression,  // its compression is one libtiff cannot decode here
  kLayout,       // libtiff cannot turn its pixels into 8-bit RGB(A) or grey, or no image was given for them
  kTooLarge,     // it has more pixels than an image may hold
  kNoMemory,     // the image for it could not be allocated
};

struct TTiffError {
  TTiffRefusal refusal = TTiffRefusal::kNone;
  std::string detail;  // libtiff's own first message about the file, in English; may be empty
};

// Fills the image that matches the file, each may be null:
// - 24: RGB and palette files (and what the RGBA interface reads without alpha) into image32,
//   opaque;
// - 32: files with an alpha sample into image32, straight alpha (associated alpha is divided out);
// - 8: grey files into image8 as density (255 = full ink): white is zero keeps the value, black
//   is zero inverts it;
// - 1: bilevel files into image1 (1 = ink).
// 16-bit samples become 8 bits rounded to the nearest, (v * 255 + 32767) / 65535; 2- and 4-bit
// grey is spread over 0..255. Palette entries take their high byte (entries all below 256 are
// taken as 8-bit). The orientation tag is applied as libtiff applies it (the transposing ones as
// their mirrored forms).
// *depth receives 24, 32, 8 or 1 (0 on failure); *dpi receives the file's vertical resolution,
// else its horizontal one, bounded by kDpiMax, when it has one (the unit is taken as inches).
// False, with the reason in *error when given, for a file that cannot be opened or read, has
// sizes out of range, announces more pixels than its data can hold, or when the image for its
// depth is null. Progress once per row; the callback's answer is not used.
// Instantiated for the plain and for the tiled 32-, 8- and 1-bit images.
template <class T32, class T8, class T1>
bool OpenTiff(T32* image32, T8* image8, T1* image1, int* depth, int* dpi, const std::wstring& path,
              TProgressCallback callback, TTiffError* error = nullptr);

}  // namespace kelm
