// Colours as the text codes of settings and palettes: "#RRGGBB".
#pragma once

#include <string>

#include "kelm/image/pixel_types.h"

namespace kelm {

std::string ColorToCode(TBpp32 c);          // "#RRGGBB", uppercase, alpha not written
TBpp32 CodeToColor(const std::string& s);   // "#RRGGBB" (any first char) or "RRGGBB"; opaque;
                                            // opaque black when the text is no such code

}  // namespace kelm
