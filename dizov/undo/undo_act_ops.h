// The engine operations that kinds 4 and 27 replay, reached through one seam.
#pragma once

#include "dizov/model/rotate_type.h"

namespace kelm {

class CDizovEngine;

// One canvas turn with the current progress callback; its result is not looked at.
void RotateCanvas(CDizovEngine& e, TRotateType t);
// The layer at i merged into the one below.
void MergeDown(CDizovEngine& e, int i);

}  // namespace kelm
