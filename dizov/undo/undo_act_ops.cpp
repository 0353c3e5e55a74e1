#include "dizov/undo/undo_act_ops.h"

#include "dizov/engine/engine.h"
#include "kelm/base/progress_hooks.h"

namespace kelm {

// TEMPORARY until the engine's canvas turns and merges land: nothing is replayed.
void RotateCanvas(CDizovEngine&, TRotateType) {}
void MergeDown(CDizovEngine&, int) {}

}  // namespace kelm
