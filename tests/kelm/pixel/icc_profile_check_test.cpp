// The ICC check with lcms2 making the profiles and reading the descriptions it should report.
#include "kelm/pixel/icc_profile_check.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <string>
#include <vector>

namespace kelm {
namespace {

// Takes ownership of p and closes it before returning, so a handle can be passed only once. The
// description is copied into a string while the profile is still open.
std::vector<uint8_t> Bytes(cmsHPROFILE p, std::string* description) {
  // The first save, with a null buffer, only reports the byte count; the second fills a vector of
  // exactly that size.
  cmsUInt32Number size = 0;
  EXPECT_TRUE(cmsSaveProfileToMem(p, nullptr, &size));
  std::vector<uint8_t> bytes(size);
  EXPECT_TRUE(cmsSaveProfileToMem(p, bytes.data(), &size));
  char buf[256] = {};
  cmsGetProfileInfoASCII(p, cmsInfoDescription, cmsNoLanguage, cmsNoCountry, buf, sizeof buf);
  *description = buf;
  cmsCloseProfile(p);
  return bytes;
}

TEST(ICCProfileCheck, AcceptsRgbAndCmykOnly) {
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
  struct Row {
    cmsHPROFILE profile;
    bool accepted;
    int mode;
  };
  // Each handle is closed by Bytes when the loop reaches its row.
  const Row rows[] = {
      {cmsCreate_sRGBProfile(), true, ICC_COLOR_RGB},
      {cmsCreateInkLimitingDeviceLink(cmsSigCmykData, 250), true, ICC_COLOR_CMYK},
      {cmsCreateLab4Profile(nullptr), false, -7},
      {cmsCreateGrayProfile(cmsD50_xyY(), gamma), false, -7},
  };
  for (const Row& r : rows) {
    std::string description;
    const std::vector<uint8_t> bytes = Bytes(r.profile, &description);
    // A refused profile must leave mode alone: the Lab and grey rows expect this same -7 back.
    int32_t mode = -7;
    std::string name = "old";
    EXPECT_EQ(CheckICCProfile(bytes.data(), bytes.size(), &mode, &name), r.accepted) << description;
    EXPECT_EQ(mode, r.mode) << description;
    EXPECT_EQ(name, description);  // set for every profile that opens
  }
  cmsFreeToneCurve(gamma);
}

TEST(ICCProfileCheck, RefusesWhatIsNoProfile) {
  const std::string text = "this is a plain text file, not a colour profile";
  std::string description;
  std::vector<uint8_t> truncated = Bytes(cmsCreate_sRGBProfile(), &description);
  // An ICC header takes 128 bytes, so 100 bytes cut the profile off inside its header.
  truncated.resize(100);
  struct Row {
    const void* data;
    size_t size;
  };
  const Row rows[] = {{text.data(), text.size()}, {truncated.data(), truncated.size()}, {nullptr, 0},
                      {text.data(), 0}};
  for (const Row& r : rows) {
    // Unlike the refused Lab and grey profiles, which still set the name, data that does not open
    // must leave both outputs as they were.
    int32_t mode = 5;
    std::string name = "kept";
    EXPECT_FALSE(CheckICCProfile(r.data, r.size, &mode, &name));
    EXPECT_EQ(mode, 5);
    EXPECT_EQ(name, "kept");
  }
  EXPECT_EQ(GetProfileName(nullptr), "");
}

}  // namespace
}  // namespace kelm
