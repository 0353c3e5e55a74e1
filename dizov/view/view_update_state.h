// The options of one view update: what the pipeline may skip or simplify while the view moves,
// whether the overlays are redrawn, a time budget for progressive redraws and whether the result
// is queued for the window. The pipeline only reads it; the presets are the view's own entry
// points' choices.
#pragma once

#include <cstdint>

namespace kelm {

class CUpdateViewState {
 public:
  bool moving = false;    // scrolled or rotated interactively: reduced overlays, no lattice
  bool rotating = false;  // the rotation is being dragged: no smoothing in the rotate-zoom
  bool smooth = true;     // antialiased resampling allowed in the rotate-zoom
  bool updateAux = true;  // redraw the overlay image
  uint64_t timeLimit = 0;  // ms; when not 0 serial tile rendering stops once it has passed
  bool resetWork = true;   // a whole-view update resizes and clears the work image first
  bool snapCurve = true;   // draw the curve-ruler editor overlay
  bool penLines = false;   // draw every pen-stroke line
  int32_t hoverStroke = -1;  // pen stroke under the mouse, -1 none
  bool display = true;       // queue the merged region for the window

  static CUpdateViewState Default() { return CUpdateViewState(); }
  static CUpdateViewState Move() {
    CUpdateViewState s;
    s.moving = true;
    return s;
  }
  static CUpdateViewState Rotate() {
    CUpdateViewState s;
    s.moving = true;
    s.rotating = true;
    return s;
  }
  // The progressive redraw: keeps the work image, stops rendering after limitMs.
  static CUpdateViewState Delayed(uint64_t limitMs) {
    CUpdateViewState s;
    s.timeLimit = limitMs;
    s.resetWork = false;
    return s;
  }
};

}  // namespace kelm
