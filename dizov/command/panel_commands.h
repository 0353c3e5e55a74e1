// Comic panels cut apart with a gap between the pieces, and the path tool's picking of objects
// and layers.
//
// A panel is a frame object of a vector layer (a rectangle or a polygon) or a frame material of
// another layer's overlay. Every split records the whole active layer once, before the first
// change, and records nothing when it refuses: busy context, no frame, pieces too small, a line
// that crosses no panel exactly twice, or more pieces than the object or material list can take.
#pragma once

namespace kelm {

class CDizovEvent;

namespace command {

// Gaps given to the grid split in this unit.
enum TDivideUnit : int { DIVIDE_UNIT_MM = 0, DIVIDE_UNIT_PIXEL = 1 };

// True on a vector layer where a rectangular frame contains (x, y); *object (may be null) is the
// first such object in list order, -1 when none.
bool CanEventDivFrameRect(CDizovEvent* ev, int x, int y, int* object);
// Splits the rectangular frame under (x, y) into an upper and a lower piece (rows) or a left
// and a right one at the point. "Div Frame".
bool EventDivFrameRect(CDizovEvent* ev, int x, int y, bool rows);
// A grid of rows x columns: of the rectangular frame under (x, y) on a vector layer, with the
// gaps given; of the current rectangle frame material elsewhere, with the tool's own margins.
// "Div Frame (Vector)".
bool EventDivFrameRectN(CDizovEvent* ev, int x, int y, int rows, int columns, int gapX, int gapY,
                        int unit);
// Every panel the segment (x1, y1)-(x2, y2) crosses exactly twice is cut along it: the vector
// frames of a vector layer ("Div Frame"), else the frame materials of the active layer
// ("Div Frame (Material)"). noMargin makes vector pieces touch; materials always keep the gap.
bool EventDivFrame(CDizovEvent* ev, int x1, int y1, int x2, int y2, bool noMargin);

// How a pick combines with the present selection.
enum TPathPickMode : int { PATH_PICK_REPLACE = 0, PATH_PICK_ADD = 1, PATH_PICK_TOGGLE = 2 };

bool CanEventPathVertex(CDizovEvent* ev);
// Selects objects of the active vector layer by their anchors inside the rectangle (x, y,
// width, height; negative sizes allowed), else by a click inside them, else the object with the
// anchor nearest to the rectangle's centre. Records no undo step.
void EventPathVertex(CDizovEvent* ev, int x, int y, int width, int height, int mode);
// Selects the visible raster and text layers whose painted pixels meet the rectangle (mode 2
// deselects them); a click, or any drag while rectangle picking is off, picks the layer under
// the end point. Records no undo step; answers 1.
int EventPathLayerSelect(CDizovEvent* ev, int x, int y, int width, int height, int mode);

}  // namespace command
}  // namespace kelm
