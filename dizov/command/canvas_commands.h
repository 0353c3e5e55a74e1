// Commands over the whole canvas: trim to the selection, turn and mirror, resample, resize by an
// anchor or to a rectangle, the colour channel depth, ruler guides, deleting the draft layers and
// flattening the layer tree. Each records one undo step before it changes the document and
// changes nothing when that record cannot be made (a cancelled progress callback).
#pragma once

#include <cstdint>

#include "dizov/engine/engine.h"
#include "kelm/base/progress.h"
#include "kelm/base/rect.h"

namespace kelm {

class CDizovEvent;
class CDizovGuideData;

namespace command {

enum TCanvasRotateType : int32_t {
  CANVAS_ROTATE_RIGHT = 0,  // a quarter turn clockwise
  CANVAS_ROTATE_LEFT = 1,
  CANVAS_ROTATE_180 = 2,
  CANVAS_ROTATE_MIRROR = 3,       // left-right
  CANVAS_ROTATE_UPSIDE_DOWN = 4,  // top-bottom
};

// Refresh flags of the relation removal: layer list size, document view, navigator.
constexpr int kRemoveRelationFlags = 0x910;

// The canvas becomes the bounds of the selection's pixels; crop drops the layer pixels outside.
// False, recording nothing, while another trim runs or when the selection is empty.
bool EventTrim(CDizovEvent* ev, bool crop, TProgressCallback progress);
// A kind outside 0..4 records and changes nothing, but the document is marked edited.
void EventRotate(CDizovEvent* ev, TCanvasRotateType kind, TProgressCallback progress);
// New size and resolution (0 or less: 600 dpi); the milliseconds spent recording undo and
// resampling are written out.
bool EventCanvasResample(CDizovEvent* ev, int width, int height, int dpi, TResampleType filter,
                         unsigned long long& undoMs, unsigned long long& resampleMs, TProgressCallback progress);
bool EventCanvasResample(CDizovEvent* ev, int width, int height, int dpi, TResampleType filter,
                         TProgressCallback progress);
// Anchor 0..8 row by row from the top left (others as 0); halves truncated.
bool EventCanvasResize(CDizovEvent* ev, int anchor, int width, int height, bool crop, TProgressCallback progress);
// The new canvas as a rectangle of the old one.
bool EventCanvasResize(CDizovEvent* ev, const NRECT* rect, bool crop, TProgressCallback progress);
bool EventCanvasLC(CDizovEvent* ev, TLayerChannel channel, bool convert);
void EventGuideAdd(CDizovEvent* ev, CDizovGuideData guide);
void EventGuideClear(CDizovEvent* ev);
void EventDraftDelete(CDizovEvent* ev);
// Some layer is a draft and some is not.
bool CanEventDraftDelete(const CDizovEvent* ev);
// Every layer becomes top-level; kRemoveRelationFlags.
int EventRemoveLayerRelation(CDizovEvent* ev);

}  // namespace command
}  // namespace kelm
