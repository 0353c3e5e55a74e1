#include "dizov/input/event.h"

namespace kelm {

void CDizovEvent::ChangeKeyState() {}
void CDizovEvent::ClearKeyState() {}
bool CDizovEvent::NoKeydown() const { return true; }
bool CDizovEvent::SelectKeydown() const { return false; }
bool CDizovEvent::EllipseKeyDown() const { return false; }
int CDizovEvent::OnWheelDownCenter() { return 0; }
int CDizovEvent::OnWheelUpCenter() { return 0; }
int CDizovEvent::OnSetZoom(double) { return 0; }
int CDizovEvent::OnMulZoom(double) { return 0; }
int CDizovEvent::OnDragZoom(int, int, int, int, int) { return kZoomFlags; }
void CDizovEvent::OnNaviMouseMove(int, int) {}
void CDizovEvent::OnNaviMouseUp() {}
void CDizovEvent::OnNaviZoom(int, int, int) {}
int CDizovEvent::OnViewRotate(bool, int) { return 0; }
void CDizovEvent::DisplayBsBase() {}

}  // namespace kelm
