// The brackets every image filter puts around its pixel work: before, the undo step for the
// area the filter may change; after, the optimised tiles and the refreshed layer, copies and
// view. One pair works on the active layer, one on a list of layers.
#pragma once

#include <string>
#include <vector>

#include "kelm/base/rect.h"
#include "kelm/image/img_fwd.h"

namespace kelm {

class CDizovEventBase;
class CDizovLayer;

// Single active layer of 64, 32, 8 or 1 bit; other kinds record and refresh nothing. A pending
// liquify is not ended here.
void EventFilterBefore(CDizovEventBase* ev, std::string name);
void EventFilterAfter(CDizovEventBase* ev);
// A list of layers: a pending liquify is ended, then one step records the listed layers. False
// when the step could not be stored (memory ran out) or there is no history to store it in.
bool EventFilterBefore(CDizovEventBase* ev, const std::vector<int>& list, std::string name);
void EventFilterAfter(CDizovEventBase* ev, const std::vector<int>& list);
// With a selection image, r becomes its coloured rectangle in the layer's coordinates; without,
// r stays.
void _GetFilterUndoRect(NRECT& r, const CImageTile<CImage8, 128>* select,
                        const CDizovLayer* layer);

}  // namespace kelm
