// The program's tests draw real strokes: the brush engine is registered before anything makes
// the shared editing state (which creates its engine object through the registration), and the
// canvases' ruler numbers see only the test configuration's fonts. Both happen before main, as
// other suites of this executable may reach the shared state first.
#include <cstdlib>

#include "dizov/brush/brush_engine_link.h"

namespace {

const bool gBrushEngineRegistered = [] {
  setenv("FONTCONFIG_FILE", VELMIO_FONTS_CONF, 1);
  kelm::RegisterDizovBrushEngine(kelm::DizovBrushEngineLink());
  return true;
}();

}  // namespace
