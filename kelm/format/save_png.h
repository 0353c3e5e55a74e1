// Writing PNG files through libpng at 8 bits a channel, not interlaced, at libpng's default
// compression level and row filters: RGBA and RGB from 32-bit images, grey from 8-bit densities
// and 1-bit ink. A file holds the signature, IHDR, sBIT, the image data and IEND: no colour
// profile, physical size, gamma or text chunk, so the same pixels always give the same bytes.
//
// Every writer reports progress once per row, its answer not used. The file is written beside
// the path and renamed over it when complete, so a failed save leaves whatever stood at the
// path. False when the image is null or empty, the file cannot be created, libpng refuses the
// image or a write falls short (a full disk).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kelm/base/progress.h"

namespace kelm {

// A colour profile offered to the colour writers: its name and ICC bytes. Nothing of it is
// embedded; a written file carries no profile.
struct CPngColorProfile {
  std::string name;
  std::vector<uint8_t> data;
};

// RGBA: red, green, blue, alpha of each pixel, straight. Instantiated for CImage32 and the
// 32-bit tiled image.
template <class T32>
bool SavePng32(const std::wstring& path, const T32* image, const CPngColorProfile* profile,
               TProgressCallback callback);
// RGB: red, green, blue of each pixel; alpha is dropped, not composited. Instantiated for
// CImage32 and the 32-bit tiled image.
template <class T32>
bool SavePng24(const std::wstring& path, const T32* image, const CPngColorProfile* profile,
               TProgressCallback callback);
// Grey: each density v as 255 - v, so that full ink is black. Instantiated for the 8-bit tiled
// image.
template <class T8>
bool SavePng8(const std::wstring& path, const T8* image, TProgressCallback callback);
// Grey at 8 bits: ink 0 (black), paper 255 (white). Instantiated for the 1-bit tiled image.
template <class T1>
bool SavePng1(const std::wstring& path, const T1* image, TProgressCallback callback);

}  // namespace kelm
