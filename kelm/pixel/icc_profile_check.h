// Tells whether bytes are an ICC profile usable as a document or proofing profile, and reads a
// profile's description, through Little CMS 2. The colour management of the document engine
// and the profile list of the settings share these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kelm {

// Colour mode of an accepted profile.
enum TICCColorMode : int32_t { ICC_COLOR_RGB = 0, ICC_COLOR_CMYK = 1 };

// False, changing nothing, when the bytes are no profile. Otherwise: *mode becomes RGB or CMYK
// when the profile's space is one of them (else it is left alone), *name the description, and
// the result says whether the space was RGB or CMYK.
bool CheckICCProfile(const void* data, size_t size, int32_t* mode, std::string* name);

// The description of an open lcms2 profile (a cmsHPROFILE), at most 255 bytes; empty for null.
std::string GetProfileName(void* profile);

}  // namespace kelm
