// Palettes on disk: the program's own XML form (palette/*.xml, .vlpal) and Adobe Color Swatch
// files (.aco, version 1, RGB and grayscale records).
#pragma once

#include <string>
#include <vector>

#include "kelm/image/palette_swatch.h"

namespace kelm {

// Records of an .aco file at most: its count field has 16 bits. A longer palette is written
// as its first kAcoMaxSwatches swatches.
constexpr size_t kAcoMaxSwatches = 65535;

// True only when the whole new file replaced the old one.
bool SavePalette(const std::wstring& path, const std::vector<CDizovPalette>& swatches);
// Replaces the swatches with the file's; a file whose top element is not Palette gives true and
// changes nothing. False, swatches untouched, for a missing or damaged file.
bool OpenPalette(const std::wstring& path, std::vector<CDizovPalette>& swatches,
                 std::string* error = nullptr);
bool SaveACO(const std::wstring& path, const std::vector<CDizovPalette>& swatches);
// Appends the file's RGB and grayscale swatches (other colour spaces are left out); a file cut
// short is read to its last whole record. False, nothing appended, when the file cannot be
// opened or is not version 1.
bool OpenACO(const std::wstring& path, std::vector<CDizovPalette>& swatches,
             std::string* error = nullptr);

}  // namespace kelm
