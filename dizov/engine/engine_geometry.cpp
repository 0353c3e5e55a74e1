#include "dizov/engine/engine.h"

namespace kelm {

bool CDizovEngine::Resize(int, int, int, bool, TProgressCallback) { return true; }
void CDizovEngine::TrimOffset(int, int, int, int*, int*) const {}
bool CDizovEngine::Trim(const NRECT*, bool, TProgressCallback) { return true; }
bool CDizovEngine::Resample(int, int, TResampleType, TProgressCallback) { return true; }
bool CDizovEngine::Rotate(TRotateType, TProgressCallback) { return true; }
void CDizovEngine::OnLayerResize(CDizovLayer*) {}
void CDizovEngine::ResizeLayerThumb() {}

}  // namespace kelm
