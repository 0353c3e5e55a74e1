// Companion 4: the layer compositor. Bound to its engine here; its compositing arrives with
// the compositor itself.
#pragma once

namespace kelm {

class CDizovEngine;

class CDizovEngineRaster {
 public:
  explicit CDizovEngineRaster(CDizovEngine* engine_) : engine(engine_) {}
  CDizovEngine* engine;
};

}  // namespace kelm
