// The pen's window test of the input dispatcher (CDizovEvent::SetWindowUnderPoint): maps a
// client point of a widget to the screen and answers the top-level window found there.
#pragma once

namespace velmio {

// window is a QWidget*; the answer is the QWidget* of the window under the point, or null.
void* QtWindowUnderPoint(void* window, int clientX, int clientY);

}  // namespace velmio
