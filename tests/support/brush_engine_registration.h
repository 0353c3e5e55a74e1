// Tests that draw real strokes need the brush engine registered before any fixture makes the
// shared editing state (which creates its engine object through the registration), and canvases
// that draw ruler numbers must see only the test configuration's fonts: both are set before
// main by including this header in one file of the executable.
#pragma once

#include <cstdlib>

#include "dizov/brush/brush_engine_link.h"

namespace velmio::testing_brush {

inline const bool gBrushEngineRegistered = [] {
#ifdef VELMIO_FONTS_CONF
  setenv("FONTCONFIG_FILE", VELMIO_FONTS_CONF, 1);
#endif
  kelm::RegisterDizovBrushEngine(kelm::DizovBrushEngineLink());
  return true;
}();

}  // namespace velmio::testing_brush
