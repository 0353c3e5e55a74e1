/*
 * Converts halftone types to words and back through one table, indexed by enum value.
 */
#include "dizov/model/layer_prop.h"

namespace kelm {

namespace {
constexpr const char* kHalftoneWords[] = {"none", "circle", "xline", "yline"};
}  // namespace

const char* HalftoneTypeWord(THalftoneType type) {
  // An out-of-range 4 gives "none".
  const int i = int(type);
  return i >= 0 && i < 4 ? kHalftoneWords[i] : kHalftoneWords[0];
}

THalftoneType HalftoneTypeFromWord(const std::string& word) {
  // Case matters: "Circle" matches nothing.
  for (int i = 0; i < 4; ++i)
    if (word == kHalftoneWords[i]) return THalftoneType(i);
  return HALFTONE_NONE;
}

}  // namespace kelm
