// Companion 6: colour management over ICC profiles. Here only its settings and slots, all
// empty and off; opening profiles and building transforms arrive with colour management.
// The profile and transform handles are Little CMS handles, kept as void pointers so that this
// header does not pull in lcms2.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kelm {

class CDizovEngineCMS {
 public:
  enum Profile : int32_t { PROFILE_SRGB = 0, PROFILE_DISP = 1, PROFILE_CMYK = 2, PROFILE_RGB = 3 };
  enum TransformType : int32_t { TRANSFORM_RGB_DISP = 0, TRANSFORM_RGB_CMYK = 1, TRANSFORM_CMYK_DISP = 2 };
  enum IntentType : int32_t {
    INTENT_PERCEPTUAL = 0,
    INTENT_SATURATION = 1,
    INTENT_RELATIVE = 2,
    INTENT_ABSOLUTE = 3,
  };

  CDizovEngineCMS() = default;
  CDizovEngineCMS(const CDizovEngineCMS&) = delete;
  CDizovEngineCMS& operator=(const CDizovEngineCMS&) = delete;

  bool enabled = false;
  bool cmykSoftProof = false;
  IntentType intent = INTENT_PERCEPTUAL;
  bool blackPoint = true;
  bool useMonitorProfile = true;
  std::array<void*, 3> transform{};
  std::array<void*, 4> profile{};
  std::array<std::string, 4> profileName;
  std::array<std::vector<uint8_t>, 4> profileData;
  std::array<bool, 3> badTransform{};
};

}  // namespace kelm
