// One swatch of a colour palette: a colour and its name. A palette is a vector of them, in the
// order the user arranged them.
#pragma once

#include <string>

#include "kelm/image/pixel_types.h"

namespace kelm {

struct CDizovPalette {
  TBpp32 color;
  std::wstring name;

  friend bool operator==(const CDizovPalette&, const CDizovPalette&) = default;
};

}  // namespace kelm
