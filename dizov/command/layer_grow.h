// Extend, shrink and homogenise the ink of a 1-bit or 8-bit density layer, inside the selection
// when there is one. Each records one rectangle of the layer before it changes it; layers of
// other kinds stay as they are and record nothing.
//
// The forms taking the full command context hold its busy flag for their duration and do
// nothing when they find it set.
#pragma once

#include <cstdint>

#include "kelm/base/progress.h"

namespace kelm {

class CDizovEvent;
class CDizovEventBase;

namespace command {

// Dilates (extend) or erodes (shrink) by radius, square or round. A cancel through the progress
// callback leaves the layer as it was.
void EventLayerExtend(CDizovEventBase* ev, int radius, bool rounded, TProgressCallback progress);
void EventLayerShrink(CDizovEventBase* ev, int radius, bool rounded, TProgressCallback progress);
// Every inked pixel of an 8-bit layer takes the density level; empty pixels stay empty.
void EventLayerHomogen(CDizovEventBase* ev, uint8_t level, TProgressCallback progress);

void EventLayerExtend(CDizovEvent* ev, int radius, bool rounded, TProgressCallback progress);
void EventLayerShrink(CDizovEvent* ev, int radius, bool rounded, TProgressCallback progress);
void EventLayerHomogen(CDizovEvent* ev, uint8_t level, TProgressCallback progress);

}  // namespace command
}  // namespace kelm
