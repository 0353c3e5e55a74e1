// The dispatcher's status captions as the mouse handler sets them. Until the caption texts land
// the main caption shows the pointer's image position in whole pixels.
#include <cmath>
#include <string>

#include "dizov/input/event.h"
#include "dizov/input/event_mouse.h"
#include "dizov/input/event_brush.h"

namespace kelm {

void CDizovEvent::SetCaptionDefault() {
  if (brush->Drawing()) return;
  captionMain = std::to_wstring(long(std::floor(mouse->imagePos.x))) + L", " +
                std::to_wstring(long(std::floor(mouse->imagePos.y)));
}

void CDizovEvent::SetCaptionRect() {}
void CDizovEvent::SetCaptionRuler() {}
void CDizovEvent::SetCaptionColor() {}
void CDizovEvent::SetCaptionOffset() {}

}  // namespace kelm
