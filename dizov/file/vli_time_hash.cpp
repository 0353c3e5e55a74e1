/*
 * Hashes a stamp's text with the fixed suffix; the check recomputes that hash and compares the
 * strings.
 */
#include "dizov/file/vli_time_hash.h"

#include "kelm/base/hash_md5.h"

namespace kelm {

std::string DizovTimeHash(const std::string& timeText) {
  return MD5Hash(timeText + kDizovTimeHashSuffix);
}

bool DizovTimeHashCorrect(const std::string& timeText, const std::string& hash) {
  return DizovTimeHash(timeText) == hash;
}

}  // namespace kelm
