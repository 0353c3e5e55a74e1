// Whole-layer fill and clear: the current colour into the active layer (or its mask) through the
// selection or over the whole layer, a band along the selection edge, and clearing of one layer,
// of the selected layers or of every layer under the selection. Each records one undo step
// before the first pixel changes, or none when it refuses, and answers refresh flags (0: nothing
// done).
//
// The forms taking the full command context (CDizovEvent) are what the menus call: they refuse
// while a mouse button is held on the canvas and take the colour from the editing state.
#pragma once

#include <vector>

#include "kelm/base/progress.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

class CDizovEvent;
class CDizovEventBase;

namespace command {

// Refresh flags of a fill or a single-layer clear: layer thumbnail, document view, histogram.
constexpr int kLayerFillFlags = 0x221;

// Border modes of EventLayerFillBorder.
enum TBorderMode : int { BORDER_INSIDE = 0, BORDER_OUTSIDE = 1, BORDER_LINE = 2 };

int EventLayerFill(CDizovEventBase* ev, TBpp32 color);
// With the editing state's colour.
int EventLayerFill(CDizovEvent* ev);
// A band of the given width inside, outside or across the selection edge; rounded takes disc
// shapes. 0 also when the progress callback cancels (nothing recorded then).
int EventLayerFillBorder(CDizovEventBase* ev, TBpp32 color, int mode, int width, bool rounded,
                         TProgressCallback progress);
int EventLayerClear_One(CDizovEventBase* ev);
// One undo step for every listed layer (indices into the stack); always 0.
int EventLayerClear_Many(CDizovEventBase* ev, const std::vector<int>& indices);
// The menu's clear: the selected layers when more than one is selected, else the active one.
int EventLayerClear(CDizovEventBase* ev);
int EventLayerClear(CDizovEvent* ev);
// Clears the selection on every visible, unlocked layer whose content meets it; always 0.
int EventLayerClearThrough(CDizovEventBase* ev);
int EventLayerClearThrough(CDizovEvent* ev);
bool CanEventLayerClear(CDizovEventBase* ev);
bool CanEventLayerClearThrough(CDizovEventBase* ev);

}  // namespace command
}  // namespace kelm
