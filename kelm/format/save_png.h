// Writing 8-bit-a-channel RGB PNG files through libpng (the document thumbnail is one). The file
// holds the signature, IHDR, sBIT, the image data and IEND: no colour profile, physical size,
// gamma or text chunk, so the same pixels always give the same bytes.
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

// 24-bit: red, green, blue of each pixel; alpha is dropped, not composited. Progress once per
// row, its answer not used. The file is written beside the path and renamed over it when
// complete, so a failed save leaves whatever stood at the path. False when the image is null or
// empty, the file cannot be created or a write falls short. Instantiated for CImage32.
template <class T32>
bool SavePng24(const std::wstring& path, const T32* image, const CPngColorProfile* profile,
               TProgressCallback callback);

}  // namespace kelm
