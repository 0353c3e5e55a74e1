// The check value stored beside each time stamp of a native description, so that a reader can
// tell whether the stamp is still the one the writer put there.
#pragma once

#include <string>

namespace kelm {

// Appended to the time text before hashing: a fixed check constant of 12 printable ASCII
// characters, the same for every build and every document (not a secret).
inline constexpr char kDizovTimeHashSuffix[] = "vlm+stamp:v1";
static_assert(sizeof(kDizovTimeHashSuffix) == 13, "the suffix is 12 characters");

// 32 lowercase hexadecimal digits of MD5(time text + suffix), over the text exactly as written.
std::string DizovTimeHash(const std::string& timeText);
// True exactly when DizovTimeHash(timeText) equals hash byte for byte (no trimming, no case
// folding).
bool DizovTimeHashCorrect(const std::string& timeText, const std::string& hash);

}  // namespace kelm
