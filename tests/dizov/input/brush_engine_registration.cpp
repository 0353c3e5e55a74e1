// The input tests draw real strokes: the brush engine is registered before any fixture makes
// the shared editing state (which creates its engine object through the registration).
#include "dizov/brush/brush_engine_link.h"

namespace {

const bool gRegistered = [] {
  kelm::RegisterDizovBrushEngine(kelm::DizovBrushEngineLink());
  return true;
}();

}  // namespace
