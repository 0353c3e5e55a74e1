#include "dizov/engine/engine.h"

namespace kelm {

void CDizovEngine::MergeDownLayer(int) {}
void CDizovEngine::MergeDownLayer() {}
bool CDizovEngine::CanMergeDownLayer() const { return false; }
void CDizovEngine::MergeFolder() {}
bool CDizovEngine::CanMergeFolder() const { return false; }
void CDizovEngine::MergeSelected() {}
bool CDizovEngine::CanMergeSelected() const { return false; }

}  // namespace kelm
