// The gradient tool's commit: a two-colour gradient ("Gradation") or the gradient map
// ("Gradation2") drawn from (x1, y1) to (x2, y2), canvas pixels, across the active layer or its
// mask, through the selection when there is one. One undo step, or none when it refuses (equal
// points, a missing, hidden or locked layer, a kind without a gradient, a busy context) or when
// the progress callback cancels; the layer and the engine's edit copy are then as before.
#pragma once

#include "kelm/base/progress.h"

namespace kelm {

class CDizovEvent;

namespace command {

// Foreground to background, or the foreground fading out or in, by the tool's colour choice,
// kind and spread.
void EventFillGrad(CDizovEvent* ev, double x1, double y1, double x2, double y2, TProgressCallback progress);
// The editing state's gradient map, with the kind, spread and anti-aliasing it was made with.
void EventFillGrad2(CDizovEvent* ev, double x1, double y1, double x2, double y2, TProgressCallback progress);

}  // namespace command
}  // namespace kelm
