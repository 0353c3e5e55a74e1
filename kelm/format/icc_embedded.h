// ICC profiles embedded in image files: the iCCP chunk of a PNG file and the APP2
// "ICC_PROFILE" segments of a JPEG file. The files are walked chunk by chunk with checked
// lengths: every length read from the file is bounded by the bytes left in it, so a bad file
// stops the scan and nothing larger than the file is ever allocated (inflated profiles are
// capped separately).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelm {

// Largest profile an iCCP chunk may inflate to; a larger one is refused.
constexpr uint64_t kMaxEmbeddedIccBytes = uint64_t{64} << 20;

// Scans the chunks after the 8-byte signature (not compared) for the first iCCP chunk, which
// ends the scan. True when such a chunk was found; *profile then holds the inflated profile
// when its name is NUL-terminated inside the chunk, its compression method is 0 and it inflates
// completely, and is empty otherwise. False for an empty or unreadable file, a file without
// iCCP, or a chunk length reaching past the end of the file.
bool ReadPngIccProfile(const std::wstring& path, std::vector<uint8_t>* profile);

// Joins, in file order, the payloads of the APP2 segments before the start of scan whose
// 14-byte header begins "ICC_PROFILE\0"; other APP2 segments (and shorter ones) are skipped.
// The sequence numbers and chunk counts are not compared. The scan ends at the start of scan or
// the end of image; a file that breaks off before (a failed read, a marker below 0xFF00, a
// segment length below 2 or past the end of the file) yields nothing, since a profile cut short
// may still open. True when bytes were collected.
bool ReadJpegIccProfile(const std::wstring& path, std::vector<uint8_t>* profile);

}  // namespace kelm
