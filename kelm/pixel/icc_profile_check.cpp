/*
 * Opens the bytes with Little CMS, maps the colour space to a mode and closes the handle before
 * returning.
 */
#include "kelm/pixel/icc_profile_check.h"

#include <lcms2.h>

#include <limits>

namespace kelm {

std::string GetProfileName(void* profile) {
  if (profile == nullptr) return std::string();
  // Zero-filled, so a lookup that writes nothing yields an empty string.
  char buffer[256] = {};
  cmsGetProfileInfoASCII(static_cast<cmsHPROFILE>(profile), cmsInfoDescription, cmsNoLanguage, cmsNoCountry,
                         buffer, sizeof buffer);
  buffer[sizeof buffer - 1] = 0;
  return std::string(buffer);
}

bool CheckICCProfile(const void* data, size_t size, int32_t* mode, std::string* name) {
  // lcms2 takes a 32-bit length; without this bound, 4 GiB + 10 bytes would be cast to 10.
  if (data == nullptr || size == 0 || size > std::numeric_limits<cmsUInt32Number>::max()) return false;
  cmsHPROFILE profile = cmsOpenProfileFromMem(data, cmsUInt32Number(size));
  if (profile == nullptr) return false;
  const cmsColorSpaceSignature space = cmsGetColorSpace(profile);
  bool accepted = false;
  if (space == cmsSigRgbData) {
    if (mode != nullptr) *mode = ICC_COLOR_RGB;
    accepted = true;
  } else if (space == cmsSigCmykData) {
    if (mode != nullptr) *mode = ICC_COLOR_CMYK;
    accepted = true;
  }
  // Runs for refused spaces too, and before the close, because it needs the open handle.
  if (name != nullptr) *name = GetProfileName(profile);
  cmsCloseProfile(profile);
  return accepted;
}

}  // namespace kelm
