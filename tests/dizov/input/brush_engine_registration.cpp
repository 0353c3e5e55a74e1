// The input tests draw real strokes: the brush engine is registered before any fixture makes
// the shared editing state (which creates its engine object through the registration). Their
// canvases draw ruler numbers, so every text of this executable sees only the test
// configuration's fonts; both are set before main.
#include <cstdlib>

#include "dizov/brush/brush_engine_link.h"

namespace {

const bool gRegistered = [] {
  setenv("FONTCONFIG_FILE", VELMIO_FONTS_CONF, 1);
  kelm::RegisterDizovBrushEngine(kelm::DizovBrushEngineLink());
  return true;
}();

}  // namespace
