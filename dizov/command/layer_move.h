// The move tool's commands: the pending moves that a drag leaves on the layers, rounded to whole
// pixels and applied to layers, vector objects, text and masks as one undo step; the nine
// placements on the canvas, numeric offsets, one-pixel nudges, moving each layer by its own
// amount and aligning layers to each other or to the selection; and their capability tests.
#pragma once

#include <vector>

#include "kelm/base/rect.h"
#include "kelm/base/vector2.h"

namespace kelm {

class CDizovEngine;
class CDizovEvent;
class CDizovEventBase;

class CLayerAlignMisc {
 public:
  enum TPos { POS_LEFT = 0, POS_CENTER_H = 1, POS_RIGHT = 2, POS_TOP = 3, POS_CENTER_V = 4, POS_BOTTOM = 5 };
  // 0: the layer's edge meets the reference edge from inside; 1: its centre lies on it.
  enum TBase { BASE_EDGE = 0, BASE_CENTER = 1 };
  // 0: the union of the selected layers; 1: the selection's rectangle while its outline shows,
  // else the canvas.
  enum TRef { REF_LAYERS = 0, REF_SELECTION = 1 };

  CLayerAlignMisc() = delete;
  // (index, dx, dy) triples, one per selected raster, text or vector layer, also when both
  // amounts are 0; reference gets the rectangle aligned to.
  static std::vector<int> GetMoveList(CDizovEventBase* ev, TPos pos, TBase base, TRef ref,
                                      NRECT& reference);
};

namespace command {

// The pending move of the active layer, rounded (floor(v + 0.5), under the axis lock): 0x100
// when it rounds to nothing (the pending moves stay); 0 when the single layer refuses (hidden,
// locked, an immovable object); else 0x123.
int EventLayerMoveApply(CDizovEventBase* ev, bool snap);
// EventLayerMoveApply, then every pending move reset.
int EventLayerMove(CDizovEventBase* ev, bool snap);
// Sets (set) or adds to the pending moves of the layers the move tool moves.
void EventLayerMove_Moving(CDizovEventBase* ev, CVector2<double> delta, bool set);
void EventLayerMoveReset(CDizovEngine* e);
// Positions 0..8: top left, top centre, top right, left centre, centre, right centre, bottom
// left, bottom centre, bottom right of the canvas.
void EventLayerMoveAlign(CDizovEventBase* ev, int position);
// Adds to (dx, dy) what takes rect's top left at the origin to the position on a W x H canvas;
// halves truncate.
void LayerMoveAlignAdd(int canvasW, int canvasH, const NRECT& rect, int& dx, int& dy, int position);
void EventLayerMoveOffset(CDizovEventBase* ev, int dx, int dy);
// (index, dx, dy) triples; 0.
int EventLayerMoveEach(CDizovEventBase* ev, const std::vector<int>& list);
int EventLayerAlign(CDizovEventBase* ev, CLayerAlignMisc::TPos pos, CLayerAlignMisc::TBase base,
                    CLayerAlignMisc::TRef ref);
bool CanLayerMoveAlign(CDizovEventBase* ev);

// With the selection outline shown the nudge moves the selected part as a floating selection;
// otherwise it adds to the pending moves, applied later.
void EventLayerMoveOffsetFloating(CDizovEvent* ev, int dx, int dy);
bool CanLayerMoveDetermine(CDizovEvent* ev);
bool CanLayerMove1px(CDizovEvent* ev);

}  // namespace command
}  // namespace kelm
