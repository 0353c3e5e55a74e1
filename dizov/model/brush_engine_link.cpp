/*
 * Keeps the process-wide engine pointer in an atomic and forwards to it, with fallbacks while it
 * is null. CDizovBrushPtr reads it only at construction, so one made before registration stays
 * empty.
 */
#include "dizov/model/brush_engine_link.h"

#include <atomic>

namespace kelm {

namespace {
std::atomic<IDizovBrushEngine*> gEngine{nullptr};
}

void RegisterDizovBrushEngine(IDizovBrushEngine* engine) { gEngine.store(engine); }
IDizovBrushEngine* DizovBrushEngine() { return gEngine.load(); }

void DizovSnapShape(const CDizovAlign* align, const CDizovGrid* grid, double scale, int width,
                    int height, int mode, double x, double y, double* outX, double* outY) {
  // A single load serves test and call, so unregistering in between cannot make e null.
  if (IDizovBrushEngine* e = DizovBrushEngine()) {
    e->SnapShape(align, grid, scale, width, height, mode, x, y, outX, outY);
    return;
  }
  *outX = x;
  *outY = y;
}

bool DizovBrush3D(const CDizovAlign* align) {
  IDizovBrushEngine* e = DizovBrushEngine();
  return e != nullptr && e->Brush3D(align);
}

CDizovBrushPtr::CDizovBrushPtr() : engine_(DizovBrushEngine()) {
  if (engine_ != nullptr) brush_ = engine_->Create();
}

CDizovBrushPtr::~CDizovBrushPtr() {
  if (engine_ != nullptr && brush_ != nullptr) engine_->Destroy(brush_);
}

}  // namespace kelm
