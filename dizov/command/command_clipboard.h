// Copy, cut and paste of layer pixels through the system clipboard (kelm/win/util_clipboard.h).
// Copy and cut keep to the selection's box when there is a selection, mask the copied pixels by
// it, and note the box's corner, this document and its resolution in the system settings, so
// that a paste into the same document lands where the pixels came from.
#pragma once

namespace kelm {

class CDizovEventBase;
struct CClipImage;

namespace command {

// The active layer (or its mask while that is edited), or the selected layers composited when
// two or more are selected. Answers 0: nothing to refresh.
int EventCopy(CDizovEventBase* event);
// The composited document.
void EventCopyCombined(CDizovEventBase* event);
// The active raster layer's pixels under the selection, or its mask's while the mask is edited;
// with wholeLayer and no selection the whole layer. One undo step "Cut"; 0x121 after a raster
// layer was handled, else 0.
int EventCut(CDizovEventBase* event, bool wholeLayer);
int EventCut(CDizovEventBase* event);
// The clipboard image as a new layer above the active one; an image another program placed with
// alpha first asks whether to keep it. 0x9A0 when a layer was added, else 0.
int EventPaste(CDizovEventBase* event);
int EventPaste(CDizovEventBase* event, CClipImage& image);

}  // namespace command
}  // namespace kelm
