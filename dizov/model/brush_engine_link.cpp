#include "dizov/model/brush_engine_link.h"

#include <atomic>

namespace kelm {

namespace {
std::atomic<IDizovBrushEngine*> gEngine{nullptr};
}

void RegisterDizovBrushEngine(IDizovBrushEngine* engine) { gEngine.store(engine); }
IDizovBrushEngine* DizovBrushEngine() { return gEngine.load(); }

CDizovBrushPtr::CDizovBrushPtr() : engine_(DizovBrushEngine()) {
  if (engine_ != nullptr) brush_ = engine_->Create();
}

CDizovBrushPtr::~CDizovBrushPtr() {
  if (engine_ != nullptr && brush_ != nullptr) engine_->Destroy(brush_);
}

}  // namespace kelm
