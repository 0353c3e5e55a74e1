// Tests of this executable may use the document manager before any frame exists (the manager's
// shared editing state takes the brush engine when it is made), so the engine is registered
// before main as the frame registers it at start; the frame's own registration is checked apart.
#include "dizov/brush/brush_engine_link.h"

namespace {

const bool gRegistered = [] {
  kelm::RegisterDizovBrushEngine(kelm::DizovBrushEngineLink());
  return true;
}();

}  // namespace
